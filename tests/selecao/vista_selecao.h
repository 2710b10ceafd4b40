#pragma once
// The selection screen's commands that its tests run without the widget
// that gives them (a disabled button, the hover timer).

#include "telas/selecao/tela_selecao.h"

namespace veltramond::telas::selecao {

struct TelaSelecaoTeste {
    static void iniciar(TelaSelecao* t) { t->_iniciar(); }
    static void conferir_ponteiro(TelaSelecao* t) { t->_poll_hover(); }
};

}  // namespace veltramond::telas::selecao
