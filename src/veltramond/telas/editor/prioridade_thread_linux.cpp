#include "telas/editor/prioridade_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace veltramond::telas::editor {

void baixar_prioridade_thread_atual() {
    // On Linux the nice value is per thread. Five steps leave the worker a
    // third of the interface thread's weight: it still runs on a loaded
    // machine, but it no longer delays the interface thread's wake-ups.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    const int atual = ::getpriority(PRIO_PROCESS, tid);
    if (atual < 5) ::setpriority(PRIO_PROCESS, tid, 5);
}

}  // namespace veltramond::telas::editor
