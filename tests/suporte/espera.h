#pragma once
// Waiting for another thread, always with a bound: when the code under test
// stops answering, the test fails instead of hanging.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vt_teste {

inline constexpr std::chrono::seconds ESPERA_MAXIMA{30};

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
