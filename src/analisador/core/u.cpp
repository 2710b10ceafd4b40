#include "core/u.h"

#include <cmath>

namespace analisador::core {

int _min_resp_u(std::int64_t n_figs)
{
    if (n_figs >= 7) return 50;
    if (n_figs >= 4) return 30;
    return 20;
}

namespace {

// Rounds to the nearest 0.0001; an exact tie of the decimal value goes to the
// even digit, as the round-half-even of the session program does.
double arredondar4(double v)
{
    const double escalado = v * 10000.0;
    const double r = std::nearbyint(escalado);  // default rounding mode: half to even
    return r / 10000.0;
}

template <typename T>
std::optional<double> calcular(std::span<const T> cliques, std::int64_t n_figs)
{
    double total = 0.0;
    for (const T v : cliques) total += static_cast<double>(v);
    if (n_figs < 2) return std::nullopt;
    if (total < _min_resp_u(n_figs)) return std::nullopt;
    double h = 0.0;
    for (const T v : cliques) {
        if (v > 0) {
            const double p = static_cast<double>(v) / total;
            h -= p * std::log2(p);
        }
    }
    return arredondar4(h / std::log2(static_cast<double>(n_figs)));
}

}  // namespace

std::optional<double> _calcular_u(std::span<const std::int64_t> cliques_lista, std::int64_t n_figs)
{
    return calcular(cliques_lista, n_figs);
}

std::optional<double> _calcular_u(std::span<const double> cliques_lista, std::int64_t n_figs)
{
    return calcular(cliques_lista, n_figs);
}

}  // namespace analisador::core
