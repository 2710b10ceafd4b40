#pragma once
// The widgets of the editor module that the screen builds on.

#include "telas/editor/fase_frame.h"
#include "telas/editor/lista_fases.h"
#include "telas/editor/mini_grade.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "telas/galerias/nucleo.h"

namespace veltramond::telas::editor {
using galerias::GaleriaEstimulos;
using galerias::GaleriaInstrucoes;
}  // namespace veltramond::telas::editor
