#pragma once
// Blocking work of the Settings cards runs on a thread of its own; its result
// comes back to the interface thread and is dropped when `alvo` is gone.

#include <chrono>
#include <functional>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "base/threads_contadas.h"

namespace veltramond::telas::configuracoes {

namespace trabalho_interno {
// The threads below, each counted until it has handed its result over.
base::ThreadsContadas& threads();
}  // namespace trabalho_interno

template <class R, class Trabalho, class Fim>
void em_thread(QObject* alvo, Trabalho trabalho, Fim fim)
{
    QPointer<QObject> ref(alvo);
    trabalho_interno::threads().iniciar([ref, trabalho = std::move(trabalho), fim = std::move(fim)]() mutable {
        R r{};
        try {
            r = trabalho();
        } catch (...) {
            r = R{};
        }
        if (auto* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [ref, fim = std::move(fim), r = std::move(r)]() mutable {
                    if (ref) fim(std::move(r));
                },
                Qt::QueuedConnection);
        }
    });
}

// Tests only: wait until every thread started by em_thread has handed its
// result to the interface thread (the result itself runs from the event
// loop). False when that did not happen within `limite`.
bool _aguardar_threads_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));

}  // namespace veltramond::telas::configuracoes
