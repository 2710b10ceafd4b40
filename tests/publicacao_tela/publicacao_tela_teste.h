#pragma once
// What the publication side's tests drive of it beyond its public interface:
// the publishing, status, popup and toggle steps a card's buttons run, the
// Mini's studies as last fetched and the statuses the cards are drawn from.
// `ver(pub).publicar(exp)` runs the side's own step, so a test checks what a
// click would do.
#include <utility>

#include "telas/experimentos/publicacao_tela.h"

namespace veltramond::telas::experimentos {

struct PublicacaoTelaTeste {
    PublicacaoTela* t;

    auto& mini_config() const { return t->_mini_config; }
    auto& status_pub() const { return t->_status_pub; }
    auto& status_pub_carregado() const { return t->_status_pub_carregado; }

    template <class... A>
    decltype(auto) iniciar_sync_e_badges(A&&... a) const
    {
        return t->iniciar_sync_e_badges(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) exibir_banner_sync(A&&... a) const
    {
        return t->exibir_banner_sync(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) verificar_resultado_sync(A&&... a) const
    {
        return t->verificar_resultado_sync(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) publicar(A&&... a) const
    {
        return t->publicar(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) publicar_exec(A&&... a) const
    {
        return t->_publicar_exec(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) atualizar_status_um(A&&... a) const
    {
        return t->_atualizar_status_um(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) toggle_pendencias(A&&... a) const
    {
        return t->toggle_pendencias(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) popup_publicacao(A&&... a) const
    {
        return t->_popup_publicacao(std::forward<A>(a)...);
    }
    template <class... A>
    decltype(auto) popup_estado_publicado(A&&... a) const
    {
        return t->_popup_estado_publicado(std::forward<A>(a)...);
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
};

inline PublicacaoTelaTeste ver(PublicacaoTela* p) { return {p}; }

}  // namespace veltramond::telas::experimentos
