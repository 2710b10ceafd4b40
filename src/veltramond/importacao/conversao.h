#pragma once
// Conversion of outside pictures into the pool's kind: RGB JPEG, quality 95,
// 72 dpi, shrunk to fit a box, and written into the pool under a free name,
// never replacing a file. No Qt here; the galleries' import runs it on a worker.

#include <filesystem>
#include <string>
#include <utility>

namespace veltramond::importacao {

// The size a w × h picture takes in a tw × th box: never enlarged, each side
// truncated (a side may come out 0: such a picture cannot be imported).
std::pair<int, int> tamanho_importado(int w, int h, int tw, int th);

// The picture at `origem` (first frame, pixels as stored: no orientation
// tag applied, transparency dropped, grey and CMYK as RGB of the same colours)
// shrunk into a tw × th box and encoded as the pool's JPEG: RGB, quality 95,
// 72 dpi, none of the source's metadata. A file cut short is unreadable, not
// a picture whose missing part is made up.
struct JpegImportado {
    bool ok = false;
    std::string bytes;    // the JPEG file
    std::string motivo;   // key suffix: "ilegivel", "fina"
    std::string detalhe;  // the library's text
};
JpegImportado converter_para_jpeg(const std::filesystem::path& origem, int tw, int th);

struct ResultadoConversao {
    bool ok = false;
    std::filesystem::path destino;  // the file written
    std::string motivo;             // key suffix: "ilegivel", "fina", "gravar"
    std::string detalhe;            // the library's or the system's text
};

// Converts `origem` and writes it into `pasta` as <base>.jpg, or the first
// free <base>_<n>.jpg; an existing file is never replaced, even when another
// writer takes the name at the same moment.
ResultadoConversao converter_imagem(const std::filesystem::path& origem, const std::filesystem::path& pasta, int tw,
                                    int th);

}  // namespace veltramond::importacao
