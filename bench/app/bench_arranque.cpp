// From process start to the profile screen, and the resident memory then:
// starts the built program (offscreen), watches its log for the line the
// start-up writes once the profile screen is built, reads VmRSS, ends it.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "x_banco.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Takes the figure from the VmRSS line, where stol skips the blanks and stops before the unit.
// Gives -1 when the process has no such line or its status cannot be opened.
long rss_kib(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string linha;
    while (std::getline(in, linha)) {
        if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
    }
    return -1;
}

// One start; returns (seconds to the profile screen, resident KiB then).
std::pair<double, long> uma_partida(const fs::path& home)
{
    const fs::path log = home / "Veltramond" / "veltramond.log";
    // Lines already in the log, so that the mark left by an earlier start in the same home is not
    // taken for this one's.
    const size_t linhas_antes = [&] {
        const std::string s = vt_banco::ler_arquivo(log);
        return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
    }();
    const std::string programa = std::string(VT_BIN_DIR) + "/Veltramond";
    // These strings must outlive the spawn, as env only points into them. The child gets these
    // three variables and nothing else of the environment.
    std::string env_home = "HOME=" + home.string();
    std::string env_qpa = "QT_QPA_PLATFORM=offscreen";
    std::string env_xdg = "XDG_RUNTIME_DIR=" + (home / "run").string();
    char* env[] = {env_home.data(), env_qpa.data(), env_xdg.data(), nullptr};
    char* argv[] = {const_cast<char*>(programa.c_str()), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv, env);
    posix_spawn_file_actions_destroy(&acoes);
    // Leaving here also keeps the kill below from running with pid 0, which would signal this
    // program's own process group.
    if (rc != 0) return {-1, -1};
    double segundos = -1;
    long rss = -1;
    // Asks about once a millisecond, for at least 20 seconds in all; without the mark, both
    // results stay at -1.
    for (int i = 0; i < 20000; ++i) {
        const std::string s = vt_banco::ler_arquivo(log);
        const auto pos = s.rfind("[ARRANQUE] 3/3 tela");
        if (pos != std::string::npos &&
            static_cast<size_t>(std::count(s.begin(), s.begin() + static_cast<long>(pos), '\n')) >= linhas_antes) {
            segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // Read after the time is taken, so it adds nothing to it, and before the kill, while
            // the process still has memory to report.
            rss = rss_kib(pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGKILL);
    // Waiting for the killed process reaps it, so starts do not overlap or leave zombies.
    int st = 0;
    ::waitpid(pid, &st, 0);
    return {segundos, rss};
}

void medir(benchmark::State& state, bool primeira)
{
    // The process id keeps two runs at once apart; leftovers under a reused id are cleared first.
    const fs::path base = fs::temp_directory_path() / ("vt_bench_arranque_" + std::to_string(::getpid()));
    fs::remove_all(base);
    double rss_total = 0;
    int n = 0;
    int rodada = 0;
    for (auto _ : state) {
        const fs::path home = primeira ? base / std::to_string(rodada++) : base / "sempre";
        fs::create_directories(home / "run");
        // The runtime folder is expected to be open to its owner alone.
        fs::permissions(home / "run", fs::perms::owner_all);
        if (!primeira && n == 0) uma_partida(home);  // the first start imports the examples
        const auto [s, rss] = uma_partida(home);
        // Covers both a failed spawn and a mark that did not come in time.
        if (s < 0) {
            state.SkipWithError("o programa nao chegou a tela de perfil");
            break;
        }
        state.SetIterationTime(s);
        rss_total += static_cast<double>(rss);
        ++n;
    }
    // Mean over the measured starts, from KiB to MiB: 512000 over 5 gives 100. With none measured
    // there is no counter and no division by zero.
    if (n > 0) state.counters["rss_MiB"] = rss_total / n / 1024.0;
    fs::remove_all(base);
}

void BM_ArranqueAtePerfil_PrimeiraVez(benchmark::State& state) { medir(state, true); }
void BM_ArranqueAtePerfil_Seguintes(benchmark::State& state) { medir(state, false); }

}  // namespace

// Manual time counts only what uma_partida returns, leaving out folder set-up, the unmeasured
// first start and the kill.
BENCHMARK(BM_ArranqueAtePerfil_PrimeiraVez)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArranqueAtePerfil_Seguintes)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
