#pragma once
// The tests' view of the security card: its buttons and labels, the dialog
// of each kind now open, and the steps the tests start by hand.

#include <functional>
#include <string>

#include <QPointer>

#include "telas/seguranca/card_seguranca.h"

namespace veltramond::telas::seguranca {

struct CardSegurancaTeste {
    using C = CardSeguranca;

    static QLabel* lbl_cripto_status(C* c) { return c->_lbl_cripto_status; }
    static QLabel* lbl_zk_institucional(C* c) { return c->_lbl_zk_institucional; }
    static QPushButton* btn_cripto_gerar(C* c) { return c->_btn_cripto_gerar; }
    static QPushButton* btn_cripto_inserir(C* c) { return c->_btn_cripto_inserir; }
    static QPushButton* btn_cripto_janela(C* c) { return c->_btn_cripto_janela; }
    static int ciclos_vigia(const C* c) { return c->_ciclos_vigia; }

    static QPointer<JanelaChave>& dlg_gate(C* c) { return c->_dlg_gate; }
    static QPointer<JanelaChave>& dlg_codigo(C* c) { return c->_dlg_codigo; }
    static QPointer<JanelaChave>& dlg_confirmacao(C* c) { return c->_dlg_confirmacao; }
    static QPointer<JanelaChave>& dlg_janela(C* c) { return c->_dlg_janela; }

    static void cripto_gerar_prosseguir(C* c) { c->_cripto_gerar_prosseguir(); }
    static void cripto_janela_prosseguir(C* c, int horas = 4) { c->_cripto_janela_prosseguir(horas); }
    static void cripto_prompt_responsavel(C* c, std::function<void()> ao_autorizar)
    {
        c->_cripto_prompt_responsavel(std::move(ao_autorizar));
    }
    static void cripto_inserir_codigo(C* c) { c->_cripto_inserir_codigo(); }
};

}  // namespace veltramond::telas::seguranca
