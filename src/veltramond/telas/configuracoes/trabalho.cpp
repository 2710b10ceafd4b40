#include "telas/configuracoes/trabalho.h"

namespace veltramond::telas::configuracoes {

namespace trabalho_interno {

base::ThreadsContadas& threads()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

}  // namespace trabalho_interno

bool _aguardar_threads_para_testes(std::chrono::milliseconds limite)
{
    return trabalho_interno::threads().aguardar(limite);
}

}  // namespace veltramond::telas::configuracoes
