#pragma once

// The U value: Shannon entropy of the clicks over the figures, divided by the
// largest entropy for that number of figures.

#include <optional>
#include <span>
#include <cstdint>

namespace analisador::core {

// Smallest total of responses for which U is computed.
int _min_resp_u(std::int64_t n_figs);

// U rounded to 4 decimals, or nothing when it is not defined.
std::optional<double> _calcular_u(std::span<const std::int64_t> cliques_lista, std::int64_t n_figs);
std::optional<double> _calcular_u(std::span<const double> cliques_lista, std::int64_t n_figs);

}  // namespace analisador::core
