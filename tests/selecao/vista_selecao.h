#pragma once
// What the selection screen's tests run that no person's input gives at a
// chosen moment: the hover timer's look at the pointer.

#include "telas/selecao/tela_selecao.h"

namespace veltramond::telas::selecao {

struct TelaSelecaoTeste {
    static void conferir_ponteiro(TelaSelecao* t) { t->_poll_hover(); }
};

}  // namespace veltramond::telas::selecao
