// The institution-wide procedures of the stand-in backend (staff passwords,
// switches, update policy, key summary), kept apart from the generic routes.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

#include "suporte/backend_falso.h"

namespace vt_teste {
namespace {

using J = nlohmann::ordered_json;

// Text form of an argument ("" when missing or null): ids may come as numbers or texts.
std::string arg(const J& c, const char* k)
{
    // A missing key, a null, an empty text and a body that is not an object all come back as "",
    // so callers test one thing for "not given". The number 7 and the text "7" both give "7" and
    // therefore reach the same map entry.
    if (!c.is_object() || !c.contains(k) || c[k].is_null()) return {};
    return c[k].is_string() ? c[k].get<std::string>() : c[k].dump();
}

// Loose truth for values that may come as booleans, numbers or texts. A text counts by being
// non-empty, so "false" and "0" are true while the number 0 is false; null, [] and {} are false.
bool verdade(const J& v)
{
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return (v.is_array() || v.is_object()) && !v.empty();
}

// The literal +00:00 holds only because gmtime_r breaks the time down in UTC. Resolution is one
// second, so rows of the same second carry equal stamps and their order comes from their place in
// the list.
std::string agora_iso()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    return buf;
}

// `chave` indexes both `chaves` and `auditoria` in the state; the other three are the procedure
// names registered for that switch. The update policy has no entry here because its value is kept
// per campus.
struct Interruptor {
    const char* chave;
    const char* ler;
    const char* definir;
    const char* auditoria;
};

// The institution-wide switches as the program names their procedures.
constexpr Interruptor INTERRUPTORES[] = {
    {"analytics", "obter_analytics_institucional", "definir_analytics_institucional", "obter_analytics_log"},
    {"sync_dados_sessao", "obter_sync_sessao", "definir_sync_sessao", "obter_sync_sessao_log"},
    {"email_aluno_ativo", "obter_email_institucional", "definir_email_institucional", "obter_email_log"},
};

}  // namespace

std::shared_ptr<PlanoFalso> BackendFalso::procedimentos_plano()
{
    // The handlers that use this state hold their own shared_ptr to it, so it outlives the
    // caller's copy. They lock its mutex for each access, and a test touching the maps while
    // requests may arrive must do the same.
    auto e = std::make_shared<PlanoFalso>();

    // ---- staff passwords ----
    auto verificar = [e](const std::string& prefixo, const char* campo) {
        // `campo` is kept as a bare pointer, so it has to be a string literal or something else
        // that outlives the handler; `prefixo` is copied.
        return [e, prefixo, campo](const J& c) -> J {
            const std::string dono = arg(c, campo), perfil = arg(c, "p_perfil");
            if (dono.empty() || perfil.empty()) return J(false);
            std::lock_guard trava(e->mutex);
            // With p_campus_id 7 and p_perfil "x" the entry looked up is "campus:7:x".
            const auto it = e->senhas.find(prefixo + dono + ":" + perfil);
            if (it == e->senhas.end()) return J();
            return J(it->second == arg(c, "p_hash_tentativa"));
        };
    };
    auto alterar = [e](const std::string& prefixo, const char* campo) {
        return [e, prefixo, campo](const J& c) -> J {
            const std::string dono = arg(c, campo), perfil = arg(c, "p_perfil"), novo = arg(c, "p_hash_novo");
            if (dono.empty() || perfil.empty() || novo.empty()) return J(false);
            std::lock_guard trava(e->mutex);
            // Indexing creates an empty entry for a first password, which is then accepted
            // whatever p_hash_atual says. A refusal needs a non-empty entry already there, so no
            // empty one is left behind for the check to find in place of its null answer.
            auto& guardado = e->senhas[prefixo + dono + ":" + perfil];
            if (!guardado.empty() && guardado != arg(c, "p_hash_atual")) return J(false);
            guardado = novo;
            return J(true);
        };
    };
    rpc("verificar_senha_campus", verificar("campus:", "p_campus_id"));
    rpc("verificar_senha_inst", verificar("inst:", "p_instituicao"));
    rpc("alterar_senha_campus", alterar("campus:", "p_campus_id"));
    rpc("alterar_senha_inst", alterar("inst:", "p_instituicao"));
    rpc("alterar_nome_instituicao", [e](const J& c) -> J {
        const std::string nova = arg(c, "p_inst_nova");
        if (nova.empty()) return J(false);
        std::lock_guard trava(e->mutex);
        // While no name is stored, the first change is taken without comparing p_inst_atual.
        if (!e->nome_instituicao.empty() && e->nome_instituicao != arg(c, "p_inst_atual")) return J(false);
        e->nome_instituicao = nova;
        return J(true);
    });

    // ---- switches and their audit ----
    auto auditar = [e](const std::string& chave, const J& c) {
        // The caller holds `e->mutex`; locking it again here would deadlock. The value is logged
        // as received, so a p_valor of 1 is recorded as 1 although the switch stores true. Each
        // argument is tested with contains first because indexing a const object needs the key to
        // exist.
        J linha{{"valor", c.contains("p_valor") ? c["p_valor"] : J()},
                {"campus_id", c.contains("p_campus_id") ? c["p_campus_id"] : J()},
                {"responsavel", arg(c, "p_responsavel")},
                {"hostname", arg(c, "p_hostname")},
                {"criado_em", agora_iso()}};
        auto& linhas = e->auditoria[chave];
        // A switch's first row finds a null value in the map, and inserting at a position in a
        // null throws, so it becomes an array first.
        if (!linhas.is_array()) linhas = J::array();
        linhas.insert(linhas.begin(), linha);
    };
    auto ler_auditoria = [e](const std::string& chave) {
        return [e, chave](const J& c) -> J {
            if (arg(c, "p_plano_id").empty()) return J::array();
            std::lock_guard trava(e->mutex);
            // This is a copy: trimming it for the answer leaves the stored audit whole.
            J linhas = e->auditoria.count(chave) ? e->auditoria[chave] : J::array();
            // An absent or non-integer limit means 20, and a negative one counts as 0. Rows go
            // from the end, the oldest: of 25 rows a limit of 3 keeps the newest 3, and -1 gives
            // an empty array.
            const auto limite =
                c.contains("p_limite") && c["p_limite"].is_number_integer() ? c["p_limite"].get<long long>() : 20;
            while (static_cast<long long>(linhas.size()) > std::max(0LL, limite)) linhas.erase(linhas.end() - 1);
            return linhas;
        };
    };
    for (const auto& s : INTERRUPTORES) {
        const std::string chave = s.chave;
        rpc(s.ler, [e, chave](const J& c) -> J {
            if (arg(c, "p_plano_id").empty()) return J(false);
            std::lock_guard trava(e->mutex);
            return J(e->chaves.count(chave) ? e->chaves[chave] : false);
        });
        rpc(s.definir, [e, chave, auditar](const J& c) -> J {
            // Only an absent p_valor is refused; an explicit null passes and turns the switch off.
            if (arg(c, "p_plano_id").empty() || !c.contains("p_valor")) return J(false);
            // One lock covers the value and its audit row, so no reader holding the mutex sees one
            // without the other.
            std::lock_guard trava(e->mutex);
            e->chaves[chave] = verdade(c["p_valor"]);
            auditar(chave, c);
            return J(true);
        });
        rpc(s.auditoria, ler_auditoria(chave));
    }

    // ---- update policy: the campus's own value, else the institution's ----
    rpc("obter_update_automatico", [e](const J& c) -> J {
        if (arg(c, "p_plano_id").empty()) return J(false);
        std::lock_guard trava(e->mutex);
        const std::string campus = arg(c, "p_campus_id");
        // Presence decides, not the value: with {"": true, "7": false}, campus 7 gets false, while
        // campus 8 or a call without campus gets true. With nothing stored the answer is false.
        if (!campus.empty() && e->update.count(campus)) return J(e->update[campus]);
        return J(e->update.count("") ? e->update[""] : false);
    });
    rpc("listar_update_automatico", [e](const J& c) -> J {
        J linhas = J::array();
        if (arg(c, "p_plano_id").empty()) return linhas;
        std::lock_guard trava(e->mutex);
        // The map is ordered and "" sorts first, so the institution's row, if set, leads the list
        // with a null campus_id.
        for (const auto& [campus, valor] : e->update)
            linhas.push_back({{"campus_id", campus.empty() ? J() : J(campus)}, {"valor", valor}});
        return linhas;
    });
    rpc("definir_update_automatico", [e, auditar](const J& c) -> J {
        if (arg(c, "p_plano_id").empty() || !c.contains("p_valor")) return J(false);
        std::lock_guard trava(e->mutex);
        // Without p_campus_id the key is "", the institution's own entry. These procedures remove
        // no entry, so a campus once set stops following the institution.
        e->update[arg(c, "p_campus_id")] = verdade(c["p_valor"]);
        auditar("update_automatico", c);
        return J(true);
    });
    rpc("obter_update_auto_log", ler_auditoria("update_automatico"));

    // ---- per-campus visibility of a published experiment ----
    rpc("definir_visibilidade_campus", [this](const J& c) -> J {
        const std::string uuid = arg(c, "p_uuid"), grupo = arg(c, "p_grupo"), campus = arg(c, "p_campus_id");
        if (uuid.empty() || grupo.empty() || campus.empty() || !c.contains("p_visivel")) return J(false);
        const bool visivel = verdade(c["p_visivel"]);
        bool achou = false;
        // The callback writes `achou` and reads the arguments by reference, so this relies on it
        // having run before the call returns.
        alterar_linhas("experimentos_index", [&](J& linhas) {
            for (auto& l : linhas) {
                if (arg(l, "uuid") != uuid || arg(l, "grupo") != grupo) continue;
                achou = true;
                // The set drops duplicates and turns ids to text: [3, "3", 10] becomes {"10",
                // "3"}, and hiding 7 stores ["10", "3", "7"]. Repeating a call therefore changes
                // nothing more.
                std::set<std::string> ocultos;
                if (l.contains("oculto_campi") && l["oculto_campi"].is_array())
                    for (const auto& x : l["oculto_campi"])
                        ocultos.insert(x.is_string() ? x.get<std::string>() : x.dump());
                if (visivel)
                    ocultos.erase(campus);
                else
                    ocultos.insert(campus);
                l["oculto_campi"] = J(ocultos);
            }
        });
        return J(achou);
    });

    // ---- key summary: machines of the group that reported holding the key ----
    rpc("status_zk_instituicao", [this](const J& c) -> J {
        const std::string grupo = arg(c, "p_grupo");
        int total = 0, com_k1 = 0, pesquisas = 0, protegidas = 0;
        J faltando = J::array();
        for (const auto& m : linhas("maquinas_ativas")) {
            if (arg(m, "fingerprint") != grupo) continue;
            ++total;
            // A machine with no k1_ok counts as lacking the key. Rows with true, 0 and no field
            // give a total of 3, 1 with the key and 2 listed as missing.
            if (m.contains("k1_ok") && verdade(m["k1_ok"]))
                ++com_k1;
            else
                faltando.push_back({{"hostname", arg(m, "hostname")}, {"machine_id", arg(m, "machine_id")}});
        }
        // p_grupo narrows only the machines; these two counts take the table whole.
        for (const auto& p : linhas("mini_pesquisas")) {
            ++pesquisas;
            if (p.contains("pub_zk") && verdade(p["pub_zk"])) ++protegidas;
        }
        return J{{"maquinas_total", total},
                 {"maquinas_com_k1", com_k1},
                 {"maquinas_faltando", faltando},
                 {"pesquisas_total", pesquisas},
                 {"pesquisas_protegidas", protegidas}};
    });
    return e;
}

}  // namespace vt_teste
