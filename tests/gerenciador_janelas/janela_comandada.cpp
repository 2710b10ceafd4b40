// The main window on the display its environment names (QT_QPA_PLATFORM),
// its start-up services counted instead of run, driven by lines on its
// standard input: for the walks under a desktop that a test cannot drive
// from outside, a Wayland compositor. Its settings are the ones in the home
// it is started in. One line back on standard output per command:
//   configuracoes  opens Settings                            -> "ok tecnico"
//   modo           presses Settings' mode button as a person
//                  does, until the program's mode turns over  -> "ok <mode>"
//   estado         the window as it stands, once what was
//                  queued has run and the display has answered
//                  what was sent                              -> "estado ..."
//   fim            closes the window and ends
// "pronto" once the window is past its splash, "erro <what>" when a command
// fails. The state line:
//   estado modo=<mode> estados=<cheia|maximizada|minimizada|normal>[,...]
//          quadro=<w>x<h> janela=<w>x<h> tela=<w>x<h> area=<x>,<y>,<w>x<h>
// the window's frame (what the toolkit draws, its own title bar included),
// the size the window and the screen in view are laid out for, and the work
// area of the window's screen.

#include <chrono>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "base/config_store.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"
#include "telas/janela/arranque_servicos.h"
#include "telas/janela/veltramond_app.h"

using veltramond::telas::janela::VeltramondApp;
using namespace std::chrono_literals;

namespace {

// Read and changed on the window's thread only.
QPointer<VeltramondApp> g_janela;

void responder(const std::string& linha)
{
    std::fputs((linha + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// What was queued so far has run, and what that queued in turn, a few
// rounds deep; then the display has answered every request sent.
bool assentar()
{
    for (int i = 0; i < 3; ++i) {
        auto chegou = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [chegou] { *chegou = true; }, Qt::QueuedConnection);
        if (!vt_teste::esperar_ate([chegou] { return *chegou; }, 10s)) return false;
    }
    QGuiApplication::sync();
    return true;
}

std::string texto(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

std::string estado(const VeltramondApp& app)
{
    QWindow* w = app.windowHandle();
    if (w == nullptr) return "erro no native window";
    const Qt::WindowStates e = w->windowStates();
    std::string estados;
    const auto juntar = [&](const char* s) { estados += (estados.empty() ? "" : ",") + std::string(s); };
    if (e & Qt::WindowFullScreen) juntar("cheia");
    if (e & Qt::WindowMaximized) juntar("maximizada");
    if (e & Qt::WindowMinimized) juntar("minimizada");
    if (estados.empty()) juntar("normal");
    const QRect area = w->screen() ? w->screen()->availableGeometry() : QRect();
    const QWidget* tela = app.frame_atual();
    return "estado modo=" + app.modo_atual() + " estados=" + estados + " quadro=" + texto(w->frameGeometry().size()) +
           " janela=" + texto(app.size()) + " tela=" + texto(tela ? tela->size() : QSize()) +
           " area=" + std::to_string(area.x()) + "," + std::to_string(area.y()) + "," + texto(area.size());
}

std::string executar(VeltramondApp& app, const std::string& comando)
{
    if (comando == "estado") return assentar() ? estado(app) : "erro the event queue did not drain";
    if (comando == "configuracoes") {
        app.navegar("tecnico");
        if (!vt_teste::esperar_ate([&] { return app.tela_atual() == "tecnico" && app.frame_atual() != nullptr; }, 20s))
            return "erro Settings did not open: the screen in view is " + app.tela_atual();
        return "ok " + app.tela_atual();
    }
    if (comando == "modo") {
        QWidget* botao = vt_teste::achar(app.frame_atual(), "btn_modo");
        if (botao == nullptr) return "erro no mode button on " + app.tela_atual();
        const std::string antes = app.modo_atual();
        // A press right after the button came into view or turned is taken
        // for the rest of the click before it, and not taken: pressed again,
        // as a person would, until the mode turns over.
        for (int vez = 0; vez < 10; ++vez) {
            if (auto r = vt_teste::premir(botao); !r) return std::string("erro ") + r.message();
            if (vt_teste::esperar_ate([&] { return app.modo_atual() != antes; }, 1s)) return "ok " + app.modo_atual();
        }
        return "erro the mode button did not turn the mode over from " + antes;
    }
    return "erro unknown command " + comando;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // Numbers in files keep a full stop, as the program's own start sets.
    std::setlocale(LC_NUMERIC, "C");
    veltramond::telas::janela::servicos::_modo_teste(true);
    veltramond::base::config_store::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
    g_janela = new VeltramondApp();
    if (!vt_teste::esperar_ate(
            [] { return g_janela && g_janela->_arranque.pronto.load() && g_janela->_splash_viva() == nullptr; },
            120s)) {
        responder("erro the window did not get past its splash");
        return 1;
    }
    // Lines are read on a thread of their own and handled on the window's,
    // one at a time: the test sends the next only after the answer. The
    // end of the input (the test gone) ends the program too.
    std::thread leitor([] {
        std::string linha;
        while (std::getline(std::cin, linha) && linha != "fim")
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [linha] { responder(g_janela ? executar(*g_janela, linha) : "erro the window is gone"); },
                Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    responder("pronto");
    const int rc = QCoreApplication::exec();
    leitor.join();
    delete g_janela.data();
    return rc;
}
