#pragma once

// The two start-up inputs: each from its environment variable, else from the
// user's registry value, else the default. Nothing is checked or reported.

#include <string>

namespace analisador::janela {

struct EntradasIniciais {
    std::string pasta_csv;  // may be empty or name a missing folder
    std::string perfil;     // never empty; may be an unknown key
};

EntradasIniciais ler_entradas_iniciais();

}  // namespace analisador::janela
