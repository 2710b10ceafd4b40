#pragma once
// Whether the program updates itself when it opens: an institution default
// and, per campus, yes / no / follow the institution, resolved by the backend
// into each machine's effective value, which is cached in config.json for the
// splash (which never waits for the network).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::update_auto {

inline const std::string AUTOR_TECNICO = "T\u00e9cnico de Inform\u00e1tica";

bool ativo_local();
bool disponivel();
std::optional<nlohmann::json> campus_local();
int n_campus();
std::optional<bool> obter_online();
// The institution's row first, then one per campus, as the backend sends them.
std::vector<nlohmann::json> listar();
// The gate: the institution's default; nullopt when not known.
std::optional<bool> padrao_instituicao();
bool definir(bool valor);
// `valor` nullopt: the campus follows the institution.
bool definir_campus(const nlohmann::json& campus_id, std::optional<bool> valor, const std::string& autor = {});
std::vector<nlohmann::json> log(int limite = 10);
void sincronizar();
void sincronizar_async();

std::optional<nlohmann::json> _campus_id();
bool _definir(const nlohmann::json& campus_id, const nlohmann::json& valor, const std::string& autor = {});
void _resincronizar_cache();

}  // namespace veltramond::dados::update_auto
