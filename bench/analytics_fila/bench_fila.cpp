// The usage-event queue rewrites the whole file on every recording and every
// removal; the cap of 500 lines bounds that. These measure the full queue, the
// worst case a caller on the interface thread meets.
#include <benchmark/benchmark.h>

#include <string>

#include "analytics/coletor.h"
#include "analytics/fila.h"
#include "base/config_store.h"
#include "suporte/casa_temporaria.h"

namespace {

namespace fila = veltramond::analytics::fila;

void preparar()
{
    static const bool pronto = [] {
        vt_bench::casa_temporaria("vt-bench-an-");
        veltramond::base::config_store::atualizar({{"analytics", true}});
        return true;
    }();
    (void)pronto;
}

// A session-sized event, as the session screen records them.
nlohmann::ordered_json evento()
{
    return {{"perfil", "aula"},
            {"pre_teste", false},
            {"num_fases", 4},
            {"num_figuras", 12},
            {"esquemas", {"CRF", "FR5"}},
            {"idioma", "pt"},
            {"frequencia_registro", "acumulada"},
            {"reforcos_condicionados", {"brilho", "som"}},
            {"sons", {1, 3}}};
}

void encher()
{
    fila::limpar();
    for (std::size_t i = 0; i < fila::LIMITE; ++i) fila::registrar(evento());
}

// One recording through the collector into a full queue (drops the oldest).
void BM_RegistrarFilaCheia(benchmark::State& state)
{
    preparar();
    encher();
    for (auto _ : state) veltramond::analytics::coletor::registrar("sessao_iniciada", evento());
}
BENCHMARK(BM_RegistrarFilaCheia)->Unit(benchmark::kMicrosecond);

// The sender's read of a full queue.
void BM_LerTodosFilaCheia(benchmark::State& state)
{
    preparar();
    encher();
    for (auto _ : state) benchmark::DoNotOptimize(fila::ler_todos());
}
BENCHMARK(BM_LerTodosFilaCheia)->Unit(benchmark::kMicrosecond);

// Removing a confirmed full queue while one newer event must survive.
void BM_RemoverEnviadosFilaCheia(benchmark::State& state)
{
    preparar();
    for (auto _ : state) {
        state.PauseTiming();
        encher();
        const auto lidos = fila::ler_todos();
        fila::registrar(evento());
        state.ResumeTiming();
        fila::remover_enviados(lidos);
    }
}
BENCHMARK(BM_RemoverEnviadosFilaCheia)->Unit(benchmark::kMicrosecond);

}  // namespace
