#pragma once
// Memory the allocator keeps after a burst of work, handed back to the system.
#include <functional>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veltramond::base {

// glibc keeps what was freed in its arenas (one per thread that allocated)
// and in the gaps of the main heap. The trim walks every arena and takes from
// a few to tens of milliseconds on a loaded machine, so it runs on a thread
// of its own, after `antes` (what frees the memory to hand back). Called from
// destructors: a thread that cannot start only leaves the memory where it is.
inline void devolver_memoria_livre(std::function<void()> antes = {}) noexcept
{
    try {
        std::thread([antes = std::move(antes)] {
            if (antes) antes();
#if defined(__GLIBC__)
            ::malloc_trim(0);
#endif
        }).detach();
    } catch (...) {
    }
}

}  // namespace veltramond::base
