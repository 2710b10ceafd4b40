/*
 * Lists the index rows of published experiments and changes their status, lock and campus
 * visibility. Each change first goes through _experimento_acao_api; when that reports tentou, its
 * result is final, otherwise the change is sent straight to the backend with the shared URL,
 * filter and header helpers. Listing uses only the direct road. Failures on the way to the index
 * end as false or an empty array, so callers see no network exceptions. The time stamp helpers
 * compare versions and do not touch the backend.
 */
#include "sync/publicador.h"
#include "rede/url.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <regex>

#include "rede/supabase_config.h"
#include "base/log_arquivo.h"
#include "sync/acks.h"
#include "dados/gerenciador.h"
#include "instituicao/api.h"
#include "cripto/cripto.h"
#include "base/json_entrada.h"

namespace veltramond::sync::publicador {

namespace {

constexpr int _TIMEOUT_ESCRITA = 10;
constexpr int _TIMEOUT_LISTAGEM = 15;

base::LogDeModulo& log_pub() { return base::log_de_modulo("PUB"); }

std::string enc(const std::string& v) { return rede::http::valor_consulta(v); }

// Shortens the identifier for log lines; a text under eight characters is returned whole.
std::string id8(const std::string& uuid) { return uuid.substr(0, 8); }

// One PATCH of the row with a JSON body; true on a 2xx answer.
bool patch_linha(const std::string& uuid, const std::string& grupo, const Json& corpo, int timeout_s)
{
    // dump throws on text that is not valid UTF-8; the public functions that call this catch it
    // and return false.
    const auto r = rede::http::patch(_idx_url(_filtro_linha(uuid, grupo)),
                                     _headers({{"Content-Type", "application/json"}, {"Prefer", "return=minimal"}}),
                                     corpo.dump(), timeout_s);
    return r.ok();
}

// Microseconds since the epoch of an ISO 8601 date-time, "Z" read as
// "+00:00" and a stamp without offset read as UTC.
std::optional<long long> instante_utc(std::string s)
{
    for (std::size_t p; (p = s.find('Z')) != std::string::npos;) s.replace(p, 1, "+00:00");
    // Unlike the reader in acks.cpp, this pattern requires minutes whenever there is an hour, and
    // takes no seconds in the offset.
    static const std::regex re(R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?)?)"
                               R"((?:([+-])(\d{2}):?(\d{2}))?$)");
    std::smatch m;
    if (!std::regex_match(s, m, re)) return std::nullopt;
    auto num = [&](int i) { return m[i].matched ? std::stoi(m[i].str()) : 0; };
    using namespace std::chrono;
    const year_month_day dia{year{num(1)}, month{static_cast<unsigned>(num(2))}, day{static_cast<unsigned>(num(3))}};
    if (!dia.ok() || num(4) > 23 || num(5) > 59 || num(6) > 59 || num(9) > 23 || num(10) > 59) return std::nullopt;
    // The pattern alone would let an offset follow a bare date, as in "2024-05-01-03:00"; it is
    // refused here.
    if (m[8].matched && !m[4].matched) return std::nullopt;
    long long fracao = 0;
    if (m[7].matched) {
        std::string f = m[7].str();
        // Right padding keeps the scale: ".25" becomes 250000 microseconds.
        f.resize(6, '0');
        fracao = std::stoll(f);
    }
    long long us = duration_cast<microseconds>(sys_days{dia}.time_since_epoch()).count() +
                   ((num(4) * 60LL + num(5)) * 60 + num(6)) * 1000000LL + fracao;
    if (m[8].matched) {
        const long long off = (num(9) * 60LL + num(10)) * 60 * 1000000LL;
        // The offset is taken away to reach UTC. For 09:00-03:00, off is three hours and the sign
        // makes it negative, so subtracting it adds three hours and gives 12:00.
        us -= m[8].str() == "-" ? -off : off;
    }
    return us;
}

}  // namespace

// ---- backend addressing -----------------------------------------------------

std::string SUPABASE_URL() { return rede::supabase_config::SUPABASE_URL(); }
std::string SUPABASE_KEY() { return rede::supabase_config::SUPABASE_KEY(); }

std::string _STORAGE() { return rede::http::Url(SUPABASE_URL()).rota("storage/v1/object").segmento(_BUCKET).texto(); }

std::string _objeto_url(const std::string& storage_path)
{
    return rede::http::Url(SUPABASE_URL()).rota("storage/v1/object").segmento(_BUCKET).caminho(storage_path).texto();
}

rede::http::Cabecalhos _headers(const rede::http::Cabecalhos& extra)
{
    const std::string chave = SUPABASE_KEY();
    rede::http::Cabecalhos h{{"apikey", chave}, {"Authorization", "Bearer " + chave}};
    // Entries in extra replace the defaults of the same name, credentials included.
    for (const auto& [nome, valor] : extra) h[nome] = valor;
    return h;
}

// params is appended as it stands, so values must already be encoded, as _filtro_linha does with
// enc.
std::string _idx_url(const std::string& params) { return SUPABASE_URL() + "/rest/v1/" + _IDX_TABLE + params; }
std::string _ack_url(const std::string& params) { return SUPABASE_URL() + "/rest/v1/" + _ACK_TABLE + params; }

std::string _filtro_linha(const std::string& uuid, const std::string& grupo)
{
    return "?uuid=eq." + enc(uuid) + "&grupo=eq." + enc(grupo);
}

// ---- digests, time stamps, log ---------------------------------------------

std::string _sha256(std::string_view dados) { return cripto::sha256_hex(dados); }

std::string _now_iso()
{
    const std::time_t agora = std::time(nullptr);
    std::tm tm{};
    // UTC is what makes the fixed "+00:00" in the format true; local time here would shift the
    // stamps. The result has whole seconds and 25 characters, which fits the buffer.
    gmtime_r(&agora, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S+00:00", &tm);
    return buf;
}

bool _same_ts(const std::string& a, const std::string& b)
{
    try {
        return acks::_same_ts(a, b);
    } catch (...) {
        return false;
    }
}

// True only when local is strictly later. Equal instants, an empty stamp or an unreadable one give
// false, so doubt never counts as newer. A stamp without offset is read as UTC here, while
// _same_ts refuses to match it with one that has an offset; the two functions can therefore both
// say false for the same pair.
bool _local_mais_novo(const std::string& local, const std::string& servidor)
{
    try {
        if (local.empty() || servidor.empty() || local == servidor) return false;
        const auto l = instante_utc(local);
        const auto s = instante_utc(servidor);
        return l && s && *l > *s;
    } catch (...) {
        return false;
    }
}

void _log(const std::string& msg) noexcept { log_pub().escrever(msg); }

void _definir_log_para_testes(std::function<void(const std::string&)> log) { log_pub().desviar(std::move(log)); }

// ---- governance ---------------------------------------------------------------

AcaoResultado _experimento_acao_api(const std::string& uuid, const std::string& grupo, const std::string& acao,
                                    const Json& corpo)
{
    // An empty result tells the caller to take the direct road; {true, x} tells it to stop and
    // return x.
    if (!instituicao::api::disponivel()) return {};
    const std::string grupo_token = instituicao::api::grupo_do_token();
    // The groups are compared only when both are known. On a mismatch nothing is sent to the
    // service, since the session's token belongs to another group than the one the caller means.
    if (!grupo.empty() && !grupo_token.empty() && grupo != grupo_token) {
        _log(acao + " " + id8(uuid) + ": grupo do token (" + grupo_token + ") != grupo local (" + grupo +
             ") — usando o caminho antigo");
        return {};
    }
    try {
        const Json resposta = instituicao::api::experimento_acao(uuid, acao, corpo);
        // A success status with no body, or an object without "ok", is the
        // service applying the action; "ok" itself, or an answer of any other
        // shape, applies it only when it is true.
        bool ok = false;
        if (resposta.is_null()) {
            ok = true;
        } else if (resposta.is_object()) {
            const auto it = resposta.find("ok");
            // The order matters: a missing "ok" is accepted before the iterator is dereferenced.
            ok = it == resposta.end() || base::json_entrada::sim(*it, acao);
        } else {
            ok = base::json_entrada::sim(resposta, acao);
        }
        _log(acao + " OK (API) uuid=" + id8(uuid));
        return {true, ok};
    } catch (const instituicao::api::ErroHTTP& e) {
        _log(acao + " " + id8(uuid) + ": servidor recusou (" + e.what() + ") — nao aplica");
        // A refusal counts as tried. Returning an empty result here would let the caller repeat
        // the refused change on the direct road.
        return {true, false};
    } catch (const instituicao::api::ErroAPI& e) {
        _log(acao + " " + id8(uuid) + ": VPS indisponivel (" + e.what() + ") — caminho antigo");
        // Here the service gave no decision, so the direct road is still open. Exceptions of other
        // types are not caught in this function; they reach the caller's own handler, which
        // returns false without trying that road.
        return {};
    }
}

// An empty array stands for no rows, no configured backend, an empty group and a failed request
// alike, so it is no proof that the group has no experiments.
Json listar_index(const std::string& grupo, const std::string& ambiente)
{
    try {
        if (SUPABASE_URL().empty() || grupo.empty()) return Json::array();
        const auto r = rede::http::get(_idx_url("?grupo=eq." + enc(grupo) + "&ambiente=eq." + enc(ambiente) +
                                                "&status=neq.deletado&select=*"),
                                       _headers(), _TIMEOUT_LISTAGEM);
        if (!r.ok()) return Json::array();
        Json linhas = base::json_entrada::ler<Json>(r.corpo);
        // A deleted row is never shown again, whatever the server let through.
        if (!linhas.is_array()) return Json::array();
        Json saida = Json::array();
        // value() throws on anything but an object, hence the is_object test before it. Rows
        // without a status, and entries that are not objects, are kept.
        for (auto& l : linhas)
            if (!(l.is_object() && l.value("status", Json()) == "deletado")) saida.push_back(std::move(l));
        return saida;
    } catch (...) {
        return Json::array();
    }
}

bool atualizar_status_index(const std::string& uuid, const std::string& grupo, const std::string& novo_status)
{
    try {
        const auto acao = _experimento_acao_api(uuid, grupo, "status", Json{{"novo_status", novo_status}});
        if (acao.tentou) return acao.resultado;
        if (SUPABASE_URL().empty()) return false;
        // status_em comes from this machine's clock and is sent only on this road; the service
        // call above carries just the new status.
        return patch_linha(uuid, grupo, Json{{"status", novo_status}, {"status_em", _now_iso()}}, _TIMEOUT_ESCRITA);
    } catch (...) {
        return false;
    }
}

bool definir_visibilidade_campus(const std::string& uuid, const std::string& grupo, const std::string& campus_id,
                                 bool visivel)
{
    try {
        // Checked ahead of both roads, so an empty campus is refused even though the service call
        // does not send campus_id.
        if (campus_id.empty()) return false;
        // The service applies the campus of this machine's session: a client
        // cannot name another campus on that road.
        const auto acao = _experimento_acao_api(uuid, grupo, "visibilidade_campus", Json{{"visivel", visivel}});
        if (acao.tentou) return acao.resultado;
        if (SUPABASE_URL().empty()) return false;
        // The backend procedure changes the campus list under a row lock, so
        // two campuses hiding at once never overwrite each other.
        const Json corpo{{"p_uuid", uuid}, {"p_grupo", grupo}, {"p_campus_id", campus_id}, {"p_visivel", visivel}};
        const auto r = rede::http::post(SUPABASE_URL() + "/rest/v1/rpc/definir_visibilidade_campus",
                                        _headers({{"Content-Type", "application/json"}}), corpo.dump(),
                                        _TIMEOUT_ESCRITA);
        if (!r.ok()) return false;
        // An empty body is read as false, and only a literal JSON true counts as success; a 2xx
        // status alone is not enough.
        const Json resposta = base::json_entrada::ler<Json>(r.corpo.empty() ? std::string("false") : r.corpo);
        return resposta.is_boolean() && resposta.get<bool>();
    } catch (...) {
        return false;
    }
}

bool atualizar_travado_index(const std::string& uuid, const std::string& grupo, bool travado)
{
    try {
        const auto acao = _experimento_acao_api(uuid, grupo, "travado", Json{{"travado", travado}});
        if (acao.tentou) return acao.resultado;
        if (SUPABASE_URL().empty()) return false;
        return patch_linha(uuid, grupo, Json{{"travado", travado}}, _TIMEOUT_ESCRITA);
    } catch (...) {
        return false;
    }
}

bool travar_experimento(const std::string& uuid, const std::string& grupo, const std::string& ambiente, bool travado)
{
    // The local lock is set first and stays set or cleared even when the index update fails. This
    // call is outside the try block, so its exceptions reach the caller, and the returned value
    // speaks only for the index.
    dados::gerenciador::set_travado(ambiente, uuid, travado);
    try {
        return atualizar_travado_index(uuid, grupo, travado);
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::sync::publicador
