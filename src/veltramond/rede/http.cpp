/*
 * Sends one HTTP request per call with libcurl and turns the outcome into a status, headers and
 * body, or into a kind of failure. The verb helpers fill a Pedido and go through executar, which
 * drives its own pair of curl handles in a loop; curl calls back into the functions that take
 * headers, body pieces and progress, and these share one Destino on executar's stack. Each sign of
 * life moves a timestamp there, which the loop compares with the limit. The rest classifies
 * answers, encodes URLs and forms, decides whether an address is protected, and decodes JSON. Only
 * the test settings outlive a call, so several threads can run requests at once.
 */
#include "rede/http.h"
#include "base/json_entrada.h"
#include "base/i18n.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <string_view>
#include <vector>

#include <curl/curl.h>

namespace veltramond::rede::http {
namespace {

using Relogio = std::chrono::steady_clock;

// Cap on the time-outs in milliseconds; zero or less means no cap. Atomic because a test sets it
// while worker threads may be reading it.
std::atomic<int> g_limite_ms{0};
// Length of one time-out second in milliseconds; zero or less means a real second.
std::atomic<int> g_escala_ms{0};
// Guards g_ca_arquivo, a string that cannot be read while another thread assigns it.
std::mutex g_ca_mutex;
std::string g_ca_arquivo;

void iniciar_curl()
{
    // curl's global set-up has to be complete before handles are made; threads that arrive
    // together wait here until the first one has finished it.
    static std::once_flag uma_vez;
    std::call_once(uma_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What curl's callbacks reach through their void pointer during one transfer. It owns nothing: the
// pointers lead to executar's answer and to the request's callbacks. Those callbacks may be empty,
// hence the tests of the pointed-to function rather than of the pointer. executar fills the first
// four fields by position, so their order matters.
struct Destino {
    std::string* corpo;
    const std::function<bool(std::string_view)>* ao_receber;
    const std::function<void(long long, long long)>* ao_progresso;
    CURL* curl;
    const std::function<bool(long, const Cabecalhos&)>* ao_cabecalhos = nullptr;
    const std::function<bool()>* interromper = nullptr;
    bool cabecalhos_entregues = false;
    long long recebidos = 0;
    Cabecalhos* cabecalhos = nullptr;
    // Last moment anything moved (a byte sent or received).
    Relogio::time_point ultima_atividade = Relogio::now();
    // The upload count last seen; curl reports a running total, so only a change in it means that
    // bytes moved.
    curl_off_t enviados = 0;
    // Set once the connection is ready, so that the clock restarts a single time for that event.
    bool pedido_saiu = false;
};

// Takes one piece of the body. The return value is the verdict: the full count goes on, and 0 for
// a non-empty piece makes curl end with a write error, which falha_de_transporte reports as
// resposta_invalida.
size_t receber_corpo(char* dados, size_t tamanho, size_t n, void* destino)
{
    auto* d = static_cast<Destino*>(destino);
    d->ultima_atividade = Relogio::now();
    // The headers are complete once body data arrives, so the first piece is the moment to show
    // them. An answer without a body never gets here and never calls ao_cabecalhos.
    if (!d->cabecalhos_entregues) {
        d->cabecalhos_entregues = true;
        if (*d->ao_cabecalhos) {
            long status = 0;
            curl_easy_getinfo(d->curl, CURLINFO_RESPONSE_CODE, &status);
            if (!(*d->ao_cabecalhos)(status, *d->cabecalhos)) return 0;
        }
    }
    if (*d->ao_receber) {
        // Returning a different count makes curl stop the transfer.
        if (!(*d->ao_receber)(std::string_view(dados, tamanho * n))) return 0;
    } else {
        d->corpo->append(dados, tamanho * n);
    }
    if (*d->ao_progresso) {
        // Counted only when someone listens to progress; the piece has already been accepted by
        // then, so a refused one is not included.
        d->recebidos += static_cast<long long>(tamanho * n);
        curl_off_t total = -1;
        if (curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) != CURLE_OK) total = -1;
        (*d->ao_progresso)(d->recebidos, static_cast<long long>(total));
    }
    return tamanho * n;
}

size_t receber_cabecalho(char* dados, size_t tamanho, size_t n, void* destino)
{
    // curl calls this once per header line, so a slow trickle of headers also counts as activity.
    auto* d = static_cast<Destino*>(destino);
    d->ultima_atividade = Relogio::now();
    const std::string linha(dados, tamanho * n);
    const auto dois_pontos = linha.find(':');
    if (dois_pontos != std::string::npos) {
        std::string nome = linha.substr(0, dois_pontos);
        std::transform(nome.begin(), nome.end(), nome.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string valor = linha.substr(dois_pontos + 1);
        const auto ini = valor.find_first_not_of(" \t");
        const auto fim = valor.find_last_not_of(" \t\r\n");
        // Trims blanks and the line end. A value of nothing but blanks becomes empty; without this
        // test, find_first_not_of's npos would reach substr and throw. When a name repeats, the
        // last value stays.
        valor = ini == std::string::npos ? std::string() : valor.substr(ini, fim - ini + 1);
        (*d->cabecalhos)[nome] = valor;
    }
    return tamanho * n;
}

// Bytes going out count as progress too (a large body being sent), and so
// does the moment the connection is up and the request leaves: the wait for
// the answer has its own limit, apart from the connection's.
int progresso_envio(void* destino, curl_off_t, curl_off_t, curl_off_t, curl_off_t enviados)
{
    // curl calls this regularly, also while nothing arrives, which is what lets interromper stop a
    // silent transfer.
    auto* d = static_cast<Destino*>(destino);
    // A non-zero answer makes curl stop the transfer.
    if (*d->interromper && (*d->interromper)()) return 1;
    if (!d->pedido_saiu) {
        curl_off_t pre = 0;
        // The pre-transfer time stays 0 until connecting and the TLS handshake are done. With a
        // limit of 10 s, a connection that took 8 s still leaves the full 10 s for the first byte
        // of the answer.
        if (curl_easy_getinfo(d->curl, CURLINFO_PRETRANSFER_TIME_T, &pre) == CURLE_OK && pre > 0) {
            d->pedido_saiu = true;
            d->ultima_atividade = Relogio::now();
        }
    }
    if (enviados != d->enviados) {
        d->enviados = enviados;
        d->ultima_atividade = Relogio::now();
    }
    return 0;
}

// Frees the header list when executar returns. curl keeps the pointer and does not copy the list,
// so it must outlive the easy handle, which is cleaned up before that.
struct Lista {
    curl_slist* p = nullptr;
    ~Lista() { curl_slist_free_all(p); }
};

// The kind of a transport failure, from curl's code (never from its text).
Falha falha_de_transporte(CURLcode rc)
{
    // The listed codes mean no usable connection or a request that could not be sent. The rest
    // falls to resposta_invalida: a body cut short, an empty reply, and also a stop asked for by
    // one of the caller's callbacks.
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: return Falha::tempo_esgotado;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SEND_ERROR:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY: return Falha::sem_conexao;
    default: return Falha::resposta_invalida;
    }
}

long duracao_ms(int segundos)
{
    // With a scale of 50, a time-out of 10 s lasts 500 ms.
    const int escala = g_escala_ms.load();
    return static_cast<long>(segundos) * (escala > 0 ? escala : 1000);
}

}  // namespace

// Runs one request from start to end on the calling thread. The handles are made and destroyed
// here, so no connection is kept for a later call.
Resposta executar(const Pedido& pedido)
{
    iniciar_curl();
    Resposta r;
    CURL* curl = curl_easy_init();
    CURLM* multi = curl ? curl_multi_init() : nullptr;
    // Either handle may be the one that failed; an easy handle without its multi is released here.
    if (!curl || !multi) {
        if (curl) curl_easy_cleanup(curl);
        r.erro = "curl_easy_init";
        r.transporte = Falha::sem_conexao;
        return r;
    }
    Lista cabecalhos;
    for (const auto& [nome, valor] : pedido.cabecalhos) {
        // For curl, "Name:" with nothing after it removes a header, while "Name;" sends it with an
        // empty value. The "Expect:" below uses the first form on purpose.
        const std::string linha = valor.empty() ? nome + ";" : nome + ": " + valor;
        cabecalhos.p = curl_slist_append(cabecalhos.p, linha.c_str());
    }
    // curl adds "Expect: 100-continue" to larger POSTs; some servers stall on it.
    cabecalhos.p = curl_slist_append(cabecalhos.p, "Expect:");

    // Zero or negative time-outs become one second; a limit of 0 would make the first idle check
    // give up at once.
    const long limite_ms = duracao_ms(std::max(1, pedido.timeout_s));
    curl_easy_setopt(curl, CURLOPT_URL, pedido.url.c_str());
    // Keeps curl from using signals for its time-outs, which do not mix with worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Any other scheme, such as file, ends as an unsupported protocol and is reported as
    // sem_conexao.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx comes back as an ordinary answer with its Location among the headers; whether to
    // follow it, and with which headers, is the caller's decision.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string ca_arquivo;
    {
        // Copied under the lock, so that a change made during the transfer does not touch this
        // request.
        std::lock_guard<std::mutex> trava(g_ca_mutex);
        ca_arquivo = g_ca_arquivo;
    }
    if (!ca_arquivo.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_arquivo.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limite_ms);
    // The cap works on two levels: it shortens the connection's limit and also bounds the whole
    // transfer, unlike the normal limit, which bounds only the gaps.
    if (const int limite = g_limite_ms.load(); limite > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(limite_ms, static_cast<long>(limite)));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limite));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos.p);
    Destino destino{&r.corpo, &pedido.ao_receber, &pedido.ao_progresso, curl};
    destino.cabecalhos = &r.cabecalhos;
    destino.ao_cabecalhos = &pedido.ao_cabecalhos;
    destino.interromper = &pedido.interromper;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receber_corpo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &destino);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, receber_cabecalho);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &destino);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progresso_envio);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &destino);
    // curl leaves progress calls off by default; without this line progresso_envio would never
    // run, and neither interromper nor a long upload would be noticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    if (pedido.metodo == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // POSTFIELDS below turns the request into a POST; CUSTOMREQUEST replaces just the verb, so
        // PATCH and PUT send their body the same way.
        if (pedido.metodo != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, pedido.metodo.c_str());
        // A DELETE without a body skips this, so that it does not go out as a request with an
        // empty body.
        if (pedido.metodo != "DELETE" || !pedido.corpo.empty()) {
            // curl does not copy these bytes; they stay valid because pedido outlives this
            // blocking call. The explicit size lets the body contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, pedido.corpo.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pedido.corpo.size()));
        }
    }

    // The transfer runs in steps so that the gap since the last byte is
    // checked here: the wait is never longer than what is left of the limit.
    curl_multi_add_handle(multi, curl);
    // The idle clock starts with the transfer, not with the set-up above.
    destino.ultima_atividade = Relogio::now();
    bool esgotou = false;
    CURLcode rc = CURLE_OK;
    while (true) {
        int rodando = 0;
        if (curl_multi_perform(multi, &rodando) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (rodando == 0) {
            int restantes = 0;
            // Stands unless the finished transfer's own result is found in the queue.
            rc = CURLE_GOT_NOTHING;
            while (CURLMsg* msg = curl_multi_info_read(multi, &restantes))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) rc = msg->data.result;
            break;
        }
        // Milliseconds since the callbacks last saw anything move.
        const auto parado =
            std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - destino.ultima_atividade).count();
        if (parado >= limite_ms) {
            esgotou = true;
            break;
        }
        // Waits for what is left of the limit, one second at most: with 10000 ms allowed and 9700
        // idle, 300 ms. The one-second ceiling brings curl, and with it interromper, back
        // regularly during silence.
        const long espera = std::min<long>(limite_ms - static_cast<long>(parado), 1000);
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<long>(1, espera)), nullptr);
    }
    // The easy handle leaves the multi before either is destroyed, and stays alive until the
    // status has been read below.
    curl_multi_remove_handle(multi, curl);

    // In both failures the status is 0 even if a status line had arrived, so a broken 200 does not
    // pass for an answer. Headers and body keep whatever came in before.
    if (esgotou) {
        r.erro = "nada recebido em " + std::to_string(limite_ms) + " ms";
        r.transporte = Falha::tempo_esgotado;
        r.status = 0;
    } else if (rc != CURLE_OK) {
        r.erro = curl_easy_strerror(rc);
        r.transporte = falha_de_transporte(rc);
        r.status = 0;
    } else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    }
    curl_multi_cleanup(multi);
    curl_easy_cleanup(curl);
    return r;
}

Falha falha(const Resposta& r)
{
    // An error text decides before any status. If its kind was left at nenhuma, it still counts as
    // a failure.
    if (!r.erro.empty()) return r.transporte == Falha::nenhuma ? Falha::resposta_invalida : r.transporte;
    if (r.status <= 0) return Falha::sem_conexao;
    if (r.status >= 200 && r.status < 300) return Falha::nenhuma;
    if (r.status == 404) return Falha::nao_encontrado;
    if (r.status >= 500) return Falha::erro_servidor;
    return Falha::recusado;
}

std::string detalhe(const Resposta& r)
{
    // Tests in the same order as falha, so the text and the kind describe the same cause.
    if (!r.erro.empty()) return r.erro;
    if (r.status <= 0) return "sem resposta";
    if (r.status >= 200 && r.status < 300) return {};
    return "HTTP " + std::to_string(r.status);
}

// These words also form the translation keys in mensagem_falha, so changing one changes the key
// that is looked up.
const char* nome_falha(Falha f)
{
    switch (f) {
    case Falha::nenhuma: return "nenhuma";
    case Falha::sem_conexao: return "sem_conexao";
    case Falha::tempo_esgotado: return "tempo_esgotado";
    case Falha::recusado: return "recusado";
    case Falha::nao_encontrado: return "nao_encontrado";
    case Falha::erro_servidor: return "erro_servidor";
    case Falha::resposta_invalida: return "resposta_invalida";
    }
    return "?";
}

std::string mensagem_falha(Falha f)
{
    if (f == Falha::nenhuma) return {};
    // For example, tempo_esgotado looks up "rede.falha_tempo_esgotado".
    return base::i18n::t(std::string("rede.falha_") + nome_falha(f));
}

Resposta get(const std::string& url, const Cabecalhos& cabecalhos, int timeout_s)
{
    // The values fill Pedido by position, up to an empty ao_receber; the callbacks after it stay
    // empty too. Reordering Pedido's fields would break all five helpers.
    return executar({"GET", url, cabecalhos, {}, timeout_s, {}});
}

Resposta post(const std::string& url, const Cabecalhos& cabecalhos, std::string corpo, int timeout_s)
{
    return executar({"POST", url, cabecalhos, std::move(corpo), timeout_s, {}});
}

Resposta patch(const std::string& url, const Cabecalhos& cabecalhos, std::string corpo, int timeout_s)
{
    return executar({"PATCH", url, cabecalhos, std::move(corpo), timeout_s, {}});
}

Resposta del(const std::string& url, const Cabecalhos& cabecalhos, int timeout_s)
{
    return executar({"DELETE", url, cabecalhos, {}, timeout_s, {}});
}

Resposta put(const std::string& url, const Cabecalhos& cabecalhos, std::string corpo, int timeout_s)
{
    return executar({"PUT", url, cabecalhos, std::move(corpo), timeout_s, {}});
}

Resposta post_json(const std::string& url, Cabecalhos cabecalhos, const nlohmann::json& corpo, int timeout_s)
{
    // try_emplace leaves a Content-Type the caller already set under this spelling.
    cabecalhos.try_emplace("Content-Type", "application/json");
    // Compact output. Invalid UTF-8 is replaced rather than reported, because dump would otherwise
    // throw on it.
    return post(url, cabecalhos, corpo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), timeout_s);
}

// Same as above for a value whose keys must go out in the order they were inserted; plain
// nlohmann::json sorts them.
Resposta post_json(const std::string& url, Cabecalhos cabecalhos, const nlohmann::ordered_json& corpo, int timeout_s)
{
    cabecalhos.try_emplace("Content-Type", "application/json");
    return post(url, cabecalhos, corpo.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                timeout_s);
}

std::string codificar_url(std::string_view texto, std::string_view seguros)
{
    static const char* hex = "0123456789ABCDEF";
    std::string saida;
    saida.reserve(texto.size());
    for (const char ch : texto) {
        // Through unsigned char, because a negative char would be invalid for isalnum and would
        // give a wrong index into hex.
        const auto c = static_cast<unsigned char>(ch);
        // isalnum depends on the locale and may accept bytes from 0x80 up; the second test keeps
        // those encoded. "ç" in UTF-8 becomes "%C3%A7".
        if (std::isalnum(c) && c < 0x80) {
            saida.push_back(ch);
        } else if (seguros.find(ch) != std::string_view::npos && c < 0x80) {
            saida.push_back(ch);
        } else {
            saida.push_back('%');
            saida.push_back(hex[c >> 4]);
            saida.push_back(hex[c & 0x0F]);
        }
    }
    return saida;
}

std::string corpo_formulario(const std::vector<std::pair<std::string, std::string>>& campos)
{
    std::string saida;
    for (const auto& [nome, valor] : campos) {
        if (!saida.empty()) saida.push_back('&');
        // Unlike the default set, this one leaves out "/". The pairs (a, "x y") and (b, "1/2")
        // give "a=x%20y&b=1%2F2"; a space is "%20", not "+".
        saida += codificar_url(nome, "_.-~") + "=" + codificar_url(valor, "_.-~");
    }
    return saida;
}

namespace {

std::string minusculas(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Dotted quad in 127.0.0.0/8, in the one spelling curl writes for every
// numeric host it takes as an address (octal, hex and short forms come back
// as four decimal fields). A field with a leading zero is a host curl did
// not take as an address ("127.0.0.09"): it looks that text up as a name,
// which may be any machine.
bool ipv4_loopback(std::string_view h)
{
    int partes = 0;
    unsigned primeiro = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t j = i;
        unsigned v = 0;
        while (j < h.size() && j - i < 3 && std::isdigit(static_cast<unsigned char>(h[j])))
            v = v * 10 + static_cast<unsigned>(h[j++] - '0');
        // Refuses an empty field, a value over 255 and a leading zero. A field of four digits
        // stops after three and then fails the test for the dot.
        if (j == i || v > 255 || (h[i] == '0' && j - i > 1)) return false;
        if (partes++ == 0) primeiro = v;
        if (j == h.size()) break;
        // A dot after the fourth field would start a fifth.
        if (h[j] != '.' || partes == 4) return false;
        i = j + 1;
    }
    return partes == 4 && primeiro == 127;
}

// Groups of 1 to 4 hexadecimal digits joined by ":" (none for an empty text).
bool grupos_hex(std::string_view t, std::vector<unsigned>& grupos)
{
    // An empty side is valid because "::" may stand at either end, as in "::1".
    if (t.empty()) return true;
    std::size_t i = 0;
    while (true) {
        std::size_t j = i;
        unsigned v = 0;
        while (j < t.size() && j - i < 4 && std::isxdigit(static_cast<unsigned char>(t[j]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[j++])));
            v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        // An empty group means a stray colon, as in "1:" or in what follows the "::" of ":::1".
        if (j == i) return false;
        grupos.push_back(v);
        if (j == t.size()) return true;
        if (t[j] != ':') return false;
        i = j + 1;
    }
}

// "[::1]" in any of its spellings.
bool ipv6_loopback(std::string_view h)
{
    // The shortest bracketed form is "[::]", four characters.
    if (h.size() < 4 || h.front() != '[' || h.back() != ']') return false;
    h = h.substr(1, h.size() - 2);
    const auto dupla = h.find("::");
    // A second "::" would leave the number of zeros on each side undecided. Searching from one
    // past the first also catches ":::".
    if (dupla != std::string_view::npos && h.find("::", dupla + 1) != std::string_view::npos) return false;
    std::vector<unsigned> antes, depois;
    // Without "::" all eight groups must be written out; with it at most seven, since the "::"
    // stands for at least one zero group.
    if (dupla == std::string_view::npos) {
        if (!grupos_hex(h, antes) || antes.size() != 8) return false;
    } else if (!grupos_hex(h.substr(0, dupla), antes) || !grupos_hex(h.substr(dupla + 2), depois) ||
               antes.size() + depois.size() > 7) {
        return false;
    }
    std::vector<unsigned> todos = antes;
    // Fills the gap up to eight groups. "::1" has none before and one after, so seven zeros go in
    // and the last group is 1. "::" ends in 0 and is refused.
    todos.insert(todos.end(), 8 - antes.size() - depois.size(), 0u);
    todos.insert(todos.end(), depois.begin(), depois.end());
    return std::all_of(todos.begin(), todos.end() - 1, [](unsigned g) { return g == 0; }) && todos.back() == 1;
}

// Compares exactly, so the host must already be in lower case, as endereco_protegido passes it.
bool eh_loopback(const std::string& host) { return host == "localhost" || ipv4_loopback(host) || ipv6_loopback(host); }

}  // namespace

bool endereco_protegido(const std::string& url)
{
    // Parsing with curl's own URL code gives the same host the request would use. With no flags
    // set, an address without a scheme does not parse, and whatever fails to parse is not
    // protected.
    CURLU* u = curl_url();
    if (!u) return false;
    char* esquema = nullptr;
    char* host = nullptr;
    bool protegido = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &esquema, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string e = minusculas(esquema);
        protegido = e == "https" || (e == "http" && eh_loopback(minusculas(host)));
    }
    // Reached on success and failure alike; a part that was not obtained is still null, which
    // curl_free accepts.
    curl_free(esquema);
    curl_free(host);
    curl_url_cleanup(u);
    return protegido;
}

std::optional<nlohmann::json> decodificar_json(const Resposta& r)
{
    // The status is not looked at, so the JSON body of an error answer is decoded too.
    if (r.corpo.empty()) return std::nullopt;
    auto valor = base::json_entrada::ler<nlohmann::json>(r.corpo);
    // nlohmann's mark for text that did not parse; a JSON null does not carry it.
    if (valor.is_discarded()) return std::nullopt;
    return valor;
}

// Read once while a request is being set up; a transfer already running keeps the limits it
// started with.
void _limitar_timeout_para_testes(int ms) { g_limite_ms.store(ms); }

void _escalar_timeout_para_testes(int ms) { g_escala_ms.store(ms); }

void _definir_ca_para_testes(const std::string& arquivo)
{
    std::lock_guard<std::mutex> trava(g_ca_mutex);
    g_ca_arquivo = arquivo;
}

}  // namespace veltramond::rede::http
