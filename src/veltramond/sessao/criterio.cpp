/*
 * Joins a phase's stored reinforcer and time limits into one line; missing and null values read as
 * blank.
 */
#include "sessao/criterio.h"

#include "base/i18n.h"
#include "sessao/esquemas.h"

namespace veltramond::sessao {

std::string texto_criterio(const nlohmann::ordered_json& fase, QuadroCriterio quadro)
{
    namespace ex = veltramond::sessao;
    const std::string cr = ex::aparar(ex::texto_de(ex::campo(fase, "criterio_reforcos")));
    const std::string ct = ex::aparar(ex::texto_de(ex::campo(fase, "criterio_tempo_min")));
    const bool ext = ex::texto_de(ex::campo(fase, "esquema")) == "EXT";
    std::string crit;
    if (!cr.empty() && !(ext && quadro == QuadroCriterio::monitor)) crit = cr + " ref";
    // The separator appears only after a reinforcer part: "10" and "5" give "10 ref / 5 min".
    if (!ct.empty()) crit += (crit.empty() ? "" : " / ") + ct + " min";
    return crit.empty() ? base::i18n::t("execucao.painel_sem_criterio") : crit;
}

}  // namespace veltramond::sessao
