#include "telas/configuracoes/trabalho.h"

#include <condition_variable>
#include <mutex>

namespace veltramond::telas::configuracoes {
namespace {

struct ThreadsDeTrabalho {
    std::mutex mutex;
    std::condition_variable cv;
    int vivas = 0;
};

ThreadsDeTrabalho& threads_de_trabalho()
{
    // Never destroyed: a detached thread may end after static destruction began.
    static auto* t = new ThreadsDeTrabalho;
    return *t;
}

}  // namespace

namespace trabalho_interno {

void comecou()
{
    std::lock_guard trava(threads_de_trabalho().mutex);
    ++threads_de_trabalho().vivas;
}

void terminou()
{
    auto& t = threads_de_trabalho();
    {
        std::lock_guard trava(t.mutex);
        --t.vivas;
    }
    t.cv.notify_all();
}

}  // namespace trabalho_interno

bool _aguardar_threads_para_testes(std::chrono::milliseconds limite)
{
    auto& t = threads_de_trabalho();
    std::unique_lock trava(t.mutex);
    return t.cv.wait_for(trava, limite, [&t] { return t.vivas == 0; });
}

}  // namespace veltramond::telas::configuracoes
