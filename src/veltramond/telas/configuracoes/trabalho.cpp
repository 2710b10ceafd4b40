/*
 * Passes the wait for background workers on to the shared helper.
 */
#include "telas/configuracoes/trabalho.h"

namespace veltramond::telas::configuracoes {

bool _aguardar_threads_para_testes(std::chrono::milliseconds limite) { return comum::aguardar_trabalhos(limite); }

}  // namespace veltramond::telas::configuracoes
