// The area's screens over the real main window.
#include "telas/execucao/app_janela.h"
#include "telas/encerramento/tela_encerramento.h"

namespace veltramond::telas::encerramento {

TelaEncerramento::TelaEncerramento(comum::AppTelas* app, const nlohmann::ordered_json&) : TelaEncerramento(execucao::app_da_janela(app)) {}

}  // namespace veltramond::telas::encerramento
