/*
 * Downloads an address with GET and follows redirects in its own loop, so that each hop is checked
 * by permitido before it is requested and origem decides whether it gets the caller's headers. The
 * body is handed on piece by piece and not kept here. During a transfer the callbacks record why
 * they stopped it in local flags; once http::executar returns, baixar reads those flags in a fixed
 * order and turns them into a Motivo.
 */
#include "rede/download.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <curl/curl.h>

namespace veltramond::rede::download {
namespace {

std::string minusculas(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// One parsed address, freed with it.
class Endereco {
public:
    explicit Endereco(const std::string& url) : u_(curl_url())
    {
        // A handle that could not be created counts as an unread address, and every later read
        // then gives nullopt.
        ok_ = u_ && curl_url_set(u_, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    }
    ~Endereco() { curl_url_cleanup(u_); }
    // A copy would free the same handle twice.
    Endereco(const Endereco&) = delete;
    Endereco& operator=(const Endereco&) = delete;

    bool ok() const { return ok_; }
    std::optional<std::string> parte(CURLUPart qual, unsigned flags = 0) const
    {
        char* p = nullptr;
        if (!ok_ || curl_url_get(u_, qual, &p, flags) != CURLUE_OK || !p) return std::nullopt;
        // libcurl allocates the text, so it is copied and then released with curl_free.
        std::string s(p);
        curl_free(p);
        return s;
    }
    // `outro` read against this address, as a browser reads a Location.
    std::optional<std::string> resolver(const std::string& outro)
    {
        // Setting a URL on a handle that already holds one resolves it as relative: "b.zip"
        // against "/dir/a.zip" gives "/dir/b.zip". The object holds the new address afterwards.
        if (!ok_ || curl_url_set(u_, CURLUPART_URL, outro.c_str(), CURLU_URLENCODE) != CURLUE_OK) return std::nullopt;
        return parte(CURLUPART_URL);
    }

private:
    CURLU* u_;
    bool ok_ = false;
};

// Scheme, host and port, for telling whether a redirect leaves the server.
std::string origem(const std::string& url)
{
    const Endereco e(url);
    const auto esquema = e.parte(CURLUPART_SCHEME);
    const auto host = e.parte(CURLUPART_HOST);
    // The flag fills in the scheme's usual port, so an https address with ":443" and one without
    // it have the same origin.
    const auto porta = e.parte(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!esquema || !host) return {};
    return minusculas(*esquema) + "://" + minusculas(*host) + ":" + porta.value_or("");
}

bool e_redirecionamento(long status)
{
    // Other 3xx answers, such as 304, are not followed and end as status_http.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The announced size; -1 when none or unreadable.
long long tamanho_anunciado(const http::Cabecalhos& cab)
{
    const auto it = cab.find("content-length");
    // Digits only, and at most 18 of them, always fit a long long, so std::stoll below cannot
    // throw.
    if (it == cab.end() || it->second.empty() || it->second.size() > 18 ||
        it->second.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(it->second);
}

Resultado falhou(Resultado r, Motivo m, http::Falha f, std::string detalhe)
{
    // `r` is the caller's copy, so the address, status and byte count gathered so far stay in the
    // failure.
    r.motivo = m;
    r.falha = f;
    r.detalhe = std::move(detalhe);
    return r;
}

}  // namespace

bool permitido(const std::string& url, Protocolos protocolos)
{
    // This mode leaves the decision to the HTTP client's own rule; the other accepts https alone,
    // and an unreadable address is refused.
    if (protocolos == Protocolos::protegido) return http::endereco_protegido(url);
    const Endereco e(url);
    const auto esquema = e.parte(CURLUPART_SCHEME);
    return esquema && minusculas(*esquema) == "https";
}

std::string resolver_location(const std::string& atual, const std::string& location)
{
    // An empty result tells baixar that the redirect has no destination.
    if (location.empty()) return {};
    Endereco e(atual);
    return e.resolver(location).value_or(std::string());
}

Resultado baixar(const Pedido& pedido)
{
    auto cancelou = [&pedido] { return pedido.cancelado && pedido.cancelado(); };
    // Taken once, from the first address: a hop elsewhere loses the caller's headers, and a later
    // hop back to this origin gets them again.
    const std::string origem_inicial = origem(pedido.url);
    Resultado res;
    std::string url = pedido.url;
    for (int redirecionamentos = 0;; ++redirecionamentos) {
        // Started afresh at each hop, so the result describes the last one only.
        res = Resultado{};
        res.url_final = url;
        if (cancelou()) return falhou(res, Motivo::cancelado, http::Falha::nenhuma, "cancelado");
        if (!permitido(url, pedido.protocolos))
            return falhou(res, Motivo::endereco_recusado, http::Falha::recusado,
                          "endereco nao usa https: " + url.substr(0, 120));

        // These belong to one hop. The callbacks below hold them by reference and must not run
        // after this turn of the loop.
        long status_visto = 0;
        http::Cabecalhos cabecalhos_vistos;
        bool aceito = false, parou_cancelado = false, parou_destino = false, grande = false;
        long long recebidos = 0, anunciado = -1;

        http::Pedido p;
        p.metodo = "GET";
        p.url = url;
        if (origem(url) == origem_inicial) p.cabecalhos = pedido.cabecalhos;
        p.timeout_s = pedido.timeout_s;
        // Only a success's body is read: a redirect or an error is known
        // from its status and headers, and its body is not waited for.
        p.ao_cabecalhos = [&](long status, const http::Cabecalhos& cab) {
            status_visto = status;
            cabecalhos_vistos = cab;
            if (status < 200 || status >= 300) return false;
            aceito = true;
            anunciado = tamanho_anunciado(cab);
            // Refuses on the announced size before any body is read. A negative max_bytes means no
            // limit.
            if (pedido.max_bytes >= 0 && anunciado > pedido.max_bytes) {
                grande = true;
                return false;
            }
            if (pedido.ao_progresso) pedido.ao_progresso(0, anunciado);
            return true;
        };
        p.ao_receber = [&](std::string_view pedaco) {
            if (cancelou()) {
                parou_cancelado = true;
                return false;
            }
            // Counted as well, since the announced size may be absent or too small. The piece that
            // passes the limit is not handed on.
            recebidos += static_cast<long long>(pedaco.size());
            if (pedido.max_bytes >= 0 && recebidos > pedido.max_bytes) {
                grande = true;
                return false;
            }
            if (pedido.ao_receber && !pedido.ao_receber(pedaco)) {
                parou_destino = true;
                return false;
            }
            if (pedido.ao_progresso) pedido.ao_progresso(recebidos, anunciado);
            return true;
        };
        p.interromper = [&] {
            // The flag is what later tells a cancellation from a transport failure.
            if (!cancelou()) return false;
            parou_cancelado = true;
            return true;
        };
        const http::Resposta r = http::executar(p);

        // What the header callback saw comes first; `r` supplies the status and headers only when
        // no status was recorded there.
        res.status = status_visto ? status_visto : r.status;
        res.cabecalhos = status_visto ? cabecalhos_vistos : r.cabecalhos;
        res.recebidos = recebidos;
        // Stops made here are examined before any transport error, because a transfer cut by a
        // callback may also look like one. The second half covers a cancellation before any answer
        // came.
        if (parou_cancelado || (r.status == 0 && status_visto == 0 && cancelou()))
            return falhou(res, Motivo::cancelado, http::Falha::nenhuma, "cancelado");
        if (parou_destino) return falhou(res, Motivo::destino_recusou, http::Falha::nenhuma, "destino recusou");
        if (grande)
            return falhou(res, Motivo::grande_demais, http::Falha::resposta_invalida,
                          "arquivo maior que o limite aceito (" + std::to_string(pedido.max_bytes) + " bytes)");
        if (res.status == 0) return falhou(res, Motivo::transporte, http::falha(r), http::detalhe(r));

        if (res.status >= 200 && res.status < 300) {
            if (!aceito) {
                // No body at all: the headers are known only now.
                anunciado = tamanho_anunciado(res.cabecalhos);
                if (pedido.ao_progresso) pedido.ao_progresso(0, anunciado);
            }
            res.anunciado = anunciado;
            // Tested before r.erro, so a connection lost at 600 of 1000 announced bytes is
            // reported as incompleto, with both numbers.
            if (anunciado >= 0 && recebidos != anunciado)
                return falhou(res, Motivo::incompleto, http::Falha::resposta_invalida,
                              "download incompleto: " + std::to_string(recebidos) + " de " + std::to_string(anunciado) +
                                  " bytes");
            // Without an announced size, this error is the only sign that the body was cut short.
            if (!r.erro.empty()) return falhou(res, Motivo::transporte, http::falha(r), http::detalhe(r));
            res.motivo = Motivo::ok;
            return res;
        }
        if (!e_redirecionamento(res.status)) {
            // A response carrying nothing but the status makes http::falha judge by the status
            // alone.
            http::Resposta so_status;
            so_status.status = res.status;
            return falhou(res, Motivo::status_http, http::falha(so_status), "HTTP Error " + std::to_string(res.status));
        }
        const auto location = res.cabecalhos.find("location");
        // Resolved against the current hop, not the first address, so relative redirects work
        // along a chain.
        const std::string proximo = location == res.cabecalhos.end() ? std::string()
                                                                     : resolver_location(url, location->second);
        if (proximo.empty())
            return falhou(res, Motivo::redirecionamento_sem_destino, http::Falha::resposta_invalida,
                          "HTTP Error " + std::to_string(res.status) + ": redirecionamento sem destino");
        // With a maximum of 5, five redirects are followed and the sixth fails; with 0 the first
        // one fails.
        if (redirecionamentos >= pedido.max_redirecionamentos)
            return falhou(res, Motivo::redirecionamentos_demais, http::Falha::resposta_invalida,
                          "redirecionamentos demais (" + std::to_string(pedido.max_redirecionamentos) + ")");
        url = proximo;
    }
}

const char* nome_motivo(Motivo m)
{
    switch (m) {
    case Motivo::ok: return "ok";
    case Motivo::cancelado: return "cancelado";
    case Motivo::endereco_recusado: return "endereco_recusado";
    case Motivo::redirecionamentos_demais: return "redirecionamentos_demais";
    case Motivo::redirecionamento_sem_destino: return "redirecionamento_sem_destino";
    case Motivo::status_http: return "status_http";
    case Motivo::transporte: return "transporte";
    case Motivo::incompleto: return "incompleto";
    case Motivo::grande_demais: return "grande_demais";
    case Motivo::destino_recusou: return "destino_recusou";
    }
    // Reached only by a value outside the cases above. With no default in the switch, compiler
    // warnings can point out a Motivo added without its name.
    return "?";
}

}  // namespace veltramond::rede::download
