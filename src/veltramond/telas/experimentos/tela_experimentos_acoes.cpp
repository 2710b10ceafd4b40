// The Experiments screen's actions that lead away from the card list: the
// duplicate popover and its toast, archive export and import, the options
// menu, the test run and the analysis launch.
#include "telas/experimentos/tela_experimentos.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "dados/gerenciador.h"
#include "telas/experimentos/arquivos_exp.h"
#include "telas/experimentos/tela_experimentos_interno.h"
#include "base/i18n.h"
#include "telas/comum/sobrepostos.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::experimentos {

namespace ex = experimentos;
namespace ger = dados::gerenciador;
namespace fs = std::filesystem;
using base::i18n::t;
using base::i18n::tq;
using comum::estilo::hex;
using interno::q;
using json = nlohmann::ordered_json;

namespace {

// Goes through UTF-8 and a std::u8string because fs::path reads a plain narrow string in the
// platform's own encoding, which on Windows can mangle accented names. A path such as
// "prática.vltmd" therefore keeps its letters.
fs::path caminho_de(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return fs::path(std::u8string(b.begin(), b.end()));
}

// The choosers belong to the window the click came from (transient for it),
// so they open above it and it does not cover them when it is raised.
QWidget* dono() { return QApplication::activeWindow(); }

// The double semicolon separates two entries in Qt's filter syntax: archives first, then every
// file under a translated label.
QString filtro_vltmd()
{
    return QStringLiteral("Veltramond (*.vltmd);;") + base::i18n::tq("galerias.filtro_todos") + QStringLiteral(" (*)");
}

QString padrao_salvar(const QString& titulo, const QString& sugestao)
{
    return comum::seletor_arquivos::salvar_arquivo(dono(), titulo, filtro_vltmd(), sugestao);
}
QString padrao_abrir(const QString& titulo)
{
    return comum::seletor_arquivos::abrir_arquivo(dono(), titulo, filtro_vltmd());
}
QString padrao_pasta(const QString& titulo) { return comum::seletor_arquivos::pasta(dono(), titulo); }

// Whether a point of the display lies on a visible widget.
bool sob(QWidget* w, const QPoint& global)
{
    // Both sides are in global coordinates, so the widget may sit at any depth of the window. A
    // null or hidden widget counts as not hit.
    return w != nullptr && w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(global);
}

}  // namespace

// One table shared by every instance of the screen; export and import reach the choosers only
// through it. The initialisers are positional, and the open and folder functions have the same
// signature, so swapping those two would still compile.
TelaExperimentos::SeletorArquivos TelaExperimentos::seletor{padrao_salvar, padrao_abrir, padrao_pasta};

// ---- outside-click watcher -------------------------------------------------

FiltroCliqueFora::FiltroCliqueFora(QObject* dono, std::function<void(QWidget*, const QPoint&)> ao_clicar)
    : QObject(dono), ao_clicar_(std::move(ao_clicar))
{
    // Installed on the application object, the filter sees a press before the target widget does,
    // whichever widget that is.
    qApp->installEventFilter(this);
}

FiltroCliqueFora::~FiltroCliqueFora()
{
    // The application object may already be gone when the watcher is destroyed at shutdown, hence
    // the null test.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool FiltroCliqueFora::eventFilter(QObject* obj, QEvent* ev)
{
    // The widget test makes the cast below valid and drops the copy of the press that Qt delivers
    // to the native window object. A press that a widget ignores is offered to its parent and
    // passes here again, so the handler can run more than once per press and must tolerate that.
    if (ev->type() == QEvent::MouseButtonPress && obj->isWidgetType()) {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->button() == Qt::LeftButton && ao_clicar_) {
            // Copied first: the handler may delete this watcher.
            auto f = ao_clicar_;
            f(static_cast<QWidget*>(obj), me->globalPosition().toPoint());
        }
    }
    return false;  // the press still reaches its widget
}

// ---- duplicate -------------------------------------------------------------

void TelaExperimentos::_duplicar(const json& exp)
{
    // Removes a popover left open, together with its watcher, so that the fields filled in below
    // only ever describe one.
    _fechar_popover_duplicar();
    const std::string outro = ambiente == "aula" ? "pesquisa" : "aula";
    auto rotulo_amb = [](const std::string& a) {
        return t(a == "aula" ? "experimentos.ambiente_aula" : "experimentos.ambiente_pesquisa");
    };
    const std::string este_label = rotulo_amb(ambiente), outro_label = rotulo_amb(outro);
    QWidget* root = app;
    // The divisions follow the height in _sh and the floors keep small displays usable: 1080 gives
    // 36 pixels, while 768 would give 25 and is raised to 30.
    const int btn_h = std::max(30, _sh / 30);
    const int fs_ = std::max(11, _font_botao);

    auto* pop = new QFrame(root);
    pop->setObjectName(QStringLiteral("pop_dup"));
    pop->setStyleSheet(QStringLiteral("#pop_dup{background:%1;border:1px solid %2;border-radius:10px;}")
                           .arg(css(cor::fundo_cartao), css(cor::borda_campo)));
    _pop_dup = pop;
    auto* lay = new QVBoxLayout(pop);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* titulo = comum::estilo::rotulo(pop, tq("experimentos.duplicar"), fs_, cor::texto_suave, true);
    titulo->setContentsMargins(14, 10, 14, 6);
    lay->addWidget(titulo);
    QPointer<TelaExperimentos> eu(this);
    // The experiment is captured by value, since the caller's reference need not last until a
    // button is pressed. The guarded pointer covers the screen being destroyed in the meantime.
    auto executar = [eu, exp](const std::string& destino, const std::string& label) {
        if (!eu) return;
        // Runs inside the click of one of the popover's own buttons. That works because closing
        // only hides the popover and defers its deletion, so the button and this closure outlive
        // the call.
        eu->_fechar_popover_duplicar();
        ger::duplicar(exp, destino);
        // Compared with the environment at the time of the click. A copy made here shows up once
        // the list is redrawn; a copy made elsewhere changes nothing on this list, so a toast
        // reports it.
        if (destino == eu->ambiente)
            eu->renderizar_lista();
        else
            eu->_mostrar_toast(tq("experimentos.copiado_para_ambiente", {{"label", label}}));
    };
    auto* b1 = comum::estilo::botao_liso(pop, tq("experimentos.este_ambiente", {{"label", este_label}}), -1, btn_h,
                                         css(cor::duplicar), css(cor::duplicar_escuro), fs_, false,
                                         css(cor::texto_sobre_cor), 6);
    b1->setObjectName(QStringLiteral("dup_este"));
    auto* b2 = comum::estilo::botao_liso(pop, tq("experimentos.outro_ambiente", {{"label", outro_label}}), -1, btn_h,
                                         css(cor::duplicar_escuro), css(cor::duplicar_funda), fs_, false,
                                         css(cor::texto_sobre_cor), 6);
    b2->setObjectName(QStringLiteral("dup_outro"));
    auto* l1 = new QHBoxLayout();
    l1->setContentsMargins(12, 0, 12, 4);
    l1->addWidget(b1);
    auto* l2 = new QHBoxLayout();
    l2->setContentsMargins(12, 0, 12, 10);
    l2->addWidget(b2);
    lay->addLayout(l1);
    lay->addLayout(l2);
    // Fixed when the popover opens, so the first button copies to the environment its label names
    // even if the screen's current one changes before the click.
    const std::string amb = ambiente;
    connect(b1, &QPushButton::clicked, pop, [executar, amb, este_label] { executar(amb, este_label); });
    connect(b2, &QPushButton::clicked, pop, [executar, outro, outro_label] { executar(outro, outro_label); });

    // The popover has not been shown or laid out yet, so it must be sized here before its width
    // and height are read for placement.
    pop->adjustSize();
    const int pw = pop->width(), ph = pop->height();
    const QPoint p = root->mapFromGlobal(QCursor::pos());
    const int W = root->width(), H = root->height();
    // Keeps a 4 pixel margin inside the window. With W 1366, a popover 220 wide and the pointer at
    // 1300, x becomes min(1300, 1142) = 1142. The outer max wins when the popover is larger than
    // the window, so its top left corner stays visible.
    const int x = std::max(4, std::min(p.x(), W - pw - 4));
    const int y = std::max(4, std::min(p.y() + 8, H - ph - 4));
    pop->move(x, y);
    pop->show();
    pop->raise();
    comum::sobrepostos::abrir(pop, [eu] {
        if (eu) eu->_fechar_popover_duplicar();
    });

    QPointer<QFrame> este_pop = pop;
    comum::utils::after(this, 50, [eu, este_pop] {
        // During the 50 ms wait the popover may have been closed or replaced. A closed one can
        // still exist until its deferred deletion, so being alive is not enough: it must also be
        // the current one, or a watcher would be installed for nothing.
        if (!eu || !este_pop || eu->_pop_dup != este_pop) return;
        QWidget* raiz = eu->app;
        // The screen is the watcher's parent, so the watcher goes with the screen if nobody closes
        // the popover first.
        eu->_pop_dup_bind = new FiltroCliqueFora(eu, [eu, este_pop, raiz](QWidget* alvo, const QPoint& global) {
            if (!eu || !este_pop) return;
            // Presses inside the main window only, like a binding on it.
            if (alvo->window() != raiz->window()) return;
            // The popover's geometry is relative to its parent, the same widget the point is
            // mapped into, so the two can be compared directly.
            const QPoint e = raiz->mapFromGlobal(global);
            const QRect r = este_pop->geometry();
            if (e.x() >= r.x() && e.x() <= r.x() + r.width() && e.y() >= r.y() && e.y() <= r.y() + r.height()) return;
            // Closed after the press is delivered: the control under it still acts.
            QMetaObject::invokeMethod(
                eu.data(),
                [eu, este_pop] {
                    // Checked again because this runs on a later turn of the event loop: the press
                    // itself may have closed the popover or opened another, and the newer one must
                    // stay.
                    if (eu && eu->_pop_dup == este_pop) eu->_fechar_popover_duplicar();
                },
                Qt::QueuedConnection);
        });
    });
}

void TelaExperimentos::_fechar_popover_duplicar()
{
    // Deleted at once rather than deferred, so no further press reaches it. This holds even when
    // called from the watcher's own handler, because eventFilter runs a copy of the function and
    // touches no member afterwards.
    if (_pop_dup_bind) delete _pop_dup_bind.data();
    _pop_dup_bind = nullptr;
    if (_pop_dup) {
        // Hidden now because deleteLater waits for the event loop; the delay is needed when the
        // call comes from a button inside the popover.
        _pop_dup->hide();
        _pop_dup->deleteLater();
    }
    _pop_dup = nullptr;
}

void TelaExperimentos::_mostrar_toast(const QString& mensagem)
{
    auto* toast = new QLabel(mensagem, _area);
    toast->setObjectName(QStringLiteral("toast"));
    // The message can contain translated or inserted text, and plain format stops characters such
    // as "<" from being read as markup.
    toast->setTextFormat(Qt::PlainText);
    QFont f = toast->font();
    f.setPointSize(12);
    toast->setFont(f);
    toast->setStyleSheet(folha("#toast{background:@fase_atual;color:@ok_suave;border-radius:6px;padding:6px 10px;}"));
    // It floats over the top of the list: the cards stay where they are, so
    // a click meant for one never lands on the next while the toast shows.
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->adjustSize();
    // Centred 8 pixels from the top: an area 1000 wide and a toast 300 wide give x = 350. A toast
    // wider than the area starts at 0 instead of a negative position.
    toast->move(std::max(0, (_area->width() - toast->width()) / 2), 8);
    toast->raise();
    toast->show();
    _rolar_topo();
    QPointer<QLabel> alvo = toast;
    // Each toast has its own timer and guarded pointer, so the timer does nothing if the list area
    // has already destroyed the label. A second message within the 3 seconds gets its own label
    // above the first.
    comum::utils::after(this, 3000, [alvo] {
        if (alvo) alvo->deleteLater();
    });
}

// ---- archives --------------------------------------------------------------

void TelaExperimentos::_exportar(const json& exp)
{
    QString caminho;
    caminho = seletor.salvar(tq("experimentos.exportar"), q(ex::nome_sugerido_exportar(exp)));
    // An empty path means the chooser was cancelled, and nothing is written or reported.
    if (caminho.isEmpty()) return;
    fs::path destino = caminho_de(caminho);
    // Only a name without an extension is completed: "prova" becomes "prova.vltmd", while
    // "prova.zip" stays as typed. The += operator appends to the file name, where /= would add a
    // new path component.
    if (destino.extension().empty()) destino += ".vltmd";
    try {
        ger::exportar(exp, destino);
        comum::utils::dialogo_ok(app, tq("experimentos.exportar_ok"));
    } catch (const ger::ErroGerenciador& e) {
        // The manager's own error carries a translation key, so the user sees the specific cause;
        // every other exception falls to the general message below.
        comum::utils::dialogo_erro(app, tq(e.chave()));
    } catch (...) {
        comum::utils::dialogo_erro(app, tq("experimentos.exportar_erro"));
    }
}

void TelaExperimentos::_exportar_todos()
{
    const auto lista = ger::listar(ambiente);
    // Checked before the folder chooser opens, so nobody is asked for a folder when the current
    // environment has nothing to export.
    if (lista.empty()) {
        _dlg_aviso(tq("experimentos.exportar_todos_vazio"));
        return;
    }
    const QString pasta = seletor.pasta(tq("experimentos.exportar_todos"));
    if (pasta.isEmpty()) return;
    const std::vector<json> itens(lista.begin(), lista.end());
    // Never over a file already there, nor over one this run wrote.
    const auto r =
        ex::exportar_todos(itens, caminho_de(pasta), [](const json& e, const fs::path& p) { ger::exportar(e, p); });
    // The singular text is used for exactly one; zero takes the plural, so a run where every
    // export failed still reports 0 written. Failures do not replace this message but add a second
    // line: 5 written and 2 failed gives both counts.
    QString msg = tq(r.gravados == 1 ? "experimentos.exportar_todos_ok_singular" : "experimentos.exportar_todos_ok",
                     {{"n", std::to_string(r.gravados)}, {"pasta", pasta.toStdString()}});
    if (r.falhas > 0)
        msg += QStringLiteral("\n") +
               tq(r.falhas == 1 ? "experimentos.exportar_todos_falhas_singular" : "experimentos.exportar_todos_falhas",
                  {{"n", std::to_string(r.falhas)}});
    _dlg_aviso(msg);
}

void TelaExperimentos::_importar()
{
    QString arquivo;
    arquivo = seletor.abrir(tq("experimentos.importar"));
    if (arquivo.isEmpty()) return;
    try {
        const fs::path caminho = caminho_de(arquivo);
        // Read here only to validate the content and learn the name before anything is stored; the
        // import below starts again from the path.
        const json reg = ger::ler_vltmd(caminho);
        // Caught at the end of this same function, so a file whose top value is not an object ends
        // in the ordinary import error dialog.
        if (!reg.is_object()) throw std::runtime_error("experimento.json");
        // The type test comes before get because get would throw on a name that is not a string. A
        // missing or non-string name becomes empty, which skips the duplicate question instead of
        // rejecting the file.
        const std::string nome = reg.contains("nome") && reg["nome"].is_string() ? reg["nome"].get<std::string>() : "";
        if (!nome.empty() && ger::nome_existe(ambiente, nome)) {
            // Answering no leaves before anything is imported. Answering yes continues with the
            // same call as for a new name.
            if (!comum::utils::dialogo_sim_nao(app, tq("experimentos.importar_duplicata", {{"nome", nome}}))) return;
        }
        ger::importar(caminho, ambiente);
        comum::utils::dialogo_ok(app, tq("experimentos.importar_ok"));
        renderizar_lista();
    } catch (...) {
        comum::utils::dialogo_erro(app, tq("experimentos.importar_erro"));
    }
}

void TelaExperimentos::_dlg_aviso(const QString& mensagem)
{
    const int H = _sh;
    const int W = app->sw() > 0 ? app->sw() : 1366;
    // All sizes derive from the display height, with floors. A height of 1080 gives font 16,
    // button 45 and a 540 by 216 dialog; at 768 each value falls to its floor: 13, 36, 400 and
    // 160.
    const int F = std::max(13, H / 65), B = std::max(36, H / 24), D = std::max(400, H / 2), E = std::max(160, H / 5);
    QDialog* dlg = comum::utils::novo_dialogo(this, QStringLiteral("dlg_aviso"), QStringLiteral(" "), D, E, W, H);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(24, 20, 24, 20);
    auto* msg = comum::estilo::rotulo(dlg, mensagem, F, cor::texto, false);
    msg->setObjectName(QStringLiteral("mensagem"));
    msg->setWordWrap(true);
    msg->setAlignment(Qt::AlignCenter);
    // The stretch of 1 gives the message all spare height, which keeps the OK button at the
    // bottom.
    lay->addWidget(msg, 1);
    auto* ok = comum::estilo::botao_liso(dlg, QStringLiteral("OK"), std::max(90, H / 10), B, css(cor::seguir),
                                         css(cor::seguir_escuro), F, true);
    ok->setObjectName(QStringLiteral("ok"));
    lay->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, dlg, &QDialog::close);
    _dlg_aviso_atual = dlg;
    comum::utils::modal_em(dlg, 50);
    dlg->show();
}

// ---- options menu ----------------------------------------------------------

std::vector<TelaExperimentos::ItemOpcao> TelaExperimentos::_itens_opcoes()
{
    const std::string perfil = app->perfil();
    QPointer<TelaExperimentos> eu(this);
    // Wraps a member function in a closure that does nothing once the screen is gone, since menu
    // actions run after a delay. QPointer has no ->* operator, so the raw pointer is taken after
    // the check.
    auto chamar = [eu](void (TelaExperimentos::*m)()) {
        return [eu, m] {
            if (eu) (eu.data()->*m)();
        };
    };
    // The order of this list is the order of the menu, and its length sets the menu's height.
    // These three entries appear for every profile; the two profiles tested below get three more,
    // six in total.
    std::vector<ItemOpcao> itens{
        {tq("experimentos.importar"), chamar(&TelaExperimentos::_importar), QStringLiteral("opcao_importar")},
        {tq("experimentos.importar_imagens"), chamar(&TelaExperimentos::_importar_imagens),
         QStringLiteral("opcao_importar_imagens")},
        {tq("experimentos.exportar_todos"), chamar(&TelaExperimentos::_exportar_todos),
         QStringLiteral("opcao_exportar_todos")},
    };
    if (perfil == "professor" || perfil == "pesquisador") {
        itens.push_back({tq("experimentos.historico_menu"),
                         [eu] {
                             if (eu) eu->app->navegar("historico");
                         },
                         QStringLiteral("opcao_historico")});
        itens.push_back({QStringLiteral("Analisador Veltramond"), chamar(&TelaExperimentos::_abrir_analisador),
                         QStringLiteral("opcao_analisador")});
        itens.push_back(
            {tq("experimentos.manual_btn"), chamar(&TelaExperimentos::_abrir_manual), QStringLiteral("opcao_manual")});
    }
    return itens;
}

void TelaExperimentos::_abrir_opcoes()
{
    // The button works as a toggle: a second click closes the open menu instead of stacking
    // another.
    if (_overlay_opcoes) {
        _fechar_opcoes();
        return;
    }
    // Mapped to the screen because the menu is the screen's child and is positioned in its
    // coordinates.
    const QPoint canto = _btn_opcoes->mapTo(this, QPoint(0, 0));
    const int bx = canto.x(), by = canto.y(), bw = _btn_opcoes->width();
    const int item_h = std::max(36, _sh / 24), fonte = std::max(12, _sh / 65), pad = 6;
    const auto itens = _itens_opcoes();
    const int n = static_cast<int>(itens.size());
    const int largura = std::max(340, bw);
    // Reserves one gap per item plus both margins. Six items of 45 with a pad of 6 give 12 + 6 ×
    // 51 = 318, one gap more than the rows need; the stretch at the end of the layout absorbs it.
    const int altura = 2 * pad + n * (item_h + pad);
    // Aligns the right edges and leaves 4 pixels above the button. A button at x 1000 and 200 wide
    // with a menu of 340 gives px = 860; a negative result is raised to 0 when the menu is moved.
    const int px = bx + bw - largura, py = by - altura - 4;

    auto* menu = new QFrame(this);
    menu->setObjectName(QStringLiteral("menu_opcoes"));
    menu->setStyleSheet(QStringLiteral("#menu_opcoes{background:%1;border:1px solid %2;border-radius:8px;}")
                            .arg(css(cor::fundo_elevado), css(cor::borda_campo)));
    menu->setFixedSize(largura, altura);
    menu->move(std::max(0, px), std::max(0, py));
    auto* lay = new QVBoxLayout(menu);
    lay->setContentsMargins(pad, pad, pad, pad);
    lay->setSpacing(pad);
    QPointer<TelaExperimentos> eu(this);
    for (const auto& [rotulo, acao, nome] : itens) {
        auto* b = comum::estilo::botao_liso(menu, rotulo, -1, item_h, QStringLiteral("transparent"),
                                            css(cor::hover_neutro), fonte);
        b->setObjectName(nome);
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton{text-align:left;}"));
        // The click handler needs its own copy, because the list of items is local and is gone
        // when the user clicks.
        const auto fn = acao;
        connect(b, &QPushButton::clicked, this, [eu, fn] {
            if (!eu) return;
            eu->_fechar_opcoes();
            // The menu closes first and the action starts 50 ms later from the event loop, so a
            // dialog or a change of screen never begins inside the click of a button about to be
            // deleted.
            eu->app->after(50, fn);
        });
        lay->addWidget(b);
    }
    lay->addStretch(1);
    menu->show();
    menu->raise();
    _overlay_opcoes = menu;
    comum::sobrepostos::abrir(menu, [eu] {
        if (eu) eu->_fechar_opcoes();
    });
    QPointer<QFrame> este = menu;
    app->after(1, [eu, este] {
        // The menu may have been closed or replaced before the timer fired; the watcher is
        // installed only for the menu that is still current.
        if (!eu || !este || eu->_overlay_opcoes != este) return;
        eu->_bind_fora_opcoes = new FiltroCliqueFora(eu, [eu, este](QWidget*, const QPoint& global) {
            // By position: a press the menu's padding ignores travels on to
            // the screen behind it and must still count as inside. The
            // Options button toggles the menu itself.
            if (!eu || !este || sob(este, global) || sob(eu->_btn_opcoes, global)) return;
            // Queued so that the press is delivered before the menu goes. Were the Options button
            // not exempt above, its press would close the menu and the click that follows would
            // open it again.
            QMetaObject::invokeMethod(
                eu.data(),
                [eu] {
                    // One press can queue this more than once as it travels up the parents;
                    // closing with no menu open has no effect.
                    if (eu) eu->_fechar_opcoes();
                },
                Qt::QueuedConnection);
        });
    });
}

void TelaExperimentos::_fechar_opcoes()
{
    if (_overlay_opcoes) {
        _overlay_opcoes->hide();
        _overlay_opcoes->deleteLater();
    }
    _overlay_opcoes = nullptr;
    // Only this menu's own watcher goes; other handlers stay.
    if (_bind_fora_opcoes) delete _bind_fora_opcoes.data();
    _bind_fora_opcoes = nullptr;
}

// ---- test run and analysis -------------------------------------------------

void TelaExperimentos::_pre_teste(const json& exp)
{
    // Without a phase the session would end as it starts, leaving only an
    // empty results file: say what is missing instead.
    if (!exp.contains("fases") || !exp["fases"].is_array() || exp["fases"].empty()) {
        // A phase list that is missing, is not an array or is empty ends here, before the
        // application's chosen experiment is touched.
        comum::utils::dialogo_info(app, tq("experimentos.testar_sem_fases"));
        return;
    }
    // The experiment is handed to the application before the navigation, so the choice is already
    // in place when the next screen is opened.
    app->escolher_experimento(exp, true, "experimentos");
    try {
        // An out_of_range raised by the navigation is absorbed and the user gets no message,
        // though the chosen experiment remains set. Other exceptions still propagate.
        app->navegar("instrucoes");
    } catch (const std::out_of_range&) {
    }
}

void TelaExperimentos::_abrir_analisador()
{
    // The launcher is a replaceable function that may be unset; calling it empty would fail, so
    // the user is told that the feature is unavailable.
    if (abrir_analisador_fn)
        abrir_analisador_fn(app);
    else
        comum::utils::dialogo_info(app, tq("experimentos.recurso_indisponivel"));
}

// Builds a button for the bar's frame but adds it to no layout; the caller places it. With a
// requested width of 120 and a text measuring 130, the button becomes 146 wide, 8 pixels of room
// on each side.
QPushButton* TelaExperimentos::_botao_barra(const QString& texto, int largura, const QString& fg, const QString& hover,
                                            bool negrito, int delta_fonte)
{
    auto* b = new QPushButton(texto, _frame_btns);
    b->setCursor(Qt::PointingHandCursor);
    QFont f = b->font();
    // The same font object is measured for the width below, so size and weight must be set before
    // that; bold text is wider.
    f.setPixelSize(_font_botao + delta_fonte);
    f.setBold(negrito);
    b->setFont(f);
    // The given width is a minimum: a longer translation widens the button
    // instead of being clipped.
    b->setFixedSize(std::max(largura, QFontMetrics(f).horizontalAdvance(texto) + 16), _btn_h);
    // The first arg call fills %1 and %2 together and the second fills %3, the corner radius: a
    // button height of 40 gives 10 pixels.
    b->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(hex(fg.toStdString()), hex(hover.toStdString()))
            .arg(_btn_h / 4));
    return b;
}

}  // namespace veltramond::telas::experimentos
