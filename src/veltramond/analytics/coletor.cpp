#include "analytics/coletor.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>

#include "_base.h"
#include "dados/config_store.h"
#include "versao.h"

namespace veltramond::analytics::coletor {

namespace {
std::mutex g_fila;

std::string agora_utc_iso()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S+00:00", &tm);
    return buf;
}
}  // namespace

std::string caminho_fila()
{
    return (base::PASTA_LOCAL() / "analytics_queue.jsonl").string();
}

bool ativo()
{
    const auto v = dados::config_store::obter("analytics", false);
    return v.is_boolean() && v.get<bool>();
}

void registrar(const std::string& evento, const nlohmann::ordered_json& dados)
{
    try {
        if (!ativo()) return;
        nlohmann::ordered_json ev;
        ev["evento"] = evento;
        ev["versao"] = versao::VERSION;
        ev["fingerprint"] = "";
        ev["timestamp_utc"] = agora_utc_iso();
        ev["sistema"] = "linux";
        ev["dados"] = dados.is_object() ? dados : nlohmann::ordered_json::object();
        const std::string linha = ev.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        std::lock_guard trava(g_fila);
        std::filesystem::create_directories(base::PASTA_LOCAL());
        std::ofstream out(caminho_fila(), std::ios::binary | std::ios::app);
        out << linha;
    } catch (...) {
    }
}

bool consent_mostrado()
{
    const auto v = dados::config_store::obter("analytics_consent_shown", false);
    return v.is_boolean() && v.get<bool>();
}

void marcar_consent_mostrado()
{
    dados::config_store::atualizar({{"analytics_consent_shown", true}});
}

void definir_ativo(bool valor)
{
    dados::config_store::atualizar({{"analytics", valor}});
}

}  // namespace veltramond::analytics::coletor
