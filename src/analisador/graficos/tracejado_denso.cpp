#include "graficos/tracejado_denso.h"

#include "graficos/camada_densa.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace analisador::graficos {

namespace {

// A stretch counts as vertical when it leans by less than this (dx / dy):
// its flat-ended outline then differs from an upright box by a fiftieth of
// a pixel at most, which never moves a pixel centre in or out.
constexpr double INCLINACAO_MAX = 0.02;

Camada& camada()
{
    thread_local Camada c;
    return c;
}

bool valido(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// A clip of one rectangle, when the painter has one: the raster engine
// keeps the device pixels between its edges each rounded to the nearest
// pixel boundary (half a pixel rounding up), as for a filled rectangle.
std::optional<QRect> recorte_retangular(QCPPainter* painter, const QTransform& t)
{
    if (painter->clipRegion().rectCount() != 1) return std::nullopt;
    const QRectF r = t.mapRect(painter->clipBoundingRect());
    return QRect(QPoint(qRound(r.left()), qRound(r.top())), QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
}

// The device's own pixels when marks can be written straight into them:
// a 32-bit image (an opaque colour has the same pixel value in each) with
// no clip or a clip of one rectangle, which `area` then stands for pixel
// for pixel. Null otherwise.
QImage* imagem_direta(QCPPainter* painter, QPaintDevice* dispositivo, const QTransform& t)
{
    if (dispositivo->devType() != QInternal::Image) return nullptr;
    auto* img = static_cast<QImage*>(dispositivo);
    const auto f = img->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (painter->hasClipping() && !recorte_retangular(painter, t)) return nullptr;
    return img;
}

// Whether the layer can stand in for the stroker with this painter, and the
// part of the device that the clip leaves.
bool aplicavel(QCPPainter* painter, const QPen& pen, QRect* area)
{
    if (pen.isCosmetic() || pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255)
        return false;
    const QPaintEngine* motor = painter->paintEngine();
    QPaintDevice* dispositivo = painter->device();
    if (!motor || motor->type() != QPaintEngine::Raster || !dispositivo || dispositivo->devicePixelRatioF() != 1.0 ||
        painter->modes().testFlag(QCPPainter::pmVectorized) || painter->testRenderHint(QPainter::Antialiasing) ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = painter->transform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m11() != t.m22()) return false;
    *area = QRect(0, 0, dispositivo->width(), dispositivo->height());
    if (painter->hasClipping()) {
        // Exactly the pixels a clip of one rectangle keeps; the bounds of any other.
        const auto retangulo = recorte_retangular(painter, t);
        *area &= retangulo ? *retangulo : t.mapRect(painter->clipBoundingRect()).toAlignedRect();
    }
    return true;
}

bool quase_vertical(const QPointF& a, const QPointF& b)
{
    return std::abs(b.x() - a.x()) <= INCLINACAO_MAX * std::abs(b.y() - a.y());
}

// em_64 of a value whose 64ths plus a half, `w`, were computed with a
// rounding error well below MARGEM_64: false where w lies so close to a
// whole number that the error could carry it over.
constexpr double MARGEM_64 = 1e-6;
// Coordinates and lengths below this (in pixels) keep that error below a
// hundredth of the margin.
constexpr double LIMITE_APROXIMADO = 1e5;

// By the sum with 1.5 * 2^52, which rounds w to the nearest whole number
// and holds it in its low bits (|w| < 2^51): no conversion, whose latency
// showed in every dash.
[[gnu::always_inline]] inline bool em_64_seguro(double w, long long* r)
{
    constexpr double MAGICO = 6755399441055744.0;
    const double t = w + MAGICO;
    const double fora = w - (t - MAGICO);  // exactly w minus the nearest whole number
    *r = static_cast<long long>(std::bit_cast<std::uint64_t>(t) - std::bit_cast<std::uint64_t>(MAGICO)) -
         (fora < 0.0 ? 1 : 0);
    return std::abs(fora) > MARGEM_64;
}

bool& sem_atalho()
{
    thread_local bool ligado = false;
    return ligado;
}

using Colunas = std::pair<long long, long long>;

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
    // A piece's columns from its centre's edges in 64ths plus a half, one
    // product and one sum each, where both lie far enough from a rounding
    // step (as a dash's are placed); from its centre's quotients otherwise.
    const double dx = b.x() - a.x();
    const bool aproximar = !sem_atalho() && std::max({std::abs(a.x()), std::abs(b.x()), meia}) < LIMITE_APROXIMADO;
    const double passo_64 = 64.0 * dx / partes;
    const double esquerda_64 = 64.0 * (a.x() - meia) + 0.5 + passo_64 * 0.5;
    const double direita_64 = 64.0 * (a.x() + meia) + 0.5 + passo_64 * 0.5;
    const auto colunas_da_peca = [&](int k) {
        long long l = 0;
        long long r = 0;
        if (aproximar & em_64_seguro(esquerda_64 + passo_64 * k, &l) & em_64_seguro(direita_64 + passo_64 * k, &r))
            return Colunas{(l + 32) >> 6, (r - 32) >> 6};
        const double xc = (ponto(k).x() + ponto(k + 1).x()) / 2.0;
        return Camada::colunas(xc - meia, xc + meia);
    };
    // The pieces that cover the same columns, run after run, at once: their
    // rows touch one another, so together they cover the rows from the first
    // piece's end to the last one's. Columns only move one way along the
    // stretch, so a run ends at the last piece in its columns: tried first
    // where the centres reach the next column edge, with its neighbour, then
    // found by halving what is left (a stretch this steep changes columns a
    // few times at most).
    const double pecas_por_pixel = partes / dx;
    const auto palpite = [&](Colunas cols) {
        // colunas() moves its left column where the centre crosses c + meia - 32.5 / 64, its right one at c - meia
        // + 31.5 / 64.
        const auto l = static_cast<double>(cols.first);
        const auto r = static_cast<double>(cols.second);
        const double borda = dx > 0 ? std::min(l + 1.0 + meia - 32.5 / 64.0, r + 1.0 - meia + 31.5 / 64.0)
                                    : std::max(l + meia - 32.5 / 64.0, r - meia + 31.5 / 64.0);
        return (borda - a.x()) * pecas_por_pixel - 0.5;
    };
    int k0 = 0;
    Colunas cols = colunas_da_peca(0);
    while (true) {
        int igual = k0;      // the last piece known to be in `cols`
        int outra = partes;  // the first one known to be past them
        Colunas depois;      // the columns of `outra`
        const auto provar = [&](int k) {
            const Colunas c = colunas_da_peca(k);
            if (c == cols) {
                igual = k;
            } else {
                outra = k;
                depois = c;
            }
        };
        if (partes - 1 > igual) provar(partes - 1);
        if (outra - igual > 1) {
            // The piece whose centre is at `g`, rounded down (past igual, so positive).
            const double g = palpite(cols);
            if (g >= igual + 1 && g < outra) {
                const int k = static_cast<int>(g);
                provar(k);
                const int vizinha = igual == k ? k + 1 : k - 1;
                if (vizinha > igual && vizinha < outra) provar(vizinha);
            }
        }
        while (outra - igual > 1) provar(igual + (outra - igual) / 2);
        const double y0 = ponto(k0).y();
        const double y1 = ponto(igual + 1).y();
        m.marcar_linhas(cols, std::min(y0, y1), std::max(y0, y1));
        if (outra >= partes) return;
        k0 = outra;
        cols = depois;
    }
}

// The quick way's values for one stretch: 64ths plus a half at distance s
// along it are y0 + y_passo s for rows, x0 + x_passo (s0 + s1) for the left
// edge of the dash from s0 to s1 (x1 + ... for its right edge).
struct Rapido {
    double comprimento;
    double y0;
    double y_passo;
    double x0;
    double x1;
    double x_passo;
    double passos_por_64;  // 1 / |2 x_passo|: along the stretch per 64th that a centre's edges move
};

// How far along a leaning stretch the dashes keep their columns. A dash's
// columns are those of the centre of each of its pieces, whose edges (in
// 64ths plus a half, `wl` and `wr`) move along the stretch at one pace:
// from a centre at `centro` whose columns `cols` were placed safely, every
// centre further on up to `ate` stays as far from the next column edge as
// from a rounding step, so a dash that ends before `ate` lies in `cols`
// whatever its pieces.
struct Alcance {
    double ate = -1.0;
    Colunas cols;
};

[[gnu::always_inline]] inline Alcance alcance_depois(const Rapido& r, double centro, double wl, double wr, Colunas cols)
{
    // em_64(x) + 32 >> 6 steps where wl crosses 64 c - 32; em_64(x) - 32 >> 6 where wr crosses 64 c + 32.
    const double esquerda = static_cast<double>(cols.first) * 64.0;
    const double direita = static_cast<double>(cols.second) * 64.0;
    const double folga = r.x_passo > 0 ? std::min(esquerda + 32.0 - wl, direita + 96.0 - wr)
                                       : std::min(wl - (esquerda - 32.0), wr - (direita + 32.0));
    return {centro + (folga - 2.0 * MARGEM_64) * r.passos_por_64, cols};
}

// The dash from s0 to s1 the quick way when it leans over more than 1/32 of
// a pixel: marcar_trecho lays it as `ceil(largura_x)` pieces of equal
// length, each a box in the columns of its centre, and the rows of each
// piece are those between its ends. The pieces are placed from the same
// sums as a one-piece dash, each piece going into the strip as a dash of
// its own would. False, having marked nothing, where the count of pieces or
// one of their roundings is too close to call, or the pieces are many.
[[gnu::noinline]] bool pecas_rapidas(Camada& m, const Rapido& r, double s0, double s1, double largura_x, Colunas& cols,
                                     Alcance& alcance)
{
    constexpr int MAX_PECAS = 16;
    if (!(largura_x < MAX_PECAS)) return false;
    const int inteiras = static_cast<int>(largura_x);
    if (largura_x - inteiras <= MARGEM_64 || inteiras + 1 - largura_x <= MARGEM_64) return false;
    const int partes = inteiras + 1;
    // Along the dash by a piece, in 64ths: the rows' and the centres' steps.
    const double fracao = (s1 - s0) / partes;
    const double y_peca = r.y_passo * fracao;
    const double x_peca = r.x_passo * fracao;
    const double y_inicio = r.y0 + r.y_passo * s0;
    const double x_inicio = r.x_passo * (2.0 * s0) + x_peca;
    long long linhas[MAX_PECAS + 1];
    long long esquerda[MAX_PECAS];
    long long direita[MAX_PECAS];
    bool seguro = true;
    for (int k = 0; k <= partes; ++k) seguro = seguro & em_64_seguro(y_inicio + y_peca * k, &linhas[k]);
    for (int k = 0; k < partes; ++k) {
        const double meio = x_inicio + x_peca * (2 * k);
        seguro = seguro & em_64_seguro(r.x0 + meio, &esquerda[k]) & em_64_seguro(r.x1 + meio, &direita[k]);
    }
    if (!seguro) return false;
    const double ultimo = x_inicio + x_peca * (2 * (partes - 1));
    alcance = alcance_depois(r, s0 + fracao * (partes - 0.5), r.x0 + ultimo, r.x1 + ultimo,
                             {(esquerda[partes - 1] + 32) >> 6, (direita[partes - 1] - 32) >> 6});
    for (int k = 0; k < partes; ++k) {
        const Colunas c = {(esquerda[k] + 32) >> 6, (direita[k] - 32) >> 6};
        if (c != cols) {
            m.fechar_faixa(cols);
            cols = c;
        }
        m.linhas_na_faixa_64(std::min(linhas[k], linhas[k + 1]), std::max(linhas[k], linhas[k + 1]));
    }
    return true;
}

// Walks the stretch the quick way from the pattern's state (`traco`,
// `dentro`) on, carrying it forward, with `cols` the columns of the strip
// being gathered. `exato(s0, s1, cols)` marks a dash the long way and
// returns the strip's columns after it. With FIXAS every dash is in `cols`.
// Everything the loop carries stays in registers; a dash of up to 64 rows
// is set in the strip's word or two without a branch on which: many of a
// chart's dashes cross from one word into the next.
// Kept out of line: inlined into its caller, its loop lost registers to the caller's values.
template <bool FIXAS, typename Exato>
[[gnu::noinline]] bool percorrer_rapido(Camada& m, const Rapido& r, const std::vector<double>& padrao,
                                        std::size_t& traco, double& dentro, Colunas& cols_faixa, Exato&& exato)
{
    const double* const p = padrao.data();
    const std::size_t n_padrao = padrao.size();
    const int topo = m.area.top();
    const int fundo = m.area.bottom();
    std::size_t t = traco;
    double d = dentro;
    Colunas cols = cols_faixa;
    std::uint64_t* const faixa = m.faixa.data();
    bool marcou = false;
    // Not yet known on a leaning stretch: its first dash is placed in full.
    Alcance alcance;
    double s = 0.0;
    while (s < r.comprimento) {
        const double resta = p[t] - d;
        const double passo = std::min(resta, r.comprimento - s);
        const double s1 = s + passo;
        if (t % 2 == 0) {
            marcou = true;
            const double wa = r.y0 + r.y_passo * s;
            const double wb = r.y0 + r.y_passo * s1;
            long long r0 = 0;
            long long r1 = 0;
            bool seguro = em_64_seguro(std::min(wa, wb), &r0) & em_64_seguro(std::max(wa, wb), &r1);
            Colunas c = cols;
            bool em_pecas = false;
            if constexpr (!FIXAS) {
                if (s1 < alcance.ate) {
                    c = alcance.cols;
                } else {
                    // One piece (as marcar_trecho would lay it), several, or the long way.
                    const double largura_x = std::abs(r.x_passo * (s1 - s));
                    em_pecas = !(largura_x < 1.0 - MARGEM_64);
                    const double meio = s + s1;
                    const double wl = r.x0 + r.x_passo * meio;
                    const double wr = r.x1 + r.x_passo * meio;
                    long long c0 = 0;
                    long long c1 = 0;
                    const bool colunas_seguras = !em_pecas & em_64_seguro(wl, &c0) & em_64_seguro(wr, &c1);
                    c = {(c0 + 32) >> 6, (c1 - 32) >> 6};
                    if (colunas_seguras) alcance = alcance_depois(r, meio / 2.0, wl, wr, c);
                    seguro = seguro & colunas_seguras;
                }
            }
            const int l0 = static_cast<int>(std::max<long long>(topo, (r0 + 32) >> 6));
            const int l1 = static_cast<int>(std::min<long long>(fundo, (r1 - 32) >> 6));
            const int k0 = l0 - topo;
            const int k1 = l1 - topo;
            if (seguro && c == cols && k1 - k0 < 64) {
                // One more dash in the strip, in one word or two, without a branch on which.
                if (l0 <= l1) {
                    const int w0 = k0 >> 6;
                    const int w1 = k1 >> 6;
                    const std::uint64_t m0 = ~std::uint64_t{0} << (k0 & 63);
                    const std::uint64_t m1 = ~std::uint64_t{0} >> (63 - (k1 & 63));
                    const bool uma = w0 == w1;
                    faixa[w0] |= m0 & (uma ? m1 : ~std::uint64_t{0});
                    faixa[w0 + 1] |= uma ? 0 : m1;
                    m.fw0 = std::min(m.fw0, w0);
                    m.fw1 = std::max(m.fw1, w1);
                }
            } else if (!seguro) {
                if (!em_pecas || !pecas_rapidas(m, r, s, s1, std::abs(r.x_passo * (s1 - s)), cols, alcance))
                    cols = exato(s, s1, cols);
            } else {
                if (c != cols) {
                    m.fechar_faixa(cols);
                    cols = c;
                }
                m.linhas_na_faixa_64(r0, r1);
            }
        }
        s = s1;
        // Along the pattern: into the next dash or gap when this one ended.
        if (passo >= resta) {
            d = 0.0;
            if (++t == n_padrao) t = 0;
        } else {
            d += passo;
        }
    }
    traco = t;
    dentro = d;
    cols_faixa = cols;
    return marcou;
}

// The dashes of the near-vertical stretch a..b (device coordinates, of
// length `comprimento`) from the pattern's state (`traco`, `dentro`) on,
// carried forward; `cols` are the columns of its start, those of every dash
// when `colunas_fixas`. True when some dash was marked.
//
// Where a dash starts and ends is s / length along the stretch, for each
// end, and then its rows and columns as em_64 rounds them. Those quotients
// and products were most of the cost of a chart: the quick way takes the
// 64ths from one product and one sum per end (the stretch's start and step
// folded together), off by a few units in the last place, and checks that
// each rounding decision lies far enough from its step for that not to
// matter; a dash where one does not is computed again the long way. The
// marks are thus the same as from the quotients.
bool tracejar_vertical(Camada& m, QPointF a, QPointF b, double comprimento, Colunas cols, bool colunas_fixas,
                       double meia, const std::vector<double>& padrao, std::size_t& traco, double& dentro)
{
    const double ay = a.y();
    const double dy = b.y() - a.y();
    const double ax = a.x();
    const double dx = b.x() - a.x();
    // The dash from s0 to s1 along the stretch, from the quotients; the strip's columns after it.
    const auto exato = [&m, ay, dy, ax, dx, comprimento, colunas_fixas, meia](double s0, double s1,
                                                                              Colunas cols_faixa) {
        const double f0 = s0 / comprimento;
        const double f1 = s1 / comprimento;
        const double ya = ay + dy * f0;
        const double tb = ay + dy * f1;
        // marcar_trecho's pieces joined: from its first point to its last.
        const double yb = ya + (tb - ya) * 1.0;
        if (colunas_fixas) {
            m.linhas_na_faixa(std::min(ya, yb), std::max(ya, yb));
            return cols_faixa;
        }
        const double xa = ax + dx * f0;
        const double xb = ax + dx * f1;
        // marcar_trecho's one piece: ceil(v) <= 1 just when v <= 1.
        if (std::abs(xb - xa) * 32.0 <= 1.0) {
            const double xc = (xa + (xa + (xb - xa) * 1.0)) / 2.0;
            const auto c = Camada::colunas(xc - meia, xc + meia);
            if (c != cols_faixa) {
                m.fechar_faixa(cols_faixa);
                cols_faixa = c;
            }
            m.linhas_na_faixa(std::min(ya, yb), std::max(ya, yb));
        } else {
            marcar_trecho(m, QPointF(xa, ya), QPointF(xb, tb), meia, 0.0);
        }
        return cols_faixa;
    };

    Colunas cols_faixa = cols;
    bool marcou = false;
    // Far-off or tiny values: the long way only.
    if (sem_atalho() || !(comprimento > 1e-3 && std::max({std::abs(ax), std::abs(ay), std::abs(b.x()), std::abs(b.y()),
                                                          comprimento, meia}) < LIMITE_APROXIMADO)) {
        double s = 0.0;
        while (s < comprimento) {
            const double resta = padrao[traco] - dentro;
            const double passo = std::min(resta, comprimento - s);
            if (traco % 2 == 0) {
                cols_faixa = exato(s, s + passo, cols_faixa);
                marcou = true;
            }
            s += passo;
            if (passo >= resta) {
                dentro = 0.0;
                if (++traco == padrao.size()) traco = 0;
            } else {
                dentro += passo;
            }
        }
    } else {
        const double inverso = 1.0 / comprimento;
        const double x_passo = dx * inverso * 32.0;
        const Rapido r{comprimento,
                       ay * 64.0 + 0.5,
                       dy * inverso * 64.0,
                       (ax - meia) * 64.0 + 0.5,
                       (ax + meia) * 64.0 + 0.5,
                       x_passo,
                       1.0 / std::abs(2.0 * x_passo)};
        marcou = colunas_fixas ? percorrer_rapido<true>(m, r, padrao, traco, dentro, cols_faixa, exato)
                               : percorrer_rapido<false>(m, r, padrao, traco, dentro, cols_faixa, exato);
    }
    m.fechar_faixa(cols_faixa);
    return marcou;
}

// Strokes what the layer did not take, then lays the marks on the picture.
void concluir(QCPPainter* painter, Camada& m, const QPainterPath& resto, const QPen& solida)
{
    if (!resto.isEmpty()) painter->strokePath(resto, solida);
    m.descarregar();
    if (m.vazia()) return;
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
    if (bruto.size() < 2 || bruto.size() % 2 != 0 || bruto.size() > 32) return false;
    std::vector<double> padrao;
    double total = 0.0;
    for (const qreal v : bruto) {
        if (!(v > 0)) return false;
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
    // Along the pattern by one step: into the next dash or gap when this one ended.
    const auto avancar = [&](double passo, bool fim_do_traco) {
        if (fim_do_traco) {
            dentro = 0.0;
            if (++traco == padrao.size()) traco = 0;
        } else {
            dentro += passo;
        }
    };
    if (area.isEmpty()) return true;
    Camada& m = camada();
    m.preparar(area, pen.color().rgba());
    const double meia = largura_pen * escala / 2.0;
    // Dashes on slanted stretches keep the stroker's own outline (joins included).
    QPainterPath resto;
    bool resto_continua = false;

    // Each point mapped once, as the end of one stretch and the start of the next.
    QPointF b = t.map(pontos[0]);
    for (int i = 1; i < n; ++i) {
        const QPointF a = b;
        b = t.map(pontos[i]);
        if (!valido(pontos[i - 1]) || !valido(pontos[i])) {
            resto_continua = false;
            continue;
        }
        const double comprimento = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (comprimento <= 0) continue;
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
        if (vertical) {
            if (tracejar_vertical(m, a, b, comprimento, cols, colunas_fixas, meia, padrao, traco, dentro))
                resto_continua = false;
            continue;
        }
        double s = 0.0;
        while (s < comprimento) {
            const double passo = std::min(padrao[traco] - dentro, comprimento - s);
            const bool fim_do_traco = passo >= padrao[traco] - dentro;
            if (traco % 2 == 0) {
                const double f0 = s / comprimento;
                const double f1 = (s + passo) / comprimento;
                const QPointF p0 = pontos[i - 1] + (pontos[i] - pontos[i - 1]) * f0;
                const QPointF p1 = pontos[i - 1] + (pontos[i] - pontos[i - 1]) * f1;
                if (!resto_continua) resto.moveTo(p0);
                resto.lineTo(p1);
                resto_continua = !fim_do_traco;
            }
            s += passo;
            avancar(passo, fim_do_traco);
        }
    }
    QPen solida = pen;
    solida.setStyle(Qt::SolidLine);
    concluir(painter, m, resto, solida);
    return true;
}

void tracejar_sem_atalho(bool ligado) { sem_atalho() = ligado; }

bool tracar_segmentos_denso(QCPPainter* painter, const QPointF* pontos, int n, const QPen& pen)
{
    QRect area;
    if (n < 2 || pen.style() != Qt::SolidLine || pen.capStyle() != Qt::SquareCap || !aplicavel(painter, pen, &area))
        return false;
    if (area.isEmpty()) return true;
    const QTransform t = painter->transform();
    const double meia = (pen.widthF() > 0 ? pen.widthF() : 1.0) * t.m11() / 2.0;
    Camada& m = camada();
    m.preparar(area, pen.color().rgba());
    // Slanted segments, and the points a segment of no length leaves, go to the stroker as they were.
    QPainterPath resto;
    QPointF b = t.map(pontos[0]);
    for (int i = 1; i < n; ++i) {
        const QPointF a = b;
        b = t.map(pontos[i]);
        if (!valido(pontos[i - 1]) || !valido(pontos[i])) continue;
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
