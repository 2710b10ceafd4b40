// Linux playback: the first of pw-play, paplay and aplay on the search path,
// started from an argument list (never through a shell) with an explicit
// environment, and killed to cut the sound. A player that cannot play here
// (pw-play with no PipeWire server: "Host is down") is given up for the run
// in favour of the next one found, and the sound it lost goes to that one.
//
// The player is started with posix_spawn, which shares the program's memory
// with the child until its exec (no copy of the page tables). A fork-based
// start, as QProcess makes it here, write-protects every page of the program
// for the child: the session's thread then takes a page fault on each page it
// next writes, some milliseconds of its own time at every sound, right at the
// deadlines the sound belongs to.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <vector>

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "sessao/som.h"
#include "sessao/som_plataforma.h"

namespace veltramond::sessao::som {

namespace fs = std::filesystem;

namespace {

// Written on the interface thread before the player thread first reads it.
bool g_resolvido = false;
std::vector<std::string> g_players;  // the ones found, in the order tried
// Player thread: the one in use, an index into g_players. It only grows:
// a player given up is not tried again in this run.
std::size_t g_em_uso = 0;

// A player that ended with a failure this soon after its start did not play
// the sound: the next player is given it.
constexpr auto TENTATIVA_DE_PARTIDA = std::chrono::seconds(1);

// A started player: its process and the read end of its standard error,
// which is kept because a player that fails says why there.
struct Filho {
    pid_t pid = -1;
    int erro_fd = -1;
    std::string programa;
    std::string erro;  // what it wrote there, the first bytes only
    std::filesystem::path arquivo;
    std::chrono::steady_clock::time_point partida;
};

constexpr std::size_t ERRO_GUARDADO = 4096;

// Player-thread state.
struct Processos {
    std::optional<Filho> atual;
    std::vector<Filho> encerrando;  // killed, not yet reaped
};
Processos& procs()
{
    static Processos* p = new Processos;
    return *p;
}
std::atomic<int> g_interrompidos{0};

// Takes what the player wrote to its standard error so far (never blocks, so
// a talkative player never stalls on a full pipe).
void drenar(Filho& f)
{
    while (f.erro_fd >= 0) {
        char buf[1024];
        const ssize_t n = ::read(f.erro_fd, buf, sizeof buf);
        if (n > 0) {
            if (f.erro.size() < ERRO_GUARDADO)
                f.erro.append(buf, std::min(static_cast<std::size_t>(n), ERRO_GUARDADO - f.erro.size()));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            ::close(f.erro_fd);
            f.erro_fd = -1;
        }
        return;  // EAGAIN: nothing more for now
    }
}

void fechar(Filho& f)
{
    if (f.erro_fd >= 0) ::close(f.erro_fd);
    f.erro_fd = -1;
}

// The child's wait status once it has ended, reaping it; none while it runs.
std::optional<int> terminou(const Filho& f)
{
    int estado = 0;
    for (;;) {
        const pid_t r = ::waitpid(f.pid, &estado, WNOHANG);
        if (r == f.pid) return estado;
        if (r < 0 && errno == EINTR) continue;
        // ECHILD: reaped already (by no one of ours); nothing left to wait for.
        if (r < 0) return 0;
        return std::nullopt;
    }
}

// Reaps killed players without blocking.
void recolher()
{
    auto& lista = procs().encerrando;
    for (auto it = lista.begin(); it != lista.end();) {
        drenar(*it);
        if (terminou(*it)) {
            fechar(*it);
            it = lista.erase(it);
        } else {
            ++it;
        }
    }
}

bool falhou(int estado) { return !(WIFEXITED(estado) && WEXITSTATUS(estado) == 0); }

// How a player that ended on its own with a failure ended, with the first
// line it wrote on standard error.
std::string descrever_fim(const Filho& f, int estado)
{
    QString motivo = QString::fromLocal8Bit(f.erro.data(), static_cast<qsizetype>(f.erro.size()))
                         .trimmed()
                         .section(QLatin1Char('\n'), 0, 0)
                         .trimmed();
    if (motivo.size() > 200) motivo = motivo.left(200) + QStringLiteral("...");
    const std::string como = WIFEXITED(estado) ? "saiu com codigo " + std::to_string(WEXITSTATUS(estado))
                                               : std::string("terminou por sinal");
    return f.programa + " " + como + (motivo.isEmpty() ? std::string() : ": " + motivo.toStdString());
}

void tocar_com_o_player(const fs::path& arquivo);

// The player in use cannot play here: the next one found takes over for the
// rest of the run, with one log line. False when there is no next one.
bool passar_ao_proximo(const std::string& porque)
{
    if (g_em_uso + 1 >= g_players.size()) return false;
    ++g_em_uso;
    _log_uma_vez("player_trocado_" + std::to_string(g_em_uso),
                 porque + " - os sons passam a ser tocados por " + g_players[g_em_uso]);
    return true;
}

// A player that ended on its own with a failure (no audio device: aplay's
// "Unknown PCM default"; no sound server: pw-play's "Host is down") played
// nothing. The next player found takes over, and is given the sound when
// the failure came right at the start (`de_novo`); with none left, one line
// per session says the sounds could not be played.
void relatar_fim(const Filho& f, int estado, bool de_novo)
{
    if (!falhou(estado)) return;
    const std::string fim = descrever_fim(f, estado);
    if (g_players.empty() || g_players[g_em_uso] != f.programa) return;  // one given up already
    if (passar_ao_proximo("o player nao tocou: " + fim)) {
        if (de_novo && std::chrono::steady_clock::now() - f.partida < TENTATIVA_DE_PARTIDA)
            tocar_com_o_player(f.arquivo);
        return;
    }
    _log_uma_vez("player_saiu", "os sons nao puderam ser tocados: " + fim + " - a sessao segue sem som");
}

// Takes back the player started last: a failure it ended with is reported
// (and, with `de_novo`, its sound given to the next player); one still
// playing is killed when `matar`.
void tomar_proc(bool matar, bool de_novo)
{
    recolher();
    auto& atual = procs().atual;
    if (!atual) return;
    drenar(*atual);
    if (const auto estado = terminou(*atual)) {
        Filho f = std::move(*atual);
        atual.reset();
        drenar(f);
        fechar(f);
        relatar_fim(f, *estado, de_novo);
        return;
    }
    if (!matar) return;
    ::kill(atual->pid, SIGKILL);
    ++g_interrompidos;
    procs().encerrando.push_back(std::move(*atual));
    atual.reset();
}

void _matar_proc() { tomar_proc(true, false); }

// Text-only normalisation: no look-up on disk.
std::string normalizar(const std::string& caminho)
{
    std::string r = fs::path(caminho).lexically_normal().string();
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

// Starts `programa` with `argv` and `ambiente`: standard input and output on
// /dev/null, standard error into a pipe whose read end is returned, no other
// descriptor of the program, default signal dispositions and no blocked
// signal. The error of the start (the exec's included) is returned as errno.
int iniciar(const std::string& programa, const std::vector<std::string>& args, const std::vector<std::string>& ambiente,
            Filho& f)
{
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) return errno;
    ::fcntl(tubo[0], F_SETFL, O_NONBLOCK);

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(programa.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(ambiente.size() + 1);
    for (const std::string& e : ambiente) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&acoes, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t nenhum, todos;
    sigemptyset(&nenhum);
    sigfillset(&todos);
    posix_spawnattr_setsigmask(&attr, &nenhum);
    posix_spawnattr_setsigdefault(&attr, &todos);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int erro = ::posix_spawn(&pid, programa.c_str(), &acoes, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&acoes);
    ::close(tubo[1]);
    if (erro != 0) {
        ::close(tubo[0]);
        return erro;
    }
    f.pid = pid;
    f.erro_fd = tubo[0];
    f.programa = programa;
    return 0;
}

}  // namespace

QProcessEnvironment _env_linux()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString appdir = env.value(QStringLiteral("APPDIR"));
    if (appdir.isEmpty() || !env.contains(QStringLiteral("LD_LIBRARY_PATH"))) return env;
    const std::string base = normalizar(appdir.toStdString());
    QStringList mantidas;
    for (const QString& entrada : env.value(QStringLiteral("LD_LIBRARY_PATH")).split(QLatin1Char(':'))) {
        if (entrada.isEmpty()) continue;
        const std::string n = normalizar(entrada.toStdString());
        if (n == base || n.rfind(base + "/", 0) == 0) continue;
        mantidas << entrada;
    }
    if (mantidas.isEmpty())
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    else
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), mantidas.join(QLatin1Char(':')));
    return env;
}

namespace {

// Starts the player in use on `arquivo`; one that cannot start passes the
// sound to the next one found.
void tocar_com_o_player(const fs::path& arquivo)
{
    std::vector<std::string> ambiente;
    for (const QString& e : _env_linux().toStringList()) ambiente.push_back(e.toStdString());
    for (;;) {
        const std::string programa = g_players[g_em_uso];
        Filho f;
        // Returns once the player runs (or its exec failed), never waits for the sound.
        const int erro = iniciar(programa, {arquivo.string()}, ambiente, f);
        if (erro == 0) {
            f.arquivo = arquivo;
            f.partida = std::chrono::steady_clock::now();
            procs().atual = std::move(f);
            return;
        }
        const std::string porque = "falha ao iniciar " + programa + ": " + std::strerror(erro);
        if (!passar_ao_proximo(porque)) {
            _log_uma_vez("player_falhou", porque + " - a sessao segue sem som");
            return;
        }
    }
}

}  // namespace

namespace plataforma {

void resolver_player()
{
    if (g_resolvido) return;
    g_resolvido = true;
    for (const char* nome : _PLAYERS_LINUX) {
        const QString achado = QStandardPaths::findExecutable(QString::fromUtf8(nome));
        if (!achado.isEmpty()) g_players.push_back(achado.toStdString());
    }
}

void tocar_arquivo(const fs::path& arquivo)
{
    if (g_players.empty()) {
        _log_uma_vez("sem_player", "nenhum player de som encontrado (pw-play, paplay, aplay) - a sessao segue sem som");
        return;
    }
    _matar_proc();
    tocar_com_o_player(arquivo);
}

void parar() { _matar_proc(); }

bool vigiar()
{
    // A player that ended on its own is taken back at once, not at the next
    // sound: its failure is said (and the next player takes over) even when
    // no sound follows, as when the session ends by closing the window.
    tomar_proc(false, true);
    return procs().atual.has_value() || !procs().encerrando.empty();
}

void reiniciar_para_testes()
{
    g_resolvido = false;
    g_players.clear();
    g_em_uso = 0;
}

int interrompidos() { return g_interrompidos.load(); }

}  // namespace plataforma

}  // namespace veltramond::sessao::som
