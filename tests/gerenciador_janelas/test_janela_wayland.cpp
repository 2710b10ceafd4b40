// The main window's mode switches as a native Wayland client of mutter, from
// Settings' mode button, in both orders and at both sizes: after each the
// window is in its mode, its frame (the toolkit's own title bar included)
// covers the monitor in full screen and fills the work area, no larger,
// when maximized, and the window and the screen in view are laid out for
// the window's size. mutter answers the first switch from full screen to
// maximized with a maximized state and no size ("choose your own"), the
// later ones with the work area's size.
// Skipped where mutter, dbus-daemon or qt6-wayland is not installed.
#include <ostream>
#include <string>

#include <QRect>
#include <QSize>
#include <gtest/gtest.h>

#include "sob_mutter.h"

namespace {

namespace wl = vt_teste::wayland;
using namespace std::chrono_literals;
using wl::texto;

struct Caso {
    QSize tamanho;
    const char* inicio;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << texto(c.tamanho) << " from " << c.inicio; }

class TrocaWayland : public wl::SobMutter, public ::testing::WithParamInterface<Caso> {
protected:
    // The window in `modo` as mutter has it, its frame on the monitor and its
    // layout at its size, waited for (the compositor's answer comes a moment
    // after the switch; a loaded machine's moment included).
    void conferir(const std::string& modo, const std::string& passo)
    {
        SCOPED_TRACE(passo);
        const bool cheia = modo == "tela_cheia";
        const QRect monitor(QPoint(0, 0), tamanho_);
        std::optional<wl::Janela> j;
        std::string visto = "(no answer)";
        const auto certa = [&] {
            j = janela();
            if (!j) return false;
            visto = "mode " + j->modo + ", states " + j->estados + ", frame " + texto(j->quadro) + ", window " +
                    texto(j->janela) + ", screen in view " + texto(j->tela) + ", work area " + texto(j->area.size()) +
                    " at " + std::to_string(j->area.x()) + "," + std::to_string(j->area.y());
            const bool no_modo = j->modo == modo && (cheia ? j->estados == "cheia" : j->estados == "maximizada");
            const bool no_lugar = cheia
                                      ? j->quadro == tamanho_ && j->janela == tamanho_
                                      : !j->area.isEmpty() && monitor.contains(j->area) && j->quadro == j->area.size();
            return no_modo && no_lugar && j->tela == j->janela && j->janela.width() <= j->quadro.width() &&
                   j->janela.height() <= j->quadro.height();
        };
        EXPECT_TRUE(vt_teste::x::esperar(certa, 20s, 100ms))
            << "the window is not " << (cheia ? "full screen over the monitor" : "maximized in the work area")
            << " (monitor " << texto(tamanho_) << "): " << visto;
    }
};

// Settings' mode button four times from either mode, full screen and
// maximized alternating, each switch from the other mode: the window fits
// after each, the first switch to maximized included.
TEST_P(TrocaWayland, CadaTrocaCabeNoMonitor)
{
    std::string modo = GetParam().inicio;
    ASSERT_NO_FATAL_FAILURE(comecar(modo.c_str(), GetParam().tamanho));
    std::string cadeia = modo;
    ASSERT_NO_FATAL_FAILURE(conferir(modo, cadeia + ", at the start"));
    ASSERT_EQ(pedir("configuracoes").value_or("(no answer)"), "ok tecnico");
    ASSERT_NO_FATAL_FAILURE(conferir(modo, cadeia + ", Settings"));
    for (int i = 0; i < 4; ++i) {
        modo = modo == "tela_cheia" ? "maximizado" : "tela_cheia";
        cadeia += " > " + modo;
        ASSERT_EQ(pedir("modo").value_or("(no answer)"), "ok " + modo) << cadeia;
        conferir(modo, cadeia);
    }
}

INSTANTIATE_TEST_SUITE_P(Ordens, TrocaWayland,
                         ::testing::Values(Caso{QSize(1920, 1080), "tela_cheia"}, Caso{QSize(1366, 768), "tela_cheia"},
                                           Caso{QSize(1920, 1080), "maximizado"}),
                         [](const auto& i) { return texto(i.param.tamanho) + "_" + i.param.inicio; });

}  // namespace
