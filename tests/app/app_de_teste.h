#pragma once
// The main window for a suite of screen tests: start-up services counted
// instead of run, first-run notices already seen, past its splash.

#include <gtest/gtest.h>

#include "apoio_app.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "telas/janela/veltramond_app.h"

namespace vt_app_teste {

// Fails the calling test (and returns null) when the window never gets past its splash.
inline veltramond::VeltramondApp* abrir_app_de_teste()
{
    veltramond::arranque::servicos::_modo_teste(true);
    veltramond::dados::config_store::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
    auto* app = new veltramond::VeltramondApp();
    const bool pronta = esperar_ate([app] { return app->_arranque.pronto.load() && app->_splash_viva() == nullptr; });
    EXPECT_TRUE(pronta) << "the main window did not get past its splash";
    return pronta ? app : nullptr;
}

inline void fechar_app_de_teste() { veltramond::arranque::servicos::_modo_teste(false); }

}  // namespace vt_app_teste
