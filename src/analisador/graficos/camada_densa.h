#pragma once

// The marks of one dense line, kept as bits before they are written to the
// picture (see tracejado_denso.cpp, their only user).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace analisador::graficos {

// The dashes' pixels in the pen's colour on a see-through layer, laid on
// the picture in one go. The marks are first kept as one bit per pixel,
// column by column: the marks are tall, narrow boxes (near-vertical
// stretches a pen's width wide), so a box sets a few words in each of a few
// neighbouring columns, all within some cache lines, where rows of bits
// would take a cache line per row marked. When the line is done the bits
// are turned into rows 64 by 64 pixels at a time and each marked pixel is
// written to the layer once, row after row. On a 32-bit image
// clipped, if at all, to one rectangle the marked pixels are written straight
// into the picture instead: an opaque pixel laid over another replaces it,
// so the picture comes out the same without the layer's passes (fill,
// blend, clear). Kept for the next drawing: a fresh layer of a chart's size
// costs more in first-touch page faults than the marking; only the box that
// was marked is cleared after use.
struct Camada {
    QImage img;  // Format_ARGB32_Premultiplied, transparent where unmarked
    QRect area;  // the part of the device that the bits (and img[0, 0]..) stand for
    QRgb cor = 0;
    int x0 = 0;
    int x1 = -1;
    int y0 = 0;
    int y1 = -1;
    // The marked pixels of the area, a column of `palavras` words (bit k of
    // word r: row 64 r + k) after another.
    std::vector<std::uint64_t> bits;
    int palavras = 0;
    // The rows marked so far on a stretch that keeps one set of columns
    // (words fw0..fw1 of one column), set in each of its columns at its end.
    std::vector<std::uint64_t> faixa;
    // One band of blocks turned into rows of bits while it is written, and which of them hold marks.
    std::vector<std::uint64_t> banda;
    std::vector<char> com_marcas;
    int fw0 = 0;
    int fw1 = -1;
    // A box marked but not yet set in the bits (columns pc0..pc1, rows pl0..pl1).
    bool pendente = false;
    int pc0 = 0;
    int pc1 = 0;
    int pl0 = 0;
    int pl1 = 0;

    void preparar(const QRect& a, QRgb c)
    {
        area = a;
        cor = c;
        pendente = false;
        palavras = (a.height() + 63) / 64;
        // Left all clear by the previous use.
        const auto necessarias = static_cast<std::size_t>(palavras) * static_cast<std::size_t>(std::max(0, a.width()));
        if (bits.size() < necessarias) bits.resize(necessarias, 0);
        // One word more, always clear: a dash that may end in the next word sets nothing there when it does not.
        if (faixa.size() < static_cast<std::size_t>(palavras) + 1)
            faixa.resize(static_cast<std::size_t>(palavras) + 1, 0);
        fw0 = palavras;
        fw1 = -1;
        x0 = a.right() + 1;
        x1 = -1;
        y0 = a.bottom() + 1;
        y1 = -1;
    }

    // The pixels whose centres fall inside the upright box xa..xb, ya..yb, as
    // the rasterizer picks them for a shape without smoothing.
    // The rasterizer works on coordinates rounded to 1/64 of a pixel: in
    // those units a centre at i + 0.5 is inside from (i*64 + 32) on.
    [[gnu::always_inline]] static long long em_64(double v)
    {
        const double w = std::clamp(v * 64.0 + 0.5, -1e12, 1e12);
        const auto i = static_cast<long long>(w);
        return i - (w < static_cast<double>(i) ? 1 : 0);
    }

    // First and last pixel column whose centre falls in xa..xb (before the clip).
    [[gnu::always_inline]] static std::pair<long long, long long> colunas(double xa, double xb)
    {
        return {(em_64(xa) + 32) >> 6, (em_64(xb) - 32) >> 6};
    }

    void marcar(double xa, double xb, double ya, double yb) { marcar_linhas(colunas(xa, xb), ya, yb); }

    // The same with the columns already found.
    void marcar_linhas(std::pair<long long, long long> cols, double ya, double yb)
    {
        const int c0 = static_cast<int>(std::max<long long>(area.left(), cols.first));
        const int c1 = static_cast<int>(std::min<long long>(area.right(), cols.second));
        const int l0 = static_cast<int>(std::max<long long>(area.top(), (em_64(ya) + 32) >> 6));
        const int l1 = static_cast<int>(std::min<long long>(area.bottom(), (em_64(yb) - 32) >> 6));
        if (c1 < c0 || l1 < l0) return;
        // The pieces of one stretch mostly cover the same columns in rows
        // that touch: they are gathered into one box and filled once.
        if (pendente && c0 == pc0 && c1 == pc1 && l0 <= pl1 + 1 && l1 >= pl0 - 1) {
            pl0 = std::min(pl0, l0);
            pl1 = std::max(pl1, l1);
            return;
        }
        descarregar();
        pendente = true;
        pc0 = c0;
        pc1 = c1;
        pl0 = l0;
        pl1 = l1;
    }

    // Rows ya..yb on the open stretch (see fechar_faixa), as marcar_linhas
    // takes them. Called for every dash: kept inline, one word in most calls.
    [[gnu::always_inline]] void linhas_na_faixa(double ya, double yb) { linhas_na_faixa_64(em_64(ya), em_64(yb)); }

    // The same with the ends already in 64ths (em_64 of ya and yb).
    [[gnu::always_inline]] void linhas_na_faixa_64(long long ya, long long yb)
    {
        const int l0 = static_cast<int>(std::max<long long>(area.top(), (ya + 32) >> 6));
        const int l1 = static_cast<int>(std::min<long long>(area.bottom(), (yb - 32) >> 6));
        if (l1 < l0) return;
        const int k0 = l0 - area.top();
        const int k1 = l1 - area.top();
        const int w0 = k0 >> 6;
        const int w1 = k1 >> 6;
        const std::uint64_t m0 = ~std::uint64_t{0} << (k0 & 63);
        const std::uint64_t m1 = ~std::uint64_t{0} >> (63 - (k1 & 63));
        std::uint64_t* f = faixa.data();
        if (w0 == w1) {
            f[w0] |= m0 & m1;
        } else {
            f[w0] |= m0;
            for (int w = w0 + 1; w < w1; ++w) f[w] = ~std::uint64_t{0};
            f[w1] |= m1;
        }
        fw0 = std::min(fw0, w0);
        fw1 = std::max(fw1, w1);
    }

    // Sets the rows gathered since the last call in the columns `cols` and
    // clears them. The rows of a stretch's dashes are the same in each of
    // its columns: they are gathered in one column's words, in cache, and
    // set once per column instead of once per dash and column.
    void fechar_faixa(std::pair<long long, long long> cols)
    {
        if (fw1 < fw0) return;
        const int c0 = static_cast<int>(std::max<long long>(area.left(), cols.first));
        const int c1 = static_cast<int>(std::min<long long>(area.right(), cols.second));
        if (c0 <= c1) {
            x0 = std::min(x0, c0);
            x1 = std::max(x1, c1);
            y0 = std::min(y0, area.top() + fw0 * 64 + std::countr_zero(faixa[static_cast<std::size_t>(fw0)]));
            y1 = std::max(y1, area.top() + fw1 * 64 + 63 - std::countl_zero(faixa[static_cast<std::size_t>(fw1)]));
            std::uint64_t* coluna = bits.data() + static_cast<std::size_t>(c0 - area.left()) * palavras;
            for (int c = c0; c <= c1; ++c, coluna += palavras)
                for (int w = fw0; w <= fw1; ++w) coluna[w] |= faixa[static_cast<std::size_t>(w)];
        }
        for (int w = fw0; w <= fw1; ++w) faixa[static_cast<std::size_t>(w)] = 0;
        fw0 = palavras;
        fw1 = -1;
    }

    // Sets the gathered box in the bits.
    void descarregar()
    {
        if (!pendente) return;
        pendente = false;
        x0 = std::min(x0, pc0);
        x1 = std::max(x1, pc1);
        y0 = std::min(y0, pl0);
        y1 = std::max(y1, pl1);
        // The box's rows fall in one word of each column, or a few: their masks once, then column after column.
        const int k0 = pl0 - area.top();
        const int k1 = pl1 - area.top();
        const int w0 = k0 / 64;
        const int w1 = k1 / 64;
        std::uint64_t* coluna = bits.data() + static_cast<std::size_t>(pc0 - area.left()) * palavras;
        for (int c = pc0; c <= pc1; ++c, coluna += palavras)
            for (int w = w0; w <= w1; ++w) {
                const int de = w == w0 ? k0 % 64 : 0;
                const int ate = w == w1 ? k1 % 64 : 63;
                coluna[w] |= (~std::uint64_t{0} >> (63 - ate + de)) << de;
            }
    }

    // Writes the marked pixels to the 32-bit pixels at `base` (`por_linha`
    // bytes a row, pixel (0, 0) standing for device pixel `origem`),
    // clearing their bits. Band after band of 64 rows, its blocks of 64
    // columns are turned from columns of bits into rows of bits, then the
    // band's pixels are written row after row, left to right: the picture is
    // written in the order of its memory, not a block's 64 rows at a time.
    void passar_para(uchar* base, qsizetype por_linha, QPoint origem);

    // Turns 64 words of 64 bits over: bit j of word i becomes bit i of word j.
    // Each step swaps, for one bit of the index, the bits of the words whose
    // index has it clear at the positions that have it set with those of the
    // words whose index has it set at the positions that have it clear.
    static void transpor(std::uint64_t* a);

    // Only after descarregar().
    bool vazia() const { return x1 < x0; }
    QRect marcado() const { return QRect(QPoint(x0, y0), QPoint(x1, y1)); }

    // The layer, at least as large as the area.
    void preparar_imagem();

    void limpar();
};

}  // namespace analisador::graficos
