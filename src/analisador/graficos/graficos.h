#pragma once

// The eighteen chart builders (nine analyses, each for one participant or
// averaged over a list) and the shared chart helpers. Every builder clears
// the figure it is given, draws the whole chart and returns the figure; it
// catches nothing. In an average the first record of the list is the
// reference (phases, phase marks, figures, title); an empty list is an error.

#include "core/analises.h"
#include "core/dados.h"
#include "graficos/figura.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analisador::graficos {

using core::DadosParticipante;
using ListaDados = std::vector<DadosParticipante>;

// Response frequency (modo "acumulada" or "absoluta"), per colour profile.
Figura* gerar_grafico_individual(const DadosParticipante& dados, Figura* fig, std::string_view modo = "acumulada",
                                 std::string_view perfil = "padrao");
Figura* gerar_grafico_media(const ListaDados& lista_dados, Figura* fig, std::string_view modo = "acumulada",
                            std::string_view perfil = "padrao");
// The same from an average already computed over `n` records (`modo` as
// it was computed with), `ref` being the first of them.
Figura* gerar_grafico_media(const DadosParticipante& ref, const core::Frequencia& media, std::size_t n, Figura* fig,
                            std::string_view modo = "acumulada", std::string_view perfil = "padrao");

// LAG presented over time.
Figura* gerar_grafico_lag_individual(const DadosParticipante& dados, Figura* fig);
Figura* gerar_grafico_lag_media(const ListaDados& lista_dados, Figura* fig);
// Each average also from its result already computed over `n` records, `ref`
// being the first of them: what the list form draws from the same numbers.
Figura* gerar_grafico_lag_media(const DadosParticipante& ref, const core::SerieTempo& s, std::size_t n, Figura* fig);

// U over time.
Figura* gerar_grafico_u_individual(const DadosParticipante& dados, Figura* fig);
Figura* gerar_grafico_u_media(const ListaDados& lista_dados, Figura* fig);
Figura* gerar_grafico_u_media(const DadosParticipante& ref, const core::SerieTempo& s, std::size_t n, Figura* fig);

// Share of responses per figure in each phase (stacked bars).
Figura* gerar_grafico_distribuicao_individual(const DadosParticipante& dados, Figura* fig,
                                              std::string_view perfil = "padrao");
Figura* gerar_grafico_distribuicao_media(const ListaDados& lista_dados, Figura* fig,
                                         std::string_view perfil = "padrao");
Figura* gerar_grafico_distribuicao_media(const DadosParticipante& ref, const core::Distribuicao& dist, std::size_t n,
                                         Figura* fig, std::string_view perfil = "padrao");

// Transition matrix as a heat map, whole session or one phase.
Figura* gerar_grafico_transicoes_individual(const DadosParticipante& dados, Figura* fig,
                                            std::optional<std::int64_t> fase = std::nullopt);
Figura* gerar_grafico_transicoes_media(const ListaDados& lista_dados, Figura* fig,
                                       std::optional<std::int64_t> fase = std::nullopt);
Figura* gerar_grafico_transicoes_media(const DadosParticipante& ref, const core::Matriz& m, std::size_t n, Figura* fig,
                                       std::optional<std::int64_t> fase = std::nullopt);

// Cumulative frequency within each phase, one subplot per phase.
Figura* gerar_grafico_acumulado_por_fase_individual(const DadosParticipante& dados, Figura* fig,
                                                    std::string_view perfil = "padrao");
Figura* gerar_grafico_acumulado_por_fase_media(const ListaDados& lista_dados, Figura* fig,
                                               std::string_view perfil = "padrao");
// The same from panels already averaged over `n` records, `ref` being the first.
Figura* gerar_grafico_acumulado_por_fase_media(const DadosParticipante& ref,
                                               const std::vector<core::PainelFase>& paineis, std::size_t n, Figura* fig,
                                               std::string_view perfil = "padrao");

// U per phase.
Figura* gerar_grafico_u_por_fase_individual(const DadosParticipante& dados, Figura* fig);
Figura* gerar_grafico_u_por_fase_media(const ListaDados& lista_dados, Figura* fig);
Figura* gerar_grafico_u_por_fase_media(const DadosParticipante& ref, const core::ValoresPorFase& v, std::size_t n,
                                       Figura* fig);

// LAG and U on twin axes.
Figura* gerar_grafico_lag_u_individual(const DadosParticipante& dados, Figura* fig);
Figura* gerar_grafico_lag_u_media(const ListaDados& lista_dados, Figura* fig);
Figura* gerar_grafico_lag_u_media(const DadosParticipante& ref, const core::LagU& s, std::size_t n, Figura* fig);

// Reinforcement rate and U per phase on twin axes.
Figura* gerar_grafico_taxa_u_individual(const DadosParticipante& dados, Figura* fig);
Figura* gerar_grafico_taxa_u_media(const ListaDados& lista_dados, Figura* fig);
Figura* gerar_grafico_taxa_u_media(const DadosParticipante& ref, const core::TaxaU& t, std::size_t n, Figura* fig);

// Shared helpers of the charts.
QCPAxisRect* _preparar_fig(Figura* fig);
void _estilizar_ax(QCPAxisRect* ax);
void _plotar_series(QCPAxisRect* ax, const std::vector<double>& tempo_min, const std::vector<std::string>& figuras,
                    const std::map<std::string, std::vector<double>>& cliques, std::string_view perfil = "padrao");
void _adicionar_fases(QCPAxisRect* ax, const std::vector<double>& tempo_min, const std::vector<std::int64_t>& fases,
                      const std::map<std::int64_t, std::string>& esquemas = {},
                      const std::map<std::int64_t, std::string>& ref_cond = {});
void _formatar_eixos(QCPAxisRect* ax, std::string_view ylabel = "Frequência acumulada de respostas");
void _titulo_acumulado(Figura* fig, const DadosParticipante& dados, std::string_view sujeito, std::int64_t n = 0,
                       std::string_view modo = "acumulada");
void _titulo_inferior(Figura* fig, std::string_view texto, double fontsize = 13);
void _legenda_inferior(Figura* fig, std::string_view sujeito, std::string_view titulo, std::string_view extra = "",
                       std::string_view eixo_x = "Tempo (minutos)");
void _alerta_u(QCPAxisRect* ax, std::int64_t n_figs_modal);

}  // namespace analisador::graficos
