#pragma once
// The one way a screen runs blocking work: the job runs on a named worker
// (started by the crash recorder, so an error there is reported with the
// worker's name) and its result comes back to the interface thread, to a
// target that must still exist then. A target that was destroyed meanwhile
// gets nothing: its QPointer is read on the interface thread only, just
// before the delivery.
//
// An exception that escapes the job is recorded as the worker's crash and
// the program goes on; with `falha` the target is told (on the interface
// thread, if it still exists), without it nothing is delivered. `fim` and
// `falha` run as timer callbacks do: what they throw goes to the handler of
// callback errors, not into the event loop.
//
// Every worker is counted from its start until its result has been posted,
// so tests and the way out can wait for them, always with a limit.

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace veltramond::telas::comum {

// Workers started by em_fundo whose result is not yet posted.
int trabalhos_em_curso();

// Waits until trabalhos_em_curso() is 0; false when it was not within `limite`.
bool aguardar_trabalhos(std::chrono::milliseconds limite);

// The counted, named worker under em_fundo, for a job that hands back more
// than one step (progress, then the outcome) with entregar(). An exception
// that escapes `corpo` is recorded as the worker's crash; nothing is told.
void em_trabalhador(const std::string& nome, std::function<void()> corpo);

namespace em_fundo_interno {
// Records the exception in flight as the calling worker's crash.
void registrar_falha(const std::string& nome);
// Runs `f` as a timer callback would.
void executar_protegido(const std::function<void()>& f);
}  // namespace em_fundo_interno

// Queues `f` to the interface thread, callable from any thread; it runs there
// only while `alvo` exists.
template <class T, class F>
void entregar(const QPointer<T>& alvo, F f)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [alvo, f = std::move(f)]() mutable {
            if (alvo) em_fundo_interno::executar_protegido(f);
        },
        Qt::QueuedConnection);
}

namespace em_fundo_interno {
struct SemFalha {
    void operator()() const {}
};
}  // namespace em_fundo_interno

// Runs `trabalho()` on a worker named `nome`, then `fim(resultado)` (or
// `fim()` when the job returns nothing) on the interface thread while `alvo`
// exists. When the job throws: recorded, then `falha()` the same way.
template <class Trabalho, class Fim, class Falha>
void em_fundo(QObject* alvo, std::string nome, Trabalho trabalho, Fim fim, Falha falha)
{
    QPointer<QObject> ref(alvo);
    em_trabalhador(nome, [ref, nome, trabalho = std::move(trabalho), fim = std::move(fim),
                          falha = std::move(falha)]() mutable {
        using R = std::invoke_result_t<Trabalho&>;
        try {
            if constexpr (std::is_void_v<R>) {
                trabalho();
                entregar(ref, [fim = std::move(fim)]() mutable { fim(); });
            } else {
                R r = trabalho();
                entregar(ref, [fim = std::move(fim), r = std::move(r)]() mutable { fim(std::move(r)); });
            }
        } catch (...) {
            em_fundo_interno::registrar_falha(nome);
            if constexpr (!std::is_same_v<Falha, em_fundo_interno::SemFalha>)
                entregar(ref, [falha = std::move(falha)]() mutable { falha(); });
        }
    });
}

// As above; when the job throws, nothing is delivered.
template <class Trabalho, class Fim>
void em_fundo(QObject* alvo, std::string nome, Trabalho trabalho, Fim fim)
{
    em_fundo(alvo, std::move(nome), std::move(trabalho), std::move(fim), em_fundo_interno::SemFalha{});
}

}  // namespace veltramond::telas::comum
