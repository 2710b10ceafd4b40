#include "analytics/enviador.h"

namespace veltramond::analytics::enviador {

void tentar_envio()
{
    // No backend client yet: the events stay queued for the real sender.
}

}  // namespace veltramond::analytics::enviador
