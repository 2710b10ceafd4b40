/*
 * Gives test code a thin handle on a live editor screen: a struct holding one raw pointer, made by
 * `ver()`, whose methods each pass straight through to a member of that screen. State and widgets
 * come back as references into the screen, values it works out come back as copies, and the steps
 * run directly on it. Nothing is cached, so a handle made before a click sees what the click
 * changed. The handle does not own the screen and must not be used once navigation has let it be
 * deleted.
 */
#pragma once
// What the editor's screen tests (and its benchmark and the staff screenshots)
// read and drive of the screen beyond what its public interface gives: its
// list of phases being edited, its covers and balloon, and the steps a click
// would run. `ver(tela).dados_fases()` reads the screen's own state, so a test
// checks what the screen holds, not a copy.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "telas/editor/tela_editor.h"

namespace veltramond::telas::editor {

// The methods are const because they leave only the pointer unchanged; the screen behind it can
// still be altered through them.
struct TelaEditorTeste {
    TelaEditor* t;

    // ---- state -----------------------------------------------------------
    auto& somente_leitura() const { return t->_somente_leitura; }
    auto& armazem() const { return t->_armazem; }
    // Zero-based: phase 1 is `dados_fases()[0]`. Being a reference, it shows later edits, but an
    // element reference kept across an add or remove may dangle.
    auto& dados_fases() const { return t->_dados_fases; }
    auto& fase_selecionada() const { return t->_fase_selecionada; }
    auto& form_fase() const { return t->_form_fase; }
    auto& galeria_instrucoes() const { return t->_galeria_instrucoes; }
    auto& galeria_entre() const { return t->_galeria_entre; }
    auto& var_tipo_entre() const { return t->_var_tipo_entre; }
    auto& rc_sons() const { return t->_rc_sons; }
    auto& rc_esquema() const { return t->_rc_esquema; }
    auto& rc_btns_sons() const { return t->_rc_btns_sons; }
    auto& box_erro_visivel() const { return t->_box_erro_visivel; }
    auto& saindo() const { return t->_saindo; }
    auto& balao() const { return t->_balao; }
    auto& balao_armado() const { return t->_balao_armado; }
    auto& etapas_ms() const { return t->_etapas_ms; }
    // Polled together with `overlay_carga()` when a test opens the editor: the form is ready only
    // when the cover is gone and this is false.
    bool fase_em_montagem() const { return t->_fase_em_montagem(); }
    std::optional<nlohmann::ordered_json> rc_atual() const { return t->_rc_atual(); }
    // A copy taken at the call, so call it again after each click to see the new options.
    nlohmann::ordered_json registro_atual() const { return t->_registro_atual(); }

    // ---- widgets, covers and dialogs ------------------------------------
    auto& lista_fases() const { return t->_lista_fases; }
    auto& tabs() const { return t->_tabs; }
    auto& btn_cancelar() const { return t->_btn_cancelar; }
    auto& btn_pre_teste() const { return t->_btn_pre_teste; }
    auto& btn_salvar() const { return t->_btn_salvar; }
    auto& btn_salvar_ficar() const { return t->_btn_salvar_ficar; }
    auto& lbl_salvo() const { return t->_lbl_salvo; }
    auto& box_erro() const { return t->_box_erro; }
    auto& overlay_carga() const { return t->_overlay_carga; }
    auto& overlay_saida() const { return t->_overlay_saida; }
    auto& overlay_galeria() const { return t->_overlay_galeria; }
    auto& cobertura_fase() const { return t->_cobertura_fase; }
    auto& dlg_sair() const { return t->_dlg_sair; }
    QWidget* aba(const char* chave) const { return t->_aba(chave); }
    QString titulo_aba_atual() const { return t->_titulo_aba_atual(); }

    // ---- what a click or a key runs -------------------------------------
    void mudar_para_fase(int idx, bool forcar = false) const { t->_mudar_para_fase(idx, forcar); }
    // The scheme menu test runs this before reading `dados_fases()`, so that the form's choice is
    // in the list.
    void salvar_fase_atual() const { t->_salvar_fase_atual(); }
    void adicionar_fase() const { t->_adicionar_fase(); }
    void remover_fase(int idx) const { t->_remover_fase(idx); }
    void mover_fase(int idx, int direcao) const { t->_mover_fase(idx, direcao); }
    bool gravar() const { return t->_gravar(); }
    void salvar() const { t->_salvar(); }
    void salvar_e_ficar() const { t->_salvar_e_ficar(); }
    void pre_teste() const { t->_pre_teste(); }
    void confirmar_cancelar() const { t->_confirmar_cancelar(); }
    void ao_mudar_tipo_entre(const std::string& valor) const { t->_ao_mudar_tipo_entre(valor); }
    void rc_alternar_som(int n) const { t->_rc_alternar_som(n); }
    void confirmar_em_balao(const std::string& mensagem, std::function<void()> ao_sim,
                            std::optional<std::pair<int, int>> faixa, std::function<void()> ao_fechar = {}) const
    {
        t->_confirmar_em_balao(mensagem, std::move(ao_sim), faixa, std::move(ao_fechar));
    }
    // `cor_sim` has no default on purpose: with one, a four-argument call would fit both overloads
    // and not compile.
    void confirmar_em_balao(const std::string& mensagem, std::function<void()> ao_sim,
                            std::optional<std::pair<int, int>> faixa, std::function<void()> ao_fechar,
                            const std::string& cor_sim) const
    {
        t->_confirmar_em_balao(mensagem, std::move(ao_sim), faixa, std::move(ao_fechar), cor_sim);
    }
    void fechar_balao() const { t->_fechar_balao(); }
    void clique_fora_do_balao(const QPoint& pos_global) const { t->_clique_fora_do_balao(pos_global); }
};

// Accepts null, but every method dereferences the pointer, so check the screen first.
inline TelaEditorTeste ver(TelaEditor* tela) { return TelaEditorTeste{tela}; }

}  // namespace veltramond::telas::editor
