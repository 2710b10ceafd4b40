#pragma once
// Core files. A crash while sessions are open would leave the participants'
// names and answers in a file any program of this user can read: a run
// keeps them only in a build made for development, and there only when
// asked (VELTRAMOND_CORE_DEV=1), as in Veltramond.

namespace analisador::janela::despejo_memoria {

// The program's first step: the core size limit 0, soft and hard, and the
// process marked as not dumpable, unless this run keeps core files.
void aplicar();

}  // namespace analisador::janela::despejo_memoria
