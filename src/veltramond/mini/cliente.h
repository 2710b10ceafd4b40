#pragma once
// The small client through which the Mini screen (and the Experiments
// screen's Mini button) talks to the Mini site and to the hosted backend.
//
// The request helpers are thin: one request, a fixed 10-second time-out, no
// retry, no caching, no logging. Every failure is thrown as ErroMini and
// caught by the caller on its worker thread; `_msg_erro_amigavel` turns it
// into a message the researcher can act on. Blocking: never call a request
// helper on the interface thread.
//
// Paths: callers build panel and administration paths with `caminho_painel`
// and `caminho_api`, which percent-encode every segment (a slug, an id or a
// file name never adds a path level or a query) and refuse a slug that could
// not be a study's address word.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto_erro.h"
#include "rede/http.h"

namespace veltramond::mini {

using Json = nlohmann::ordered_json;
// Named values in the caller's order (query filters, form fields).
using Campos = std::vector<std::pair<std::string, std::string>>;

enum class TipoErro {
    http,                 // an answer with a status outside 200..299 (status() holds it)
    conexao,              // the server could not be reached or the request not sent
    tempo_esgotado,       // no answer, or a gap between two pieces of it, longer than the time-out
    json,                 // an answer that is not JSON
    resposta_inesperada,  // _mini_get: an answer that is not JSON (translated message)
    outro,                // anything else (a connection closed mid-answer, a refused slug, ...)
};

class ErroMini : public base::ErroTraduzido {
public:
    // `mensagem` is what a screen may show (translated); `detalhe` the
    // technical text of the failure, for the log only.
    ErroMini(TipoErro tipo, const std::string& mensagem, long status = 0, std::string detalhe = {})
        : base::ErroTraduzido(mensagem), tipo_(tipo), status_(status), detalhe_(std::move(detalhe))
    {}
    TipoErro tipo() const { return tipo_; }
    long status() const { return status_; }
    const std::string& detalhe() const { return detalhe_; }
    // The name of the failure's kind, shown when its message is empty.
    std::string nome_tipo() const;

private:
    TipoErro tipo_;
    long status_;
    std::string detalhe_;
};

// ---- settings ----

// The Mini site address: `mini_url` of veltramond.ini, without trailing "/".
// Empty when unset, and when it is not HTTPS (plain HTTP only to this
// machine): the panel key and the passwords never travel in clear. Read at
// each call.
std::string MINI_URL();
// Tests only: replace the ini value (nullopt goes back to the ini).
void _definir_mini_url_para_testes(std::optional<std::string> url);

// The Mini site's host and any path, without scheme and "://" (labels).
std::string host_mini();
// Participant link (MINI_URL + "/p/" + slug + "/") and panel address
// (MINI_URL + "/pesquisador/" + id + "/"); the slug or id percent-encoded.
std::string link_participante(std::string_view slug);
std::string url_painel(std::string_view pid);

// ---- paths ----

// Percent-encoding of one path segment (RFC 3986): the UTF-8 bytes, with
// letters, digits, "-", ".", "_" and "~" unchanged and every other byte
// (the slash included) as "%XX".
std::string segmento(std::string_view texto);
// Percent-encoding of a file name for the result route: as `segmento`, but
// "/" stays (a name may sit in a folder of the study's results) and a "." or
// ".." segment is encoded.
std::string caminho_arquivo(std::string_view nome);
// A slug the desktop will address: not empty, at most 200 bytes, valid
// UTF-8, not "." or "..", no control character, no "/" or "\".
bool slug_valido(std::string_view slug);
// "p/<slug>/painel/<resto>"; `resto` is appended as given (callers encode
// any value they put in it with `segmento`). Throws ErroMini(outro) for a
// slug that `slug_valido` refuses.
std::string caminho_painel(std::string_view slug, std::string_view resto);
// "api/pesquisas/<id>/<acao>", the id encoded.
std::string caminho_api(std::string_view id, std::string_view acao);

// ---- encodings ----

// Form encoding (UTF-8 percent-encoding, a space as "+", pairs by "&").
std::string formulario(const Campos& campos);
// JSON text with every non-ASCII character escaped.
std::string json_ascii(const Json& valor);

// ---- backend (SUPABASE_URL, publishable key twice) ----

Json _sup_rpc(const std::string& nome, const Json& dados);
Json _sup_get(const std::string& tabela, const Campos& params);
void _sup_patch(const std::string& tabela, const Json& dados, const Campos& params);
void _sup_delete(const std::string& tabela, const Campos& params);

// ---- Mini (MINI_URL + "/" + path, header X-Chave-Painel, also when empty) ----

// A blank answer gives an empty list; a non-JSON one fails with
// resposta_inesperada (fields url and snippet: the first 200 bytes).
Json _mini_get(const std::string& path, const std::string& chave);
// A blank answer gives an empty object.
Json _mini_post_json(const std::string& path, const std::string& chave, const Json& dados);
Json _mini_post_form(const std::string& path, const std::string& chave, const Campos& campos);
Json _mini_patch_form(const std::string& path, const std::string& chave, const Campos& campos);
Json _mini_delete(const std::string& path, const std::string& chave);

// The raw bytes of a panel GET with its own time-out (result downloads).
std::string _mini_baixar(const std::string& path, const std::string& chave, int timeout_s);
// GET MINI_URL + "/health" (5 s, no header): true only for status 200.
bool _mini_saudavel();
// POST MINI_URL + "/api/pesquisas/<id>/verificar-senha" with the form field
// `senha` (8 s, no panel key). The parsed answer; throws ErroMini otherwise.
Json _verificar_senha(const std::string& pesquisa_id, const std::string& senha);

// The answer when it came with a 2xx status; otherwise throws ErroMini of
// the failure's kind, its message the kind's translated text and the
// client's own words in `detalhe` (for calls built outside the helpers).
rede::http::Resposta conferir(rede::http::Resposta r);

// ---- messages ----

// The message to show for a failure of the calls above (translated).
std::string _msg_erro_amigavel(const std::exception& exc, const std::string& contexto = {});
// The same for a failure whose type is unknown (catch (...)).
std::string _msg_erro_desconhecido(const std::string& contexto = {});

}  // namespace veltramond::mini
