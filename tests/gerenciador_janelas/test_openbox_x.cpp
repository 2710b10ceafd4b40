// The built program under a real window manager (Openbox, and its panel
// tint2 where installed) on a test's own Xvfb, driven with real X input.
// What is looked at is what the window manager itself sees: the stacking
// order of the root's children, override-redirect, WM_TRANSIENT_FOR,
// _NET_WM_STATE and the window with the keyboard. Full screen: the manager's
// own full-screen state of a managed window, covering the screen and the
// panel; the manager's keys do what the manager does, and the window comes
// back full screen with the session as it was; its boxes are modal dialogs
// of it, above it, with the keyboard, which comes back to the window each
// time one closes; a click on the window under a box leaves the keyboard
// with the box; a close request with a box open opens nothing more.
// Maximized: an ordinary managed window, never kept on top, with the same
// boxes.
// Another program's window (xmessage, where installed) lies behind.
// Skipped where Openbox, Xvfb or xdotool is not installed.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "dados/avisos_adiados.h"
#include "sob_openbox.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace {

namespace xr = vt_teste::x;
using xr::esperar;
using namespace std::chrono_literals;

constexpr QRgb CONTINUAR_EXP = 0x2E7D32;   // the Escape question's Continue
constexpr QRgb ENCERRAR = 0xB71C1C;        // its End
constexpr QRgb EMAIL = 0x1565C0;           // the saved-data box's e-mail button
constexpr QRgb CANCELAR_EMAIL = 0x595959;  // its e-mail form's Cancel (and its copy button)
constexpr QRgb OK_AZUL = 0x1B365D;         // a start-up notice's Continue

using xr::tem;

class GerenciadorX : public xr::SobOpenbox {
protected:
    // A box of the session's window: a modal dialog of it, above it.
    void caixa_da_sessao(std::uint32_t caixa, std::uint32_t janela, const char* qual)
    {
        EXPECT_EQ(x_.propriedade(caixa, "WM_TRANSIENT_FOR"), std::vector<std::string>{std::to_string(janela)})
            << qual << " is not a dialog of the session's window";
        EXPECT_TRUE(tem(x_.propriedade(caixa, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL")) << qual << " is not modal";
        EXPECT_TRUE(tem(x_.propriedade(caixa, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG")) << qual;
        EXPECT_GT(altura(caixa), altura(janela)) << qual << " is behind the session's window";
    }

    // A click on the session's window beside the box, and the manager's
    // close request to that window: the box stays above and no other opens.
    // (Alt+F4 is the manager's: it sends the box its close request, which
    // closes it as its own close button does.)
    void clique_e_fechar_nao_mudam(std::uint32_t caixa, std::uint32_t janela, const char* qual, QRgb cor, bool alt_f4)
    {
        const QRect g = x_.geometria(caixa);
        ASSERT_TRUE(clicar(QPoint(std::max(20, g.left() / 4), std::max(20, g.top() / 4))));
        ASSERT_TRUE(sincronizar(caixa));
        EXPECT_GT(altura(caixa), altura(janela)) << "a click on the session's window sent " << qual << " behind it";
        EXPECT_TRUE(esperar([&] { return x_.foco() == caixa; }, 10s))
            << "after a click on the session's window the keyboard is with " << x_.foco() << ", not " << qual;
        ASSERT_TRUE(x_.pedir_fechamento(janela));
        if (alt_f4) {
            ASSERT_TRUE(tecla("alt+F4"));
        }
        ASSERT_TRUE(sincronizar(caixa));
        EXPECT_EQ(nossas().size(), 2u) << "a close request with " << qual << " open opened another window";
        EXPECT_GT(altura(caixa), altura(janela));
        EXPECT_TRUE(xr::caixa(tela(), cor, regiao_de(caixa), 200)) << qual << " is not on the screen";
    }

    // Escape in the session: the question comes as a dialog of the session's
    // window (`pergunta`), a click beside it and close requests change
    // nothing, and its Continue closes it.
    void perguntar_e_continuar(std::uint32_t janela, const char* foto, bool alt_f4, std::uint32_t& pergunta)
    {
        ASSERT_TRUE(tecla("Escape"));
        const auto caixa = esperar_caixa(janela);
        ASSERT_TRUE(caixa) << "no Escape question";
        pergunta = *caixa;
        ASSERT_TRUE(esperar([&] { return xr::caixa(tela(), ENCERRAR, regiao_de(pergunta), 200).has_value(); }, 10s));
        caixa_da_sessao(pergunta, janela, "the Escape question");
        tela(foto);
        ASSERT_NO_FATAL_FAILURE(clique_e_fechar_nao_mudam(pergunta, janela, "the Escape question", ENCERRAR, alt_f4));
        const auto continuar = xr::caixa(tela(), CONTINUAR_EXP, regiao_de(pergunta), 200);
        ASSERT_TRUE(continuar);
        ASSERT_TRUE(clicar(continuar->center()));
        ASSERT_TRUE(esperar([&] { return nossas().size() == 1; }, 10s)) << "the question stayed";
    }
};

}  // namespace

TEST_F(GerenciadorX, TelaCheiaDoGerenciadorComAsCaixasAcimaEOTecladoDeVolta)
{
    ASSERT_NO_FATAL_FAILURE(comecar("tela_cheia"));
    ASSERT_NO_FATAL_FAILURE(ate_a_sessao());
    const std::uint32_t janela = principal();
    ASSERT_NE(janela, 0u);
    tela("wm_01_sessao_tela_cheia.png");

    // The manager's full-screen state of a managed window: covering the
    // screen, above the panel, not kept above other programs' windows.
    auto em_tela_cheia = [&](const char* quando) {
        EXPECT_FALSE(x_.sem_gerenciador(janela)) << quando << ": the window bypasses the window manager";
        const auto estado = x_.propriedade(janela, "_NET_WM_STATE");
        EXPECT_TRUE(tem(estado, "_NET_WM_STATE_FULLSCREEN")) << quando;
        EXPECT_FALSE(tem(estado, "_NET_WM_STATE_ABOVE")) << quando;
        EXPECT_TRUE(esperar([&] { return x_.geometria(janela) == QRect(QPoint(0, 0), x_.tamanho()); }, 10s)) << quando;
        EXPECT_TRUE(esperar([&] { return acima_de(janela).empty(); }, 10s)) << quando << ": " << acima_de(janela);
    };
    em_tela_cheia("at start");

    // Escape: the question, a dialog of the session above it, with the
    // keyboard; a click beside it leaves the keyboard with it. Continue gives
    // the keyboard back to the session, every time.
    const int vezes = std::max(1, qEnvironmentVariableIntValue("VT_GERENCIADOR_VEZES"));
    for (int vez = 0; vez < std::max(3, vezes); ++vez) {
        SCOPED_TRACE("close " + std::to_string(vez + 1));
        std::uint32_t pergunta = 0;
        ASSERT_NO_FATAL_FAILURE(
            perguntar_e_continuar(janela, vez == 0 ? "wm_02_pergunta.png" : nullptr, false, pergunta));
        EXPECT_TRUE(esperar([&] { return x_.foco() == janela; }, 10s))
            << "the keyboard did not come back to the session but went to " << x_.foco();
    }

    // The manager's keys: show the desktop, the window menu. The desktop's
    // answer is the desktop's; brought back, the window is full screen with
    // the session as it was, and Escape still reaches it.
    ASSERT_TRUE(tecla("super+d"));
    EXPECT_TRUE(esperar(
        [&] {
            return !acima_de(janela).empty() ||
                   !tem(x_.propriedade(janela, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN") || x_.foco() != janela;
        },
        10s));
    ASSERT_TRUE(x_.xdotool({QStringLiteral("windowactivate"), QString::number(janela)}));
    EXPECT_TRUE(esperar([&] { return x_.foco() == janela; }, 10s)) << "the window did not take the keyboard back";
    em_tela_cheia("after super+d");
    EXPECT_TRUE(esperar([&] { return sessao_na_tela(tela()); }, 10s)) << "the session is not as it was";
    ASSERT_TRUE(tecla("alt+space"));  // the manager's window menu
    ASSERT_TRUE(tecla("Escape"));     // closes it
    EXPECT_TRUE(esperar([&] { return x_.foco() == janela; }, 10s));
    em_tela_cheia("after alt+space");

    ASSERT_TRUE(tecla("Escape"));
    const auto outra = esperar_caixa(janela);
    ASSERT_TRUE(outra) << "Escape after the manager's keys did nothing";
    std::optional<QRect> encerrar;
    ASSERT_TRUE(
        esperar([&] { return (encerrar = xr::caixa(tela(), ENCERRAR, regiao_de(*outra), 200)).has_value(); }, 10s));

    // End: the saved-data box, the same way.
    ASSERT_TRUE(clicar(encerrar->center()));
    std::optional<std::uint32_t> salvo;
    ASSERT_TRUE(esperar(
        [&] {
            salvo.reset();
            const auto todas = nossas();
            for (const std::uint32_t w : todas)
                if (todas.size() == 2 && w != janela && w != *outra) salvo = w;
            return salvo && xr::caixa(tela(), EMAIL, regiao_de(*salvo), 200).has_value();
        },
        20s))
        << "no saved-data box";
    caixa_da_sessao(*salvo, janela, "the saved-data box");
    EXPECT_TRUE(esperar([&] { return x_.foco() == *salvo; }, 10s)) << "the saved-data box has no keyboard";
    tela("wm_03_dados_salvos.png");
    ASSERT_NO_FATAL_FAILURE(clique_e_fechar_nao_mudam(*salvo, janela, "the saved-data box", EMAIL, false));

    // Its e-mail form opens inside it and closes again: each time the box
    // grows or shrinks, it is centred on the window again.
    const auto centrada = [&](const char* quando) {
        const QRect quadro = x_.geometria(x_.topo_de(*salvo));  // with the manager's frame
        const QPoint centro = QRect(QPoint(0, 0), x_.tamanho()).center();
        // (the frame, the manager's title bar included, within 2 px)
        return esperar([&] { return (x_.geometria(x_.topo_de(*salvo)).center() - centro).manhattanLength() <= 2; }, 10s)
               << quando << ": the box's frame at " << quadro.x() << "," << quadro.y() << " " << quadro.width() << "x"
               << quadro.height();
    };
    EXPECT_TRUE(centrada("before its form opens"));
    {
        const int antes = x_.geometria(*salvo).height();
        const auto botao = xr::caixa(tela(), EMAIL, regiao_de(*salvo), 200);
        ASSERT_TRUE(botao);
        ASSERT_TRUE(clicar(botao->center()));
        ASSERT_TRUE(esperar([&] { return x_.geometria(*salvo).height() > antes; }, 10s))
            << "the e-mail form did not open";
        EXPECT_TRUE(centrada("with its e-mail form open"));
        tela("wm_03b_dados_salvos_email.png");
        // (the copy button above it has the same grey: the lowest patch)
        const auto cinzas = xr::pecas(tela(), CANCELAR_EMAIL, regiao_de(*salvo), 200);
        ASSERT_FALSE(cinzas.empty()) << "no Cancel in the e-mail form";
        ASSERT_TRUE(clicar(cinzas.back().center()));
        ASSERT_TRUE(esperar([&] { return x_.geometria(*salvo).height() == antes; }, 10s)) << "the e-mail form stayed";
        EXPECT_TRUE(centrada("with its e-mail form closed"));
        afastar_ponteiro();
    }

    // Out through its first button: the keyboard is the main window's again.
    const auto email = xr::caixa(tela(), EMAIL, regiao_de(*salvo), 200);
    ASSERT_TRUE(email);
    ASSERT_TRUE(clicar(QPoint(email->left() - 8 - email->width() / 2, email->center().y())));
    ASSERT_TRUE(esperar([&] { return nossas().size() == 1; }, 15s)) << "the saved-data box stayed";
    EXPECT_TRUE(esperar([&] { return x_.foco() == janela; }, 10s)) << "the keyboard did not come back";
    em_tela_cheia("after the saved-data box");
    tela("wm_04_de_volta.png");
}

TEST_F(GerenciadorX, MaximizadaEJanelaComumComAsMesmasCaixas)
{
    ASSERT_NO_FATAL_FAILURE(comecar("maximizado"));
    ASSERT_NO_FATAL_FAILURE(ate_a_sessao());
    const std::uint32_t janela = principal();
    ASSERT_NE(janela, 0u);
    tela("wm_05_sessao_maximizada.png");

    // Managed, maximized, not kept on top.
    EXPECT_FALSE(x_.sem_gerenciador(janela));
    const auto estado = x_.propriedade(janela, "_NET_WM_STATE");
    EXPECT_TRUE(tem(estado, "_NET_WM_STATE_MAXIMIZED_VERT") && tem(estado, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    EXPECT_FALSE(tem(estado, "_NET_WM_STATE_ABOVE"));

    std::uint32_t pergunta = 0;
    ASSERT_NO_FATAL_FAILURE(perguntar_e_continuar(janela, "wm_06_pergunta_maximizada.png", false, pergunta));
    ASSERT_TRUE(sincronizar(janela));
    // Still an ordinary window once the question has gone.
    EXPECT_FALSE(tem(x_.propriedade(janela, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"))
        << "maximized, the window was put on top";
}

// A second start while the first copy runs full screen: its "already open"
// notice comes in front of the full-screen window with the keyboard, though
// the person clicked on the first copy while the second waited its turn
// (the manager then holds a new window behind the one used last, unless
// that window asks for the front itself), and is not kept above other
// programs. Return puts it away and the second copy ends.
TEST_F(GerenciadorX, AvisoDeJaAbertoNaFrenteComOTeclado)
{
    ASSERT_NO_FATAL_FAILURE(comecar("tela_cheia"));
    ASSERT_TRUE(esperar_fim_do_arranque());
    const std::uint32_t janela = principal();
    ASSERT_NE(janela, 0u);
    ASSERT_TRUE(esperar([&] { return x_.foco() == janela; }, 20s)) << "the first copy never had the keyboard";
    QProcess segunda;
    segunda.setProcessEnvironment(ambiente_do_programa());
    segunda.setStandardOutputFile(QProcess::nullDevice());
    segunda.setStandardErrorFile(QProcess::nullDevice());
    segunda.start(QString::fromStdString((vt_teste::pasta_bin() / "Veltramond").string()), {});
    ASSERT_TRUE(segunda.waitForStarted(10000));
    struct Fim {
        QProcess& p;
        ~Fim() { xr::encerrar(p); }
    } fim{segunda};
    // Clicks on the first copy (on its empty bottom middle) while the
    // second waits its turn (a second and a half, the first copy being alive).
    const QPoint vazio(x_.tamanho().width() / 2, x_.tamanho().height() * 7 / 8);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(clicar(vazio));
        ASSERT_TRUE(sincronizar(janela));
    }
    std::optional<std::uint32_t> aviso;
    esperar(
        [&] {
            if (const auto w = x_.janelas_do_processo(segunda.processId()); !w.empty()) aviso = w.front();
            return aviso.has_value();
        },
        60s);
    ASSERT_TRUE(aviso) << "no notice from the second copy";
    tela("wm_ja_aberto.png");
    EXPECT_TRUE(esperar([&] { return x_.foco() == *aviso; }, 10s))
        << "the keyboard is with " << x_.foco() << ", not with the notice " << *aviso;
    EXPECT_GT(altura(*aviso), altura(janela)) << "the notice is behind the full-screen window";
    EXPECT_FALSE(tem(x_.propriedade(*aviso, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE")) << "kept above other programs";
    ASSERT_TRUE(tecla("Return"));
    EXPECT_TRUE(segunda.waitForFinished(20000)) << "Return did not put the notice away";
    EXPECT_EQ(segunda.exitCode(), 0);
}

namespace {

// A folder name of the length a lab's shared drive gives.
const std::string PASTA_LONGA =
    "/srv/laboratorio/Compartilhado/Grupo_de_Analise_Experimental_do_Comportamento/Coletas_2026_segundo_semestre/"
    "Turma_B_noturno/Resultados_Veltramond";

const char* idioma_pedido()
{
    const char* i = std::getenv("VT_GERENCIADOR_IDIOMA");
    return i && *i ? i : "pt";
}

}  // namespace

// The notice a termination signal kept for the next start (the results
// folder asked for refused the session's file): at that start it is a modal
// dialog of the window, centred on it, on the screen, with the keyboard;
// Return, Escape and Enter leave it standing, as in every box answered by its
// buttons; its Continue gives the keyboard back to the window. Maximized,
// where the window's centre is not the screen's. VT_GERENCIADOR_IDIOMA
// (pt, en, es) walks it in another language by hand.
TEST_F(GerenciadorX, AvisoAdiadoNaJanelaComOTecladoQueVoltaAoFechar)
{
    namespace av = veltramond::dados::avisos_adiados;
    av::guardar({"20260301_101500", "execucao.motivo_somente_leitura", PASTA_LONGA,
                 veltramond::base::texto_caminho(veltramond::base::PASTA_LOCAL() / "recuperacao")});
    ASSERT_NO_FATAL_FAILURE(comecar("maximizado", xr::tamanho_pedido("VT_GERENCIADOR_TELA", QSize(1920, 1080)),
                                    {{"idioma", idioma_pedido()}}));
    ASSERT_TRUE(esperar_fim_do_arranque());
    ASSERT_TRUE(esperar([&] { return principal() != 0; }, 20s));
    const std::uint32_t janela = principal();
    const auto aviso = esperar_caixa(janela);
    ASSERT_TRUE(aviso) << "no notice at the start";
    ASSERT_TRUE(esperar_cor(OK_AZUL, regiao_de(*aviso), 10s, 600)) << "the notice shows no Continue";
    caixa_da_sessao(*aviso, janela, "the notice");
    EXPECT_TRUE(esperar([&] { return x_.foco() == *aviso; }, 10s)) << "the keyboard is with " << x_.foco();
    const auto centrada = [&] {
        const QPoint da_janela = x_.geometria(x_.topo_de(janela)).center();
        // (within half the title bar, which the manager adds after the box has placed itself)
        return esperar([&] { return (x_.geometria(x_.topo_de(*aviso)).center() - da_janela).manhattanLength() <= 16; },
                       10s);
    };
    EXPECT_TRUE(centrada()) << "the notice's frame at " << x_.geometria(x_.topo_de(*aviso)).x() << ","
                            << x_.geometria(x_.topo_de(*aviso)).y() << ", its window's at "
                            << x_.geometria(x_.topo_de(janela)).x() << "," << x_.geometria(x_.topo_de(janela)).y();
    EXPECT_TRUE(QRect(QPoint(0, 0), x_.tamanho()).contains(x_.geometria(x_.topo_de(*aviso))))
        << "the notice goes off the screen";
    afastar_ponteiro();
    tela((std::string("wm_aviso_adiado_") + idioma_pedido() + ".png").c_str());

    for (const char* tecla_ : {"Return", "Escape", "KP_Enter"}) {
        SCOPED_TRACE(tecla_);
        ASSERT_TRUE(tecla(tecla_));
        ASSERT_NO_FATAL_FAILURE(sincronizar(*aviso));
        EXPECT_EQ(nossas().size(), 2u) << "a key put the notice away";
        EXPECT_EQ(x_.foco(), *aviso);
    }
    const auto continuar = xr::caixa(tela(), OK_AZUL, regiao_de(*aviso), 600);
    ASSERT_TRUE(continuar);
    ASSERT_TRUE(clicar(continuar->center()));
    ASSERT_TRUE(esperar([&] { return nossas().size() == 1; }, 10s)) << "Continue did not close the notice";
    EXPECT_TRUE(esperar([&] { return x_.foco() == janela; }, 10s))
        << "the keyboard did not come back to the window but went to " << x_.foco();
}
