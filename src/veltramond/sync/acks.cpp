/*
 * Records, checks, lists and deletes the rows that say which machine has received which version of
 * an experiment, through REST requests to one backend table. The lookups share a path: filtro
 * narrows by uuid and group, linhas fetches and insists on a JSON array, and the version-aware
 * ones pass each stored stamp through _same_ts. With no backend URL configured, the operations
 * return their empty result before sending anything. Nothing is cached between calls, so each
 * check asks the backend again.
 */
#include "sync/acks.h"
#include "rede/url.h"

#include <chrono>
#include <regex>

#include "rede/supabase_config.h"
#include "instituicao/maquina.h"

namespace veltramond::sync::acks {

namespace {

constexpr int _TIMEOUT_ACK = 8;

std::string enc(const std::string& v) { return rede::http::valor_consulta(v); }

std::string maquina_de(const std::optional<std::string>& machine_id)
{
    return machine_id ? *machine_id : instituicao::maquina::obter_machine_id();
}

std::string texto(const nlohmann::json& linha, const char* chave)
{
    // A row of the wrong shape, a missing field or a non-text value (null included) all give "",
    // which _same_ts then treats as matching nothing.
    if (!linha.is_object()) return {};
    const auto it = linha.find(chave);
    return it != linha.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One ISO 8601 date-time: microseconds since the epoch of its wall time, and
// its offset in seconds when it carries one.
struct Instante {
    long long micros = 0;
    std::optional<int> offset_s;
};

std::optional<Instante> ler_iso(std::string s)
{
    // The loop ends because the replacement text holds no "Z" itself.
    for (std::size_t p; (p = s.find('Z')) != std::string::npos;) s.replace(p, 1, "+00:00");
    static const std::regex re(R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?)?)?)"
                               R"((?:([+-])(\d{2}):?(\d{2})(?::?(\d{2}))?)?$)");
    std::smatch m;
    if (!std::regex_match(s, m, re)) return std::nullopt;
    // Groups that did not take part in the match count as 0, so a bare date means midnight and
    // "T09" means 09:00:00.
    auto num = [&](int i) { return m[i].matched ? std::stoi(m[i].str()) : 0; };
    using namespace std::chrono;
    const year_month_day dia{year{num(1)}, month{static_cast<unsigned>(num(2))}, day{static_cast<unsigned>(num(3))}};
    if (!dia.ok() || num(4) > 23 || num(5) > 59 || num(6) > 59) return std::nullopt;
    if (m[8].matched && !m[4].matched) return std::nullopt;  // an offset needs a time
    long long micros = 0;
    if (m[7].matched) {
        std::string f = m[7].str();
        // The fraction is padded on the right to microseconds: ".5" becomes "500000", not 5.
        f.resize(6, '0');
        micros = std::stoll(f);
    }
    Instante r;
    // The offset is not applied here. micros stays wall time, so _same_ts can still tell a stamp
    // with an offset from one without.
    r.micros = duration_cast<microseconds>(sys_days{dia}.time_since_epoch()).count() +
               ((num(4) * 60LL + num(5)) * 60 + num(6)) * 1000000LL + micros;
    if (m[8].matched) {
        const int off = (num(9) * 60 + num(10)) * 60 + num(11);
        if (num(9) > 23 || num(10) > 59) return std::nullopt;
        r.offset_s = m[8].str() == "-" ? -off : off;
    }
    return r;
}

std::optional<nlohmann::json> linhas(const std::string& query)
{
    const auto r = rede::http::get(_ack_url(query), _headers(), _TIMEOUT_ACK);
    // nullopt means there was no usable answer. An empty array is a valid answer with no rows, and
    // callers must keep the two apart where it matters.
    if (!r.ok()) return std::nullopt;
    auto j = rede::http::decodificar_json(r);
    if (!j || !j->is_array()) return std::nullopt;
    return j;
}

std::string filtro(const std::string& uuid, const std::string& grupo)
{
    return "?uuid=eq." + enc(uuid) + "&grupo=eq." + enc(grupo);
}

}  // namespace

std::string _ack_url(const std::string& query)
{
    return rede::supabase_config::SUPABASE_URL() + "/rest/v1/" + _ACK_TABLE + query;
}

rede::http::Cabecalhos _headers(const rede::http::Cabecalhos& extra)
{
    const std::string chave = rede::supabase_config::SUPABASE_KEY();
    rede::http::Cabecalhos h{{"apikey", chave}, {"Authorization", "Bearer " + chave}};
    for (const auto& [nome, valor] : extra) h[nome] = valor;
    return h;
}

bool _same_ts(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    try {
        if (!a || !b || a->empty() || b->empty()) return false;
        if (*a == *b) return true;
        const auto x = ler_iso(*a);
        const auto y = ler_iso(*b);
        if (!x || !y) return false;
        // Without an offset the instant is unknown, so a mixed pair is refused rather than
        // guessed; two stamps that both lack one are compared as wall time.
        if (x->offset_s.has_value() != y->offset_s.has_value()) return false;
        if (!x->offset_s) return x->micros == y->micros;
        // Subtracting the offset gives UTC: 09:00:00-03:00 is 09:00 minus (-10800 s), or 12:00,
        // and so equals 12:00:00Z on the same day.
        return x->micros - *x->offset_s * 1000000LL == y->micros - *y->offset_s * 1000000LL;
    } catch (...) {
        return false;
    }
}

void _ack_registrar(const std::string& uuid, const std::string& grupo, const std::string& modificado_em,
                    const std::optional<std::string>& machine_id)
{
    // Resolved before the try block on purpose: inside it, a failure to get the identifier would
    // be swallowed instead of reaching the caller.
    const std::string maquina = maquina_de(machine_id);
    try {
        if (rede::supabase_config::SUPABASE_URL().empty()) return;
        nlohmann::ordered_json linha;
        linha["uuid"] = uuid;
        linha["grupo"] = grupo;
        linha["machine_id"] = maquina;
        linha["modificado_em"] = modificado_em;
        // "merge-duplicates" turns the insert into an upsert, so acknowledging again updates the
        // stored row. The answer is not examined, and the replace handler makes invalid UTF-8 come
        // out as U+FFFD instead of making dump throw.
        rede::http::post(_ack_url(),
                         _headers({{"Content-Type", "application/json"},
                                   {"Prefer", "resolution=merge-duplicates,return=minimal"}}),
                         linha.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), _TIMEOUT_ACK);
    } catch (...) {
    }
}

// The version is ignored: an acknowledgement of any version by this machine counts. Use
// _ack_verificar_versao when the stamp matters.
bool _ack_verificar(const std::string& uuid, const std::string& grupo, const std::string& /*modificado_em*/,
                    const std::optional<std::string>& machine_id)
{
    const std::string maquina = maquina_de(machine_id);
    try {
        if (rede::supabase_config::SUPABASE_URL().empty()) return false;
        const auto j = linhas(filtro(uuid, grupo) + "&machine_id=eq." + enc(maquina) + "&select=machine_id");
        return j && !j->empty();
    } catch (...) {
        return false;
    }
}

bool _ack_verificar_versao(const std::string& uuid, const std::string& grupo, const std::string& modificado_em,
                           const std::optional<std::string>& machine_id)
{
    const std::string maquina = maquina_de(machine_id);
    try {
        if (rede::supabase_config::SUPABASE_URL().empty()) return false;
        const auto j = linhas(filtro(uuid, grupo) + "&machine_id=eq." + enc(maquina) + "&select=modificado_em");
        if (!j) return false;
        // The stamps are compared here and not in the query, so a different spelling of the same
        // instant still matches.
        for (const auto& linha : *j)
            if (_same_ts(texto(linha, "modificado_em"), modificado_em)) return true;
        return false;
    } catch (...) {
        return false;
    }
}

std::set<std::string> _ack_hostnames(const std::string& uuid, const std::string& grupo,
                                     const std::string& modificado_em,
                                     const std::map<std::string, std::string>& host_de)
{
    try {
        if (rede::supabase_config::SUPABASE_URL().empty()) return {};
        const auto j = linhas(filtro(uuid, grupo) + "&select=machine_id,modificado_em");
        if (!j) return {};
        std::set<std::string> hosts;
        for (const auto& linha : *j) {
            if (!_same_ts(texto(linha, "modificado_em"), modificado_em)) continue;
            const std::string mid = texto(linha, "machine_id");
            const auto it = host_de.find(mid);
            // The result is a set of names, so two machines mapped to the same host name appear
            // once; its size is not a count of machines.
            hosts.insert(it != host_de.end() ? it->second : mid);
        }
        return hosts;
    } catch (...) {
        return {};
    }
}

bool _ack_limpar(const std::string& uuid, const std::string& grupo)
{
    try {
        if (rede::supabase_config::SUPABASE_URL().empty()) return false;
        // Both filters go into the URL and bound what is deleted. Success means the request was
        // accepted, which also holds when no row matched.
        return rede::http::del(_ack_url(filtro(uuid, grupo)), _headers(), _TIMEOUT_ACK).ok();
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::sync::acks
