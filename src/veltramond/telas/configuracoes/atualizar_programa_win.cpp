#include "telas/configuracoes/atualizar_programa.h"

#include "atualizacao/instalador.h"

namespace veltramond::telas::configuracoes {

std::optional<std::string> instalar_baixado(const std::string& caminho)
{
    return atualizacao::instalador::iniciar_windows(caminho, true);
}

std::optional<std::string> instalar_automatico(const std::string& caminho)
{
    // Whoever merely opened the program is never asked for administrator rights.
    return atualizacao::instalador::iniciar_windows(caminho, false);
}

}  // namespace veltramond::telas::configuracoes
