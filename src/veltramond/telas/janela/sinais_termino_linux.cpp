/*
 * Turns asynchronous signals into ordinary Qt callbacks through a pipe shared by both sides.
 * instalar opens the pipe before it registers the handler, so the handler has a descriptor to
 * write to. ao_receber watches the read end and passes each byte on as a signal number, SIGTERM as
 * 15.
 */
#include "telas/janela/sinais_termino.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace veltramond::telas::janela::sinais_termino {

namespace {

int g_pipe[2] = {-1, -1};
constexpr int SINAIS[] = {SIGTERM, SIGHUP, SIGINT};

// Async-signal-safe: one write of the signal's number, errno kept.
void ao_sinal_do_sistema(int sinal)
{
    const int salvo = errno;
    const unsigned char b = static_cast<unsigned char>(sinal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
    errno = salvo;
}

}  // namespace

bool instalar()
{
    // Created once and reused by later calls. O_NONBLOCK keeps the handler from stalling on a full
    // pipe and lets the read loop in ao_receber end when the pipe is empty.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = ao_sinal_do_sistema;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    bool ok = true;
    // sigaction stands before ok, so one refusal doesn't skip the remaining signals.
    for (const int s : SINAIS) ok = ::sigaction(s, &sa, nullptr) == 0 && ok;
    return ok;
}

void ao_receber(QObject* dono, std::function<void(int)> ao_sinal)
{
    if (g_pipe[0] < 0 && !instalar()) return;
    auto* n = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, dono);
    QObject::connect(n, &QSocketNotifier::activated, n, [fn = std::move(ao_sinal)]() {
        unsigned char b = 0;
        while (::read(g_pipe[0], &b, 1) == 1) fn(static_cast<int>(b));
    });
}

void _restaurar_para_testes()
{
    for (const int s : SINAIS) ::signal(s, SIG_DFL);
}

const char* nome(int sinal)
{
    switch (sinal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "sinal";
    }
}

}  // namespace veltramond::telas::janela::sinais_termino
