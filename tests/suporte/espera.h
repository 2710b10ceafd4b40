#pragma once
// Waiting in tests, always with a bound: when the code under test stops
// answering, the test fails (naming what it waited for) instead of hanging.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <source_location>
#include <string_view>

#include <gtest/gtest.h>

namespace vt_teste {

// Long enough for a loaded two-core CI machine; a call that needs longer says so.
inline constexpr std::chrono::seconds ESPERA_MAXIMA{30};

// Until `condicao` holds, at most `limite`. On the thread of a Qt application
// it runs that thread's events between looks (deferred deletions included,
// which outside an event loop happen only when asked for); elsewhere it just
// looks again every `passo`. Fails with `o_que` and the caller's place.
::testing::AssertionResult esperar_ate(std::string_view o_que, const std::function<bool()>& condicao,
                                       std::chrono::milliseconds limite = ESPERA_MAXIMA,
                                       std::chrono::milliseconds passo = std::chrono::milliseconds(2),
                                       std::source_location onde = std::source_location::current());
// The same, for a condition that the caller's own message names.
inline ::testing::AssertionResult esperar_ate(const std::function<bool()>& condicao,
                                              std::chrono::milliseconds limite = ESPERA_MAXIMA,
                                              std::chrono::milliseconds passo = std::chrono::milliseconds(2),
                                              std::source_location onde = std::source_location::current())
{
    return esperar_ate({}, condicao, limite, passo, onde);
}

// A one-shot signal: one side releases it, the other waits for it.
class Sinal {
public:
    void soltar()
    {
        {
            std::lock_guard trava(m_);
            solto_ = true;
        }
        cv_.notify_all();
    }
    // True when released within `limite`.
    bool esperar(std::chrono::milliseconds limite = ESPERA_MAXIMA)
    {
        std::unique_lock trava(m_);
        return cv_.wait_for(trava, limite, [this] { return solto_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool solto_ = false;
};

}  // namespace vt_teste
