#pragma once
// The text of a phase's ending criterion, as the pre-session phase list and
// the live monitor show it.

#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::sessao {

enum class QuadroCriterio {
    lista_fases,  // the phase list before the session: the phase as recorded
    monitor       // the live monitor: an EXT phase counts no reinforcer, so only its time part
};

// "<reinforcers> ref / <minutes> min" from the phase's criterio_reforcos and
// criterio_tempo_min (blanks trimmed), either part alone when the other is
// blank, or the text of execucao.painel_sem_criterio when neither is left.
std::string texto_criterio(const nlohmann::ordered_json& fase, QuadroCriterio quadro);

}  // namespace veltramond::sessao
