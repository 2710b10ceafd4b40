#pragma once

// The nine analyses, for one record or averaged over a list: the numbers each
// chart draws, computed without any drawing so they can be tested and timed.
// In every average the first record of the list is the reference.

#include "core/dados.h"
#include "core/medidas.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analisador::core {

// One drawn line: its series position (colour and style), label and points.
struct LinhaSerie {
    std::size_t indice = 0;
    std::string rotulo;
    std::vector<double> x;
    std::vector<double> y;
};

// Response frequency over time (cumulative, or per second in "absoluta").
struct Frequencia {
    std::vector<LinhaSerie> linhas;
};
Frequencia analise_frequencia_individual(const DadosParticipante& d, std::string_view modo = "acumulada");
Frequencia analise_frequencia_media(const std::vector<DadosParticipante>& lista, std::string_view modo = "acumulada");

// One measure over time (LAG or U).
struct SerieTempo {
    std::optional<LinhaSerie> linha;  // absent: nothing to draw
    std::size_t n_series = 0;         // records that entered a mean
    bool alerta_u = false;            // warn that some ticks lack U
    std::int64_t n_figs_alerta = 0;
};
SerieTempo analise_lag_individual(const DadosParticipante& d);
SerieTempo analise_lag_media(const std::vector<DadosParticipante>& lista);
SerieTempo analise_u_individual(const DadosParticipante& d);
SerieTempo analise_u_media(const std::vector<DadosParticipante>& lista);

// Share of each figure's clicks in each phase, in percent.
struct Distribuicao {
    std::vector<std::int64_t> fases;
    std::vector<std::string> figuras;
    std::vector<std::vector<double>> alturas;  // [figure][phase]
};
Distribuicao analise_distribuicao_individual(const DadosParticipante& d);
Distribuicao analise_distribuicao_media(const std::vector<DadosParticipante>& lista);

// Mean transition matrix; throws std::runtime_error when the records do not
// have the same number of figures.
Matriz analise_transicoes_media(const std::vector<DadosParticipante>& lista,
                                std::optional<std::int64_t> fase = std::nullopt);

// Cumulative clicks within each phase, time from the phase's start.
struct PainelFase {
    std::int64_t fase = 0;
    std::vector<LinhaSerie> linhas;
};
std::vector<PainelFase> analise_acumulado_por_fase_individual(const DadosParticipante& d);
std::vector<PainelFase> analise_acumulado_por_fase_media(const std::vector<DadosParticipante>& lista);

// One value per phase of the (reference) record; NaN where there is none.
struct ValoresPorFase {
    std::vector<std::int64_t> fases;
    std::vector<double> valores;
};
ValoresPorFase analise_u_por_fase_individual(const DadosParticipante& d);
ValoresPorFase analise_u_por_fase_media(const std::vector<DadosParticipante>& lista);

// LAG and U on one time axis.
struct LagU {
    std::optional<LinhaSerie> lag;
    std::optional<LinhaSerie> u;
};
LagU analise_lag_u_individual(const DadosParticipante& d);
LagU analise_lag_u_media(const std::vector<DadosParticipante>& lista);

// Reinforcement rate and U per phase.
struct TaxaU {
    std::vector<std::int64_t> fases;
    std::vector<double> taxa;
    std::vector<double> u;
};
TaxaU analise_taxa_u_individual(const DadosParticipante& d);
TaxaU analise_taxa_u_media(const std::vector<DadosParticipante>& lista);

// Helpers the averages share with their one-record-at-a-time forms.

// Points of figures in one phase: time from the phase's start (seconds) and
// the clicks counted from it. A phase that comes back goes on from where its
// previous stretch stopped, so the time and clicks of the phases in between
// are not counted in it.
struct PontosFase {
    std::vector<double> xs;
    std::vector<std::vector<double>> ys;  // per requested figure
};
PontosFase _pontos_da_fase(const DadosParticipante& d, std::int64_t fase, const std::vector<std::string>& nomes);

// One figure's share (percent) of the clicks of one phase; tem_fase tells
// whether the record has that phase at all.
double _fatia_da_fase(const PorFase<TotaisFiguras>& cpf, std::int64_t fase, const std::string& nome, bool& tem_fase);

}  // namespace analisador::core
