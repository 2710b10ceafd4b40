// Request layer of the sync API client: URL, headers and body of an exchange,
// the mapping of every failure onto the four error types, one whole request
// (gate, token, one transport retry, one token renewal), the multipart upload
// body and the routes of the API.

#include <algorithm>
#include <map>

#include <QList>
#include <QString>

#include "instituicao/api_interno.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "base/json_entrada.h"

namespace veltramond::instituicao::api {

namespace {

// Seconds allowed for one exchange, by class of call. _timeout reads the map, and a class that is
// not in it gets _TIMEOUT_PADRAO, so a misspelt class name raises no error.
const std::map<std::string, int> _TIMEOUTS = {
    {"sessao", 10},     {"saude", 5},   {"indice", 10}, {"ack", 10},      {"presenca", 10},
    {"governanca", 10}, {"status", 20}, {"baixar", 30}, {"publicar", 45},
};

// The server's words for its API switched off (after trimming and lowering).
const char* const _DETALHES_DESLIGADA[] = {"não disponível", "nao disponivel"};

// Text of a query value: a text as it is, an integer in decimal.
std::string texto_param(const Json& v)
{
    if (v.is_string()) return v.get<std::string>();
    // Capitalised here, while _corpo_multipart writes "true" and "false": the same boolean looks
    // different in a query and in an upload field.
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    return v.dump();
}

std::string codificar_formulario(const std::string& texto)
{
    // Works byte by byte, so a two-byte UTF-8 letter reaches codificar_url as two separate pieces.
    // The space is taken out first because form encoding writes it as "+".
    std::string saida;
    for (const char c : texto) {
        if (c == ' ')
            saida += '+';
        else
            saida += rede::http::codificar_url(std::string_view(&c, 1), "_.-~");
    }
    return saida;
}

// The first `n` characters (code points) of a text, never splitting one.
std::string cortar(const QString& texto, qsizetype n)
{
    // Counts in UCS-4, because a character beyond the basic plane takes two QString units and
    // cutting by units could leave half of it.
    const auto pontos = texto.toUcs4();
    if (pontos.size() <= n) return texto.toStdString();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), n).toStdString();
}

void escrever_em_linha(const Json& v, std::string& saida)
{
    // Objects and arrays are written by hand because dump() on one line puts no space after its
    // separators; only keys and scalars go through it. {"a":[1,true]} comes out as {"a": [1,
    // true]}. Invalid UTF-8 is replaced instead of making dump throw.
    if (v.is_object()) {
        saida += '{';
        bool primeiro = true;
        for (const auto& [chave, valor] : v.items()) {
            if (!primeiro) saida += ", ";
            primeiro = false;
            saida += Json(chave).dump(-1, ' ', true, Json::error_handler_t::replace);
            saida += ": ";
            escrever_em_linha(valor, saida);
        }
        saida += '}';
    } else if (v.is_array()) {
        saida += '[';
        bool primeiro = true;
        for (const auto& valor : v) {
            if (!primeiro) saida += ", ";
            primeiro = false;
            escrever_em_linha(valor, saida);
        }
        saida += ']';
    } else {
        saida += v.dump(-1, ' ', true, Json::error_handler_t::replace);
    }
}

// A name inside a multipart header: a double quote, CR or LF from outside
// would end the name early and let the rest of the text pose as further
// header lines or fields, so they are escaped as browsers do.
std::string nome_no_cabecalho(const std::string& nome)
{
    std::string r;
    for (const char c : nome) {
        if (c == '"')
            r += "%22";
        else if (c == '\r')
            r += "%0D";
        else if (c == '\n')
            r += "%0A";
        else
            r += c;
    }
    return r;
}

// An identifier as exactly one path segment: a "/" inside it is encoded, so
// an id can never reach another route of the API. An id that is only "." or
// ".." would be resolved away by the HTTP client, so its dots are encoded too.
std::string segmento(const std::string& id)
{
    if (id == ".") return "%2E";
    if (id == "..") return "%2E%2E";
    return rede::http::codificar_url(id, "_.-~");
}

std::string hex_minusculo(const std::string& bytes)
{
    static const char* hex = "0123456789abcdef";
    std::string s;
    // The unsigned type keeps c >> 4 within 0 to 15; a signed char would give a negative index
    // from 0x80 up. Byte 0xA7 gives "a7".
    for (const unsigned char c : bytes) {
        s += hex[c >> 4];
        s += hex[c & 0x0F];
    }
    return s;
}

}  // namespace

int _timeout(const std::string& classe)
{
    const auto it = _TIMEOUTS.find(classe);
    return it == _TIMEOUTS.end() ? _TIMEOUT_PADRAO : it->second;
}

std::string _url(const std::string& rota, const Params& params)
{
    std::string url = base_url() + "/";
    // Leading slashes of the route are dropped because one was just added: "/status" and "status"
    // give the same address, and an empty route leaves the base and its slash.
    const auto ini = rota.find_first_not_of('/');
    if (ini != std::string::npos) url += rota.substr(ini);
    std::string query;
    for (const auto& [chave, valor] : params) {
        // Only null and empty text are left out; 0 and false are still sent.
        if (valor.is_null() || (valor.is_string() && valor.get<std::string>().empty())) continue;
        if (!query.empty()) query += '&';
        query += codificar_formulario(chave) + "=" + codificar_formulario(texto_param(valor));
    }
    if (!query.empty()) url += "?" + query;
    return url;
}

std::string _detalhe_do_corpo(const std::string& bruto)
{
    // Runs while _executar is choosing which error to throw, so nothing may escape from here:
    // another exception would replace the type that callers decide by. A failure gives an empty
    // detail.
    try {
        // Round-trip through a JSON text drops the bytes that are not UTF-8.
        const std::string texto =
            nlohmann::json::parse(nlohmann::json(bruto).dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore))
                .get<std::string>();
        const auto valor = base::json_entrada::ler<nlohmann::json>(texto);
        if (valor.is_object()) {
            const auto it = valor.find("detail");
            if (it != valor.end() && it->is_string() && !it->get<std::string>().empty())
                return cortar(QString::fromStdString(it->get<std::string>()), 300);
        }
        // A body that is no object, or whose "detail" is missing, empty or not text, is itself the
        // detail, trimmed and cut to 300 characters.
        return cortar(QString::fromStdString(texto).trimmed(), 300);
    } catch (...) {
        return {};
    }
}

Json _json(const std::string& bruto)
{
    try {
        return base::json_entrada::ler_ou_lancar<Json>(bruto);
    } catch (const std::exception& e) {
        // Callers run this after _pedir has returned, so an unreadable answer is neither retried
        // nor passed to _falha_transporte. The parser's own exception stays nested inside.
        std::throw_with_nested(ErroTransporte(std::string("resposta ilegível: ") + "json.parse_error: " + e.what()));
    }
}

std::string _json_em_linha(const Json& valor)
{
    std::string saida;
    escrever_em_linha(valor, saida);
    return saida;
}

std::string _executar(const std::string& metodo, const std::string& rota, const Params& params,
                      const std::optional<Json>& corpo, const std::string& classe, const std::string& token,
                      const std::optional<Bruto>& bruto)
{
    rede::http::Pedido pedido;
    pedido.metodo = metodo;
    pedido.url = _url(rota, params);
    pedido.timeout_s = _timeout(classe);
    pedido.cabecalhos["User-Agent"] = "Veltramond/" + _VERSAO();
    if (!token.empty()) pedido.cabecalhos["Authorization"] = "Bearer " + token;
    // A prepared body wins over a JSON one. With neither, no body and no Content-Type are set.
    if (bruto) {
        pedido.corpo = bruto->first;
        pedido.cabecalhos["Content-Type"] = bruto->second;
    } else if (corpo) {
        pedido.corpo = _json_em_linha(*corpo);
        pedido.cabecalhos["Content-Type"] = "application/json";
    }

    const rede::http::Resposta r = rede::http::executar(pedido);
    // The order of the checks from here on decides the error type: no answer, success, server
    // error, the switched-off 404, then everything else as a decision of the server.
    if (!r.respondeu()) throw ErroTransporte(rota + ": " + (r.erro.empty() ? "sem resposta" : r.erro));
    if (r.ok()) return r.corpo;

    const std::string detalhe = _detalhe_do_corpo(r.corpo);
    if (r.status >= 500) throw ErroTransporte("HTTP " + std::to_string(r.status) + " em " + rota + ": " + detalhe);
    if (r.status == 404) {
        // Lowered as Unicode text, not as bytes, so that "Não Disponível" and "NÃO DISPONÍVEL"
        // both match. The whole detail must equal one of the phrases; a 404 with any other text,
        // such as an unknown id, stays an ErroHTTP.
        const std::string normal = QString::fromStdString(detalhe).trimmed().toLower().toStdString();
        for (const char* d : _DETALHES_DESLIGADA) {
            if (normal == d) {
                _marcar_desligada(detalhe);
                throw ErroIndisponivel("API desligada no servidor (" + rota + ")");
            }
        }
    }
    throw ErroHTTP(static_cast<int>(r.status), detalhe);
}

std::string _pedir(const std::string& metodo, const std::string& rota, const Params& params,
                   const std::optional<Json>& corpo, const std::string& classe, int tentativas, bool autenticado,
                   const std::optional<Bruto>& bruto)
{
    // The gate returns nothing, so it can stop a request only by throwing. It is asked once,
    // before any token is fetched, and not again between retries.
    _portao();
    int tentativa = 0;
    bool renovou = false;
    std::string token;
    // Zero or a negative count still makes one attempt.
    const int maximo = std::max(1, tentativas);
    for (;;) {
        ++tentativa;
        // Outside the try below: an error from _criar_sessao goes straight to the caller, with no
        // retry and no breaker call made here. After a transport failure the same token is used
        // again.
        if (autenticado && token.empty()) {
            token = _token_em_cache();
            if (token.empty()) token = _criar_sessao();
        }
        try {
            std::string corpo_resposta = _executar(metodo, rota, params, corpo, classe, token, bruto);
            _sucesso();
            return corpo_resposta;
        } catch (const ErroHTTP& e) {
            // One renewal per request, which does not use up an attempt: with tentativas = 1, the
            // count goes from 1 back to 0 and the repeat is attempt 1 again. A second 401 reaches
            // the caller. The local copy and the session must both be dropped, or the loop would
            // send the old token again.
            if (e.codigo == 401 && autenticado && !renovou) {
                renovou = true;
                --tentativa;
                token.clear();
                invalidar_sessao("401 do servidor");
                continue;
            }
            // A refusal still proves that the server answers, so the breaker is told of a success.
            _sucesso();
            throw;
        } catch (const ErroIndisponivel&) {
            // This handler must stand before the one for ErroTransporte, its base class; otherwise
            // a switched-off API would be retried and counted as a failure.
            throw;
        } catch (const ErroTransporte& e) {
            if (tentativa < maximo) {
                _esperar(_ESPERA_RETRY);
                continue;
            }
            // Reached once per request, after the last attempt: with tentativas = 2, two failures
            // one second apart are reported as one.
            _falha_transporte(e.what());
            throw;
        }
    }
}

Json get_json(const std::string& rota, const Params& params, const std::string& classe, int tentativas)
{
    return _json(_pedir("GET", rota, params, std::nullopt, classe, tentativas));
}

Json post_json(const std::string& rota, const Json& corpo, const std::string& classe, int tentativas)
{
    // An empty array also becomes {}, since empty() is true for it.
    const Json enviado = (corpo.is_null() || corpo.empty()) ? Json::object() : corpo;
    return _json(_pedir("POST", rota, {}, enviado, classe, tentativas));
}

std::string get_bytes(const std::string& rota, const Params& params, const std::string& classe, int tentativas)
{
    return _pedir("GET", rota, params, std::nullopt, classe, tentativas);
}

// ---------------------------------------------------------------------------
// Multipart upload

Bruto _corpo_multipart(const Json& campos, const std::pair<std::string, std::string>& arquivo)
{
    // Sixteen random bytes give 32 hex digits. The content is not searched for the boundary; its
    // randomness is what keeps it from turning up there.
    const std::string fronteira = "----Veltramond" + hex_minusculo(veltramond::cripto::aleatorio(16));
    // A std::string, so that + can join it to the literals below.
    const std::string crlf = _CRLF;
    std::string corpo;
    if (campos.is_object()) {
        for (const auto& [nome, valor] : campos.items()) {
            if (valor.is_null()) continue;
            corpo += "--" + fronteira + crlf;
            corpo += "Content-Disposition: form-data; name=\"" + nome_no_cabecalho(nome) + "\"" + crlf;
            // The blank line ends the part's headers; without it the value would be read as
            // another header.
            corpo += crlf;
            if (valor.is_boolean())
                corpo += valor.get<bool>() ? "true" : "false";
            else if (valor.is_string())
                corpo += valor.get<std::string>();
            else
                corpo += valor.dump();
            corpo += crlf;
        }
    }
    corpo += "--" + fronteira + crlf;
    corpo += "Content-Disposition: form-data; name=\"arquivo\"; filename=\"" + nome_no_cabecalho(arquivo.first) + "\"" +
             crlf;
    corpo += "Content-Type: application/octet-stream" + crlf;
    corpo += crlf;
    corpo += arquivo.second;
    // The line break before the boundary belongs to the delimiter, not to the file, so the
    // uploaded bytes keep their exact length. The final "--" closes the body.
    corpo += crlf + "--" + fronteira + "--" + crlf;
    return {std::move(corpo), "multipart/form-data; boundary=" + fronteira};
}

Json post_multipart(const std::string& rota, const Json& campos, const std::pair<std::string, std::string>& arquivo,
                    const std::string& classe, int tentativas)
{
    // Built once, so a repeat after a 401 sends the same bytes and boundary.
    const Bruto bruto = _corpo_multipart(campos, arquivo);
    return _json(_pedir("POST", rota, {}, std::nullopt, classe, tentativas, true, bruto));
}

// ---------------------------------------------------------------------------
// Routes

Json publicar_vltmd(const std::string& uuid, const std::string& nome, const std::string& ambiente,
                    const std::string& modificado_em, const std::string& sha256, const std::string& dados,
                    bool disponivel_, const std::optional<std::string>& scope,
                    const std::optional<std::string>& campus_id)
{
    Json campos = Json::object();
    campos["uuid"] = uuid;
    campos["nome"] = nome;
    campos["ambiente"] = ambiente;
    campos["modificado_em"] = modificado_em;
    campos["sha256"] = sha256;
    campos["disponivel"] = disponivel_;
    // Null makes _corpo_multipart leave the field out, whereas a present but empty text is sent as
    // an empty field.
    campos["scope"] = scope ? Json(*scope) : Json();
    campos["campus_id"] = campus_id ? Json(*campus_id) : Json();
    return post_multipart("/publicar", campos, {uuid + ".vltmd", dados}, "publicar", 1);
}

Json ack_lote(const Json& acks)
{
    Json corpo = Json::object();
    corpo["acks"] = acks.is_array() ? acks : Json::array();
    return post_json("/ack", corpo, "ack", 2);
}

Json pendentes() { return get_json("/pendentes", {}, "governanca", 2); }

Json experimento_acao(const std::string& uuid, const std::string& acao, const Json& campos)
{
    // Refused here without a request, as an ErroHTTP, so the caller treats it like a server
    // decision and does not turn to the direct road. As only listed names pass, acao goes into the
    // path unencoded.
    if (std::find(ACOES_EXPERIMENTO.begin(), ACOES_EXPERIMENTO.end(), acao) == ACOES_EXPERIMENTO.end())
        throw ErroHTTP(404, "ação desconhecida: " + acao);
    const std::string rota = "/experimento/" + segmento(uuid) + "/" + acao;
    return post_json(rota, campos.is_object() ? campos : Json::object(), "governanca", 2);
}

Json presenca(const std::string& hostname, bool k1_ok, const std::string& versao, const std::string& campus_nome)
{
    Json corpo = Json::object();
    corpo["hostname"] = hostname;
    corpo["k1_ok"] = k1_ok;
    corpo["versao"] = versao.empty() ? _VERSAO() : versao;
    corpo["campus_nome"] = campus_nome;
    return post_json("/maquinas/presenca", corpo, "presenca", 2);
}

Json status(const std::optional<std::string>& ambiente)
{
    return get_json("/status", {{"ambiente", ambiente ? Json(*ambiente) : Json()}}, "status", 2);
}

Json maquinas() { return get_json("/maquinas", {}, "governanca", 2); }

std::optional<Json> saude(std::optional<int> timeout)
{
    try {
        // Calls the HTTP layer itself instead of _pedir, so the outcome of a probe does not touch
        // the breaker.
        rede::http::Pedido pedido;
        pedido.metodo = "GET";
        pedido.url = _url("/saude");
        // A timeout of 0 counts as not given and falls back to the 5 seconds of "saude".
        pedido.timeout_s = (timeout && *timeout != 0) ? *timeout : _timeout("saude");
        pedido.cabecalhos["User-Agent"] = "Veltramond/" + _VERSAO();
        const rede::http::Resposta r = rede::http::executar(pedido);
        if (!r.ok()) return std::nullopt;
        return base::json_entrada::ler_ou_lancar<Json>(r.corpo);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace veltramond::instituicao::api
