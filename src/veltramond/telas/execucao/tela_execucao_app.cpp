// The session screen over the real main window.
#include <nlohmann/json.hpp>

#include "telas/comum/app_telas.h"
#include "telas/execucao/tela_execucao.h"

namespace veltramond::telas::execucao {

std::function<std::unique_ptr<sessao::Tempo>()> TelaExecucao::_tempo_da_navegacao;

TelaExecucao::TelaExecucao(comum::AppTelas* app, const nlohmann::ordered_json&, std::shared_ptr<FimSessao> fim)
    : TelaExecucao(*app, _tempo_da_navegacao ? _tempo_da_navegacao() : nullptr, nullptr, std::move(fim))
{}

}  // namespace veltramond::telas::execucao
