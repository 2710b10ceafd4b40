#pragma once
// Usage-event collector: queues anonymous usage events on this machine when
// the user (or the institution) allowed it. Events are only queued here; the
// sender (enviador) moves them out.

#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::analytics::coletor {

// Queues one event with the named fields `dados`; does nothing while the
// setting "analytics" is false (its default). Never throws.
void registrar(const std::string& evento, const nlohmann::ordered_json& dados = nlohmann::ordered_json::object());

// The per-machine consent question was put ("analytics_consent_shown").
bool consent_mostrado();
void marcar_consent_mostrado();
// Stores the user's answer in "analytics".
void definir_ativo(bool ativo);
bool ativo();

// The queue file (one JSON object per line).
std::string caminho_fila();

}  // namespace veltramond::analytics::coletor
