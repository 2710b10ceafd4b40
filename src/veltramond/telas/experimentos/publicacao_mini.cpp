// Sending experiments to the Mini's studies of this campus.
#include "telas/experimentos/publicacao_tela.h"

namespace veltramond::telas {

void PublicacaoTela::_carregar_mini_status() {}
void PublicacaoTela::_atualizar_btns_mini() {}
void PublicacaoTela::_confirmar_mini(const json&) {}
void PublicacaoTela::_reset_btn_mini(const json&) {}
void PublicacaoTela::_toggle_mini(const json&) {}
void PublicacaoTela::_erro_mini(const std::string&) {}

}  // namespace veltramond::telas
