// The program's own dialogs stay above the main window on a real X server
// with no window manager, where nothing but the program keeps them there.
// The close question asked while the splash is still up must survive the
// moment the splash goes and the main window takes the focus back. Skipped
// only where Xvfb or xdotool are not installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "base/config_store.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using xr::caixa;
using xr::esperar;
using namespace std::chrono_literals;

constexpr QRgb CREME = 0xF8F4EC;     // the splash's face
constexpr QRgb ENCERRAR = 0x404040;  // the profile screen's quit button
constexpr QRgb SIM = 0x1565C0;       // the close question's Yes
constexpr QRgb NAO = 0x4D4D4D;       // and its No

class DialogosX : public xr::Passeio {};

// Lines of the window's focus step after the splash in the program's log.
std::size_t linhas_de_foco_no_log()
{
    veltramond::base::log_esvaziar();
    std::ifstream f(veltramond::base::PASTA_LOG() / "veltramond.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t n = 0;
    for (std::size_t i = 0; (i = log.find("[ARRANQUE] foco:", i)) != std::string::npos; ++i) ++n;
    return n;
}

TEST_F(DialogosX, PerguntaDeFecharFeitaNaSplashFicaAcimaDaJanela)
{
    ::setenv("APPIMAGE", (vt_teste::nova_pasta("app") / "Veltramond.AppImage").c_str(), 1);
    veltramond::base::_reiniciar_para_testes();
    const std::size_t focos_antes = linhas_de_foco_no_log();
    // No first-start question: the close question is the only dialog.
    ASSERT_NO_FATAL_FAILURE(
        comecar_veltramond("VT_PRIMEIRO_USO_TELA", QSize(1366, 768), {{"analytics_consent_shown", true}}));

    // The splash over the main window, whose quit button shows at the bottom
    // left: it is pressed while the splash is still there.
    const QRectF CANTO(0, 0.85, 0.25, 0.15);
    std::optional<QRect> encerrar;
    ASSERT_TRUE(esperar([&] { return (encerrar = caixa(tela(), ENCERRAR, CANTO, 1500)).has_value(); }, 40s, 10ms))
        << "no main window under the splash";
    ASSERT_TRUE(x_.clicar(encerrar->center()));
    std::optional<QRect> sim;
    ASSERT_TRUE(esperar([&] { return (sim = caixa(tela(), SIM, QRectF(0.2, 0.2, 0.6, 0.6), 300)).has_value(); }, 10s))
        << "no close question";
    const bool splash_ainda = caixa(tela("d_01_pergunta.png"), CREME, QRectF(0, 0, 1, 1), 20000).has_value();
    if (!splash_ainda)
        GTEST_SKIP() << "the splash was gone before the question came: too slow a machine to show the case";

    // The splash goes; the main window takes the focus back 80 ms later (its
    // log says when). The question must still be on top: a covered modal
    // question leaves the program deaf to every click.
    ASSERT_TRUE(esperar([&] { return !caixa(tela(), CREME, QRectF(0, 0, 1, 1), 20000); }, 20s)) << "the splash stayed";
    ASSERT_TRUE(vt_teste::esperar_ate(
        "the window's focus step after the splash", [&] { return linhas_de_foco_no_log() > focos_antes; }, 20s, 20ms));
    // An input handled after that step: whatever the step asked of the
    // display has reached it. The pointer moves over the question's text,
    // off its buttons, so that neither shows its hover colour; a window
    // covering the question is blocked by it and handles no move.
    const std::size_t antes = entradas().size();
    ASSERT_TRUE(x_.xdotool(
        {QStringLiteral("mousemove"), QString::number(sim->left()), QString::number(sim->top() - sim->height())}));
    const bool movimento = esperar_entrada(antes, "movimento").has_value();
    EXPECT_TRUE(caixa(tela("d_02_depois_da_splash.png"), SIM, QRectF(0.2, 0.2, 0.6, 0.6), 300))
        << "the main window covered the close question (see " << capturas_ << ")";
    ASSERT_TRUE(movimento) << "the move over the question was not handled";

    // It still takes its clicks: No (the grey button beside Yes) closes it
    // and the program goes on.
    std::optional<QRect> nao;
    for (const QRect& r : xr::pecas(tela(), NAO, QRectF(0.2, 0.2, 0.6, 0.6), 300))
        if (r.left() > sim->right() && std::abs(r.center().y() - sim->center().y()) < 5) nao = r;
    ASSERT_TRUE(nao) << "no No button";
    ASSERT_TRUE(x_.clicar(nao->center()));
    EXPECT_TRUE(esperar([&] { return !caixa(tela(), SIM, QRectF(0.2, 0.2, 0.6, 0.6), 300); }, 5s))
        << "the question did not take its click";
    EXPECT_EQ(app_.state(), QProcess::Running);
}

}  // namespace
