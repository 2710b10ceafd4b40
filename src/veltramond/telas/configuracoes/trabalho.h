#pragma once
// Blocking work of the Settings cards runs on a thread of its own; its result
// comes back to the interface thread and is dropped when `alvo` is gone.

#include <chrono>
#include <utility>

#include "telas/comum/em_fundo.h"

namespace veltramond::telas::configuracoes {

// A job that throws hands its card the empty result.
template <class R, class Trabalho, class Fim>
void em_thread(QObject* alvo, Trabalho trabalho, Fim fim)
{
    comum::em_fundo(
        alvo, "configuracoes",
        [trabalho = std::move(trabalho)]() mutable {
            try {
                return R(trabalho());
            } catch (...) {
                return R{};
            }
        },
        std::move(fim));
}

// Tests only: wait until every worker of the screens has handed its result
// to the interface thread (the result itself runs from the event loop).
// False when that did not happen within `limite`.
bool _aguardar_threads_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));

}  // namespace veltramond::telas::configuracoes
