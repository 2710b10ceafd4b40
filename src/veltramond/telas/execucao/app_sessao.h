#pragma once
// The session and instructions screens take the main window as the one
// interface every screen uses; the name stays for the engine's callers.

#include "telas/comum/app_telas.h"

namespace veltramond::telas::execucao {

using AppSessao = comum::AppTelas;

}  // namespace veltramond::telas::execucao
