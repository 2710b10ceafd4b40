#pragma once
// Blocking work of the Settings cards runs on a thread of its own; its result
// comes back to the interface thread and is dropped when `alvo` is gone.

#include <functional>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace veltramond::telas::configuracoes {

template <class R, class Trabalho, class Fim>
void em_thread(QObject* alvo, Trabalho trabalho, Fim fim)
{
    QPointer<QObject> ref(alvo);
    std::thread([ref, trabalho = std::move(trabalho), fim = std::move(fim)]() mutable {
        R r{};
        try {
            r = trabalho();
        } catch (...) {
            r = R{};
        }
        auto* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [ref, fim = std::move(fim), r = std::move(r)]() mutable {
                if (ref) fim(std::move(r));
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace veltramond::telas::configuracoes
