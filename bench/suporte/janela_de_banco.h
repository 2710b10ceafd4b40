#pragma once
// The main window as the screen benchmarks open it: the home under `base`,
// the offscreen platform, the language files as installed (without them
// every text lookup would reload the language, which the program never
// does), the start-up run to its end, and a teacher in the classroom
// environment at 1920×1080. Built once per process.

#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QElapsedTimer>

#include "base/config_store.h"
#include "telas/janela/arranque_servicos.h"
#include "telas/janela/veltramond_app.h"

namespace vt_bench {

template <class Aplicacao = QApplication>
veltramond::telas::janela::VeltramondApp& janela_de_banco(const std::filesystem::path& base, char* programa,
                                                          bool mostrar)
{
    static int argc = 1;
    static char* argv[] = {programa, nullptr};
    static veltramond::telas::janela::VeltramondApp* a = [&] {
        ::setenv("HOME", (base / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (base / "home" / ".local" / "share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (base / "home" / ".config").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("APPDIR", VT_BIN_DIR, 1);
        new Aplicacao(argc, argv);
        veltramond::telas::janela::servicos::_modo_teste(true);
        veltramond::base::config_store::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
        auto* app = new veltramond::telas::janela::VeltramondApp();
        QElapsedTimer t;
        t.start();
        while (!(app->_arranque.pronto.load() && app->_splash_viva() == nullptr) && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        app->sessao()["perfil"] = "professor";
        app->sessao()["ambiente"] = "aula";
        app->sessao()["eh_responsavel"] = false;
        app->_sw = 1920;
        app->_sh = 1080;
        app->resize(1920, 1080);
        if (mostrar) app->show();
        return app;
    }();
    return *a;
}

}  // namespace vt_bench
