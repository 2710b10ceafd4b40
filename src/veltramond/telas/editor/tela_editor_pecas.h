#pragma once
// The widgets of the editor module that the screen builds on.

#if __has_include("telas/editor/fase_frame.h")
#include "telas/editor/fase_frame.h"
#include "telas/editor/lista_fases.h"
#include "telas/editor/mini_grade.h"
#else
#include "telas/editor/tela_editor_provisorio_fases.h"
#endif

#if __has_include("telas/galerias/galeria_estimulos.h")
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/galeria_instrucoes.h"
#else
#include "telas/editor/tela_editor_provisorio_galerias.h"
#endif
