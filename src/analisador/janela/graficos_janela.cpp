/*
 * Connects the window to the chart builders by name. A lookup returns a function with one common
 * signature, and that function unwraps the data variant, fills in the options its builder takes
 * and calls it. Data of the wrong kind raises an exception before the builder runs. The margin
 * functions at the end translate between the window's margins type and the chart module's subplot
 * parameters.
 */
#include "janela/graficos_janela.h"

#include "graficos/graficos.h"

#include <map>
#include <stdexcept>

namespace analisador::janela {

namespace {

namespace g = analisador::graficos;
using Lista = std::vector<core::DadosParticipante>;

// The result refers into `d` itself, so it lives only as long as `d`. Because it is evaluated as
// an argument, a mismatch throws before the builder is entered and leaves the figure as it was.
const core::DadosParticipante& um(const DadosGrafico& d)
{
    if (const auto* r = std::get_if<core::DadosParticipante>(&d)) return *r;
    throw std::invalid_argument("este gráfico é de um participante só");
}

// Checks the kind of data, not its length: an empty list passes through, so callers must supply a
// non-empty one.
const Lista& lista(const DadosGrafico& d)
{
    if (const auto* l = std::get_if<Lista>(&d)) return *l;
    throw std::invalid_argument("este gráfico é de uma lista de participantes");
}

// An option left unset reaches the builder as this default text, so "acumulada" and an absent mode
// draw the same chart.
std::string modo(const OpcoesGrafico& o) { return o.modo.value_or("acumulada"); }
std::string perfil(const OpcoesGrafico& o) { return o.perfil.value_or("padrao"); }

// The map is built on the first call and never changed afterwards. Names ending in _individual
// unwrap their data with um() and those ending in _media with lista(); a new entry must pair them
// the same way, or each call with its proper data throws. Only the first two entries read the
// mode; entries that take an unnamed options parameter ignore both options. The keys are plain
// text, so a misspelt one compiles and shows up only as a failed lookup.
const std::map<std::string, Construtor>& tabela()
{
    static const std::map<std::string, Construtor> t{
        {"gerar_grafico_individual",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico& o) {
             g::gerar_grafico_individual(um(d), f, modo(o), perfil(o));
         }},
        {"gerar_grafico_media",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico& o) {
             g::gerar_grafico_media(lista(d), f, modo(o), perfil(o));
         }},
        {"gerar_grafico_lag_individual", [](const DadosGrafico& d, QCustomPlot* f,
                                            const OpcoesGrafico&) { g::gerar_grafico_lag_individual(um(d), f); }},
        {"gerar_grafico_lag_media",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico&) { g::gerar_grafico_lag_media(lista(d), f); }},
        {"gerar_grafico_u_individual",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico&) { g::gerar_grafico_u_individual(um(d), f); }},
        {"gerar_grafico_u_media",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico&) { g::gerar_grafico_u_media(lista(d), f); }},
        {"gerar_grafico_distribuicao_individual",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico& o) {
             g::gerar_grafico_distribuicao_individual(um(d), f, perfil(o));
         }},
        {"gerar_grafico_distribuicao_media",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico& o) {
             g::gerar_grafico_distribuicao_media(lista(d), f, perfil(o));
         }},
        // The buttons never pass a phase: the matrix covers the whole session.
        {"gerar_grafico_transicoes_individual",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico&) {
             g::gerar_grafico_transicoes_individual(um(d), f);
         }},
        {"gerar_grafico_transicoes_media",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico&) {
             g::gerar_grafico_transicoes_media(lista(d), f);
         }},
        {"gerar_grafico_acumulado_por_fase_individual",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico& o) {
             g::gerar_grafico_acumulado_por_fase_individual(um(d), f, perfil(o));
         }},
        {"gerar_grafico_acumulado_por_fase_media",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico& o) {
             g::gerar_grafico_acumulado_por_fase_media(lista(d), f, perfil(o));
         }},
        {"gerar_grafico_u_por_fase_individual",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico&) {
             g::gerar_grafico_u_por_fase_individual(um(d), f);
         }},
        {"gerar_grafico_u_por_fase_media",
         [](const DadosGrafico& d, QCustomPlot* f, const OpcoesGrafico&) {
             g::gerar_grafico_u_por_fase_media(lista(d), f);
         }},
        {"gerar_grafico_lag_u_individual", [](const DadosGrafico& d, QCustomPlot* f,
                                              const OpcoesGrafico&) { g::gerar_grafico_lag_u_individual(um(d), f); }},
        {"gerar_grafico_lag_u_media", [](const DadosGrafico& d, QCustomPlot* f,
                                         const OpcoesGrafico&) { g::gerar_grafico_lag_u_media(lista(d), f); }},
        {"gerar_grafico_taxa_u_individual", [](const DadosGrafico& d, QCustomPlot* f,
                                               const OpcoesGrafico&) { g::gerar_grafico_taxa_u_individual(um(d), f); }},
        {"gerar_grafico_taxa_u_media", [](const DadosGrafico& d, QCustomPlot* f,
                                          const OpcoesGrafico&) { g::gerar_grafico_taxa_u_media(lista(d), f); }},
    };
    return t;
}

}  // namespace

Construtor construtor_por_nome(const std::string& nome)
{
    // find() is used so that an unknown name adds nothing to the table. The caller must test the
    // result before calling it, since an empty std::function throws std::bad_function_call.
    const auto it = tabela().find(nome);
    return it == tabela().end() ? Construtor{} : it->second;
}

Margens margens_da_figura(QCustomPlot* fig)
{
    const auto p = g::parametros_subplot(fig);
    // Values are matched by position, not by name: left, bottom, right, top, then the two
    // spacings. Bottom comes before right, and swapping them would still compile because the
    // values would simply land in the wrong fields.
    return {p.left, p.bottom, p.right, p.top, p.wspace, p.hspace};
}

void ajustar_margens_da_figura(QCustomPlot* fig, const Margens& m)
{
    // Uses the same positional order as the reading function, so margins read and written back
    // unchanged keep their values.
    g::ajustar_subplots(fig, {m.left, m.bottom, m.right, m.top, m.wspace, m.hspace});
}

}  // namespace analisador::janela
