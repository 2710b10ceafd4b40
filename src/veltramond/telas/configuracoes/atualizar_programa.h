#pragma once
// Putting a downloaded update in place, one file per platform: the Windows
// installer (signature checked, elevation allowed, since someone is at the
// machine) or, on Linux, the swap of the running application image (which
// refuses a file that is not an application image).

#include <optional>
#include <string>

namespace veltramond::telas::configuracoes {

// nullopt when the update was started (the program must close now); else why not.
std::optional<std::string> instalar_baixado(const std::string& caminho);
// The same for the automatic update at start-up: never asks for rights.
std::optional<std::string> instalar_automatico(const std::string& caminho);

}  // namespace veltramond::telas::configuracoes
