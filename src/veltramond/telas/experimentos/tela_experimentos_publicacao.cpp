// Lab sync and publication hooks of the Experiments screen. The publication
// side owns their full behaviour (statuses, pending authorizations, Mini);
// here they do what the screen alone can do honestly.
#include "telas/experimentos/tela_experimentos.h"

#include <QPushButton>

#include "arranque.h"
#include "arranque_servicos.h"
#include "dados/gerenciador.h"
#include "sync/sincronizador.h"
#include "telas/i18n.h"
#include "telas/utils.h"
#include "veltramond_app.h"

namespace veltramond::telas {

using i18n::tq;
using json = nlohmann::ordered_json;

namespace {

// Starts one lab sync cycle for the session's membership; false without one.
bool iniciar_ciclo(VeltramondApp* app, const std::string& ambiente)
{
    const json vinculo = app->sessao.contains("vinculo") && app->sessao["vinculo"].is_object() ? app->sessao["vinculo"]
                                                                                              : json::object();
    const std::string grupo = arranque::grupo_de(vinculo);
    if (grupo.empty()) return false;
    arranque::servicos::sincronizar_em_background(grupo, ambiente, arranque::texto_de(vinculo, "campus_id"));
    return true;
}

}  // namespace

void TelaExperimentos::_iniciar_sync_e_badges()
{
    iniciar_ciclo(app, ambiente);
    // No publication statuses are fetched here, so none is awaited.
    _status_pub_carregado = true;
}

void TelaExperimentos::_carregar_pendencias_contagem() {}

void TelaExperimentos::_carregar_mini_status() {}

void TelaExperimentos::_toggle_pendencias()
{
    _modo_pendencias = !_modo_pendencias;
    _renderizar_lista();
    _rolar_topo();
}

void TelaExperimentos::_sync_manual()
{
    if (!iniciar_ciclo(app, ambiente)) {
        utils::dialogo_info(app, tq("experimentos.sync_sem_vinculo"));
        return;
    }
    _btn_sync->setEnabled(false);
    QPointer<TelaExperimentos> eu(this);
    utils::after(this, 3000, [eu] {
        if (!eu) return;
        eu->_btn_sync->setEnabled(true);
        eu->_verificar_resultado_sync();
    });
}

void TelaExperimentos::_on_sync_concluido(int novos, int atualizados)
{
    // Already on the interface thread (the registration posts here).
    _renderizar_lista();
    _exibir_banner_sync(novos, atualizados);
}

void TelaExperimentos::_verificar_resultado_sync()
{
    // The registered completion callback brings what a cycle imported.
}

void TelaExperimentos::_toggle_disponivel(const json& exp)
{
    const std::string id = exp.contains("id") && exp["id"].is_string() ? exp["id"].get<std::string>() : "";
    if (id.empty()) return;
    bool disponivel = true;
    for (const auto& e : dados::gerenciador::listar(ambiente))
        if (e.is_object() && e.contains("id") && e["id"] == id && e.contains("disponivel") && e["disponivel"].is_boolean())
            disponivel = e["disponivel"].get<bool>();
    dados::gerenciador::set_disponivel(ambiente, id, !disponivel);
    _renderizar_lista();
}

void TelaExperimentos::_toggle_travado(const json& exp)
{
    // Only the Responsible Professor locks and unlocks.
    if (!_eh_responsavel) return;
    const std::string id = exp.contains("id") && exp["id"].is_string() ? exp["id"].get<std::string>() : "";
    if (id.empty()) return;
    bool travado = false;
    for (const auto& e : dados::gerenciador::listar(ambiente))
        if (e.is_object() && e.contains("id") && e["id"] == id && e.contains("travado") && e["travado"].is_boolean())
            travado = e["travado"].get<bool>();
    dados::gerenciador::set_travado(ambiente, id, !travado);
    _renderizar_lista();
}

void TelaExperimentos::_acao_publicacao(const json& /*exp*/)
{
    utils::dialogo_info(app, tq("experimentos.recurso_indisponivel"));
}

void TelaExperimentos::_importar_imagens()
{
    if (importar_imagens_fn) importar_imagens_fn(this);
    else utils::dialogo_info(app, tq("experimentos.recurso_indisponivel"));
}

}  // namespace veltramond::telas
