/*
 * Reads what a sync cycle needs at its start and sends its confirmations at the end, preferring
 * the sync API and turning to the backend's tables when the API is unavailable, belongs to another
 * group or, for the read, answers in an unexpected shape. _obter_index fills one LeituraIndex by
 * either road; _registrar_acks_lote sends a single batch, or confirms one by one and then cleans
 * storage itself. A refusal by the API server never leads to the second road: the read passes it
 * on, and the confirmations wait for the next cycle.
 */
#include "rede/supabase_config.h"
#include "base/log_arquivo.h"
#include "sync/acks.h"
#include "rede/url.h"
#include "instituicao/api.h"
#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"
#include "base/json_entrada.h"

namespace veltramond::sync::sincronizador {

namespace {

constexpr int _TIMEOUT_REST = 10;

// Allocated once and never destroyed, so a cycle that is still ending at process exit can write
// its last lines.
base::LogDeModulo& log_sync()
{
    static auto* l = new base::LogDeModulo("SYNC");
    return *l;
}

std::string url() { return rede::supabase_config::SUPABASE_URL(); }
std::string enc(const std::string& v) { return rede::http::valor_consulta(v); }

// nullopt means a failed request or a body that is not an array; an empty array is a valid answer.
// Exceptions are left to the two callers, which both catch them.
std::optional<Json> linhas(const std::string& endereco)
{
    const auto r = rede::http::get(endereco, _headers_base(), _TIMEOUT_REST);
    if (!r.ok()) return std::nullopt;
    Json j = base::json_entrada::ler<Json>(r.corpo);
    if (!j.is_array()) return std::nullopt;
    return j;
}

}  // namespace

void _log(const std::string& msg) noexcept { log_sync().escrever(msg); }

void _definir_log_para_testes(std::function<void(const std::string&)> log) { log_sync().desviar(std::move(log)); }

// Supabase's REST interface takes the key twice, as apikey and as the bearer token.
rede::http::Cabecalhos _headers_base()
{
    const std::string chave = rede::supabase_config::SUPABASE_KEY();
    return {{"apikey", chave}, {"Authorization", "Bearer " + chave}};
}

// An empty map means either no confirmations or a failed read. The cycle copes with both: where
// the local copy already has the row's version, rule R11 confirms it again without a download.
std::map<std::string, std::string> _buscar_acks_maquina(const std::string& grupo, const std::string& machine_id)
{
    try {
        if (url().empty() || grupo.empty() || machine_id.empty()) return {};
        const auto rows = linhas(url() + "/rest/v1/experimentos_acks?grupo=eq." + enc(grupo) + "&machine_id=eq." +
                                 enc(machine_id) + "&select=uuid,modificado_em");
        if (!rows) return {};
        std::map<std::string, std::string> r;
        for (const auto& l : *rows) {
            // One malformed row discards the whole answer, so the cycle never works from a partly
            // read map.
            if (!l.is_object() || !l.contains("uuid") || !l.contains("modificado_em")) return {};
            const auto& u = l["uuid"];
            const auto& m = l["modificado_em"];
            r[u.is_string() ? u.get<std::string>() : u.dump()] = m.is_string() ? m.get<std::string>() : std::string();
        }
        return r;
    } catch (...) {
        return {};
    }
}

// A failed read gives an empty list, so nothing is deleted in that cycle. Unlike the
// acknowledgements, a malformed row is skipped on its own.
std::vector<std::string> _buscar_deletados(const std::string& grupo, const std::string& ambiente)
{
    try {
        if (url().empty() || grupo.empty()) return {};
        const auto rows = linhas(url() + "/rest/v1/experimentos_index?grupo=eq." + enc(grupo) + "&ambiente=eq." +
                                 enc(ambiente) + "&status=eq.deletado&select=uuid");
        if (!rows) return {};
        std::vector<std::string> r;
        for (const auto& l : *rows)
            if (l.is_object() && l.contains("uuid") && l["uuid"].is_string()) r.push_back(l["uuid"].get<std::string>());
        return r;
    } catch (...) {
        return {};
    }
}

LeituraIndex _obter_index(const std::string& grupo, const std::string& ambiente, const std::string& machine_id)
{
    if (instituicao::api::disponivel()) {
        try {
            instituicao::api::definir_grupo(grupo);
            const Json resposta = instituicao::api::get_json("/index", {{"ambiente", ambiente}}, "indice");
            const std::string grupo_token = instituicao::api::grupo_do_token();
            // With a token for group A on a machine of group B, the answer is discarded, since the
            // cycle would otherwise apply A's experiments and deletions here. An empty token group
            // is let through.
            if (!grupo_token.empty() && grupo_token != grupo) {
                _log("index: grupo do token (" + grupo_token + ") != grupo local (" + grupo +
                     ") — ignorando o VPS neste ciclo");
            } else {
                const Json obj = resposta.is_object() ? resposta : Json::object();
                const Json idx = obj.value("index", Json());
                const Json acks = obj.value("acks", Json());
                const Json del = obj.value("deletados", Json());
                // A missing key was read as null and fails this test, so the three parts are taken
                // together or not at all.
                if (idx.is_array() && acks.is_object() && del.is_array()) {
                    _log("index pelo VPS: " + std::to_string(idx.size()) + " itens, " + std::to_string(acks.size()) +
                         " acks, " + std::to_string(del.size()) + " deletados");
                    LeituraIndex r;
                    r.index = idx;
                    for (const auto& [u, m] : acks.items())
                        r.acks_maquina[u] = m.is_string() ? m.get<std::string>() : std::string();
                    // Marks the deletions as read even when the list is empty, so the cycle does
                    // not query them a second time.
                    r.deletados.emplace();
                    for (const auto& d : del)
                        if (d.is_string()) r.deletados->push_back(d.get<std::string>());
                    return r;
                }
                _log("index: resposta do VPS fora do formato — caminho antigo");
            }
        } catch (const instituicao::api::ErroHTTP&) {
            throw;
        } catch (const instituicao::api::ErroAPI& e) {
            _log(std::string("index: VPS indisponivel (") + e.what() + ") — caminho antigo");
        }
    }
    // On this road deletados stays unset, which makes the cycle call _buscar_deletados after its
    // walk.
    LeituraIndex r;
    r.index = publicador::listar_index(grupo, ambiente);
    r.acks_maquina = _buscar_acks_maquina(grupo, machine_id);
    return r;
}

void _registrar_acks_lote(const std::string& grupo, const std::string& machine_id, const Json& acks_pendentes,
                          const Json& limpeza_candidatos)
{
    // The cycle queues an acknowledgement together with each cleanup candidate, so with none
    // pending there is nothing to clean either.
    if (!acks_pendentes.is_array() || acks_pendentes.empty()) return;
    if (instituicao::api::disponivel()) {
        const std::string grupo_token = instituicao::api::grupo_do_token();
        if (!grupo.empty() && !grupo_token.empty() && grupo != grupo_token) {
            _log("ack: grupo do token (" + grupo_token + ") != grupo local (" + grupo + ") — usando o caminho antigo");
        } else {
            try {
                instituicao::api::ack_lote(acks_pendentes);
                _log("ack: " + std::to_string(acks_pendentes.size()) +
                     " confirmacoes em lote pelo VPS; limpeza de Storage decidida pelo servidor");
                return;
            } catch (const instituicao::api::ErroHTTP& e) {
                _log(std::string("ack: servidor recusou o lote (") + e.what() +
                     ") — nao confirma neste ciclo, tenta de novo no proximo");
                // Returning here keeps a refused batch from being sent again one by one. In the
                // next cycle the imported copies match the index, and rule R11 queues their
                // confirmations without a new download.
                return;
            } catch (const instituicao::api::ErroAPI& e) {
                _log(std::string("ack: VPS indisponivel (") + e.what() + ") — caminho antigo, por experimento");
            }
        }
    }
    auto texto = [](const auto& o, const char* k) {
        return o.is_object() && o.contains(k) && o[k].is_string() ? o[k].template get<std::string>() : std::string();
    };
    for (const auto& a : acks_pendentes) {
        // Each confirmation has its own try, so one failure does not hold back the rest.
        try {
            acks::_ack_registrar(texto(a, "uuid"), grupo, texto(a, "modificado_em"), machine_id);
        } catch (...) {
        }
    }
    if (!limpeza_candidatos.is_array()) return;
    for (const auto& c : limpeza_candidatos) {
        const auto hosts = instituicao::maquina::hosts_ativos(grupo);
        std::map<std::string, std::string> host_de;
        for (const auto& m : instituicao::maquina::listar_ativas(grupo)) {
            const std::string mid = texto(m, "machine_id");
            const std::string host = texto(m, "hostname");
            // A machine without a hostname goes by its id, so its confirmation still has a name to
            // be matched by.
            host_de[mid] = host.empty() ? mid : host;
        }
        const auto com_ack = acks::_ack_hostnames(texto(c, "uuid"), grupo, texto(c, "modificado_em"), host_de);
        // Starting from false when no host is active matters: a loop over nothing would otherwise
        // leave true and delete a package nobody confirmed. With hosts LAB-01 and LAB-02 and only
        // LAB-01 confirmed, the package stays.
        bool todos = !hosts.empty();
        for (const auto& h : hosts) todos = todos && com_ack.count(h) > 0;
        if (!todos) continue;
        publicador::deletar_storage(texto(c, "storage_path"));
        // Once the row has no path, later cycles handle it by rule R9 and no longer try to
        // download it.
        publicador::_idx_limpar_storage_path(texto(c, "uuid"), grupo);
    }
}

}  // namespace veltramond::sync::sincronizador
