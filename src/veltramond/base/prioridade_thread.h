#pragma once
// Lowers the calling thread's share of the processor below the interface
// thread's, so background work yields to input and painting on a busy
// machine. Affects only the calling thread (and threads it starts later).

namespace veltramond::base {

// Five steps leave the worker a third of the interface thread's weight: it
// still runs on a loaded machine, but no longer delays the interface
// thread's wake-ups. Work nobody waits on (freeing what a screen let go of)
// asks for the lowest share, 19. A thread already lower stays as it is.
constexpr int NICE_TRABALHADOR = 5;
constexpr int NICE_SEM_PRESSA = 19;

void baixar_prioridade_thread_atual(int nice = NICE_TRABALHADOR);

}  // namespace veltramond::base
