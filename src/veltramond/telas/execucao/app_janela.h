#pragma once
// The main window seen through the small interface that the session screens use.

#include <memory>

#include "telas/execucao/app_sessao.h"

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::execucao {

std::shared_ptr<execucao::AppSessao> app_da_janela(comum::AppTelas* app);

}  // namespace veltramond::telas::execucao
