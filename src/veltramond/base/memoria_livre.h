#pragma once
// Memory the allocator keeps after a burst of work, handed back to the system.
#include <chrono>
#include <functional>
#include <utility>

#include "base/threads_contadas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veltramond::base {

// The trims under way, never destroyed: one may end after static destruction began.
inline ThreadsContadas& devolucoes_de_memoria()
{
    static auto* t = new ThreadsContadas;
    return *t;
}

// glibc keeps what was freed in its arenas (one per thread that allocated)
// and in the gaps of the main heap. The trim walks every arena and takes from
// a few to tens of milliseconds on a loaded machine, so it runs on a thread
// of its own, after `antes` (what frees the memory to hand back). Called from
// destructors: a thread that cannot start only leaves the memory where it is.
inline void devolver_memoria_livre(std::function<void()> antes = {}) noexcept
{
    try {
        devolucoes_de_memoria().iniciar([antes = std::move(antes)] {
            if (antes) antes();
#if defined(__GLIBC__)
            ::malloc_trim(0);
#endif
        });
    } catch (...) {
    }
}

// Tests: false when a trim (and its `antes`) still runs after `limite`.
inline bool _aguardar_devolucoes_para_testes(std::chrono::milliseconds limite)
{
    return devolucoes_de_memoria().aguardar(limite);
}

}  // namespace veltramond::base
