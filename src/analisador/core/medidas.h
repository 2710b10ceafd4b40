#pragma once

// Measures behind the charts: per-phase summaries, transitions, resampling on
// a grid of whole seconds, phase marks and the fixed chart texts. No drawing.

#include "core/dados.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace analisador::core {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A mapping keyed by phase number in the order of first appearance.
template <typename T>
using PorFase = std::vector<std::pair<std::int64_t, T>>;

template <typename T>
const T* buscar_fase(const PorFase<T>& m, std::int64_t fase)
{
    for (const auto& [f, v] : m)
        if (f == fase) return &v;
    return nullptr;
}

// Figure name to a total, in the order of the record's figures.
using TotaisFiguras = std::vector<std::pair<std::string, std::int64_t>>;

std::vector<std::int64_t> _fases_unicas(const DadosParticipante& d);
PorFase<TotaisFiguras> _cliques_por_fase(const DadosParticipante& d);
PorFase<double> _taxa_reforcos_por_fase(const DadosParticipante& d);
PorFase<std::optional<double>> _u_por_fase(const DadosParticipante& d);
PorFase<std::optional<double>> _lag_por_fase(const DadosParticipante& d);

// Indices of the ticks of each stretch (run of consecutive ticks) of a phase;
// only ticks that have a time.
std::vector<std::pair<std::size_t, std::size_t>> trechos_da_fase(const DadosParticipante& d, std::int64_t fase);

// n x n counts, row = figure responded on first, column = the next one.
struct Matriz {
    std::size_t n = 0;
    std::vector<double> v;  // row-major
    double& operator()(std::size_t r, std::size_t c) { return v[r * n + c]; }
    double operator()(std::size_t r, std::size_t c) const { return v[r * n + c]; }
};
Matriz _calcular_transicoes(const DadosParticipante& d, std::optional<std::int64_t> fase = std::nullopt);

// Sums and differences of counts and times that stop at the ends of the
// 64-bit range instead of wrapping: a file may hold any value in range
// (the reader clamps the rest to the ends), so a per-phase total of such
// values is the nearest end of the range, never a wrapped or undefined one.
std::int64_t soma_saturada(std::int64_t a, std::int64_t b);
std::int64_t diferenca_saturada(std::int64_t a, std::int64_t b);

// Increase of a cumulative series at tick t (the first tick counts in full),
// saturated as above.
std::int64_t incremento(const std::vector<std::int64_t>& serie, std::size_t t);

// numpy-style linear interpolation on the whole seconds 0..t_max, holding the
// first and last values outside the sample points.
std::vector<double> interpolar_grade(const std::vector<double>& xs, const std::vector<double>& ys, std::int64_t t_max);
// Throws GraficoGrandeDemais when `series` series on the grid 0..t_max pass
// PONTOS_MAXIMOS_GRAFICO; called before the grid is made.
void exigir_pontos(std::size_t series, std::int64_t t_max);
std::vector<double> em_minutos(const std::vector<std::int64_t>& tempo_s);
std::vector<double> grade_em_minutos(std::int64_t t_max);

// Cumulative counts to counts per tick: first value kept, then differences.
std::vector<double> _para_absoluta(const std::vector<double>& serie);
std::vector<double> _serie_com_nan(const std::vector<std::optional<double>>& valores);
std::vector<double> _serie_com_nan(const std::vector<std::optional<std::int64_t>>& valores);

bool _tem_lag(const DadosParticipante& d);
bool _tem_u(const DadosParticipante& d);
// U recomputed tick by tick from the cumulative clicks.
std::vector<std::optional<double>> u_recalculado(const DadosParticipante& d);

// Phase labels and change lines over a time axis in minutes.
struct RotuloFase {
    double x_mid = 0.0;
    std::int64_t fase = 0;
    std::string esquema;    // empty: no schedule name
    bool ref_cond = false;  // extinction phase with conditioned reinforcement on
};
struct MarcasFases {
    std::vector<RotuloFase> rotulos;
    std::vector<double> linhas;
};
MarcasFases calcular_marcas_fases(const std::vector<double>& tempo_min, const std::vector<std::int64_t>& fases,
                                  const std::map<std::int64_t, std::string>& esquemas,
                                  const std::map<std::int64_t, std::string>& ref_cond);

// Fixed chart texts.
bool modo_absoluto(std::string_view modo);
std::string _ylabel_freq(std::string_view modo);
std::string _esquemas_str(const std::map<std::int64_t, std::string>& esquemas);
std::string texto_titulo_acumulado(const DadosParticipante& d, std::string_view sujeito, std::int64_t n,
                                   std::string_view modo);
// The x field names the time axis; the per-phase charts pass their own axis.
std::string texto_legenda_inferior(std::string_view sujeito, std::string_view titulo, std::string_view extra = "",
                                   std::string_view eixo_x = "Tempo (minutos)");
std::string texto_alerta_u(std::int64_t n_figs_modal);
std::string texto_media_n(std::size_t n);  // "Média (N=n)"
std::string formatar_1f(double v);

}  // namespace analisador::core
