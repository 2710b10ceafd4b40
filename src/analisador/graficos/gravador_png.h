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

// How the filtered rows are compressed. Up-filtered, a chart of lines is
// mostly zeros with short marks where a line starts, ends or turns, which
// runs of one byte encode fastest and smallest; hatching repeats along the
// row, which only matches at a distance catch (runs make such a chart four
// times larger and twice as slow).
enum class Compressao {
    repeticoes,  // matches at any distance in the window
    corridas,    // runs of one byte only
};

// Writes `area` of `img` as an 8-bit RGB PNG whose resolution (pHYs) is
// `pontos_por_metro` both ways. The image is a 32-bit one whose pixels are
// opaque (Format_RGB32 as drawn); any alpha is dropped. False when the area
// is empty or the device refused a write. The file decodes to the same
// pixels whatever `compressao` says; only its size and the time differ.
bool gravar_png_opaco(const QImage& img, const QRect& area, int pontos_por_metro, QIODevice& saida,
                      Compressao compressao = Compressao::repeticoes);

// The row filter, exposed so that each of its forms is tested on any machine:
// `largura` pixels of `atual` less those of `acima` (none for the first row)
// as a filter type byte and RGB, written to `o`, which has 16 bytes of room
// past the row. Every form gives the same bytes; `acima_ssse3` only where
// `tem_ssse3()`.
namespace filtro_png {
void acima_64(const QRgb* atual, const QRgb* acima, int largura, uchar* o);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
void acima_ssse3(const QRgb* atual, const QRgb* acima, int largura, uchar* o);
#endif
bool tem_ssse3();
}  // namespace filtro_png

}  // namespace analisador::graficos
