#include "base/log_arquivo.h"

#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "base/prioridade_thread.h"

namespace fs = std::filesystem;

namespace veltramond::base {

namespace {

// A queue that outgrows this while the disk stalls loses its oldest lines:
// the file would not keep them anyway.
constexpr std::size_t LINHAS_NA_FILA_MAXIMAS = 4 * LOG_LINHAS_MAXIMAS;

struct Entrada {
    fs::path arquivo;
    std::string texto;
    std::size_t linhas = 0;
};

// The file as its writer last left it. Anything else about it (another
// writer's lines, a file put in its place or removed) sends the next write
// through a rewrite, which reads the file as it is.
struct Deixado {
    bool conhecido = false;
    fs::path arquivo;
    dev_t dev{};
    ino_t ino{};
    off_t tamanho = 0;
    timespec mudado{};
    std::size_t linhas = 0;
};

struct Log {
    std::mutex fila_mutex;
    std::condition_variable fila_cv;
    std::deque<Entrada> fila;
    std::size_t linhas_na_fila = 0;
    bool thread_pedida = false;
    bool sem_thread = false;
    // Held by whoever writes (the log's thread, an ending path). Lines leave
    // the queue only under it, one file's run at a time, so they reach the
    // file in the order they were queued.
    std::timed_mutex escrita;
    // True from the moment a run leaves the queue until its bytes are in the
    // file (a trim's whole rewrite included): the fatal-signal path waits for
    // it before it appends what is still queued.
    std::atomic<bool> gravando{false};
    Deixado deixado;  // under `escrita`
    std::mutex sincronizar_mutex;
    SincronizarLog sincronizar;
};

std::atomic<Log*> g_atual{nullptr};

// A child made by fork() without exec has only the thread that forked: the
// log's thread is not there, and a lock it held then stays held for good.
// The child starts a log of its own, with its own thread; what the parent
// had queued is the parent's to write.
void no_filho_do_fork() { g_atual.store(new Log); }

// Never destroyed: a detached thread may log after static destruction began.
// A forked child's log replaces it (the old one leaks there on purpose).
Log& g_log()
{
    static const bool pronto = [] {
        g_atual.store(new Log);
        ::pthread_atfork(nullptr, nullptr, no_filho_do_fork);
        return true;
    }();
    (void)pronto;
    return *g_atual.load();
}

// Line ends as a reader counts them (LF, CR LF, a lone CR).
std::size_t contar_linhas(std::string_view t)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\n')
            ++n;
        else if (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n'))
            ++n;
    }
    return n;
}

// Lines of the old file, without their endings (CR, LF or CRLF: universal
// newlines), the last one also when it has none. A line that is not valid
// UTF-8 (a bad byte, a write cut in the middle of a character) is left out
// on its own: the lines around it are kept.
std::vector<std::string_view> linhas_do_arquivo(std::string_view bruto)
{
    std::vector<std::string_view> linhas;
    size_t i = 0;
    while (i < bruto.size()) {
        const size_t fim = bruto.find_first_of("\r\n", i);
        const std::string_view texto =
            bruto.substr(i, fim == std::string_view::npos ? std::string_view::npos : fim - i);
        if (base::utf8_valido(texto)) linhas.push_back(texto);
        if (fim == std::string_view::npos) break;
        i = fim + (bruto[fim] == '\r' && fim + 1 < bruto.size() && bruto[fim + 1] == '\n' ? 2 : 1);
    }
    return linhas;
}

bool escrever_tudo(int fd, std::string_view t) noexcept
{
    while (!t.empty()) {
        const ssize_t n = ::write(fd, t.data(), t.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        t.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int sincronizar(Log& l, int fd)
{
    SincronizarLog f;
    {
        std::lock_guard trava(l.sincronizar_mutex);
        f = l.sincronizar;
    }
    return f ? f(fd) : ::fsync(fd);
}

struct FimDaGravacao {
    Log& l;
    ~FimDaGravacao() { l.gravando.store(false); }
};

// The run's lines after the file's own, in one append and one sync.
bool acrescentar(Log& l, const std::deque<Entrada>& run, std::size_t novas, const struct stat& antes)
{
    Deixado& d = l.deixado;
    d.conhecido = false;
    const int fd = ::open(run.front().arquivo.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    off_t escritos = 0;
    for (const Entrada& e : run) {
        ok = ok && escrever_tudo(fd, e.texto);
        escritos += static_cast<off_t>(e.texto.size());
    }
    l.gravando.store(false);  // in the file; only the sync is left
    ok = sincronizar(l, fd) == 0 && ok;
    struct stat depois {};
    if (ok && ::fstat(fd, &depois) == 0 && depois.st_ino == antes.st_ino &&
        depois.st_size == antes.st_size + escritos) {
        d.conhecido = true;
        d.tamanho = depois.st_size;
        d.mudado = depois.st_mtim;
        d.linhas += novas;
    }
    ::close(fd);
    return ok;
}

// The file read as it is and written whole: what writing the run's entries
// one at a time onto it would have left (its last 499 lines before the
// newest entry, then that entry).
bool reescrever(Log& l, const std::deque<Entrada>& run)
{
    Deixado& d = l.deixado;
    d.conhecido = false;
    const fs::path& arquivo = run.front().arquivo;
    const std::string antigo = ler_arquivo_inteiro(arquivo);
    std::vector<std::string_view> fluxo = linhas_do_arquivo(antigo);
    for (std::size_t k = 0; k + 1 < run.size(); ++k) {
        const auto linhas = linhas_do_arquivo(run[k].texto);
        fluxo.insert(fluxo.end(), linhas.begin(), linhas.end());
    }
    const std::size_t antes_da_ultima = LOG_LINHAS_MANTIDAS - 1;
    const std::size_t inicio = fluxo.size() > antes_da_ultima ? fluxo.size() - antes_da_ultima : 0;
    std::string texto;
    for (std::size_t i = inicio; i < fluxo.size(); ++i) {
        texto += fluxo[i];
        texto.push_back('\n');
    }
    texto += run.back().texto;
    io_atomico::escrever_atomico_sem_sincronizar_pasta(arquivo, texto);
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) == 0) {
        d = {true, arquivo, st.st_dev, st.st_ino, st.st_size, st.st_mtim, (fluxo.size() - inicio) + run.back().linhas};
    }
    return true;
}

bool gravar(Log& l, const std::deque<Entrada>& run) noexcept
{
    FimDaGravacao fim{l};
    try {
        const fs::path& arquivo = run.front().arquivo;
        std::error_code ec;
        fs::create_directories(arquivo.parent_path(), ec);
        std::size_t novas = 0;
        for (const Entrada& e : run) novas += e.linhas;
        struct stat st {};
        const Deixado& d = l.deixado;
        const bool como_deixado = d.conhecido && d.arquivo == arquivo && ::stat(arquivo.c_str(), &st) == 0 &&
                                  st.st_dev == d.dev && st.st_ino == d.ino && st.st_size == d.tamanho &&
                                  st.st_mtim.tv_sec == d.mudado.tv_sec && st.st_mtim.tv_nsec == d.mudado.tv_nsec;
        if (como_deixado && d.linhas + novas <= LOG_LINHAS_MAXIMAS) return acrescentar(l, run, novas, st);
        return reescrever(l, run);
    } catch (...) {
        l.deixado.conhecido = false;
        return false;
    }
}

// Everything queued, one file's run at a time. Under `escrita`.
bool escrever_fila(Log& l) noexcept
{
    bool ok = true;
    for (;;) {
        std::deque<Entrada> run;
        {
            std::lock_guard trava(l.fila_mutex);
            if (l.fila.empty()) break;
            const fs::path arquivo = l.fila.front().arquivo;
            while (!l.fila.empty() && l.fila.front().arquivo == arquivo) {
                l.linhas_na_fila -= l.fila.front().linhas;
                run.push_back(std::move(l.fila.front()));
                l.fila.pop_front();
            }
            l.gravando.store(true);
        }
        ok = gravar(l, run) && ok;
    }
    return ok;
}

void laco_do_log()
{
    ::pthread_setname_np(::pthread_self(), "log");
    baixar_prioridade_thread_atual();
    Log& l = g_log();
    for (;;) {
        {
            std::unique_lock trava(l.fila_mutex);
            l.fila_cv.wait(trava, [&l] { return !l.fila.empty(); });
        }
        std::lock_guard escrita(l.escrita);
        escrever_fila(l);
    }
}

void ao_sair() { log_esvaziar(std::chrono::seconds(2)); }

}  // namespace

void _log_arquivo(std::string_view nivel, std::string_view msg) noexcept
{
    try {
        Entrada e;
        e.arquivo = base::PASTA_LOG() / "veltramond.log";
        // A message with broken UTF-8 would make its line unreadable to the
        // next trim, which would then drop it.
        e.texto = base::carimbo_agora();
        e.texto += " [";
        e.texto += base::utf8_substituir_invalidos(nivel);
        e.texto += "] ";
        e.texto += base::utf8_substituir_invalidos(msg);
        e.texto += "\n";
        e.linhas = contar_linhas(e.texto);

        Log& l = g_log();
        bool no_chamador = false;
        {
            std::lock_guard trava(l.fila_mutex);
            if (!l.thread_pedida) {
                l.thread_pedida = true;
                try {
                    std::thread(laco_do_log).detach();
                } catch (...) {
                    l.sem_thread = true;
                }
                std::atexit(ao_sair);
            }
            l.linhas_na_fila += e.linhas;
            l.fila.push_back(std::move(e));
            while (l.linhas_na_fila > LINHAS_NA_FILA_MAXIMAS && l.fila.size() > 1) {
                l.linhas_na_fila -= l.fila.front().linhas;
                l.fila.pop_front();
            }
            no_chamador = l.sem_thread;
        }
        if (no_chamador)
            log_esvaziar();
        else
            l.fila_cv.notify_one();
    } catch (...) {
    }
}

bool log_esvaziar(std::chrono::milliseconds limite) noexcept
{
    Log& l = g_log();
    try {
        if (!l.escrita.try_lock_for(limite)) return false;
    } catch (...) {
        return false;
    }
    const bool ok = escrever_fila(l);
    l.escrita.unlock();
    return ok;
}

void log_esvaziar_no_sinal() noexcept
{
    Log& l = g_log();
    const timespec passo{0, 10'000'000};
    // A run that left the queue is written by its writer: wait for its
    // bytes, 2 s at most.
    for (int i = 0; i < 200 && l.gravando.load(); ++i) ::nanosleep(&passo, nullptr);
    bool tomada = false;
    for (int i = 0; i < 200 && !(tomada = l.fila_mutex.try_lock()); ++i) ::nanosleep(&passo, nullptr);
    if (!tomada) return;
    // The queue is ours from here on (and stays so): written where it
    // stands, without allocating.
    int fd = -1;
    const char* aberto = nullptr;
    for (const Entrada& e : l.fila) {
        const char* caminho = e.arquivo.c_str();
        if (aberto == nullptr || std::strcmp(aberto, caminho) != 0) {
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
            fd = ::open(caminho, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
            aberto = caminho;
        }
        if (fd >= 0) escrever_tudo(fd, e.texto);
    }
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void _sincronizar_log_com(SincronizarLog f)
{
    Log& l = g_log();
    std::lock_guard trava(l.sincronizar_mutex);
    l.sincronizar = std::move(f);
}

void LogDeModulo::escrever(const std::string& msg) noexcept
{
    try {
        Destino desvio;
        {
            std::lock_guard trava(mutex_);
            desvio = desvio_;
        }
        if (desvio)
            desvio(msg);
        else
            _log_arquivo(etiqueta_, msg);
    } catch (...) {
    }
}

void LogDeModulo::desviar(Destino destino)
{
    std::lock_guard trava(mutex_);
    desvio_ = std::move(destino);
}

LogDeModulo& log_de_modulo(std::string_view etiqueta)
{
    static auto* trava_logs = new std::mutex();
    static auto* logs = new std::map<std::string, LogDeModulo, std::less<>>();
    std::lock_guard trava(*trava_logs);
    auto it = logs->find(etiqueta);
    if (it == logs->end()) it = logs->try_emplace(std::string(etiqueta), std::string(etiqueta)).first;
    return it->second;
}

}  // namespace veltramond::base
