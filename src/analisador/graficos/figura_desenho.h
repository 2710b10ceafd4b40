#pragma once
// What the drawing of a figure into a picture (figura_imagem.cpp) needs of
// the figure's own state, kept by figura.cpp, and the crop of the picture.

#include "graficos/figura.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>

namespace analisador::graficos {

// Places every axes of the figure again for a drawing of `tamanho` pixels.
void reposicionar_figura(Figura* fig, QSize tamanho);

// The background colour its builder gave the figure; nothing for a figure
// that none of our builders prepared.
std::optional<QColor> fundo_da_figura(const Figura* fig);

// The smallest box holding every pixel of `img` (32-bit) that is not
// `fundo`; the whole picture when every pixel is.
QRect caixa_do_conteudo(const QImage& img, QRgb fundo);

}  // namespace analisador::graficos
