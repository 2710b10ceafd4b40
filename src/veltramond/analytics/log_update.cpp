/*
 * Forwards update steps to the shared log file under one tag, and turns an update event into a
 * collector record followed by a send attempt.
 */
#include "analytics/log_update.h"

#include "analytics/coletor.h"
#include "analytics/enviador.h"
#include "base/log_arquivo.h"

namespace veltramond::analytics::log_update {

void log(std::string_view msg) noexcept { base::_log_arquivo("UPDATE", msg); }

void _evento(const std::string& fase, const nlohmann::ordered_json& campos) noexcept
{
    try {
        nlohmann::ordered_json dados;
        dados["fase"] = fase;
        // A campos entry named "fase" would overwrite the value set just above.
        if (campos.is_object())
            for (auto it = campos.begin(); it != campos.end(); ++it) dados[it.key()] = it.value();
        coletor::registrar("update_auto", dados);
        enviador::tentar_envio();
    } catch (...) {
        // A usage report never stops an update.
    }
}

}  // namespace veltramond::analytics::log_update
