// Screenshots of the staff screens, their menus and dialogs, taken from the
// whole X screen so that a dialog lying under its window shows as such.
// Disabled in normal runs; run by hand on a virtual display of the size and
// in the language to check, for instance:
//   VT_CAPTURAS=/tmp/c VT_CAPTURAS_IDIOMA=es QT_QPA_PLATFORM=xcb
//     xvfb-run -s "-screen 0 1366x768x24" tests/teste_capturas_staff
//     --gtest_also_run_disabled_tests --gtest_filter='*CapturasStaff*'
// Each file is named <language>-<width>x<height>-<screen>.png.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "login/vista_login.h"
#include "app_de_teste.h"
#include "telas/janela/arranque_fontes.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/texto_cabe.h"
#include "telas/lancador/tela_analisador.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "base/io_atomico.h"
#include "dados/gerenciador_senhas.h"
#include "telas/configuracoes/form_senha.h"
#include "dados/gerenciador.h"
#include "dados/identidade_maquina.h"
#include "rede/supabase_config.h"
#include "mini/cliente.h"
#include "suporte/backend_falso.h"
#include "suporte/mini_falso.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "telas/mini/tela_mini.h"
#include "mini/tela_mini_teste.h"
#include "telas/seguranca/card_seguranca.h"
#include "seguranca_tela/card_seguranca_teste.h"
#include "telas/seguranca/janela_chave.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "configuracoes_tela/tela_tecnico_teste.h"
#include "telas/editor/fase_frame.h"
#include "telas/editor/fase_frame_widgets.h"
#include "atualizacao/verificar.h"
#include "telas/comum/em_fundo.h"
#include "telas/editor/tela_editor.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/execucao/tela_instrucoes.h"
#include "telas/galerias/galeria_estimulos.h"
#include "editor_tela/tela_editor_teste.h"
#include "galerias/galerias_teste.h"
#include "telas/experimentos/publicacao_tela.h"
#include "telas/experimentos/tela_experimentos.h"
#include "experimentos_tela/tela_experimentos_teste.h"
#include "fases/catalogo.h"
#include "telas/historico/tela_historico.h"
#include "historico_tela/tela_historico_teste.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "telas/galerias/importar_imagens.h"
#include "base/i18n.h"
#include "telas/login/tela_login.h"
#include "telas/janela/veltramond_app.h"
#include "suporte/maquina_vinculada.h"

using namespace vt_app_teste;
namespace te = veltramond::telas::splash;
namespace ger = veltramond::dados::gerenciador;

using VL = veltramond::telas::login::TelaLoginTeste;

namespace {

using VCard = veltramond::telas::seguranca::CardSegurancaTeste;
using VHist = veltramond::telas::historico::TelaHistoricoTeste;
using VMini = veltramond::telas::mini::TelaMiniTeste;

using VTec = veltramond::telas::configuracoes::TelaTecnicoTeste;

// For example, with the language set to es on a 1366x768 screen this gives "es-1366x768-", so
// foto("login") ends in es-1366x768-login.png. An unset variable counts as pt; the size is that of
// the primary screen in use, not a configured one.
QString prefixo()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return qEnvironmentVariable("VT_CAPTURAS_IDIOMA", QStringLiteral("pt")) + QStringLiteral("-") +
           QString::number(s.width()) + QStringLiteral("x") + QString::number(s.height()) + QStringLiteral("-");
}

// Lists, on the test's output, every label and button on screen whose text
// needs more room than it has: a lead to look at on the picture.
void textos_cortados(const QString& nome)
{
    // Goes through the main window as well as dialogs and menus, but skips hidden windows, which
    // are not on the picture. Each line printed carries the picture's full name, so a CORTE line
    // leads straight to its file.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela->isVisible())
            for (const std::string& c : vt_teste::textos_cortados(janela))
                std::printf("CORTE %s: %s\n", qPrintable(prefixo() + nome), c.c_str());
}

// Waits, with a bound, for what the next picture needs. A picture taken
// without it is still taken (it shows what was there) and says so.
void esperar_para_foto(const char* o_que, const std::function<bool()>& pronto,
                       std::chrono::milliseconds limite = std::chrono::seconds(20),
                       std::chrono::milliseconds passo = std::chrono::milliseconds(2))
{
    // A wait that runs out only prints a line and does not fail the test, so one slow screen does
    // not cost the pictures after it. The limit bounds the whole wait and passo is handed on as
    // the polling step.
    if (!esperar_ate(o_que, pronto, limite, passo)) std::printf("SEM ESPERA %s: %s\n", qPrintable(prefixo()), o_que);
}

// Every worker a screen started, and the update check a screen asked for,
// has handed its result back (and the hand-back has run).
bool trabalhos_entregues()
{
    // The zero timeout makes the update check answer at once whether it is idle. This runs inside
    // polling loops, where a blocking wait would hold up the events that bring the results.
    const auto parados = [] {
        return veltramond::telas::comum::trabalhos_em_curso() == 0 &&
               veltramond::atualizacao::verificar::_aguardar_consultas_para_testes(std::chrono::milliseconds(0));
    };
    if (!parados()) return false;
    // A worker may already be off the count while its result still sits in the event queue.
    // Sending the posted events runs those hand-backs, and since one of them may start new work,
    // the state is asked a second time.
    QCoreApplication::sendPostedEvents();
    return parados();
}

// Pixels that differ between two grabs (all of them when the sizes differ).
long long pixels_diferentes(const QImage& a, const QImage& b)
{
    // Returns one more than the pixel count of b, a value that a real comparison cannot reach:
    // 1366x768 gives 1049088 + 1 = 1049089. The first grab of a wait is compared with a null image
    // and so counts as changed.
    if (a.size() != b.size() || a.isNull()) return static_cast<long long>(b.width()) * b.height() + 1;
    // Both images are brought to 32 bits a pixel, so a scan line can be read as an array of QRgb
    // and pixels compared as whole numbers, whatever format the grab came in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    long long n = 0;
    for (int l = 0; l < x.height(); ++l) {
        const auto* px = reinterpret_cast<const QRgb*>(x.constScanLine(l));
        const auto* py = reinterpret_cast<const QRgb*>(y.constScanLine(l));
        // The comparison is a bool that adds 1 for each differing pixel. How far the colours lie
        // apart plays no part, so a faint fade counts as much as a new window.
        for (int c = 0; c < x.width(); ++c) n += px[c] != py[c];
    }
    return n;
}

// The X screen as every picture needs it: each window on it mapped and
// exposed, and then what it shows unchanged for a quarter of a second (the
// layouts that follow one another, the paints, a deferred deletion or a
// screen's first timers done), but for a mark of a few pixels that keeps
// moving (the Mini's pulsing status dot).
QImage tela_assentada()
{
    // 32 * 32 = 1024 pixels. Two grabs that differ in 1024 pixels or fewer count as the same, and
    // 1025 restart the quiet period. Raising it would let small real changes, such as a short
    // label filled in late, pass as a settled screen.
    constexpr long long MARCA_QUE_SE_MOVE = 32 * 32;
    // A visible widget may not have a native window yet, so a null windowHandle() counts as not
    // ready. Without this first wait the screen could look still merely because a window had not
    // been drawn.
    esperar_para_foto("every window on screen exposed", [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !(w->windowHandle() && w->windowHandle()->isExposed())) return false;
        return true;
    });
    QImage ultima;
    QElapsedTimer parada;
    // Polls every 50 ms for at most 10 seconds. If the screen does not settle, the last grab is
    // returned all the same, so the caller still has a picture to save.
    esperar_para_foto(
        "the screen to stop changing",
        [&] {
            // Qt holds back deleteLater() until control returns to the right event loop, which may
            // not happen while a test function is still running. Sending these events by hand
            // removes discarded widgets before the grab.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Window 0 is the whole X screen, so the stacking of the windows is in the picture,
            // which a grab of a single widget would not show.
            QImage agora = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            // Each grab is compared with the one just before it, not with the first. The first
            // pass always counts as a change because ultima is null, and that starts the timer
            // before its elapsed time is read.
            const bool mudou = pixels_diferentes(ultima, agora) > MARCA_QUE_SE_MOVE;
            ultima = std::move(agora);
            if (mudou) parada.start();
            // The quiet time is counted from the last large change: with one seen at 100 ms, the
            // wait ends at the first poll at or after 350 ms that finds no new change.
            return !mudou && parada.elapsed() >= 250;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(50));
    return ultima;
}

// Settles the screen, saves it and then looks for cut texts, so that the texts are measured in the
// layout shown in the picture. VT_CAPTURAS must name an existing folder, as QImage::save does not
// create one. A repeated name replaces the earlier picture.
void foto(const QString& nome)
{
    const QImage tela = tela_assentada();
    const QString pasta = qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp"));
    tela.save(pasta + QStringLiteral("/") + prefixo() + nome + QStringLiteral(".png"));
    textos_cortados(nome);
}

// The top-level windows on screen other than the main window.
std::vector<QWidget*> janelas_abertas(QWidget* principal)
{
    // Menus are left out because they are not dialogs to be photographed as new windows or closed
    // between steps. An open menu therefore neither triggers com_dialogo nor is closed by
    // fechar_janelas.
    std::vector<QWidget*> v;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != principal && w->isVisible() && !w->inherits("QMenu") &&
            !qobject_cast<veltramond::telas::janela::VeltramondApp*>(
                w))  // an earlier walk's main window stays as it is
            v.push_back(w);
    return v;
}

// Works in rounds: take the windows now open, ask each to close, wait until they are gone, then
// look again. It returns as soon as a round finds nothing. A window that refuses to close costs up
// to 5 seconds a round, 25 in all.
void fechar_janelas(QWidget* principal)
{
    // A window closed may open another (a question on leaving): up to five rounds.
    for (int i = 0; i < 5; ++i) {
        // The list is built afresh in each round, since a window may have opened in answer to the
        // last round's closing.
        auto abertas = janelas_abertas(principal);
        if (abertas.empty()) return;
        std::vector<QPointer<QWidget>> fechadas;
        for (QWidget* w : abertas) {
            // Closing may delete the window, now or later. The QPointer turns null when that
            // happens, so the wait below can tell a deleted window from one that is still showing
            // without touching freed memory.
            fechadas.emplace_back(w);
            // A dialog is rejected rather than accepted, so a question is left as if cancelled and
            // a nested exec() returns. Later steps build on this, for instance the emptying of the
            // trash that must not go ahead.
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
        esperar_para_foto(
            "the windows closed gone",
            [&] {
                for (const auto& w : fechadas)
                    if (w && w->isVisible()) return false;
                return true;
            },
            std::chrono::seconds(5));
    }
}

// Runs `acao`, which may open a dialog with its own event loop or queue it
// for later; the screen is photographed once a new window is up and exposed,
// or once the action has returned (a window it queued comes up while the
// screen settles for the picture), then every window it opened is closed.
void com_dialogo(QWidget* principal, const QString& nome, const std::function<void()>& acao)
{
    // Windows already open before the action are remembered, so that they are not taken for the
    // one it opens.
    const std::vector<QWidget*> antes = janelas_abertas(principal);
    bool feito = false, voltou = false;
    QElapsedTimer desde;
    desde.start();
    // A timer does the watching because acao may block inside a dialog's own exec(). That nested
    // loop still fires timers, so the picture is taken and the dialog closed from within it, which
    // in turn lets acao return.
    QTimer olhar;
    olhar.setInterval(20);
    // The lambda works on this function's local variables by reference. That holds because the
    // timer is a local too, and its connection ends with it when the function returns.
    QObject::connect(&olhar, &QTimer::timeout, principal, [&] {
        // A window counts as new only when it was not in antes and is already exposed. One that
        // has been created but not yet shown by the X server is looked at again on the next tick,
        // 20 ms later.
        bool nova = false;
        for (QWidget* w : janelas_abertas(principal))
            nova = nova || (std::find(antes.begin(), antes.end(), w) == antes.end() && w->windowHandle() &&
                            w->windowHandle()->isExposed());
        // Three things end the watching: a new window on screen, the action having returned, or 10
        // seconds gone by. The last covers an action that blocks without showing a window, and it
        // leaves a line in the output.
        if (!nova && !voltou && desde.elapsed() < 10000) return;
        if (!nova && !voltou) std::printf("SEM ESPERA %s: the window of %s\n", qPrintable(prefixo()), qPrintable(nome));
        // Stopped before foto, which runs the event loop while it waits. A timer still active
        // would enter this lambda again in the middle of the picture.
        olhar.stop();
        foto(nome);
        // Closes whatever is open besides the main window, including windows that were there
        // before the action. A step that needs a window to stay up cannot be followed by
        // com_dialogo.
        fechar_janelas(principal);
        feito = true;
    });
    olhar.start();
    acao();
    // Reached only once the action has come back. For an action that blocked in a dialog, the
    // picture is by then taken; for one that returned at once, this lets the next tick take it
    // even if no separate window ever appears.
    voltou = true;
    // Keeps the local timer and flags alive until the picture is done. Without it, an action that
    // returns at once would end the function before the first tick.
    esperar_para_foto("the dialog photographed", [&] { return feito; });
}

// Finds the first visible button with this text, ignoring spaces at both ends, or null. The text
// is what the screen shows, so callers pass the translation in the current language rather than a
// fixed word.
QAbstractButton* botao_com_texto(QWidget* raiz, const QString& texto)
{
    for (auto* b : raiz->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().trimmed() == texto.trimmed()) return b;
    return nullptr;
}

// The main window in the language of VT_CAPTURAS_IDIOMA with the program's
// own fonts, the first-login notices already seen, nothing open over it.
veltramond::telas::janela::VeltramondApp* abrir_para_capturas()
{
    // The language and the fonts are loaded before the window is built, so its widgets take their
    // texts and sizes from them from the start. The same language goes into the configuration, so
    // that the program does not open in another.
    const std::string idioma = qEnvironmentVariable("VT_CAPTURAS_IDIOMA", QStringLiteral("pt")).toStdString();
    veltramond::base::i18n::carregar(idioma);
    veltramond::telas::janela::_carregar_fontes(vt_teste::pasta_fontes());
    veltramond::telas::janela::_aplicar_fonte_padrao();
    auto* app = vt_app_teste::abrir_app_de_teste({{"pasta_csv", "/tmp"},
                                                  {"idioma", idioma},
                                                  {"sync_aviso_shown_professor", true},
                                                  {"sync_aviso_shown_tecnico", true},
                                                  {"sync_aviso_shown_pesquisador", true}});
    // Clears what the start may have put over the main window, so the first picture shows the
    // screen alone. The pointer may be null, and both the check here and the callers' ASSERT_TRUE
    // allow for that.
    if (app) fechar_janelas(app);
    return app;
}

}  // namespace

// One long walk in a single main window. Steps share the session, the saved experiments and the
// current frame, so a new step should undo what it opens or changes, as its neighbours do, or it
// will show in the pictures after it.
TEST(CapturasStaff, DISABLED_TelasDaEquipe)
{
    // The program's own hooks, as its start sets them.
    veltramond::telas::experimentos::TelaExperimentos::abrir_analisador_fn =
        veltramond::telas::lancador::tela_analisador::abrir_analisador;
    // These hooks are static members shared by the whole process, so they are set before the
    // screen exists. The pictures experimentos_analisador and experimentos_imagens go through
    // them.
    veltramond::telas::experimentos::TelaExperimentos::importar_imagens_fn =
        [](veltramond::telas::experimentos::TelaExperimentos* tela) {
            veltramond::telas::galerias::_importar_imagens(tela, tela->altura_tela());
        };
    auto* app = abrir_para_capturas();
    ASSERT_TRUE(app);

    // Both experiments go into "aula", the environment put in the session further down, so the
    // Experiments screen has them to list. The JSON in dois is kept and passed to the later steps,
    // which find the experiment by its id.
    ger::criar("aula", "exemplo_um");
    auto dois = ger::criar("aula", "exemplo_dois");
    dois["nome_exibido"] = "Experimento com um nome exibido bastante longo para ver o corte";
    ger::salvar("aula", dois);

    // Login screen.
    app->sessao()["perfil"] = "professor";
    app->navegar("login");
    foto(QStringLiteral("login"));
    if (auto* l = qobject_cast<veltramond::telas::login::TelaLogin*>(app->frame_atual())) {
        VL::alternar_ajuda(l);
        foto(QStringLiteral("login_ajuda"));
        // The help is a toggle: this second call folds it away again so that it does not show in
        // the next picture.
        VL::alternar_ajuda(l);
        VL::resultado(l, false);
        foto(QStringLiteral("login_erro"));
        VL::abrir_recuperacao(l);
        foto(QStringLiteral("login_recuperacao"));
        VL::mostrar_fase_codigo(l, "professor");
        foto(QStringLiteral("login_recuperacao_codigo"));
        fechar_janelas(app);
    }
    com_dialogo(app, QStringLiteral("login_aviso_sem_k1"),
                [&] { veltramond::telas::login::_avisar_sem_k1(app, "precisa_codigo"); });
    fechar_janelas(app);

    // Experiments and its Options menu.
    app->sessao()["ambiente"] = "aula";
    app->sessao()["eh_responsavel"] = true;
    app->navegar("experimentos");
    auto* exp = qobject_cast<veltramond::telas::experimentos::TelaExperimentos*>(app->frame_atual());
    // The pointer is to the current frame and is good only while that screen is shown. It is last
    // used to start the pre-test; from there on the steps ask frame_atual() again.
    ASSERT_NE(exp, nullptr);
    foto(QStringLiteral("experimentos"));
    ver(exp).abrir_opcoes();
    foto(QStringLiteral("experimentos_opcoes"));
    ver(exp).fechar_opcoes();
    ver(exp).duplicar(dois);
    foto(QStringLiteral("experimentos_duplicar"));
    ver(exp).fechar_popover_duplicar();
    ver(exp).toggle_resumo(dois["id"].get<std::string>());
    foto(QStringLiteral("experimentos_resumo"));
    // The same call with the same id folds the summary up again, so the dialogs below are
    // photographed over the plain list.
    ver(exp).toggle_resumo(dois["id"].get<std::string>());
    com_dialogo(app, QStringLiteral("experimentos_visivel"), [&] { ver(exp).toggle_disponivel(dois); });
    com_dialogo(app, QStringLiteral("experimentos_travar"), [&] { ver(exp).toggle_travado(dois); });
    com_dialogo(app, QStringLiteral("experimentos_pendencias"), [&] { ver(exp).toggle_pendencias(); });
    fechar_janelas(app);
    com_dialogo(app, QStringLiteral("experimentos_importar"), [&] { ver(exp).importar(); });
    com_dialogo(app, QStringLiteral("experimentos_imagens"), [&] { ver(exp).importar_imagens(); });
    com_dialogo(app, QStringLiteral("experimentos_manual"), [&] { ver(exp).abrir_manual(); });
    com_dialogo(app, QStringLiteral("experimentos_analisador"), [&] { ver(exp).abrir_analisador(); });
    com_dialogo(app, QStringLiteral("experimentos_senha"), [&] { ver(exp).alterar_senha(); });
    // Content packages offered by the update server: the banner, then its dialog.
    ver(exp).on_resultado_pacotes({{{"id", 1}, {"nome", "Figuras A"}, {"versao", "2"}, {"tipo", "figuras"}},
                                   {{"id", 2},
                                    {"nome", "Sons do laboratório"},
                                    {"versao", "1"},
                                    {"tipo", "sons"},
                                    {"descricao", "Sons curtos para reforço e extinção."}}});
    // The package list above is handed to the screen directly, in place of a server's answer. The
    // outcome of this wait is not checked, so after 5 seconds the picture is taken either way. The
    // banner must already exist as a child of the screen, shown or not.
    esperar_ate([&] { return exp->findChild<QFrame*>(QStringLiteral("banner_pacotes"))->isVisible(); },
                std::chrono::seconds(5));
    foto(QStringLiteral("experimentos_pacotes"));
    ver(exp).abrir_dialog_pacotes();
    foto(QStringLiteral("experimentos_pacotes_dialogo"));
    fechar_janelas(app);
    com_dialogo(app, QStringLiteral("experimentos_publicacao"), [&] { ver(exp).acao_publicacao(dois); });
    // A published experiment's details and visibility popups, as for an institution's machine.
    {
        // The session's link is kept aside to be put back after the popups. The contains() check
        // comes first because operator[] on a JSON object would create the missing key; a null
        // value here records that there was none.
        const auto vinculo = app->sessao().contains("vinculo") ? app->sessao()["vinculo"] : nlohmann::ordered_json();
        app->sessao()["vinculo"] = {{"instituicao", "inst-teste"},
                                    {"campus_id", "7"},
                                    {"campus_nome", "Campus Centro"}};
        // The entry is written straight into the screen's publication state under the experiment's
        // id, so the popups find a published experiment without a server. It is erased below so
        // that later steps do not see it as published.
        ver(exp).status_pub()[dois["id"].get<std::string>()] = {{"publicado_em", "2026-09-03T14:11:29+00:00"},
                                                                {"srv_status", "ativo_visivel"},
                                                                {"disponivel", true},
                                                                {"oculto_campi", nlohmann::json::array()}};
        ver(exp->publicacao()).popup_publicacao(dois);
        foto(QStringLiteral("experimentos_pub_detalhes"));
        if (auto* b = app->findChild<QPushButton*>(QStringLiteral("btn_fechar_popup"))) b->click();
        ver(exp->publicacao()).popup_estado_publicado(dois);
        foto(QStringLiteral("experimentos_pub_visibilidade"));
        // The popup is closed through its visible button, found by its label in the current
        // language. Hidden buttons with the same label belong to something not on screen and are
        // passed over.
        for (auto* b : app->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == veltramond::base::i18n::tq("comum.fechar")) b->click();
        ver(exp).status_pub().erase(dois["id"].get<std::string>());
        // Puts the session back as it was: the key is erased if it was missing before, since
        // leaving a null there would make contains("vinculo") true.
        if (vinculo.is_null())
            app->sessao().erase("vinculo");
        else
            app->sessao()["vinculo"] = vinculo;
    }
    // Deleting comes first so that the trash has something to show. The question about emptying it
    // is then only photographed and rejected, which is why the experiment can still be restored by
    // its id two steps later.
    ver(exp).excluir(dois["id"].get<std::string>());
    ver(exp).toggle_lixeira();
    foto(QStringLiteral("experimentos_lixeira"));
    com_dialogo(app, QStringLiteral("experimentos_limpar_lixeira"), [&] { ver(exp).confirmar_limpar_lixeira(); });
    ger::restaurar("aula", dois["id"].get<std::string>());
    ver(exp).toggle_lixeira();
    com_dialogo(app, QStringLiteral("fechar"), [&] { app->confirmar_fechar(); });
    // A pre-test of an example with phases, then the editor on it.
    nlohmann::ordered_json exemplo = dois;
    // Looks for an experiment with more than one phase and otherwise stays with dois. The loop
    // does not stop at a match, so the last one wins: with 1, 3 and 2 phases the third is taken.
    // An experiment without the "fases" key counts as having none.
    for (const auto& e : ger::listar("aula"))
        if (e.value("fases", nlohmann::ordered_json::array()).size() > 1) exemplo = e;
    ver(exp).pre_teste(exemplo);
    foto(QStringLiteral("pre_teste"));
    // Its instructions, or (an experiment without them) its session with the pictures decoded.
    esperar_para_foto("the pre-test's instructions or pictures", [&] {
        // The current frame is asked for on each poll because the pre-test replaces it on the way.
        // A pointer taken before the wait could belong to a screen already gone.
        auto* ex = qobject_cast<veltramond::telas::execucao::TelaExecucao*>(app->frame_atual());
        return qobject_cast<veltramond::telas::execucao::TelaInstrucoes*>(app->frame_atual()) ||
               (ex && ex->figuras_prontas());
    });
    foto(QStringLiteral("pre_teste_2"));
    fechar_janelas(app);
    // The editor's first phase built, its loading cover gone.
    const auto editor_pronto = [app] {
        // Ready means four things at once: the editor is the current frame, its phase form exists,
        // the loading cover is gone and no phase is being built. It captures app by value and
        // looks up the frame itself, so it serves both editors opened below.
        auto* e = qobject_cast<veltramond::telas::editor::TelaEditor*>(app->frame_atual());
        return e && ver(e).form_fase() && ver(e).overlay_carga().isNull() && !ver(e).fase_em_montagem();
    };
    // A null experiment opens the editor on a new one; the saved example is opened the same way
    // further down.
    app->navegar("editor", {{"experimento", nullptr}});
    esperar_para_foto("the new experiment's editor built", editor_pronto);
    foto(QStringLiteral("editor_novo"));
    fechar_janelas(app);

    // The editor: every tab, every schedule's form.
    app->navegar("editor", {{"experimento", exemplo}});
    auto* ed = qobject_cast<veltramond::telas::editor::TelaEditor*>(app->frame_atual());
    ASSERT_NE(ed, nullptr);
    // Here the wait is asserted, unlike the one for the new experiment, because the steps below
    // use the phase form directly and would follow a null pointer without it.
    ASSERT_TRUE(esperar_ate(editor_pronto, std::chrono::seconds(20)));
    for (int i = 0; i < ver(ed).tabs()->count(); ++i) {
        ver(ed).tabs()->setCurrentIndex(i);
        foto(QStringLiteral("editor_aba%1").arg(i));
    }
    // The instruction texts: a new text's editor, then the between-phase texts.
    ver(ed).tabs()->setCurrentIndex(1);
    // The gallery may be absent, in which case its two pictures are left out and the walk goes on.
    if (ver(ed).galeria_instrucoes()) {
        com_dialogo(app, QStringLiteral("editor_instrucao_nova"),
                    [&] { ver(ver(ed).galeria_instrucoes()).nova_instrucao(); });
        foto(QStringLiteral("editor_instrucao_depois"));
    }
    ver(ed).tabs()->setCurrentIndex(5);
    for (const char* tipo : {"Texto + caixa de resposta", "Sem texto"}) {
        // Setting the variable and calling the handler are two separate steps here, so both must
        // be given the same value for the form to match what is selected.
        ver(ed).var_tipo_entre()->set(tipo);
        ver(ed).ao_mudar_tipo_entre(tipo);
        // The name takes the first five characters, trimmed at the ends: "Texto + caixa de
        // resposta" gives editor_entre_Texto, and "Sem texto" gives "editor_entre_Sem t", with a
        // space inside.
        foto(QStringLiteral("editor_entre_%1").arg(QString::fromUtf8(tipo).left(5).trimmed()));
    }
    ver(ed).tabs()->setCurrentIndex(3);
    auto* menu = ver(ed).form_fase()->opt_esquema;
    for (int i = 0; i < menu->count(); ++i) {
        // For each schedule, two pictures: its form on tab 3 and then tab 4 as that schedule
        // leaves it. The files are named by the menu's value rather than its index, so they keep
        // their names if the order of the menu changes.
        menu->escolher(i);
        foto(QStringLiteral("editor_esquema_%1").arg(QString::fromStdString(menu->get())));
        ver(ed).tabs()->setCurrentIndex(4);
        foto(QStringLiteral("editor_rc_%1").arg(QString::fromStdString(menu->get())));
        // Back to the form's tab, otherwise the next schedule's first picture would show tab 4
        // again.
        ver(ed).tabs()->setCurrentIndex(3);
    }
    menu->escolher(0);
    // The callback does nothing since no picture is chosen here; the gallery is cancelled after
    // its photographs.
    ed->abrir_galeria_overlay({}, [](const std::vector<std::string>&) {});
    foto(QStringLiteral("editor_galeria"));
    esperar_para_foto("the gallery's thumbnails shown", [&] {
        // Overlay and gallery are looked up anew on each poll, as either may not exist yet. The
        // first picture of the gallery is taken before this wait and may show it still loading;
        // the second one shows the thumbnails.
        auto* g = ver(ed).overlay_galeria()
                      ? ver(ed).overlay_galeria()->findChild<veltramond::telas::galerias::GaleriaEstimulos*>()
                      : nullptr;
        return g && veltramond::telas::galerias::ver(g).miniaturas_mostradas();
    });
    foto(QStringLiteral("editor_galeria_3s"));
    if (ver(ed).overlay_galeria()) {
        if (auto* b = botao_com_texto(ver(ed).overlay_galeria(), veltramond::base::i18n::tq("comum.cancelar")))
            b->click();
    }
    com_dialogo(app, QStringLiteral("editor_sair"), [&] { ver(ed).confirmar_cancelar(); });
    // The question on leaving may be an overlay inside the main window rather than a window of its
    // own. Such an overlay is not closed by com_dialogo, so it is still there for this second
    // picture.
    if (ver(ed).overlay_saida()) foto(QStringLiteral("editor_sair_overlay"));

    // History, Settings (scrolled to every card), Mini.
    app->navegar("historico");
    foto(QStringLiteral("historico"));
    fechar_janelas(app);
    app->sessao()["vinculo"] = {{"instituicao", "inst-teste"}, {"campus_nome", "Norte"}};
    veltramond::telas::historico::TelaHistorico::listar_fn = [](const std::string&, const std::string&,
                                                                const std::string&, int) {
        using J = nlohmann::json;
        // The two sessions differ on purpose of the picture: the first is finished and has all its
        // counts, the second is unfinished and lacks the answers, reinforcements and duration, so
        // the row for missing values is seen too.
        return std::vector<J>{J{{"iniciado_em", "2026-09-03T14:11:29+00:00"},
                                {"ambiente", "aula"},
                                {"numero_maquina", 2},
                                {"experimento_nome", "Aula 1 - CRF e extinção"},
                                {"sujeito", "Ana Beatriz"},
                                {"total_respostas", 40},
                                {"total_reforcos", 7},
                                {"duracao_segundos", 65},
                                {"concluido", true}},
                              J{{"iniciado_em", "2026-09-02T10:00:00+00:00"},
                                {"ambiente", "pesquisa"},
                                {"numero_maquina", 10},
                                {"experimento_nome", "Beta"},
                                {"sujeito", "Bruno"},
                                {"concluido", false}}};
    };
    app->navegar("historico");
    esperar_para_foto("the sessions listed", [&] {
        auto* h = qobject_cast<veltramond::telas::historico::TelaHistorico*>(app->frame_atual());
        // Rows in the data are not enough: the worker that fetched them must also have handed back
        // its result, or the picture could catch the list half updated.
        return h && !VHist::dados(h).empty() && trabalhos_entregues();
    });
    foto(QStringLiteral("historico_sessoes"));
    if (auto* h = qobject_cast<veltramond::telas::historico::TelaHistorico*>(app->frame_atual());
        h && !VHist::dados(h).empty()) {
        VHist::mostrar_detalhe(h, VHist::dados(h).front());
        foto(QStringLiteral("historico_detalhe"));
        VHist::baixar_individual(h, VHist::dados(h).front());
        foto(QStringLiteral("historico_baixar"));
    }
    fechar_janelas(app);
    // The made-up link goes away so that these Settings pictures show a machine without an
    // institution; the other test covers one that has it.
    app->sessao().erase("vinculo");
    app->navegar("tecnico");
    foto(QStringLiteral("configuracoes"));
    if (auto* tec = qobject_cast<veltramond::telas::configuracoes::TelaTecnico*>(app->frame_atual())) {
        VTec::mostrar_novidades_se_disponiveis(
            tec,
            R"({"pt": "Correções na exportação dos resultados e no envio ao Mini; textos mais claros nos avisos de senha.", "en": "Fixes to exporting results and sending to the Mini; clearer texts in the password notices.", "es": "Correcciones en la exportación de resultados y el envío al Mini; textos más claros en los avisos de contraseña."})");
        // The news text above is passed in by hand, one text per language in a JSON object. The
        // button is clicked only if the screen has it.
        if (auto* b = tec->findChild<QPushButton*>(QStringLiteral("btn_novidades"))) b->click();
        foto(QStringLiteral("configuracoes_novidades"));
    }
    if (auto* area = app->frame_atual()->findChild<QScrollArea*>()) {
        auto* barra = area->verticalScrollBar();
        // Each step moves three quarters of the visible height, so neighbouring pictures overlap
        // by a quarter and no card is lost at an edge. With a height of 600 and a maximum of 1000
        // the positions are 450, 900 and 1000, as setValue clamps. At most seven pictures are
        // taken.
        for (int n = 1; barra->value() < barra->maximum() && n < 8; ++n) {
            barra->setValue(barra->value() + area->viewport()->height() * 3 / 4);
            foto(QStringLiteral("configuracoes_%1").arg(n));
        }
    }
    app->navegar("mini");
    foto(QStringLiteral("mini"));
    fechar_janelas(app);
}

// The institution key's dialogs on the Settings screen and the Mini screen
// with a stand-in Mini, both against the stand-in backend.
TEST(CapturasStaff, DISABLED_ChaveEMini)
{
    namespace cr = veltramond::instituicao::cripto;
    namespace sg = veltramond::telas::seguranca;
    using J = nlohmann::ordered_json;
    auto* app = abrir_para_capturas();
    ASSERT_TRUE(app);

    // The order of these declarations matters: the Mini holds on to the backend it is given, and
    // locals are destroyed in reverse, so the backend outlives it.
    vt_teste::BackendFalso backend;
    auto estado = backend.procedimentos_k1();
    vt_teste::MiniFalso mini{backend};
    vt_teste::MaquinaVinculada maquina;
    maquina.backend(backend.url(), "chave-teste").fingerprint("fp-teste");
    // Short request timeouts and a pause function that does nothing keep a failed or repeated
    // request from using up the time the pictures are allowed to wait.
    veltramond::rede::http::_limitar_timeout_para_testes(1500);
    cr::_definir_pausa_para_testes([](int) {});

    app->sessao()["perfil"] = "professor";
    app->sessao()["eh_responsavel"] = true;
    app->sessao()["vinculo"] = J{{"instituicao", "inst-a"}, {"plano_id", 1}, {"campus_id", "7"}};
    app->navegar("tecnico");
    // May be null if the Settings screen has no such card; the key's steps are then skipped and
    // the test goes on to the Mini.
    auto* card = app->frame_atual()->findChild<sg::CardSeguranca*>();
    // The key's state read (in place of the short "wait"), the institution's
    // status with it, and the update check the screen makes on opening answered.
    const auto estado_lido = [&] {
        // An empty update state stands for no Settings screen or no state yet, and counts as not
        // ready like the two waiting states. The label is compared with the translated text, so
        // the check holds in each language.
        auto* tec = qobject_cast<veltramond::telas::configuracoes::TelaTecnico*>(app->frame_atual());
        const std::string upd = tec ? VTec::estado_upd(tec) : std::string();
        return card && VCard::lbl_cripto_status(card)->text() != veltramond::base::i18n::tq("cripto.aguarde") &&
               !upd.empty() && upd != "aguardando" && upd != "verificando" && trabalhos_entregues();
    };
    esperar_para_foto("the institution key's state read", estado_lido);
    foto(QStringLiteral("config_inst"));
    if (card) {
        if (auto* area = app->frame_atual()->findChild<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        foto(QStringLiteral("config_inst_fim"));
        VCard::btn_cripto_gerar(card)->click();
        // The confirmation dialog is followed through a QPointer. If it does not come up within 10
        // seconds, the steps inside it are skipped.
        if (esperar_ate([&] { return !VCard::dlg_confirmacao(card).isNull(); }, std::chrono::seconds(10))) {
            QWidget* dlg = VCard::dlg_confirmacao(card).data();
            foto(QStringLiteral("chave_codigo"));
            // The code is read off the dialog now because the next page asks for it to be typed
            // back, and the label is only sure to be there on this page.
            const QString rc = dlg->findChild<QLabel*>(QStringLiteral("lbl_codigo"))->text();
            dlg->findChild<QCheckBox*>(QStringLiteral("cb_guardei"))->setChecked(true);
            dlg->findChild<QPushButton*>(QStringLiteral("btn_guardei"))->click();
            // The same dialog changes its contents from page to page. The field has to exist
            // before it is filled, since findChild returns null until the new page is built.
            esperar_ate([&] { return dlg->findChild<QLineEdit*>(QStringLiteral("entry")) != nullptr; },
                        std::chrono::seconds(10));
            dlg->findChild<QLineEdit*>(QStringLiteral("entry"))->setText(rc);
            foto(QStringLiteral("chave_redigitar"));
            dlg->findChild<QPushButton*>(QStringLiteral("btn_confirmar"))->click();
            esperar_ate([&] { return dlg->findChild<QLabel*>(QStringLiteral("lbl_resultado")) != nullptr; },
                        std::chrono::seconds(10));
            foto(QStringLiteral("chave_criada"));
            if (auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("btn_ok"))) ok->click();
            // A null pointer means that the dialog has been deleted, not just hidden. Only then is
            // the card's new state waited for and photographed.
            esperar_ate([&] { return VCard::dlg_confirmacao(card).isNull(); }, std::chrono::seconds(10));
        }
        esperar_para_foto("the new key's state read", estado_lido);
        foto(QStringLiteral("chave_resumo"));
        com_dialogo(app, QStringLiteral("chave_janela"), [&] { VCard::btn_cripto_janela(card)->click(); });
        // The key's file is removed after the window that shows the key was photographed, so that
        // the dialog for entering a code is seen on a machine without it.
        std::filesystem::remove(veltramond::cripto::_caminho_k1());
        com_dialogo(app, QStringLiteral("chave_inserir"), [&] { VCard::cripto_inserir_codigo(card); });
    }
    fechar_janelas(app);

    // The Mini with a stand-in, both tabs.
    veltramond::mini::_definir_mini_url_para_testes(mini.url());
    // Campus 7 is the one in the session's link above. It gets an active study and a
    // password-protected one, while campus 8 has a study of its own, so that the Mini also holds
    // one that is not from this campus.
    mini.campus("7", "Campus Centro", J{{"mini_pacotes_extra", 0}});
    mini.criar("7", "ativa", "Estudo de memória de trabalho", "",
               J{{"ativa", true}, {"sessoes", 940}, {"autores", "Ana"}});
    mini.criar("7", "protegida", "Estudo protegido", "s3nh4", J{{"sessoes", 20}});
    mini.campus("8", "Campus Norte");
    mini.criar("8", "alheia", "De outro campus");
    app->sessao()["perfil"] = "pesquisador";
    app->navegar("mini");
    esperar_para_foto("the Mini's studies listed", [&] {
        auto* m = qobject_cast<veltramond::telas::mini::TelaMini*>(app->frame_atual());
        // The edit buttons come with the listed studies, so finding one shows that the list was
        // filled. The delivered work is asked for as well, because a later result could still
        // rebuild it.
        return m && !m->findChildren<QPushButton*>(QStringLiteral("editar")).isEmpty() && trabalhos_entregues();
    });
    foto(QStringLiteral("mini_com"));
    if (auto* m = qobject_cast<veltramond::telas::mini::TelaMini*>(app->frame_atual())) {
        // The second tab is not taken for granted: it is photographed only if it is there, and the
        // first is selected again for the steps that follow.
        if (VMini::inner_tabs(m) && VMini::inner_tabs(m)->count() > 1) {
            VMini::inner_tabs(m)->setCurrentIndex(1);
            foto(QStringLiteral("mini_com_instituicao"));
            VMini::inner_tabs(m)->setCurrentIndex(0);
        }
        VMini::toggle_info(m);
        foto(QStringLiteral("mini_com_info"));
        VMini::toggle_info(m);
        VMini::btn_nova_pesq(m)->click();
        foto(QStringLiteral("mini_com_nova"));
        VMini::fechar_form_nova(m);
        // The first study's editor (no panel password), every tab.
        QPushButton* editar = nullptr;
        // Keeps the first visible button only. Hidden ones are passed over, as a click should go
        // to a study that is actually on screen.
        for (auto* b : m->findChildren<QPushButton*>(QStringLiteral("editar")))
            if (b->isVisible() && !editar) editar = b;
        if (editar) {
            editar->click();
            if (esperar_ate([&] { return VMini::frame_edicao(m) && !VMini::frame_edicao(m)->isHidden(); },
                            std::chrono::seconds(5)))
                for (int i = 0; i < VMini::tabs_edicao(m)->count(); ++i) {
                    VMini::tabs_edicao(m)->setCurrentIndex(i);
                    // Changing the tab may start work in the background, so each tab is waited for
                    // on its own before its picture.
                    esperar_para_foto("the study's tab filled", trabalhos_entregues);
                    foto(QStringLiteral("mini_editor_%1").arg(i));
                }
        }
    }
    fechar_janelas(app);
    veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
    veltramond::rede::supabase_config::_definir_para_testes("", "");
}

// The password screens' messages on a machine of its own: the login with no
// staff password set, the notice of a default kept in clear, and a change
// that could not be stored (a full disk) on the Experiments screen's form and
// on the Settings card's form, once for each password that then opens the
// profile (the previous one, the installation's default, none).
TEST(CapturasStaff, DISABLED_MensagensDeSenha)
{
    namespace io = veltramond::base::io_atomico;
    auto* app = abrir_para_capturas();
    ASSERT_TRUE(app);
    // Starts without a password file, whatever an earlier run left. std::filesystem::remove just
    // returns false when there is no such file.
    std::filesystem::remove(ger::caminho_senhas());
    ger::_definir_senha_padrao_staff_para_testes("");

    app->sessao()["perfil"] = "tecnico";
    app->navegar("login");
    if (auto* l = qobject_cast<veltramond::telas::login::TelaLogin*>(app->frame_atual())) {
        // The outcome of the check is given to the screen directly, so no password has to be typed
        // to see the message for a profile without one.
        VL::resultado(l, false, false, ger::ConferenciaSenha::sem_senha);
        foto(QStringLiteral("login_sem_senha"));
    }
    com_dialogo(app, QStringLiteral("login_aviso_senha_em_claro"), [&] {
        veltramond::telas::login::TelaLogin::avisar_senha_padrao(app, "login.senha_padrao_em_claro_aviso");
    });
    fechar_janelas(app);

    app->sessao()["perfil"] = "professor";
    app->sessao()["ambiente"] = "aula";
    app->sessao()["eh_responsavel"] = true;
    app->navegar("experimentos");
    auto* exp = qobject_cast<veltramond::telas::experimentos::TelaExperimentos*>(app->frame_atual());
    ASSERT_NE(exp, nullptr);
    // One row for each message: nome ends the file names, padrao is the default set for the
    // installation, and guardada tells whether a previous password is stored first.
    struct Caso {
        const char* nome;
        const char* padrao;
        bool guardada;
    };
    // The first case has both a stored password and a default, so its picture shows which of the
    // two the message names. The second has only the default.
    for (const Caso& c : {Caso{"anterior", "4321", true}, Caso{"padrao", "4321", false}, Caso{"nenhuma", "", false}}) {
        // Each case starts from no file, or the password stored by the first would carry over. The
        // previous password is saved before a failure is simulated, because that save has to
        // succeed.
        std::filesystem::remove(ger::caminho_senhas());
        ger::_definir_senha_padrao_staff_para_testes(std::string(c.padrao));
        if (c.guardada) ger::salvar_senha("pesquisador", "anterior");
        auto preencher_e_salvar = [](QWidget* raiz, const char* nova, const char* confirmar, const char* salvar,
                                     const char* msg) {
            // Both fields get the same text, so the form has no mismatch to complain of and the
            // save goes as far as the write that is made to fail.
            for (auto* e : raiz->findChildren<QLineEdit*>())
                if (e->objectName() == QLatin1String(nova) || e->objectName() == QLatin1String(confirmar))
                    e->setText(QStringLiteral("nova-senha"));
            // The failure reports a full disk (ENOSPC) at the writing stage. It is set just before
            // the click so that nothing earlier runs into it.
            io::_simular_falha(io::Falha{io::Etapa::escrita, 3, ENOSPC, {}});
            raiz->findChild<QPushButton*>(QLatin1String(salvar))->click();
            auto* l = raiz->findChild<QLabel*>(QLatin1String(msg));
            // The message sought is a long one. Waiting for more than 40 characters passes over
            // shorter texts the label may show meanwhile; a missing label simply lets the 20
            // seconds run out.
            esperar_ate([l] { return l && l->text().size() > 40; }, std::chrono::seconds(20));
            // Lifted only after the wait: the save goes on after click() has returned, and lifting
            // the failure too early would let the new password be stored.
            io::_simular_falha(std::nullopt);
        };
        ver(exp).form_senha("pesquisador", false);
        QWidget* dlg = ver(exp).dlg_senha().data();
        ASSERT_NE(dlg, nullptr);
        preencher_e_salvar(dlg, "entry_nova", "entry_confirmar", "salvar", "lbl_msg");
        foto(QStringLiteral("experimentos_senha_nao_gravada_") + QLatin1String(c.nome));
        fechar_janelas(app);

        auto* form = veltramond::telas::configuracoes::FormSenha::abrir(app, "pesquisador", false);
        form->entry_nova->setText(QStringLiteral("nova-senha"));
        form->entry_confirmar->setText(QStringLiteral("nova-senha"));
        io::_simular_falha(io::Falha{io::Etapa::escrita, 3, ENOSPC, {}});
        form->btn_salvar->click();
        // This form has a flag for a save in progress, so the wait uses that instead of the length
        // of a message. The picture is taken once the failed save has been reported back.
        esperar_ate([form] { return !form->salvando; }, std::chrono::seconds(20));
        io::_simular_falha(std::nullopt);
        foto(QStringLiteral("configuracoes_senha_nao_gravada_") + QLatin1String(c.nome));
        // The form is left through its own Cancel button, and fechar_janelas then takes any window
        // still open, so that the next case starts from the bare screen.
        form->btn_cancelar->click();
        fechar_janelas(app);
    }
    // The default set for the test and the password file both outlast this function, so they are
    // cleared for whatever runs next in the same process.
    ger::_definir_senha_padrao_staff_para_testes(std::nullopt);
    std::filesystem::remove(ger::caminho_senhas());
}
