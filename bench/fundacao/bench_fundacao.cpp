// Costs that every screen pays: a translation, a log line, a settings write.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "base/_base.h"
#include "base/config_store.h"
#include "base/log_arquivo.h"
#include "base/i18n.h"

namespace fs = std::filesystem;

namespace {
// Every folder the foundation writes goes to a throwaway folder, never the real home.
const bool g_ambiente = [] {
    const fs::path raiz = fs::temp_directory_path() / ("veltramond-bench-" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    ::setenv("HOME", raiz.c_str(), 1);
    ::setenv("LOCALAPPDATA", (raiz / "local").c_str(), 1);
    ::setenv("APPDIR", VT_BIN_DIR, 1);
    ::unsetenv("APPIMAGE");
    static const fs::path apagar = raiz;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(apagar, ec);
    });
    return true;
}();

void BM_t_sem_campos(benchmark::State& s)
{
    veltramond::base::i18n::carregar("pt");
    for (auto _ : s) benchmark::DoNotOptimize(veltramond::base::i18n::t("comum.voltar"));
}
BENCHMARK(BM_t_sem_campos);

void BM_t_com_campos(benchmark::State& s)
{
    veltramond::base::i18n::carregar("pt");
    for (auto _ : s)
        benchmark::DoNotOptimize(
            veltramond::base::i18n::t("zk.maquinas_faltando", {{"n", 3}, {"total", 10}, {"nomes", "pc1, pc2"}}));
}
BENCHMARK(BM_t_com_campos);

// A caller's line onto a full log of 500 lines: the line is queued, and the
// log's own thread appends it (bench_log_disco_lento: the same on a slow disk).
void BM_log_arquivo_cheio(benchmark::State& s)
{
    for (int i = 0; i < 500; ++i) veltramond::base::_log_arquivo("INFO", "linha de preenchimento " + std::to_string(i));
    for (auto _ : s) veltramond::base::_log_arquivo("INFO", "[ARRANQUE] etapa concluida em 12 ms");
}
BENCHMARK(BM_log_arquivo_cheio)->Unit(benchmark::kMicrosecond);

void BM_config_atualizar(benchmark::State& s)
{
    for (int i = 0; i < 20; ++i) veltramond::base::config_store::atualizar({{"chave_" + std::to_string(i), i}});
    int n = 0;
    for (auto _ : s) veltramond::base::config_store::atualizar({{"sessoes_total", ++n}});
}
BENCHMARK(BM_config_atualizar)->Unit(benchmark::kMicrosecond);
}  // namespace
