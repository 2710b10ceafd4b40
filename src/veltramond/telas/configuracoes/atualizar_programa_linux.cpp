#include "telas/configuracoes/atualizar_programa.h"

#include "atualizacao/instalador.h"
#include "base/i18n.h"

namespace veltramond::telas::configuracoes {

std::optional<std::string> instalar_baixado(const std::string& caminho)
{
    std::string motivo;
    const bool iniciou = atualizacao::instalador::aplicar_linux(
        caminho, [&](const std::string& e) { motivo = e; },
        // Without a running image there is nothing to swap: the message says
        // where the file is, so someone can put it in place by hand.
        [&](const std::string& info) {
            if (motivo.empty()) motivo = info;
        });
    if (iniciou) return std::nullopt;
    return motivo.empty() ? base::i18n::t("atualizacao.falha_aplicar") : motivo;
}

std::optional<std::string> instalar_automatico(const std::string& caminho) { return instalar_baixado(caminho); }

}  // namespace veltramond::telas::configuracoes
