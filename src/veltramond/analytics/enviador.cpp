#include "analytics/enviador.h"

#include <vector>

#include "analytics/coletor.h"
#include "analytics/fila.h"
#include "base/json_texto.h"
#include "base/threads_contadas.h"
#include "rede/supabase_config.h"
#include "rede/http.h"

namespace veltramond::analytics::enviador {

namespace {

constexpr int TIMEOUT_S = 10;

// Never destroyed: a send may still end after static destruction began.
base::ThreadsContadas& envios()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

}  // namespace

void _enviar()
{
    try {
        const std::string base = rede::supabase_config::SUPABASE_URL();
        const std::string chave = rede::supabase_config::SUPABASE_KEY();
        if (base.empty() || chave.empty()) return;
        if (!coletor::analytics_ativo()) return;

        const std::vector<nlohmann::ordered_json> eventos = fila::ler_todos();
        if (eventos.empty()) return;

        // The queue's identifier never leaves the machine.
        auto corpo = nlohmann::ordered_json::array();
        for (const auto& e : eventos) {
            if (!e.is_object()) return;
            nlohmann::ordered_json copia = e;
            copia.erase("_fila_id");
            corpo.push_back(std::move(copia));
        }

        rede::http::Pedido pedido;
        pedido.metodo = "POST";
        pedido.url = base + "/rest/v1/eventos_uso";
        pedido.cabecalhos = {{"Content-Type", "application/json"},
                             {"apikey", chave},
                             {"Authorization", "Bearer " + chave},
                             {"Prefer", "return=minimal"}};
        pedido.corpo = base::json_texto::em_linha(corpo, true);
        pedido.timeout_s = TIMEOUT_S;
        const auto r = rede::http::executar(pedido);
        if (r.erro.empty() && (r.status == 200 || r.status == 201)) fila::remover_enviados(eventos);
    } catch (...) {
        // Silent by design: the events stay queued for the next send.
    }
}

void tentar_envio()
{
    try {
        envios().iniciar(_enviar);
    } catch (...) {
    }
}

bool _aguardar_envios_para_testes(std::chrono::milliseconds limite) { return envios().aguardar(limite); }

}  // namespace veltramond::analytics::enviador
