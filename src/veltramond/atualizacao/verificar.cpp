/*
 * Asks the backend for its published version row on a worker thread and hands the row, or nullptr
 * when there is nothing later, to the callers waiting for it. The first caller of verificar_async
 * starts the worker, and callers arriving while it runs are queued and share its answer. The
 * worker fetches and compares in consultar, turns any failure into nullptr, stores the result for
 * obter_info and then calls the callbacks. Version texts are compared as lists of whole numbers,
 * and a test may replace the running version.
 */
#include "atualizacao/verificar.h"

#include <charconv>
#include <mutex>
#include <system_error>
#include <vector>

#include "base/_base.h"
#include "atualizacao/instalador.h"
#include "rede/supabase_config.h"
#include "rede/http.h"
#include "rede/url.h"
#include "base/versao.h"
#include "base/json_entrada.h"
#include "base/threads_contadas.h"

namespace veltramond::atualizacao::verificar {
namespace {

namespace sb = veltramond::rede::supabase_config;

constexpr int TIMEOUT_S = 8;
constexpr const char* SITE_RELEASES_PADRAO = "https://releases.veltramond.com.br";

// Guards _running and _pendentes together, so a caller either joins the queue of a running check
// or becomes the one that starts it. The last answer and the test version have mutexes of their
// own.
std::mutex _lock;
bool _running = false;
std::vector<Retorno> _pendentes;

// Never destroyed: a check may still end after static destruction began.
base::ThreadsContadas& consultas()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

// Replaced whole by each worker; its own small lock only guards the pointer.
std::mutex g_info_mutex;
Registro _update_info;

std::mutex g_versao_mutex;
std::string g_versao_teste;

// The text is copied while the lock is held, so a test changing the version cannot disturb a
// comparison in progress.
std::string versao_em_uso()
{
    std::lock_guard trava(g_versao_mutex);
    return g_versao_teste.empty() ? std::string(base::versao::VERSION) : g_versao_teste;
}

std::string aparar(const std::string& s)
{
    const auto ini = s.find_first_not_of(" \t\r\n\f\v");
    if (ini == std::string::npos) return {};
    const auto fim = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(ini, fim - ini + 1);
}

// Turns " 2.10.0 " into {2, 10, 0}. One bad piece discards the whole text: "2..1" and "2.0-beta"
// both give {0, 0, 0}, not a partly read version.
std::vector<long long> _parse(const std::string& v)
{
    const std::vector<long long> zero{0, 0, 0};
    const std::string texto = aparar(v);
    std::vector<long long> r;
    size_t ini = 0;
    while (true) {
        const size_t ponto = texto.find('.', ini);
        std::string peca = aparar(texto.substr(ini, ponto == std::string::npos ? std::string::npos : ponto - ini));
        bool negativo = false;
        // std::from_chars does not accept a leading '+', so the sign is taken off here and applied
        // when the number is stored.
        if (!peca.empty() && (peca[0] == '+' || peca[0] == '-')) {
            negativo = peca[0] == '-';
            peca.erase(0, 1);
        }
        // The digit test has to come first, because std::from_chars stops at the first other
        // character and still reports success: "0-beta" would read as 0. A trailing dot leaves an
        // empty piece and also ends here.
        if (peca.empty() || peca.find_first_not_of("0123456789") != std::string::npos) return zero;
        long long n = 0;
        const auto res = std::from_chars(peca.data(), peca.data() + peca.size(), n);
        // Digits alone can still be too large for long long; such a version counts as 0.0.0 too.
        if (res.ec != std::errc()) return zero;
        r.push_back(negativo ? -n : n);
        if (ponto == std::string::npos) break;
        ini = ponto + 1;
    }
    return r;
}

// A number is turned back into its JSON text, so 2.1 sent without quotes reads like "2.1". The
// "None" returned for the rest is not numeric and so ends as 0.0.0 in _parse.
std::string texto_de(const nlohmann::json& v)
{
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return "None";  // null, booleans and containers never read as a version
}

// Swapping the pointer leaves the previous row intact for callers that still hold it.
void publicar(Registro info)
{
    std::lock_guard trava(g_info_mutex);
    _update_info = std::move(info);
}

// One pass of the request; throws on any failure of the request or reply.
Registro consultar()
{
    // A machine without backend settings works alone and asks no one.
    if (sb::SUPABASE_URL().empty()) return nullptr;
    const std::string url = sb::SUPABASE_URL() +
                            "/rest/v1/config_sistema?id=eq.1&select=versao_atual,url_download,"
                            "descricao_atualizacao,notas_versao,obrigatorio";
    const std::string chave = sb::SUPABASE_KEY();
    const auto r = rede::http::get(url, {{"apikey", chave}, {"Authorization", "Bearer " + chave}}, TIMEOUT_S);
    if (!r.respondeu()) throw std::runtime_error(r.erro.empty() ? "sem resposta" : r.erro);
    if (!r.ok()) throw std::runtime_error("HTTP " + std::to_string(r.status));
    const auto corpo = base::json_entrada::ler_ou_lancar<nlohmann::ordered_json>(r.corpo);  // throws parse_error
    // Tested before the array check on purpose: null, [] and {} are all empty to the JSON library
    // and mean no news, not an error.
    if (corpo.empty()) return nullptr;
    if (!corpo.is_array()) throw std::runtime_error("resposta nao e uma lista");
    const auto& linha = corpo.front();
    if (!linha.is_object()) throw std::runtime_error("primeira linha nao e um objeto");
    const auto it = linha.find("versao_atual");
    // A row without the field is compared as empty text, which _parse reads as 0.0.0.
    const nlohmann::json versao = it == linha.end() ? nlohmann::json("") : nlohmann::json(*it);
    if (!_versao_maior(versao, nlohmann::json(versao_em_uso()))) return nullptr;
    // Copies the row out of the parsed reply, which ends with this function, into an object that
    // the callers can share.
    return std::make_shared<const nlohmann::ordered_json>(linha);
}

std::string nome_tipo(const std::exception& e)
{
    if (dynamic_cast<const nlohmann::json::exception*>(&e)) return "JSONDecodeError";
    if (dynamic_cast<const std::runtime_error*>(&e)) return "RuntimeError";
    return "Exception";
}

void responder(Retorno proprio, const Registro& resposta)
{
    {
        std::lock_guard trava(_lock);
        _running = false;
    }
    std::vector<Retorno> fila;
    {
        std::lock_guard trava(_lock);
        fila.swap(_pendentes);
    }
    // The callbacks run with _lock released, so one of them may call verificar_async again without
    // blocking on itself. Empty callbacks are skipped.
    auto chamar = [&](const Retorno& cb) {
        if (!cb) return;
        try {
            cb(resposta);
        } catch (...) {
            // A caller's failure is its own; the other callers still get the answer.
        }
    };
    chamar(proprio);
    for (const auto& cb : fila) chamar(cb);
}

// Body of the worker thread. Nothing thrown by the request may escape, since that would end the
// program and leave the waiting callers unanswered.
void _run(Retorno callback)
{
    Registro resposta;
    try {
        resposta = consultar();
    } catch (const std::exception& e) {
        resposta = nullptr;
        instalador::log("auto-update: falha ao consultar config_sistema (" + nome_tipo(e) + ": " + e.what() +
                        ") \u2014 tratado como sem novidade");
    } catch (...) {
        resposta = nullptr;
        instalador::log(
            "auto-update: falha ao consultar config_sistema (Exception: ?) \u2014 tratado como sem novidade");
    }
    // Stored before anyone is called, so that a callback using obter_info does not find the answer
    // from before this check.
    publicar(resposta);
    responder(std::move(callback), resposta);
}

}  // namespace

void verificar_async(Retorno callback)
{
    {
        std::lock_guard trava(_lock);
        if (_running) {
            _pendentes.push_back(std::move(callback));
            return;
        }
        _running = true;
    }
    try {
        // The callback is copied into the task, not moved, because the catch branch below still
        // needs it when the thread cannot start.
        consultas().iniciar([cb = callback]() mutable { _run(std::move(cb)); });
    } catch (const std::system_error&) {
        // No thread: answer "nothing new" here, so that the state goes back to
        // idle and no queued caller waits for a worker that never comes.
        publicar(nullptr);
        // Here the callback runs on the calling thread, before verificar_async returns.
        responder(std::move(callback), nullptr);
    }
}

void _definir_info_para_testes(Registro info) { publicar(std::move(info)); }

bool _aguardar_consultas_para_testes(std::chrono::milliseconds limite) { return consultas().aguardar(limite); }

Registro obter_info()
{
    std::lock_guard trava(g_info_mutex);
    return _update_info;
}

// The number lists are compared from left to right: {2, 10, 0} beats {2, 9, 9} because 10 > 9 in
// the second place. When one list is the beginning of the other, the longer one is greater. An
// exception counts as not later.
bool _versao_maior(const nlohmann::json& nova, const nlohmann::json& atual)
{
    try {
        return _parse(texto_de(nova)) > _parse(texto_de(atual));
    } catch (...) {
        return false;
    }
}

// For version "2.3.1" the path ends in "v2.3.1/Veltramond-v2.3.1-x86_64.AppImage". A missing,
// empty or failing setting falls back to the default site.
std::string url_linux(const std::string& versao)
{
    std::string site;
    try {
        site = base::valor_ini("atualizacao", "site_releases").value_or(std::string());
    } catch (...) {
    }
    if (site.empty()) site = SITE_RELEASES_PADRAO;
    // The version comes from the server: it is data, encoded like any other.
    return rede::http::Url(site)
        .rota("releases/download")
        .segmento("v" + versao)
        .segmento("Veltramond-v" + versao + "-x86_64.AppImage")
        .texto();
}

std::string _versao_em_uso() { return versao_em_uso(); }

void _definir_versao_para_testes(const std::string& versao)
{
    std::lock_guard trava(g_versao_mutex);
    g_versao_teste = versao;
}

}  // namespace veltramond::atualizacao::verificar
