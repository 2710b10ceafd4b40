#include "telas/encerramento/encerrar.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "dados/csv_recuperacao.h"
#include "dados/historico.h"
#include "dados/pasta_csv.h"
#include "dados/upload_sessao.h"
#include "instituicao/maquina.h"
#include "telas/encerramento/copia_csv.h"
#include "telas/encerramento/form_email.h"
#include "telas/encerramento/painel_nuvem.h"
#include "telas/encerramento/sessao_retida.h"
#include "sessao/tempo.h"
#include "base/i18n.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::encerramento {

namespace {

using comum::estilo::hex;

// The main window's always-on-top state around the dialogs of the ending;
// coming back on top, it also takes the keyboard back from the dialog.
void no_topo(QWidget* j, bool sim) {
    if (!j || j->testAttribute(Qt::WA_DontShowOnScreen)) return;
    comum::utils::no_topo(j, sim);
    if (sim) comum::utils::devolver_foco(j);
}

QDateTime agora_local() { return costuras().agora ? costuras().agora() : QDateTime::currentDateTime(); }

void mostrar_erro_csv(execucao::AppSessao& app, const std::string& erro) {
    const std::string msg = base::i18n::t("execucao.erro_salvar_csv", {{"erro", erro}});
    if (costuras().erro) {
        costuras().erro(msg);
        return;
    }
    comum::utils::dialogo_erro(app.janela(), QString::fromStdString(msg));
}

// Steps shared by both endings: the event and (switch on, not a pre-test) the history record.
void registrar_fim(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    const EntradaSessao e = entrada_da_tela(tela, app);
    const auto& m = tela.motor();
    try {
        app.registrar_evento("sessao_encerrada", sessao::fim_sessao::evento_encerrada(m, e, QDateTime::currentDateTimeUtc()));
    } catch (...) {
    }
    if (e.pre_teste || !sessao::fim_sessao::sync_sessao_ativo()) return;
    try {
        const std::string mid = instituicao::maquina::obter_machine_id();
        const std::string host = QSysInfo::machineHostName().toStdString();
        // the record is queued before its send starts: closing the program right after loses nothing
        dados::historico::registrar(sessao::fim_sessao::historico_da_sessao(m, e, mid, host, QDateTime::currentDateTimeUtc()));
    } catch (...) {
    }
}

void fechar_programa(execucao::AppSessao& app) {
    // A held session's question is open: it decides first.
    if (sessao_retida()) {
        base::_log_arquivo("AVISO", "[CSV] fechamento adiado: sessao sem lugar em disco aguardando a equipe");
        return;
    }
    QWidget* j = app.janela();
    if (costuras().fechar_programa) {
        costuras().fechar_programa(j);
        return;
    }
    // The main window's own ending (it sends its closing event once).
    if (j && QMetaObject::invokeMethod(j, "destroy")) return;
    QCoreApplication::quit();
}

}  // namespace

Costuras& costuras() {
    static Costuras c;
    return c;
}

EntradaSessao entrada_da_tela(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    EntradaSessao e;
    e.exp = tela._exp;
    if (const auto v = app.vinculo(); v && v->is_object()) e.vinculo = *v;
    // null in the session dict gives an empty name cell
    if (app.nome_ficticio_nulo())
        e.nome_part.reset();
    else
        e.nome_part = tela._nome_part;
    e.ambiente = tela._ambiente;
    e.pre_teste = tela._pre_teste;
    e.inicio = tela._inicio;
    e.inicio_sessao = tela._inicio_sessao;
    return e;
}

CsvSalvo salvar_csv(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    const QDateTime agora = agora_local();
    auto& m = tela.motor();
    m.preparar_gravacao();
    const EntradaSessao e = entrada_da_tela(tela, app);
    const dados::csv_sessao::DadosSessaoCsv d = sessao::fim_sessao::dados_do_motor(m, e);
    const std::string pasta = costuras().pasta_resultados ? costuras().pasta_resultados() : dados::pasta_csv::resolver();
    CsvSalvo r = dados::csv_sessao::salvar_csv_ou_recuperar(d, base::caminho_utf8(pasta), agora);
    if (r.retido) return r;  // held: the caller asks where it goes
    if (!r.em_recuperacao && !costuras().pasta_resultados) {
        // The folder in use is not the one asked for, which refused at this run's first look.
        if (const auto recusa = dados::pasta_csv::recusada()) {
            r.fora_da_pasta_pedida = true;
            r.motivo = dados::csv_recuperacao::motivo(recusa->erro);
            r.pasta_recusada = recusa->pasta;
        }
    }
    app.definir_csv_caminho(r.caminho);
    if (!tela._pre_teste) disparar_upload_csv(tela, app, r.caminho, r.ts);
    return r;
}

void disparar_upload_csv(execucao::TelaExecucao& tela, execucao::AppSessao& app, const std::string& caminho, const std::string& ts) {
    if (!sessao::fim_sessao::sync_sessao_ativo()) {
        dados::upload_sessao::marcar_desligado();
        return;
    }
    const EntradaSessao e = entrada_da_tela(tela, app);
    std::string inst;
    if (e.vinculo.is_object() && e.vinculo.contains("instituicao") && e.vinculo["instituicao"].is_string())
        inst = e.vinculo["instituicao"].get<std::string>();
    dados::upload_sessao::iniciar(app.janela(), caminho, inst, e.nome_part.value_or(std::string()), dados::csv_sessao::nome_remoto(e.exp, ts));
}

void voltar_apos_pre_teste(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    const std::string origem = tela._pre_teste_origem.empty() ? "experimentos" : tela._pre_teste_origem;
    Json kwargs = Json::object();
    if (origem == "editor") {
        kwargs["experimento"] = app.experimento().value_or(Json(nullptr));
    }
    app.navegar(origem, kwargs);
}

namespace {

// While a dialog of the ending is shown, the main window takes no clicks or
// keys (a click on the session screen would count as a response). Its close
// button still works: closing the program then is the person's right.
class BloqueioEntrada final : public QObject {
public:
    BloqueioEntrada(QWidget* dlg, QWidget* root) : QObject(dlg), dlg_(dlg), root_(root) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            // the main window's shortcuts (Escape) stay silent too, should it get the focus back
            if (!de_root(o)) return false;
            e->accept();
            return true;
        }
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                break;
            default:
                return false;
        }
        return de_root(o);
    }

private:
    bool de_root(QObject* o) const {
        if (!dlg_ || !root_ || !dlg_->isVisible() || !o->isWidgetType()) return false;
        return static_cast<QWidget*>(o)->window() == root_;
    }
    QPointer<QWidget> dlg_, root_;
};

// The dialogs of the ending answer only their buttons and their close button:
// Escape and Enter do nothing (Enter in the e-mail field must not press Exit).
// Each is a dialog of the session's window and modal to it: the window
// manager keeps it above that window, gives it no entry of its own in the
// task bar, and a click on the window does not send it behind.
class DialogoFim : public QDialog {
public:
    DialogoFim(QWidget* root)
        : QDialog(root, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint) {
        setWindowModality(Qt::WindowModal);
        setProperty(PROPRIEDADE_CAIXA_FIM, true);
        new BloqueioEntrada(this, root);
    }
    static constexpr const char* PROPRIEDADE_CAIXA_FIM = "vt_caixa_fim";

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
};

// The questions of the ending share one form: a window with an empty title,
// always on top, centred on the screen, with centred texts and coloured buttons.
QDialog* dialogo_centrado(QWidget* root, const QString& nome, int w, int h, int sw, int sh) {
    auto* dlg = new DialogoFim(root);
    comum::utils::preparar_janela(dlg, nome, QString(), w, h, sw, sh);
    return dlg;
}

QLabel* rotulo_centrado(QWidget* pai, const char* chave, int tam, bool negrito, const char* cor) {
    auto* l = comum::estilo::rotulo(pai, base::i18n::tq(chave), tam, cor, negrito);
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

QPushButton* botao_colorido(QWidget* pai, QHBoxLayout* linha, const char* chave, int largura, int altura, int fonte,
                            const char* cor, const char* hover) {
    auto* b = new QPushButton(base::i18n::tq(chave), pai);
    QFont f = b->font();
    f.setPixelSize(fonte);
    b->setFont(f);
    b->setFixedSize(largura, altura);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:%3px;}"
                                    "QPushButton:hover{background:%2;}")
                         .arg(hex(cor), hex(hover))
                         .arg(altura / 4));
    linha->addWidget(b);
    return b;
}

// Shown, then given the keyboard 50 ms later, once the window system has mapped it.
void mostrar_com_foco(QDialog* dlg) {
    dlg->show();
    QPointer<QDialog> dp(dlg);
    QTimer::singleShot(50, dlg, [dp]() {
        if (!dp) return;
        dp->activateWindow();
        dp->setFocus(Qt::OtherFocusReason);
    });
}

// The folder picker, then the copy of `csv` into the chosen folder. The
// folder when the copy is there; nullopt when cancelled or refused (the
// refusal shown).
std::optional<std::string> escolher_e_copiar(QWidget* topo, QWidget* janela, const std::string& csv,
                                             const std::string& inicial, bool devolver_foco) {
    QPointer<QWidget> tp(topo);
    if (tp) no_topo(tp, false);
    std::optional<std::string> pasta;
    if (costuras().escolher_pasta) {
        pasta = costuras().escolher_pasta(inicial);
    } else {
        const QString r = QFileDialog::getExistingDirectory(tp ? tp.data() : janela, base::i18n::tq("execucao.salvar_em_titulo"),
                                                            QString::fromStdString(inicial));
        if (!r.isEmpty()) pasta = r.toStdString();
    }
    if (tp) {
        no_topo(tp, true);
        if (devolver_foco) {
            tp->raise();
            tp->activateWindow();
        }
    }
    if (!pasta) return std::nullopt;
    const auto [ok, erro] = copiar_csv(base::caminho_utf8(csv), base::caminho_utf8(*pasta));
    if (!ok) {
        const std::string msg = base::i18n::t("execucao.salvar_em_erro", {{"erro", erro}});
        if (costuras().erro) costuras().erro(msg);
        else comum::utils::dialogo_erro(janela, QString::fromStdString(msg));
        return std::nullopt;
    }
    return pasta;
}

std::string pasta_inicial_da_copia(const std::string& csv, const std::vector<std::string>& removiveis) {
    return removiveis.empty() ? base::texto_caminho(base::caminho_utf8(csv).parent_path()) : removiveis.front();
}

std::vector<std::string> drives_removiveis() {
    try {
        return dados::pasta_csv::drives_removiveis();
    } catch (...) {
        return {};
    }
}

// The results folder refused the file and it went to the recovery folder:
// say why, say where it is, and offer a copy elsewhere (a USB stick) until
// the person has one or closes the dialog.
void mostrar_recuperado(execucao::AppSessao& app, const CsvSalvo& r) {
    const auto arquivo = base::caminho_utf8(r.caminho);
    const std::string msg = base::i18n::t(r.em_recuperacao ? "execucao.csv_em_recuperacao" : "execucao.csv_fora_da_pasta",
                                    {{"motivo", base::i18n::t(r.motivo)},
                                     {"pasta_resultados", r.pasta_recusada},
                                     {"pasta", base::texto_caminho(arquivo.parent_path())},
                                     {"arquivo", base::texto_caminho(arquivo.filename())}});
    QPointer<QWidget> jp(app.janela());
    for (;;) {
        std::string escolha;
        if (costuras().recuperacao) {
            escolha = costuras().recuperacao(msg);
        } else {
            const std::vector<comum::utils::BotaoDialogo> botoes{
                {base::i18n::tq("execucao.recuperacao_copiar"), "copia", QLatin1String(cor::acao),
                 QLatin1String(cor::acao_escura)},
                {QStringLiteral("OK"), "ok", QLatin1String(cor::vinho), QLatin1String(cor::vinho_escuro)},
            };
            escolha = comum::utils::_dialogo_base(jp, QString::fromStdString(msg), QStringLiteral("!"),
                                                  QLatin1String(cor::aviso_marca), botoes);
        }
        if (escolha != "copia") return;
        const auto removiveis = drives_removiveis();
        const auto pasta = escolher_e_copiar(jp, jp, r.caminho, pasta_inicial_da_copia(r.caminho, removiveis), false);
        if (!pasta) continue;
        const std::string ok = base::i18n::t(r.em_recuperacao ? "execucao.recuperacao_copia_ok" : "execucao.fora_copia_ok",
                                             {{"pasta", *pasta}, {"recuperacao",
                                                                          base::texto_caminho(arquivo.parent_path())}});
        if (costuras().info) costuras().info(ok);
        else comum::utils::dialogo_ok(jp, QString::fromStdString(ok));
        return;
    }
}

// The file's write: away from the folder asked for, the dialog above (for
// the recovery folder not when a signal ends the program: the file is safe
// and the next start lists it); when no folder took it, the question of where it goes, which holds
// the session until it is somewhere or discarded.
void salvar_e_avisar(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    try {
        const CsvSalvo r = salvar_csv(tela, app);
        if (r.retido) {
            if (const auto copia = pedir_lugar_para_retida(app.janela(), r)) {
                app.definir_csv_caminho(*copia);
                if (!tela._pre_teste) disparar_upload_csv(tela, app, *copia, r.ts);
            }
            return;
        }
        if (r.fora_da_pasta_pedida || (r.em_recuperacao && !tela._por_sinal)) mostrar_recuperado(app, r);
    } catch (const std::exception&) {
        mostrar_erro_csv(app, base::i18n::t("execucao.motivo_outro"));
    }
}

}  // namespace

void perguntar_salvar_csv(execucao::TelaExecucao& tela, execucao::AppSessao& app, std::function<void(bool)> callback) {
    if (tela._por_sinal) {
        callback(true);  // nobody is there to answer: the file is kept
        return;
    }
    if (costuras().resposta_pre_teste) {
        if (const auto r = costuras().resposta_pre_teste()) {
            callback(*r);
            return;
        }
    }
    const int sh = app.sh(), sw = app.sw();
    const int font_titulo = std::max(16, sh / 48), font_sub = std::max(13, sh / 62), font_botao = std::max(13, sh / 62);
    const int btn_h = std::max(36, sh / 24), btn_w = std::max(130, sh / 7);
    const int w = std::max(420, sw / 4), h = std::max(180, sh / 6);
    QWidget* root = tela.window();
    no_topo(root, false);

    QDialog* dlg = dialogo_centrado(root, QStringLiteral("dlg_pre_teste"), w, h, sw, sh);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(0, std::max(20, sh / 38), 0, 0);
    lay->setSpacing(0);
    auto rotulo = [&](const char* chave, int tam, bool negrito, const char* cor) {
        return rotulo_centrado(dlg, chave, tam, negrito, cor);
    };
    lay->addWidget(rotulo("encerramento.pre_teste", font_titulo, true, "gray85"));
    lay->addSpacing(4);
    lay->addWidget(rotulo("encerramento.salvar_csv_pergunta", font_sub, false, "gray55"));
    lay->addSpacing(std::max(16, sh / 40));
    auto* frame_btns = new QWidget(dlg);
    auto* lb = new QHBoxLayout(frame_btns);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->setSpacing(12);
    auto botao = [&](const char* chave, const char* cor, const char* hover) {
        return botao_colorido(frame_btns, lb, chave, btn_w, btn_h, font_botao, cor, hover);
    };
    auto* nao = botao("comum.nao", "gray30", "gray20");
    auto* sim = botao("comum.sim", cor::acao, cor::acao_escura);
    lay->addWidget(frame_btns, 0, Qt::AlignHCenter);
    lay->addSpacing(std::max(16, sh / 40));
    lay->addStretch(1);

    // Every way out answers exactly once.
    auto respondido = std::make_shared<bool>(false);
    QPointer<QWidget> root_p(root);
    auto resp = [dlg, respondido, root_p, callback](bool r) {
        if (*respondido) return;
        *respondido = true;
        dlg->hide();
        dlg->deleteLater();
        if (root_p) no_topo(root_p, true);
        callback(r);
    };
    QObject::connect(nao, &QPushButton::clicked, dlg, [resp]() { resp(false); });
    QObject::connect(sim, &QPushButton::clicked, dlg, [resp]() { resp(true); });
    QObject::connect(dlg, &QDialog::rejected, dlg, [resp]() { resp(false); });
    mostrar_com_foco(dlg);
}

QPushButton* botao_copia(QWidget* pai, execucao::AppSessao& app, const std::string& csv, QWidget* topo, bool tela_final,
                         int largura, int altura, int fonte) {
    const std::vector<std::string> removiveis = drives_removiveis();
    const QString texto = removiveis.empty() ? base::i18n::tq("execucao.salvar_em")
                                             : base::i18n::tq("execucao.salvar_em_drive", {{"drive", nome_drive(removiveis.front())}});
    auto* b = new QPushButton(texto, pai);
    QFont f = b->font();
    f.setPixelSize(fonte);
    b->setFont(f);
    b->setFixedSize(largura, altura);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:%3px;}"
                                    "QPushButton:hover{background:%2;}")
                         .arg(hex("gray30"), hex("gray20"))
                         .arg(altura / 4));
    QPointer<QPushButton> bp(b);
    QPointer<QWidget> tp(topo);
    QPointer<QWidget> jp(app.janela());
    const std::string inicial = pasta_inicial_da_copia(csv, removiveis);
    QObject::connect(b, &QPushButton::clicked, b, [bp, tp, jp, csv, inicial, tela_final, altura]() {
        const auto pasta = escolher_e_copiar(tp, jp, csv, inicial, !tela_final);
        if (!pasta || !bp) return;
        bp->setText(base::i18n::tq("execucao.salvar_em_ok"));
        bp->setEnabled(false);
        bp->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:%2px;}"
                                         "QPushButton:disabled{color:white;}")
                              .arg(hex(cor::sucesso))
                              .arg(altura / 4));
        if (tela_final) {
            const std::string msg = base::i18n::t("comum.dica_excel", {{"pasta", *pasta}});
            if (costuras().info) costuras().info(msg);
            else comum::utils::dialogo_info(jp, QString::fromStdString(msg));
        }
    });
    return b;
}

void encerrar_experimento(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    registrar_fim(tela, app);
    if (tela._pre_teste) {
        QPointer<execucao::TelaExecucao> tp(&tela);
        execucao::AppSessao* ap = &app;
        perguntar_salvar_csv(tela, app, [tp, ap](bool sim) {
            if (!tp) return;
            if (sim) salvar_e_avisar(*tp, *ap);
            if (tp && tp->_por_sinal) {
                fechar_programa(*ap);
                return;
            }
            if (tp) voltar_apos_pre_teste(*tp, *ap);
        });
        return;
    }
    salvar_e_avisar(tela, app);
    if (tela._fechar_apos_salvar) {
        fechar_programa(app);
        return;
    }
    app.navegar("encerramento", Json::object());
}

namespace {
// The saved-data dialog: its close button is the Exit button, inert while the upload countdown holds it.
class DialogoSalvo final : public DialogoFim {
public:
    using DialogoFim::DialogoFim;
    // The panel's countdown runs on this clock: the panel goes first.
    ~DialogoSalvo() override {
        const QObjectList filhos = children();
        for (QObject* o : filhos)
            if (auto* p = dynamic_cast<PainelNuvem*>(o)) delete p;
    }
    std::unique_ptr<sessao::Tempo> tempo;
    std::function<void()> sair;
    bool bloqueado = false;
    void reject() override {
        if (!bloqueado && sair) sair();
    }
};
}  // namespace

namespace {
// The dialog grows and shrinks from its top edge, so that its buttons stay
// where the pointer is (a second click lands where the first did); it moves
// up only as far as it must to stay on the screen.
void crescer_para_baixo(QWidget* dlg, int w, int h, int sh) {
    dlg->setFixedSize(w, h);
    dlg->move(dlg->x(), std::max(0, std::min(dlg->y(), sh - h)));
}
}  // namespace

void continuar_esc_salvar(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    salvar_e_avisar(tela, app);
    const std::string csv = app.csv_caminho();
    if (csv.empty()) {
        // No file (the session was discarded): no "saved" box.
        voltar_apos_pre_teste(tela, app);
        return;
    }
    std::string pasta, nome_arq;
    if (!csv.empty()) {
        const auto p = base::caminho_utf8(csv);
        pasta = base::texto_caminho(p.parent_path());
        nome_arq = base::texto_caminho(p.filename());
    }
    const int sh = app.sh(), sw = app.sw();
    const int font_titulo = std::max(20, sh / 38), font_label = std::max(14, sh / 60), font_info = std::max(12, sh / 70);
    const int font_botao = std::max(14, sh / 55), btn_h = std::max(44, sh / 20), btn_w = std::max(160, sh / 6);
    int w = std::max(560, sw / 3);
    const int pad_v = std::max(20, sh / 35);
    int h = std::max(280, sh / 4);
    QWidget* root = app.janela();
    no_topo(root, false);

    auto* dlg = new DialogoSalvo(root);
    comum::utils::preparar_janela(dlg, QStringLiteral("dlg_salvo"), QString(), w, h, sw, sh);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(24, std::max(20, sh / 35), 24, 0);
    lay->setSpacing(0);
    auto rotulo = [&](const QString& texto, int tam, bool negrito, const char* cor) {
        auto* l = comum::estilo::rotulo(dlg, texto, tam, cor, negrito);
        l->setWordWrap(true);
        l->setFixedWidth(w - 48);
        return l;
    };
    auto* titulo = rotulo(base::i18n::tq("execucao.dados_salvos"), font_titulo, true, cor::ok_vivo);
    titulo->setAlignment(Qt::AlignHCenter);
    lay->addWidget(titulo);
    lay->addSpacing(std::max(12, sh / 60));
    // "Pasta:" and "Arquivo:" are fixed texts of this dialog, the same in
    // every language (not translation keys).
    lay->addWidget(rotulo(QStringLiteral("Pasta:  ") + QString::fromStdString(pasta), font_info, false, "gray55"));
    lay->addSpacing(6);
    lay->addWidget(rotulo(QStringLiteral("Arquivo:  ") + QString::fromStdString(nome_arq), font_label, false, "gray85"));

    auto* btn_sair = new QPushButton(base::i18n::tq("execucao.sair_btn"), dlg);
    PainelNuvem* painel = nullptr;
    QWidget* fr_nuvem = nullptr;  // the retry, just above the action row
    if (dados::upload_sessao::ativo()) {
        fr_nuvem = new QWidget(dlg);
        PainelNuvem::Opcoes op;
        op.fr_retry = fr_nuvem;
        op.font = font_info;
        op.wrap = w - 48;
        op.retry_w = btn_w;
        op.retry_h = std::max(32, sh / 32);
        op.raio = btn_h / 4;
        QPointer<DialogoSalvo> dp(dlg);
        QPointer<QPushButton> bp(btn_sair);
        op.bloquear = [dp, bp](bool sim) {
            if (dp) dp->bloqueado = sim;
            if (!bp) return;
            bp->setEnabled(!sim);
            bp->setText(sim ? base::i18n::tq("execucao.nuvem_aguarde") : base::i18n::tq("execucao.sair_btn"));
        };
        dlg->tempo = std::make_unique<sessao::TempoQt>(dlg);
        painel = new PainelNuvem(dlg, *dlg->tempo, std::move(op));
        lay->addSpacing(10);
        lay->addWidget(painel);
        h += std::max(56, sh / 14);
    }
    lay->addSpacing(8);
    lay->addWidget(rotulo(base::i18n::tq("comum.dica_excel_linha"), std::max(10, font_info - 2), false, "gray45"));
    h += std::max(28, sh / 28);
    if (fr_nuvem) lay->addWidget(fr_nuvem);

    lay->addSpacing(pad_v);
    auto* fr_acoes = new QWidget(dlg);
    auto* la = new QHBoxLayout(fr_acoes);
    la->setContentsMargins(0, 0, 0, 0);
    la->setSpacing(8);
    QFont fb = btn_sair->font();
    fb.setPixelSize(font_botao);
    btn_sair->setFont(fb);
    btn_sair->setFixedSize(btn_w, btn_h);
    btn_sair->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:%3px;}"
                                           "QPushButton:hover{background:%2;}")
                                .arg(hex("gray30"), hex("gray20"))
                                .arg(btn_h / 4));
    la->addWidget(btn_sair);
    const std::string perfil = app.perfil();
    if (perfil == "aluno" && !tela._pre_teste && sessao::fim_sessao::email_aluno_ativo()) {
        auto* btn_email = new QPushButton(base::i18n::tq("execucao.enviar_email"), fr_acoes);
        btn_email->setObjectName(QStringLiteral("btn_email_outer"));
        btn_email->setFont(fb);
        btn_email->setFixedSize(btn_w, btn_h);
        btn_email->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:%3px;}"
                                                "QPushButton:hover{background:%2;}")
                                     .arg(hex(cor::acao), hex(cor::acao_escura))
                                     .arg(btn_h / 4));
        la->addWidget(btn_email);
        const std::string nome_part = tela._nome_part;
        const std::string nome_exp = dados::csv_sessao::nome_do_experimento(tela._exp, "");
        QPointer<QPushButton> bsp(btn_sair);
        QObject::connect(btn_email, &QPushButton::clicked, dlg,
                         [dlg, btn_email, bsp, lay, csv, nome_part, nome_exp, perfil, h, sh, pad_v]() {
                             btn_email->setEnabled(false);
                             const int h_extra = std::max(160, sh / 7);
                             crescer_para_baixo(dlg, dlg->width(), h + h_extra, sh);
                             QPointer<DialogoSalvo> dp(dlg);
                             auto* form = new FormEmailCSV(
                                 dlg, {csv}, nome_exp, nome_part, perfil, sh, std::max(280, dlg->width() - 80),
                                 [dp, bsp](bool ocupado) {
                                     if (dp) dp->bloqueado = ocupado;
                                     if (bsp) bsp->setEnabled(!ocupado);
                                 },
                                 [dp, btn_email, h, sh]() {
                                     if (!dp) return;
                                     btn_email->setEnabled(true);
                                     crescer_para_baixo(dp, dp->width(), h, sh);
                                 });
                             // right under the action row, above the closing stretch; its own
                             // margin below leaves nothing behind when it is removed
                             form->setContentsMargins(0, 0, 0, pad_v);
                             lay->insertWidget(lay->count() - 1, form, 0, Qt::AlignHCenter);
                             form->focus_campo();
                         });
    }
    auto* copia = botao_copia(fr_acoes, app, csv, dlg, false, btn_w, btn_h, font_botao);
    la->addWidget(copia);
    la->addStretch(1);
    lay->addWidget(fr_acoes);
    // Each action as wide as its longest text needs (the copy's done state
    // included), never narrower than the common width; the dialog widens
    // when the row would not fit.
    {
        const QFontMetrics fm(fb);
        const int folga = 16;  // a little room each side of the text
        int fila = 0;
        for (QPushButton* b : fr_acoes->findChildren<QPushButton*>()) {
            int precisa = fm.horizontalAdvance(b->text());
            if (b == copia) precisa = std::max(precisa, fm.horizontalAdvance(base::i18n::tq("execucao.salvar_em_ok")));
            b->setFixedWidth(std::max(btn_w, precisa + folga));
            fila += b->width() + (fila ? la->spacing() : 0);
        }
        if (fila > w - 48) {
            w = fila + 48;
            for (QLabel* l : dlg->findChildren<QLabel*>())
                if (l->wordWrap() && l->parentWidget() == dlg) l->setFixedWidth(w - 48);
        }
    }
    lay->addSpacing(pad_v);
    lay->addStretch(1);
    comum::utils::centrar_janela(dlg, w, h, sw, sh);

    QPointer<QWidget> root_p(root);
    QPointer<execucao::TelaExecucao> tp(&tela);
    execucao::AppSessao* ap = &app;
    dados::upload_sessao::Assinante assinado = painel ? painel->assinante : nullptr;
    dlg->sair = [dlg, root_p, tp, ap, assinado]() {
        try {
            if (assinado) dados::upload_sessao::desassinar(assinado);
        } catch (...) {
        }
        dlg->hide();
        dlg->deleteLater();
        if (root_p) no_topo(root_p, true);
        if (tp) voltar_apos_pre_teste(*tp, *ap);
    };
    QObject::connect(btn_sair, &QPushButton::clicked, dlg, [dlg]() {
        if (!dlg->bloqueado) dlg->sair();
    });
    dlg->show();
    if (painel) {
        dados::upload_sessao::assinar(app.janela(), painel->assinante);
        painel->_pintar_nuvem();
    }
    QPointer<QDialog> dq(dlg);
    QTimer::singleShot(50, dlg, [dq]() {
        if (!dq) return;
        dq->activateWindow();
        dq->setFocus(Qt::OtherFocusReason);
    });
}

namespace {

// The session asks one thing at a time: while a question or notice of the
// ending is open, the window manager's close request (Alt+F4) or a second
// Escape brings that one forward instead of opening another.
bool pergunta_de_fechar_aberta = false;

bool caixa_do_fim_aberta(QWidget* root) {
    if (pergunta_de_fechar_aberta) return true;
    if (root == nullptr) return false;
    for (QDialog* d : root->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (d->isVisible() && d->property(DialogoFim::PROPRIEDADE_CAIXA_FIM).toBool()) {
            d->raise();
            d->activateWindow();
            return true;
        }
    return false;
}

}  // namespace

void solicitar_encerramento(execucao::TelaExecucao& tela, execucao::AppSessao& app, bool fechar_app) {
    auto& m = tela.motor();
    if (m._encerrado) {
        if (fechar_app) fechar_programa(app);
        return;
    }
    const std::string modo = app.modo_atual();
    QWidget* j = app.janela();
    if (caixa_do_fim_aberta(j)) return;
    if (modo != "tela_cheia") no_topo(j, false);
    const QString msg = base::i18n::tq("execucao.encerrar_confirm_titulo") + QStringLiteral("\n\n") + base::i18n::tq("execucao.encerrar_confirm_msg");
    QPointer<execucao::TelaExecucao> tp(&tela);
    bool sim = false;
    {
        struct Aberta {
            Aberta() { pergunta_de_fechar_aberta = true; }
            ~Aberta() { pergunta_de_fechar_aberta = false; }
        } aberta;
        if (costuras().confirmar_fechar) {
            sim = costuras().confirmar_fechar().value_or(false);
        } else {
            sim = comum::utils::dialogo_sim_nao(j, msg);  // the session's timers keep running meanwhile
        }
    }
    if (modo != "tela_cheia") no_topo(j, true);
    if (!sim || !tp) return;
    tp->_fechar_apos_salvar = fechar_app;
    tp->motor().cancelar_timers();
    // After an ending that came while the question was open this does nothing.
    tp->motor()._encerrar_experimento();
}

void encerrar_por_sinal(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    tela._por_sinal = true;
    auto& m = tela.motor();
    if (m._encerrado) {
        // The ending already ran (its question may be open): only the program's end.
        fechar_programa(app);
        return;
    }
    tela._fechar_apos_salvar = true;
    m.cancelar_timers();
    m._encerrar_experimento();
}

void esc_encerrar(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    if (tela.motor()._encerrado) return;
    if (caixa_do_fim_aberta(app.janela())) return;
    const int sh = app.sh(), sw = app.sw();
    const int font_titulo = std::max(20, sh / 38), font_label = std::max(14, sh / 60), font_botao = std::max(14, sh / 55);
    const int btn_h = std::max(44, sh / 20), btn_w = std::max(160, sh / 6);
    const int w = std::max(480, sw / 4), h = std::max(220, sh / 5);
    QWidget* root = app.janela();
    no_topo(root, false);
    QDialog* dlg = dialogo_centrado(root, QStringLiteral("dlg_esc"), w, h, sw, sh);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(0, std::max(24, sh / 30), 0, 0);
    lay->setSpacing(0);
    auto rotulo = [&](const char* chave, int tam, bool negrito, const char* cor) {
        return rotulo_centrado(dlg, chave, tam, negrito, cor);
    };
    lay->addWidget(rotulo("execucao.confirmar_encerrar", font_titulo, true, "gray85"));
    lay->addSpacing(8);
    lay->addWidget(rotulo("execucao.progresso_salvo", font_label, false, "gray55"));
    lay->addSpacing(std::max(20, sh / 35));
    auto* frame_btns = new QWidget(dlg);
    auto* lb = new QHBoxLayout(frame_btns);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->setSpacing(12);
    auto botao = [&](const char* chave, int largura, const char* cor, const char* hover) {
        return botao_colorido(frame_btns, lb, chave, largura, btn_h, font_botao, cor, hover);
    };
    auto* continuar = botao("execucao.continuar_exp", std::max(210, sh / 5), cor::sucesso, cor::sucesso_escuro);
    auto* encerrar = botao("execucao.encerrar_btn", btn_w, cor::perigo, cor::perigo_escuro);
    lay->addWidget(frame_btns, 0, Qt::AlignHCenter);
    lay->addSpacing(std::max(20, sh / 35));
    lay->addStretch(1);

    QPointer<QWidget> root_p(root);
    QPointer<execucao::TelaExecucao> tp(&tela);
    execucao::AppSessao* ap = &app;
    auto fechar = [dlg, root_p]() {
        dlg->hide();
        dlg->deleteLater();
        if (root_p) no_topo(root_p, true);
    };
    QObject::connect(continuar, &QPushButton::clicked, dlg, [fechar]() { fechar(); });
    QObject::connect(dlg, &QDialog::rejected, dlg, [fechar]() { fechar(); });
    QObject::connect(encerrar, &QPushButton::clicked, dlg, [fechar, tp, ap]() {
        fechar();
        if (!tp) return;
        tp->motor().cancelar_timers();
        esc_salvar_e_avisar(*tp, *ap);
    });
    mostrar_com_foco(dlg);
}

void esc_salvar_e_avisar(execucao::TelaExecucao& tela, execucao::AppSessao& app) {
    auto& m = tela.motor();
    if (m._encerrado) return;
    m._encerrado = true;
    registrar_fim(tela, app);
    if (tela._pre_teste) {
        QPointer<execucao::TelaExecucao> tp(&tela);
        execucao::AppSessao* ap = &app;
        perguntar_salvar_csv(tela, app, [tp, ap](bool sim) {
            if (!tp) return;
            if (sim)
                continuar_esc_salvar(*tp, *ap);
            else
                voltar_apos_pre_teste(*tp, *ap);
        });
        return;
    }
    continuar_esc_salvar(tela, app);
}

}  // namespace veltramond::telas::encerramento
