// From process start to the first window mapped, seen from outside: a private
// Xvfb, an X client watching the root window's substructure, and the built
// program started with its own data folder. The anchor is the plainest Qt
// Widgets program mapping a window, started alternately in the same run.
// Median of ten starts each; the iteration time is the program's. Beside the
// wall clock, the CPU time each had used when its window was mapped, which a
// loaded machine hardly changes, and the shared libraries it had mapped,
// each of which the dynamic loader maps and relocates. The program's first
// window is its dark backdrop, shown see-through; the splash, the first thing
// a user sees, is its second window: its map is reported beside, over the
// same anchor.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "x_banco.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> ambiente(const std::string& display, const fs::path& casa)
{
    return {"HOME=" + casa.string(), "XDG_RUNTIME_DIR=" + (casa / "run").string(),
            "DISPLAY=" + display,    "QT_QPA_PLATFORM=xcb",
            "PATH=/usr/bin:/bin",    "LANG=C.UTF-8"};
}

struct Partida {
    double ms = -1;           // from the fork to the first map of one of its windows
    double segunda_ms = -1;   // ... and to the map of its second window, when asked for
    double cpu_ms = -1;       // CPU its threads had used by then
    double bibliotecas = -1;  // shared libraries mapped by then
};

// Distinct shared objects in the process's memory map.
double bibliotecas(pid_t pid)
{
    std::istringstream mapa(vt_banco::ler_arquivo("/proc/" + std::to_string(pid) + "/maps"));
    std::set<std::string> vistas;
    std::string linha;
    while (std::getline(mapa, linha)) {
        const auto barra = linha.find('/');
        if (barra != std::string::npos && linha.find(".so", barra) != std::string::npos)
            vistas.insert(linha.substr(barra));
    }
    return static_cast<double>(vistas.size());
}

// One start; ms stays -1 when no window came within 10 s. The CPU time and
// libraries are read at the first map; with `janelas` 2 the start then goes
// on until its second window is mapped.
Partida uma_partida(vt_banco::VigiaMapa& vigia, const std::string& programa, const std::vector<std::string>& env,
                    size_t janelas = 1)
{
    vigia.descartar();
    vt_banco::Processo p;
    if (!p.iniciar(programa, {}, env)) return {};
    const auto ms_de = [&p](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - p.partida()).count();
    };
    Partida r;
    const auto mapa = vigia.primeiro_mapa(p.pid(), 10s);
    r.cpu_ms = vt_banco::cpu_ms(p.pid());
    r.bibliotecas = bibliotecas(p.pid());
    if (mapa) r.ms = ms_de(*mapa);
    if (mapa && janelas > 1) {
        const auto outra = vigia.primeiro_mapa(p.pid(), 10s);
        if (outra) r.segunda_ms = ms_de(*outra);
    }
    p.matar();
    return r;
}

// The first start imports the examples: one start to the profile screen,
// so the measured starts all find the same data folder.
bool preparar_casa(const std::string& programa, const std::vector<std::string>& env, const fs::path& casa)
{
    vt_banco::Processo p;
    if (!p.iniciar(programa, {}, env)) return false;
    const fs::path log = casa / "Veltramond" / "veltramond.log";
    const auto prazo = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < prazo) {
        if (vt_banco::ler_arquivo(log).find("[ARRANQUE] 3/3 tela") != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void BM_PrimeiraJanelaMapeada(benchmark::State& state)
{
    const std::string programa = std::string(VT_BIN_DIR) + "/Veltramond";
    const std::string ancora = std::string(VT_BENCH_DIR) + "/ancora_qt";
    vt_banco::Xvfb x;
    if (!x.iniciar()) {
        state.SkipWithError("Xvfb indisponivel");
        return;
    }
    vt_banco::VigiaMapa vigia;
    if (!vigia.conectar(x.display())) {
        state.SkipWithError("sem conexao com o Xvfb");
        return;
    }
    const fs::path base = fs::temp_directory_path() / ("vt_bench_janela_" + std::to_string(::getpid()));
    fs::remove_all(base);
    const fs::path casa = base / "casa";
    fs::create_directories(casa / "run");
    fs::permissions(casa / "run", fs::perms::owner_all);
    const auto env = ambiente(x.display(), casa);
    if (!preparar_casa(programa, env, casa)) {
        state.SkipWithError("o programa nao chegou a tela de perfil");
        fs::remove_all(base);
        return;
    }
    uma_partida(vigia, ancora, env);  // both binaries in the page cache
    uma_partida(vigia, programa, env);

    std::vector<double> tempos, splash, ancoras, cpu, cpu_ancora, libs, libs_ancora;
    double carga = 0;
    for (auto _ : state) {
        const Partida a = uma_partida(vigia, ancora, env);
        const Partida t = uma_partida(vigia, programa, env, 2);
        if (a.ms < 0 || t.ms < 0 || t.segunda_ms < 0) {
            state.SkipWithError("uma janela nao foi mapeada em 10 s");
            break;
        }
        ancoras.push_back(a.ms);
        tempos.push_back(t.ms);
        splash.push_back(t.segunda_ms);
        cpu_ancora.push_back(a.cpu_ms);
        cpu.push_back(t.cpu_ms);
        libs_ancora.push_back(a.bibliotecas);
        libs.push_back(t.bibliotecas);
        carga += vt_banco::carga();
        state.SetIterationTime(t.ms / 1000.0);
    }
    fs::remove_all(base);
    if (tempos.empty()) return;
    const double m = vt_banco::mediana(tempos);
    const double ma = vt_banco::mediana(ancoras);
    state.counters["mediana_ms"] = m;
    state.counters["ancora_mediana_ms"] = ma;
    state.counters["razao"] = m / ma;
    state.counters["splash_mediana_ms"] = vt_banco::mediana(splash);
    state.counters["razao_splash"] = vt_banco::mediana(splash) / ma;
    state.counters["cpu_mediana_ms"] = vt_banco::mediana(cpu);
    state.counters["ancora_cpu_mediana_ms"] = vt_banco::mediana(cpu_ancora);
    state.counters["bibliotecas"] = vt_banco::mediana(libs);
    state.counters["ancora_bibliotecas"] = vt_banco::mediana(libs_ancora);
    state.counters["menor_ms"] = *std::min_element(tempos.begin(), tempos.end());
    state.counters["carga"] = carga / static_cast<double>(tempos.size());
}

}  // namespace

BENCHMARK(BM_PrimeiraJanelaMapeada)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
