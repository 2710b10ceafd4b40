// Finding and starting the analysis program: candidate order, the child's
// environment, the main window's always-on-top state around the child, and
// the download dialog when nothing is installed.
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDesktopServices>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

#include "apoio_lancador.h"
#include "base/config_store.h"
#include "base/i18n.h"
#include "suporte/pasta_temporaria.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/utils.h"
#include "telas/lancador/tela_analisador.h"

namespace ta = veltramond::telas::lancador::tela_analisador;
namespace fs = std::filesystem;
using vt_app_teste::esperar_ate;
using vt_lancador_teste::cedida;
using vt_lancador_teste::janela;

namespace {

void escrever(const fs::path& p, const std::string& texto, bool executavel)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texto;
    fs::permissions(p, executavel ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

std::map<std::string, std::string> ler_ambiente(const fs::path& p)
{
    std::map<std::string, std::string> env;
    std::istringstream in(vt_app_teste::ler_arquivo(p));
    for (std::string linha; std::getline(in, linha);) {
        const auto igual = linha.find('=');
        if (igual != std::string::npos) env[linha.substr(0, igual)] = linha.substr(igual + 1);
    }
    return env;
}

// Removes "daltonismo" from the settings (the store only merges keys in).
void definir_daltonismo(const std::optional<std::string>& valor)
{
    namespace cs = veltramond::base::config_store;
    auto cfg = cs::ler();
    cfg.erase("daltonismo");
    if (valor) cfg["daltonismo"] = *valor;
    fs::create_directories(cs::caminho_config().parent_path());
    std::ofstream(cs::caminho_config(), std::ios::binary) << cfg.dump();
}

// A stand-in analyzer: writes its environment to $SAIDA, then blocks on the
// FIFO $FIFO until the test lets it end.
void escrever_filho(const fs::path& caminho)
{
    escrever(caminho, "#!/bin/sh\nenv > \"$SAIDA.tmp\" && mv \"$SAIDA.tmp\" \"$SAIDA\"\nread x < \"$FIFO\"\n", true);
}

// Lets the child blocked on `fifo` end (the write end opens once it reads).
bool liberar(const fs::path& fifo)
{
    int fd = -1;
    if (!vt_app_teste::esperar_ate([&] { return (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; },
                                   std::chrono::seconds(20)))
        return false;
    const bool ok = ::write(fd, "\n", 1) == 1;
    ::close(fd);
    return ok;
}

class SemLocaisDeTeste : public ::testing::Test {
protected:
    void TearDown() override { ta::_definir_locais_para_testes(std::nullopt); }
};

}  // namespace

TEST(LancadorCandidatos, OrdemEPrimeiroExecutavel)
{
    // Which of the four places hold a program (x), a folder (d), a file that
    // is not executable (n), or nothing (-), and which one is chosen.
    struct Caso {
        const char* nome;
        const char* dev;
        const char* sub;
        const char* junto;
        const char* inst;
        int escolhido;  // index into the four places, -1 = none
    };
    const Caso casos[] = {
        {"todos_presentes_vence_dev", "x", "x", "x", "x", 0},
        {"sem_dev_vence_subpasta_do_programa", "-", "x", "x", "x", 1},
        {"junto_ao_programa_antes_do_usuario", "-", "-", "x", "x", 2},
        {"so_instalacao_do_usuario", "-", "-", "-", "x", 3},
        {"pasta_com_o_nome_e_pulada", "-", "d", "d", "x", 3},
        {"arquivo_sem_execucao_e_pulado", "n", "n", "-", "x", 3},
        {"nenhum", "-", "-", "-", "-", -1},
        {"so_pastas", "d", "d", "d", "d", -1},
    };
    for (const Caso& c : casos) {
        const fs::path raiz = vt_teste::nova_pasta("cand");
        ta::Locais l;
        l.dev = raiz / "fontes" / "bin" / ta::_NOME_BIN;
        l.pasta_programa = raiz / "programa";
        l.instalado = ta::_caminho_instalado((raiz / "home").string(), std::nullopt);
        const auto lista = ta::_candidatos(l);
        ASSERT_EQ(lista.size(), 4u);
        EXPECT_EQ(lista[0], l.dev);
        EXPECT_EQ(lista[1], l.pasta_programa / "analisador" / ta::_NOME_BIN);
        EXPECT_EQ(lista[2], l.pasta_programa / ta::_NOME_BIN);
        EXPECT_EQ(lista[3], raiz / "home" / ".local" / "share" / "VeltramondAnalisador" / ta::_NOME_BIN);
        const char* marcas[] = {c.dev, c.sub, c.junto, c.inst};
        for (int i = 0; i < 4; ++i) {
            const std::string m = marcas[i];
            if (m == "x") escrever(lista[i], "#!/bin/sh\n", true);
            if (m == "n") escrever(lista[i], "#!/bin/sh\n", false);
            if (m == "d") fs::create_directories(lista[i]);
        }
        const std::string esperado = c.escolhido < 0 ? std::string() : lista[c.escolhido].string();
        EXPECT_EQ(ta::_primeiro_executavel(lista), esperado) << c.nome;
    }
}

TEST(LancadorCandidatos, SemDevNumaVersaoNormalERelativoNuncaIniciado)
{
#ifndef VT_DESENVOLVIMENTO
    EXPECT_TRUE(ta::_locais().dev.empty());
    EXPECT_EQ(ta::_candidatos(ta::_locais()).size(), 3u);
#endif
    // A per-user path without LOCALAPPDATA (Windows) is relative: never started,
    // even when the working folder happens to hold such a file.
    const fs::path raiz = vt_teste::nova_pasta("rel");
    const fs::path relativo = fs::path("Programs") / "VeltramondAnalisador" / ta::_NOME_BIN;
    escrever(raiz / relativo, "#!/bin/sh\n", true);
    const fs::path antes = fs::current_path();
    fs::current_path(raiz);
    EXPECT_EQ(ta::_primeiro_executavel({relativo}), "");
    fs::current_path(antes);
}

TEST_F(SemLocaisDeTeste, InstalacaoDuranteAExecucaoNotadaNaProximaChamada)
{
    const fs::path raiz = vt_teste::nova_pasta("nota");
    ta::Locais l;
    l.pasta_programa = raiz / "programa";
    l.instalado = raiz / "usuario" / ta::_NOME_BIN;
    ta::_definir_locais_para_testes(l);
    EXPECT_EQ(ta::_analisador_disponivel(), "");
    escrever(l.instalado, "#!/bin/sh\n", true);
    EXPECT_EQ(ta::_analisador_disponivel(), l.instalado.string());
}

// The child is a shell script that writes its environment and then blocks
// on a FIFO until the test lets it end.
TEST_F(SemLocaisDeTeste, AmbienteDoFilhoEJanelaCedidaEnquantoRoda)
{
    auto* app = janela();
    const fs::path raiz = vt_teste::nova_pasta("filho");
    const fs::path fifo = raiz / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ta::Locais l;
    l.pasta_programa = raiz / "programa";
    l.instalado = raiz / "usuario" / ta::_NOME_BIN;
    escrever_filho(l.pasta_programa / "analisador" / ta::_NOME_BIN);
    ta::_definir_locais_para_testes(l);
    ::setenv("FIFO", fifo.c_str(), 1);

    ::setenv("VELTRAMOND_CSV", "/herdado/da/janela", 1);
    ::setenv("VELTRAMOND_DALTONISMO", "herdado", 1);
    ::setenv("VELTRAMOND_IDIOMA", "en", 1);
    ::setenv("VT_TESTE_HERDADA", "sim", 1);
    const std::string idioma_antes = veltramond::base::i18n::idioma_atual();

    // The language shown at the click goes along, over the inherited one.
    struct Caso {
        std::optional<std::string> guardado;
        std::string enviado;
        const char* idioma;
    };
    const Caso casos[] = {{std::nullopt, "padrao", "es"},
                          {"deuteranopia", "deuteranopia", "pt"},
                          {"roxo", "roxo", "en"}};
    int n = 0;
    for (const Caso& c : casos) {
        const fs::path saida = raiz / ("ambiente" + std::to_string(++n) + ".txt");
        ::setenv("SAIDA", saida.c_str(), 1);
        definir_daltonismo(c.guardado);
        veltramond::base::i18n::carregar(c.idioma);

        ta::abrir_analisador(app);
        EXPECT_EQ(cedida(app), 1) << "steps back as soon as the child starts";
        ASSERT_TRUE(esperar_ate([&] { return fs::exists(saida); }, std::chrono::seconds(20)));
        // The child still runs (held on its FIFO): the window stays back, also
        // after whatever the start queued has run.
        vt_app_teste::esvaziar_fila();
        EXPECT_EQ(cedida(app), 1);

        const auto env = ler_ambiente(saida);
        EXPECT_EQ(env.at("VELTRAMOND_CSV"), ta::_ler_pasta_csv());
        EXPECT_FALSE(ta::_ler_pasta_csv().empty());
        EXPECT_EQ(env.at("VELTRAMOND_DALTONISMO"), c.enviado);
        EXPECT_EQ(env.at("VELTRAMOND_IDIOMA"), c.idioma);
        EXPECT_EQ(env.at("VT_TESTE_HERDADA"), "sim");

        ASSERT_TRUE(liberar(fifo));
        EXPECT_TRUE(esperar_ate([&] { return cedida(app) == 0; }, std::chrono::seconds(20)))
            << "given back once the child has ended";
    }
    ::unsetenv("VELTRAMOND_CSV");
    ::unsetenv("VELTRAMOND_DALTONISMO");
    ::unsetenv("VELTRAMOND_IDIOMA");
    ::unsetenv("VT_TESTE_HERDADA");
    veltramond::base::i18n::carregar(idioma_antes);
    ::unsetenv("SAIDA");
    ::unsetenv("FIFO");
    definir_daltonismo(std::nullopt);
}

// One copy at a time: a click while the copy started before is still running
// (a double click, or a click again while its window is on its way) starts
// nothing and leaves the window stepped back once; once it has ended, or
// after a start the system refused, a click starts it again.
TEST_F(SemLocaisDeTeste, UmaCopiaDeCadaVezAteAcabar)
{
    auto* app = janela();
    const fs::path raiz = vt_teste::nova_pasta("uma_copia");
    ta::Locais l;
    l.pasta_programa = raiz / "programa";
    const fs::path programa = l.pasta_programa / ta::_NOME_BIN;
    escrever_filho(programa);
    ta::_definir_locais_para_testes(l);
    // A copy that should not have started ends with the test, whatever failed.
    struct Soltar {
        fs::path raiz;
        ~Soltar()
        {
            for (const char* n : {"2", "3"})
                if (const int fd = ::open((raiz / (std::string("fifo") + n)).c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) {
                    [[maybe_unused]] const auto escritos = ::write(fd, "\n", 1);
                    ::close(fd);
                }
        }
    } soltar{raiz};
    // Each start writes its own file: $SAIDA is set afresh before each click.
    const auto clicar = [&](const std::string& n) {
        const fs::path fifo = raiz / ("fifo" + n);
        if (!fs::exists(fifo)) {
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        ::setenv("FIFO", fifo.c_str(), 1);
        ::setenv("SAIDA", (raiz / ("saida" + n)).c_str(), 1);
        ta::abrir_analisador(app);
    };
    clicar("1");
    ASSERT_TRUE(esperar_ate([&] { return fs::exists(raiz / "saida1"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(ta::_analisador_em_execucao());
    for (const char* n : {"2", "3"}) clicar(n);
    vt_app_teste::esvaziar_fila();
    EXPECT_EQ(cedida(app), 1);
    // Let the first copy end: had a click started another, it would now
    // write its file (its FIFO is fifo2/fifo3, which nobody opens).
    ASSERT_TRUE(liberar(raiz / "fifo1"));
    ASSERT_TRUE(esperar_ate([&] { return cedida(app) == 0; }, std::chrono::seconds(20)));
    EXPECT_FALSE(ta::_analisador_em_execucao());
    EXPECT_FALSE(fs::exists(raiz / "saida2"));
    EXPECT_FALSE(fs::exists(raiz / "saida3"));

    // A start the system refused counts for nothing.
    escrever(programa, "isto nao e um programa\n", true);
    EXPECT_THROW(ta::abrir_analisador(app), std::system_error);
    EXPECT_FALSE(ta::_analisador_em_execucao());
    escrever_filho(programa);
    clicar("4");
    ASSERT_TRUE(esperar_ate([&] { return fs::exists(raiz / "saida4"); }, std::chrono::seconds(20)));
    EXPECT_EQ(cedida(app), 1);
    ASSERT_TRUE(liberar(raiz / "fifo4"));
    EXPECT_TRUE(
        esperar_ate([&] { return cedida(app) == 0 && !ta::_analisador_em_execucao(); }, std::chrono::seconds(20)));
    ::unsetenv("FIFO");
    ::unsetenv("SAIDA");
}

// Maximized too, the window steps back for the analysis program and is given
// back when it ends (what each mode does then is the window's own).
TEST_F(SemLocaisDeTeste, MaximizadaCedeADevolvidaQuandoOAnalisadorAcaba)
{
    auto* app = janela();
    const fs::path raiz = vt_teste::nova_pasta("maximizada");
    ta::Locais l;
    l.pasta_programa = raiz / "programa";
    escrever_filho(l.pasta_programa / ta::_NOME_BIN);
    ta::_definir_locais_para_testes(l);
    struct Volta {
        decltype(app) a;
        ~Volta() { a->ativar_modo_tela_cheia(); }
    } volta{app};
    app->ativar_modo_maximizado();
    const fs::path fifo = raiz / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("FIFO", fifo.c_str(), 1);
    ::setenv("SAIDA", (raiz / "saida").c_str(), 1);
    const std::size_t antes = app->cedencias.size();
    ta::abrir_analisador(app);
    ::unsetenv("FIFO");
    ::unsetenv("SAIDA");
    ASSERT_TRUE(esperar_ate([&] { return fs::exists(raiz / "saida"); }, std::chrono::seconds(20)));
    ASSERT_TRUE(liberar(fifo));
    // The child has ended and its hand-back has run.
    ASSERT_TRUE(veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(20)));
    ASSERT_TRUE(vt_app_teste::esvaziar_fila());
    EXPECT_EQ(std::vector<bool>(app->cedencias.begin() + static_cast<std::ptrdiff_t>(antes), app->cedencias.end()),
              (std::vector<bool>{true, false}));
}

TEST_F(SemLocaisDeTeste, FalhaAoIniciarSobeENaoRecuaAJanela)
{
    auto* app = janela();
    const fs::path raiz = vt_teste::nova_pasta("falha");
    ta::Locais l;
    l.pasta_programa = raiz / "programa";
    // Executable bit but no program inside: the system refuses to run it.
    escrever(l.pasta_programa / ta::_NOME_BIN, "isto nao e um programa\n", true);
    ta::_definir_locais_para_testes(l);
    const std::size_t antes = app->cedencias.size();
    EXPECT_THROW(ta::abrir_analisador(app), std::system_error);
    vt_app_teste::esvaziar_fila();
    // Nothing started: the window did not step back for it.
    EXPECT_EQ(app->cedencias.size(), antes);
}

TEST_F(SemLocaisDeTeste, SemProgramaAbreODownloadSobreAJanela)
{
    auto* app = janela();
    const fs::path raiz = vt_teste::nova_pasta("ausente");
    ta::Locais l;
    l.pasta_programa = raiz / "programa";
    l.instalado = raiz / "usuario" / ta::_NOME_BIN;
    ta::_definir_locais_para_testes(l);

    ta::abrir_analisador(app);
    ta::_DialogoDownload* dlg = nullptr;
    for (QWidget* w : app->findChildren<QWidget*>())
        if (auto* d = qobject_cast<ta::_DialogoDownload*>(w); d && d->isVisible()) dlg = d;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(vt_lancador_teste::Vista::pasta_csv(dlg), ta::_ler_pasta_csv());
    EXPECT_TRUE(dlg->isWindow());
    EXPECT_EQ(dlg->parentWidget(), app);
    QPointer<ta::_DialogoDownload> ref(dlg);
    dlg->close();  // the window's close button
    EXPECT_TRUE(esperar_ate([&] { return ref.isNull(); }, std::chrono::seconds(5)));
}

// A link opened from the window in full screen where the window could not
// come back from minimized by itself (Wayland): the window leaves full
// screen while the desktop's program for it is in front (a compositor may
// keep a full-screen window above every new one), and goes back to full
// screen when the person comes back to it; at once when no program takes
// the link. Elsewhere it minimizes.
TEST(AbrirParaOUsuario, ForaDaTelaCheiaNoWaylandAteAPessoaVoltar)
{
    namespace ut = veltramond::telas::comum::utils;
    struct Volta {
        ~Volta()
        {
            ut::_plataforma_para_testes.reset();
            QDesktopServices::unsetUrlHandler(QStringLiteral("vtlink"));
        }
    } volta;
    vt_teste::AppTelasFalso app;
    app.ativar_modo_tela_cheia();
    app.showFullScreen();
    app.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return app.isActiveWindow(); }));
    // The desktop's program for the link: it gets the address.
    QTextBrowser navegador;
    QDesktopServices::setUrlHandler(QStringLiteral("vtlink"), &navegador, "setSource");
    const QUrl pagina(QStringLiteral("vtlink:pagina"));

    ut::_plataforma_para_testes = QStringLiteral("wayland");
    ASSERT_TRUE(ut::abrir_para_o_usuario(pagina));
    EXPECT_EQ(navegador.source(), pagina);
    EXPECT_FALSE(app.isFullScreen()) << "kept above the program opened for the link";
    EXPECT_TRUE(app.isMaximized());
    EXPECT_FALSE(app.isMinimized()) << "minimized where nothing can bring it back";
    // That program has the keyboard; the window stays out of full screen
    // until the person comes back to it.
    QWidget outro;
    outro.resize(300, 200);
    outro.show();
    outro.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return outro.isActiveWindow() && !app.isActiveWindow(); }));
    EXPECT_FALSE(app.isFullScreen());
    app.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return app.isActiveWindow(); }));
    EXPECT_TRUE(esperar_ate("back in full screen", [&] { return app.isFullScreen(); }));
    // Once back, it is left alone: taken out of full screen some other way
    // and activated again, it stays as it is.
    app.showMaximized();
    outro.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return outro.isActiveWindow(); }));
    app.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return app.isActiveWindow(); }));
    EXPECT_FALSE(app.isFullScreen());
    app.showFullScreen();

    // No program for the link: back in full screen at once.
    EXPECT_FALSE(ut::abrir_para_o_usuario(QUrl(QStringLiteral("vtnenhum:pagina"))));
    EXPECT_TRUE(app.isFullScreen());

    // Where the window comes back from minimized by itself: minimized.
    ut::_plataforma_para_testes.reset();
    ASSERT_TRUE(ut::abrir_para_o_usuario(pagina));
    EXPECT_TRUE(app.isMinimized());
}

// The person comes back from the link's program to the window or to one of
// its boxes, wherever the link was pressed (the "Sobre" box holds the site's
// link, and a desktop gives the keyboard back to the last window of the
// program that had it, often that box): the window is full screen again.
// Moving between the window and its box before the program takes the
// keyboard is no coming back.
struct CasoVolta {
    const char* nome;
    bool link_na_caixa;
    bool volta_na_caixa;
};

class VoltaDoLink : public ::testing::TestWithParam<CasoVolta> {};

TEST_P(VoltaDoLink, TelaCheiaDeNovoQuandoOTecladoVoltaParaAJanelaOuSuaCaixa)
{
    namespace ut = veltramond::telas::comum::utils;
    const CasoVolta c = GetParam();
    struct Volta {
        ~Volta()
        {
            ut::_plataforma_para_testes.reset();
            QDesktopServices::unsetUrlHandler(QStringLiteral("vtlink"));
        }
    } volta;
    vt_teste::AppTelasFalso app;
    app.ativar_modo_tela_cheia();
    app.showFullScreen();
    QDialog caixa(&app);
    caixa.resize(300, 200);
    caixa.show();
    QWidget& onde_link = c.link_na_caixa ? static_cast<QWidget&>(caixa) : app;
    QWidget& onde_volta = c.volta_na_caixa ? static_cast<QWidget&>(caixa) : app;
    onde_link.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return onde_link.isActiveWindow(); }));
    QTextBrowser navegador;
    QDesktopServices::setUrlHandler(QStringLiteral("vtlink"), &navegador, "setSource");

    ut::_plataforma_para_testes = QStringLiteral("wayland");
    ASSERT_TRUE(ut::abrir_para_o_usuario(QUrl(QStringLiteral("vtlink:pagina"))));
    ASSERT_TRUE(app.isMaximized());
    // Still on the program: the window and its box take turns, the window
    // stays out of full screen.
    QWidget& outra_dela = c.link_na_caixa ? app : static_cast<QWidget&>(caixa);
    outra_dela.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return outra_dela.isActiveWindow(); }));
    onde_link.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return onde_link.isActiveWindow(); }));
    EXPECT_FALSE(app.isFullScreen()) << "back in full screen before the link's program had the keyboard";

    QWidget outro;
    outro.resize(300, 200);
    outro.show();
    outro.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return outro.isActiveWindow(); }));
    EXPECT_FALSE(app.isFullScreen());
    onde_volta.activateWindow();
    ASSERT_TRUE(esperar_ate([&] { return onde_volta.isActiveWindow(); }));
    EXPECT_TRUE(esperar_ate("back in full screen", [&] { return app.isFullScreen(); }));
}

INSTANTIATE_TEST_SUITE_P(LinkEVolta, VoltaDoLink,
                         ::testing::Values(CasoVolta{"LinkNaJanelaVoltaNaJanela", false, false},
                                           CasoVolta{"LinkNaJanelaVoltaNaCaixa", false, true},
                                           CasoVolta{"LinkNaCaixaVoltaNaJanela", true, false},
                                           CasoVolta{"LinkNaCaixaVoltaNaCaixa", true, true}),
                         [](const ::testing::TestParamInfo<CasoVolta>& i) { return std::string(i.param.nome); });
