#pragma once
// The one HTTP layer of the program: every call to a hosted service (backend,
// sync API, mail relay, downloads) goes through here. Blocking; call it only
// from worker threads. Certificate verification is always on.
//
// A time-out bounds each blocking step (connecting, then every stretch without
// progress: the wait for the first byte of the answer and every gap between
// two pieces), not the whole transfer, so a large download that keeps flowing
// is never cut off while a silent server is. The gap is measured by the
// program itself, to the millisecond, not left to a minimum-speed average.
//
// A failure comes back as a kind (`Falha`) with the technical detail beside it
// (`Resposta::erro`, for the log). A screen shows `mensagem_falha(kind)`, one
// translated text per kind, never the detail.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::rede::http {

// Header names are compared without case on the wire; the map keeps them as given.
using Cabecalhos = std::map<std::string, std::string>;

struct Pedido {
    std::string metodo = "GET";  // GET, POST, PATCH, DELETE, PUT
    std::string url;
    Cabecalhos cabecalhos;
    std::string corpo;   // bytes as they go on the wire
    int timeout_s = 10;  // per step: connection, and longest stretch without data
    // When set, the body is handed over in pieces as it arrives (a download to
    // a file) instead of being kept in Resposta::corpo; false aborts.
    std::function<bool(std::string_view pedaco)> ao_receber;
    // Called after each piece of the body with the bytes received so far and
    // the size the server announced (-1 when it gave none).
    std::function<void(long long recebidos, long long total)> ao_progresso;
    // Called once, before the first piece of the body, with the answer's
    // status and headers (names in lower case); false aborts.
    std::function<bool(long status, const Cabecalhos& cabecalhos)> ao_cabecalhos;
    // Asked while the transfer runs, also while nothing arrives; true stops it.
    std::function<bool()> interromper;
};

// What went wrong with a call, as a person needs to know it.
enum class Falha {
    nenhuma,            // an answer with a 2xx status
    sem_conexao,        // the server could not be reached or the request not sent
    tempo_esgotado,     // the time-out ran out (connecting, waiting or between pieces)
    recusado,           // the server refused the request (401, 403 and other 4xx but 404)
    nao_encontrado,     // 404
    erro_servidor,      // 5xx
    resposta_invalida,  // an answer cut short or one the program cannot read
};

struct Resposta {
    long status = 0;  // HTTP status; 0 when no answer came
    std::string corpo;
    Cabecalhos cabecalhos;              // names in lower case
    std::string erro;                   // transport failure (empty when an answer came): the log's detail
    Falha transporte = Falha::nenhuma;  // kind of the transport failure (when `erro` is set)

    // An answer arrived (any status).
    bool respondeu() const { return erro.empty() && status > 0; }
    // An answer with a 2xx status.
    bool ok() const { return respondeu() && status >= 200 && status < 300; }
};

// The kind of failure of a call: its transport failure, else the class of its
// status (nenhuma for 2xx; 3xx counts as refused).
Falha falha(const Resposta& r);
// The technical detail of a failed call for the log: "HTTP <status>" or the
// transport failure's text. Empty for a 2xx answer.
std::string detalhe(const Resposta& r);
// The one translated text shown for a kind of failure (empty for nenhuma).
std::string mensagem_falha(Falha f);
// The name of a kind in the log ("sem_conexao", ...).
const char* nome_falha(Falha f);

// Sends one request and waits for the whole answer. Never throws.
Resposta executar(const Pedido& pedido);

Resposta get(const std::string& url, const Cabecalhos& cabecalhos = {}, int timeout_s = 10);
Resposta post(const std::string& url, const Cabecalhos& cabecalhos, std::string corpo, int timeout_s = 10);
Resposta patch(const std::string& url, const Cabecalhos& cabecalhos, std::string corpo, int timeout_s = 10);
Resposta del(const std::string& url, const Cabecalhos& cabecalhos = {}, int timeout_s = 10);
Resposta put(const std::string& url, const Cabecalhos& cabecalhos, std::string corpo, int timeout_s = 10);

// POST of a JSON value (UTF-8); adds "Content-Type: application/json" when absent.
Resposta post_json(const std::string& url, Cabecalhos cabecalhos, const nlohmann::json& corpo, int timeout_s = 10);
Resposta post_json(const std::string& url, Cabecalhos cabecalhos, const nlohmann::ordered_json& corpo,
                   int timeout_s = 10);

// Body of a form: pairs joined by "&", each "name=value" percent-encoded.
std::string corpo_formulario(const std::vector<std::pair<std::string, std::string>>& campos);

// Percent-encoding of the UTF-8 bytes of `texto`: ASCII letters, digits and the
// characters in `seguros` stay; every other byte becomes "%XX" (upper-case hex).
std::string codificar_url(std::string_view texto, std::string_view seguros = "_.-~/");

// Whether `url` may carry the installation's key, the fingerprint or password
// hashes: HTTPS, or plain HTTP only to this machine (127.0.0.0/8, localhost,
// [::1]), which nothing on the network can read. The host is taken as curl
// itself takes it, so "http://127.0.0.1@elsewhere" is elsewhere.
bool endereco_protegido(const std::string& url);

// The whole body decoded as JSON; nullopt when it is empty or not JSON.
std::optional<nlohmann::json> decodificar_json(const Resposta& r);

// Tests only: cap every time-out at `ms` milliseconds (0 removes the cap), so
// a test of a silent server ends quickly without touching the callers' values.
void _limitar_timeout_para_testes(int ms);
// Tests only: one second of every time-out lasts `ms` milliseconds (0 goes
// back to real seconds), so a test of the limits keeps their proportions
// without waiting whole seconds.
void _escalar_timeout_para_testes(int ms);
// Tests only: trust the certificates in `arquivo` (PEM) instead of the
// system's store, so a local HTTPS stand-in can be reached with checks on.
// An empty text goes back to the system's store.
void _definir_ca_para_testes(const std::string& arquivo);

}  // namespace veltramond::rede::http
