/*
 * Builds charts on a QCustomPlot figure and keeps them laid out whatever its size. A root axis
 * rect without axes fills the figure, and the subplots and colour bars are insets of it placed by
 * fractions. limpar_figura comes first: it creates the state object that the subplot and colour
 * bar functions look up, and without which they return empty or do nothing. That state keeps the
 * margins as requested, and before a replot the layout derives from them the margins that the
 * current texts and size need. The other functions turn points, colours, texts, lines, hatches and
 * legends into QCustomPlot objects. Callers give y fractions from the bottom, while the library
 * counts ratios from the top, hence the many 1 - y.
 */
#include "graficos/figura.h"

#include "graficos/figura_desenho.h"
#include "graficos/figura_medidas.h"
#include "graficos/grade_em_faixas.h"
#include "graficos/rotulos_fases.h"
#include "graficos/tracejado_denso.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

namespace analisador::graficos {

namespace {

// The key by which estado() finds the state again. EstadoFigura declares no Q_OBJECT, so the
// lookup cannot tell it from another QObject by type: no other direct child of the figure may
// carry this name.
const char* const NOME_ESTADO = "va_estado_figura";

// Where each axes of the figure sits; kept on the figure so a change of the
// subplot parameters or of the figure's size places everything again.
class EstadoFigura : public QObject {
public:
    // The figure is the parent and so owns the state, which is deleted with it at the latest.
    explicit EstadoFigura(QObject* pai) : QObject(pai) { setObjectName(QString::fromLatin1(NOME_ESTADO)); }

    // One subplot of the grid. The guarded pointers turn null when the layout deletes the
    // elements, so readers test them before use.
    struct Celula {
        QPointer<QCPAxisRect> ax;
        // Position counted row by row from the upper left: in a grid of 3 columns, 5 is row 5 / 3
        // = 1 and column 5 % 3 = 2.
        int indice = 0;
        // Null for a cell without a colour bar, which then gives its whole width to the axes.
        QPointer<QCPColorScale> barra;
    };
    // Holds the inset layout that all the cells live in; once it is gone reposicionar does
    // nothing.
    QPointer<QCPAxisRect> raiz;
    QColor fundo;
    int linhas = 1;
    int colunas = 1;
    // The parameters as the caller asked for them. The fitted margins are never stored here, so a
    // margin that grew for a long name shrinks back when the name goes.
    ParametrosSubplot p;
    std::vector<Celula> celulas;
};

EstadoFigura* estado(const Figura* fig)
{
    // Direct children only, as the state is parented to the figure itself. Null before the first
    // limpar_figura.
    return fig->findChild<EstadoFigura*>(QString::fromLatin1(NOME_ESTADO), Qt::FindDirectChildrenOnly);
}

// Fractions of the figure (from its lower left corner) to the fractions of
// the root rect that the inset layout takes (from its upper left corner).
QRectF para_inset(double x, double y, double w, double h) { return QRectF(x, 1.0 - y - h, w, h); }

// Figure fraction (from the bottom) of the top of a text written in figure
// coordinates below `abaixo_de`, or nothing for any other item.
std::optional<double> topo_de_texto_da_figura(QCPItemText* t, double abaixo_de, double altura)
{
    // A text of one line holds the figure ratio itself; a line of a longer text holds a pixel
    // offset from a shared anchor, and the ratio is then found on that parent.
    const QCPItemPosition* base = t->position;
    if (base->type() != QCPItemPosition::ptViewportRatio) {
        const auto* pai = dynamic_cast<const QCPItemPosition*>(base->parentAnchor());
        if (!pai || pai->type() != QCPItemPosition::ptViewportRatio) return std::nullopt;
        base = pai;
    }
    // The stored ratio counts from the top, so a caption written at 0.04 is kept as 0.96 and
    // turned back here. Texts at or above the grid's bottom are not captions below it and are left
    // out.
    if (1.0 - base->coords().y() >= abaixo_de) return std::nullopt;
    const QFontMetricsF fm(t->font());
    const QMargins pad = t->padding();
    const double h = fm.boundingRect(QRectF(), Qt::TextDontClip | t->textAlignment(), t->text()).height() + pad.top() +
                     pad.bottom();
    // Taken from the text's own position, not from `base`: for a line of a longer text it includes
    // that line's offset from the anchor.
    const double y = t->position->pixelPosition().y();  // from the top
    // Centred on its position unless the alignment says otherwise; bottom alignment puts the whole
    // height above it, top alignment none.
    double topo = y - h / 2.0;
    if (t->positionAlignment() & Qt::AlignBottom)
        topo = y - h;
    else if (t->positionAlignment() & Qt::AlignTop)
        topo = y;
    // Pixels from the top to a fraction from the bottom: a top at 570 in a figure 600 high gives 1
    // - 570 / 600 = 0.05.
    return 1.0 - topo / altura;
}

// Long names on a left axis of names (the transition maps) push the axis
// label past the figure's left edge: the grid's left side moves right just
// enough to show it whole, never past the middle of the figure.
double esquerda_sem_cortar(const EstadoFigura& e, QSize tamanho)
{
    // A figure without width keeps the requested side, which also avoids a division by zero below.
    const double largura = tamanho.width();
    if (largura <= 0.0) return e.p.left;
    double necessaria = 0.0;
    // Only the first column can run past the left edge, and only a text ticker marks an axis of
    // names; numeric axes leave the margin as requested.
    for (const auto& c : e.celulas)
        if (c.ax && c.indice % e.colunas == 0 &&
            dynamic_cast<QCPAxisTickerText*>(c.ax->axis(QCPAxis::atLeft)->ticker().data()))
            necessaria = std::max(necessaria, largura_a_esquerda_dos_eixos(c.ax) + px(4.0));
    // With left 0.1 and right 0.9, names needing 240 of 800 pixels move the side to 0.3, and names
    // needing 480 stop at 0.5. The inner max keeps the upper bound from falling below the lower
    // one, which std::clamp requires.
    return std::clamp(necessaria / largura, e.p.left, std::max(e.p.left, std::min(0.5, e.p.right - 0.1)));
}

// The fractions put the titles and captions below the axes at fixed heights
// of the figure; on a short figure the tick labels and the axis label would
// run into them. The grid's bottom then rises just enough to clear them.
double base_sem_sobrepor(Figura* fig, const EstadoFigura& e, QSize tamanho)
{
    // The texts' pixel positions belong to the current viewport. For any other size they would be
    // compared with the wrong height, so the requested bottom is kept.
    const double altura = tamanho.height();
    if (altura <= 0.0 || tamanho.width() <= 0 || fig->viewport().size() != tamanho) return e.p.bottom;
    double topo_textos = -1.0;
    for (int i = 0; i < fig->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(fig->item(i)))
            if (const auto topo = topo_de_texto_da_figura(t, e.p.bottom, altura))
                topo_textos = std::max(topo_textos, *topo);
    // Still at its starting value: no text lies below the grid, and nothing has to be cleared.
    if (topo_textos < 0.0) return e.p.bottom;
    // Only the bottom row's axes sit above the texts.
    double decoracao = 0.0;
    for (const auto& c : e.celulas)
        if (c.ax && c.indice / e.colunas == e.linhas - 1)
            decoracao = std::max(decoracao, altura_abaixo_dos_eixos(c.ax));
    const double folga = px(4.0);
    // A text reaching up to 0.05 and 48 pixels of decoration and gap on a height of 600 need 0.05
    // + 48 / 600 = 0.13.
    const double necessaria = topo_textos + (decoracao + folga) / altura;
    // Never lower than requested, and stopping 0.05 below the grid's top so that the axes keep
    // some height; the max again keeps the bounds in order for std::clamp.
    return std::clamp(necessaria, e.p.bottom, std::max(e.p.bottom, e.p.top - 0.05));
}

// Titles written just above an axes box of the top row (per-phase grid)
// would be cut by the figure's top edge: the grid's top comes down enough to
// show them whole.
double topo_sem_cortar(Figura* fig, const EstadoFigura& e, QSize tamanho, double base)
{
    // Same rule as for the bottom: measured only when the size asked for is the one on screen.
    const double altura = tamanho.height();
    if (altura <= 0.0 || fig->viewport().size() != tamanho) return e.p.top;
    double acima = 0.0;  // pixels the titles need above the top row
    for (int i = 0; i < fig->itemCount(); ++i) {
        // A title counts when it is placed by axes fractions, sits on or above the box's upper
        // edge (ratio 0 or less) and grows upwards from there.
        auto* t = qobject_cast<QCPItemText*>(fig->item(i));
        if (!t || t->position->type() != QCPItemPosition::ptAxisRectRatio || t->position->coords().y() > 0.0 ||
            !(t->positionAlignment() & Qt::AlignBottom))
            continue;
        // Titles of lower rows extend into the space between rows, not to the figure's edge, so
        // they do not move the top.
        const bool na_linha_de_cima = std::any_of(e.celulas.begin(), e.celulas.end(), [&](const auto& c) {
            return c.ax && c.ax == t->position->axisRect() && c.indice / e.colunas == 0;
        });
        if (!na_linha_de_cima) continue;
        const QMargins pad = t->padding();
        const double h =
            QFontMetricsF(t->font()).boundingRect(QRectF(), Qt::TextDontClip | t->textAlignment(), t->text()).height();
        acima = std::max(acima, h + pad.top() + pad.bottom() + px(2.0));
    }
    // Titles needing 30 pixels on a height of 600 leave 0.95 for the grid's top.
    const double limite = 1.0 - acima / altura;
    // Comes down from the requested top, but stays 0.05 above the bottom already fitted; a
    // requested top lower than that is kept as it is.
    return std::max(std::min(e.p.top, limite), std::min(e.p.top, base + 0.05));
}

// Places every cell and colour bar for the given size. It runs before a replot and after each
// change of the grid, and gives the same result when repeated, as it starts from the requested
// parameters each time.
void reposicionar(Figura* fig, QSize tamanho)
{
    auto* e = estado(fig);
    if (!e || !e->raiz) return;
    // Done before the margins are worked out, since these measure the texts as they stand at that
    // moment.
    if (fig->viewport().size() == tamanho) encaixar_na_largura(fig, tamanho);
    // A copy: the fitted values must not reach the state, or the margins could only grow from one
    // replot to the next.
    ParametrosSubplot p = e->p;
    p.left = esquerda_sem_cortar(*e, tamanho);
    p.bottom = base_sem_sobrepor(fig, *e, tamanho);
    // Takes the bottom just fitted, so it must follow it: the top is limited by where the bottom
    // ended up.
    p.top = topo_sem_cortar(fig, *e, tamanho, p.bottom);
    const double largura = p.right - p.left;
    const double altura = p.top - p.bottom;
    // The spacing is a fraction of one cell. With 0.85 of width, 3 columns and wspace 0.2, a cell
    // is 0.85 / (3 + 0.4) = 0.25 wide and the columns start 0.25 * 1.2 = 0.3 apart.
    const double w = largura / (e->colunas + p.wspace * (e->colunas - 1));
    const double h = altura / (e->linhas + p.hspace * (e->linhas - 1));
    auto* inset = e->raiz->insetLayout();
    for (const auto& c : e->celulas) {
        if (!c.ax) continue;
        const int lin = c.indice / e->colunas;
        const int col = c.indice % e->colunas;
        const double x0 = p.left + col * w * (1.0 + p.wspace);
        // The lower edge of the cell, from the figure's bottom: row 0 ends at the top margin, and
        // each further row lies one cell and one gap lower.
        const double y0 = p.top - lin * h * (1.0 + p.hspace) - h;
        double w_ax = w;
        if (c.barra) {
            // The colour bar takes the right 15% of the cell after a 5% gap;
            // the bar itself is 1/20 of its height wide.
            w_ax = w * 0.8;
            // Looked up on each pass, as the index in the inset layout is not kept; -1 means the
            // element is no longer there.
            const int i_barra = inset->children().indexOf(c.barra.data());
            if (i_barra >= 0) inset->setInsetRect(i_barra, para_inset(x0 + w * 0.85, y0, w * 0.15, h));
            // A bar 0.5 of a 600 pixel figure high is 300 / 20 = 15 pixels wide. At least one
            // pixel, so that it does not vanish on a tiny figure.
            c.barra->setBarWidth(std::max(1, static_cast<int>(std::lround(h * tamanho.height() / 20.0))));
        }
        const int i_ax = inset->children().indexOf(c.ax.data());
        if (i_ax >= 0) inset->setInsetRect(i_ax, para_inset(x0, y0, w_ax, h));
    }
}

// A pen with its width in points. Flat caps keep dashes at the length of their pattern; square or
// round ones would lengthen each dash by a line width and close narrow gaps.
QPen caneta(const QColor& c, double largura_pt, Qt::PenStyle estilo = Qt::SolidLine)
{
    QPen pen(c, px(largura_pt), estilo);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// An unknown code draws a circle. Coordinates have y pointing down, so negative y is the upper
// side.
QPainterPath caminho_marcador(char codigo)
{
    // Shapes on a square of side 6 centred on the point (QCustomPlot scales
    // custom paths by size / 6).
    QPainterPath p;
    const double r = 3.0;
    // Closed outline through the points, which must not be empty as the first one is read
    // unconditionally.
    const auto poligono = [&p](std::initializer_list<QPointF> pts) {
        p.moveTo(*pts.begin());
        for (auto it = pts.begin() + 1; it != pts.end(); ++it) p.lineTo(*it);
        p.closeSubpath();
    };
    switch (codigo) {
    case 's': p.addRect(QRectF(-r * 0.85, -r * 0.85, 2 * r * 0.85, 2 * r * 0.85)); break;
    case '^': poligono({{0, -r}, {r * 0.87, r * 0.5}, {-r * 0.87, r * 0.5}}); break;
    case 'v': poligono({{0, r}, {r * 0.87, -r * 0.5}, {-r * 0.87, -r * 0.5}}); break;
    case 'D': poligono({{0, -r * 0.85}, {r * 0.6, 0}, {0, r * 0.85}, {-r * 0.6, 0}}); break;
    // A plus sign as one outline of twelve corners, so that no part of it overlaps another when
    // filled.
    case 'P': {
        const double a = r * 0.33;
        poligono({{-a, -r},
                  {a, -r},
                  {a, -a},
                  {r, -a},
                  {r, a},
                  {a, a},
                  {a, r},
                  {-a, r},
                  {-a, a},
                  {-r, a},
                  {-r, -a},
                  {-a, -a}});
        break;
    }
    // Two crossed bars turned by 45 degrees each way. They are united into one outline because a
    // path's default odd-even fill would leave the overlap in the middle empty.
    case 'X': {
        QPainterPath braco;
        const double a = r * 0.3;
        braco.addRect(QRectF(-r * 1.1, -a, 2.2 * r, 2 * a));
        QTransform t1;
        t1.rotate(45);
        QTransform t2;
        t2.rotate(-45);
        p = t1.map(braco).united(t2.map(braco));
        break;
    }
    case '*': {
        std::vector<QPointF> pts;
        for (int k = 0; k < 10; ++k) {
            // Starts straight up and goes round in steps of 36 degrees, alternating the five tips
            // (even k) with the inner corners at 0.38 of the radius.
            const double ang = -M_PI / 2 + k * M_PI / 5;
            const double raio = (k % 2 == 0) ? r : r * 0.38;
            pts.emplace_back(raio * std::cos(ang), raio * std::sin(ang));
        }
        p.moveTo(pts[0]);
        for (std::size_t k = 1; k < pts.size(); ++k) p.lineTo(pts[k]);
        p.closeSubpath();
        break;
    }
    case 'h': {
        std::vector<QPointF> pts;
        for (int k = 0; k < 6; ++k) {
            // Six corners 60 degrees apart, the first straight up.
            const double ang = -M_PI / 2 + k * M_PI / 3;
            pts.emplace_back(r * std::cos(ang), r * std::sin(ang));
        }
        p.moveTo(pts[0]);
        for (std::size_t k = 1; k < pts.size(); ++k) p.lineTo(pts[k]);
        p.closeSubpath();
        break;
    }
    default: p.addEllipse(QPointF(0, 0), r, r); break;
    }
    return p;
}

// A graph whose line is stroked segment by segment. Qt strokes one thick
// antialiased polyline of thousands of zig-zag points in seconds, its
// segments in milliseconds; round caps fill the joins and the dash pattern
// carries on from one segment to the next.
class GraficoEmTrechos : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    // A value with no neighbour to join (the only row of a file, a U between
    // two ticks without one) has no segment to show it: it is drawn as a dot
    // of the line's colour and width, so that no value of a series is lost.
    void desenhar_isolados(QCPPainter* painter, const QVector<QPointF>& linhas) const
    {
        // With markers on the graph a lone value already shows as its marker.
        if (scatterStyle().shape() != QCPScatterStyle::ssNone) return;
        const auto valido = [&linhas](qsizetype i) {
            return !qIsNaN(linhas[i].x()) && !qIsNaN(linhas[i].y()) && !qIsInf(linhas[i].y());
        };
        const qsizetype n = linhas.size();
        const QPen pen = painter->pen();
        // The dot is wider than the line so that it can be seen: a pen 2 wide gives radius 4, and
        // a pen thinner than 1.5 gives radius 3.
        const double raio = std::max(pen.widthF(), 1.5) * 2.0;
        bool algum = false;
        for (qsizetype i = 0; i < n; ++i) {
            // Lone means valid with an invalid point, or the end of the data, on both sides.
            if (!valido(i) || (i > 0 && valido(i - 1)) || (i + 1 < n && valido(i + 1))) continue;
            if (!algum) {
                algum = true;
                // Saved at the first dot only and restored after the last: the caller reads the
                // painter's pen next and must find the line's, not the dots' Qt::NoPen.
                painter->save();
                painter->setPen(Qt::NoPen);
                painter->setBrush(pen.color());
            }
            painter->drawEllipse(linhas[i], raio, raio);
        }
        if (algum) painter->restore();
    }

    // Chooses how to stroke the line: one call to a dense routine when the points crowd the pixel
    // columns, otherwise pieces of a few points. NaN in x or y, or an infinite y, breaks the line
    // into separate stretches.
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& linhas) const override
    {
        if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) return;
        applyDefaultAntialiasingHint(painter);
        // Before the smoothing may be switched off below, so the dots of a dense line keep the
        // graph's own hint.
        desenhar_isolados(painter, linhas);
        // More segments than pixel columns: the strokes overlap column after
        // column, and smoothing them costs far more than it shows.
        const bool densa = linhas.size() > 1.5 * std::max(1, keyAxis()->axisRect()->width());
        // On axes 800 pixels wide the limit is 1200 points.
        if (densa) painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen = painter->pen();
        const bool tracejada = pen.style() != Qt::SolidLine;
        // A true result means that the line is drawn; on false the pieces below draw it.
        if (densa && tracejada && tracejar_denso(painter, linhas.constData(), static_cast<int>(linhas.size()), pen))
            return;
        // Dashes restart their pattern per piece only through the offset
        // carried below; longer pieces mean fewer pen changes.
        const int TRECHO = tracejada ? 32 : 2;
        // Solid pieces need a cap that reaches over the joint with the next piece. Dashed ones
        // keep the pen's cap, which would otherwise fill the gaps.
        if (!tracejada) {
            pen.setCapStyle(densa ? Qt::SquareCap : Qt::RoundCap);
            painter->setPen(pen);
            if (densa && tracar_segmentos_denso(painter, linhas.constData(), static_cast<int>(linhas.size()), pen))
                return;
        }
        // Qt measures dash patterns in pen widths, so lengths in pixels are divided by this. A pen
        // thinner than one pixel counts as 1.
        const double largura = std::max(pen.widthF(), 1.0);
        double comprimento_padrao = 0.0;
        for (const qreal v : pen.dashPattern()) comprimento_padrao += v;
        double deslocamento = pen.dashOffset();
        const int n = static_cast<int>(linhas.size());
        const auto valido = [&linhas](int i) {
            return !qIsNaN(linhas[i].x()) && !qIsNaN(linhas[i].y()) && !qIsInf(linhas[i].y());
        };
        // Each turn skips invalid points, takes up to TRECHO valid ones and strokes them. Five
        // valid points in pieces of 2 give 0-1, 1-2, 2-3 and 3-4.
        int i = 0;
        while (i < n) {
            while (i < n && !valido(i)) ++i;
            int fim = i;
            while (fim < n && valido(fim) && fim - i < TRECHO) ++fim;
            if (fim - i >= 2) {
                if (tracejada) {
                    pen.setDashOffset(deslocamento);
                    painter->setPen(pen);
                }
                painter->drawPolyline(linhas.constData() + i, fim - i);
                // Moves the pattern on by the length just drawn. With width 2 and a pattern of 10,
                // a piece of 50 pixels adds 25, which leaves an offset of 5; the remainder keeps
                // the number small over thousands of pieces.
                if (tracejada && comprimento_padrao > 0) {
                    for (int k = i + 1; k < fim; ++k)
                        deslocamento += QLineF(linhas[k - 1], linhas[k]).length() / largura;
                    deslocamento = std::fmod(deslocamento, comprimento_padrao);
                }
            }
            // The next piece starts at this piece's last point, unless a gap follows.
            i = (fim < n && valido(fim) && fim - i >= 2) ? fim - 1 : fim;
            // Reached with nothing left of the piece only at the end of the data or on an invalid
            // point, so the step skips no value. After a shared point `i` stays put and has still
            // advanced by at least one.
            if (fim - i < 1) ++i;
        }
    }
};

// A text in a box with rounded corners (the plain item only draws square boxes).
class TextoEmCaixaRedonda : public QCPItemText {
public:
    // `raio` is the corner radius in pixels.
    TextoEmCaixaRedonda(QCustomPlot* fig, QBrush fundo, QPen borda, double raio)
        : QCPItemText(fig), fundo_(std::move(fundo)), borda_(std::move(borda)), raio_(raio)
    {}

protected:
    // Draws the box, then lets the base class write the text over it.
    void draw(QCPPainter* painter) override
    {
        // The same box the item would draw, found the same way.
        const QPointF pos(position->pixelPosition());
        QTransform t = painter->transform();
        t.translate(pos.x(), pos.y());
        if (!qFuzzyIsNull(rotation())) t.rotate(rotation());
        painter->setFont(mainFont());
        const QRect texto = painter->fontMetrics().boundingRect(0, 0, 0, 0, Qt::TextDontClip | textAlignment(), text());
        QRect caixa = texto.adjusted(-padding().left(), -padding().top(), padding().right(), padding().bottom());
        // Relative to the origin, because `t` already moves the origin to the item's position and
        // turns it with the text.
        caixa.moveTopLeft(getTextDrawPoint(QPointF(0, 0), caixa, positionAlignment()).toPoint());
        const QTransform antes = painter->transform();
        painter->setTransform(t);
        painter->setPen(borda_);
        painter->setBrush(fundo_);
        painter->drawRoundedRect(caixa, raio_, raio_);
        // The base class applies the position and rotation itself; left in place, the transform
        // would count twice.
        painter->setTransform(antes);
        QCPItemText::draw(painter);
    }

private:
    // Kept apart from the item's own brush and pen, which must stay unset: the base class would
    // paint its square box over the rounded one.
    QBrush fundo_;
    QPen borda_;
    double raio_;
};

// Settings shared by every text. It resets the padding to zero, so a caller that wants padding
// sets it afterwards.
void configurar_texto(QCPItemText* t, std::string_view texto, const EstiloTexto& e)
{
    t->setText(qs(texto));
    t->setFont(fonte(e.tamanho, e.italico));
    t->setColor(e.cor);
    t->setPositionAlignment(e.alinhamento);
    // Only the horizontal part applies inside the text; the vertical part already acts through the
    // position alignment.
    t->setTextAlignment(e.alinhamento & Qt::AlignHorizontal_Mask);
    // Titles and captions lie outside the axes boxes and would otherwise be cut off at them.
    t->setClipToAxisRect(false);
    t->setRotation(e.rotacao);
    t->setPadding(QMargins(0, 0, 0, 0));
}

// Texts of several lines are one item per line, placed from one anchor so
// that the line spacing stays in points whatever the figure's size.
template <typename Posicionar>
std::vector<QCPItemText*> textos_em_linhas(Figura* fig, std::string_view texto, const EstiloTexto& e,
                                           Posicionar posicionar)
{
    // Split at each line break, keeping empty lines: a trailing break adds an empty last line, and
    // an empty text gives one empty line.
    std::vector<std::string_view> linhas;
    std::size_t ini = 0;
    for (;;) {
        const auto fim = texto.find('\n', ini);
        linhas.push_back(texto.substr(ini, fim == std::string_view::npos ? std::string_view::npos : fim - ini));
        if (fim == std::string_view::npos) break;
        ini = fim + 1;
    }
    std::vector<QCPItemText*> itens;
    // A single line needs no anchor: `posicionar` sets the text's own position.
    if (linhas.size() == 1) {
        auto* t = new QCPItemText(fig);
        configurar_texto(t, linhas[0], e);
        posicionar(t->position);
        itens.push_back(t);
        return itens;
    }
    // An undrawn item that only carries the position. `posicionar` acts on it once, and the lines
    // hang from it at fixed pixel offsets.
    auto* ancora = new QCPItemTracer(fig);
    ancora->setStyle(QCPItemTracer::tsNone);
    ancora->setClipToAxisRect(false);
    posicionar(ancora->position);
    const double passo = px(e.tamanho) * e.espacamento;
    const double n = static_cast<double>(linhas.size());
    for (std::size_t k = 0; k < linhas.size(); ++k) {
        auto* t = new QCPItemText(fig);
        configurar_texto(t, linhas[k], e);
        // For three lines the offsets in steps are -2, -1, 0 with bottom alignment, 0, 1, 2 with
        // top and -1, 0, 1 when centred, so the block as a whole sits on the anchor as one line
        // would.
        double dy = 0.0;
        if (e.alinhamento & Qt::AlignBottom)
            dy = -(n - 1.0 - static_cast<double>(k)) * passo;
        else if (e.alinhamento & Qt::AlignTop)
            dy = static_cast<double>(k) * passo;
        else
            dy = (static_cast<double>(k) - (n - 1.0) / 2.0) * passo;
        // With a parent anchor, absolute coordinates are pixel offsets from it. They are set last
        // because a change of type makes the library recompute them to hold the item in place.
        t->position->setParentAnchor(ancora->position);
        t->position->setType(QCPItemPosition::ptAbsolute);
        t->position->setCoords(0, dy);
        itens.push_back(t);
    }
    return itens;
}

}  // namespace

// For laying out at a size that need not be the viewport's. When the two differ, only the left
// margin is fitted; bottom and top stay as requested.
void reposicionar_figura(Figura* fig, QSize tamanho) { reposicionar(fig, tamanho); }

// Nothing until limpar_figura has given the figure its state.
std::optional<QColor> fundo_da_figura(const Figura* fig)
{
    if (const auto* e = estado(fig)) return e->fundo;
    return std::nullopt;
}

// Points to pixels, at 72 points to the inch.
double px(double pontos) { return pontos * PIXELS_POR_POLEGADA / 72.0; }

// `alfa` multiplies the opacity that the colour already has: "#80ff0000" with 0.5 ends up about a
// quarter opaque, and "none" stays fully transparent. Values of 1 or more change nothing.
QColor cor(std::string_view nome, double alfa)
{
    QColor c;
    if (nome == "none")
        c = QColor(0, 0, 0, 0);
    else
        c = QColor::fromString(QLatin1StringView(nome.data(), static_cast<qsizetype>(nome.size())));
    if (alfa < 1.0) c.setAlphaF(static_cast<float>(alfa * c.alphaF()));
    return c;
}

// Sized in pixels through px(), so texts and the distances computed from them share one scale. At
// least 1, as Qt rejects a pixel size of zero.
QFont fonte(double pontos, bool italico)
{
    QFont f;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px(pontos)))));
    f.setItalic(italico);
    return f;
}

// Reads UTF-8 by length, so the view need not end in a null character.
QString qs(std::string_view texto) { return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())); }

// Empties the figure and starts a new state. Pointers to earlier axes, graphs, texts and legends
// are dead afterwards.
void limpar_figura(Figura* fig, std::string_view fundo)
{
    // Graphs and items go first, while the axes they refer to still exist.
    fig->clearPlottables();
    fig->clearItems();
    fig->plotLayout()->clear();
    fig->plotLayout()->setMargins(QMargins(0, 0, 0, 0));
    fig->plotLayout()->setRowSpacing(0);
    fig->plotLayout()->setColumnSpacing(0);
    // Legends are filled by legenda() with the items it is given, not by every graph that is
    // added.
    fig->setAutoAddPlottableToLegend(false);
    // Lines as separate segments: one thick antialiased polyline of thousands
    // of zig-zag points takes seconds to stroke, its segments milliseconds.
    fig->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels | QCP::phImmediateRefresh);

    fig->setBackground(QBrush(cor(fundo)));
    // The old state must go before the new one is made: both would answer to the same name. Its
    // deletion also ends its two connections, so they do not pile up with each clearing.
    delete estado(fig);

    auto* e = new EstadoFigura(fig);
    // Without axes of its own and with no margins, so that its inset fractions are fractions of
    // the whole figure.
    auto* raiz = new QCPAxisRect(fig, false);
    fig->plotLayout()->addElement(0, 0, raiz);
    raiz->setAutoMargins(QCP::msNone);
    raiz->setMargins(QMargins(0, 0, 0, 0));
    raiz->setBackground(Qt::NoBrush);
    e->raiz = raiz;
    e->fundo = cor(fundo);
    // The state is the connection's context, so the layout stops running when the state is
    // deleted. This is also what refits the margins after texts change or the window is resized.
    QObject::connect(fig, &QCustomPlot::beforeReplot, e, [fig]() { reposicionar(fig, fig->viewport().size()); });
    // Once the axes have their pixels (on screen and in every export): phase labels that do not fit.
    QObject::connect(fig, &QCustomPlot::afterLayout, e, [fig]() { arrumar_rotulos_de_fases(fig); });
}

// Creates axes for the listed cells of a grid, or for all of them when the list is empty, and
// returns them in list order. In a grid of 2 by 3, {0, 1, 2, 4} leaves the first and last places
// of the lower row empty. Both counts must be at least 1, as the layout divides by them.
std::vector<QCPAxisRect*> criar_subplots(Figura* fig, int linhas, int colunas, const ParametrosSubplot& p,
                                         std::vector<int> celulas)
{
    auto* e = estado(fig);
    if (!e) return {};
    // Replaces the grid of the whole figure: cells from an earlier call without a clearing in
    // between stay in the list and are then placed by the new counts.
    e->linhas = linhas;
    e->colunas = colunas;
    e->p = p;
    if (celulas.empty())
        for (int k = 0; k < linhas * colunas; ++k) celulas.push_back(k);
    std::vector<QCPAxisRect*> r;
    for (const int k : celulas) {
        auto* ax = new QCPAxisRect(fig, true);
        // Automatic margins would shrink the box by its labels' size, and boxes of one grid would
        // no longer line up; the labels are drawn in the space around it instead.
        ax->setAutoMargins(QCP::msNone);
        ax->setMargins(QMargins(0, 0, 0, 0));
        // A placeholder; the call to reposicionar below sets the real rectangle.
        e->raiz->insetLayout()->addElement(ax, QRectF(0, 0, 0.1, 0.1));
        for (auto* eixo : ax->axes()) {
            eixo->grid()->setVisible(false);
            eixo->grid()->setZeroLinePen(Qt::NoPen);
            eixo->setSubTicks(false);
        }
        // Top and right axes close the frame as plain lines, without ticks or labels.
        ax->axis(QCPAxis::atTop)->setVisible(true);
        ax->axis(QCPAxis::atRight)->setVisible(true);
        for (auto t : {QCPAxis::atTop, QCPAxis::atRight}) {
            ax->axis(t)->setTicks(false);
            ax->axis(t)->setTickLabels(false);
        }
        e->celulas.push_back({ax, k, nullptr});
        r.push_back(ax);
    }
    grade_em_faixas(fig);
    // Only now are all cells known. Placing them here means the axes have their rectangles without
    // waiting for a replot.
    reposicionar(fig, fig->viewport().size());
    return r;
}

// The values as requested, not as fitted to the texts, so they can be changed and handed back to
// ajustar_subplots without drift.
ParametrosSubplot parametros_subplot(const Figura* fig)
{
    const auto* e = estado(fig);
    return e ? e->p : ParametrosSubplot{};
}

void ajustar_subplots(Figura* fig, const ParametrosSubplot& p)
{
    if (auto* e = estado(fig)) {
        e->p = p;
        reposicionar(fig, fig->viewport().size());
    }
}

// `ax` must be one of the figure's subplots: the bar is tied to that cell, and the layout then
// narrows the axes to make room for it.
QCPColorScale* adicionar_barra_de_cor(Figura* fig, QCPAxisRect* ax)
{
    auto* e = estado(fig);
    if (!e) return nullptr;
    auto* barra = new QCPColorScale(fig);
    barra->setType(QCPAxis::atRight);
    barra->setAutoMargins(QCP::msNone);
    barra->setMargins(QMargins(0, 0, 0, 0));
    e->raiz->insetLayout()->addElement(barra, QRectF(0, 0, 0.1, 0.1));
    for (auto& c : e->celulas)
        if (c.ax == ax) c.barra = barra;
    reposicionar(fig, fig->viewport().size());
    return barra;
}

// Text at fractions of the whole figure, y from the bottom. Returns one item per line of text.
std::vector<QCPItemText*> texto_figura(Figura* fig, double x, double y, std::string_view texto, const EstiloTexto& e)
{
    return textos_em_linhas(fig, texto, e, [x, y](QCPItemPosition* pos) {
        pos->setType(QCPItemPosition::ptViewportRatio);
        pos->setCoords(x, 1.0 - y);
    });
}

// Text at fractions of the axes box, y from the bottom; values outside 0..1 fall outside the box.
// With a background, one line gets a rounded box, while several lines get a square box each.
std::vector<QCPItemText*> texto_eixos(QCPAxisRect* ax, double x, double y, std::string_view texto, const EstiloTexto& e,
                                      const QBrush& fundo, const QPen& borda)
{
    if (fundo != Qt::NoBrush && texto.find('\n') == std::string_view::npos) {
        // One line in a rounded box, padding and corner radius 0.4 of the font size.
        const int pad = static_cast<int>(std::lround(px(e.tamanho) * 0.4));
        auto* t = new TextoEmCaixaRedonda(ax->parentPlot(), fundo, borda, pad);
        // Before setPadding, since it clears the padding.
        configurar_texto(t, texto, e);
        t->position->setAxisRect(ax);
        t->position->setType(QCPItemPosition::ptAxisRectRatio);
        t->position->setCoords(x, 1.0 - y);
        t->setPadding(QMargins(pad, pad, pad, pad));
        return {t};
    }
    const auto itens = textos_em_linhas(ax->parentPlot(), texto, e, [ax, x, y](QCPItemPosition* pos) {
        pos->setAxisRect(ax);
        pos->setType(QCPItemPosition::ptAxisRectRatio);
        pos->setCoords(x, 1.0 - y);
    });
    for (auto* t : itens) {
        t->setBrush(fundo);
        t->setPen(borda);
        if (fundo != Qt::NoBrush) {
            const int pad = static_cast<int>(std::lround(px(e.tamanho) * 0.4));
            t->setPadding(QMargins(pad, pad, pad, pad));
        }
    }
    return itens;
}

// x in data units and y as a fraction of the axes box: the text follows its x value when the range
// changes but keeps its height.
std::vector<QCPItemText*> texto_misto(QCPAxisRect* ax, double x, double y, std::string_view texto, const EstiloTexto& e)
{
    return textos_em_linhas(ax->parentPlot(), texto, e, [ax, x, y](QCPItemPosition* pos) {
        pos->setAxisRect(ax);
        // Plot coordinates are read through these axes, so a text on a graph drawn against the
        // right axis would still be placed by the left one.
        pos->setAxes(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
        pos->setTypeX(QCPItemPosition::ptPlotCoords);
        pos->setTypeY(QCPItemPosition::ptAxisRectRatio);
        pos->setCoords(x, 1.0 - y);
    });
}

// Both coordinates in data units, so the text moves with the ranges of the bottom and left axes.
// Here y is not turned over: the axis does that itself.
std::vector<QCPItemText*> texto_dados(QCPAxisRect* ax, double x, double y, std::string_view texto, const EstiloTexto& e)
{
    return textos_em_linhas(ax->parentPlot(), texto, e, [ax, x, y](QCPItemPosition* pos) {
        pos->setAxisRect(ax);
        pos->setAxes(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
        pos->setType(QCPItemPosition::ptPlotCoords);
        pos->setCoords(x, y);
    });
}

// A line over the full height of one axes box at a data x. An empty `tracejado` gives a solid
// line; otherwise it lists dash and gap lengths in line widths, and Qt expects an even number of
// them.
void linha_vertical(QCPAxisRect* ax, double x, const QColor& c, double largura_pt, std::vector<double> tracejado)
{
    auto* l = new QCPItemStraightLine(ax->parentPlot());
    l->setClipAxisRect(ax);
    // x follows the data while y is a ratio of the box, so the line stays vertical and full height
    // whatever the y range.
    for (auto* pos : {l->point1, l->point2}) {
        pos->setAxisRect(ax);
        pos->setAxes(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
        pos->setTypeX(QCPItemPosition::ptPlotCoords);
        pos->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    l->point1->setCoords(x, 0.0);
    l->point2->setCoords(x, 1.0);
    QPen pen = caneta(c, largura_pt);
    if (!tracejado.empty()) {
        QList<qreal> padrao(tracejado.begin(), tracejado.end());
        pen.setDashPattern(padrao);
    }
    l->setPen(pen);
}

// Filled and without an outline. The shapes are drawn at size 6, so a marker of 9 pixels is scaled
// by 1.5.
QCPScatterStyle estilo_marcador(char codigo, double tamanho_pt, const QColor& c)
{
    QCPScatterStyle s(caminho_marcador(codigo), Qt::NoPen, QBrush(c), px(tamanho_pt));
    return s;
}

// Adds a graph of y against x. The points must already be in ascending x: they are handed over as
// sorted and are not checked. When the lengths differ, the extra values of the longer vector are
// dropped.
QCPGraph* plotar_linha(QCPAxisRect* ax, const std::vector<double>& x, const std::vector<double>& y,
                       const std::string& rotulo, const OpcoesLinha& o, QCPAxis* eixo_y)
{
    // A null `eixo_y` means the left axis. The graph registers itself with the axis's figure,
    // which owns it.
    auto* g = new GraficoEmTrechos(ax->axis(QCPAxis::atBottom), eixo_y ? eixo_y : ax->axis(QCPAxis::atLeft));
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    QVector<double> vx(n);
    QVector<double> vy(n);
    for (int i = 0; i < n; ++i) {
        vx[i] = x[static_cast<std::size_t>(i)];
        vy[i] = y[static_cast<std::size_t>(i)];
    }
    g->setData(vx, vy, true);
    g->setName(qs(rotulo));
    QPen pen = caneta(o.cor, o.largura);
    // No line style, or one with an empty sequence, leaves the pen solid.
    if (o.estilo.linestyle && !o.estilo.linestyle->sequencia.empty()) {
        QList<qreal> padrao(o.estilo.linestyle->sequencia.begin(), o.estilo.linestyle->sequencia.end());
        pen.setDashPattern(padrao);
        pen.setDashOffset(o.estilo.linestyle->offset);
    }
    g->setPen(pen);
    // A marker of the style wins over the plain `marcador` option, which is read only when the
    // style has none.
    if (o.estilo.marker) {
        QColor borda = o.cor;
        auto s = estilo_marcador(*o.estilo.marker, o.estilo.markersize.value_or(6.0), o.cor);
        if (o.estilo.markeredgecolor && *o.estilo.markeredgecolor != "none") {
            borda = cor(*o.estilo.markeredgecolor);
            s.setPen(QPen(borda, 1.0));
        }
        g->setScatterStyle(s);
        // The library wants the number of points to skip: a marker on every 5th point is a skip of
        // 4.
        if (o.estilo.markevery) g->setScatterSkip(*o.estilo.markevery - 1);
    } else if (o.marcador) {
        g->setScatterStyle(estilo_marcador(o.marcador, o.tamanho_marcador, o.cor));
    }
    return g;
}

// An empty hatch gives a plain brush. Otherwise a tile is painted with the fill colour and the
// hatch over it, and the brush repeats it.
QBrush pincel_barra(const QColor& c, std::string_view hatch, const QColor& cor_hachura)
{
    if (hatch.empty()) return QBrush(c);
    // One inch of pattern, repeated; each repeat of a hatch character adds
    // six lines per inch, as the usual plotting hatches do.
    const int lado = static_cast<int>(PIXELS_POR_POLEGADA);
    QPixmap ladrilho(lado, lado);
    ladrilho.fill(Qt::transparent);
    QPainter p(&ladrilho);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(QRect(0, 0, lado, lado), c);
    p.setPen(QPen(cor_hachura, px(1.0)));
    // Lines per inch for the given characters: "//" gives 12, and "/x" also gives 12 rising lines
    // but only 6 falling ones, as x counts for both directions.
    const auto conta = [hatch](std::initializer_list<char> cs) {
        int n = 0;
        for (const char ch : hatch)
            for (const char alvo : cs)
                if (ch == alvo) ++n;
        return n * 6;
    };
    const double L = lado;
    // Each line climbs across the full tile, the first ones starting a whole tile to the left so
    // that the upper left corner is covered too. Both ends fall on multiples of L / n, so lines
    // meet those of the neighbouring tiles.
    if (const int n = conta({'/', 'x', 'X'}); n > 0)
        for (int k = 0; k <= 2 * n; ++k) p.drawLine(QPointF(k * L / n - L, L), QPointF(k * L / n, 0));
    if (const int n = conta({'\\', 'x', 'X'}); n > 0)
        for (int k = 0; k <= 2 * n; ++k) p.drawLine(QPointF(k * L / n - L, 0), QPointF(k * L / n, L));
    // Half a step in from the edge, so the distance across the joint of two tiles is the same L /
    // n as inside one.
    if (const int n = conta({'-', '+'}); n > 0)
        for (int k = 0; k < n; ++k) p.drawLine(QPointF(0, (k + 0.5) * L / n), QPointF(L, (k + 0.5) * L / n));
    if (const int n = conta({'|', '+'}); n > 0)
        for (int k = 0; k < n; ++k) p.drawLine(QPointF((k + 0.5) * L / n, 0), QPointF((k + 0.5) * L / n, L));
    // Rows of circles, every other row shifted by half a step. `n` is a multiple of 6 and so even,
    // which lets the alternation carry on from tile to tile. The radius is a fraction of the
    // spacing.
    const auto circulos = [&](int n, double tamanho, bool cheio) {
        if (n <= 0) return;
        p.setBrush(cheio ? QBrush(cor_hachura) : Qt::NoBrush);
        const double raio = tamanho * L / n;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                p.drawEllipse(QPointF((j + (i % 2) * 0.5) * L / n, (i + 0.5) * L / n), raio, raio);
    };
    circulos(conta({'.'}), 0.1, true);
    circulos(conta({'o'}), 0.2, false);
    // Painting must be finished before the pixmap is handed to the brush.
    p.end();
    return QBrush(ladrilho);
}

// Adds a legend inside the axes box, or returns null when there are no items and `sempre` is
// false.
QCPLegend* legenda(QCPAxisRect* ax, const std::vector<QCPAbstractPlottable*>& itens, Canto canto, double tamanho,
                   bool sempre)
{
    if (itens.empty() && !sempre) return nullptr;
    // Uses the current axis ranges, so these must be set before the legend is asked for.
    if (canto == Canto::Melhor) {
        // The corner with the fewest data points under it, upper corners first.
        const auto* x = ax->axis(QCPAxis::atBottom);
        const auto* y = ax->axis(QCPAxis::atLeft);
        int contagem[4] = {0, 0, 0, 0};
        for (auto* pl : itens) {
            auto* g = qobject_cast<QCPGraph*>(pl);
            // Other plottables, such as bars, do not weigh in the choice.
            if (!g) continue;
            for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
                if (std::isnan(it->value)) continue;
                const double fx = (it->key - x->range().lower) / x->range().size();
                const double fy = (it->value - y->range().lower) / y->range().size();
                // The middle tenth in each direction counts for no corner. A point at 0.8 across
                // and 0.9 up counts for the upper right, and one beyond the range still counts for
                // its side.
                const bool esq = fx < 0.45;
                const bool dir = fx > 0.55;
                const bool cima = fy > 0.55;
                const bool baixo = fy < 0.45;
                contagem[0] += (cima && dir) ? 1 : 0;
                contagem[1] += (cima && esq) ? 1 : 0;
                contagem[2] += (baixo && esq) ? 1 : 0;
                contagem[3] += (baixo && dir) ? 1 : 0;
            }
        }
        // Same order as the counters. The first smallest one wins, so counts of 3, 0, 0, 5 choose
        // the upper left, and equal counts the upper right.
        const Canto ordem[4] = {Canto::SuperiorDireito, Canto::SuperiorEsquerdo, Canto::InferiorEsquerdo,
                                Canto::InferiorDireito};
        canto = ordem[std::min_element(contagem, contagem + 4) - contagem];
    }
    Qt::Alignment al;
    switch (canto) {
    case Canto::SuperiorDireito: al = Qt::AlignTop | Qt::AlignRight; break;
    case Canto::InferiorEsquerdo: al = Qt::AlignBottom | Qt::AlignLeft; break;
    case Canto::InferiorDireito: al = Qt::AlignBottom | Qt::AlignRight; break;
    default: al = Qt::AlignTop | Qt::AlignLeft; break;
    }
    auto* leg = new QCPLegend;
    // Before setLayer, which finds a layer by name through the figure: the legend belongs to one
    // only once it is in the layout.
    ax->insetLayout()->addElement(leg, al);
    leg->setLayer(QStringLiteral("legend"));
    leg->setFont(fonte(tamanho));
    leg->setTextColor(cor(_FG));
    leg->setBrush(QBrush(cor(_AX, 0.3)));
    leg->setBorderPen(QPen(cor(_GRD, 0.3), px(0.8)));
    const int m = static_cast<int>(std::lround(px(tamanho) * 0.5));
    leg->setMargins(QMargins(m, m / 2, m, m / 2));
    leg->setIconSize(static_cast<int>(px(tamanho) * 2.0), static_cast<int>(px(tamanho) * 0.7));
    leg->setRowSpacing(static_cast<int>(px(tamanho) * 0.3));
    leg->setSelectableParts(QCPLegend::spNone);
    const int borda = static_cast<int>(std::lround(px(tamanho) * 0.5));
    // Keeps the legend half a font size away from the edges of the axes box.
    ax->insetLayout()->setMargins(QMargins(borda, borda, borda, borda));
    for (auto* pl : itens) {
        auto* item = new QCPPlottableLegendItem(leg, pl);
        item->setTextColor(cor(_FG));
        item->setFont(fonte(tamanho));
        // The library clips each item one pixel above its bottom edge, which
        // takes away the underscores of names such as circulo_azul: a small
        // bottom margin keeps the text's last rows inside.
        item->setMargins(QMargins(0, 0, 0, std::max(2, static_cast<int>(std::lround(px(tamanho) * 0.15)))));
        leg->addItem(item);
    }
    return leg;
}

// Applies the common look to all four axes. It sets the tick label font, so ticks_de_texto has to
// come afterwards for its own size to last.
void estilizar_eixos(QCPAxisRect* ax)
{
    ax->setBackground(QBrush(cor(_AX)));
    for (auto* eixo : ax->axes()) {
        eixo->setBasePen(caneta(cor(_GRD), 0.8));
        eixo->setTickPen(caneta(cor(_FG), 0.8));
        eixo->setSubTickPen(Qt::NoPen);
        eixo->setTickLengthIn(0);
        eixo->setTickLengthOut(static_cast<int>(std::lround(px(3.5))));
        eixo->setTickLabelColor(cor(_FG));
        eixo->setLabelColor(cor(_FG));
        eixo->setTickLabelFont(fonte(10));
        eixo->setLabelFont(fonte(10));
        // Qt's text boxes are taller than the points they stand for; tighter
        // paddings keep the axis labels clear of the texts below the chart.
        eixo->setTickLabelPadding(static_cast<int>(std::lround(px(2.5))));
        eixo->setLabelPadding(static_cast<int>(std::lround(px(1))));
        // General notation, with powers of ten written as such instead of with an e.
        eixo->setNumberFormat(QStringLiteral("gb"));
    }
}

// Turns on the grid lines of one axis, which criar_subplots leaves hidden.
void grade(QCPAxis* eixo, double alfa, std::string_view c)
{
    eixo->grid()->setVisible(true);
    eixo->grid()->setPen(QPen(cor(c, alfa), px(0.8)));
    eixo->grid()->setZeroLinePen(Qt::NoPen);
}

// Range covering all finite values of the series plus 5% on each side: 0 to 10 gives -0.5 to 10.5.
// Without any finite value it is 0 to 1. The pointers must not be null.
QCPRange faixa_auto(const std::vector<const std::vector<double>*>& series)
{
    bool algum = false;
    double lo = 0.0;
    double hi = 0.0;
    for (const auto* s : series) {
        for (const double v : *s) {
            if (!std::isfinite(v)) continue;
            lo = algum ? std::min(lo, v) : v;
            hi = algum ? std::max(hi, v) : v;
            algum = true;
        }
    }
    if (!algum) return QCPRange(0.0, 1.0);
    // A constant series would give a range of no width. A value of 2 is widened to 1.9..2.1 and,
    // with the margin, to 1.89..2.11; 0 has no size to scale by and gets 0.05 each way.
    if (lo == hi) {
        const double d = lo == 0.0 ? 0.05 : std::abs(lo) * 0.05;
        lo -= d;
        hi += d;
    }
    const double m = (hi - lo) * 0.05;
    return QCPRange(lo - m, hi + m);
}

// Puts label k at coordinate k, so the data must use 0, 1, 2 and so on as positions. On a left
// axis of the first column, this ticker type is also what makes the layout widen the margin for
// long names.
void ticks_de_texto(QCPAxis* eixo, const std::vector<QString>& rotulos, double tamanho)
{
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (std::size_t k = 0; k < rotulos.size(); ++k) ticker->addTick(static_cast<double>(k), rotulos[k]);
    eixo->setTicker(ticker);
    eixo->setTickLabelFont(fonte(tamanho));
}

}  // namespace analisador::graficos
