#pragma once
// The Responsible Professor's password record: the hash text, the check of a
// typed password, the backend's record ("get_responsavel") and a 30-day
// local cache so the check also works offline. The server is authoritative:
// a failure to reach it is never read as "this plan has no password of its
// own", so the factory default is accepted only without a plan, or when the
// server confirmed (now or within 30 days) that there is no record.
// No password or hash is ever logged.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QDate>
#include <nlohmann/json.hpp>

namespace veltramond::instituicao::responsavel_cache {

inline constexpr int _DIAS_CACHE = 30;
inline constexpr int _PBKDF2_ITERS = 200000;
// Highest count that a stored hash may ask for: 25 times the count made here,
// a few seconds of work. A damaged server row with a huge count then fails
// to verify instead of holding a login for minutes.
inline constexpr long _PBKDF2_ITERS_MAX = 5'000'000;

std::filesystem::path caminho_cache();

std::string pbkdf2_hash(std::string_view senha);
bool pbkdf2_verify(std::string_view senha, std::string_view stored);
// Whether some password passes pbkdf2_verify against `stored` in its salted
// form: the five fields, a count within bounds and a digest of the length
// the hash makes. A cut or altered hash matches nothing.
bool pbkdf2_bem_formado(std::string_view stored);
// The plan identifier of the membership record (its text form), or nullopt.
std::optional<nlohmann::ordered_json> _plano_id_do_vinculo();
// A record (object), an empty object (the server confirmed there is none),
// or nullopt (no usable answer).
std::optional<nlohmann::ordered_json> buscar_supabase(const nlohmann::ordered_json& plano_id);
void salvar_cache(const nlohmann::ordered_json& plano_id, const std::string& nome, const std::string& email,
                  const std::optional<std::string>& senha_hash, bool ausente = false);
std::optional<nlohmann::ordered_json> ler_cache(const std::optional<nlohmann::ordered_json>& plano_id = std::nullopt);
void limpar_cache();
std::optional<nlohmann::ordered_json> sincronizar(const std::optional<nlohmann::ordered_json>& plano_id = std::nullopt);
bool verificar_senha_responsavel(std::string_view senha);
// {"nome", "email"} or nullopt.
std::optional<nlohmann::ordered_json> info_responsavel(bool apenas_cache = false);

// Tests only: the local date that "today" means.
void _definir_hoje_para_testes(std::function<QDate()> hoje);

}  // namespace veltramond::instituicao::responsavel_cache
