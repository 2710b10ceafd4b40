/*
 * Builds and sends the panel requests to the Mini and turns its answers into plain lists, objects
 * or exceptions. The study entries read by RPC carry the slug and chave_painel that url_painel and
 * cab need, so that read comes before the other calls. An upload body comes from corpo_upload_mini
 * and goes to enviar_experimento_mini; the two must agree on one boundary.
 */
#include "telas/experimentos/publicacao_mini_nucleo.h"

#include "base/i18n.h"
#include "base/json_entrada.h"
#include "mini/cliente.h"
#include "rede/http.h"

namespace veltramond::telas::experimentos::publicacao {

namespace http = veltramond::rede::http;
using veltramond::mini::ErroMini;
using veltramond::mini::TipoErro;

namespace {

constexpr const char* FRONTEIRA = "----vltmdboundary";

std::string texto(const json& v)
{
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_null()) return {};
    return v.dump();
}

std::string campo(const json& estudo, const char* chave)
{
    // The contains test comes first because operator[] on a const object has undefined behaviour
    // for a missing key.
    return estudo.is_object() && estudo.contains(chave) ? texto(estudo[chave]) : std::string();
}

using veltramond::mini::conferir;

// MINI_URL + "/p/<slug>/painel/" + resto, the slug encoded by the client.
std::string url_painel(const json& estudo, const std::string& resto)
{
    const std::string base = veltramond::mini::MINI_URL();
    if (base.empty())
        throw ErroMini(TipoErro::outro, veltramond::base::i18n::t("mini.nao_configurado"), 0, "MINI_URL vazio");
    return base + "/" + veltramond::mini::caminho_painel(campo(estudo, "slug"), resto);
}

http::Cabecalhos cab(const json& estudo) { return {{"X-Chave-Painel", campo(estudo, "chave_painel")}}; }

}  // namespace

std::optional<std::vector<json>> _buscar_mini_pesquisas(const json& campus_id)
{
    try {
        const json resposta = veltramond::mini::_sup_rpc("get_mini_campus_overview", json{{"p_campus_id", campus_id}});
        std::vector<json> estudos;
        if (resposta.is_null() || (resposta.is_array() && resposta.empty())) return estudos;
        if (!resposta.is_array()) return std::nullopt;
        // Both ids are compared as text, so the number 12 matches the string "12". The first
        // matching block decides the result.
        const std::string alvo = texto(campus_id);
        for (const auto& bloco : resposta) {
            if (!bloco.is_object() || texto(bloco.contains("campus_id") ? bloco["campus_id"] : json()) != alvo)
                continue;
            const json lista = bloco.contains("pesquisas") ? bloco["pesquisas"] : json::array();
            if (!lista.is_array()) return std::nullopt;
            for (const auto& p : lista) {
                if (!p.is_object()) return std::nullopt;
                json e = json::object();
                for (const char* k : {"id", "slug", "chave_painel", "nome_pesquisa"}) {
                    // One study lacking a field makes the whole read nullopt, so a partial list is
                    // not mistaken for the full one.
                    if (!p.contains(k)) return std::nullopt;
                    e[k] = p[k];
                }
                estudos.push_back(e);
            }
            return estudos;
        }
        return estudos;
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<std::string> listar_experimentos_mini(const json& estudo)
{
    const auto r = conferir(http::get(url_painel(estudo, "experimentos"), cab(estudo), 8));
    const json lista = base::json_entrada::ler<json>(r.corpo);
    std::vector<std::string> ids;
    if (!lista.is_array()) return ids;  // another shape holds no experiment
    // An entry without an id still adds an empty string, which keeps the result as long as the
    // array received.
    for (const auto& e : lista) ids.push_back(e.is_object() && e.contains("id") ? texto(e["id"]) : std::string());
    return ids;
}

void remover_experimento_mini(const json& estudo, const std::string& mini_id)
{
    conferir(http::del(url_painel(estudo, "experimentos/" + veltramond::mini::segmento(mini_id)), cab(estudo), 10));
}

json enviar_experimento_mini(const json& estudo, const std::string& corpo)
{
    auto h = cab(estudo);
    h["Content-Type"] = std::string("multipart/form-data; boundary=") + FRONTEIRA;
    const auto r = conferir(http::post(url_painel(estudo, "upload"), h, corpo, 30));
    const json v = base::json_entrada::ler<json>(r.corpo);
    // A discarded value is not an object either, so this test must come first to report bad JSON
    // as TipoErro::json.
    if (v.is_discarded())
        throw ErroMini(TipoErro::json, http::mensagem_falha(http::Falha::resposta_invalida), 0,
                       "resposta JSON invalida");
    if (!v.is_object())
        throw ErroMini(TipoErro::outro, http::mensagem_falha(http::Falha::resposta_invalida), 0,
                       "resposta inesperada do upload");
    return v;
}

std::string corpo_upload_mini(const std::string& mini_id, const std::string& arquivo)
{
    std::string c;
    // The fixed text takes 155 bytes, so 200 spare bytes let the body grow without a second
    // allocation.
    c.reserve(arquivo.size() + mini_id.size() + 200);
    c += std::string("--") + FRONTEIRA + "\r\n";
    // mini_id enters the quoted file name as it is, so the caller must have checked it with
    // mini_id_aceito.
    c += "Content-Disposition: form-data; name=\"arquivo\"; filename=\"" + mini_id + ".vltmd\"\r\n";
    c += "Content-Type: application/octet-stream\r\n\r\n";
    c += arquivo;
    // The leading CRLF belongs to the delimiter, not to the archive, and the trailing "--" marks
    // the last part.
    c += std::string("\r\n--") + FRONTEIRA + "--\r\n";
    return c;
}

bool mini_id_aceito(const std::string& mini_id) { return mini_id.find_first_of("\"\r\n") == std::string::npos; }

}  // namespace veltramond::telas::experimentos::publicacao
