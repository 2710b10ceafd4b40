/*
 * Cards live in specs_ by position, with an index from id to position and button changes keyed by
 * card id and button key. mudar_botao finds the card through the index and stores only the fields
 * given. botao lays those over the card's own values on each call, so a change never edits specs_,
 * and repor replaces all three together.
 */
#include "telas/experimentos/lista_modelo.h"

#include <algorithm>

namespace veltramond::telas::experimentos {

ModeloLista::Anteriores ModeloLista::repor(std::vector<SpecCard> specs, std::optional<Indice> indice)
{
    Anteriores velhos{std::exchange(specs_, std::move(specs)), std::exchange(indice_, {})};
    if (indice) {
        indice_ = std::move(*indice);
    } else {
        // emplace keeps the first entry of a repeated id: ids A, B, A give A 0 and B 1.
        for (std::size_t i = 0; i < specs_.size(); ++i) indice_.emplace(specs_[i].exp_id, i);
    }
    // Changes are keyed by id, so an old one would otherwise show on a new card with the same id.
    trocas_.clear();
    return velhos;
}

std::optional<std::size_t> ModeloLista::posicao(const std::string& exp_id) const
{
    const auto it = indice_.find(exp_id);
    if (it == indice_.end()) return std::nullopt;
    return it->second;
}

bool ModeloLista::mudar_botao(const std::string& exp_id, const std::string& chave,
                              const std::optional<std::string>& texto, const std::optional<std::string>& fg,
                              const std::optional<std::string>& hover, std::function<void()> cb)
{
    const auto pos = posicao(exp_id);
    if (!pos) return false;
    const auto& botoes = specs_[*pos].botoes;
    if (std::none_of(botoes.begin(), botoes.end(), [&](const BotaoCard& b) { return b.chave == chave; })) return false;
    Troca& troca = trocas_[{exp_id, chave}];
    if (texto) troca.texto = texto;
    if (fg) troca.fg = fg;
    if (hover) troca.hover = hover;
    if (cb) troca.cb = std::move(cb);
    return true;
}

ModeloLista::Botao ModeloLista::botao(std::size_t i, std::size_t k) const
{
    const SpecCard& spec = specs_[i];
    const BotaoCard& b = spec.botoes[k];
    const Troca* troca = nullptr;
    if (!b.chave.empty())
        if (const auto it = trocas_.find({spec.exp_id, b.chave}); it != trocas_.end()) troca = &it->second;
    if (!troca) return {b.texto, b.fg, b.hover, b.cb};
    // Both arms are const lvalues, so the result refers into specs_ and trocas_ and must not
    // outlive a repor.
    return {troca->texto ? *troca->texto : b.texto, troca->fg ? *troca->fg : b.fg,
            troca->hover ? *troca->hover : b.hover, troca->cb ? troca->cb : b.cb};
}

}  // namespace veltramond::telas::experimentos
