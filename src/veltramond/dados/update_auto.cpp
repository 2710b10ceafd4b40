/*
 * Reads and sets the automatic update decision, which the backend holds for the institution or for
 * one campus, and keeps a local copy under CHAVE. obter_online asks on behalf of this machine's
 * campus, and sincronizar stores the answer. The setters write to the backend first and refresh
 * the copy only on success. An exception during those backend calls becomes nullopt or false, so
 * callers see no difference between a failed call and a missing plan.
 */
#include "dados/update_auto.h"

#include <cmath>
#include <limits>

#include "dados/decisao_institucional.h"
#include "base/json_entrada.h"
#include "dados/identidade_maquina.h"
#include "rede/supabase_config.h"

namespace veltramond::dados::update_auto {

namespace di = decisao_institucional;
using rede::supabase_config::SUPABASE_URL;

namespace {

constexpr const char* CHAVE = "update_automatico";
const di::Procedimentos P{CHAVE, false, "obter_update_automatico", "definir_update_automatico",
                          "obter_update_auto_log"};

}  // namespace

bool ativo_local() { return di::ler_flag(CHAVE, false); }

bool disponivel() { return di::disponivel(); }

std::optional<nlohmann::json> _campus_id()
{
    const auto r = di::_ler_vinculo();
    const auto it = r.find("campus_id");
    if (it == r.end() || !di::verdade(*it)) return std::nullopt;
    return *it;
}

std::optional<nlohmann::json> campus_local() { return _campus_id(); }

int n_campus()
{
    const auto r = di::_ler_vinculo();
    const auto it = r.find("n_campus");
    // Whatever cannot be read as a count falls back to 1, here and in the branches below.
    if (it == r.end() || !di::verdade(*it)) return 1;
    if (it->is_boolean()) return 1;
    if (it->is_number()) {
        // A count of campuses: a fraction loses it, past an int's range it stays at the end.
        namespace je = base::json_entrada;
        return static_cast<int>(je::inteiro(*it, {.fora = je::ForaDaFaixa::saturar,
                                                  .fracao = je::Fracao::truncar,
                                                  .minimo = std::numeric_limits<int>::min(),
                                                  .maximo = std::numeric_limits<int>::max()})
                                    .value_or(1));
    }
    if (it->is_string()) {
        std::string s = it->get<std::string>();
        const auto ini = s.find_first_not_of(" \t\r\n");
        const auto fim = s.find_last_not_of(" \t\r\n");
        if (ini == std::string::npos) return 1;
        s = s.substr(ini, fim - ini + 1);
        std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
        if (i == s.size()) return 1;
        // std::stoi would read "3abc" as 3, so every character after the sign is checked first.
        // What is left for the catch is a number too large for an int.
        for (std::size_t k = i; k < s.size(); ++k)
            if (s[k] < '0' || s[k] > '9') return 1;
        try {
            return std::stoi(s);
        } catch (...) {
            return 1;
        }
    }
    return 1;
}

std::optional<bool> obter_online()
{
    const auto plano = di::_plano_id();
    if (SUPABASE_URL().empty() || !plano) return std::nullopt;
    try {
        nlohmann::ordered_json corpo;
        corpo["p_plano_id"] = *plano;
        // A machine without a campus sends an explicit JSON null, and the key is still present.
        corpo["p_campus_id"] = _campus_id().value_or(nullptr);
        return di::sim(di::_rpc("obter_update_automatico", corpo), "obter_update_automatico");
    } catch (...) {
        return std::nullopt;
    }
}

void sincronizar()
{
    // An unknown answer leaves the cached value untouched, so a lost connection does not switch
    // the setting.
    if (const auto v = obter_online()) di::_gravar_flag(CHAVE, *v);
}

void _resincronizar_cache() { sincronizar(); }

void sincronizar_async() { di::em_fundo(sincronizar); }

std::vector<nlohmann::json> listar() { return di::_linhas_da_maquina("listar_update_automatico"); }

std::optional<bool> padrao_instituicao()
{
    for (const auto& row : listar()) {
        if (!row.is_object()) continue;
        const auto it = row.find("campus_id");
        // The row without a campus is the institution's own, and the first one found ends the
        // search. A null "valor" there gives false; nullopt is kept for when no such row exists.
        if (it == row.end() || !di::verdade(*it)) {
            const auto v = row.find("valor");
            return v != row.end() && !v->is_null() && base::json_entrada::sim(*v, "listar_update_automatico");
        }
    }
    return std::nullopt;
}

bool _definir(const nlohmann::json& campus_id, const nlohmann::json& valor, const std::string& autor)
{
    const auto plano = di::_plano_id();
    if (SUPABASE_URL().empty() || !plano) return false;
    const auto [quem, host] = di::_autoria(autor);
    try {
        nlohmann::ordered_json corpo;
        corpo["p_plano_id"] = *plano;
        corpo["p_campus_id"] = campus_id;
        corpo["p_valor"] = valor;
        corpo["p_responsavel"] = quem;
        corpo["p_hostname"] = host;
        return di::sim(di::_rpc("definir_update_automatico", corpo), "definir_update_automatico");
    } catch (...) {
        return false;
    }
}

bool definir(bool valor)
{
    // The null campus addresses the whole institution, matching the row padrao_instituicao looks
    // for.
    const bool ok = _definir(nullptr, valor, "");
    // Asks the backend again instead of storing valor, because the cache holds the answer for this
    // machine's campus, which need not be the value just set. The result tells only whether the
    // backend accepted it, not whether the cache was refreshed.
    if (ok) _resincronizar_cache();
    return ok;
}

bool definir_campus(const nlohmann::json& campus_id, std::optional<bool> valor, const std::string& autor)
{
    // Without this test a null campus would reach _definir and change the decision of the whole
    // institution.
    if (!di::verdade(campus_id)) return false;
    // No value is sent as JSON null, which stays distinct from false.
    const nlohmann::json v = valor ? nlohmann::json(*valor) : nlohmann::json(nullptr);
    const bool ok = _definir(campus_id, v, autor);
    if (ok) _resincronizar_cache();
    return ok;
}

std::vector<nlohmann::json> log(int limite) { return di::log(P, limite); }

}  // namespace veltramond::dados::update_auto
