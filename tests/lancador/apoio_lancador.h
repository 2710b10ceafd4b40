#pragma once
// One main window for the whole test program, and bounded waits that
// process events until a condition holds.

#include <QWidget>

#include "../app/app_de_teste.h"
#include "telas/comum/utils.h"
#include "telas/janela/veltramond_app.h"

namespace vt_lancador_teste {

inline veltramond::telas::janela::VeltramondApp* janela()
{
    static veltramond::telas::janela::VeltramondApp* app = [] {
        auto* a = vt_app_teste::abrir_app_de_teste();
        if (a == nullptr) return a;
        // The start-up's own last steps (focus back and always-on-top at 80 ms,
        // the consent notice at 250 ms) are timers the window armed when the
        // splash closed; a later timer of the same kind marks when they have
        // run, before any test.
        bool passou = false;
        veltramond::telas::comum::utils::after(a, 300, [&passou] { passou = true; });
        vt_app_teste::esperar_ate([&passou] { return passou; });
        return a;
    }();
    return app;
}

inline bool no_topo(QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

}  // namespace vt_lancador_teste
