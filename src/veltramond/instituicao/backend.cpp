/*
 * Fetches and stores a group's K1 backup blob through two remote procedures, called by POST with
 * the key from supabase_config in the headers. Both give up before any request when the address is
 * empty or _CRIPTO_OK() is false, and a failed exchange becomes a plain negative result.
 * _buscar_blob_supabase passes on only the blob of _consultar_blob_supabase, so a caller that must
 * tell "no blob" from "no answer" needs the latter.
 */
#include "instituicao/backend.h"

#include <nlohmann/json.hpp>

#include "cripto/cripto.h"
#include "base/json_entrada.h"
#include "cripto/cripto_interno.h"
#include "rede/supabase_config.h"

namespace veltramond::instituicao::backend {

namespace http = veltramond::rede::http;
namespace cr = veltramond::cripto;

http::Cabecalhos _headers()
{
    const std::string chave = rede::supabase_config::SUPABASE_KEY();
    return {{"apikey", chave}, {"Authorization", "Bearer " + chave}};
}

ConsultaBlob _consultar_blob_supabase(const std::string& grupo)
{
    ConsultaBlob c;
    const std::string url = rede::supabase_config::SUPABASE_URL();
    if (url.empty() || !cr::_CRIPTO_OK()) return c;
    try {
        auto cab = _headers();
        cab["Content-Type"] = "application/json";
        nlohmann::ordered_json corpo;
        corpo["p_grupo"] = grupo;
        const auto r = http::post_json(url + "/rest/v1/rpc/obter_blob_k1", cab, corpo, 10);
        if (!r.ok()) return c;
        const auto valor = http::decodificar_json(r);
        if (!valor) return c;
        // Set only after a successful status and a decodable body; from here on, an empty blob
        // means the backend holds none.
        c.respondeu = true;
        if (!base::json_entrada::verdadeiro(*valor)) return c;
        // A non-text answer still counts as a backup that exists (none opens it).
        c.blob = valor->is_string() ? valor->get<std::string>() : valor->dump();
    } catch (...) {
    }
    return c;
}

std::optional<std::string> _buscar_blob_supabase(const std::string& grupo)
{
    return _consultar_blob_supabase(grupo).blob;
}

bool _upsert_blob_supabase(const std::string& grupo, const std::string& blob, const std::string& k1_hash)
{
    const std::string url = rede::supabase_config::SUPABASE_URL();
    if (url.empty() || !cr::_CRIPTO_OK()) return false;
    try {
        auto cab = _headers();
        cab["Content-Type"] = "application/json";
        nlohmann::ordered_json corpo;
        corpo["p_grupo"] = grupo;
        corpo["p_blob"] = blob;
        corpo["p_k1_hash"] = k1_hash;
        const auto r = http::post_json(url + "/rest/v1/rpc/upsert_blob_k1", cab, corpo, 10);
        if (!r.ok()) return false;
        const auto valor = http::decodificar_json(r);
        // The number 1 or the text "true" does not count as stored.
        return valor && valor->is_boolean() && valor->get<bool>();
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::instituicao::backend
