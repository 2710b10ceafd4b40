#pragma once
// A suite whose tests share one stand-in main window, shown, as the screens
// measure the window they are in.

#include <gtest/gtest.h>

#include "suporte/app_telas_falso.h"

namespace vt_selecao_teste {

class ComJanelaFalsa : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new vt_teste::AppTelasFalso();
        app->show();
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    static inline vt_teste::AppTelasFalso* app = nullptr;
};

}  // namespace vt_selecao_teste
