// Hardware parts on Linux: the DMI identifiers, with /etc/machine-id standing
// in for the product UUID where DMI is readable by root only.
#include "instituicao/verificar.h"

namespace veltramond::instituicao::verificar {

std::vector<std::string> _ler_partes_plataforma() { return _ler_partes_linux("/sys/class/dmi/id", "/etc/machine-id"); }

}  // namespace veltramond::instituicao::verificar
