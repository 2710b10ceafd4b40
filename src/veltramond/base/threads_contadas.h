#pragma once
// Detached threads that a module counts, so that its tests can wait (with a
// time limit) until every thread it started has ended, instead of sleeping.
// Keep one per module in an object that is never destroyed: a detached
// thread may end after static destruction began.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace veltramond::base {

namespace threads_contadas_interno {
inline std::atomic<int>& recusas()
{
    static std::atomic<int> n{0};
    return n;
}
// True (and one fewer left) while refusals are pending.
inline bool recusar()
{
    int n = recusas().load();
    while (n > 0 && !recusas().compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}
}  // namespace threads_contadas_interno

// Tests: the next `n` threads that any counted set starts are refused, as the
// system refuses one when it has none left to give.
inline void _recusar_threads_para_testes(int n) { threads_contadas_interno::recusas() = n; }

class ThreadsContadas {
public:
    // Runs `corpo` on a new detached thread, counted until it returns. When
    // no thread can be started, the count is undone and the error thrown.
    template <class F>
    void iniciar(F corpo)
    {
        contar(
            [](auto contado) {
                if (threads_contadas_interno::recusar())
                    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                std::thread(std::move(contado)).detach();
            },
            std::move(corpo));
    }

    // As iniciar, with the thread started by `lancar(funcao)`; the count ends
    // when `corpo` returns or throws.
    template <class Lancar, class F>
    void contar(Lancar lancar, F corpo)
    {
        comecou();
        try {
            lancar([this, corpo = std::move(corpo)]() mutable {
                struct Fim {
                    ThreadsContadas* t;
                    ~Fim() { t->terminou(); }
                } fim{this};
                corpo();
            });
        } catch (...) {
            terminou();
            throw;
        }
    }

    // How many are running now.
    int vivas()
    {
        std::lock_guard trava(mutex_);
        return vivas_;
    }

    // False when some were still running after `limite`.
    bool aguardar(std::chrono::milliseconds limite)
    {
        std::unique_lock trava(mutex_);
        return cv_.wait_for(trava, limite, [this] { return vivas_ == 0; });
    }

private:
    void comecou()
    {
        std::lock_guard trava(mutex_);
        ++vivas_;
    }
    void terminou()
    {
        {
            std::lock_guard trava(mutex_);
            --vivas_;
        }
        cv_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    int vivas_ = 0;
};

}  // namespace veltramond::base
