// Costs the results code promises to keep small: the retry timer's check of
// both queues on the interface thread, and building a results e-mail in memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "dados/email_csv.h"
#include "dados/fila_historico.h"
#include "dados/fila_upload.h"
#include "suporte/casa_temporaria.h"

namespace {

// The data folders in a fresh temporary folder before the first use, and
// the e-mail module where the build puts it unless APPDIR names another place.
void preparar()
{
    if (!std::getenv("APPDIR")) ::setenv("APPDIR", VT_BIN_DIR, 1);
    vt_bench::casa_temporaria("vt-bench-res-");
}

// A tick with 20 CSVs and 20 history records waiting: two reads of small files.
void BM_PendenciasDasDuasFilas(benchmark::State& state)
{
    preparar();
    for (int i = 0; i < 20; ++i) {
        veltramond::dados::fila_upload::enfileirar("/nao/existe/s" + std::to_string(i) + ".csv", "Inst", "Ana",
                                                   "Exp_20260903_141129.csv", "2026-09-03T14:11:29-03:00");
        veltramond::dados::fila_historico::enfileirar(
            {{"p_machine_id", "m"}, {"p_iniciado_em", std::to_string(i)}, {"p_payload", std::string(400, 'A')}});
    }
    for (auto _ : state) benchmark::DoNotOptimize(veltramond::dados::fila_upload::_pendencias());
}
BENCHMARK(BM_PendenciasDasDuasFilas);

// One message with a session CSV of the given size attached.
void BM_MontarMensagem(benchmark::State& state)
{
    const std::string csv(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(veltramond::dados::email_csv::_montar_mensagem(
            "Veltramond \u2014 Resultados: Exp / Ana", "ana@x.org", "Ol\u00e1!",
            {{"Ana_20260903_141129.csv", "application/octet-stream", csv}}));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MontarMensagem)->Arg(20 << 10)->Arg(500 << 10);

}  // namespace
