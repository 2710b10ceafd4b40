// The area's screens over the real main window.
#include "telas/comum/app_telas.h"
#include "telas/encerramento/tela_encerramento.h"

namespace veltramond::telas::encerramento {

TelaEncerramento::TelaEncerramento(comum::AppTelas* app, const nlohmann::ordered_json&)
    : TelaEncerramento(*app, nullptr, {}, costuras_da_navegacao())
{}

}  // namespace veltramond::telas::encerramento
