#include "analytics/institucional.h"

#include "analytics/coletor.h"
#include "dados/decisao_institucional.h"
#include "rede/supabase_config.h"

namespace veltramond::analytics::institucional {

namespace di = dados::decisao_institucional;

namespace {

// The key is not written through the shared helper: the mirror goes through
// the collector, which also settles the consent question.
const di::Procedimentos PROCEDIMENTOS{"analytics", false, "obter_analytics_institucional",
                                      "definir_analytics_institucional", "obter_analytics_log"};

void espelhar(bool valor)
{
    coletor::definir_ativo(valor);
    coletor::marcar_consent_mostrado();
}

}  // namespace

bool disponivel()
{
    try {
        return di::disponivel();
    } catch (...) {
        return false;
    }
}

std::optional<bool> obter_online()
{
    try {
        return di::obter_online(PROCEDIMENTOS);
    } catch (...) {
        return std::nullopt;
    }
}

void sincronizar()
{
    try {
        if (const auto v = obter_online()) espelhar(*v);
    } catch (...) {
    }
}

void sincronizar_async() { di::em_fundo(sincronizar); }

bool definir(bool valor)
{
    try {
        const auto plano = di::_plano_id();
        if (rede::supabase_config::SUPABASE_URL().empty() || !plano) return false;
        const auto [autor, host] = di::_autoria();
        nlohmann::ordered_json corpo;
        corpo["p_plano_id"] = *plano;
        corpo["p_valor"] = valor;
        corpo["p_responsavel"] = autor;
        corpo["p_hostname"] = host;
        if (!di::sim(di::_rpc(PROCEDIMENTOS.definir, corpo), PROCEDIMENTOS.definir)) return false;
        espelhar(valor);
        return true;
    } catch (...) {
        return false;
    }
}

std::vector<nlohmann::json> log(int limite)
{
    try {
        return di::log(PROCEDIMENTOS, limite);
    } catch (...) {
        return {};
    }
}

}  // namespace veltramond::analytics::institucional
