#pragma once
// What the start-up and memory benchmarks share: a private Xvfb that picks its
// own display number, programs started with a given environment, a watcher of
// the windows mapped on that server, and the resident and proportional memory
// of a process. Every wait here has a bound; processes are ended by their id.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct xcb_connection_t;

namespace vt_banco {

// Resident and proportional set sizes in KiB (smaps_rollup of `pid`, or of
// this process when `pid` is 0); -1 where unreadable.
struct Memoria {
    long rss_kib = -1;
    long pss_kib = -1;
};
Memoria memoria(pid_t pid = 0);

// CPU time used so far by every thread of `pid`, in milliseconds (the
// scheduler's own nanosecond count); -1 where unreadable. Unlike the wall
// clock, it hardly moves with the machine's load.
double cpu_ms(pid_t pid);

// Load average over the last minute, as the kernel reports it.
double carga();

// Median of the values (sorts a copy); 0 for an empty list.
double mediana(std::vector<double> v);

// The whole of a file, as bytes ("" where unreadable).
std::string ler_arquivo(const std::string& caminho);

// An Xvfb of its own (1920x1080x24, no TCP). Ended by its id on destruction.
class Xvfb {
public:
    Xvfb() = default;
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb();
    bool iniciar(std::chrono::milliseconds limite = std::chrono::seconds(10));
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A started program; killed and reaped on destruction.
class Processo {
public:
    // Starts `programa` with exactly `ambiente` ("NOME=valor"); stdout and
    // stderr go to `saida` (a file path; /dev/null when empty).
    bool iniciar(const std::string& programa, const std::vector<std::string>& args,
                 const std::vector<std::string>& ambiente, const std::string& saida = {});
    ~Processo() { matar(); }
    void matar();
    pid_t pid() const { return pid_; }
    // The instant just before the fork.
    std::chrono::steady_clock::time_point partida() const { return partida_; }
    // Waits up to `limite` for the process to end by itself; its exit status.
    std::optional<int> esperar_fim(std::chrono::milliseconds limite);

private:
    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point partida_{};
};

// Watches the top-level windows mapped on a server (substructure of the
// root window; no window manager runs there, so program windows are the
// root's children).
class VigiaMapa {
public:
    VigiaMapa() = default;
    VigiaMapa(const VigiaMapa&) = delete;
    VigiaMapa& operator=(const VigiaMapa&) = delete;
    ~VigiaMapa();
    bool conectar(const std::string& display);
    // Drops the events received so far.
    void descartar();
    // The instant the first window whose _NET_WM_PID is `pid` was reported
    // mapped, waiting up to `limite`.
    std::optional<std::chrono::steady_clock::time_point> primeiro_mapa(pid_t pid, std::chrono::milliseconds limite);

private:
    long pid_da_janela(unsigned janela);
    xcb_connection_t* c_ = nullptr;
    unsigned atomo_pid_ = 0;
};

}  // namespace vt_banco
