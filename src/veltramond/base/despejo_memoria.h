#pragma once
// Core files. A crash in the middle of a session would leave what the
// process held (the participant's name, the answers, a password being
// typed) in a file any program of this user can read: a run keeps them only
// in a build made for development, and there only when asked.

namespace veltramond::base::despejo_memoria {

// Whether the run keeps the system's core files: only a build made for
// development (VT_DESENVOLVIMENTO) whose environment sets
// VELTRAMOND_CORE_DEV to "1" (`pedido`, null when unset).
bool mantido(bool build_de_desenvolvimento, const char* pedido);

// No core file from this process nor from what it starts: the core size
// limit 0, soft and hard, and the process marked as not dumpable. False
// when the system refused either.
bool desligar();

// The program's first step: desligar() unless mantido() for this build and
// this environment.
void aplicar();

}  // namespace veltramond::base::despejo_memoria
