#include "graficos/tracejado_denso.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace analisador::graficos {

namespace {

// A stretch counts as vertical when it leans by less than this (dx / dy):
// its flat-ended outline then differs from an upright box by a fiftieth of
// a pixel at most, which never moves a pixel centre in or out.
constexpr double INCLINACAO_MAX = 0.02;

// The dashes' pixels in the pen's colour on a see-through layer, laid on
// the picture in one go. The marks are first kept as one bit per pixel, row
// by row: a dense zig-zag marks the same pixels over and over, column by
// column, and a picture-sized layer written that way misses the cache at
// every row; the bits fit in it, and each marked pixel is written to the
// layer once, row after row, when the line is done. On a 32-bit image
// clipped to a whole-pixel rectangle the marked pixels are written straight
// into the picture instead: an opaque pixel laid over another replaces it,
// so the picture comes out the same without the layer's passes (fill,
// blend, clear). Kept for the next drawing: a fresh layer of a chart's size
// costs more in first-touch page faults than the marking; only the box that
// was marked is cleared after use.
struct Camada {
    QImage img;   // Format_ARGB32_Premultiplied, transparent where unmarked
    QRect area;   // the part of the device that the bits (and img[0, 0]..) stand for
    QRgb cor = 0;
    int x0 = 0;
    int x1 = -1;
    int y0 = 0;
    int y1 = -1;
    // The marked pixels of the area, a row of `palavras` words after another.
    std::vector<std::uint64_t> bits;
    int palavras = 0;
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
        palavras = (a.width() + 63) / 64;
        // Left all clear by the previous use.
        const auto necessarias = static_cast<std::size_t>(palavras) * static_cast<std::size_t>(std::max(0, a.height()));
        if (bits.size() < necessarias)
            bits.resize(necessarias, 0);
        x0 = a.right() + 1;
        x1 = -1;
        y0 = a.bottom() + 1;
        y1 = -1;
    }

    // The pixels whose centres fall inside the upright box xa..xb, ya..yb, as
    // the rasterizer picks them for a shape without smoothing.
    // The rasterizer works on coordinates rounded to 1/64 of a pixel: in
    // those units a centre at i + 0.5 is inside from (i*64 + 32) on.
    static long long em_64(double v)
    {
        const double w = std::clamp(v * 64.0 + 0.5, -1e12, 1e12);
        const auto i = static_cast<long long>(w);
        return i - (w < static_cast<double>(i) ? 1 : 0);
    }

    // First and last pixel column whose centre falls in xa..xb (before the clip).
    static std::pair<long long, long long> colunas(double xa, double xb)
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
        if (c1 < c0 || l1 < l0)
            return;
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

    // Sets the gathered box in the bits.
    void descarregar()
    {
        if (!pendente)
            return;
        pendente = false;
        x0 = std::min(x0, pc0);
        x1 = std::max(x1, pc1);
        y0 = std::min(y0, pl0);
        y1 = std::max(y1, pl1);
        // The box's columns fall in one word, or a few: their masks once, then row after row.
        const int k0 = pc0 - area.left();
        const int k1 = pc1 - area.left();
        const int w0 = k0 / 64;
        const int w1 = k1 / 64;
        for (int w = w0; w <= w1; ++w) {
            const int de = w == w0 ? k0 % 64 : 0;
            const int ate = w == w1 ? k1 % 64 : 63;
            const std::uint64_t mascara = (~std::uint64_t{0} >> (63 - ate + de)) << de;
            std::uint64_t* p = bits.data() + static_cast<std::size_t>(pl0 - area.top()) * palavras + w;
            for (int l = pl0; l <= pl1; ++l, p += palavras)
                *p |= mascara;
        }
    }

    // Writes the marked pixels to the 32-bit pixels at `base` (`por_linha`
    // bytes a row, pixel (0, 0) standing for device pixel `origem`),
    // clearing their bits.
    void passar_para(uchar* base, qsizetype por_linha, QPoint origem)
    {
        if (vazia())
            return;
        const int w0 = (x0 - area.left()) / 64;
        const int w1 = (x1 - area.left()) / 64;
        for (int l = y0; l <= y1; ++l) {
            std::uint64_t* linha = bits.data() + static_cast<std::size_t>(l - area.top()) * palavras;
            auto* px = reinterpret_cast<QRgb*>(base + (l - origem.y()) * por_linha) + (area.left() - origem.x());
            for (int w = w0; w <= w1; ++w) {
                for (std::uint64_t b = linha[w]; b != 0; b &= b - 1)
                    px[w * 64 + std::countr_zero(b)] = cor;
                linha[w] = 0;
            }
        }
    }

    // Only after descarregar().
    bool vazia() const { return x1 < x0; }
    QRect marcado() const { return QRect(QPoint(x0, y0), QPoint(x1, y1)); }

    // The layer, at least as large as the area.
    void preparar_imagem()
    {
        if (img.width() < area.width() || img.height() < area.height()) {
            img = QImage(std::max(img.width(), area.width()), std::max(img.height(), area.height()),
                         QImage::Format_ARGB32_Premultiplied);
            img.fill(0);
        }
    }

    void limpar()
    {
        if (vazia())
            return;
        uchar* bits = img.bits();
        for (int l = y0; l <= y1; ++l)
            std::memset(bits + (l - area.top()) * img.bytesPerLine() + (x0 - area.left()) * 4, 0,
                        static_cast<std::size_t>(x1 - x0 + 1) * 4);
        x1 = -1;
    }
};

Camada& camada()
{
    thread_local Camada c;
    return c;
}

bool valido(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The device's own pixels when marks can be written straight into them:
// a 32-bit image (an opaque colour has the same pixel value in each) clipped,
// if at all, to one rectangle whose edges fall on whole device pixels, so
// that the clip keeps exactly the pixels of `area` however it rounds. Null
// otherwise.
QImage* imagem_direta(QCPPainter* painter, QPaintDevice* dispositivo, const QTransform& t)
{
    if (dispositivo->devType() != QInternal::Image)
        return nullptr;
    auto* img = static_cast<QImage*>(dispositivo);
    const auto f = img->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (painter->hasClipping()) {
        const QRectF no_dispositivo = t.mapRect(painter->clipBoundingRect());
        if (painter->clipRegion().rectCount() != 1 || QRectF(no_dispositivo.toAlignedRect()) != no_dispositivo)
            return nullptr;
    }
    return img;
}

// Whether the layer can stand in for the stroker with this painter, and the
// part of the device that the clip leaves.
bool aplicavel(QCPPainter* painter, const QPen& pen, QRect* area)
{
    if (pen.isCosmetic() || pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern
        || pen.color().alpha() != 255)
        return false;
    const QPaintEngine* motor = painter->paintEngine();
    QPaintDevice* dispositivo = painter->device();
    if (!motor || motor->type() != QPaintEngine::Raster || !dispositivo || dispositivo->devicePixelRatioF() != 1.0
        || painter->modes().testFlag(QCPPainter::pmVectorized) || painter->testRenderHint(QPainter::Antialiasing)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = painter->transform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m11() != t.m22())
        return false;
    *area = QRect(0, 0, dispositivo->width(), dispositivo->height());
    if (painter->hasClipping())
        *area &= t.mapRect(painter->clipBoundingRect()).toAlignedRect();
    return true;
}

bool quase_vertical(const QPointF& a, const QPointF& b)
{
    return std::abs(b.x() - a.x()) <= INCLINACAO_MAX * std::abs(b.y() - a.y());
}

// Marks the near-vertical stretch a..b (device coordinates) of a pen `meia`
// wide on each side, lengthened by `ponta` at both ends (square caps), in
// pieces that lean by less than 1/32 of a pixel each.
void marcar_trecho(Camada& m, QPointF a, QPointF b, double meia, double ponta)
{
    if (ponta > 0) {
        const QPointF d = b - a;
        const QPointF u = d / std::hypot(d.x(), d.y());
        a -= u * ponta;
        b += u * ponta;
    }
    const int partes = std::max(1, static_cast<int>(std::ceil(std::abs(b.x() - a.x()) * 32.0)));
    if (partes == 1) {
        // One piece (a short dash, mostly): from a to its end as the loop below lays it.
        const QPointF fim = a + (b - a) * 1.0;
        const double xc = (a.x() + fim.x()) / 2.0;
        m.marcar(xc - meia, xc + meia, std::min(a.y(), fim.y()), std::max(a.y(), fim.y()));
        return;
    }
    const auto ponto = [&](int k) { return a + (b - a) * (static_cast<double>(k) / partes); };
    const auto centro = [&](int k) { return (ponto(k).x() + ponto(k + 1).x()) / 2.0; };
    // Pieces k0..k1 at once when they all cover the same columns: their rows
    // touch one another, so together they cover the rows from the first
    // piece's end to the last one's. Columns only move one way along the
    // stretch, so equal columns at both ends mean equal columns throughout;
    // otherwise the run is halved.
    const auto marcar_pecas = [&](const auto& eu, int k0, int k1) -> void {
        const double x0 = centro(k0);
        if (k0 != k1 && Camada::colunas(x0 - meia, x0 + meia) != Camada::colunas(centro(k1) - meia, centro(k1) + meia)) {
            const int meio = k0 + (k1 - k0) / 2;
            eu(eu, k0, meio);
            eu(eu, meio + 1, k1);
            return;
        }
        const double y0 = ponto(k0).y();
        const double y1 = ponto(k1 + 1).y();
        m.marcar(x0 - meia, x0 + meia, std::min(y0, y1), std::max(y0, y1));
    };
    marcar_pecas(marcar_pecas, 0, partes - 1);
}

// Strokes what the layer did not take, then lays the marks on the picture.
void concluir(QCPPainter* painter, Camada& m, const QPainterPath& resto, const QPen& solida)
{
    if (!resto.isEmpty())
        painter->strokePath(resto, solida);
    m.descarregar();
    if (m.vazia())
        return;
    if (QImage* direta = imagem_direta(painter, painter->device(), painter->transform())) {
        m.passar_para(direta->bits(), direta->bytesPerLine(), QPoint(0, 0));
        return;
    }
    m.preparar_imagem();
    m.passar_para(m.img.bits(), m.img.bytesPerLine(), m.area.topLeft());
    const QRect marcado = m.marcado();
    painter->save();
    painter->resetTransform();
    painter->drawImage(marcado.topLeft(), m.img, marcado.translated(-m.area.topLeft()));
    painter->restore();
    m.limpar();
}

}  // namespace

bool tracejar_denso(QCPPainter* painter, const QPointF* pontos, int n, const QPen& pen)
{
    QRect area;
    if (n < 2 || pen.style() == Qt::SolidLine || pen.capStyle() != Qt::FlatCap || !aplicavel(painter, pen, &area))
        return false;
    const QTransform t = painter->transform();

    // The pattern as the stroker reads it: lengths in pen widths, starting
    // `dashOffset` widths into it, the even entries drawn.
    const double escala = t.m11();
    const double largura_pen = pen.widthF() > 0 ? pen.widthF() : 1.0;
    const QList<qreal> bruto = pen.dashPattern();
    if (bruto.size() < 2 || bruto.size() % 2 != 0 || bruto.size() > 32)
        return false;
    std::vector<double> padrao;
    double total = 0.0;
    for (const qreal v : bruto) {
        if (!(v > 0))
            return false;
        padrao.push_back(v * largura_pen * escala);
        total += padrao.back();
    }
    double dentro = pen.dashOffset() * largura_pen * escala;
    dentro -= std::floor(dentro / total) * total;
    std::size_t traco = 0;
    while (dentro >= padrao[traco]) {
        dentro -= padrao[traco];
        traco = (traco + 1) % padrao.size();
    }
    if (area.isEmpty())
        return true;
    Camada& m = camada();
    m.preparar(area, pen.color().rgba());
    const double meia = largura_pen * escala / 2.0;
    // Dashes on slanted stretches keep the stroker's own outline (joins included).
    QPainterPath resto;
    bool resto_continua = false;

    for (int i = 1; i < n; ++i) {
        if (!valido(pontos[i - 1]) || !valido(pontos[i])) {
            resto_continua = false;
            continue;
        }
        const QPointF a = t.map(pontos[i - 1]);
        const QPointF b = t.map(pontos[i]);
        const double comprimento = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (comprimento <= 0)
            continue;
        const bool vertical = quase_vertical(a, b);
        // Most vertical stretches stay within one set of columns from end to
        // end (columns only move one way along x): then every dash on them
        // needs only its rows. The margin covers the rounding of the points
        // laid out along the stretch.
        bool colunas_fixas = false;
        std::pair<long long, long long> cols;
        if (vertical) {
            const double xa = std::min(a.x(), b.x()) - 1e-6;
            const double xb = std::max(a.x(), b.x()) + 1e-6;
            cols = Camada::colunas(xa - meia, xa + meia);
            colunas_fixas = cols == Camada::colunas(xb - meia, xb + meia);
        }
        double s = 0.0;
        while (s < comprimento) {
            const double passo = std::min(padrao[traco] - dentro, comprimento - s);
            const bool fim_do_traco = passo >= padrao[traco] - dentro;
            if (traco % 2 == 0) {
                const double f0 = s / comprimento;
                const double f1 = (s + passo) / comprimento;
                if (vertical) {
                    const QPointF ta = a + (b - a) * f0;
                    const QPointF tb = a + (b - a) * f1;
                    if (colunas_fixas) {
                        // marcar_trecho's pieces joined: from its first point to its last.
                        const double ya = ta.y();
                        const double yb = (ta + (tb - ta) * 1.0).y();
                        m.marcar_linhas(cols, std::min(ya, yb), std::max(ya, yb));
                    } else {
                        marcar_trecho(m, ta, tb, meia, 0.0);
                    }
                    resto_continua = false;
                } else {
                    const QPointF p0 = pontos[i - 1] + (pontos[i] - pontos[i - 1]) * f0;
                    const QPointF p1 = pontos[i - 1] + (pontos[i] - pontos[i - 1]) * f1;
                    if (!resto_continua)
                        resto.moveTo(p0);
                    resto.lineTo(p1);
                    resto_continua = !fim_do_traco;
                }
            }
            s += passo;
            if (fim_do_traco) {
                dentro = 0.0;
                traco = (traco + 1) % padrao.size();
            } else {
                dentro += passo;
            }
        }
    }
    QPen solida = pen;
    solida.setStyle(Qt::SolidLine);
    concluir(painter, m, resto, solida);
    return true;
}

bool tracar_segmentos_denso(QCPPainter* painter, const QPointF* pontos, int n, const QPen& pen)
{
    QRect area;
    if (n < 2 || pen.style() != Qt::SolidLine || pen.capStyle() != Qt::SquareCap || !aplicavel(painter, pen, &area))
        return false;
    if (area.isEmpty())
        return true;
    const QTransform t = painter->transform();
    const double meia = (pen.widthF() > 0 ? pen.widthF() : 1.0) * t.m11() / 2.0;
    Camada& m = camada();
    m.preparar(area, pen.color().rgba());
    // Slanted segments, and the points a segment of no length leaves, go to the stroker as they were.
    QPainterPath resto;
    for (int i = 1; i < n; ++i) {
        if (!valido(pontos[i - 1]) || !valido(pontos[i]))
            continue;
        const QPointF a = t.map(pontos[i - 1]);
        const QPointF b = t.map(pontos[i]);
        if (a != b && quase_vertical(a, b)) {
            marcar_trecho(m, a, b, meia, meia);
        } else if (a == b) {
            painter->drawLine(QLineF(pontos[i - 1], pontos[i]));
        } else {
            resto.moveTo(pontos[i - 1]);
            resto.lineTo(pontos[i]);
        }
    }
    concluir(painter, m, resto, pen);
    return true;
}

}  // namespace analisador::graficos
