#pragma once
// A suite of one screen's tests sharing one stand-in window, opened once for
// the suite and shown, as the real window is for the program: a screen's
// widgets are visible and laid out only inside a shown window.

#include <gtest/gtest.h>

#include "suporte/app_telas_falso.h"

namespace vt_teste {

template <class Base = ::testing::Test>
class ComAppFalso : public Base {
protected:
    static inline AppTelasFalso* app = nullptr;

    static void SetUpTestSuite()
    {
        app = new AppTelasFalso;
        app->show();
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
};

}  // namespace vt_teste
