/*
 * Times two costs of the history screen without opening a window: filtering made-up rows and
 * turning the survivors into cells, and writing the same rows as export text. Both benchmarks
 * build their rows before the timed loop, so making the JSON stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include "base/i18n.h"
#include "telas/historico/tela_historico_nucleo.h"

namespace h = veltramond::telas::historico;

namespace {

// A full fetch: 300 rows over 12 machines, 5 experiments and 80 subjects.
std::vector<nlohmann::json> linhas()
{
    std::vector<nlohmann::json> r;
    // The remainders repeat at different periods, so the fields combine in varied ways: row 299
    // gets experiment 4, subject 59, machine 12 and a true concluido.
    for (int i = 0; i < 300; ++i)
        r.push_back({{"iniciado_em", "2026-09-03T14:11:29.123456+00:00"},
                     {"finalizado_em", "2026-09-03T14:31:29+00:00"},
                     {"duracao_segundos", 1200 + i},
                     {"ambiente", i % 3 ? "pesquisa" : "aula"},
                     {"experimento_nome", "Experimento " + std::to_string(i % 5)},
                     {"sujeito", "Participante " + std::to_string(i % 80)},
                     {"numero_maquina", i % 12 + 1},
                     {"total_respostas", i * 3},
                     {"total_reforcos", i},
                     {"concluido", i % 4 != 0}});
    return r;
}

void BM_FiltrarECelulas(benchmark::State& st)
{
    veltramond::base::i18n::carregar("pt");
    const auto dados = linhas();
    const h::Filtros f{"Todos", "Todas", "Todos", "part", "Todas", "Todos"};
    for (auto _ : st) {
        const auto filtrados = h::aplicar_filtros(dados, f);
        // Summing the cell counts and passing the total on keeps the compiler from discarding the
        // conversion.
        std::size_t n = 0;
        for (const auto& r : filtrados) n += h::celulas(r).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FiltrarECelulas)->Unit(benchmark::kMillisecond);

void BM_TextoExportacao(benchmark::State& st)
{
    const auto dados = linhas();
    for (auto _ : st) benchmark::DoNotOptimize(h::texto_exportacao(dados));
}
BENCHMARK(BM_TextoExportacao)->Unit(benchmark::kMillisecond);

}  // namespace
