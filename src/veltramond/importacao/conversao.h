#pragma once
// Conversion of outside pictures into the pool's kind: RGB JPEG, quality 95,
// 72 dpi, shrunk to fit a box. No Qt here; the galleries' import runs it on a
// worker and places the result in the pool.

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

}  // namespace veltramond::importacao
