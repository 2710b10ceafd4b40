#pragma once
// Detached threads that a module counts, so that its tests can wait (with a
// time limit) until every thread it started has ended, instead of sleeping.
// Keep one per module in an object that is never destroyed: a detached
// thread may end after static destruction began.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace veltramond::base {

class ThreadsContadas {
public:
    // Runs `corpo` on a new detached thread, counted until it returns. When
    // no thread can be started, the count is undone and the error thrown.
    template <class F>
    void iniciar(F corpo)
    {
        contar([](auto contado) { std::thread(std::move(contado)).detach(); }, std::move(corpo));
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
