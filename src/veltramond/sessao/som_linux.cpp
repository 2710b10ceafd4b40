// Linux playback: the first of pw-play, paplay and aplay on the search path,
// started from an argument list (never through a shell) with an explicit
// environment, and killed to cut the sound.
#include <atomic>
#include <memory>
#include <vector>

#include <QProcess>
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
QString g_player;

// Player-thread state. Never destroyed: the processes belong to the player
// thread, and destroying them from the exiting main thread would touch them
// from the wrong thread.
struct Processos {
    std::unique_ptr<QProcess> atual;
    std::vector<std::unique_ptr<QProcess>> encerrando;  // killed, not yet reaped
};
Processos& procs()
{
    static Processos* p = new Processos;
    return *p;
}
std::atomic<int> g_interrompidos{0};

// Reaps killed players without blocking.
void recolher()
{
    auto& lista = procs().encerrando;
    for (auto it = lista.begin(); it != lista.end();) {
        if ((*it)->state() == QProcess::NotRunning || (*it)->waitForFinished(0))
            it = lista.erase(it);
        else
            ++it;
    }
}

// A player that ended on its own with a failure (no audio device: aplay's
// "Unknown PCM default") played nothing; its first line on standard error
// says why.
void relatar_fim(QProcess& p)
{
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return;
    QString motivo = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (motivo.size() > 200) motivo = motivo.left(200) + QStringLiteral("...");
    const std::string como = p.exitStatus() == QProcess::NormalExit ? "saiu com codigo " + std::to_string(p.exitCode())
                                                                     : std::string("terminou por sinal");
    _log_uma_vez("player_saiu", "os sons nao puderam ser tocados: " + p.program().toStdString() + " " + como +
                                    (motivo.isEmpty() ? std::string() : ": " + motivo.toStdString()) +
                                    " - a sessao segue sem som");
}

void _matar_proc()
{
    std::unique_ptr<QProcess> p = std::move(procs().atual);
    recolher();
    if (!p) return;
    if (p->state() == QProcess::NotRunning || p->waitForFinished(0)) {
        relatar_fim(*p);
        return;
    }
    p->kill();
    ++g_interrompidos;
    procs().encerrando.push_back(std::move(p));
}

// Text-only normalisation: no look-up on disk.
std::string normalizar(const std::string& caminho)
{
    std::string r = fs::path(caminho).lexically_normal().string();
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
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

namespace plataforma {

void resolver_player()
{
    if (g_resolvido) return;
    g_resolvido = true;
    for (const char* nome : _PLAYERS_LINUX) {
        const QString achado = QStandardPaths::findExecutable(QString::fromUtf8(nome));
        if (!achado.isEmpty()) {
            g_player = achado;
            return;
        }
    }
}

void tocar_arquivo(const fs::path& arquivo)
{
    if (g_player.isEmpty()) {
        _log_uma_vez("sem_player", "nenhum player de som encontrado (pw-play, paplay, aplay) - a sessao segue sem som");
        return;
    }
    _matar_proc();
    auto p = std::make_unique<QProcess>();
    p->setProgram(g_player);
    p->setArguments({QString::fromStdString(arquivo.string())});
    p->setProcessEnvironment(_env_linux());
    p->setStandardOutputFile(QProcess::nullDevice());
    // Its standard error is kept: a player that fails says why there.
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start();
    // Waits for the exec only (no time-out: it returns as soon as the
    // program runs or fails to), never for the sound.
    if (!p->waitForStarted(-1)) {
        _log_uma_vez("player_falhou", "falha ao iniciar " + g_player.toStdString() + ": " +
                                          p->errorString().toStdString() + " - a sessao segue sem som");
        return;
    }
    procs().atual = std::move(p);
}

void parar() { _matar_proc(); }

void reiniciar_para_testes()
{
    g_resolvido = false;
    g_player.clear();
}

int interrompidos() { return g_interrompidos.load(); }

}  // namespace plataforma

}  // namespace veltramond::sessao::som
