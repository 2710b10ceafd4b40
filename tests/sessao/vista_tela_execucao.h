#pragma once
// The session screen's parts that its tests look at and press, while they
// stay private to the screen: `vista(tela).btns()[i]->click()`.

#include "telas/execucao/tela_execucao.h"

namespace veltramond::telas::execucao {

struct TelaExecucaoTeste {
    TelaExecucao& t;

    // The 3x3 grid's cells and the conditioned-reinforcer square's colours.
    auto& btns() { return t._btns; }
    auto& rc_cor_cel() { return t._rc_cor_cel; }
    // The text between phases, its answer box and its Continue.
    auto& overlay() { return t._overlay; }
    auto& caixa_resposta() { return t._caixa_resposta; }
    auto& btn_continuar() { return t._btn_continuar; }
    // The volume control.
    auto& vol_frame() { return t._vol_frame; }
    auto& btn_vol_mais() { return t._btn_vol_mais; }
    auto& btn_vol_menos() { return t._btn_vol_menos; }
    // The monitor panels of the staff's view.
    auto& mon() { return t._mon; }
    auto& painel_esq() { return t._painel_esq; }
    auto& cards_fase() { return t._cards_fase; }
    auto& lbl_mini() { return t._lbl_mini; }
    auto& mais1_pool() { return t._mais1_pool; }
    // Session inputs the ending reads.
    auto& pre_teste() { return t._pre_teste; }
    auto& inicio() { return t._inicio; }
};

inline TelaExecucaoTeste vista(TelaExecucao* t) { return {*t}; }

}  // namespace veltramond::telas::execucao
