// Download of published packages and removal of their temporary storage copy.

#include <cctype>
#include <mutex>

#include "base/_base.h"
#include "instituicao/api.h"
#include "cripto/cripto.h"
#include "sync/publicador.h"

namespace veltramond::sync::publicador {

namespace {

constexpr int _TIMEOUT_PROXY = 15;
constexpr int _TIMEOUT_BUCKET = 30;
constexpr int _TIMEOUT_REMOCAO = 15;
constexpr int _TIMEOUT_LIMPAR = 8;

std::mutex& mutex_vps()
{
    static std::mutex m;
    return m;
}

std::optional<std::string>& vps_teste()
{
    // Read and written only under mutex_vps. No value means that the settings decide.
    static std::optional<std::string> v;
    return v;
}

// What a source delivered, opened. Unsealed content is refused: anyone who
// can write to the bucket or stand in for a source could hand it over. The
// digest, when the row has one, is that of the plain package (the publisher
// records it before sealing).
std::optional<std::string> abrir(const std::string& bytes, const std::string& sha256, const std::string& curto)
{
    if (!cripto::eh_cifrado(bytes)) {
        _log("baixar " + curto + ": conteudo nao cifrado — recusado");
        return std::nullopt;
    }
    // Content that has the container's form but does not open ends here, before any digest is
    // computed.
    auto plano = cripto::descriptografar(bytes);
    if (!plano) return std::nullopt;
    if (!sha256.empty()) {
        // Only the expected digest is lowered, so the comparison relies on _sha256 returning
        // lower-case text. The cast to unsigned char matters because tolower is undefined for
        // negative values.
        std::string esperado = sha256;
        for (auto& c : esperado) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (_sha256(*plano) != esperado) {
            _log("baixar " + curto + ": sha256 do pacote nao confere com o index — recusado");
            return std::nullopt;
        }
    }
    return plano;
}

}  // namespace

std::string _caminho_objeto(const std::string& grupo, const std::string& ambiente, const std::string& uuid)
{
    if (uuid.empty() || uuid == "." || uuid == "..") return {};
    for (const char c : uuid) {
        // Where char is signed, a byte of 0x80 or more would be negative and fall under the 0x20
        // test. The cast keeps such bytes, so ids with accented UTF-8 letters pass.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '%' || c == '?' || c == '#') return {};
    }
    // Must keep the same form as the storage_path built in publicar, or downloads would look for
    // an object that was never written.
    return grupo + "/" + ambiente + "/" + uuid + ".vltmd";
}

std::string _VPS_BASE()
{
    {
        std::lock_guard trava(mutex_vps());
        // The test address is returned as given, without the slash trimming and the https check
        // that the settings go through.
        if (vps_teste()) return *vps_teste();
    }
    std::string base;
    try {
        base = veltramond::base::valor_ini(std::string("vps_base"));
    } catch (...) {
        base.clear();
    }
    if (base.empty()) {
        // The API's address serves as a fallback: if it ends in "/api/sync/v1", those 12
        // characters are cut off and the host part remains.
        base = instituicao::api::base_url();
        const std::string sufixo = "/api/sync/v1";
        if (base.size() >= sufixo.size() && base.compare(base.size() - sufixo.size(), sufixo.size(), sufixo) == 0)
            base.erase(base.size() - sufixo.size());
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The proxy gets the installation's key: never in clear to another machine.
    if (!base.empty() && !rede::http::endereco_protegido(base)) {
        // The empty result makes baixar_vltmd skip the proxy and go on to the bucket.
        _log("vps_base recusado: endereco sem https; proxy antigo nao usado");
        return {};
    }
    return base;
}

void _definir_vps_base_para_testes(const std::string& base)
{
    std::lock_guard trava(mutex_vps());
    if (base.empty())
        vps_teste().reset();
    else
        vps_teste() = base;
}

std::optional<std::string> baixar_vltmd(const std::string& storage_path, const std::string& uuid,
                                        const std::string& grupo, const std::string& sha256)
{
    const std::string curto = uuid.substr(0, 8);
    if (!uuid.empty() && instituicao::api::disponivel()) {
        const std::string grupo_token = instituicao::api::grupo_do_token();
        // The groups conflict only when both are known. If either is empty the API is still asked.
        if (!grupo.empty() && !grupo_token.empty() && grupo != grupo_token) {
            _log("baixar " + curto + ": grupo do token (" + grupo_token + ") != grupo local (" + grupo +
                 ") — usando o caminho antigo");
        } else {
            try {
                const std::string corpo = instituicao::api::get_bytes("/baixar", {{"uuid", uuid}}, "baixar");
                // This return ends the chain even when abrir refuses the content; the older
                // sources are not asked for a second opinion.
                return abrir(corpo, sha256, curto);
            } catch (const instituicao::api::ErroHTTP& e) {
                // Handlers are tried in order: a refusal stops here, while an ErroAPI that reaches
                // the next handler falls through to the proxy.
                _log("baixar " + curto + ": servidor recusou (" + e.what() + ") — nao baixa");
                return std::nullopt;
            } catch (const instituicao::api::ErroAPI& e) {
                _log("baixar " + curto + ": VPS indisponivel (" + e.what() + ") — caminho antigo");
            }
        }
    }

    // The old proxy takes the whole path as one query value.
    const std::string vps = _VPS_BASE();
    if (!vps.empty() && !storage_path.empty()) {
        const auto r = rede::http::get(vps + "/sync/download?path=" + rede::http::codificar_url(storage_path, "_.-~"),
                                       {{"Authorization", "Bearer " + SUPABASE_KEY()}}, _TIMEOUT_PROXY);
        // A failed reply moves on to the bucket, but a delivered body is judged here and its
        // refusal is final.
        if (r.ok()) return abrir(r.corpo, sha256, curto);
    }

    if (SUPABASE_URL().empty() || SUPABASE_KEY().empty() || storage_path.empty()) return std::nullopt;
    const auto r = rede::http::get(_objeto_url(storage_path), _headers(), _TIMEOUT_BUCKET);
    if (!r.ok()) return std::nullopt;
    return abrir(r.corpo, sha256, curto);
}

void deletar_storage(const std::string& storage_path)
{
    try {
        if (SUPABASE_URL().empty() || storage_path.empty()) return;
        rede::http::Pedido p;
        p.metodo = "DELETE";
        p.url = _STORAGE();
        p.cabecalhos = _headers({{"Content-Type", "application/json"}});
        // The object is named in the JSON body, not in the address, so its path goes in plain and
        // is not percent-encoded.
        p.corpo = Json{{"prefixes", Json::array({storage_path})}}.dump();
        p.timeout_s = _TIMEOUT_REMOCAO;
        rede::http::executar(p);
    } catch (...) {
    }
}

void _idx_limpar_storage_path(const std::string& uuid, const std::string& grupo)
{
    try {
        if (SUPABASE_URL().empty()) return;
        // The explicit null empties the column; a key left out of the body would leave the old
        // path in place.
        rede::http::patch(_idx_url(_filtro_linha(uuid, grupo)),
                          _headers({{"Content-Type", "application/json"}, {"Prefer", "return=minimal"}}),
                          Json{{"storage_path", nullptr}}.dump(), _TIMEOUT_LIMPAR);
    } catch (...) {
    }
}

}  // namespace veltramond::sync::publicador
