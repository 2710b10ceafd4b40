// The session and instructions screens over the real main window.
#include <nlohmann/json.hpp>

#include "telas/execucao/app_janela.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/execucao/tela_instrucoes.h"
#include "telas/comum/app_telas.h"

namespace veltramond::telas::execucao {

// The window outlives every screen: the screens share it without owning it.
std::shared_ptr<execucao::AppSessao> app_da_janela(comum::AppTelas* app)
{
    return std::shared_ptr<execucao::AppSessao>(app, [](execucao::AppSessao*) {});
}

std::function<std::unique_ptr<sessao::Tempo>()> TelaExecucao::_tempo_da_navegacao;

TelaExecucao::TelaExecucao(comum::AppTelas* app, const nlohmann::ordered_json&)
    : TelaExecucao(app_da_janela(app), _tempo_da_navegacao ? _tempo_da_navegacao() : nullptr) {}

TelaInstrucoes::TelaInstrucoes(comum::AppTelas* app, const nlohmann::ordered_json&) : TelaInstrucoes(app_da_janela(app)) {}

}  // namespace veltramond::telas::execucao
