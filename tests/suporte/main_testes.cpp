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
#include <QEventLoop>
#include <QTimer>

namespace {

// A test that ends the program (the window's own end asks the application to
// quit) leaves that request pending: no loop of the application runs in a
// test process to take it, and until one does every later modal loop (a
// dialog's exec, a file chooser) returns at once, as if refused. Taken after
// each test by a loop of the application's own that ends on its first turn.
class QuitPendente : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        bool rodou = false;
        {
            QEventLoop sonda;
            QTimer::singleShot(0, &sonda, [&] {
                rodou = true;
                sonda.exit(0);
            });
            if (sonda.exec() != -1 || rodou) return;
        }
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

}  // namespace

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuitPendente);
    const int rc = RUN_ALL_TESTS();
    vt_teste::apagar_home_temporaria();
    return rc;
}
