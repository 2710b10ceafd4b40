// Requests for institution-wide publication and the Responsible Professor's decisions.

#include <chrono>
#include "rede/url.h"
#include <ctime>
#include <optional>
#include <mutex>
#include <regex>

#include "sync/acks.h"
#include "sync/publicador.h"
#include "base/json_entrada.h"

namespace veltramond::sync::publicador {

namespace {

// Timeouts in seconds. The marks run one after another inside listar_pendentes, so each lapsed row
// adds its own wait to that listing.
constexpr int _TIMEOUT_ESCRITA_DECISAO = 10;
constexpr int _TIMEOUT_MARCA = 8;
constexpr int _TIMEOUT_PENDENTES = 12;

// The mutex and the clock are function-local statics, built on first use, so they are ready even
// if another file's static initialisation asks for them.
std::mutex& mutex_relogio()
{
    static std::mutex m;
    return m;
}
std::function<long long()>& relogio()
{
    static std::function<long long()> f;
    return f;
}

long long agora_s()
{
    // The function is copied under the lock and called after its release: a test clock may itself
    // call _definir_relogio_para_testes without blocking on a mutex that is not recursive.
    std::function<long long()> f;
    {
        std::lock_guard t(mutex_relogio());
        f = relogio();
    }
    return f ? f() : static_cast<long long>(std::time(nullptr));
}

// The single write behind the direct decisions below. True tells only that the service accepted
// the request; the row is not read back. The catch also covers corpo.dump(), which throws on text
// that is not valid UTF-8, so callers see a plain false.
bool patch(const std::string& uuid, const std::string& grupo, const Json& corpo, int timeout_s)
{
    try {
        return rede::http::patch(_idx_url(_filtro_linha(uuid, grupo)),
                                 _headers({{"Content-Type", "application/json"}, {"Prefer", "return=minimal"}}),
                                 corpo.dump(), timeout_s)
            .ok();
    } catch (...) {
        return false;
    }
}

// Seconds since the epoch of a stamp carrying an offset ("Z" is "+00:00").
std::optional<long long> segundos_com_fuso(std::string s)
{
    for (std::size_t p; (p = s.find('Z')) != std::string::npos;) s.replace(p, 1, "+00:00");
    // Seconds, their fraction and the colon of the offset are optional, and the fraction is
    // dropped. The offset itself is required: "2024-03-01T09:30:00" gives nullopt.
    static const std::regex re(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?([+-])(\d{2}):?(\d{2})$)");
    std::smatch m;
    if (!std::regex_match(s, m, re)) return std::nullopt;
    auto n = [&](int i) { return m[i].matched ? std::stoi(m[i].str()) : 0; };
    using namespace std::chrono;
    // ok() turns down dates that the pattern lets through, such as 30 February.
    const year_month_day dia{year{n(1)}, month{static_cast<unsigned>(n(2))}, day{static_cast<unsigned>(n(3))}};
    if (!dia.ok() || n(4) > 23 || n(5) > 59 || n(6) > 59) return std::nullopt;
    long long t = duration_cast<seconds>(sys_days{dia}.time_since_epoch()).count() + (n(4) * 60LL + n(5)) * 60 + n(6);
    const long long off = (n(8) * 60LL + n(9)) * 60;
    // Local time minus its offset is UTC. "2024-03-01T09:30:00-03:00" has off = 10800 and a minus
    // sign, so 10800 is added and the result is 12:30 UTC.
    t -= m[7].str() == "-" ? -off : off;
    return t;
}

}  // namespace

void _definir_relogio_para_testes(std::function<long long()> agora)
{
    std::lock_guard t(mutex_relogio());
    relogio() = std::move(agora);
}

bool _autorizacao_expirada(const std::string& solicitado_em)
{
    try {
        if (solicitado_em.empty()) return false;
        const auto t = segundos_com_fuso(solicitado_em);
        if (!t) return false;
        // Integer division counts whole days only: 2591999 seconds give 29 and the request still
        // stands, 2592000 give 30 and it has lapsed. A stamp in the future never lapses.
        const long long dias = (agora_s() - *t) / 86400;
        return agora_s() >= *t && dias >= _AUTORIZACAO_EXPIRA_DIAS;
    } catch (...) {
        return false;
    }
}

bool solicitar_autorizacao(const std::string& uuid, const std::string& grupo, const std::string& solicitado_por)
{
    try {
        const auto acao =
            _experimento_acao_api(uuid, grupo, "solicitar_autorizacao", Json{{"solicitado_por", solicitado_por}});
        // Once the service has decided, its answer is final: a refusal comes back as false and
        // must not be tried again through the direct write below.
        if (acao.tentou) return acao.resultado;
        if (SUPABASE_URL().empty()) return false;
        // The request time comes from _now_iso, which writes an offset. Without one,
        // _autorizacao_expirada could not date the request and it would stay pending for good.
        return patch(
            uuid, grupo,
            Json{{"autorizacao", "pendente"}, {"solicitado_por", solicitado_por}, {"solicitado_em", _now_iso()}},
            _TIMEOUT_ESCRITA_DECISAO);
    } catch (...) {
        return false;
    }
}

bool aprovar_escopo_all(const std::string& uuid, const std::string& grupo)
{
    try {
        const auto acao = _experimento_acao_api(uuid, grupo, "aprovar_escopo_all", Json::object());
        if (acao.tentou) return acao.resultado;
        if (SUPABASE_URL().empty()) return false;
        // Acknowledgements cleared before the row changed would let a machine
        // of another campus acknowledge the campus-only row again and never download.
        if (!patch(uuid, grupo, Json{{"scope", "all"}, {"autorizacao", "aprovada"}, {"travado", true}},
                   _TIMEOUT_ESCRITA_DECISAO))
            return false;
        // A false from here leaves the row already approved and locked. Calling again is harmless
        // to the row: it writes the same values and then tries the clearing once more.
        return acks::_ack_limpar(uuid, grupo);
    } catch (...) {
        return false;
    }
}

bool recusar_autorizacao(const std::string& uuid, const std::string& grupo)
{
    try {
        const auto acao = _experimento_acao_api(uuid, grupo, "recusar_autorizacao", Json::object());
        if (acao.tentou) return acao.resultado;
        if (SUPABASE_URL().empty()) return false;
        // Only autorizacao changes; the row's scope and lock stay as they were.
        return patch(uuid, grupo, Json{{"autorizacao", "recusada"}}, _TIMEOUT_ESCRITA_DECISAO);
    } catch (...) {
        return false;
    }
}

// Unlike the decisions above, this mark goes straight to the backend and does not ask the sync
// API.
bool recusar_marcar_expirada(const std::string& uuid, const std::string& grupo)
{
    if (SUPABASE_URL().empty()) return false;
    return patch(uuid, grupo, Json{{"autorizacao", "expirada"}}, _TIMEOUT_MARCA);
}

Json listar_pendentes(const std::string& grupo)
{
    try {
        if (SUPABASE_URL().empty() || grupo.empty()) return Json::array();
        const auto r = rede::http::get(_idx_url("?grupo=eq." + rede::http::valor_consulta(grupo) +
                                                "&autorizacao=eq.pendente&status=neq.deletado"
                                                "&select=uuid,nome,ambiente,solicitado_por,solicitado_em,modificado_em"
                                                "&order=solicitado_em.asc"),
                                       _headers(), _TIMEOUT_PENDENTES);
        if (!r.ok()) return Json::array();
        const Json linhas = base::json_entrada::ler<Json>(r.corpo);
        if (!linhas.is_array()) return Json::array();
        Json saida = Json::array();
        for (const auto& l : linhas) {
            if (!l.is_object()) continue;  // not a row: nothing to show or mark
            // A missing solicitado_em becomes null here, and a row without a readable request time
            // stays in the list.
            const Json em = l.value("solicitado_em", Json());
            if (em.is_string() && _autorizacao_expirada(em.get<std::string>())) {
                const Json u = l.value("uuid", Json());
                // The result is ignored on purpose of the listing: the lapsed row is left out
                // either way, and if the mark failed it is still "pendente", so the next listing
                // tries again.
                if (u.is_string()) recusar_marcar_expirada(u.get<std::string>(), grupo);
                continue;
            }
            saida.push_back(l);
        }
        return saida;
    } catch (...) {
        return Json::array();
    }
}

}  // namespace veltramond::sync::publicador
