// What a write that survives a power cut costs: the atomic writer (temporary
// file, fsync, rename, fsync of the folder) and the settings store, each with
// its floor beside it: the same bytes written the plainest durable way, one
// open, write and fsync of one file, timed on its own clock in the same
// iteration, and the same without the folder's fsync. The folder is the system's temporary folder unless
// VT_BENCH_PASTA names another (fsync costs nothing on a memory file system).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "base/config_store.h"
#include "base/io_atomico.h"

namespace fs = std::filesystem;
namespace io = veltramond::base::io_atomico;

namespace {

const fs::path& raiz()
{
    static const fs::path r = [] {
        const char* v = std::getenv("VT_BENCH_PASTA");
        const fs::path base = v && *v ? fs::path(v) : fs::temp_directory_path();
        fs::path p = base / ("veltramond-bench-escrita-" + std::to_string(::getpid()));
        fs::create_directories(p);
        static const fs::path apagar = p;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(apagar, ec);
        });
        return p;
    }();
    return r;
}

// The data folder lives under the same folder, never in the real home.
const bool g_ambiente = [] {
    ::setenv("HOME", raiz().c_str(), 1);
    ::setenv("LOCALAPPDATA", (raiz() / "local").c_str(), 1);
    ::unsetenv("APPIMAGE");
    return true;
}();

double agora_s() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void gravar_e_sincronizar(const fs::path& destino, const std::string& bytes)
{
    const int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n <= 0) break;
        feito += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
}

// The floor: open, write, fsync, close; no temporary, no rename. Beside it,
// for the share of the folder's fsync, the same through a temporary file
// and a rename with no fsync of the folder.
struct Piso {
    fs::path destino;
    double segundos = 0.0;
    double sem_pasta = 0.0;
    void medir(const std::string& bytes)
    {
        double t0 = agora_s();
        gravar_e_sincronizar(destino, bytes);
        segundos += agora_s() - t0;
        t0 = agora_s();
        const fs::path tmp = destino.string() + ".tmp";
        gravar_e_sincronizar(tmp, bytes);
        ::rename(tmp.c_str(), destino.c_str());
        sem_pasta += agora_s() - t0;
    }
    void relatar(benchmark::State& st, double gasto) const
    {
        const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
        st.counters["ms"] = 1000.0 * gasto / n;
        st.counters["piso_ms"] = 1000.0 * segundos / n;
        st.counters["sem_fsync_pasta_ms"] = 1000.0 * sem_pasta / n;
        st.counters["vezes_o_piso"] = segundos > 0 ? gasto / segundos : 0.0;
    }
};

template <typename Escrever>
void medir_com_piso(benchmark::State& st, const std::string& bytes, Escrever escrever)
{
    Piso piso{raiz() / "piso.bin"};
    escrever();  // the target exists, as it does in use
    double gasto = 0.0;
    for (auto _ : st) {
        const double t0 = agora_s();
        escrever();
        gasto += agora_s() - t0;
        st.PauseTiming();
        piso.medir(bytes);
        st.ResumeTiming();
    }
    piso.relatar(st, gasto);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_escrever_atomico(benchmark::State& st)
{
    const std::string bytes(static_cast<std::size_t>(st.range(0)), 'x');
    const fs::path alvo = raiz() / "loja.json";
    medir_com_piso(st, bytes, [&] { io::escrever_atomico(alvo, bytes); });
}
// A key, a settings-sized record, a store of a few hundred experiments.
BENCHMARK(BM_escrever_atomico)->Arg(32)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_escrever_atomico_privado(benchmark::State& st)
{
    const std::string bytes(32, 'k');
    const fs::path alvo = raiz() / "chaves" / "inst_key.bin";
    medir_com_piso(st, bytes, [&] { io::escrever_atomico_privado(alvo, bytes); });
}
BENCHMARK(BM_escrever_atomico_privado)->Unit(benchmark::kMillisecond);

// A settings change: read, merge and write config.json (about 1 KB here).
void BM_config_atualizar_duravel(benchmark::State& st)
{
    namespace cs = veltramond::base::config_store;
    for (int i = 0; i < 20; ++i) cs::atualizar({{"chave_" + std::to_string(i), i}});
    int n = 0;
    std::string bytes;
    if (auto tamanho = fs::file_size(cs::caminho_config()); tamanho > 0) bytes.assign(tamanho, 'c');
    medir_com_piso(st, bytes, [&] { cs::atualizar({{"sessoes_total", ++n}}); });
}
BENCHMARK(BM_config_atualizar_duravel)->Unit(benchmark::kMillisecond);

}  // namespace
