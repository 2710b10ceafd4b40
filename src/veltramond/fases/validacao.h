#pragma once
// Checking every phase of an experiment before it is stored or pre-tested.
// Every problem becomes one translated message appended to `erros`.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::fases {

using json = nlohmann::ordered_json;

// Rules of each phase in list order, then same-named pictures across phases.
void _validar_fases(const json& fases, std::vector<std::string>& erros);

// The schedule's parameters of phase number `num_fase` (1-based).
void _validar_params(int num_fase, const std::string& esquema, const json& params, std::vector<std::string>& erros);

// Where a "Manter da fase anterior" phase at index `idx` takes its target
// from: the nearest earlier phase that has a target (LAG and EXT have none).
std::optional<int> _fase_de_onde_herda(int idx, const json& todas_fases);

// The target-figure choice of phase number `num`: a translated message, or none when valid.
std::optional<std::string> _validar_figura_alvo_fase(int num, const json& fase, const json& todas_fases);

// The messages as the error box shows them: "• " before each, one per line.
std::string texto_lista_erros(const std::vector<std::string>& erros);

}  // namespace veltramond::fases
