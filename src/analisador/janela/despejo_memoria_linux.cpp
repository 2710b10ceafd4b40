#include "janela/despejo_memoria.h"

#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace analisador::janela::despejo_memoria {

void aplicar()
{
#ifdef VT_DESENVOLVIMENTO
    const char* pedido = std::getenv("VELTRAMOND_CORE_DEV");
    if (pedido != nullptr && std::strcmp(pedido, "1") == 0) return;
#endif
    const rlimit nenhum{0, 0};
    ::setrlimit(RLIMIT_CORE, &nenhum);
    // Also for a core the system hands to a program (core_pattern "|..."),
    // which need not keep to the size limit.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace analisador::janela::despejo_memoria
