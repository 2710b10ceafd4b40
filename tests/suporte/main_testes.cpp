// Test entry: isolates every test process in a temporary home before any
// code under test reads its folders.
#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VT_TESTE_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
    vt_teste::preparar_ambiente_de_teste();
    // Test discovery runs the test programs at build time, where no display
    // may exist: widget tests always use the offscreen platform unless told otherwise.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VT_TESTE_GUI
    QApplication app(argc, argv);
    // A blinking text cursor would make two screenshots of one screen differ.
    if (qEnvironmentVariableIsSet("VT_CAPTURAS")) QApplication::setCursorFlashTime(0);
#else
    QCoreApplication app(argc, argv);
#endif
    const int rc = RUN_ALL_TESTS();
    vt_teste::apagar_home_temporaria();
    return rc;
}
