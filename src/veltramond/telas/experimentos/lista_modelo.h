#pragma once
// The cards the Experiments list shows and the in-place changes of their
// buttons, without widgets: the list's view measures and draws from it only
// the cards in and near its viewport.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "telas/experimentos/tela_experimentos_modelo.h"

namespace veltramond::telas::experimentos {

class ModeloLista {
public:
    using Indice = std::map<std::string, std::size_t>;  // exp_id -> first position

    // A button's change in place, kept until the cards are replaced: a card
    // drawn again (scrolled back into view, a new width) is drawn with it.
    struct Troca {
        std::optional<std::string> texto, fg, hover;
        std::function<void()> cb;
    };
    // A button as it is drawn now: its card's, under its change.
    struct Botao {
        const std::string& texto;
        const std::string& fg;
        const std::string& hover;
        const std::function<void()>& cb;
    };
    // What a replacement hands back, for the caller to free where it suits.
    struct Anteriores {
        std::vector<SpecCard> specs;
        Indice indice;
    };

    // New cards, with their index when it was made as they were made
    // (otherwise made here); the changes of the old cards go.
    Anteriores repor(std::vector<SpecCard> specs, std::optional<Indice> indice = std::nullopt);

    const std::vector<SpecCard>& specs() const { return specs_; }
    std::size_t tamanho() const { return specs_.size(); }
    const SpecCard& card(std::size_t i) const { return specs_[i]; }
    std::optional<std::size_t> posicao(const std::string& exp_id) const;

    // Records a change of button `chave` of the card of `exp_id`, over any
    // earlier one (what is not given stays). False when no card has it.
    bool mudar_botao(const std::string& exp_id, const std::string& chave, const std::optional<std::string>& texto,
                     const std::optional<std::string>& fg, const std::optional<std::string>& hover,
                     std::function<void()> cb);
    // Button `k` of card `i`.
    Botao botao(std::size_t i, std::size_t k) const;

private:
    std::vector<SpecCard> specs_;
    Indice indice_;
    std::map<std::pair<std::string, std::string>, Troca> trocas_;
};

}  // namespace veltramond::telas::experimentos
