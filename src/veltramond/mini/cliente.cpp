/*
 * Turns a call on the Mini site or the hosted backend into one blocking HTTP request and hands
 * back parsed JSON, raw bytes or an ErroMini. A request helper builds its address first, so a
 * missing setting throws before anything is sent; the answer then passes through conferir, and
 * just a successful one reaches the parser. The health probe stays outside that path and answers
 * with a plain bool. The address is read afresh for each request, and the sole mutable state is
 * the test override, kept under a mutex. Failures end in _msg_erro_amigavel, which picks its text
 * by the error's kind and status.
 */
#include "mini/cliente.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "base/_base.h"
#include "base/json_entrada.h"
#include "rede/supabase_config.h"
#include "rede/http.h"
#include "rede/url.h"
#include "base/i18n.h"

namespace veltramond::mini {

namespace http = veltramond::rede::http;
using base::i18n::t;

namespace {

constexpr int TIMEOUT_S = 10;
constexpr int TIMEOUT_SAUDE_S = 5;
constexpr int TIMEOUT_SENHA_S = 8;

std::mutex g_mutex;
// Guarded by g_mutex. An engaged but empty string differs from nullopt: it makes MINI_URL report
// no address, without looking at the ini.
std::optional<std::string> g_url_teste;

std::string sem_barra_final(std::string url)
{
    while (!url.empty() && (url.back() == '/' || url.back() == ' ')) url.pop_back();
    while (!url.empty() && url.front() == ' ') url.erase(url.begin());
    return url;
}

}  // namespace

// Taken and returned by value, so a caller can go on to move the body out of the result.
http::Resposta conferir(http::Resposta r)
{
    const http::Falha f = http::falha(r);
    if (f == http::Falha::nenhuma) return r;
    // The message is the kind's translated text; the client's own words stay
    // in the detail, which no screen shows.
    const std::string msg = http::mensagem_falha(f);
    // Text in `erro` marks a failure of the exchange itself, so the status is passed as 0. Without
    // it the failure is an answer with a bad status, which is kept because the message is later
    // chosen by it.
    if (!r.erro.empty()) {
        if (f == http::Falha::tempo_esgotado) throw ErroMini(TipoErro::tempo_esgotado, msg, 0, r.erro);
        if (f == http::Falha::sem_conexao) throw ErroMini(TipoErro::conexao, msg, 0, r.erro);
        throw ErroMini(TipoErro::outro, msg, 0, r.erro);
    }
    throw ErroMini(TipoErro::http, msg, r.status, http::detalhe(r));
}

namespace {

// True for an empty body as well, since all_of holds over an empty range.
bool em_branco(std::string_view corpo)
{
    return std::all_of(corpo.begin(), corpo.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

Json ler_json(std::string_view corpo)
{
    // The parser reports bad text through a discarded value here, so it must be tested before
    // anyone reads fields from it.
    Json v = base::json_entrada::ler<Json>(corpo);
    if (v.is_discarded())
        throw ErroMini(TipoErro::json, http::mensagem_falha(http::Falha::resposta_invalida), 0,
                       "resposta JSON invalida");
    return v;
}

// `path` comes without a leading slash. The address is held in a local so that the value tested is
// the value used, even if the setting changes in between.
std::string url_mini(const std::string& path)
{
    const std::string base = MINI_URL();
    if (base.empty()) throw ErroMini(TipoErro::outro, t("mini.nao_configurado"));
    return base + "/" + path;
}

http::Cabecalhos cab_backend()
{
    const std::string chave = rede::supabase_config::SUPABASE_KEY();
    return {{"apikey", chave}, {"Authorization", "Bearer " + chave}};
}

std::string base_backend()
{
    const std::string base = rede::supabase_config::SUPABASE_URL();
    if (base.empty()) throw ErroMini(TipoErro::outro, t("mini.backend_nao_configurado"));
    return base;
}

std::string url_tabela(const std::string& tabela, const Campos& params)
{
    http::Url u(base_backend());
    u.rota("rest/v1").segmento(tabela).espaco_como_mais().com_interrogacao();
    for (const auto& [nome, valor] : params) u.param(nome, valor);
    return u.texto();
}

// Works byte by byte, so a two-byte "ã" becomes "%C3%A3". `espaco_mais` writes a space as "+"
// (form bodies) instead of "%20"; `barra` lets "/" through unencoded.
std::string codificar(std::string_view texto, bool espaco_mais, bool barra)
{
    static const char* HEX = "0123456789ABCDEF";
    std::string saida;
    saida.reserve(texto.size());
    for (const char ch : texto) {
        // Through a signed char, bytes from 0x80 up would be negative, and `c >> 4` would index
        // before the start of HEX.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || (barra && c == '/')) {
            saida.push_back(ch);
        } else if (espaco_mais && c == ' ') {
            saida.push_back('+');
        } else {
            saida.push_back('%');
            saida.push_back(HEX[c >> 4]);
            saida.push_back(HEX[c & 0x0F]);
        }
    }
    return saida;
}

Json mini_corpo(const std::string& metodo, const std::string& path, const std::string& chave, std::string corpo,
                const std::string& tipo)
{
    const std::string url = url_mini(path);
    http::Pedido p;
    p.metodo = metodo;
    p.url = url;
    p.cabecalhos = {{"X-Chave-Painel", chave}};
    // An empty `tipo` means no body is described, as in _mini_delete.
    if (!tipo.empty()) p.cabecalhos["Content-Type"] = tipo;
    p.corpo = std::move(corpo);
    p.timeout_s = TIMEOUT_S;
    const http::Resposta r = conferir(http::executar(p));
    // Tested after conferir, so an error status with an empty body still throws instead of passing
    // for an empty object.
    if (em_branco(r.corpo)) return Json::object();
    return ler_json(r.corpo);
}

}  // namespace

std::string ErroMini::nome_tipo() const
{
    // No default label: `outro` leaves the switch and shares the final return.
    switch (tipo_) {
    case TipoErro::http: return "HTTPError";
    case TipoErro::conexao: return "ConnectionError";
    case TipoErro::tempo_esgotado: return "Timeout";
    case TipoErro::json: return "JSONDecodeError";
    case TipoErro::resposta_inesperada: return "RespostaInesperada";
    case TipoErro::outro: break;
    }
    return "Erro";
}

// ---- settings ----

std::string MINI_URL()
{
    std::optional<std::string> teste;
    {
        // The lock covers just the copy; the ini is read after it is released.
        std::lock_guard trava(g_mutex);
        teste = g_url_teste;
    }
    std::string url;
    if (teste) {
        url = *teste;
    } else {
        try {
            url = base::valor_ini("mini_url");
        } catch (...) {
            // An ini that cannot be read counts as an unset address, so callers have a single case
            // to handle.
            return {};
        }
    }
    url = sem_barra_final(url);
    // The test override goes through this check too, so a test address must also satisfy
    // endereco_protegido.
    if (url.empty() || !http::endereco_protegido(url)) return {};
    return url;
}

void _definir_mini_url_para_testes(std::optional<std::string> url)
{
    std::lock_guard trava(g_mutex);
    g_url_teste = std::move(url);
}

std::string host_mini()
{
    const std::string url = MINI_URL();
    const auto p = url.find("://");
    return p == std::string::npos ? url : url.substr(p + 3);
}

std::string link_participante(std::string_view slug) { return MINI_URL() + "/p/" + segmento(slug) + "/"; }

std::string url_painel(std::string_view pid) { return MINI_URL() + "/pesquisador/" + segmento(pid) + "/"; }

// ---- paths ----

std::string segmento(std::string_view texto) { return http::segmento_url(texto); }

std::string caminho_arquivo(std::string_view nome)
{
    // "." and ".." segments are encoded too: the HTTPS client would otherwise
    // resolve them and ask for a file outside the study's results.
    std::string saida;
    std::size_t i = 0;
    // `<=` lets the loop run once more after a final slash: for "a/" the last pass has i = 2, adds
    // "/" and an empty segment, and the result stays "a/". A name like "a b/../c" becomes
    // "a%20b/%2E%2E/c".
    while (i <= nome.size()) {
        std::size_t fim = nome.find('/', i);
        if (fim == std::string_view::npos) fim = nome.size();
        const std::string_view seg = nome.substr(i, fim - i);
        if (i > 0) saida.push_back('/');
        saida += seg == "." ? "%2E" : seg == ".." ? "%2E%2E" : codificar(seg, false, false);
        i = fim + 1;
    }
    return saida;
}

bool slug_valido(std::string_view slug)
{
    // The limit counts bytes, so accented letters use up more than one each.
    if (slug.empty() || slug.size() > 200 || slug == "." || slug == "..") return false;
    if (!base::utf8_valido(slug)) return false;
    return std::none_of(slug.begin(), slug.end(), [](char ch) {
        // Without the cast, the bytes of accented letters could be negative, fall below 0x20 and
        // get the slug refused.
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
    });
}

std::string caminho_painel(std::string_view slug, std::string_view resto)
{
    // Percent-encoding alone would not do: dots are left unchanged by `segmento`, so a slug of
    // ".." would still climb out of "p/".
    if (!slug_valido(slug)) throw ErroMini(TipoErro::outro, t("mini.slug_invalido"));
    return "p/" + segmento(slug) + "/painel/" + std::string(resto);
}

std::string caminho_api(std::string_view id, std::string_view acao)
{
    return "api/pesquisas/" + segmento(id) + "/" + std::string(acao);
}

// ---- encodings ----

std::string formulario(const Campos& campos)
{
    std::string saida;
    for (const auto& [nome, valor] : campos) {
        // A pair adds at least its "=", so the text is empty only before the first one. {"senha",
        // "a b&c"} gives "senha=a+b%26c"; the encoded "&" cannot start another field.
        if (!saida.empty()) saida.push_back('&');
        saida += codificar(nome, true, false) + "=" + codificar(valor, true, false);
    }
    return saida;
}

std::string json_ascii(const Json& valor) { return valor.dump(-1, ' ', true); }

// ---- backend ----

Json _sup_rpc(const std::string& nome, const Json& dados)
{
    const std::string url = http::Url(base_backend()).rota("rest/v1/rpc").segmento(nome).texto();
    http::Cabecalhos cab = cab_backend();
    cab["Content-Type"] = "application/json";
    const http::Resposta r = conferir(http::post(url, cab, json_ascii(dados), TIMEOUT_S));
    return ler_json(r.corpo);
}

Json _sup_get(const std::string& tabela, const Campos& params)
{
    const std::string url = url_tabela(tabela, params);
    const http::Resposta r = conferir(http::get(url, cab_backend(), TIMEOUT_S));
    return ler_json(r.corpo);
}

// `params` holds the filters that choose the rows; an empty list sends the change without any
// filter.
void _sup_patch(const std::string& tabela, const Json& dados, const Campos& params)
{
    const std::string url = url_tabela(tabela, params);
    http::Cabecalhos cab = cab_backend();
    cab["Content-Type"] = "application/json";
    // Asks the backend not to send the changed rows back, so just the status is examined.
    cab["Prefer"] = "return=minimal";
    conferir(http::patch(url, cab, json_ascii(dados), TIMEOUT_S));
}

// As with _sup_patch, the rows are narrowed by `params` alone.
void _sup_delete(const std::string& tabela, const Campos& params)
{
    const std::string url = url_tabela(tabela, params);
    http::Cabecalhos cab = cab_backend();
    cab["Prefer"] = "return=minimal";
    conferir(http::del(url, cab, TIMEOUT_S));
}

// ---- Mini ----

Json _mini_get(const std::string& path, const std::string& chave)
{
    const std::string url = url_mini(path);
    const http::Resposta r = conferir(http::get(url, {{"X-Chave-Painel", chave}}, TIMEOUT_S));
    // An empty list here, where mini_corpo gives an empty object: callers of the two get different
    // types for a blank answer.
    if (em_branco(r.corpo)) return Json::array();
    Json v = base::json_entrada::ler<Json>(r.corpo);
    if (v.is_discarded()) {
        // The cut is made by bytes and may split a character, for instance a two-byte one starting
        // at byte 199, so invalid remains are replaced before the text goes into a message.
        const std::string trecho = base::utf8_substituir_invalidos(
            std::string_view(r.corpo).substr(0, std::min<std::size_t>(200, r.corpo.size())));
        throw ErroMini(TipoErro::resposta_inesperada,
                       t("mini.resposta_inesperada", {{"url", url}, {"snippet", trecho}}));
    }
    return v;
}

Json _mini_post_json(const std::string& path, const std::string& chave, const Json& dados)
{
    return mini_corpo("POST", path, chave, json_ascii(dados), "application/json");
}

Json _mini_post_form(const std::string& path, const std::string& chave, const Campos& campos)
{
    return mini_corpo("POST", path, chave, formulario(campos), "application/x-www-form-urlencoded");
}

Json _mini_patch_form(const std::string& path, const std::string& chave, const Campos& campos)
{
    return mini_corpo("PATCH", path, chave, formulario(campos), "application/x-www-form-urlencoded");
}

Json _mini_delete(const std::string& path, const std::string& chave)
{
    return mini_corpo("DELETE", path, chave, {}, {});
}

std::string _mini_baixar(const std::string& path, const std::string& chave, int timeout_s)
{
    const std::string url = url_mini(path);
    http::Resposta r = conferir(http::get(url, {{"X-Chave-Painel", chave}}, timeout_s));
    // A member of a local is not moved implicitly on return; the explicit move spares a copy of a
    // whole download.
    return std::move(r.corpo);
}

bool _mini_saudavel()
{
    try {
        const std::string base = MINI_URL();
        if (base.empty()) return false;
        // Skips conferir because a bad status is an ordinary "no" here; other 2xx answers also
        // count as not healthy.
        const http::Resposta r = http::get(base + "/health", {}, TIMEOUT_SAUDE_S);
        return r.erro.empty() && r.status == 200;
    } catch (...) {
        return false;
    }
}

Json _verificar_senha(const std::string& pesquisa_id, const std::string& senha)
{
    const std::string url = url_mini(caminho_api(pesquisa_id, "verificar-senha"));
    // The password travels in the form body, not in the address. What the answer means is left to
    // the caller.
    const http::Resposta r = conferir(http::post(url, {{"Content-Type", "application/x-www-form-urlencoded"}},
                                                 formulario({{"senha", senha}}), TIMEOUT_SENHA_S));
    return ler_json(r.corpo);
}

// ---- messages ----

std::string _msg_erro_amigavel(const std::exception& exc, const std::string& contexto)
{
    try {
        if (const auto* e = dynamic_cast<const ErroMini*>(&exc)) {
            if (e->tipo() == TipoErro::http) {
                switch (e->status()) {
                case 401: return t("mini.erro_401");
                case 403: return t("mini.erro_403");
                case 404: {
                    // The 404 text quotes the button's own translated label, trimmed of the
                    // whitespace around it, so the two stay in step.
                    std::string rotulo = t("mini.nova_pesquisa_btn");
                    const auto ini = rotulo.find_first_not_of(" \t\r\n");
                    const auto fim = rotulo.find_last_not_of(" \t\r\n");
                    rotulo = ini == std::string::npos ? std::string() : rotulo.substr(ini, fim - ini + 1);
                    return t("mini.erro_404", {{"nova_pesquisa_btn", rotulo}});
                }
                case 409: return t("mini.erro_409");
                case 502:
                case 503:
                case 504: return t("mini.erro_502_503_504");
                default: return t("mini.erro_http_generico", {{"cod", e->status()}});
                }
            }
            if (e->tipo() == TipoErro::conexao || e->tipo() == TipoErro::tempo_esgotado) return t("mini.erro_conexao");
        }
        // The program's own failures carry a sentence; anything else is told
        // by its kind, its own words going to the log.
        std::string detalhe = dynamic_cast<const ErroMini*>(&exc) != nullptr
                                  ? std::string(exc.what())
                                  : base::texto_do_erro(exc, base::log_de_modulo("MINI"), contexto);
        // Trimming first makes a message of nothing but whitespace count as empty below. With " ab
        // ", ini is 1 and fim is 2, so two characters are kept.
        const auto ini = detalhe.find_first_not_of(" \t\r\n");
        const auto fim = detalhe.find_last_not_of(" \t\r\n");
        detalhe = ini == std::string::npos ? std::string() : detalhe.substr(ini, fim - ini + 1);
        if (detalhe.empty()) {
            const auto* e = dynamic_cast<const ErroMini*>(&exc);
            detalhe = e != nullptr ? e->nome_tipo() : "Erro";
        }
        // The leading space belongs to the suffix, so a call without context leaves no stray gap
        // in the sentence.
        return t("mini.erro_generico_contexto",
                 {{"contexto_sufixo", contexto.empty() ? std::string() : " " + contexto}, {"detalhe", detalhe}});
    } catch (...) {
        // Reached when translating or logging itself throws, so that a caller already handling one
        // failure is not handed a second.
        return t("comum.erro_inesperado");
    }
}

std::string _msg_erro_desconhecido(const std::string& contexto)
{
    // Kind `outro` passes by the status and connection texts, and the empty message makes the
    // detail fall back to nome_tipo, "Erro".
    return _msg_erro_amigavel(ErroMini(TipoErro::outro, ""), contexto);
}

}  // namespace veltramond::mini
