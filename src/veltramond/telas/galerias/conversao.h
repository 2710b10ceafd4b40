#pragma once
// An outside picture into the pool: converted to the pool's kind
// (importacao/conversao.h) and written under a free name, never replacing a
// file. No Qt here; the import runs it on a worker.

#include <filesystem>
#include <string>

#include "importacao/conversao.h"

namespace veltramond::telas::galerias {

using importacao::tamanho_importado;

struct ResultadoConversao {
    bool ok = false;
    std::filesystem::path destino;  // the file written
    std::string motivo;             // key suffix: "ilegivel", "fina", "gravar"
    std::string detalhe;            // the library's or the system's text
};

// Converts `origem` and writes it into `pasta` as <base>.jpg, or the first
// free <base>_<n>.jpg; an existing file is never replaced, even when another
// writer takes the name at the same moment.
ResultadoConversao converter_imagem(const std::filesystem::path& origem, const std::filesystem::path& pasta,
                                    int tw, int th);

}  // namespace veltramond::telas::galerias
