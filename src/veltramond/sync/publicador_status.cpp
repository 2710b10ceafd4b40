// Which machines still lack the published version of each experiment.

#include <algorithm>
#include "rede/url.h"
#include <map>
#include <set>
#include <stdexcept>

#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "base/json_entrada.h"

namespace veltramond::sync::publicador {

namespace {

// For one group and environment, works out which expected machines have not yet confirmed the
// current version of each active experiment, as a JSON object keyed by uuid. status_publicados
// reads the index rows, then the machines, then the group's acknowledgements, and joins the three
// in memory; status_de_experimento runs the same computation and picks one entry. Nothing is kept
// between calls, so a caller polling one experiment pays for the whole group each time.
constexpr int _TIMEOUT_ACKS = 10;

// A missing key and a null both give an empty string, strings come back without quotes, and other
// values as their JSON text, so the number 7 gives "7". Only a non-object throws.
template <class J>
std::string texto(const J& o, const char* k)
{
    if (!o.is_object()) throw std::runtime_error("registro nao e objeto");
    const auto it = o.find(k);
    if (it == o.end() || it->is_null()) return {};
    return it->is_string() ? it->template get<std::string>() : it->dump();
}

struct Maquina {
    std::string id, rotulo, campus;
};

}  // namespace

Json status_publicados(const std::string& grupo, const std::string& ambiente)
{
    Json mapa = Json::object();
    if (grupo.empty()) return mapa;
    std::vector<Json> linhas;
    for (const auto& l : listar_index(grupo, ambiente)) {
        const std::string st = texto(l, "status");
        // Hidden rows count too: the sync cycle still downloads them and only marks them
        // unavailable, so machines still owe an acknowledgement.
        if (st == "ativo_visivel" || st == "ativo_oculto") linhas.push_back(l);
    }
    if (linhas.empty()) return mapa;

    std::vector<Maquina> esperadas;
    for (const auto& m : instituicao::maquina::listar_ativas(grupo)) {
        if (!m.is_object() || !m.contains("machine_id")) throw std::runtime_error("maquina sem machine_id");
        const std::string id = texto(m, "machine_id");
        const std::string host = texto(m, "hostname");
        std::string campus_nome = texto(m, "campus_nome");
        // For a name made only of blanks, the first erase removes everything, and in the second
        // npos + 1 wraps to 0, a valid position in an empty string.
        campus_nome.erase(0, campus_nome.find_first_not_of(" \t\r\n"));
        campus_nome.erase(campus_nome.find_last_not_of(" \t\r\n") + 1);
        std::string rotulo = host.empty() ? id : host;
        if (!campus_nome.empty()) rotulo += " (" + campus_nome + ")";
        esperadas.push_back({id, rotulo, texto(m, "campus_id")});
    }
    // Registered machines stand in only when no active one is listed, and their labels carry no
    // campus name.
    if (esperadas.empty()) {
        for (const auto& m : instituicao::maquina::listar_maquinas_registradas(grupo)) {
            if (!m.is_object() || !m.contains("machine_id")) throw std::runtime_error("maquina sem machine_id");
            const std::string id = texto(m, "machine_id");
            const std::string host = texto(m, "hostname");
            esperadas.push_back({id, host.empty() ? id : host, texto(m, "campus_id")});
        }
    }

    // Every acknowledgement of the group in one request, matched in memory.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> acks_por_uuid;
    {
        const auto r = rede::http::get(_ack_url("?grupo=eq." + rede::http::valor_consulta(grupo) +
                                                "&select=uuid,machine_id,modificado_em"),
                                       _headers(), _TIMEOUT_ACKS);
        // An answer that is not ok counts as no acknowledgements, so the expected machines show as
        // missing instead of the call failing.
        const Json lista = r.ok() ? base::json_entrada::ler<Json>(r.corpo) : Json();
        if (lista.is_array())
            for (const auto& a : lista) {
                if (!a.is_object()) continue;
                const std::string u = texto(a, "uuid");
                if (!u.empty()) acks_por_uuid[u].emplace_back(texto(a, "machine_id"), texto(a, "modificado_em"));
            }
    }

    for (const auto& l : linhas) {
        if (!l.contains("uuid")) throw std::runtime_error("linha sem uuid");
        const std::string uuid = texto(l, "uuid");
        const std::string versao = texto(l, "modificado_em");
        std::set<std::string> confirmaram;
        // Only a confirmation of this very version counts; a machine that confirmed an earlier
        // publication is listed again after a new one.
        for (const auto& [mid, mod] : acks_por_uuid[uuid])
            if (_same_ts(mod, versao)) confirmaram.insert(mid);
        std::string scope = texto(l, "scope");
        if (scope.empty()) scope = "all";
        const std::string campus = texto(l, "campus_id");
        std::map<std::string, std::set<std::string>> por_rotulo;
        // With scope "campus" and campus_id "3", machines of campus "3" and machines without a
        // campus are expected, while one of campus "5" is not. A campus scope without a campus_id
        // covers every machine.
        for (const auto& m : esperadas)
            if (!(scope == "campus" && !campus.empty()) || m.campus.empty() || m.campus == campus)
                por_rotulo[m.rotulo].insert(m.id);
        Json faltando = Json::array();  // std::map keeps labels in code-point order
        for (const auto& [rotulo, ids] : por_rotulo) {
            bool alcancado = false;
            // Ids that share a label count as one machine: if "LAB-01" has ids a and b and only b
            // confirmed, "LAB-01" is not missing.
            for (const auto& id : ids) alcancado = alcancado || confirmaram.count(id) > 0;
            if (!alcancado) faltando.push_back(rotulo);
        }
        Json reg = Json::object();
        reg["status"] = faltando.empty() ? "verde" : "amarelo";
        reg["srv_status"] = texto(l, "status");
        reg["faltando"] = faltando;
        reg["publicado_em"] = versao;
        // When it was published, for the screens: every publication writes it.
        reg["status_em"] = texto(l, "status_em");
        reg["autorizacao"] = l.contains("autorizacao") ? l["autorizacao"] : Json();
        reg["scope"] = scope;
        const Json oc = l.contains("oculto_campi") ? l["oculto_campi"] : Json();
        // Null, an empty string and an empty array all become an empty array; other values pass
        // unchanged.
        reg["oculto_campi"] = oc.is_null() || (oc.is_string() && oc.get<std::string>().empty()) ||
                                      (oc.is_array() && oc.empty())
                                  ? Json::array()
                                  : oc;
        mapa[uuid] = reg;
    }
    return mapa;
}

// Gives a null Json when the id is not among the active rows.
Json status_de_experimento(const std::string& grupo, const std::string& ambiente, const std::string& exp_id)
{
    const Json mapa = status_publicados(grupo, ambiente);
    const auto it = mapa.find(exp_id);
    return it == mapa.end() ? Json() : *it;
}

}  // namespace veltramond::sync::publicador
