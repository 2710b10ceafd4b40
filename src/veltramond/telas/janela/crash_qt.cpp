/*
 * Catches what escapes a Qt event handler or a wrapped callback and reports it through relatar(),
 * which hands it to the main window when one exists and to the crash recorder otherwise.
 */
#include "telas/janela/crash_qt.h"

#include "analytics/crash.h"
#include "telas/janela/veltramond_app.h"

namespace veltramond::telas::janela::crash {

namespace {

// Must run inside a catch block: the bare throw raises the current exception again to read its
// type, and with none in flight it would end the program.
void relatar()
{
    std::string tipo = "Unknown";
    std::string valor;
    try {
        throw;
    } catch (const std::exception& e) {
        tipo = analytics::crash::nome_tipo(e);
        valor = e.what();
    } catch (...) {
    }
    // The main window is the handler when it exists.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* app = qobject_cast<VeltramondApp*>(w)) {
            app->report_callback_exception(tipo, valor, {});
            return;
        }
    }
    analytics::crash::_registrar_crash(tipo, valor, analytics::crash::pilha_do_ultimo_lancamento());
}

}  // namespace

AplicacaoVeltramond::AplicacaoVeltramond(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplicacaoVeltramond::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (...) {
        // A failure while reporting is dropped, so it cannot escape into the event loop.
        try {
            relatar();
        } catch (...) {
        }
        return false;
    }
}

bool proteger_callback(const std::function<void()>& callback)
{
    try {
        callback();
        return true;
    } catch (...) {
        try {
            relatar();
        } catch (...) {
        }
        return false;
    }
}

}  // namespace veltramond::telas::janela::crash

#include "moc_crash_qt.cpp"
