/*
 * Builds usage events and hands them to the queue in fila, provided the "analytics" setting reads
 * as true. An event is stamped with version, shortened fingerprint, UTC time and system, and the
 * texts in its data are scrubbed before it is queued. The on/off and consent flags live in the
 * configuration store, so no copy is kept here; the one shared state is the replaceable clock,
 * guarded by its mutex.
 */
#include "analytics/coletor.h"

#include <mutex>

#include "analytics/anonimizar.h"
#include "analytics/fila.h"
#include "base/config_store.h"
#include "dados/decisao_institucional.h"
#include "dados/identidade_maquina.h"
#include "base/tempo_iso.h"
#include "base/versao.h"

namespace veltramond::analytics::coletor {

namespace {

// Every text of an event, at any depth, as it may leave the machine: no
// path, no participant's name from a session file, no user or host name.
void limpar_textos(nlohmann::ordered_json& v, const anonimizar::Contexto& ctx)
{
    // Recursion ends at strings; numbers, booleans and nulls stay as they are. Object keys are not
    // rewritten, so they must never carry personal text.
    if (v.is_string()) {
        v = anonimizar::limpar(v.get<std::string>(), ctx);
    } else if (v.is_structured()) {
        for (auto& filho : v) limpar_textos(filho, ctx);
    }
}

using Instante = std::chrono::sys_time<std::chrono::microseconds>;

std::mutex g_relogio_mutex;
std::function<Instante()> g_relogio;

Instante agora()
{
    {
        std::lock_guard trava(g_relogio_mutex);
        // The replacement clock runs with the mutex held, so it must not call back into this clock
        // or its setter.
        if (g_relogio) return g_relogio();
    }
    return base::tempo_iso::agora();
}

bool chave_verdadeira(const char* chave)
{
    try {
        return dados::decisao_institucional::verdade(nlohmann::json(base::config_store::obter(chave, false)));
    } catch (...) {
        // A setting that cannot be read counts as false, which keeps collection off.
        return false;
    }
}

#ifdef _WIN32
constexpr const char* SISTEMA = "windows";
#else
constexpr const char* SISTEMA = "linux";
#endif

}  // namespace

bool analytics_ativo() { return chave_verdadeira("analytics"); }

void definir_ativo(bool valor) { base::config_store::atualizar({{"analytics", valor}}); }

bool consent_mostrado() { return chave_verdadeira("analytics_consent_shown"); }

void marcar_consent_mostrado() { base::config_store::atualizar({{"analytics_consent_shown", true}}); }

std::string _fingerprint_anonimo()
{
    try {
        const auto fp = dados::identidade_maquina::fingerprint();
        if (!fp) return "desconhecido";
        // A fingerprint shorter than eight characters is returned whole.
        return fp->substr(0, 8);
    } catch (...) {
        return "desconhecido";
    }
}

std::string _timestamp_utc(Instante t)
{
    std::string s = base::tempo_iso::utc(t);
    // The record carries no zone designator: it is UTC by its name.
    static constexpr std::string_view ZONA = "+00:00";
    // Only a trailing "+00:00" is cut; a text with any other ending is returned unchanged.
    if (s.size() >= ZONA.size() && s.compare(s.size() - ZONA.size(), ZONA.size(), ZONA) == 0)
        s.erase(s.size() - ZONA.size());
    return s;
}

void registrar(const std::string& evento, const nlohmann::ordered_json& dados)
{
    try {
        if (!analytics_ativo()) return;
        nlohmann::ordered_json ev;
        ev["evento"] = evento;
        ev["versao"] = base::versao::VERSION;
        ev["fingerprint"] = _fingerprint_anonimo();
        ev["timestamp_utc"] = _timestamp_utc(agora());
        ev["sistema"] = SISTEMA;
        // Data that is not an object, such as an array or null, is replaced by {}.
        ev["dados"] = dados.is_object() ? dados : nlohmann::ordered_json::object();
        limpar_textos(ev["dados"], anonimizar::contexto_do_sistema());
        fila::registrar(ev);
    } catch (...) {
        // A usage event never stops the caller.
    }
}

std::string caminho_fila() { return fila::ARQUIVO_FILA().string(); }

void _definir_relogio_para_testes(std::function<Instante()> relogio)
{
    std::lock_guard trava(g_relogio_mutex);
    g_relogio = std::move(relogio);
}

}  // namespace veltramond::analytics::coletor
