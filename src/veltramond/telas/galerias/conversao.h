#pragma once
// Conversion of outside pictures into the pool's kind: RGB JPEG, quality 95,
// 72 dpi, shrunk to fit a box. No Qt here; the import runs it on a worker.

#include <filesystem>
#include <string>
#include <utility>

namespace veltramond::telas::galerias {

// The size a w × h picture takes in a tw × th box: never enlarged, each side
// truncated (a side may come out 0: such a picture cannot be imported).
std::pair<int, int> tamanho_importado(int w, int h, int tw, int th);

struct ResultadoConversao {
    bool ok = false;
    std::filesystem::path destino;  // the file written
    std::string motivo;             // key suffix: "ilegivel", "fina", "gravar"
    std::string detalhe;            // the library's or the system's text
};

// Converts `origem` (first frame, pixels as stored: no orientation tag
// applied, transparency dropped, grey and CMYK as RGB of the same colours)
// and writes it into `pasta` as <base>.jpg, or the first
// free <base>_<n>.jpg; an existing file is never replaced, even when another
// writer takes the name at the same moment.
ResultadoConversao converter_imagem(const std::filesystem::path& origem, const std::filesystem::path& pasta,
                                    int tw, int th);

}  // namespace veltramond::telas::galerias
