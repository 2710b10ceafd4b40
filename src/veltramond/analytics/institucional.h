#pragma once
// The institution-wide analytics decision: on a machine linked to an
// institution account the institution decides, and no per-machine consent
// is asked.

namespace veltramond::analytics::institucional {

// True when the membership record (vinculo.json) holds a plano_id.
bool disponivel();

// Starts the refresh of the decision from the backend; returns at once.
void sincronizar_async();

}  // namespace veltramond::analytics::institucional
