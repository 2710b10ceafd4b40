#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "analytics/coletor.h"
#include "base/_base.h"
#include "base/log_arquivo.h"
#include "app_de_teste.h"
#include "arranque/arranque.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "base/i18n.h"
#include "telas/perfil/tela_perfil.h"
#include "vista_perfil.h"
#include "telas/perfil/tela_placeholder.h"
#include "telas/comum/utils.h"
#include "telas/comum/fila_avisos.h"
#include "dados/avisos_adiados.h"
#include "dados/csv_recuperacao.h"
#include "telas/janela/crash_qt.h"
#include "telas/janela/veltramond_app.h"
#include "telas/comum/em_fundo.h"
#include "telas/lancador/tela_analisador.h"
#include "suporte/como_pessoa.h"
#include "suporte/maquina_vinculada.h"
#include "suporte/texto_cabe.h"

using namespace vt_app_teste;
using veltramond::telas::janela::VeltramondApp;
namespace cfg = veltramond::base::config_store;

using VP = veltramond::telas::perfil::TelaPerfilTeste;

namespace {

// Test discovery runs this program without the test environment; with no
// display the toolkit could not start, so default to the offscreen platform.
const bool g_offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// One main window that has finished its start-up, shared by the tests that
// only navigate.
// The splash is left to go by itself.
class Janela : public ComJanela<> {
protected:
    static void SetUpTestSuite()
    {
        // Windows that earlier tests of this process opened left their start
        // in the log and in the start count: this suite's window starts from
        // a log of its own and counts from where they left it.
        std::error_code ec;
        veltramond::base::log_esvaziar();
        std::filesystem::remove(veltramond::base::PASTA_LOG() / "veltramond.log", ec);
        sessoes_antes = cfg::obter("sessoes_total", 0);
        app = abrir_app_de_teste({{"pasta_csv", "/tmp"}, {"modo_janela", "tela_cheia"}}, false);
        ASSERT_TRUE(app);
        // The window as its start left it, before any test of the suite
        // switches its mode (a switch leaves the offscreen platform's frame
        // margins behind, which moves pos() off the corner).
        no_arranque = {app->modo_atual(), app->windowFlags(), app->windowState(), app->pos(), app->height()};
    }
    struct NoArranque {
        std::string modo;
        Qt::WindowFlags flags;
        Qt::WindowStates estado;
        QPoint pos;
        int altura;
    };
    static inline int sessoes_antes = 0;
    static inline NoArranque no_arranque{};
};

}  // namespace

TEST_F(Janela, ArranqueChegaAoPerfilComAsTresLinhasDeTarefa)
{
    const std::string log = ler_log();
    EXPECT_NE(log.find("[ARRANQUE] 1/3 dados: "), std::string::npos);
    EXPECT_NE(log.find("[ARRANQUE] 2/3 provisionamento: "), std::string::npos);
    EXPECT_NE(log.find(" ms (perfil)"), std::string::npos);
    EXPECT_NE(log.find("[ARRANQUE] splash visivel: "), std::string::npos);
    EXPECT_NE(log.find("[IDIOMA] idioma atual: pt"), std::string::npos);
    EXPECT_NE(qobject_cast<veltramond::telas::perfil::TelaPerfil*>(app->frame_atual()), nullptr);
    EXPECT_EQ(cfg::obter("sessoes_total", 0), sessoes_antes + 1);
    EXPECT_FALSE(app->_sessao_encerrada);
    // Full screen by default: the window system's own full-screen state,
    // covering the screen.
    EXPECT_EQ(no_arranque.modo, "tela_cheia");
    EXPECT_TRUE(no_arranque.estado.testFlag(Qt::WindowFullScreen));
    EXPECT_FALSE(no_arranque.flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_FALSE(no_arranque.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(no_arranque.pos, QPoint(0, 0));
    EXPECT_EQ(no_arranque.altura, app->sh());
    // The icon, set once the first windows are up, reached the program.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(app->windowIcon().isNull());
    // The splash leaves by itself once the start-up is done and its floor passed.
    EXPECT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    EXPECT_EQ(contar(ler_log(), "[ARRANQUE] splash fechada: "), 1);
}

TEST_F(Janela, NomeForaDoRegistroNaoMudaNada)
{
    app->navegar("perfil");
    QWidget* antes = app->frame_atual();
    EXPECT_THROW(app->navegar("splash"), std::out_of_range);
    EXPECT_THROW(app->navegar("configuracoes"), std::out_of_range);
    EXPECT_EQ(app->tela_atual(), "perfil");
    EXPECT_EQ(app->frame_atual(), antes);
}

TEST_F(Janela, TelaQueFalhaVoltaAoPerfilERegistraOCrash)
{
    const int crashes_antes = contar(ler_log(), "[CRASH]");
    VeltramondApp::_antes_de_construir_para_testes = [](const std::string& nome) {
        if (nome == "historico") throw std::runtime_error("construtor quebrado");
    };
    app->navegar("historico");
    VeltramondApp::_antes_de_construir_para_testes = nullptr;
    EXPECT_EQ(app->tela_atual(), "perfil");
    EXPECT_NE(qobject_cast<veltramond::telas::perfil::TelaPerfil*>(app->frame_atual()), nullptr);
    const std::string log = ler_log();
    EXPECT_EQ(contar(log, "[CRASH]"), crashes_antes + 1);
    EXPECT_NE(log.find("[CRASH] runtime_error: construtor quebrado"), std::string::npos);
}

TEST_F(Janela, TelasAindaAusentesMostramUmaVolta)
{
    // Every registered screen is built by now: the stand-in screen is built directly.
    QPointer<veltramond::telas::perfil::TelaPlaceholder> ph =
        new veltramond::telas::perfil::TelaPlaceholder(app, "futura", {{"origem", "perfil"}});
    EXPECT_EQ(ph->nome_tela, "futura");
    auto* voltar = ph->findChild<QPushButton*>(QStringLiteral("btn_voltar"));
    ASSERT_NE(voltar, nullptr);
    voltar->click();
    EXPECT_EQ(app->tela_atual(), "perfil");
    delete ph.data();
}

TEST_F(Janela, EditorSoSomeDepoisDaNovaTela)
{
    app->navegar("editor");
    QPointer<QWidget> editor = app->frame_atual();
    app->navegar("experimentos");
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(app->tela_atual(), "experimentos");
    EXPECT_TRUE(esperar_ate([&] { return editor.isNull(); }));
    app->navegar("perfil");
}

// A session file waiting in the recovery folder is told at every start,
// with its folder and count, until it has been moved away. Its name (the
// participant's) is not shown before anyone logs in: only after a staff
// login. Nor does anything offered before then list them (a file manager
// on the folder would): its only button goes on.
TEST_F(Janela, SessaoNaRecuperacaoEhAvisadaAteSerMovida)
{
    namespace rec = veltramond::dados::csv_recuperacao;
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    // The start-up's own check, a second after the start, may still be to
    // come (a run of this test alone on a busy machine): it would show its
    // notice, without names, in the turn of the ones below. Its turn is
    // taken away, and whatever notice it or its neighbours already queued
    // has come and gone, before the file is there.
    veltramond::telas::comum::utils::cancelar_afters_pendentes(app);
    ASSERT_TRUE(esperar_ate("the start-up's notices done",
                            [] { return veltramond::telas::comum::fila_avisos::pendentes(app) == 0; }));
    std::filesystem::create_directories(rec::pasta());
    const auto arquivo = rec::pasta() / "Lua_Azul_20260305_100702.csv";
    std::ofstream(arquivo) << "x";
    auto aberto = [] {
        QWidget* d = app->findChild<QWidget*>(QStringLiteral("dlg_recuperacao"), Qt::FindDirectChildrenOnly);
        return d != nullptr && d->isVisible() ? d : nullptr;
    };
    auto botoes = [](QWidget* dlg) {
        QStringList nomes;
        for (auto* b : dlg->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(dlg)) nomes << b->objectName();
        nomes.sort();
        return nomes.join(QLatin1Char(',')).toStdString();
    };
    auto ler_e_fechar = [&](QWidget* dlg) {
        const auto* rotulo = dlg->findChild<QLabel*>(QStringLiteral("lbl_recuperacao"));
        EXPECT_NE(rotulo, nullptr) << "the notice has no text";
        const QString texto = rotulo ? rotulo->text() : QString();
        QPointer<QWidget> ref(dlg);
        EXPECT_TRUE(vt_teste::premir(dlg, "btn_continuar"));
        EXPECT_TRUE(esperar_ate([&] { return ref.isNull() || !ref->isVisible(); }));
        if (ref) delete ref.data();
        return texto.toStdString();
    };
    for (int inicio = 0; inicio < 2; ++inicio) {
        app->_verificar_recuperacao();
        QWidget* dlg = aberto();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(botoes(dlg), "btn_continuar");
        const std::string texto = ler_e_fechar(dlg);
        EXPECT_NE(texto.find(rec::pasta().string()), std::string::npos) << texto;
        EXPECT_NE(texto.find("1 arquivo"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Lua"), std::string::npos) << texto;
    }
    // A staff login: the names, once.
    app->_recuperacao_nomes_vistos = false;
    app->navegar("login");
    app->navegar("experimentos");
    QWidget* dlg = nullptr;
    ASSERT_TRUE(esperar_ate([&] { return (dlg = aberto()) != nullptr; }));
    EXPECT_EQ(botoes(dlg), "btn_abrir_pasta,btn_continuar");
    const std::string texto = ler_e_fechar(dlg);
    EXPECT_NE(texto.find("Lua_Azul_20260305_100702.csv"), std::string::npos) << texto;

    std::filesystem::rename(arquivo, std::filesystem::path(veltramond::base::PASTA_DADOS()) / arquivo.filename());
    app->_verificar_recuperacao();
    EXPECT_EQ(aberto(), nullptr);
    std::filesystem::remove(std::filesystem::path(veltramond::base::PASTA_DADOS()) / arquivo.filename());
    app->navegar("perfil");
}

// The notice a termination signal kept for the next start names folders
// that may run long (a lab's share, its words joined by '_' or '\\'): in
// every language each line of its text lies within the box, a long name
// broken across lines, never cut at the edge, and read as it was kept.
TEST_F(Janela, AvisoAdiadoQuebraAsPastasLongas)
{
    namespace av = veltramond::dados::avisos_adiados;
    const vt_teste::FontesDoPrograma fontes;
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    const std::string longas[] = {
        "/srv/lab/Grupo_de_Analise_Experimental_do_Comportamento_Humano_Turma_B_noturno_segundo_semestre_2026/"
        "Resultados",
        "\\\\servidor\\LAB\\PESQUISA\\Coletas\\Segundo\\Semestre\\Turma\\B\\Noturno\\Compartilhado\\Grupo\\Resultados",
    };
    for (const char* idioma : {"pt", "en", "es"})
        for (const std::string& longa : longas) {
            SCOPED_TRACE(std::string(idioma) + " " + longa);
            veltramond::base::i18n::carregar(idioma);
            av::guardar({"20260301_101500", "execucao.motivo_somente_leitura", longa, longa + "_2"});
            app->_verificar_avisos_adiados();
            QWidget* dlg = nullptr;
            for (auto* d : app->findChildren<QWidget*>(QStringLiteral("dlg_aviso_adiado")))
                if (d->isVisible()) dlg = d;
            ASSERT_NE(dlg, nullptr);
            auto* texto = dlg->findChild<QLabel*>(QStringLiteral("lbl_aviso_adiado"));
            ASSERT_NE(texto, nullptr);
            EXPECT_NE(texto->text().remove(QChar(0x200B)).toStdString().find(longa), std::string::npos);
            for (const QString& linha : vt_teste::linhas_alem_da_borda(texto))
                ADD_FAILURE() << "cut at the box's edge: " << linha.toStdString();
            delete dlg;
        }
    veltramond::base::i18n::carregar("pt");
}

// The close question: a box of the window (transient for it, modal to it,
// centred), nothing put on top; "Não" leaves the window as it was, with the
// keyboard back on it; Enter binds nothing.
TEST_F(Janela, ConfirmacaoDeFecharEhCaixaDaJanelaEDevolveOTeclado)
{
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    veltramond::telas::comum::utils::cancelar_afters_pendentes(app);
    app->ativar_modo_tela_cheia();
    app->navegar("perfil");
    app->activateWindow();
    app->close();  // the window manager's close request
    QWidget* dlg = nullptr;
    ASSERT_TRUE(esperar_ate([&] {
        dlg = app->findChild<QWidget*>(QStringLiteral("dlg_confirmar_fechar"));
        return dlg != nullptr && dlg->isVisible() && dlg->isActiveWindow();
    }));
    EXPECT_FALSE(app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(dlg->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dlg->windowHandle()->transientParent(), app->windowHandle());
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
    EXPECT_LE((dlg->frameGeometry().center() - app->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(dlg->size(), QSize(std::max(340, app->sw() / 5), std::max(160, app->sh() / 7)));
    // Each key as a person types it: to the widget with the keyboard (one of
    // the buttons, which the dialog focuses when it opens), then to the box.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(QApplication::focusWidget()->window(), dlg);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> teclas[] = {
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Escape, Qt::NoModifier},
        {Qt::Key_Space, Qt::NoModifier},
    };
    // Then with the keyboard on each button in turn, as Tab gives it.
    QWidget* sim = dlg->findChild<QPushButton*>(QStringLiteral("btn_sim"));
    QWidget* nao = dlg->findChild<QPushButton*>(QStringLiteral("btn_nao"));
    for (const auto& [tecla, mod] : teclas) {
        SCOPED_TRACE(QKeySequence(tecla).toString().toStdString());
        for (QWidget* alvo : {QApplication::focusWidget(), dlg, sim, nao}) {
            if (alvo == sim || alvo == nao) alvo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(alvo, tecla, mod);
            EXPECT_TRUE(dlg->isVisible()) << "a key closed the question";
            EXPECT_TRUE(app->isVisible()) << "a key ended the program";
        }
    }
    QTest::keyClick(dlg, Qt::Key_Space, Qt::AltModifier);
    EXPECT_TRUE(dlg->isVisible()) << "a key closed the question";
    EXPECT_TRUE(app->isVisible()) << "a key ended the program";
    QPointer<QWidget> ref(dlg);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btn_nao")), Qt::LeftButton);
    EXPECT_TRUE(esperar_ate([&] { return ref.isNull(); }));
    EXPECT_TRUE(esperar_ate("the keyboard back on the window", [] { return app->isActiveWindow(); }));
    EXPECT_TRUE(app->isVisible());
    EXPECT_TRUE(app->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_FALSE(app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The results-folder question over its folder chooser: the same native
// window the whole time (nothing makes it anew, which would hide it and
// map another under the person), shown, modal to the window, centred on
// it, below the chooser (a dialog of it) and with the keyboard again after.
TEST_F(Janela, PerguntaDaPastaGuardaASuaJanelaEnquantoOSeletorAbre)
{
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    veltramond::telas::comum::utils::cancelar_afters_pendentes(app);
    app->navegar("perfil");
    cfg::atualizar({{"pasta_csv", ""}});
    struct Volta {
        ~Volta() { cfg::atualizar({{"pasta_csv", "/tmp"}}); }
    } volta;
    for (QDialog* d : app->findChildren<QDialog*>(QStringLiteral("dlg_pasta_csv"))) delete d;
    app->_verificar_pasta_csv();
    QDialog* dlg = nullptr;
    ASSERT_TRUE(esperar_ate([&] {
        for (QDialog* d : app->findChildren<QDialog*>(QStringLiteral("dlg_pasta_csv")))
            if (d->isVisible() && d->isActiveWindow()) dlg = d;
        return dlg != nullptr;
    }));
    QPointer<QDialog> ref(dlg);
    QPointer<QWindow> janela(dlg->windowHandle());
    const WId id = dlg->winId();
    // A change of the box's flags hides its window and shows it again.
    int escondida = 0;
    QObject::connect(janela.data(), &QWindow::visibleChanged, [&](bool visivel) { escondida += visivel ? 0 : 1; });
    const auto como_caixa = [&](const char* quando) {
        ASSERT_TRUE(ref) << quando;
        EXPECT_TRUE(janela) << quando << ": the box's window was destroyed";
        EXPECT_EQ(ref->windowHandle(), janela.data()) << quando << ": the box has another window";
        EXPECT_EQ(ref->winId(), id) << quando;
        EXPECT_TRUE(ref->isVisible()) << quando;
        EXPECT_EQ(ref->windowModality(), Qt::WindowModal) << quando;
        EXPECT_EQ(ref->windowHandle()->transientParent(), app->windowHandle()) << quando;
        EXPECT_FALSE(ref->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)) << quando;
        EXPECT_FALSE(ref->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << quando;
        EXPECT_EQ(escondida, 0) << quando << ": the box's window was hidden while the question is open";
        EXPECT_LE((ref->frameGeometry().center() - app->frameGeometry().center()).manhattanLength(), 2) << quando;
    };
    // A window that an earlier test of this process ended asked the event
    // loop to end, which would end the chooser's loop at once: that request
    // is spent here, in a loop of the program's own that ends straight away.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // While the chooser is up (its own loop runs), look, then cancel it
    // (and any chooser, after a bound, so that a fault cannot hold the test).
    bool visto = false;
    int voltas = 0;
    QTimer olhar;
    olhar.setInterval(20);
    QObject::connect(&olhar, &QTimer::timeout, [&] {
        if (++voltas > 500) {
            olhar.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<QFileDialog*>(w); s && s->isVisible()) s->reject();
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* seletor = qobject_cast<QFileDialog*>(w);
            if (seletor == nullptr || !seletor->isVisible() || !seletor->isActiveWindow()) continue;
            olhar.stop();
            visto = true;
            como_caixa("with the chooser open");
            EXPECT_EQ(seletor->windowHandle()->transientParent(), janela.data())
                << "the chooser is not a box of the question";
            seletor->reject();
            return;
        }
    });
    olhar.start();
    ASSERT_TRUE(vt_teste::premir(dlg, "btn_mudar"));
    olhar.stop();
    EXPECT_TRUE(visto) << "no chooser came";
    como_caixa("after the chooser");
    EXPECT_TRUE(esperar_ate("the keyboard back on the question", [&] { return ref && ref->isActiveWindow(); }));
    ASSERT_TRUE(vt_teste::premir(ref.data(), "btn_confirmar"));
    EXPECT_TRUE(esperar_ate([&] { return ref.isNull() || !ref->isVisible(); }));
    delete ref.data();
}

// A folder chooser opened right after the splash has gone, before the
// start-up's follow-up has given the focus back: the follow-up leaves the
// keyboard with the chooser and puts nothing on top of it.
TEST_F(Janela, FocoDevolvidoDepoisDaSplashDeixaOTecladoComUmSeletorAberto)
{
    namespace ut = veltramond::telas::comum::utils;
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    ut::cancelar_afters_pendentes(app);
    app->navegar("perfil");
    ut::RelogioManual relogio;
    app->fechar_splash();  // the splash's leaving arms the follow-up
    ASSERT_GT(relogio.pendentes(), 0);
    QDialog seletor(app);  // modal and owned by the window, as the toolkit's chooser is
    seletor.setWindowModality(Qt::ApplicationModal);
    seletor.show();
    ASSERT_TRUE(esperar_ate([&] { return seletor.isActiveWindow(); }));
    relogio.avancar(1000);  // the follow-up comes while the chooser is open
    EXPECT_TRUE(esperar_ate("the chooser keeps the keyboard", [&] { return seletor.isActiveWindow(); }));
    EXPECT_FALSE(app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    seletor.hide();
}

// A field that took the keyboard right after the splash went, before the
// start-up's follow-up came, keeps it: the follow-up gives the keyboard to
// the window only when nothing inside holds it.
TEST_F(Janela, FocoDevolvidoDepoisDaSplashNaoTiraOTecladoDeUmCampo)
{
    namespace ut = veltramond::telas::comum::utils;
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    ut::cancelar_afters_pendentes(app);
    app->navegar("perfil");
    ut::RelogioManual relogio;
    app->fechar_splash();
    ASSERT_GT(relogio.pendentes(), 0);
    // Another window takes the activation and gives it back: after a mode
    // change that hid and showed the window again (an earlier test's), the
    // platform may still count it as the focused one while the application
    // has no active window, and asking it to activate then does nothing.
    {
        QWidget outra;
        outra.show();
        outra.activateWindow();
        ASSERT_TRUE(esperar_ate([&] { return outra.isActiveWindow(); }));
    }
    app->activateWindow();
    ASSERT_TRUE(esperar_ate([] { return app->isActiveWindow(); }));
    QLineEdit campo(app->frame_atual());
    campo.show();
    campo.setFocus();
    ASSERT_TRUE(esperar_ate([&] { return campo.hasFocus(); }));
    relogio.avancar(1000);
    EXPECT_TRUE(campo.hasFocus()) << "the start-up's follow-up took the keyboard from the field";
    EXPECT_EQ(app->focusWidget(), &campo);
}

TEST_F(Janela, EscolhaDePerfilDefineSessaoESincroniza)
{
    struct Caso {
        const char* perfil;
        const char* ambiente;
        const char* tela;
    };
    const Caso casos[] = {{"aluno", "aula", "identificacao"},
                          {"professor", "aula", "login"},
                          {"tecnico", "aula", "login"},
                          {"participante", "pesquisa", "identificacao"},
                          {"pesquisador", "pesquisa", "login"}};
    for (const auto& c : casos) {
        app->navegar("perfil");
        app->sessao()["vinculo"] = {{"instituicao", ""}, {"fingerprint", "fp-9"}};
        const int antes = veltramond::telas::janela::servicos::_contagem().lab_sync;
        ASSERT_TRUE(vt_teste::mostrar(app));
        ASSERT_TRUE(vt_teste::premir(app->frame_atual(), ("btn_" + std::string(c.perfil)).c_str()));
        EXPECT_EQ(app->sessao()["perfil"], c.perfil);
        EXPECT_EQ(app->sessao()["ambiente"], c.ambiente);
        EXPECT_EQ(app->tela_atual(), c.tela);
        const auto cont = veltramond::telas::janela::servicos::_contagem();
        EXPECT_EQ(cont.lab_sync, antes + 1);
        EXPECT_EQ(cont.ultimo_grupo, "fp-9");
        EXPECT_EQ(cont.ultimo_ambiente, c.ambiente);
        EXPECT_EQ(cont.ultimo_campus, "");
    }
    // A machine that works alone starts no sync.
    app->navegar("perfil");
    app->sessao()["vinculo"] = nlohmann::ordered_json::object();
    const int antes = veltramond::telas::janela::servicos::_contagem().lab_sync;
    ASSERT_TRUE(vt_teste::mostrar(app));
    ASSERT_TRUE(vt_teste::premir(app->frame_atual(), "btn_aluno"));
    EXPECT_EQ(veltramond::telas::janela::servicos::_contagem().lab_sync, antes);
    app->navegar("perfil");
}

// The session's values as screens reach them through the window: each name
// reads and writes its own key, a text falls back to the caller's default
// when missing or of another type, a flag is true only for true, and a
// structured value comes as stored, absent only when the key is missing.
TEST_F(Janela, ValoresDaSessaoPorNome)
{
    using J = nlohmann::ordered_json;
    const J guardada = app->sessao();
    veltramond::telas::comum::AppTelas& telas = *app;

    struct Texto {
        const char* chave;
        std::function<std::string(const std::string&)> ler;
        std::function<void(const std::string&)> escrever;  // empty: no setter of its own
    };
    const Texto textos[] = {
        {"perfil", [&](const std::string& p) { return telas.perfil(p); },
         [&](const std::string& v) { telas.definir_perfil(v); }},
        {"ambiente", [&](const std::string& p) { return telas.ambiente(p); },
         [&](const std::string& v) { telas.definir_ambiente(v); }},
        {"nome_ficticio", [&](const std::string& p) { return telas.nome_ficticio(p); },
         [&](const std::string& v) { telas.definir_nome_ficticio(v); }},
        {"pre_teste_origem", [&](const std::string& p) { return telas.pre_teste_origem(p); },
         [&](const std::string& v) { telas.definir_pre_teste_origem(v); }},
        {"csv_caminho", [&](const std::string&) { return telas.csv_caminho(); },
         [&](const std::string& v) { telas.definir_csv_caminho(v); }},
    };
    for (const auto& c : textos) {
        SCOPED_TRACE(c.chave);
        const std::string padrao = std::string(c.chave) == "csv_caminho" ? "" : "padrao";
        for (const J& outro : {J(nullptr), J(7), J::object()}) {
            app->sessao()[c.chave] = outro;
            EXPECT_EQ(c.ler("padrao"), padrao) << outro.dump();
        }
        app->sessao().erase(c.chave);
        EXPECT_EQ(c.ler("padrao"), padrao);
        c.escrever("escrito");
        EXPECT_EQ(app->sessao()[c.chave], "escrito");
        EXPECT_EQ(c.ler("padrao"), "escrito");
    }
    telas.limpar_csv_caminho();
    EXPECT_TRUE(app->sessao()["csv_caminho"].is_null());
    app->sessao()["nome_ficticio"] = nullptr;
    EXPECT_TRUE(telas.nome_ficticio_nulo());
    app->sessao().erase("nome_ficticio");
    EXPECT_FALSE(telas.nome_ficticio_nulo()) << "missing is not null";

    struct Flag {
        const char* chave;
        std::function<bool()> ler;
        std::function<void(bool)> escrever;
    };
    const Flag flags[] = {
        {"eh_responsavel", [&] { return telas.eh_responsavel(); }, [&](bool v) { telas.definir_eh_responsavel(v); }},
        {"pre_teste", [&] { return telas.pre_teste(); }, [&](bool v) { telas.definir_pre_teste(v); }},
    };
    for (const auto& c : flags) {
        SCOPED_TRACE(c.chave);
        for (const J& falso : {J(false), J(1), J("true"), J(nullptr)}) {
            app->sessao()[c.chave] = falso;
            EXPECT_FALSE(c.ler()) << falso.dump();
        }
        app->sessao().erase(c.chave);
        EXPECT_FALSE(c.ler());
        c.escrever(true);
        EXPECT_EQ(app->sessao()[c.chave], true);
        EXPECT_TRUE(c.ler());
    }

    struct Estruturado {
        const char* chave;
        std::function<std::optional<J>()> ler;
    };
    const Estruturado estruturados[] = {
        {"vinculo", [&] { return telas.vinculo(); }},
        {"experimento", [&] { return telas.experimento(); }},
        {"historico_sujeito", [&] { return telas.historico_sujeito(); }},
    };
    for (const auto& c : estruturados) {
        SCOPED_TRACE(c.chave);
        app->sessao().erase(c.chave);
        EXPECT_FALSE(c.ler().has_value());
        for (const J& v : {J(nullptr), J("desativado"), J{{"instituicao", "UFX"}}}) {
            app->sessao()[c.chave] = v;
            const auto lido = c.ler();
            EXPECT_TRUE(lido.has_value()) << v.dump();
            if (lido) {
                EXPECT_EQ(*lido, v);
            }
        }
    }
    telas.definir_historico_sujeito(J::array({1}));
    EXPECT_EQ(app->sessao()["historico_sujeito"], J::array({1}));
    telas.definir_pontos(12);
    EXPECT_EQ(app->sessao()["pontos"], 12);

    // The experiment to run comes with its pre-test flag and return screen.
    telas.escolher_experimento(J{{"id", "e1"}}, true, "editor");
    EXPECT_EQ(app->sessao()["experimento"], (J{{"id", "e1"}}));
    EXPECT_EQ(app->sessao()["pre_teste"], true);
    EXPECT_EQ(app->sessao()["pre_teste_origem"], "editor");

    app->sessao() = guardada;
}

TEST(JanelaFim, FecharAntesDaPrimeiraTelaNaoEnviaAppFechado)
{
    cfg::atualizar({{"analytics", true}});
    // What windows of earlier tests left in the queue is not this one's.
    const auto fechados = [] {
        return contar(ler_arquivo(veltramond::analytics::coletor::caminho_fila()), "\"app_fechado\"");
    };
    const int antes = fechados();
    auto* app = new VeltramondApp();
    const std::unique_ptr<VeltramondApp> dono(app);
    app->close();  // still on the splash: ends at once, no question
    EXPECT_TRUE(app->isHidden());
    // ...but not under the start-up worker, which may still be writing.
    EXPECT_TRUE(app->_fundo_terminou.load());
    EXPECT_EQ(fechados(), antes);
    cfg::atualizar({{"analytics", false}});
}

TEST(JanelaFim, AppFechadoUmaVezComADuracao)
{
    cfg::atualizar({{"analytics", true}, {"modo_janela", "janela"}});
    veltramond::telas::janela::servicos::_modo_teste(true);
    // The queue holds only this window's events: earlier windows of this
    // process opened and closed with the analytics on too.
    std::error_code ec;
    std::filesystem::remove(veltramond::analytics::coletor::caminho_fila(), ec);
    auto* app = new VeltramondApp();
    const std::unique_ptr<VeltramondApp> dono(app);
    EXPECT_EQ(app->modo_atual(), "maximizado");
    EXPECT_FALSE(app->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_TRUE(esperar_ate([&] { return app->_arranque.pronto.load(); }));
    // Whole seconds, cut: 75.5 s and a moment more still report 75.
    app->_t_inicio = veltramond::arranque::agora() - 75.5;
    app->destroy();
    app->destroy();
    const std::string fila = ler_arquivo(veltramond::analytics::coletor::caminho_fila());
    EXPECT_EQ(contar(fila, "\"app_fechado\""), 1);
    EXPECT_NE(fila.find("\"duracao_segundos\": 75"), std::string::npos);
    EXPECT_EQ(contar(fila, "\"app_aberto\""), 1);
    EXPECT_EQ(cfg::obter("modo_janela", ""), "janela");  // not corrected at start
    cfg::atualizar({{"analytics", false}, {"modo_janela", "tela_cheia"}});
    veltramond::telas::janela::servicos::_modo_teste(false);
}

// The two window modes and the switches between them, in every order: each
// the window system's own state (full screen or maximized) of the one
// window, never bypassing the window manager nor kept on top, the mode
// stored, and the screen in view laid out at the window's size after every
// switch.
TEST_F(Janela, TrocaDeModoEmQualquerOrdemDeixaCadaModoComoEleEATelaDoTamanhoDaJanela)
{
    namespace ut = veltramond::telas::comum::utils;
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    ut::cancelar_afters_pendentes(app);
    app->navegar("perfil");
    const WId nativa = app->winId();
    const auto no_modo = [&](const std::string& modo, const std::string& onde) {
        SCOPED_TRACE(onde);
        const bool cheia = modo == "tela_cheia";
        EXPECT_EQ(app->modo_atual(), modo);
        EXPECT_EQ(cfg::obter("modo_janela", ""), modo);
        EXPECT_EQ(app->windowState().testFlag(Qt::WindowFullScreen), cheia);
        EXPECT_EQ(app->windowState().testFlag(Qt::WindowMaximized), !cheia);
        EXPECT_FALSE(app->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
        EXPECT_FALSE(app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(app->winId(), nativa) << "the switch re-created the window";
        EXPECT_TRUE(app->isVisible());
        const QRect esperado = cheia ? app->screen()->geometry() : app->screen()->availableGeometry();
        EXPECT_TRUE(esperar_ate("the window at its mode's size",
                                [&] { return (cheia ? app->geometry() : app->frameGeometry()) == esperado; }));
        EXPECT_TRUE(esperar_ate("the screen at the window's size",
                                [&] { return app->frame_atual() && app->frame_atual()->size() == app->size(); }));
    };
    const std::vector<std::vector<std::string>> ordens{
        {"maximizado", "tela_cheia", "maximizado", "tela_cheia", "maximizado"},
        {"tela_cheia", "tela_cheia", "maximizado", "maximizado", "tela_cheia"},
    };
    for (const auto& ordem : ordens) {
        std::string onde;
        for (const std::string& modo : ordem) {
            onde += " > " + modo;
            if (modo == "tela_cheia")
                app->ativar_modo_tela_cheia();
            else
                app->ativar_modo_maximizado();
            no_modo(modo, onde);
        }
    }
    app->ativar_modo_tela_cheia();
}

// Taken out of its mode by the window manager (a double click on the
// maximized window's title bar), the window comes back at the size it was
// given before its first state, the whole screen with its title bar above
// the top: it is fitted inside the work area, the same window, and the
// screen in view follows its size.
TEST_F(Janela, TiradaDoModoPeloGerenciadorCabeNaAreaDeTrabalho)
{
    namespace ut = veltramond::telas::comum::utils;
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    ut::cancelar_afters_pendentes(app);
    app->navegar("perfil");
    const WId nativa = app->winId();
    for (const char* modo : {"tela_cheia", "maximizado"}) {
        SCOPED_TRACE(modo);
        if (std::string(modo) == "tela_cheia")
            app->ativar_modo_tela_cheia();
        else
            app->ativar_modo_maximizado();
        const QRect area = app->screen()->availableGeometry();
        // What the manager does: out of the state, back at the old size,
        // reaching above the screen's top.
        app->setWindowState(Qt::WindowNoState);
        app->setGeometry(area.adjusted(0, -30, 0, 0));
        EXPECT_TRUE(esperar_ate("the window inside the work area", [&] { return area.contains(app->frameGeometry()); }))
            << "frame at " << app->frameGeometry().y() << ", " << app->frameGeometry().width() << "x"
            << app->frameGeometry().height() << " in a work area of " << area.width() << "x" << area.height();
        EXPECT_EQ(app->winId(), nativa);
        EXPECT_TRUE(esperar_ate("the screen at the window's size",
                                [&] { return app->frame_atual() && app->frame_atual()->size() == app->size(); }));
    }
    app->ativar_modo_tela_cheia();
    EXPECT_TRUE(esperar_ate("full screen again", [&] { return app->geometry() == app->screen()->geometry(); }));
}

// Each mode from the window's first frame: the state is the window's before
// the window system first shows it, not asked for once it is up.
TEST(JanelaModo, CadaModoDesdeOPrimeiroQuadro)
{
    for (const char* modo : {"tela_cheia", "maximizado", "janela"}) {
        SCOPED_TRACE(modo);
        struct Primeiro : QObject {
            Qt::WindowStates estado;
            bool visto = false;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (!visto && e->type() == QEvent::Show && qobject_cast<VeltramondApp*>(o)) {
                    estado = static_cast<QWidget*>(o)->windowState();
                    visto = true;
                }
                return false;
            }
        } primeiro;
        qApp->installEventFilter(&primeiro);
        cfg::atualizar({{"modo_janela", modo}});
        veltramond::telas::janela::servicos::_modo_teste(true);
        const std::unique_ptr<VeltramondApp> app(new VeltramondApp());
        qApp->removeEventFilter(&primeiro);
        ASSERT_TRUE(primeiro.visto);
        const bool cheia = std::string(modo) == "tela_cheia";
        EXPECT_EQ(primeiro.estado.testFlag(Qt::WindowFullScreen), cheia);
        EXPECT_EQ(primeiro.estado.testFlag(Qt::WindowMaximized), !cheia);
        EXPECT_EQ(app->modo_atual(), cheia ? "tela_cheia" : "maximizado");
        EXPECT_FALSE(app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        ASSERT_TRUE(esperar_ate([&] { return app->_arranque.pronto.load(); }));
        // The splash: a window of the main window, no title bar, not on top.
        if (QWidget* s = app->findChild<QWidget*>(QStringLiteral("janela_splash")); s && s->windowHandle()) {
            EXPECT_TRUE(s->windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_FALSE(s->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_EQ(s->windowHandle()->transientParent(), app->windowHandle());
        }
        app->destroy();
        veltramond::telas::janela::servicos::_modo_teste(false);
    }
    cfg::atualizar({{"modo_janela", "tela_cheia"}});
}

// A program opened for the user (the analysis program) comes in front: the
// window steps back with the first one (minimized in full screen, lowered
// when maximized; on Wayland, where it could not come back from minimized,
// out of full screen, maximized), stays back while any is running, and
// comes back in its mode when the last one ends, not the first.
TEST_F(Janela, CederAFrenteAteOUltimoProgramaAcabarEVoltarNoModo)
{
    namespace ut = veltramond::telas::comum::utils;
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    ut::cancelar_afters_pendentes(app);
    struct Volta {
        ~Volta() { veltramond::telas::comum::utils::_plataforma_para_testes.reset(); }
    } volta;
    for (const bool wayland : {false, true})
        for (const char* modo : {"tela_cheia", "maximizado"}) {
            SCOPED_TRACE(std::string(modo) + (wayland ? " wayland" : ""));
            if (wayland)
                ut::_plataforma_para_testes = QStringLiteral("wayland");
            else
                ut::_plataforma_para_testes.reset();
            const bool cheia = std::string(modo) == "tela_cheia";
            if (cheia)
                app->ativar_modo_tela_cheia();
            else
                app->ativar_modo_maximizado();
            // Stepped back for a program, with the mode it comes back to.
            const auto recuada = [&] {
                EXPECT_EQ(app->isMinimized(), cheia && !wayland);
                if (!wayland || !cheia) return;
                EXPECT_FALSE(app->windowState().testFlag(Qt::WindowFullScreen)) << "kept above the program opened";
                EXPECT_TRUE(app->windowState().testFlag(Qt::WindowMaximized));
                EXPECT_EQ(app->modo_atual(), "tela_cheia");
            };
            app->ceder_frente(true);
            app->ceder_frente(true);  // a second program
            recuada();
            app->ceder_frente(false);  // the first one closes
            recuada();
            app->ceder_frente(false);
            EXPECT_FALSE(app->isMinimized());
            EXPECT_EQ(app->windowState().testFlag(Qt::WindowFullScreen), cheia);
            EXPECT_EQ(app->windowState().testFlag(Qt::WindowMaximized), !cheia);
            EXPECT_TRUE(esperar_ate("the keyboard back on the window", [] { return app->isActiveWindow(); }));
            // A stray end changes nothing.
            app->ceder_frente(false);
            EXPECT_FALSE(app->isMinimized());
            EXPECT_EQ(app->windowState().testFlag(Qt::WindowFullScreen), cheia);
            // Switched while stepped back: back in the new mode.
            app->ceder_frente(true);
            if (cheia)
                app->ativar_modo_maximizado();
            else
                app->ativar_modo_tela_cheia();
            app->ceder_frente(false);
            EXPECT_FALSE(app->isMinimized());
            EXPECT_EQ(app->windowState().testFlag(Qt::WindowFullScreen), !cheia);
        }
    app->ativar_modo_tela_cheia();
}

// Stepping back from full screen minimizes only where the program can bring
// the window back by itself: never on Wayland, where the minimized window
// stayed down after the analysis program closed and the keys went to
// whatever other program was open.
TEST(SairDaFrente, MinimizaSoOndeAJanelaPodeVoltarSozinha)
{
    namespace ut = veltramond::telas::comum::utils;
    const struct {
        const char* plataforma;
        bool minimiza;
    } casos[] = {{"xcb", true}, {"offscreen", true}, {"windows", true}, {"wayland", false}, {"wayland-egl", false}};
    for (const auto& c : casos)
        EXPECT_EQ(ut::sai_da_frente_minimizando(QString::fromLatin1(c.plataforma)), c.minimiza) << c.plataforma;
}

// The analysis program started twice from the window in full screen (a
// double click, or a click again while its window is on its way): one copy
// runs, the window stays back while it runs, even once the second click's
// work is done, and comes back, with the keyboard, when it ends.
TEST_F(Janela, AnalisadorDeVerdadeUmaCopiaPorDoisCliquesEAJanelaDeVoltaQuandoAcaba)
{
    namespace ta = veltramond::telas::lancador::tela_analisador;
    namespace fs = std::filesystem;
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    veltramond::telas::comum::utils::cancelar_afters_pendentes(app);
    const fs::path raiz = vt_teste::nova_pasta("dois_cliques_no_analisador");
    const fs::path programa = raiz / "programa" / ta::_NOME_BIN;
    fs::create_directories(programa.parent_path());
    // A stand-in that notes each start in $INICIOS and runs until the file
    // $FIM appears (at most 60 s).
    std::ofstream(programa, std::ios::binary) << "#!/bin/sh\necho $$ >> \"$INICIOS\"\ni=0\nwhile [ ! -e \"$FIM\" ] && "
                                                 "[ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n";
    fs::permissions(programa, fs::perms::owner_all);
    ta::Locais l;
    l.pasta_programa = programa.parent_path();
    ta::_definir_locais_para_testes(l);
    struct Volta {
        ~Volta()
        {
            ta::_definir_locais_para_testes(std::nullopt);
            ::unsetenv("FIM");
            ::unsetenv("INICIOS");
        }
    } volta;
    ASSERT_TRUE(veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(20)));
    app->ativar_modo_tela_cheia();
    app->activateWindow();
    ASSERT_TRUE(esperar_ate([] { return app->isActiveWindow(); }));
    const fs::path inicios = raiz / "inicios";
    ::setenv("INICIOS", inicios.c_str(), 1);
    ::setenv("FIM", (raiz / "fim").c_str(), 1);
    ta::abrir_analisador(app);
    ta::abrir_analisador(app);
    EXPECT_TRUE(app->isMinimized());
    ASSERT_TRUE(esperar_ate("the copy started", [&] { return fs::exists(inicios); }));
    esvaziar_fila();
    EXPECT_EQ(veltramond::telas::comum::trabalhos_em_curso(), 1);
    EXPECT_TRUE(app->isMinimized());

    std::ofstream(raiz / "fim") << "";
    ASSERT_TRUE(veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(20)));
    esvaziar_fila();
    EXPECT_TRUE(esperar_ate("the window back, with the keyboard", [] { return app->isActiveWindow(); }));
    EXPECT_FALSE(app->isMinimized());
    EXPECT_TRUE(app->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_EQ(contar(ler_arquivo(inicios), "\n"), 1) << "one click started a second copy";
}

// A failed start of the analysis program from a button reaches the recorder
// of interface errors and leaves the window off the top.
TEST_F(Janela, FalhaAoIniciarOAnalisadorVaiAoRegistroDeErros)
{
    namespace ta = veltramond::telas::lancador::tela_analisador;
    namespace fs = std::filesystem;
    const fs::path programa = vt_teste::nova_pasta("analisador_falho") / "programa" / ta::_NOME_BIN;
    fs::create_directories(programa.parent_path());
    // Executable bit but no program inside: the system refuses to run it.
    std::ofstream(programa, std::ios::binary) << "isto nao e um programa\n";
    fs::permissions(programa, fs::perms::owner_all);
    ta::Locais l;
    l.pasta_programa = programa.parent_path();
    ta::_definir_locais_para_testes(l);
    struct Volta {
        ~Volta() { ta::_definir_locais_para_testes(std::nullopt); }
    } volta;
    app->ativar_modo_tela_cheia();
    const int antes = contar(ler_log(), "CRASH");
    EXPECT_FALSE(veltramond::telas::janela::crash::proteger_callback([] { ta::abrir_analisador(app); }));
    EXPECT_EQ(contar(ler_log(), "CRASH"), antes + 1);
    esvaziar_fila();
    // Nothing started: the window did not step back.
    EXPECT_FALSE(app->isMinimized());
    EXPECT_TRUE(app->windowState().testFlag(Qt::WindowFullScreen));
}

TEST_F(Janela, TrocaDeIdiomaReconstroiATelaAtual)
{
    ASSERT_TRUE(esperar_ate([] { return app->_splash_viva() == nullptr; }));
    app->navegar("perfil");
    QPointer<QWidget> antes = app->frame_atual();
    veltramond::base::i18n::definir_idioma("en");
    app->recarregar_idioma();
    EXPECT_EQ(app->tela_atual(), "perfil");
    EXPECT_NE(app->frame_atual(), antes.data());
    auto* p = qobject_cast<veltramond::telas::perfil::TelaPerfil*>(app->frame_atual());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(veltramond::telas::perfil::botao(p, "btn_sair")->text(), QStringLiteral("Quit"));
    EXPECT_FALSE(app->recarregar_splash());  // the splash has gone: nothing to rebuild
    veltramond::base::i18n::definir_idioma("pt");
    app->recarregar_idioma();
}

TEST(JanelaFim, VinculoComGrupoIniciaPresencaEK1)
{
    namespace sv = veltramond::telas::janela::servicos;
    sv::_modo_teste(true);
    vt_teste::MaquinaVinculada maquina;
    maquina.vinculo_bruto(R"({"instituicao": "", "fingerprint": "fp-77", "campus_id": "c-2", "campus_nome": "Sul"})");
    auto* app = new VeltramondApp();
    const std::unique_ptr<VeltramondApp> dono(app);
    ASSERT_TRUE(esperar_ate([&] {
        const auto c = sv::_contagem();
        return app->_arranque.pronto.load() && c.registrar_ativa == 1 && c.setup_k1 == 1;
    }));
    const auto c = sv::_contagem();
    // The group falls back to the fingerprint, which the K1 set-up gets twice.
    EXPECT_EQ(c.ultimo_grupo, "fp-77");
    EXPECT_EQ(c.ultimo_fingerprint, "fp-77");
    EXPECT_EQ(c.switches, 3);
    EXPECT_EQ(c.pendencias, 1);
    EXPECT_EQ(app->sessao()["vinculo"]["campus_nome"], "Sul");
    sv::_modo_teste(false);
}
