/*
 * Holds the logic behind publishing that needs no widget: reading loosely typed records, asking
 * who the responsible person is, and preparing texts. Workers reach the outside through the
 * Servicos table, which reais fills and servicos shares across the process. Callers take a copy of
 * that table before starting a thread, since access to it is not locked. Index changes run on
 * counted threads, so that a test can wait for them to end.
 */
#include "telas/experimentos/publicacao_nucleo.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dados/gerenciador_senhas.h"
#include "base/json_entrada.h"
#include "instituicao/responsavel_cache.h"
#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"
#include "telas/experimentos/tela_experimentos_modelo.h"
#include "base/i18n.h"
#include "base/threads_contadas.h"

namespace veltramond::telas::experimentos::publicacao {

namespace pub = sync::publicador;
namespace rc = instituicao::responsavel_cache;
using base::i18n::t;

json vinculo_de(const std::optional<json>& vinculo)
{
    if (vinculo && vinculo->is_object()) return *vinculo;
    return json::object();
}

std::string texto_de(const json& obj, const char* chave)
{
    // Missing fields, booleans, nulls, lists and objects all end as "", so a caller cannot tell
    // them apart by the result.
    if (!obj.is_object() || !obj.contains(chave)) return {};
    const json& v = obj[chave];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return v.dump();
    return {};
}

std::string grupo_de(const json& vinculo)
{
    std::string g = texto_de(vinculo, "instituicao");
    if (g.empty()) g = texto_de(vinculo, "fingerprint");
    return g;
}

// ---- Responsible Professor -----------------------------------------------------

ConsultaResponsavel consultar_responsavel()
{
    // The cache is asked before the backend, and a cached confirmado_ausente answers without a
    // network call. An exception at any step gives desconhecido, never ausente, so a failure is
    // not taken for a confirmed absence.
    try {
        const auto plano = rc::_plano_id_do_vinculo();
        if (!plano) return {};
        if (const auto entrada = rc::ler_cache(plano)) {
            if (entrada->contains("confirmado_ausente") && (*entrada)["confirmado_ausente"] == true)
                return {Responsavel::ausente, ""};
            return {Responsavel::existe, texto_de(*entrada, "nome")};
        }
        const auto resposta = rc::buscar_supabase(*plano);
        // No answer and an empty answer differ: the first leaves the state desconhecido, the
        // second means that there is no record.
        if (!resposta) return {};
        if (resposta->empty()) return {Responsavel::ausente, ""};
        return {Responsavel::existe, texto_de(*resposta, "nome")};
    } catch (...) {
        return {};
    }
}

// ---- services --------------------------------------------------------------------

namespace {

Servicos reais()
{
    Servicos s;
    s.publicar = [](const json& exp, const std::string& amb, const std::string& grupo,
                    const std::optional<std::string>& scope,
                    const std::optional<std::string>& campus) { return pub::publicar(exp, amb, grupo, scope, campus); };
    s.solicitar_autorizacao = pub::solicitar_autorizacao;
    s.aprovar_escopo_all = pub::aprovar_escopo_all;
    s.recusar_autorizacao = pub::recusar_autorizacao;
    s.listar_pendentes = pub::listar_pendentes;
    s.status_zk_instituicao = [](const std::string& g) -> std::optional<json> {
        const auto r = instituicao::maquina::status_zk_instituicao(g);
        if (!r) return std::nullopt;
        // Writing the value out and parsing it again yields the ordered_json that the Servicos
        // signature asks for.
        return json::parse(r->dump());
    };
    s.status_publicados = pub::status_publicados;
    s.status_de_experimento = pub::status_de_experimento;
    s.atualizar_status_index = pub::atualizar_status_index;
    s.atualizar_travado_index = pub::atualizar_travado_index;
    s.definir_visibilidade_campus = pub::definir_visibilidade_campus;
    s.k1_disponivel = cripto::k1_disponivel;
    s.consultar_responsavel = consultar_responsavel;
    s.verificar_senha = dados::gerenciador::verificar_senha;
    s.notificar = _notificar_responsavel_email;
    s.sincronizar_em_background = [](const std::string& g, const std::string& a, const std::string& c) {
        sync::sincronizador::sincronizar_em_background(g, a, c);
    };
    s.obter_resultado = []() -> std::optional<std::pair<int, int>> {
        const auto r = sync::sincronizador::obter_resultado();
        if (!r) return std::nullopt;
        // The pair's order is part of the contract: new items first, updated ones second.
        return std::make_pair(r->novos, r->atualizados);
    };
    return s;
}

}  // namespace

Servicos& servicos()
{
    // Built on the first call and then shared. The reference allows changes in place, so swaps
    // belong on the interface thread, where the copies are taken.
    static Servicos s = reais();
    return s;
}

// Replaces the whole table, so each swapped service is undone at once; references from servicos()
// stay valid.
void restaurar_servicos() { servicos() = reais(); }

// ---- index changes -------------------------------------------------------------

namespace {

base::ThreadsContadas& envios_ao_indice()
{
    // Allocated with new and not deleted, so its destructor does not run at process exit while a
    // thread may still be using it.
    static auto* e = new base::ThreadsContadas;
    return *e;
}

}  // namespace

void enviar_ao_indice(std::function<void()> envio)
{
    // The task is moved into the thread's own function because the caller returns at once.
    // Whatever envio captures must therefore stay valid after that return.
    envios_ao_indice().iniciar([envio = std::move(envio)] {
        try {
            envio();
        } catch (...) {
        }
    });
}

bool _aguardar_envios_ao_indice_para_testes(std::chrono::milliseconds limite)
{
    return envios_ao_indice().aguardar(limite);
}

// ---- notice ------------------------------------------------------------------------

std::string corpo_notificacao(const json& plano_id, const std::string& nome_exp, const std::string& campus_nome,
                              const std::string& ambiente)
{
    json corpo = json::object();
    corpo["plano_id"] = plano_id;
    corpo["experimento_nome"] = nome_exp;
    corpo["campus_nome"] = campus_nome;
    corpo["ambiente"] = ambiente;
    return corpo.dump(-1, ' ', true, json::error_handler_t::replace);
}

void _notificar_responsavel_email(const std::string& nome_exp, const std::string& campus_nome,
                                  const std::string& ambiente)
{
    try {
        const std::string url = rede::supabase_config::SUPABASE_URL();
        const std::string chave = rede::supabase_config::SUPABASE_KEY();
        if (url.empty()) return;
        const auto plano = instituicao::verificar::ler_campo_vinculo("plano_id");
        // Without a plan id the notice has no addressee, so null and an empty string both end
        // here, before any request.
        if (!plano || plano->is_null() || (plano->is_string() && plano->get<std::string>().empty())) return;
        const std::string destino = url + "/functions/v1/notificar-autorizacao";
        // The key goes only where nobody on the way can read it.
        if (!rede::http::endereco_protegido(destino)) return;
        // The answer is not looked at, so a refusal by the server is as silent as a network error.
        // The call can hold its thread for up to 10 s.
        rede::http::post(destino, {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + chave}},
                         corpo_notificacao(*plano, nome_exp, campus_nome, ambiente), 10);
    } catch (...) {
    }
}

// ---- texts ----------------------------------------------------------------------------

std::string nome_para_aviso(const json& exp)
{
    std::string n = texto_de(exp, "nome_exibido");
    if (n.empty()) n = texto_de(exp, "nome");
    return n;
}

std::string _texto_btn_pendencias(long long n, bool problema_zk)
{
    std::string s = t("experimentos.pendencias_btn");
    // With n = 3 and a problem the label gains " (3)" and then the warning sign; with n = 0 the
    // parentheses are left out.
    if (n != 0) s += " (" + std::to_string(n) + ")";
    if (problema_zk) s += " \u26A0";
    return s;
}

std::vector<std::string> linhas_detalhes(const json& status)
{
    std::vector<std::string> linhas;
    const std::string data = experimentos::_fmt_data_publicacao(status);
    if (!data.empty()) linhas.push_back(t("experimentos.pub_em", {{"data", data}}));
    std::vector<std::string> falt;
    // An absent faltando, or one that is not a list, counts as nobody missing and leads to the
    // line saying that all received it.
    if (status.is_object() && status.contains("faltando") && status["faltando"].is_array())
        for (const auto& f : status["faltando"]) falt.push_back(f.is_string() ? f.get<std::string>() : f.dump());
    if (falt.empty()) {
        linhas.push_back(t("experimentos.pub_todas_receberam"));
        return linhas;
    }
    linhas.push_back(t(falt.size() == 1 ? "experimentos.pub_faltando_singular" : "experimentos.pub_faltando_plural",
                       {{"n", static_cast<long long>(falt.size())}}));
    // At most eight names are listed. With 10 missing, eight bullets are followed by a line with n
    // = 2; with exactly 8 that last line is absent.
    for (size_t i = 0; i < falt.size() && i < 8; ++i) linhas.push_back("   \u2022 " + falt[i]);
    if (falt.size() > 8) linhas.push_back(t("experimentos.pub_mais", {{"n", static_cast<long long>(falt.size() - 8)}}));
    return linhas;
}

std::vector<std::string> ler_oculto_campi(const json& status)
{
    std::vector<std::string> lista;
    if (!status.is_object() || !status.contains("oculto_campi")) return lista;
    json v = status["oculto_campi"];
    if (v.is_string()) {
        if (v.get<std::string>().empty()) return lista;
        // The field may be a list stored as text: "[3,\"7\"]" gives the entries "3" and "7". Text
        // that does not parse to a list falls out at the next test.
        v = base::json_entrada::ler<json>(v.get<std::string>());
    }
    if (!v.is_array()) return lista;
    for (const auto& e : v) {
        if (e.is_string())
            lista.push_back(e.get<std::string>());
        else if (e.is_number_integer())
            lista.push_back(std::to_string(e.get<long long>()));
        else if (!e.is_null())
            lista.push_back(e.dump());
    }
    return lista;
}

std::vector<std::string> mudar_oculto_campi(std::vector<std::string> lista, const std::string& campus, bool visivel)
{
    if (visivel) {
        // Showing campus "3" turns {"3","7","3"} into {"7"}. Hiding "7" in that result changes
        // nothing, as it is already there.
        std::erase(lista, campus);
    } else if (std::find(lista.begin(), lista.end(), campus) == lista.end()) {
        lista.push_back(campus);
    }
    return lista;
}

}  // namespace veltramond::telas::experimentos::publicacao
