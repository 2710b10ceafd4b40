// How long a caller waits per log line while the log's disk is slow: every
// sync of the log file takes 300 ms (a busy or network disk), the log's
// thread is held there, and the caller only hands its line over. Beside it,
// the floor (composing the same line and putting it in a locked queue,
// nothing more) and what a caller pays when it waits for the disk instead.
//
// The log's folder is under VT_BENCH_PASTA when that names one, and the
// disk's own syncs are timed; otherwise it is under the system's temporary
// folder and each sync is made slow in the log itself. On a real slow mount
// (a passthrough FUSE file system whose fsync sleeps 300 ms; needs /dev/fuse
// and python3-fusepy):
//     bench/fundacao/com_disco_lento.sh build/bench/bench_log_disco_lento
// DISCO_LENTO_FSYNC_MS and DISCO_LENTO_WRITE_MS set the mount's delays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "base/_base.h"
#include "base/log_arquivo.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
namespace base = veltramond::base;

namespace {
const char* pasta_pedida()
{
    const char* v = std::getenv("VT_BENCH_PASTA");
    return v && *v ? v : nullptr;
}

const bool g_ambiente = [] {
    const fs::path base = pasta_pedida() ? fs::path(pasta_pedida()) : fs::temp_directory_path();
    const fs::path raiz = base / ("veltramond-bench-log-" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    ::setenv("HOME", raiz.c_str(), 1);
    ::setenv("LOCALAPPDATA", (raiz / "local").c_str(), 1);
    ::unsetenv("APPIMAGE");
    static const fs::path apagar = raiz;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(apagar, ec);
    });
    return true;
}();

constexpr auto SINCRONIA_LENTA = 300ms;
// The interface thread logs now and then, not in a loop: a line every 2 ms
// keeps the log's thread held in one slow sync after another.
constexpr auto ENTRE_LINHAS = 2ms;

// On a folder of its own the disk is as slow as it is; elsewhere each sync
// is held here.
void disco_lento(benchmark::State& s)
{
    s.SetLabel(pasta_pedida() ? "disco de VT_BENCH_PASTA" : "sync atrasado no log");
    if (pasta_pedida()) return;
    base::_sincronizar_log_com([](int fd) {
        std::this_thread::sleep_for(SINCRONIA_LENTA);
        return ::fsync(fd);
    });
}

// Times `linha` per iteration; the longest wait goes beside the mean.
template <class F>
void medir(benchmark::State& s, F linha)
{
    double maior = 0;
    for (auto _ : s) {
        const auto t0 = std::chrono::steady_clock::now();
        linha();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        s.SetIterationTime(dt);
        maior = std::max(maior, dt);
        std::this_thread::sleep_for(ENTRE_LINHAS);
    }
    s.counters["espera_max_us"] = maior * 1e6;
}

// The caller's line with the disk held in slow syncs; range(0) = 1 adds
// another thread logging all the while.
void BM_linha_com_disco_lento(benchmark::State& s)
{
    base::_log_arquivo("INFO", "primeira");
    base::log_esvaziar();
    disco_lento(s);
    std::atomic<bool> parar{false};
    std::thread outra;
    if (s.range(0) == 1)
        outra = std::thread([&parar] {
            while (!parar.load()) {
                base::_log_arquivo("SYNC", "linha de outra thread");
                std::this_thread::sleep_for(1ms);
            }
        });
    medir(s, [] { base::_log_arquivo("INFO", "[SESSAO] esquemas=['FR'] frequencia=acumulada"); });
    parar.store(true);
    if (outra.joinable()) outra.join();
    base::_sincronizar_log_com(nullptr);
    base::log_esvaziar(60s);
}
BENCHMARK(BM_linha_com_disco_lento)->Arg(0)->Arg(1)->Iterations(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor: the same line composed and queued under a lock, no thread, no disk.
void BM_piso_linha_na_fila(benchmark::State& s)
{
    std::mutex m;
    std::deque<std::string> fila;
    medir(s, [&] {
        std::string e = base::carimbo_agora() + " [INFO] " + "[SESSAO] esquemas=['FR'] frequencia=acumulada" + "\n";
        std::lock_guard trava(m);
        fila.push_back(std::move(e));
        if (fila.size() > 1000) fila.pop_front();
    });
}
BENCHMARK(BM_piso_linha_na_fila)->Iterations(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A caller that waits for its line to be on the disk (what every line cost
// when the caller wrote it itself).
void BM_linha_esperando_o_disco(benchmark::State& s)
{
    base::_log_arquivo("INFO", "primeira");
    base::log_esvaziar();
    disco_lento(s);
    medir(s, [] {
        base::_log_arquivo("INFO", "[SESSAO] esquemas=['FR'] frequencia=acumulada");
        base::log_esvaziar(60s);
    });
    base::_sincronizar_log_com(nullptr);
}
BENCHMARK(BM_linha_esperando_o_disco)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
