#include "base/prioridade_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace veltramond::base {

void baixar_prioridade_thread_atual(int nice)
{
    // On Linux the nice value is per thread.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    const int atual = ::getpriority(PRIO_PROCESS, tid);
    if (atual < nice) ::setpriority(PRIO_PROCESS, tid, nice);
}

}  // namespace veltramond::base
