#pragma once
// The Experiments screen's tests of the screen alone, in the stand-in window.
#include <string>
#include <utility>

#include "fixture_tela_experimentos.h"
#include "suporte/app_telas_falso.h"

namespace vt_exp_teste {

struct JanelaFalsa {
    using App = vt_teste::AppTelasFalso;
    static App* abrir()
    {
        auto* app = new App();
        app->show();
        return app;
    }
    static void fechar(App* app) { delete app; }
    static std::pair<int, int> tamanho(const App* app) { return {app->sw_, app->sh_}; }
    static void redimensionar(App* app, int w, int h)
    {
        app->sw_ = w;
        app->sh_ = h;
    }
    static std::string rota(const App* app) { return app->tela_atual(); }
};

// Named as the real window's fixture, so that a test file moves between the
// two by its include alone.
using TelaExp = TelaExpEm<JanelaFalsa>;

}  // namespace vt_exp_teste
