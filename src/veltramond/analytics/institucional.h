#pragma once
// The institution-wide analytics decision: on a machine linked to an
// institution account its Responsible Professor decides for every machine,
// and no per-machine consent is asked. The decision lives on the backend and
// is mirrored into the collector's keys "analytics" and
// "analytics_consent_shown", so every reader of analytics_ativo works
// unchanged. No operation fails outward.

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::analytics::institucional {

// A backend is configured and the membership record (vinculo.json) holds a
// plano_id. Local file only; fine on the interface thread.
bool disponivel();

// The institution's decision as the backend holds it now; nullopt when there
// is no institution (nothing sent) or the backend could not be asked. Blocks.
std::optional<bool> obter_online();

// Reads the decision and, when there is one, mirrors it into both keys.
void sincronizar();
// sincronizar on a daemon thread; returns at once.
void sincronizar_async();

// Sets the decision for the whole institution; true when the backend stored
// it (then mirrored locally). Blocks.
bool definir(bool valor);

// Audit rows (valor, responsavel, hostname, criado_em), newest first as the
// backend orders them; empty on any failure. Blocks.
std::vector<nlohmann::json> log(int limite = 10);

}  // namespace veltramond::analytics::institucional
