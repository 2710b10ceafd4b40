#pragma once
// The Experiments screen's tests in the real main window: for what goes from
// this screen to another (a test session, the editor) and for the window's own
// keys over it.
#include <string>
#include <utility>

#include "../app/app_de_teste.h"
#include "fixture_tela_experimentos.h"
#include "telas/janela/arranque_servicos.h"
#include "telas/janela/veltramond_app.h"

namespace vt_exp_teste {

struct JanelaReal {
    using App = veltramond::telas::janela::VeltramondApp;
    static App* abrir()
    {
        // A chosen results folder: the first-run question about it, which the
        // window asks a moment after it starts, would otherwise come up over
        // whichever test runs then and hold the clicks.
        return vt_app_teste::abrir_app_de_teste({{"pasta_csv", vt_teste::nova_pasta("resultados").string()}});
    }
    // The window goes with its suite: one left open would go on filtering
    // every later window's events (its keep-on-top hook) in this process.
    static void fechar(App* app)
    {
        delete app;
        vt_app_teste::fechar_app_de_teste();
    }
    static std::pair<int, int> tamanho(const App* app) { return {app->_sw, app->_sh}; }
    static void redimensionar(App* app, int w, int h)
    {
        app->_sw = w;
        app->_sh = h;
    }
    static std::string rota(const App* app) { return app->_tela_atual; }
};

using TelaExp = TelaExpEm<JanelaReal>;

}  // namespace vt_exp_teste
