// A scripted session in real time under the offscreen platform: how late the
// engine's timers fire against their due time, and the CPU used meanwhile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <map>
#include <tuple>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "base/_base.h"
#include "base/i18n.h"
#include "dados/gerenciador.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/vista_tela_execucao.h"
#include "sessao/vista_do_motor.h"
#include "suporte/app_telas_falso.h"

using namespace veltramond::telas::execucao;
using namespace veltramond::sessao;
using Json = nlohmann::ordered_json;

namespace {

// The tests' stand-in window at 1920 x 1080; any navigation ends the session.
struct AppBanco : vt_teste::AppTelasFalso {
    Json& sessao_ = _sessao;
    bool encerrou = false;
    AppBanco() { sessao_ = Json::object(); }
    void navegar(const std::string&, const Json&) override { encerrou = true; }
};

std::int64_t monotonico_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What the interface thread ran, event by event (outermost deliveries of a
// tenth of a millisecond or more), to say what held an engine event back.
struct Trecho {
    std::int64_t inicio, fim;
    std::string oque;
    std::int64_t cpu = 0;  // of the interface thread, to tell work from being held off the processor
};

std::int64_t cpu_fio_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The kernel's account of one thread: time on a processor and time spent
// ready to run but waiting for one (both in ns since the thread began).
struct Escalonamento {
    std::int64_t cpu = -1, fila = -1;
};

pid_t fio_interface = 0;  // the interface thread, set in main

Escalonamento ler_escalonamento(pid_t fio)
{
    char caminho[64];
    std::snprintf(caminho, sizeof caminho, "/proc/self/task/%d/schedstat", static_cast<int>(fio));
    Escalonamento e;
    if (FILE* f = std::fopen(caminho, "r")) {
        long long cpu = 0, fila = 0;
        if (std::fscanf(f, "%lld %lld", &cpu, &fila) == 2) e = {cpu, fila};
        std::fclose(f);
    }
    return e;
}

// Every millisecond, the interface thread's state by the kernel (R running or
// ready, S asleep, D blocked in the kernel) and, when not R, where it sleeps:
// to tell a thread held off the processor from one that was not woken.
class Amostrador {
public:
    struct Amostra {
        std::int64_t t;
        char estado;
        char onde[40];
        char info[96];  // asleep: the system call and its arguments, and the clock's timer descriptor
    };
    explicit Amostrador(pid_t fio) : fio_(fio), fd_timer_(achar_timerfd()), thread_([this]() { laco(); }) {}
    ~Amostrador()
    {
        parar_ = true;
        thread_.join();
    }
    std::vector<Amostra> amostras()
    {
        std::lock_guard<std::mutex> g(trava_);
        return amostras_;
    }

private:
    // The engine clock's kernel timer descriptor, to see what it was set to while the thread slept.
    static int achar_timerfd()
    {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code ec2;
            if (std::filesystem::read_symlink(e.path(), ec2).string() == "anon_inode:[timerfd]")
                return std::stoi(e.path().filename().string());
        }
        return -1;
    }
    static std::string ler_pequeno(const char* caminho)
    {
        char buf[512];
        std::size_t n = 0;
        if (FILE* f = std::fopen(caminho, "r")) {
            n = std::fread(buf, 1, sizeof buf - 1, f);
            std::fclose(f);
        }
        return std::string(buf, n);
    }
    void laco()
    {
        char caminho_stat[64], caminho_wchan[64], caminho_sc[64], caminho_fd[64];
        std::snprintf(caminho_sc, sizeof caminho_sc, "/proc/self/task/%d/syscall", static_cast<int>(fio_));
        std::snprintf(caminho_fd, sizeof caminho_fd, "/proc/self/fdinfo/%d", fd_timer_);
        std::snprintf(caminho_stat, sizeof caminho_stat, "/proc/self/task/%d/stat", static_cast<int>(fio_));
        std::snprintf(caminho_wchan, sizeof caminho_wchan, "/proc/self/task/%d/wchan", static_cast<int>(fio_));
        while (!parar_) {
            const timespec passo{0, 1'000'000};
            nanosleep(&passo, nullptr);
            Amostra a{monotonico_ns(), '?', {}, {}};
            char buf[512];
            if (FILE* f = std::fopen(caminho_stat, "r")) {
                const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
                std::fclose(f);
                buf[n] = 0;
                if (const char* fecha = std::strrchr(buf, ')'); fecha && fecha[1] && fecha[2]) a.estado = fecha[2];
            }
            if (a.estado != 'R') {
                if (FILE* f = std::fopen(caminho_wchan, "r")) {
                    const std::size_t n = std::fread(a.onde, 1, sizeof a.onde - 1, f);
                    std::fclose(f);
                    a.onde[n] = 0;
                    if (n > 0 && a.onde[n - 1] == '\n') a.onde[n - 1] = 0;
                }
                // "nr fds nfds timeout ..." and the descriptor's "ticks" and remaining "it_value".
                std::string sc = ler_pequeno(caminho_sc), fd = fd_timer_ >= 0 ? ler_pequeno(caminho_fd) : std::string();
                std::string campos;
                {
                    std::size_t k = 0, pos = 0;
                    while (k < 4 && pos < sc.size()) {
                        const std::size_t fim = sc.find(' ', pos);
                        campos += sc.substr(pos, fim == std::string::npos ? std::string::npos : fim - pos) +
                                  (k == 0 ? ":" : " ");
                        if (fim == std::string::npos) break;
                        pos = fim + 1;
                        ++k;
                    }
                }
                for (const char* chave : {"ticks:", "it_value:"})
                    if (const auto i = fd.find(chave); i != std::string::npos)
                        campos += " " + fd.substr(i, fd.find('\n', i) - i);
                std::snprintf(a.info, sizeof a.info, "%s", campos.c_str());
            }
            std::lock_guard<std::mutex> g(trava_);
            amostras_.push_back(a);
        }
    }
    pid_t fio_;
    int fd_timer_;
    std::mutex trava_;
    std::vector<Amostra> amostras_;
    std::atomic<bool> parar_{false};
    std::thread thread_;
};

// Deliveries inside an outer one that take a millisecond or more are kept
// too, with their depth, to tell which part of a long delivery held the thread.
struct TrechoInterno {
    std::int64_t inicio, fim, cpu;
    int profundidade;
    std::string oque;
};

class AppMedida final : public QApplication {
public:
    using QApplication::QApplication;
    bool gravar = false;
    std::vector<Trecho> trechos;
    std::vector<TrechoInterno> internos;
    bool notify(QObject* o, QEvent* e) override
    {
        if (!gravar) return entregar(o, e);
        // The receiver may be gone after its delivery (a deferred delete): what names it is read before.
        const int tipo = e->type();
        const int prof = profundidade_;
        const char* classe = o->metaObject()->className();
        const QString nome = prof > 0 ? o->objectName() : QString();
        const std::int64_t t0 = monotonico_ns(), c0 = cpu_fio_ns();
        const bool r = entregar(o, e);
        const std::int64_t t1 = monotonico_ns();
        if (prof == 0 && t1 - t0 >= 100'000) {
            trechos.push_back({t0, t1, "evento " + std::to_string(tipo) + " " + classe, cpu_fio_ns() - c0});
        } else if (prof > 0 && t1 - t0 >= 1'000'000) {
            internos.push_back({t0, t1, cpu_fio_ns() - c0, prof,
                                "evento " + std::to_string(tipo) + " " + classe + " " + nome.toStdString()});
        }
        return r;
    }

private:
    bool entregar(QObject* o, QEvent* e)
    {
        ++profundidade_;
        const bool r = QApplication::notify(o, e);
        --profundidade_;
        return r;
    }
    int profundidade_ = 0;
};

// The floor, like for like: a plain thread that sleeps to each of the
// engine's deadlines (absolute, monotonic) during the same run, on the same
// short time slice that the engine's clock asks for and with no timer slack
// (the engine's kernel timer has none), and records how late it woke. A new
// earliest deadline wakes it to sleep to that one instead: no polling. The
// interface thread's account is read at each wake only when the detail is
// asked for.
class Piso {
public:
    explicit Piso(bool detalhe) : detalhe_(detalhe), fio_([this]() { laco(); }) {}
    ~Piso()
    {
        {
            std::lock_guard<std::mutex> g(trava_);
            parar_ = true;
        }
        sinal_.notify_one();
        fio_.join();
    }
    void agendar(std::int64_t devido_ns)
    {
        bool primeiro;
        {
            std::lock_guard<std::mutex> g(trava_);
            const auto novo = fila_.insert(devido_ns);
            primeiro = novo == fila_.begin();
        }
        if (primeiro) sinal_.notify_one();
    }
    std::vector<double> atrasos()
    {
        std::lock_guard<std::mutex> g(trava_);
        return atrasos_ms_;
    }
    // Where the floor woke for a deadline, with the interface thread's account read then.
    struct Marca {
        std::int64_t acordou;
        Escalonamento interface;
    };
    std::multimap<std::int64_t, Marca> marcas()
    {
        std::lock_guard<std::mutex> g(trava_);
        return marcas_;
    }

private:
    void laco()
    {
        veltramond::sessao::fatia_do_fio::pedir(veltramond::sessao::fatia_do_fio::CURTA_NS);
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        std::unique_lock<std::mutex> lk(trava_);
        while (!parar_) {
            if (fila_.empty()) {
                sinal_.wait(lk);
                continue;
            }
            const std::int64_t alvo = *fila_.begin();
            if (monotonico_ns() < alvo) {
                sinal_.wait_until(lk, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(alvo)));
                continue;
            }
            const std::int64_t acordou = monotonico_ns();
            Escalonamento e;
            if (detalhe_ && fio_interface) {
                lk.unlock();
                e = ler_escalonamento(fio_interface);
                lk.lock();
            }
            while (!fila_.empty() && *fila_.begin() <= acordou) {
                atrasos_ms_.push_back(static_cast<double>(acordou - *fila_.begin()) / 1e6);
                if (detalhe_) marcas_.emplace(*fila_.begin(), Marca{acordou, e});
                fila_.erase(fila_.begin());
            }
        }
    }
    const bool detalhe_;
    std::mutex trava_;
    std::condition_variable sinal_;
    bool parar_ = false;
    std::multiset<std::int64_t> fila_;
    std::vector<double> atrasos_ms_;
    std::multimap<std::int64_t, Marca> marcas_;
    std::thread fio_;
};

// Real time, with the lateness of every engine timer recorded, and every
// deadline handed to the floor as it is armed.
class TempoMedido final : public Tempo {
public:
    TempoMedido(QObject* dono, Piso& piso) : real_(dono), piso_(piso) {}
    std::int64_t agora_ns() override { return real_.agora_ns(); }
    IdTimer armar(int ms, std::function<void()> f) override
    {
        const std::int64_t devido = real_.agora_ns() + static_cast<std::int64_t>(std::max(ms, 0)) * 1'000'000;
        piso_.agendar(devido);
        return real_.armar(ms, [this, devido, ms, f = std::move(f)]() {
            registrar(devido, ms >= 900);
            rodar("armar(" + std::to_string(ms) + " ms)", devido, f);
        });
    }
    IdTimer armar_em(double seg, std::function<void()> f) override
    {
        const std::int64_t devido = real_.agora_ns() + static_cast<std::int64_t>(std::ceil(std::max(seg, 0.0) * 1e9));
        piso_.agendar(devido);
        return real_.armar_em(seg, [this, devido, seg, f = std::move(f)]() {
            registrar(devido, seg >= 0.9);
            rodar("prazo de relogio", devido, f);
        });
    }
    // Animations and blinks are no engine event: not measured.
    IdTimer armar_cosmetico(int ms, std::function<void()> f) override
    {
        return real_.armar_cosmetico(ms, std::move(f));
    }
    void cancelar(IdTimer id) override { real_.cancelar(id); }
    std::vector<double> atrasos_ms;
    std::vector<double> atrasos_tick_ms;  // the per-second ticks (delays of about a second)
    struct Chamada {
        std::int64_t devido, inicio, fim;
        std::string oque;
        std::int64_t cpu;
        Escalonamento no_inicio;  // the interface thread's account as the call began
    };
    std::vector<Chamada> chamadas;
    std::function<bool()> grade_visivel;  // to tell the grid's changes from the other engine calls
    std::function<long long()> pontos;    // and the points

private:
    void registrar(std::int64_t devido, bool tick)
    {
        atrasos_ms.push_back(static_cast<double>(real_.agora_ns() - devido) / 1e6);
        if (tick) atrasos_tick_ms.push_back(atrasos_ms.back());
    }
    void rodar(std::string oque, std::int64_t devido, const std::function<void()>& f)
    {
        const Escalonamento e0 = ler_escalonamento(fio_interface);
        const std::int64_t inicio = real_.agora_ns(), c0 = cpu_fio_ns();
        const bool antes = grade_visivel && grade_visivel();
        const long long pontos_antes = pontos ? pontos() : 0;
        f();
        if (grade_visivel && grade_visivel() != antes) oque += antes ? ", grade oculta" : ", grade exibida";
        if (pontos && pontos() != pontos_antes) oque += ", ponto";
        chamadas.push_back({devido, inicio, real_.agora_ns(), "motor: " + std::move(oque), cpu_fio_ns() - c0, e0});
    }
    TempoQt real_;
    Piso& piso_;
};

// Where the sounds are heard: the ALSA player's default device pointed
// (through ~/.asoundrc) at a file plugin writing into a pipe read here, so
// that the moment each sound's first samples reach the device is known. A
// player writes its sound in one burst; a burst after a silence is a new one.
class Ouvinte {
public:
    explicit Ouvinte(const std::filesystem::path& casa)
    {
        const auto fifo = casa / "audio.fifo";
        if (::mkfifo(fifo.c_str(), 0600) != 0) return;
        // Held open for writing too, so that a player's end is no end of the pipe.
        fd_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return;
        FILE* f = std::fopen((casa / ".asoundrc").c_str(), "w");
        if (!f) return;
        std::fprintf(f, "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"%s\"\n  format \"raw\"\n}\n",
                     fifo.c_str());
        std::fclose(f);
        fio_ = std::thread([this]() { laco(); });
    }
    ~Ouvinte()
    {
        parar_ = true;
        if (fio_.joinable()) fio_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    std::vector<std::int64_t> inicios()
    {
        std::lock_guard<std::mutex> g(trava_);
        return std::exchange(inicios_, {});
    }

private:
    void laco()
    {
        std::int64_t ultimo = 0;
        while (!parar_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const std::int64_t agora = monotonico_ns();
            char buf[65536];
            bool leu = false;
            while (::read(fd_, buf, sizeof buf) > 0) leu = true;
            if (!leu) continue;
            if (agora - ultimo > 100'000'000) {
                std::lock_guard<std::mutex> g(trava_);
                inicios_.push_back(agora);
            }
            ultimo = agora;
        }
    }
    int fd_ = -1;
    std::atomic<bool> parar_{false};
    std::mutex trava_;
    std::vector<std::int64_t> inicios_;
    std::thread fio_;
};
Ouvinte* g_ouvinte = nullptr;

// From each point to the first samples of a sound that began after it and
// before the next point.
std::vector<double> inicios_de_som_ms(const std::vector<std::int64_t>& pontos, const std::vector<std::int64_t>& sons)
{
    std::vector<double> r;
    for (const std::int64_t s : sons) {
        const auto depois = std::upper_bound(pontos.begin(), pontos.end(), s);
        if (depois == pontos.begin()) continue;
        r.push_back(static_cast<double>(s - *std::prev(depois)) / 1e6);
    }
    return r;
}

// The session screen with the moments of its visible events recorded against their due time.
class TelaMedida final : public TelaExecucao {
public:
    using TelaExecucao::TelaExecucao;
    std::vector<double> ponto_auto_ms;
    std::vector<std::int64_t> pontos_ns;  // every point, as the screen was told of it (its sound is asked for next)
    // How late an automatic point came against the grid time it was due at,
    // by the real clock (the engine itself goes by the due instant).
    void ponto(long long p, std::optional<int> f, std::optional<int> m1, bool automatico) override
    {
        auto& m = motor();
        pontos_ns.push_back(monotonico_ns());
        if (automatico && !por_dentro(m).st().lista.empty()) {
            const double devido = por_dentro(m).st().inicio + por_dentro(m).st().valor_anterior();
            const std::int64_t real = tempo().agora_ns();
            const std::int64_t grade = por_dentro(m).grade_desde()
                                           ? por_dentro(m).grade_acum() + (real - *por_dentro(m).grade_desde())
                                           : por_dentro(m).grade_acum();
            ponto_auto_ms.push_back((static_cast<double>(grade) / 1e9 - devido) * 1000.0);
        }
        TelaExecucao::ponto(p, f, m1, automatico);
    }
};

double percentil(std::vector<double> v, double p)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::min<double>(v.size() - 1, p * (v.size() - 1) + 0.5));
    return v[i];
}

// What the interface thread ran between each late engine event's due instant
// and its call, summed by kind over the run; the rest is time the thread
// waited for the system to run it.
void imprimir_causas(const std::vector<TempoMedido::Chamada>& chamadas, const std::vector<Trecho>& eventos,
                     double limiar_ms)
{
    // Deliveries that hold engine calls are counted by those calls, kind by kind.
    std::vector<Trecho> todos;
    for (const auto& e : eventos)
        if (std::none_of(chamadas.begin(), chamadas.end(),
                         [&](const auto& c) { return c.inicio >= e.inicio && c.fim <= e.fim; }))
            todos.push_back(e);
    for (const auto& c : chamadas) todos.push_back({c.inicio, c.fim, c.oque, c.cpu});
    std::map<std::string, std::pair<double, int>> soma;
    std::map<std::string, std::pair<double, double>> custo;  // wall and processor time of each kind, in all
    for (const auto& t : todos) {
        custo[t.oque].first += static_cast<double>(t.fim - t.inicio) / 1e6;
        custo[t.oque].second += static_cast<double>(t.cpu) / 1e6;
    }
    double atraso = 0, coberto = 0;
    int n = 0;
    for (const auto& c : chamadas) {
        if (static_cast<double>(c.inicio - c.devido) / 1e6 <= limiar_ms) continue;
        ++n;
        atraso += static_cast<double>(c.inicio - c.devido) / 1e6;
        for (const auto& t : todos) {
            const std::int64_t d = std::min(t.fim, c.inicio) - std::max(t.inicio, c.devido);
            if (d <= 0) continue;
            soma[t.oque].first += static_cast<double>(d) / 1e6;
            ++soma[t.oque].second;
            coberto += static_cast<double>(d) / 1e6;
        }
    }
    std::vector<std::pair<double, std::string>> ordem;
    for (const auto& [k, v] : soma) {
        char uso[96];
        std::snprintf(uso, sizeof uso, " (%dx; in the whole run %.0f ms, %.0f ms of it on the processor)", v.second,
                      custo[k].first, custo[k].second);
        ordem.emplace_back(v.first, k + uso);
    }
    std::sort(ordem.rbegin(), ordem.rend());
    std::fprintf(stderr, "%d engine events over %.1f ms late, %.1f ms late in all; the interface thread meanwhile:\n",
                 n, limiar_ms, atraso);
    for (std::size_t i = 0; i < ordem.size() && i < 15; ++i)
        std::fprintf(stderr, "  %8.1f ms  %s\n", ordem[i].first, ordem[i].second.c_str());
    std::fprintf(stderr, "  %8.1f ms  waiting to be run by the system\n", atraso - coberto);
}

// The latest engine events one by one: what the interface thread was doing
// from each due instant to its call, and how that time splits, by the
// kernel's account read when the floor woke for the same deadline and again
// as the call began, into the thread's own work on a processor, waiting for a
// processor while ready, and neither (asleep in the event loop or blocked).
void imprimir_piores(const std::vector<TempoMedido::Chamada>& chamadas, const std::vector<Trecho>& eventos,
                     const std::vector<TrechoInterno>& internos, const std::multimap<std::int64_t, Piso::Marca>& marcas,
                     const std::vector<Amostrador::Amostra>& amostras, std::size_t quantos)
{
    // The thread's states sampled from a due instant to its call, counted.
    auto estados = [&](std::int64_t de, std::int64_t ate) {
        std::map<std::string, int> n;
        auto it = std::lower_bound(amostras.begin(), amostras.end(), de,
                                   [](const auto& a, std::int64_t t) { return a.t < t; });
        for (; it != amostras.end() && it->t < ate; ++it)
            ++n[std::string(1, it->estado) + (it->estado == 'R' ? "" : std::string(" ") + it->onde)];
        return n;
    };
    std::map<std::string, int> todos_estados;
    std::vector<const TempoMedido::Chamada*> ordem;
    for (const auto& c : chamadas) ordem.push_back(&c);
    std::sort(ordem.begin(), ordem.end(),
              [](const auto* a, const auto* b) { return a->inicio - a->devido > b->inicio - b->devido; });
    // All events over a millisecond late, split the same way.
    double s_atraso = 0, s_cpu = 0, s_fila = 0, s_resto = 0, s_antes = 0;
    int n = 0;
    for (const auto* c : ordem) {
        const double atraso = static_cast<double>(c->inicio - c->devido) / 1e6;
        if (atraso <= 1.0) break;
        const auto m = marcas.find(c->devido);
        if (m == marcas.end() || m->second.interface.cpu < 0 || c->no_inicio.cpu < 0 || m->second.acordou > c->inicio)
            continue;
        ++n;
        for (const auto& [k, v] : estados(c->devido, c->inicio)) todos_estados[k] += v;
        s_atraso += atraso;
        s_antes += static_cast<double>(m->second.acordou - c->devido) / 1e6;
        const double cpu = static_cast<double>(c->no_inicio.cpu - m->second.interface.cpu) / 1e6;
        const double fila = static_cast<double>(c->no_inicio.fila - m->second.interface.fila) / 1e6;
        s_cpu += cpu;
        s_fila += fila;
        s_resto += static_cast<double>(c->inicio - m->second.acordou) / 1e6 - cpu - fila;
    }
    std::fprintf(
        stderr,
        "%d engine events over 1 ms late, %.1f ms in all: %.1f ms before the floor woke, then the interface thread "
        "%.1f ms on a processor, %.1f ms ready and waiting for one, %.1f ms neither\n",
        n, s_atraso, s_antes, s_cpu, s_fila, s_resto);
    std::fprintf(stderr, "  the interface thread's state sampled each millisecond in those delays:");
    for (const auto& [k, v] : todos_estados) std::fprintf(stderr, " [%s] %d", k.c_str(), v);
    std::fprintf(stderr, "\n");
    for (std::size_t i = 0; i < ordem.size() && i < quantos; ++i) {
        const auto& c = *ordem[i];
        const auto m = marcas.find(c.devido);
        std::fprintf(stderr, "%.2f ms late: %s (its own run %.2f ms, %.2f ms on the processor)\n",
                     static_cast<double>(c.inicio - c.devido) / 1e6, c.oque.c_str(),
                     static_cast<double>(c.fim - c.inicio) / 1e6, static_cast<double>(c.cpu) / 1e6);
        if (m != marcas.end() && m->second.acordou <= c.inicio && m->second.interface.cpu >= 0) {
            const double janela = static_cast<double>(c.inicio - m->second.acordou) / 1e6;
            const double cpu = static_cast<double>(c.no_inicio.cpu - m->second.interface.cpu) / 1e6;
            const double fila = static_cast<double>(c.no_inicio.fila - m->second.interface.fila) / 1e6;
            std::fprintf(stderr,
                         "    floor woke %.2f ms late; from then to the call (%.2f ms) the interface thread: %.2f ms "
                         "on a processor, %.2f ms waiting for one, %.2f ms neither\n",
                         static_cast<double>(m->second.acordou - c.devido) / 1e6, janela, cpu, fila,
                         janela - cpu - fila);
        }
        std::fprintf(stderr, "    sampled states:");
        for (const auto& [k, v] : estados(c.devido, c.inicio)) std::fprintf(stderr, " [%s] %d", k.c_str(), v);
        std::fprintf(stderr, "\n");
        {
            auto it = std::lower_bound(amostras.begin(), amostras.end(), c.devido - 2'000'000,
                                       [](const auto& a, std::int64_t t) { return a.t < t; });
            int k = 0;
            for (; it != amostras.end() && it->t < c.inicio + 2'000'000 && k < 40; ++it, ++k)
                if (it->estado != 'R')
                    std::fprintf(stderr, "      %+8.2f ms %c %s | %s\n", static_cast<double>(it->t - c.devido) / 1e6,
                                 it->estado, it->onde, it->info);
        }
        // What ran from a little before the due instant to the call, in order.
        const std::int64_t de = c.devido - 5'000'000;
        std::vector<std::tuple<std::int64_t, int, std::int64_t, std::int64_t, std::string>> linhas;
        auto juntar = [&](std::int64_t ini, std::int64_t fim, std::int64_t cpu, int prof, const std::string& oque) {
            if (fim > de && ini < c.inicio) linhas.emplace_back(ini, prof, fim, cpu, oque);
        };
        for (const auto& e : eventos) juntar(e.inicio, e.fim, e.cpu, 0, e.oque);
        for (const auto& d : internos) juntar(d.inicio, d.fim, d.cpu, d.profundidade, d.oque);
        for (const auto& o : chamadas)
            if (&o != &c) {
                char devido[48];
                std::snprintf(devido, sizeof devido, " (due at %+.2f ms)",
                              static_cast<double>(o.devido - c.devido) / 1e6);
                juntar(o.inicio, o.fim, o.cpu, 1, o.oque + devido);
            }
        std::sort(linhas.begin(), linhas.end());
        for (const auto& [ini, prof, fim, cpu, oque] : linhas)
            std::fprintf(stderr, "    %*s%+8.2f .. %+8.2f ms  wall %6.2f  cpu %6.2f  %s\n", 2 * prof, "",
                         static_cast<double>(ini - c.devido) / 1e6, static_cast<double>(fim - c.devido) / 1e6,
                         static_cast<double>(fim - ini) / 1e6, static_cast<double>(cpu) / 1e6, oque.c_str());
    }
}

double cpu_s()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Json experimento()
{
    const auto pasta = veltramond::dados::gerenciador::PASTA_FIGURAS() / "banco";
    std::filesystem::create_directories(pasta);
    Json estim = Json::array();
    const QColor cores[] = {Qt::blue, Qt::red, Qt::darkGreen, Qt::darkYellow};
    for (int i = 0; i < 4; ++i) {
        QImage img(245, 165, QImage::Format_RGB888);
        img.fill(cores[i]);
        const auto c = pasta / ("f" + std::to_string(i) + ".jpg");
        img.save(QString::fromStdString(c.string()), "JPG");
        estim.push_back(c.string());
    }
    auto fase = [&](Json extra) {
        Json f = {{"estimulos", estim},
                  {"n_segundos", "3"},
                  {"x_segundos", "1"},
                  {"reforco_condicionado", {{"espiral", true}, {"brilho", true}, {"mais1", true}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it) f[it.key()] = it.value();
        return f;
    };
    return Json{
        {"nome", "banco"},
        {"fases",
         {fase({{"esquema", "CRF"}, {"criterio_reforcos", "12"}}),
          fase({{"esquema", "FT"}, {"params", {{"ft_segundos", "1"}}}, {"criterio_reforcos", "5"}}),
          fase({{"esquema", "VT"}, {"params", {{"vt_lista", "1,2"}}}, {"criterio_reforcos", "4"}, {"x_segundos", "0"}}),
          fase({{"esquema", "FI"}, {"params", {{"fi_segundos", "1"}}}, {"criterio_reforcos", "4"}}),
          fase({{"esquema", "VI"}, {"params", {{"vi_lista", "1,2"}}}, {"criterio_reforcos", "4"}}),
          // No clicks here: the phase ends by its minute of inactivity, before its time criterion.
          fase({{"esquema", "EXT"}, {"params", {{"ext_inatividade", "1"}}}, {"criterio_tempo_min", "3"}}),
          fase({{"esquema", "DRL"}, {"params", {{"drl_segundos", "1"}}}, {"criterio_reforcos", "3"}})}},
        {"registro", {{"frequencia", "absoluta"}, {"por_minuto", true}}}};
}

// Fixed and variable time alone, long enough for a p99 of their automatic
// points: FT 1 s over displays of 3 s with 1 s of empty screen, then VT 1,2
// over displays without an empty screen, the participant clicking throughout.
Json experimento_ft_vt()
{
    Json exp = experimento();
    Json ft = exp["fases"][1], vt = exp["fases"][2];
    ft["criterio_reforcos"] = "40";
    vt["criterio_reforcos"] = "30";
    exp["fases"] = Json::array({ft, vt});
    return exp;
}

void sessao_em_tempo_real(benchmark::State& state, const Json& exp)
{
    for (auto _ : state) {
        auto app = std::make_shared<AppBanco>();
        app->sessao_ = Json{{"perfil", "participante"}, {"experimento", exp}, {"pre_teste", true}};
        // Timing every delivery and sampling cost the measured thread and the
        // machine a little: only when the detail is asked for.
        const bool detalhe = std::getenv("VT_BANCO_DETALHE") != nullptr;
        Piso piso(detalhe);
        auto t = std::make_unique<TempoMedido>(app.get(), piso);
        TempoMedido* tempo = t.get();
        auto* tela = new TelaMedida(*app, std::move(t));
        tempo->grade_visivel = [tela]() { return tela->motor().grade_visivel(); };
        tempo->pontos = [tela]() { return tela->motor().pontos(); };
        tela->setGeometry(0, 0, 1920, 1080);
        app->show();
        // A participant clicking about four times a second, mostly on the target.
        std::mt19937 g(7);
        QTimer cliques;
        cliques.setTimerType(Qt::PreciseTimer);
        QObject::connect(&cliques, &QTimer::timeout, [&]() {
            auto& m = tela->motor();
            if (!m.grade_visivel() || m.encerrado() || por_dentro(m).st().esq == "EXT") return;
            int alvo = -1;
            for (std::size_t i = 0; i < m.posicoes().size(); ++i)
                if (m.posicoes()[i] && (!m.alvo() || *m.posicoes()[i] == *m.alvo() || g() % 4 == 0))
                    alvo = static_cast<int>(i);
            if (alvo >= 0) vista(tela).btns()[static_cast<std::size_t>(alvo)]->click();
            cliques.setInterval(150 + static_cast<int>(g() % 200));
        });
        cliques.start(250);
        QEventLoop laco;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&]() {
            if (app->encerrou || tela->motor().encerrado()) laco.quit();
        });
        vigia.start(50);
        QTimer::singleShot(300000, &laco, &QEventLoop::quit);
        QElapsedTimer relogio;
        relogio.start();
        const double cpu0 = cpu_s();
        auto* app_medida = static_cast<AppMedida*>(qApp);
        app_medida->trechos.clear();
        app_medida->internos.clear();
        std::unique_ptr<Amostrador> amostrador;
        if (detalhe) amostrador = std::make_unique<Amostrador>(fio_interface);
        app_medida->gravar = detalhe;
        if (g_ouvinte) (void)g_ouvinte->inicios();
        laco.exec();
        app_medida->gravar = false;
        if (detalhe) {
            imprimir_causas(tempo->chamadas, app_medida->trechos, 1.0);
            imprimir_piores(tempo->chamadas, app_medida->trechos, app_medida->internos, piso.marcas(),
                            amostrador ? amostrador->amostras() : std::vector<Amostrador::Amostra>{}, 8);
        }
        const double parede = relogio.elapsed() / 1000.0, cpu = cpu_s() - cpu0;
        cliques.stop();
        // The same screen waiting with nothing to do: an idle EXT phase.
        const auto piso_ms = piso.atrasos();
        const auto acima_de_um_quadro = [](const std::vector<double>& v) {
            return static_cast<double>(std::count_if(v.begin(), v.end(), [](double a) { return a > 1000.0 / 60.0; }));
        };
        state.counters["atraso_mediana_ms"] = percentil(tempo->atrasos_ms, 0.5);
        state.counters["atraso_p99_ms"] = percentil(tempo->atrasos_ms, 0.99);
        state.counters["atraso_max_ms"] = percentil(tempo->atrasos_ms, 1.0);
        state.counters["piso_mediana_ms"] = percentil(piso_ms, 0.5);
        state.counters["piso_p99_ms"] = percentil(piso_ms, 0.99);
        state.counters["piso_max_ms"] = percentil(piso_ms, 1.0);
        state.counters["p99_por_piso"] = percentil(tempo->atrasos_ms, 0.99) / std::max(percentil(piso_ms, 0.99), 1e-6);
        state.counters["acima_de_um_quadro"] = acima_de_um_quadro(tempo->atrasos_ms);
        state.counters["piso_acima_de_um_quadro"] = acima_de_um_quadro(piso_ms);
        state.counters["timers"] = static_cast<double>(tempo->atrasos_ms.size());
        state.counters["tick_seg_mediana_ms"] = percentil(tempo->atrasos_tick_ms, 0.5);
        state.counters["tick_seg_p99_ms"] = percentil(tempo->atrasos_tick_ms, 0.99);
        // The displays' ends and starts: the lateness of the clock deadlines whose call changed the grid.
        std::vector<double> oculta_ms, exibida_ms;
        for (const auto& c : tempo->chamadas) {
            if (c.oque.find("prazo de relogio") == std::string::npos) continue;
            const double atraso = static_cast<double>(c.inicio - c.devido) / 1e6;
            if (c.oque.find("grade oculta") != std::string::npos) oculta_ms.push_back(atraso);
            if (c.oque.find("grade exibida") != std::string::npos) exibida_ms.push_back(atraso);
        }
        state.counters["grade_oculta_mediana_ms"] = percentil(oculta_ms, 0.5);
        state.counters["grade_oculta_p99_ms"] = percentil(oculta_ms, 0.99);
        state.counters["grade_exibida_mediana_ms"] = percentil(exibida_ms, 0.5);
        state.counters["grade_exibida_p99_ms"] = percentil(exibida_ms, 0.99);
        const auto& ponto_ms = tela->ponto_auto_ms;
        state.counters["ponto_ft_vt_mediana_ms"] = percentil(ponto_ms, 0.5);
        state.counters["ponto_ft_vt_p99_ms"] = percentil(ponto_ms, 0.99);
        state.counters["ponto_ft_vt_max_ms"] = percentil(ponto_ms, 1.0);
        state.counters["ponto_ft_vt_p99_alem_do_piso_ms"] = percentil(ponto_ms, 0.99) - percentil(piso_ms, 0.99);
        state.counters["ponto_ft_vt_acima_de_um_quadro"] = acima_de_um_quadro(ponto_ms);
        state.counters["pontos_ft_vt"] = static_cast<double>(ponto_ms.size());
        if (g_ouvinte) {
            // How long each point's sound took to be heard.
            const auto som_ms = inicios_de_som_ms(tela->pontos_ns, g_ouvinte->inicios());
            state.counters["som_inicio_mediana_ms"] = percentil(som_ms, 0.5);
            state.counters["som_inicio_p99_ms"] = percentil(som_ms, 0.99);
            state.counters["som_inicio_max_ms"] = percentil(som_ms, 1.0);
            state.counters["sons_ouvidos"] = static_cast<double>(som_ms.size());
            state.counters["pontos"] = static_cast<double>(tela->pontos_ns.size());
        }
        state.counters["cpu_pct_sessao"] = 100.0 * cpu / std::max(parede, 1e-9);
        state.counters["segundos"] = parede;
        state.counters["linhas_p1"] = static_cast<double>(tela->motor().linhas_p1().size());
        // Grid seconds of the EXT phases: their minute of inactivity, not their time criterion.
        const Json& fases = exp["fases"];
        state.counters["ext_segundos"] = static_cast<double>(
            std::count_if(tela->motor().linhas_p1().begin(), tela->motor().linhas_p1().end(), [&](const Linha& l) {
                return fases[l[1].get<std::size_t>() - 1].value("esquema", "") == "EXT";
            }));
        delete tela;
    }
}

void BM_SessaoEmTempoReal(benchmark::State& state) { sessao_em_tempo_real(state, experimento()); }
void BM_PontosFtVtEmTempoReal(benchmark::State& state) { sessao_em_tempo_real(state, experimento_ft_vt()); }

void BM_EsperaOciosa(benchmark::State& state)
{
    for (auto _ : state) {
        auto app = std::make_shared<AppBanco>();
        Json exp = experimento();
        exp["fases"] = Json::array({exp["fases"][5]});
        exp["fases"][0]["criterio_tempo_min"] = "";
        exp["fases"][0]["params"]["ext_inatividade"] = "";
        app->sessao_ = Json{{"perfil", "participante"}, {"experimento", exp}};
        Piso piso(false);
        auto t = std::make_unique<TempoMedido>(app.get(), piso);
        TempoMedido* tempo = t.get();
        auto* tela = new TelaExecucao(*app, std::move(t));
        tela->setGeometry(0, 0, 1920, 1080);
        app->show();
        QEventLoop laco;
        QTimer::singleShot(10000, &laco, &QEventLoop::quit);
        const double cpu0 = cpu_s();
        QElapsedTimer relogio;
        relogio.start();
        laco.exec();
        state.counters["cpu_pct_espera"] = 100.0 * (cpu_s() - cpu0) / (relogio.elapsed() / 1000.0);
        state.counters["atraso_mediana_ms"] = percentil(tempo->atrasos_ms, 0.5);
        state.counters["atraso_p99_ms"] = percentil(tempo->atrasos_ms, 0.99);
        delete tela;
    }
}

// The screen's part of a grid change (show or hide): from the cells' change to
// the grid state on the monitor, wall and processor time; what a deadline
// due at the same instant waits for. Simulated time, so nothing else runs.
class TelaCronometrada final : public TelaExecucao {
public:
    using TelaExecucao::TelaExecucao;
    std::vector<double> ms, cpu_ms, cpu_exibir_ms, cpu_ocultar_ms;
    void exibir_celulas(const std::vector<std::optional<std::string>>& pos, const std::set<std::string>& c) override
    {
        comecar();
        TelaExecucao::exibir_celulas(pos, c);
    }
    void ocultar_celulas() override
    {
        comecar();
        TelaExecucao::ocultar_celulas();
    }
    void estado_grade(bool visivel) override
    {
        TelaExecucao::estado_grade(visivel);
        if (!visivel) {
            terminar();
            cpu_ocultar_ms.push_back(cpu_ms.back());
        }
    }
    void ciclo_exibido() override
    {
        TelaExecucao::ciclo_exibido();
        terminar();
        cpu_exibir_ms.push_back(cpu_ms.back());
    }

private:
    void comecar()
    {
        t0_ = monotonico_ns();
        c0_ = cpu_fio_ns();
    }
    void terminar()
    {
        ms.push_back(static_cast<double>(monotonico_ns() - t0_) / 1e6);
        cpu_ms.push_back(static_cast<double>(cpu_fio_ns() - c0_) / 1e6);
    }
    std::int64_t t0_ = 0, c0_ = 0;
};

// The floor: nine plain buttons of the same size shown and hidden by setting
// their pictures and enabling them, with nothing else.
void BM_TrocaDeGrade(benchmark::State& state)
{
    auto app = std::make_shared<AppBanco>();
    Json exp = experimento();
    exp["fases"] = Json::array({exp["fases"][0]});
    exp["fases"][0]["criterio_reforcos"] = "";  // never ends
    app->sessao_ = Json{{"perfil", "participante"}, {"experimento", exp}, {"pre_teste", true}};
    auto t = std::make_unique<TempoSimulado>();
    TempoSimulado* tempo = t.get();
    auto* tela = new TelaCronometrada(*app, std::move(t));
    tela->setGeometry(0, 0, 1920, 1080);
    app->show();
    QApplication::processEvents();
    for (auto _ : state) {
        const std::size_t n = tela->ms.size();
        for (int k = 0; k < 100 && tela->ms.size() == n; ++k) {
            tempo->avancar(0.05);
            QApplication::processEvents();
        }
        state.SetIterationTime(tela->ms.back() / 1e3);
    }
    const auto passo_ms = tela->ms, passo_cpu_ms = tela->cpu_ms, exibir_ms = tela->cpu_exibir_ms,
               ocultar_ms = tela->cpu_ocultar_ms;
    delete tela;
    QWidget plano;
    plano.resize(1920, 1080);
    std::vector<QPushButton*> botoes;
    QImage img(245, 165, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QIcon icone(QPixmap::fromImage(img));
    for (int i = 0; i < 9; ++i) {
        auto* b = new QPushButton(&plano);
        b->setGeometry(600 + (i % 3) * 260, 200 + (i / 3) * 180, 255, 175);
        b->setIconSize(QSize(245, 165));
        botoes.push_back(b);
    }
    plano.show();
    QApplication::processEvents();
    std::vector<double> piso_ms;
    for (int r = 0; r < 40; ++r) {
        const bool mostrar = r % 2 == 0;
        const std::int64_t t0 = monotonico_ns();
        for (int i = 0; i < 9; ++i) {
            botoes[static_cast<std::size_t>(i)]->setIcon(mostrar && i % 2 == 0 ? icone : QIcon());
            botoes[static_cast<std::size_t>(i)]->setEnabled(mostrar && i % 2 == 0);
        }
        piso_ms.push_back(static_cast<double>(monotonico_ns() - t0) / 1e6);
        QApplication::processEvents();
    }
    state.counters["troca_mediana_ms"] = percentil(passo_ms, 0.5);
    state.counters["troca_max_ms"] = percentil(passo_ms, 1.0);
    state.counters["troca_cpu_mediana_ms"] = percentil(passo_cpu_ms, 0.5);
    state.counters["exibir_cpu_mediana_ms"] = percentil(exibir_ms, 0.5);
    state.counters["ocultar_cpu_mediana_ms"] = percentil(ocultar_ms, 0.5);
    state.counters["piso_mediana_ms"] = percentil(piso_ms, 0.5);
    state.counters["troca_por_piso"] = percentil(passo_ms, 0.5) / std::max(percentil(piso_ms, 0.5), 1e-6);
}

BENCHMARK(BM_SessaoEmTempoReal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PontosFtVtEmTempoReal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_EsperaOciosa)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TrocaDeGrade)->Iterations(200)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    // Never the real home: every folder of the program under a fresh temporary one.
    const auto base = std::filesystem::temp_directory_path() / ("veltramond-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base);
    for (const char* v :
         {"HOME", "LOCALAPPDATA", "APPDATA", "PROGRAMDATA", "USERPROFILE", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        setenv(v, base.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("APPDIR")) setenv("APPDIR", VT_BIN_DIR, 1);
    fio_interface = static_cast<pid_t>(::syscall(SYS_gettid));
    Ouvinte ouvinte(base);
    g_ouvinte = &ouvinte;
    AppMedida qapp(argc, argv);
    // The program loads its language once at start; without a table, every text would go back to the disk for one.
    veltramond::base::i18n::carregar("pt");
    if (veltramond::base::i18n::t("execucao.grade_oculta") == "execucao.grade_oculta")
        std::fprintf(stderr, "no translation table under %s: texts are looked up on disk each time\n",
                     veltramond::base::PASTA_APP().string().c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return 0;
}
