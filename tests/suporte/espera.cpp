/*
 * Polls a condition until it holds or the time runs out, keeping a Qt application's events moving
 * meanwhile, and turns a timeout into a failed assertion that names the caller's place.
 */
#include "suporte/espera.h"

#include <string>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace vt_teste {

::testing::AssertionResult esperar_ate(std::string_view o_que, const std::function<bool()>& condicao,
                                       std::chrono::milliseconds limite, std::chrono::milliseconds passo,
                                       std::source_location onde)
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        if (condicao()) return ::testing::AssertionSuccess();
        // Checked after the condition, so even a limit of zero looks once, and the last sleep is
        // followed by one more look.
        if (std::chrono::steady_clock::now() >= fim) break;
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::this_thread::sleep_for(passo);
    }
    std::string arquivo = onde.file_name();
    // "/x/tests/suporte/a.cpp" becomes "suporte/a.cpp"; 6 is the length of "tests/".
    if (const auto p = arquivo.rfind("tests/"); p != std::string::npos) arquivo.erase(0, p + 6);
    return ::testing::AssertionFailure() << "waited " << limite.count() << " ms for "
                                         << (o_que.empty() ? std::string_view("the condition") : o_que) << " ("
                                         << arquivo << ":" << onde.line() << "); it never held";
}

}  // namespace vt_teste
