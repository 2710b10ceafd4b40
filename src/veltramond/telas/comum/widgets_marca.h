#pragma once
// The product's brand: the header strip drawn from widgets and brand pictures
// flattened onto a screen's background.

#include <array>
#include <filesystem>
#include <utility>

#include <QImage>
#include <QString>

#include "telas/comum/estilo.h"

class QFrame;
class QWidget;

namespace veltramond::telas::comum::utils {

// Sizes of the header for a screen `sh` pixels high.
struct DimsMarca {
    int fonte;
    int celula;
    int gap;  // each square gets gap / 2 of padding on every side
    int raio;
    int pad_conteudo;
    int espaco;  // between the grid and the wordmark
    int regua;   // gold rule thickness
};
DimsMarca dims_marca(int sh);

// Adds the full-width strip (3x3 grid, "Veltra" + bold "mond™", gold rule) to
// the layout of `parent` (a vertical layout is made when it has none) and
// returns it.
QFrame* criar_titulo_marca(QWidget* parent, int sh = 900, std::pair<int, int> pady = {0, 0},
                           const QString& bg = css(comum::estilo::cor::creme));

// The picture at `caminho` composed over an opaque background; RGB without
// alpha. Throws std::runtime_error when the picture cannot be read.
QImage carregar_marca(const std::filesystem::path& caminho, std::array<int, 3> bg_rgb = {26, 26, 26});

}  // namespace veltramond::telas::comum::utils
