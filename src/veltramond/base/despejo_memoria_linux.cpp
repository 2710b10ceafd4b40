#include "base/despejo_memoria.h"

#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace veltramond::base::despejo_memoria {

bool mantido(bool build_de_desenvolvimento, const char* pedido)
{
    return build_de_desenvolvimento && pedido != nullptr && std::strcmp(pedido, "1") == 0;
}

bool desligar()
{
    const rlimit nenhum{0, 0};
    const bool limite = ::setrlimit(RLIMIT_CORE, &nenhum) == 0;
    // Also for a core the system hands to a program (core_pattern "|..."),
    // which need not keep to the size limit.
    const bool marcado = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limite && marcado;
}

void aplicar()
{
#ifdef VT_DESENVOLVIMENTO
    constexpr bool desenvolvimento = true;
#else
    constexpr bool desenvolvimento = false;
#endif
    if (!mantido(desenvolvimento, std::getenv("VELTRAMOND_CORE_DEV"))) desligar();
}

}  // namespace veltramond::base::despejo_memoria
