#include "telas/configuracoes/atualizar_programa.h"

#include "atualizacao/instalador.h"

namespace veltramond::telas::configuracoes {

std::optional<std::string> instalar_baixado(const std::string& caminho)
{
    return atualizacao::instalador::iniciar_windows(caminho, true);
}

}  // namespace veltramond::telas::configuracoes
