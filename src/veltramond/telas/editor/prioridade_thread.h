#pragma once
// Lowers the calling thread's share of the processor below the interface
// thread's, so background decoding yields to input and painting on a busy
// machine. Affects only the calling thread (and threads it starts later).

namespace veltramond::telas::editor {

void baixar_prioridade_thread_atual();

}  // namespace veltramond::telas::editor
