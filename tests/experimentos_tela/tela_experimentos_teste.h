/*
 * Gives tests a thin window onto the Experiments screen: a small value holding the screen's
 * pointer, whose calls go to the screen's own members, those kept with a leading underscore
 * appearing here without it. A test gets it from `ver`, reads state through accessors that return
 * references, and runs steps through templates that pass their arguments on unchanged. Nothing is
 * stored beside the pointer, so each read shows the screen as it is after the last step. The
 * publication status is reached one hop further, through the wrapper of the screen's publication
 * side. The ids kept per environment are static and need no screen.
 */
#pragma once
// What the Experiments screen's tests (and its benchmark, the staff
// screenshots and the damaged-file tests) read and drive of the screen beyond
// its public interface: its modes, open pop-ups and dialogs (null once
// closed), what it keeps of the list drawn, and the steps a click, a key or a
// delivery runs. `ver(tela).modo_lixeira()` reads the screen's own state, so
// a test checks what the screen holds, not a copy.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "publicacao_tela/publicacao_tela_teste.h"
#include "telas/experimentos/tela_experimentos.h"

namespace veltramond::telas::experimentos {

// An aggregate on purpose simple to copy: two wrappers made from the same pointer act on the same
// screen, and making one changes nothing in it.
struct TelaExperimentosTeste {
    // Borrowed, not owned: the screen must outlive the wrapper and every reference taken through
    // it. The non-static members dereference it without a check, so it must not be null.
    TelaExperimentos* t;

    // ---- state, pop-ups and dialogs -------------------------------------
    auto& modo_lixeira() const { return t->_modo_lixeira; }
    // `const` here covers the pointer, not the screen it points to, so the reference comes back
    // writable and a test can set a mode as well as read it.
    auto& modo_pendencias() const { return t->_modo_pendencias; }
    // Read it again after each step rather than keep its value: a copy taken while the pop-up was
    // open does not follow the screen when the pop-up closes.
    auto& overlay_opcoes() const { return t->_overlay_opcoes; }
    auto& bind_fora_opcoes() const { return t->_bind_fora_opcoes; }
    auto& sh() const { return t->_sh; }
    auto& font_item() const { return t->_font_item; }
    auto& font_botao() const { return t->_font_botao; }
    auto& btn_h() const { return t->_btn_h; }
    auto& piscar_job() const { return t->_piscar_job; }
    auto& piscar_estado() const { return t->_piscar_estado; }
    auto& pacotes_disponiveis() const { return t->_pacotes_disponiveis; }
    auto& resumo_expandido() const { return t->_resumo_expandido; }
    // Kept by its publication side.
    auto& status_pub() const { return ver(t->publicacao()).status_pub(); }
    // The inner `ver` makes a temporary wrapper that is gone once this returns, so what it hands
    // back has to refer to the publication side itself. An accessor there returning by value would
    // not compile here, as `auto&` binds no temporary.
    auto& status_pub_carregado() const { return ver(t->publicacao()).status_pub_carregado(); }
    auto& render_feito() const { return t->_render_feito; }
    auto& ids_render() const { return t->_ids_render; }
    auto& dlg_limpar() const { return t->_dlg_limpar; }
    auto& pop_dup() const { return t->_pop_dup; }
    auto& pop_dup_bind() const { return t->_pop_dup_bind; }
    auto& dlg_senha() const { return t->_dlg_senha; }
    auto& dlg_pacotes() const { return t->_dlg_pacotes; }
    auto& dlg_manual() const { return t->_dlg_manual; }
    // The dialog held at the moment; `dlg_aviso` further down is the call of the same stem, so the
    // two need different names.
    auto& dlg_aviso_atual() const { return t->_dlg_aviso_atual; }
    auto& n_novos_construcao() const { return t->_n_novos_construcao; }

    // ---- what a click, a key or a delivery runs -------------------------
    template <class... A>
    decltype(auto) voltar(A&&... a) const
    {
        // `std::forward` keeps an rvalue argument movable, and `decltype(auto)` keeps the exact
        // return type: a reference stays one, a value stays a value and void still compiles. The
        // forwarders below work in the same way.
        return t->_voltar(std::forward<A>(a)...);
    }
    // An argument left out is simply not in the pack, so a default declared on the screen's method
    // applies. A signature changed there needs no edit here, but breaks at the test's call.
    template <class... A>
    decltype(auto) renderizar_lista(A&&... a) const
    {
        return t->renderizar_lista(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) redesenhar_em_turnos(A&&... a) const
    {
        return t->redesenhar_em_turnos(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) toggle_resumo(A&&... a) const
    {
        return t->_toggle_resumo(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) toggle_lixeira(A&&... a) const
    {
        return t->_toggle_lixeira(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) excluir(A&&... a) const
    {
        return t->_excluir(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) restaurar(A&&... a) const
    {
        return t->_restaurar(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) excluir_permanente(A&&... a) const
    {
        return t->_excluir_permanente(std::forward<A>(a)...);
    }
    // Confirmation and emptying are forwarded apart, so a test can start either step by itself.
    template <class... A>
    decltype(auto) confirmar_limpar_lixeira(A&&... a) const
    {
        return t->_confirmar_limpar_lixeira(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) limpar_lixeira(A&&... a) const
    {
        return t->_limpar_lixeira(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) duplicar(A&&... a) const
    {
        return t->_duplicar(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) fechar_popover_duplicar(A&&... a) const
    {
        return t->_fechar_popover_duplicar(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) exportar(A&&... a) const
    {
        return t->_exportar(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) exportar_todos(A&&... a) const
    {
        return t->_exportar_todos(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) importar(A&&... a) const
    {
        return t->_importar(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) dlg_aviso(A&&... a) const
    {
        return t->_dlg_aviso(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) abrir_opcoes(A&&... a) const
    {
        return t->_abrir_opcoes(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) fechar_opcoes(A&&... a) const
    {
        return t->_fechar_opcoes(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) itens_opcoes(A&&... a) const
    {
        return t->_itens_opcoes(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) pre_teste(A&&... a) const
    {
        return t->_pre_teste(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) abrir_analisador(A&&... a) const
    {
        return t->_abrir_analisador(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) configuracoes(A&&... a) const
    {
        return t->_configuracoes(std::forward<A>(a)...);
    }
    // An ordinary call on the test's own thread: the handler has started and returned before the
    // next line of the test, with no event loop needed to bring it the result.
    template <class... A>
    decltype(auto) on_resultado_update(A&&... a) const
    {
        return t->_on_resultado_update(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) alterar_senha(A&&... a) const
    {
        return t->_alterar_senha(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) escolher_perfil_senha(A&&... a) const
    {
        return t->_escolher_perfil_senha(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) form_senha(A&&... a) const
    {
        return t->_form_senha(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) form_senha_responsavel(A&&... a) const
    {
        return t->_form_senha_responsavel(std::forward<A>(a)...);
    }
    // Spelled out instead of forwarded because a braced list gives a template pack no type to
    // deduce; with the parameter named, a test can write the packages in place.
    void on_resultado_pacotes(const std::vector<nlohmann::ordered_json>& pacotes) const
    {
        t->_on_resultado_pacotes(pacotes);
    }
    template <class... A>
    decltype(auto) mostrar_banner_pacotes(A&&... a) const
    {
        return t->_mostrar_banner_pacotes(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) abrir_dialog_pacotes(A&&... a) const
    {
        return t->_abrir_dialog_pacotes(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) importar_imagens(A&&... a) const
    {
        return t->_importar_imagens(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) abrir_manual(A&&... a) const
    {
        return t->_abrir_manual(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) iniciar_sync_e_badges(A&&... a) const
    {
        return t->iniciar_sync_e_badges(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) toggle_pendencias(A&&... a) const
    {
        return t->toggle_pendencias(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) on_sync_concluido(A&&... a) const
    {
        return t->_on_sync_concluido(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) verificar_resultado_sync(A&&... a) const
    {
        return t->verificar_resultado_sync(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) toggle_disponivel(A&&... a) const
    {
        return t->toggle_disponivel(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) toggle_travado(A&&... a) const
    {
        return t->toggle_travado(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) acao_publicacao(A&&... a) const
    {
        return t->_acao_publicacao(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) exibir_banner_sync(A&&... a) const
    {
        return t->exibir_banner_sync(std::forward<A>(a)...);
    }

    // ---- the ids listed at an environment's last visit ------------------
    static std::set<std::string> carregar_ids_conhecidos(const std::string& ambiente)
    {
        // Static, so a test can look at the ids before a screen exists or after it is gone. Being
        // a set, the result has no duplicates and comes in sorted order.
        return TelaExperimentos::_carregar_ids_conhecidos(ambiente);
    }
    static void salvar_ids_conhecidos(const std::string& ambiente, const std::set<std::string>& ids)
    {
        TelaExperimentos::_salvar_ids_conhecidos(ambiente, ids);
    }
};

// Sits in the screen's namespace so that a plain `ver(tela)` finds it by its argument, beside the
// overload for the publication side. `inline` lets several test sources include this header and
// still link.
inline TelaExperimentosTeste ver(TelaExperimentos* t) { return {t}; }

}  // namespace veltramond::telas::experimentos
