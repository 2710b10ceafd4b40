#include "sync/publicador.h"

namespace veltramond::sync::publicador {

bool atualizar_travado_index(const std::string&, const std::string&, bool)
{
    return false;  // no sync client yet: not reachable
}

}  // namespace veltramond::sync::publicador
