// The security card's place: the last card of the "Dados" column. The
// institution-key work builds its content here.
#include "telas/configuracoes/tela_tecnico.h"

namespace veltramond::telas {

void TelaTecnico::_montar_card_seguranca() {}

}  // namespace veltramond::telas
