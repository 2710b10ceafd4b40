/*
 * Runs the processes that are measured and reads their cost. A private X server is started on a
 * display number it picks itself, programs are spawned with an explicit environment, and their
 * top-level windows are noticed through map events on the root window. Memory, CPU time and load
 * come from /proc text. The watcher has to be connected before a program starts, since a map that
 * happened earlier sends it no event. Waits have a deadline on the steady clock, except the
 * reaping that follows a SIGKILL.
 */
#include "x_banco.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace vt_banco {

namespace {

using Relogio = std::chrono::steady_clock;

// Wait for poll(2), cut to 0..1000 ms: 2500 ms left gives 1000, a past deadline gives 0 and not a
// negative number, which poll takes as no limit. Callers loop and test the deadline again.
int ms_ate(Relogio::time_point prazo)
{
    const auto r = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now()).count();
    return r < 0 ? 0 : static_cast<int>(std::min<long long>(r, 1000));
}

// The pointers lead into the strings of v, so v must outlive the spawn call and stay unchanged
// until then. The closing null is how posix_spawn finds the end of argv and envp.
std::vector<char*> ponteiros(std::vector<std::string>& v)
{
    std::vector<char*> r;
    for (auto& s : v) r.push_back(s.data());
    r.push_back(nullptr);
    return r;
}

}  // namespace

Memoria memoria(pid_t pid)
{
    Memoria m;
    std::ifstream in(pid == 0 ? std::string("/proc/self/smaps_rollup")
                              : "/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string linha;
    while (std::getline(in, linha)) {
        if (linha.rfind("Rss:", 0) == 0)
            m.rss_kib = std::atol(linha.c_str() + 4);
        else if (linha.rfind("Pss:", 0) == 0)
            m.pss_kib = std::atol(linha.c_str() + 4);
    }
    return m;
}

// The first field of a thread's schedstat is its time on the CPU in nanoseconds; threads that have
// already exited are not in the sum. Two threads at 30000000 and 12500000 give 42.5 ms. With
// nothing readable the result is -1, distinct from a true 0.
double cpu_ms(pid_t pid)
{
    std::error_code ec;
    const std::filesystem::path tarefas = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    bool achou = false;
    for (const auto& t : std::filesystem::directory_iterator(tarefas, ec)) {
        std::ifstream in(t.path() / "schedstat");
        double v = 0;
        if (in >> v) {
            ns += v;
            achou = true;
        }
    }
    return achou ? ns / 1e6 : -1;
}

// Read to the end of the stream, because files in /proc report a size of 0. A file that cannot be
// opened gives an empty string, so a log can be polled before it exists.
std::string ler_arquivo(const std::string& caminho)
{
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double carga()
{
    std::ifstream in("/proc/loadavg");
    double c = -1;
    in >> c;
    return c;
}

// Sorts its own copy, so the caller's samples keep their order. Ten values average v[4] and v[5];
// an empty vector gives 0.
double mediana(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// ---- Xvfb ------------------------------------------------------------------

Xvfb::~Xvfb()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int st = 0;
        for (int i = 0; i < 200 && ::waitpid(pid_, &st, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Once the loop has reaped the server, this call returns -1 and not 0, so SIGKILL goes
        // only to a server still running after about 2 s.
        if (::waitpid(pid_, &st, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &st, 0);
        }
    }
}

bool Xvfb::iniciar(std::chrono::milliseconds limite)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // The write end must survive the exec: the server writes its number there.
    const int fd_filho = ::dup(fds[1]);
    const std::string numero_fd = std::to_string(fd_filho);
    std::vector<std::string> args = {"Xvfb",         "-displayfd", numero_fd, "-screen", "0",
                                     "1920x1080x24", "-nolisten",  "tcp",     "-noreset"};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto argv = ponteiros(args);
    const int rc = posix_spawnp(&pid_, "Xvfb", &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    ::close(fd_filho);
    ::close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        ::close(fds[0]);
        return false;
    }
    std::string lido;
    const auto prazo = Relogio::now() + limite;
    while (lido.find('\n') == std::string::npos && Relogio::now() < prazo) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, ms_ate(prazo)) <= 0) continue;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        // End of file: the parent has closed its write ends, so a server that exits early ends the
        // wait here and not at the deadline.
        if (n <= 0) break;
        lido.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // The newline marks a complete number: "99" and a newline become ":99". On failure pid_ stays
    // set, and the destructor stops the server.
    if (lido.find('\n') == std::string::npos) return false;
    display_ = ":" + lido.substr(0, lido.find('\n'));
    return true;
}

// ---- processes -------------------------------------------------------------

bool Processo::iniciar(const std::string& programa, const std::vector<std::string>& args,
                       const std::vector<std::string>& ambiente, const std::string& saida)
{
    std::vector<std::string> a = {programa};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<std::string> e = ambiente;
    auto argv = ponteiros(a);
    auto envp = ponteiros(e);
    const std::string destino = saida.empty() ? std::string("/dev/null") : saida;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
    // Taken before the spawn, so the cost of creating the process counts in times measured from
    // partida().
    partida_ = Relogio::now();
    const int rc = posix_spawn(&pid_, programa.c_str(), &acoes, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    if (rc != 0) pid_ = -1;
    return rc == 0;
}

void Processo::matar()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = -1;
}

// An exit status of 0 is still a filled optional, true in a condition; -1 means death by a signal.
// On timeout the child keeps running and pid_ is kept for matar().
std::optional<int> Processo::esperar_fim(std::chrono::milliseconds limite)
{
    if (pid_ <= 0) return std::nullopt;
    const auto prazo = Relogio::now() + limite;
    int st = 0;
    while (Relogio::now() < prazo) {
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

// ---- mapped windows --------------------------------------------------------

VigiaMapa::~VigiaMapa()
{
    if (c_) xcb_disconnect(c_);
}

bool VigiaMapa::conectar(const std::string& display)
{
    int n_tela = 0;
    c_ = xcb_connect(display.c_str(), &n_tela);
    // xcb_connect returns an object even on failure, so the error is asked for here and the
    // destructor still disconnects it.
    if (xcb_connection_has_error(c_)) return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < n_tela; ++i) xcb_screen_next(&it);
    const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, it.data->root, XCB_CW_EVENT_MASK, &mascara);
    static const char nome[] = "_NET_WM_PID";
    // Waiting for this reply also means the server has handled the event selection sent before it.
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof nome - 1, nome), nullptr);
    if (r == nullptr) return false;
    atomo_pid_ = r->atom;
    std::free(r);
    xcb_flush(c_);
    return true;
}

void VigiaMapa::descartar()
{
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) std::free(ev);
}

long VigiaMapa::pid_da_janela(unsigned janela)
{
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, janela, atomo_pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = -1;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        pid = static_cast<long>(*static_cast<uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
    return pid;
}

std::optional<std::chrono::steady_clock::time_point> VigiaMapa::primeiro_mapa(pid_t pid,
                                                                              std::chrono::milliseconds limite)
{
    const auto prazo = Relogio::now() + limite;
    const int fd = xcb_get_file_descriptor(c_);
    while (Relogio::now() < prazo) {
        xcb_generic_event_t* ev = xcb_poll_for_event(c_);
        if (ev == nullptr) {
            if (xcb_connection_has_error(c_)) return std::nullopt;
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, ms_ate(prazo));
            continue;
        }
        // Stamped before the property is asked for, so that round trip is not counted in the time.
        const auto quando = Relogio::now();
        // The top bit only marks events sent by another client.
        const bool mapa = (ev->response_type & 0x7f) == XCB_MAP_NOTIFY;
        const unsigned janela = mapa ? reinterpret_cast<xcb_map_notify_event_t*>(ev)->window : 0;
        std::free(ev);
        // Events read here are gone, so a second call for the same pid finds that process's next
        // map.
        if (mapa && pid_da_janela(janela) == pid) return quando;
    }
    return std::nullopt;
}

}  // namespace vt_banco
