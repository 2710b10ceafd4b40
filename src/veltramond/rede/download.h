#pragma once
// The one download of the program: a GET that follows the server's
// redirects (a relative or an absolute Location, up to a limit), keeps to
// the protocols its caller allows on every hop, hands the accepted body over
// in pieces as it arrives, reports progress against the announced size,
// stops when asked, and tells a body cut short from a whole one.
//
// Where the bytes go is the caller's: a file under a temporary name, memory,
// a decryption. Only the body of the answer that is finally accepted (a 2xx
// after the redirects) reaches the caller; the bodies of redirects and error
// answers never do. Blocking; call it only from worker threads.

#include <functional>
#include <string>
#include <string_view>

#include "rede/http.h"

namespace veltramond::rede::download {

// The redirects followed by default, as the update and manual downloads
// always did.
inline constexpr int MAX_REDIRECIONAMENTOS = 5;

enum class Protocolos {
    so_https,   // HTTPS on every hop (program code, installers, packages)
    protegido,  // HTTPS, or plain HTTP only to this machine (http::endereco_protegido)
};

struct Pedido {
    std::string url;
    // Sent on the first address and on every redirect to the same origin
    // (scheme, host and port); a key never follows a redirect elsewhere.
    http::Cabecalhos cabecalhos;
    int timeout_s = 30;  // per step, as in http::Pedido
    Protocolos protocolos = Protocolos::so_https;
    int max_redirecionamentos = MAX_REDIRECIONAMENTOS;
    // A body larger than this (announced or received) is refused; negative: no limit.
    long long max_bytes = -1;
    // The accepted body, piece by piece; false stops the download (motivo
    // destino_recusou: the caller knows why).
    std::function<bool(std::string_view pedaco)> ao_receber;
    // Once when the accepted answer's headers are in (0 received), then
    // after each piece: bytes so far and the announced size (-1 when none).
    std::function<void(long long recebidos, long long anunciado)> ao_progresso;
    // Asked before each hop and while a transfer runs (between pieces and
    // while nothing arrives); true stops the download.
    std::function<bool()> cancelado;
};

enum class Motivo {
    ok,
    cancelado,
    endereco_recusado,  // a hop's address not allowed by `protocolos` (not requested)
    redirecionamentos_demais,
    redirecionamento_sem_destino,  // a 3xx without a Location the program can read
    status_http,                   // an answer that is neither a success nor a redirect
    transporte,                    // no answer, a time-out, a broken connection
    incompleto,                    // the body ended before (or ran past) the announced size
    grande_demais,                 // over max_bytes
    destino_recusou,               // ao_receber said no
};

struct Resultado {
    Motivo motivo = Motivo::transporte;
    long status = 0;                           // status of the last answer (0: none)
    std::string url_final;                     // the address of the last hop
    long long recebidos = 0;                   // bytes of the accepted body handed over
    long long anunciado = -1;                  // its announced size (-1: none)
    http::Cabecalhos cabecalhos;               // the last answer's headers, names in lower case
    http::Falha falha = http::Falha::nenhuma;  // the kind of failure, for the person
    std::string detalhe;                       // what went wrong, for the log (never for a label)

    bool ok() const { return motivo == Motivo::ok; }
};

// Whether `url` may be asked under `protocolos`.
bool permitido(const std::string& url, Protocolos protocolos);

// `location` (absolute, relative to the path, to the host, or
// scheme-relative) resolved against the address that sent it; "" when it
// cannot be read.
std::string resolver_location(const std::string& atual, const std::string& location);

// Runs the download. Never throws; the caller's callbacks must not either.
Resultado baixar(const Pedido& pedido);

// The log's word for a reason ("ok", "cancelado", ...).
const char* nome_motivo(Motivo m);

}  // namespace veltramond::rede::download
