#include "dados/decisao_institucional.h"

#include <stdexcept>

#include "base/_base.h"
#include "base/config_store.h"
#include "dados/identidade_maquina.h"
#include "base/json_texto.h"
#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "base/json_entrada.h"
#include "base/threads_contadas.h"

namespace veltramond::dados::decisao_institucional {

using rede::supabase_config::SUPABASE_KEY;
using rede::supabase_config::SUPABASE_URL;

nlohmann::json _ler_vinculo()
{
    try {
        // Read afresh at every call: a changed record counts at once.
        const auto v = instituicao::verificar::ler_vinculo();
        return v.is_object() ? nlohmann::json(v) : nlohmann::json::object();
    } catch (...) {
        return nlohmann::json::object();
    }
}

bool verdade(const nlohmann::json& v) { return base::json_entrada::verdadeiro(v); }

bool sim(const std::optional<nlohmann::json>& v, std::string_view origem)
{
    return v && base::json_entrada::sim(*v, origem);
}

std::optional<nlohmann::json> _plano_id()
{
    const auto r = _ler_vinculo();
    const auto it = r.find("plano_id");
    if (it == r.end() || !verdade(*it)) return std::nullopt;
    return *it;
}

bool disponivel()
{
    if (SUPABASE_URL().empty()) return false;
    return _plano_id().has_value();
}

std::optional<nlohmann::json> _rpc(const std::string& nome, const nlohmann::ordered_json& corpo, int timeout)
{
    const std::string k = SUPABASE_KEY();
    const auto r =
        rede::http::post(SUPABASE_URL() + "/rest/v1/rpc/" + nome,
                         {{"apikey", k}, {"Authorization", "Bearer " + k}, {"Content-Type", "application/json"}},
                         base::json_texto::em_linha(corpo, true), timeout);
    if (!r.respondeu()) throw std::runtime_error("URLError: " + r.erro);
    if (r.status < 200 || r.status >= 300) throw std::runtime_error("HTTP Error " + std::to_string(r.status));
    if (r.corpo.empty()) return std::nullopt;
    auto v = base::json_entrada::ler<nlohmann::json>(r.corpo);
    if (v.is_discarded()) throw std::runtime_error("resposta nao e JSON");
    return v;
}

std::pair<std::string, std::string> _autoria(const std::string& autor)
{
    std::string quem = autor;
    if (quem.empty()) {
        try {
            if (const auto r = identidade_maquina::responsavel_em_cache()) quem = !r->nome.empty() ? r->nome : r->email;
        } catch (...) {
            quem.clear();
        }
    }
    std::string host;
    try {
        host = cripto::nome_do_host();
    } catch (...) {
        host.clear();
    }
    return {quem, host};
}

void _gravar_flag(const std::string& chave, bool valor)
{
    base::config_store::atualizar(nlohmann::ordered_json{{chave, valor}});
}

bool ler_flag(const std::string& chave, bool padrao)
{
    try {
        return verdade(nlohmann::json(base::config_store::obter(chave, padrao)));
    } catch (...) {
        return padrao;
    }
}

std::optional<bool> obter_online(const Procedimentos& p)
{
    const auto plano = _plano_id();
    if (SUPABASE_URL().empty() || !plano) return std::nullopt;
    try {
        nlohmann::ordered_json corpo;
        corpo["p_plano_id"] = *plano;
        // The decision is on only when the server says true: a "0", a
        // "false" or a [false] is no more a yes than a false is.
        return sim(_rpc(p.ler, corpo), p.ler);
    } catch (...) {
        return std::nullopt;
    }
}

void sincronizar(const Procedimentos& p)
{
    if (const auto v = obter_online(p)) _gravar_flag(p.chave, *v);
}

namespace {

// Never destroyed: a read may still end after static destruction began.
base::ThreadsContadas& leituras()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

}  // namespace

void em_fundo(std::function<void()> sincronizar)
{
    try {
        leituras().iniciar([sincronizar = std::move(sincronizar)] {
            try {
                sincronizar();
            } catch (...) {
            }
        });
    } catch (...) {
    }
}

bool _aguardar_leituras_para_testes(std::chrono::milliseconds limite) { return leituras().aguardar(limite); }

void sincronizar_async(const Procedimentos& p)
{
    em_fundo([p] { sincronizar(p); });
}

bool definir(const Procedimentos& p, bool valor)
{
    const auto plano = _plano_id();
    if (SUPABASE_URL().empty() || !plano) return false;
    const auto [autor, host] = _autoria();
    bool ok = false;
    try {
        nlohmann::ordered_json corpo;
        corpo["p_plano_id"] = *plano;
        corpo["p_valor"] = valor;
        corpo["p_responsavel"] = autor;
        corpo["p_hostname"] = host;
        ok = sim(_rpc(p.definir, corpo), p.definir);
    } catch (...) {
        return false;
    }
    if (ok) _gravar_flag(p.chave, valor);
    return ok;
}

std::vector<nlohmann::json> _linhas_da_maquina(const std::string& procedimento, const nlohmann::ordered_json& extra)
{
    const auto plano = _plano_id();
    if (SUPABASE_URL().empty() || !plano) return {};
    std::string fp;
    try {
        fp = identidade_maquina::fingerprint().value_or("");
    } catch (...) {
        fp.clear();
    }
    try {
        nlohmann::ordered_json corpo;
        corpo["p_fingerprint"] = fp;
        corpo["p_plano_id"] = *plano;
        for (const auto& [chave, valor] : extra.items()) corpo[chave] = valor;
        const auto v = _rpc(procedimento, corpo);
        if (!v || !v->is_array()) return {};
        return std::vector<nlohmann::json>(v->begin(), v->end());
    } catch (...) {
        return {};
    }
}

std::vector<nlohmann::json> log(const Procedimentos& p, int limite)
{
    return _linhas_da_maquina(p.auditoria, {{"p_limite", limite}});
}

}  // namespace veltramond::dados::decisao_institucional
