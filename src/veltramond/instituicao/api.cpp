// Module state of the sync API client: switch, address, breaker and session.
// One state per process under the re-entrant `_lock`, never held across a
// network exchange, a file read or a log line. `_lock_sessao` serialises
// session creation and is always taken before `_lock`.

#include <cxxabi.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>

#include <QByteArray>

#include "base/_base.h"
#include "instituicao/verificar.h"
#include "base/log_arquivo.h"
#include "instituicao/api_interno.h"
#include "rede/http.h"
#include "instituicao/maquina.h"
#include "base/versao.h"
#include "base/json_entrada.h"

namespace veltramond::instituicao::api {

// The base class is built first, from `detalhe_` while it is still whole; the move into the member
// comes after. Code 404 with detail "x" reads "HTTP 404: x", and without a detail just "HTTP 404".
ErroHTTP::ErroHTTP(int codigo_, std::string detalhe_)
    : ErroAPI("HTTP " + std::to_string(codigo_) + (detalhe_.empty() ? std::string() : ": " + detalhe_)),
      codigo(codigo_), detalhe(std::move(detalhe_))
{}

namespace {

std::recursive_mutex _lock;
std::mutex _lock_sessao;

// nullopt means not worked out yet. Both values stay as first found until zerar() drops them, so a
// later change of the ini or the environment is not seen.
std::optional<bool> _ativa_cache;
std::optional<std::string> _base_cache;
std::string _grupo_sugerido;
std::string _token;
// Seconds on the clock of _agora(), with the safety margin already taken off.
double _token_exp = 0.0;
std::string _token_grupo;
std::string _token_campus;
int _falhas_seguidas = 0;
// Three states: 0.0 is a closed breaker, a future time a running pause, and a past time a pause
// that has run out with no success recorded since.
double _pausa_ate = 0.0;

// Test seams, guarded by their own lock so that a seam is never read under `_lock`.
std::mutex g_seams;
std::function<double()> g_relogio;
std::function<void(double)> g_espera;
std::function<void(const std::string&)> g_log;
std::function<std::string(const std::string&)> g_ini;
std::function<std::pair<std::string, std::string>()> g_credenciais;

// Copies the function under the lock and returns the copy, so the seam runs with `g_seams` free.
// An empty copy tells the caller to use the real thing.
template <typename F>
F seam(const F& f)
{
    std::lock_guard trava(g_seams);
    return f;
}

std::string aparar(const std::string& s)
{
    const auto ini = s.find_first_not_of(" \t\r\n\f\v");
    if (ini == std::string::npos) return {};
    const auto fim = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(ini, fim - ini + 1);
}

std::string env(const char* nome)
{
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

// A failed read counts as a missing key, so the callers' fallback applies instead of an exception.
std::string ler_ini(const std::string& chave)
{
    try {
        if (auto f = seam(g_ini)) return f(chave);
        return base::valor_ini(chave);
    } catch (...) {
        return {};
    }
}

std::string minutos_pausa() { return std::to_string(static_cast<long long>(_PAUSA_SEG) / 60); }

std::string tipo_da_falha(const std::exception& e)
{
    const char* nome = typeid(e).name();
    int st = 0;
    char* legivel = abi::__cxa_demangle(nome, nullptr, nullptr, &st);
    std::string r = (st == 0 && legivel) ? legivel : nome;
    // The demangled name is allocated with malloc; on failure the pointer is null, which free
    // accepts.
    std::free(legivel);
    return r;
}

}  // namespace

std::string _VERSAO()
{
    static const std::string v(base::versao::VERSION);
    return v;
}

double _agora()
{
    if (auto f = seam(g_relogio)) return f();
    using namespace std::chrono;
    // Wall-clock time since the epoch, the scale of a token's "exp", so the two can be compared
    // directly.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void _esperar(double segundos)
{
    if (auto f = seam(g_espera)) return f(segundos);
    std::this_thread::sleep_for(std::chrono::duration<double>(segundos));
}

// ---------------------------------------------------------------------------
// Switch, address, diagnostics

bool _verdadeiro(const std::string& valor)
{
    std::string v = aparar(valor);
    for (auto& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v == "1" || v == "true" || v == "sim" || v == "on";
}

void _log(const std::string& msg) noexcept
{
    // An exception leaving a noexcept function would end the process, so a failed log line is
    // dropped.
    try {
        if (auto f = seam(g_log)) {
            f(msg);
            return;
        }
        base::_log_arquivo("SYNCAPI", msg);
    } catch (...) {
    }
}

// Works the switch out once and then answers from the cache. `_lock` is free during the reads, so
// two first callers may both work it out and log it.
bool ativa()
{
    {
        std::lock_guard trava(_lock);
        if (_ativa_cache) return *_ativa_cache;
    }
    const std::string ini = ler_ini("sync_api");
    // A non-empty ini value wins over the environment, even to switch off: "0" in the ini beats
    // "1" in the variable.
    const bool do_ini = !ini.empty();
    const std::string valor = do_ini ? ini : env(_ENV_ATIVA);
    bool ligada = _verdadeiro(valor);
    // The token and the fingerprint never travel in clear: plain http to
    // another machine leaves the client off.
    if (ligada && !rede::http::endereco_protegido(base_url())) {
        _log("desligada: endereco sem https (so o proprio computador pode usar http)");
        ligada = false;
    }
    {
        std::lock_guard trava(_lock);
        _ativa_cache = ligada;
    }
    if (ligada)
        _log(std::string("ligada (origem=") + (do_ini ? "veltramond.ini" : "ambiente") + ") base=" + base_url());
    return ligada;
}

// The address without trailing slashes, since request paths such as "/sessao" bring their own. An
// unset or empty variable gives the default.
std::string base_url()
{
    {
        std::lock_guard trava(_lock);
        if (_base_cache) return *_base_cache;
    }
    std::string valor = env(_ENV_BASE);
    if (valor.empty()) valor = _BASE_PADRAO;
    while (!valor.empty() && valor.back() == '/') valor.pop_back();
    std::lock_guard trava(_lock);
    _base_cache = valor;
    return valor;
}

Json estado()
{
    // The clock and the switch are read before locking, because both may call seams and ativa()
    // may read the ini and log.
    const double agora = _agora();
    const bool ligada = ativa();
    std::lock_guard trava(_lock);
    Json e = Json::object();
    e["ativa"] = ligada;
    // Empty when nobody has asked for the address yet; with the switch off, ativa() does not ask.
    e["base"] = _base_cache.value_or(std::string());
    e["tem_token"] = !_token.empty() && agora < _token_exp;
    e["grupo"] = _token_grupo;
    e["campus_id"] = _token_campus;
    e["falhas"] = _falhas_seguidas;
    e["pausado"] = agora < _pausa_ate;
    const double resta = _pausa_ate - agora;
    // Whole seconds, cut off: with 0.9 s left this shows 0 while "pausado" is still true.
    e["pausa_restante"] = resta > 0 ? static_cast<long long>(std::trunc(resta)) : 0LL;
    return e;
}

// ---------------------------------------------------------------------------
// Breaker

void _portao()
{
    // The switch is tested ahead of the pause and has an exception type of its own, so callers can
    // tell "off" from "paused".
    if (!ativa()) throw ErroIndisponivel("sync_api desligado nesta instalação");
    const double agora = _agora();
    std::lock_guard trava(_lock);
    // When the pause has run out, calls pass but `_pausa_ate` keeps its old value. The next
    // outcome decides: _sucesso() clears it, _falha_transporte() starts a new pause.
    if (agora < _pausa_ate) {
        const auto resta = static_cast<long long>(std::trunc(_pausa_ate - agora));
        throw ErroTransporte("disjuntor aberto, volta em " + std::to_string(resta) + "s");
    }
}

bool disponivel()
{
    try {
        _portao();
        return true;
    } catch (const ErroAPI&) {
        return false;
    }
}

void _sucesso()
{
    bool havia_pausa = false;
    {
        std::lock_guard trava(_lock);
        havia_pausa = _pausa_ate > 0.0;
        _falhas_seguidas = 0;
        _pausa_ate = 0.0;
    }
    // Logged on the change alone, after the lock is released; ordinary successes stay silent.
    if (havia_pausa) _log("disjuntor fechado — VPS respondendo de novo");
}

void _falha_transporte(const std::string& contexto)
{
    const double agora = _agora();
    bool abriu = false;
    bool primeira = false;
    {
        std::lock_guard trava(_lock);
        // A pause that ran out without a success in between leaves no credit: the first failure
        // after it opens the breaker again.
        if (_pausa_ate != 0.0 && agora >= _pausa_ate)
            _falhas_seguidas = _MAX_FALHAS;
        else
            ++_falhas_seguidas;
        if (_falhas_seguidas >= _MAX_FALHAS) {
            _pausa_ate = _agora() + _PAUSA_SEG;
            // The count rests one below the limit. With a limit of 3 it goes 1, 2, 3, opens, and
            // stays at 2, so the next failure opens it again.
            _falhas_seguidas = _MAX_FALHAS - 1;
            abriu = true;
        }
        primeira = _falhas_seguidas == 1;
    }
    if (abriu)
        _log("disjuntor ABERTO por " + minutos_pausa() + " min — " + contexto);
    else if (primeira)
        _log("falha de transporte — " + contexto);
}

// Starts or extends the same pause when the server says the API is off. The failure count is left
// alone, and the log gets a line if no pause was running.
void _marcar_desligada(const std::string& detalhe)
{
    const double agora = _agora();
    bool pausa_corria = false;
    {
        std::lock_guard trava(_lock);
        pausa_corria = agora < _pausa_ate;
        _pausa_ate = agora + _PAUSA_SEG;
    }
    if (!pausa_corria) _log("API desligada no servidor (" + detalhe + ") — pausa de " + minutos_pausa() + " min");
}

// ---------------------------------------------------------------------------
// Session

std::pair<std::string, std::string> _credenciais()
{
    try {
        if (auto f = seam(g_credenciais)) return f();
        std::string fingerprint = instituicao::verificar::obter_fingerprint();
        std::string machine_id = maquina::obter_machine_id();
        return {std::move(fingerprint), std::move(machine_id)};
    } catch (const std::exception& e) {
        // The original exception travels nested inside, so its type and text are not lost to
        // callers that handle transport errors.
        std::throw_with_nested(ErroTransporte("credenciais indisponíveis: " + tipo_da_falha(e) + ": " + e.what()));
    } catch (...) {
        std::throw_with_nested(ErroTransporte("credenciais indisponíveis: erro desconhecido: "));
    }
}

// Reads "exp" from the token's middle part, between the first two dots. 0.0 means no usable
// expiry, whatever the reason; _criar_sessao() then falls back to a fixed lifetime.
double _exp_do_token(const std::string& token)
{
    try {
        const auto p1 = token.find('.');
        if (p1 == std::string::npos) return 0.0;
        const auto p2 = token.find('.', p1 + 1);
        std::string seg = token.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1);
        // Base64 works in groups of four and tokens leave the padding out: 18 characters need
        // "==", 19 need "=". A remainder of 1 cannot come from whole bytes.
        switch (seg.size() % 4) {
        case 1: return 0.0;
        case 2: seg += "=="; break;
        case 3: seg += "="; break;
        default: break;
        }
        const auto r = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(seg), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!r) return 0.0;
        const auto payload = base::json_entrada::ler_ou_lancar<nlohmann::json>(r.decoded.toStdString());
        if (!payload.is_object()) return 0.0;
        const auto it = payload.find("exp");
        if (it == payload.end()) return 0.0;
        if (it->is_number()) return it->get<double>();
        if (it->is_string()) {
            // from_chars, not stod: stod reads "1.5" as 1 under a decimal-comma locale.
            const std::string aparado = aparar(it->get<std::string>());
            std::string_view texto = aparado;
            // from_chars does not take a leading plus, so it is removed here; "+-5" keeps its plus
            // and is refused.
            if (texto.size() > 1 && texto[0] == '+' && texto[1] != '-') texto.remove_prefix(1);
            double v = 0.0;
            const auto lido = std::from_chars(texto.data(), texto.data() + texto.size(), v);
            // The whole text must be a finite number: "123abc" stops at the "a" and gives 0.0.
            return lido.ec == std::errc() && lido.ptr == texto.data() + texto.size() && std::isfinite(v) ? v : 0.0;
        }
        return 0.0;
    } catch (...) {
        return 0.0;
    }
}

// Empty when there is no token or its time is up; the caller then has to create a session.
std::string _token_em_cache()
{
    const double agora = _agora();
    std::lock_guard trava(_lock);
    if (!_token.empty() && agora < _token_exp) return _token;
    return {};
}

namespace {
// A member of the session reply as text: missing, null, false, 0 and "" are empty.
std::string texto_da_resposta(const Json& r, const char* chave)
{
    if (!r.is_object()) return {};
    const auto it = r.find(chave);
    if (it == r.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_boolean()) return it->get<bool>() ? "True" : std::string();
    if (it->is_number_integer()) {
        const auto n = it->get<long long>();
        return n == 0 ? std::string() : std::to_string(n);
    }
    if (it->is_number_unsigned()) {
        const auto n = it->get<unsigned long long>();
        return n == 0 ? std::string() : std::to_string(n);
    }
    if (it->is_number_float()) return it->get<double>() == 0.0 ? std::string() : it->dump();
    // Non-empty arrays and objects come back as their JSON text, empty ones as "".
    return it->empty() ? std::string() : it->dump();
}
}  // namespace

// Creates a session, or returns the one another thread has just made. `_lock_sessao` is held
// through the exchange, so simultaneous callers send one request between them when it succeeds,
// while `_lock` stays free for the state readers.
std::string _criar_sessao()
{
    std::lock_guard criacao(_lock_sessao);
    // The cache is looked at again under the creation lock: a thread that waited finds the token
    // stored by the one before it.
    if (std::string t = _token_em_cache(); !t.empty()) return t;

    const auto [fingerprint, machine_id] = _credenciais();
    std::string grupo;
    {
        std::lock_guard trava(_lock);
        grupo = _grupo_sugerido;
    }
    Json corpo = Json::object();
    corpo["fingerprint"] = fingerprint;
    corpo["machine_id"] = machine_id;
    corpo["grupo"] = grupo;

    const std::string bruto = _pedir("POST", "/sessao", {}, corpo, "sessao", 2, false);
    const Json resposta = _json(bruto);
    // A reply that is JSON but not an object carries no token either.
    const std::string token = texto_da_resposta(resposta, "token");
    if (token.empty()) throw ErroTransporte("/sessao respondeu sem token");

    const double exp = _exp_do_token(token);
    // With "exp" 10000 and a margin of 60 the token is good until 9940, so it is renewed before
    // the server refuses it. Without an expiry the lifetime counts from now.
    const double validade = exp != 0.0 ? exp - _MARGEM_TOKEN : _agora() + _TTL_TOKEN_CEGO;
    std::string novo_grupo;
    {
        // Token, expiry, group and campus change under one lock, so a reader never sees one
        // session's token with another's group.
        std::lock_guard trava(_lock);
        _token = token;
        _token_exp = validade;
        _token_grupo = texto_da_resposta(resposta, "grupo");
        _token_campus = texto_da_resposta(resposta, "campus_id");
        novo_grupo = _token_grupo;
    }
    _log(std::string("sessão criada grupo=") + (novo_grupo.empty() ? "(sem grupo)" : novo_grupo));
    // Returns the local copy, since another thread may have cleared the shared one by now.
    return token;
}

void invalidar_sessao(const std::string& motivo)
{
    bool havia = false;
    {
        std::lock_guard trava(_lock);
        havia = !_token.empty();
        _token.clear();
        _token_grupo.clear();
        _token_campus.clear();
        _token_exp = 0.0;
    }
    // Silent when there was no token to drop or no reason was given.
    if (havia && !motivo.empty()) _log("sessão invalidada: " + motivo);
}

std::string grupo_do_token()
{
    std::lock_guard trava(_lock);
    return _token_grupo;
}

std::string campus_do_token()
{
    std::lock_guard trava(_lock);
    return _token_campus;
}

// The suggested group is sent when a session is created, so a new one makes the current token
// useless and drops it. nullopt and blank text both mean no group; setting the same group again
// keeps the session.
void definir_grupo(const std::optional<std::string>& grupo)
{
    const std::string novo = aparar(grupo.value_or(std::string()));
    {
        std::lock_guard trava(_lock);
        if (novo == _grupo_sugerido) return;
        _grupo_sugerido = novo;
    }
    invalidar_sessao("grupo sugerido mudou");
}

// Back to the state of a fresh process: switch and address are worked out again at the next use.
// Installed test seams stay in place.
void zerar()
{
    {
        std::lock_guard trava(_lock);
        _ativa_cache.reset();
        _base_cache.reset();
        _grupo_sugerido.clear();
        _falhas_seguidas = 0;
        _pausa_ate = 0.0;
    }
    invalidar_sessao();
}

// ---------------------------------------------------------------------------
// Test seams

void _definir_relogio_para_testes(std::function<double()> relogio)
{
    // The setters below work alike: an empty function brings the real behaviour back, and a call
    // already under way finishes with the copy it took.
    std::lock_guard trava(g_seams);
    g_relogio = std::move(relogio);
}

void _definir_espera_para_testes(std::function<void(double)> espera)
{
    std::lock_guard trava(g_seams);
    g_espera = std::move(espera);
}

void _definir_log_para_testes(std::function<void(const std::string&)> log)
{
    std::lock_guard trava(g_seams);
    g_log = std::move(log);
}

void _definir_ini_para_testes(std::function<std::string(const std::string&)> leitor)
{
    std::lock_guard trava(g_seams);
    g_ini = std::move(leitor);
}

void _definir_credenciais_para_testes(std::function<std::pair<std::string, std::string>()> credenciais)
{
    std::lock_guard trava(g_seams);
    g_credenciais = std::move(credenciais);
}

}  // namespace veltramond::instituicao::api
