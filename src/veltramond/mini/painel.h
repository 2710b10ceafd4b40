#pragma once
// The requests of a study editor's panel tabs (researchers, task sequences,
// participants, results), without widgets: what each tab reads, in which
// order, and what each of its buttons sends. Each runs on a worker thread
// and throws what the Mini request throws.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mini/cliente.h"

namespace veltramond::mini {

// One of the panel's lists ("pesquisadores", "participantes", "csvs",
// "experimentos").
Json ler_lista_painel(const std::string& slug, const std::string& chave, const std::string& recurso);

// The task-sequence tab: the sequences first, then the panel's experiments
// for the names the rows show. An experiment without id fails the whole tab
// (ErroMini, TipoErro::outro): a row could otherwise name the wrong one.
struct Sequencias {
    Json seqs;
    std::map<std::string, std::string> nomes;  // experiment id -> name
};
Sequencias ler_sequencias(const std::string& slug, const std::string& chave);

// The new-sequence form's choices, in the list's order: (id, label) of each
// experiment with an id; the label is its name when every experiment has an
// id, else the id itself.
std::vector<std::pair<std::string, std::string>> opcoes_experimentos(const Json& exps);

void adicionar_pesquisador(const std::string& slug, const std::string& chave, const std::string& nome,
                           const std::string& email, bool orientador);
void remover_pesquisador(const std::string& slug, const std::string& chave, const std::string& id);
void criar_sequencia(const std::string& slug, const std::string& chave, const std::string& nome,
                     const std::vector<std::string>& experimentos);
// Switches a sequence on or off (the Mini flips it).
void alternar_sequencia(const std::string& slug, const std::string& chave, const std::string& id);
void excluir_sequencia(const std::string& slug, const std::string& chave, const std::string& id);

}  // namespace veltramond::mini
