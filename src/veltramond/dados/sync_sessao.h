#pragma once
// Whether each session's history record and encrypted CSV go to the backend:
// decided once for the whole institution, cached per machine in config.json.

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::sync_sessao {

bool disponivel();
// The backend's current decision; nullopt when not known.
std::optional<bool> obter_online();
// Stores the backend's decision in config.json when it is known.
void sincronizar();
void sincronizar_async();
// Sets the decision for the institution; true when stored (the cached key too).
bool definir(bool valor);
// Audit rows, newest first; empty when unavailable.
std::vector<nlohmann::json> log(int limite = 10);
// The cached decision, without network (false when absent).
bool ativo_local();

}  // namespace veltramond::dados::sync_sessao
