// Lab sync and publication hooks of the Experiments screen. The behaviour
// lives in the publication side (PublicacaoTela, the screen's child `_pub`);
// these keep the screen's own names for its buttons, timers and callbacks.
#include "telas/experimentos/tela_experimentos.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

#include "telas/experimentos/publicacao_nucleo.h"
#include "telas/experimentos/publicacao_tela.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace veltramond::telas::experimentos {

using base::i18n::tq;
using json = nlohmann::ordered_json;

void TelaExperimentos::iniciar_sync_e_badges() { _pub->iniciar_sync_e_badges(); }

void TelaExperimentos::carregar_pendencias_contagem() { _pub->carregar_pendencias_contagem(); }

void TelaExperimentos::carregar_mini_status() { _pub->carregar_mini_status(); }

void TelaExperimentos::toggle_pendencias() { _pub->toggle_pendencias(); }

void TelaExperimentos::mostrar_pendencias(bool sim)
{
    _modo_pendencias = sim;
    if (_modo_pendencias) _modo_lixeira = false;
    renderizar_lista();
    _rolar_topo();
}

void TelaExperimentos::sync_manual()
{
    // Without a lab membership there is nothing to sync with: say so rather
    // than show a cycle that never runs.
    if (publicacao::grupo_de(publicacao::vinculo_de(app->vinculo())).empty()) {
        comum::utils::dialogo_info(app, tq("experimentos.sync_sem_vinculo"));
        return;
    }
    _pub->sync_manual();
}

// Already on the interface thread (the registration posts here).
// What the banner announces is on the list too. A cycle that only changed a
// lock or a visibility redraws the cards and announces nothing.
void TelaExperimentos::_on_sync_concluido(int novos, int atualizados)
{
    redesenhar_em_turnos();
    if (novos > 0 || atualizados > 0) _pub->exibir_banner_sync(novos, atualizados);
}

void TelaExperimentos::verificar_resultado_sync() { _pub->verificar_resultado_sync(); }

void TelaExperimentos::preparar_banner_sync(const QString& texto) const
{
    (void)QFontMetrics(_lbl_sync->font()).horizontalAdvance(texto);
}

void TelaExperimentos::mostrar_banner_sync(const QString& texto)
{
    _lbl_sync->setText(texto);
    _banner_sync->show();
}

void TelaExperimentos::toggle_disponivel(const json& exp) { _pub->toggle_disponivel(exp); }

void TelaExperimentos::toggle_travado(const json& exp) { _pub->toggle_travado(exp); }

void TelaExperimentos::_acao_publicacao(const json& exp) { _pub->publicar(exp); }

void TelaExperimentos::_importar_imagens()
{
    if (importar_imagens_fn)
        importar_imagens_fn(this);
    else
        comum::utils::dialogo_info(app, tq("experimentos.recurso_indisponivel"));
}

}  // namespace veltramond::telas::experimentos
