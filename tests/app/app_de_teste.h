#pragma once
// The main window for a suite of screen tests: start-up services counted
// instead of run, first-run notices already seen, past its splash.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apoio_app.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "telas/janela/veltramond_app.h"

namespace vt_app_teste {

// `ajustes` go into the settings with the notices, before the window exists
// (the small-screen notice stays as `ajustes` set it, when they do).
// With `ate_a_splash_sair` false it returns once the profile screen is built,
// the splash (and its leaving) still to come.
// Fails the calling test (and returns null) when the window never gets that far.
inline veltramond::telas::janela::VeltramondApp* abrir_app_de_teste(
    nlohmann::ordered_json ajustes = nlohmann::ordered_json::object(), bool ate_a_splash_sair = true)
{
    veltramond::telas::janela::servicos::_modo_teste(true);
    if (!ajustes.contains("aviso_resolucao_visto")) ajustes["aviso_resolucao_visto"] = true;
    ajustes["analytics_consent_shown"] = true;
    veltramond::base::config_store::atualizar(ajustes);
    auto* app = new veltramond::telas::janela::VeltramondApp();
    const bool pronta = esperar_ate([app, ate_a_splash_sair] {
        return app->_arranque.pronto.load() &&
               (ate_a_splash_sair ? app->_splash_viva() == nullptr : app->tela_atual() == "perfil");
    });
    EXPECT_TRUE(pronta) << "the main window did not get past its splash";
    return pronta ? app : nullptr;
}

inline void fechar_app_de_teste() { veltramond::telas::janela::servicos::_modo_teste(false); }

// A suite whose tests share one main window, opened once for the suite
// (`Base`: a fixture of the suite's own, derived from ::testing::Test). A
// suite that needs other settings opens it in a SetUpTestSuite of its own.
template <class Base = ::testing::Test>
class ComJanela : public Base {
protected:
    static inline veltramond::telas::janela::VeltramondApp* app = nullptr;

    static void SetUpTestSuite()
    {
        app = abrir_app_de_teste();
        ASSERT_TRUE(app);
    }
    // The window goes with its suite: one left open would go on filtering
    // every later window's events (its keep-on-top hook) in this process.
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
        fechar_app_de_teste();
    }
};

}  // namespace vt_app_teste
