#pragma once

// PNG writer for the opaque chart images. Charts are large flat areas and
// straight lines: every row takes the "up" filter and the fastest deflate
// level, which encodes them several times faster than the toolkit's writer
// in files no larger; horizontal strips of rows are compressed at the same
// time and joined into the one stream that the format asks for.

#include <QImage>
#include <QIODevice>
#include <QRect>

namespace analisador::graficos {

// Writes `area` of `img` as an 8-bit RGB PNG whose resolution (pHYs) is
// `pontos_por_metro` both ways. The image is a 32-bit one whose pixels are
// opaque (Format_RGB32 as drawn); any alpha is dropped. False when the area
// is empty or the device refused a write.
bool gravar_png_opaco(const QImage& img, const QRect& area, int pontos_por_metro, QIODevice& saida);

}  // namespace analisador::graficos
