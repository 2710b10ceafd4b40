#pragma once
// Shared between the files of the update module only.

#include "atualizacao/instalador.h"

namespace veltramond::atualizacao::instalador::detalhe {

// The system's platform layer with any fields a test replaced.
Plataforma plataforma();

}  // namespace veltramond::atualizacao::instalador::detalhe
