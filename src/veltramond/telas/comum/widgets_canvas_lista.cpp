/*
 * Draws a list as items of a QGraphicsScene and turns mouse events on its view into callbacks. The
 * view forwards events to its CanvasListaBase, which finds the item under the pointer and looks it
 * up in _acoes (click and hover colours) or _zonas (click only). Content is drawn by
 * _desenhar_conteudo with the helpers here, and _redesenhar empties the scene and both maps first,
 * because the maps are keyed by item pointers. An item pointer is therefore good only until the
 * next redraw. Changes of width reach _redesenhar through a short timer.
 */
#include "telas/comum/widgets_canvas_lista.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QScrollBar>
#include <QWheelEvent>

#include "base/cores.h"
#include "telas/comum/utils.h"
#include "telas/comum/estilo.h"

using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::comum::utils {

_CanvasLista::_CanvasLista(CanvasListaBase* lista, QGraphicsScene* cena, QWidget* parent)
    : QGraphicsView(cena, parent), lista_(lista)
{
    // Moves have to arrive with no button held, because the hover colour and the hand cursor are
    // set from mouseMoveEvent.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // A click on the list leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view would otherwise centre a scene smaller than itself, and the content would not start
    // at the top left corner.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing, true);
    setRenderHint(QPainter::TextAntialiasing, true);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
}

void _CanvasLista::resizeEvent(QResizeEvent* e)
{
    QGraphicsView::resizeEvent(e);
    // The viewport's width is passed, not the view's, because it leaves out the vertical scroll
    // bar and is the width the content is drawn to.
    lista_->_ao_configurar(viewport()->width());
}

void _CanvasLista::paintEvent(QPaintEvent* e)
{
    QGraphicsView::paintEvent(e);
    lista_->_apos_pintar();
}

void _CanvasLista::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) lista_->_ao_clicar(e->position().toPoint());
    // Presses of the other buttons are accepted too, so they do nothing here and do not travel on
    // to the parent widget.
    e->accept();
}

// A second press soon after the first arrives as a double click instead of a
// press; the view would hand it to the scene and the click would be lost.
// Every press is a click here, as it is for the buttons around the list.
void _CanvasLista::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void _CanvasLista::mouseMoveEvent(QMouseEvent* e)
{
    lista_->_ao_mover(e->position().toPoint());
    e->accept();
}

void _CanvasLista::leaveEvent(QEvent* e)
{
    lista_->_ao_sair();
    QGraphicsView::leaveEvent(e);
}

void _CanvasLista::wheelEvent(QWheelEvent* e)
{
    // Only the list under the pointer scrolls (Qt delivers the event there). A
    // list that does not scroll, or whose content fits, leaves the turn to
    // the scrolling frame around it.
    if (lista_->_com_scroll() && lista_->_rolar(e->angleDelta().y()))
        e->accept();
    else
        e->ignore();
}

namespace {

// A simple text item whose laid-out text is kept from one paint to the next:
// laying it out again (shaping every glyph) was a fifth of a list's repaint.
// Drawn as the plain item draws it; anything else (an outline) is left to it.
class TextoGuardadoEntrePinturas : public QGraphicsSimpleTextItem {
public:
    using QGraphicsSimpleTextItem::QGraphicsSimpleTextItem;

    // Laid out now, while the card is made, not in the paint that shows it.
    void preparar()
    {
        const QString t = text();
        const QFont f = font();
        // The layout is rebuilt only when the text or the font differs from the one it was made
        // with. Colour is not part of the check, since paint takes it from the brush each time; a
        // hover change costs no new layout.
        if (!layout_ || texto_ != t || fonte_ != f) {
            texto_ = t;
            fonte_ = f;
            QString linhas = t;
            // QTextLayout does not break at a newline character; it needs the Unicode line
            // separator to start a new line.
            linhas.replace(u'\n', QChar::LineSeparator);
            layout_ = std::make_unique<QTextLayout>(linhas, f);
            layout_->setCacheEnabled(true);
            layout_->beginLayout();
            // Asks for lines until the text is used up; the loop needs no body, as the layout
            // keeps the lines itself.
            while (layout_->createLine().isValid()) {
            }
            layout_->endLayout();
            qreal y = 0;
            for (int i = 0; i < layout_->lineCount(); ++i) {
                QTextLine linha = layout_->lineAt(i);
                // New lines all start at the origin, so each is moved down by the heights of those
                // before it.
                linha.setPosition(QPointF(0, y));
                y += linha.height();
            }
        }
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        if (pen().style() != Qt::NoPen || brush().style() != Qt::SolidPattern) {
            QGraphicsSimpleTextItem::paint(painter, option, widget);
            return;
        }
        preparar();  // a new text or font since
        painter->setFont(fonte_);
        painter->setPen(QPen(brush(), 0));
        layout_->draw(painter, QPointF(0, 0));
    }

private:
    QString texto_;
    QFont fonte_;
    std::unique_ptr<QTextLayout> layout_;
};

// Takes any simple text item, null included; the cast fails for a plain item and nothing happens.
void preparar_texto(QGraphicsSimpleTextItem* item)
{
    if (auto* g = dynamic_cast<TextoGuardadoEntrePinturas*>(item)) g->preparar();
}

}  // namespace

// ---------------------------------------------------------------------------

CanvasListaBase::CanvasListaBase(QWidget* master, int fl, bool com_scroll, const QString& bg)
    : QFrame(master), _fl(fl), com_scroll_(com_scroll), bg_(base::cores::qcor(bg.toStdString()))
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, bg_);
    setPalette(pal);

    _fam = QApplication::font().family();
    // _fonte reads _fam, so the family has to be set before this call.
    _f_normal = _fonte(fl - 1);

    cena_ = new QGraphicsScene(this);
    cena_->setBackgroundBrush(bg_);
    vista_ = new _CanvasLista(this, cena_, this);
    vista_->setMinimumSize(0, 0);
    vista_->setBackgroundBrush(bg_);
    vista_->setStyleSheet(QStringLiteral("QGraphicsView { background: %1; border: none; }").arg(bg_.name()));
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(vista_, 1);
    if (com_scroll_) {
        // Always shown, so that it never changes the canvas width (a redraw).
        vista_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        vista_->verticalScrollBar()->setSingleStep(_px(26));
        vista_->verticalScrollBar()->setStyleSheet(
            folha("QScrollBar:vertical { background: %1; width: 16px; margin: 2px; }"
                  "QScrollBar::handle:vertical { background: @barra; border-radius: 6px; min-height: 24px; }"
                  "QScrollBar::handle:vertical:hover { background: @barra_sob_ponteiro; }"
                  "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; }"
                  "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                .arg(bg_.name()));
    } else {
        vista_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without scrolling the height follows the content: the list starts at 0 and gets its real
        // height from _redesenhar. Only the height is fixed, so the width still comes from the
        // outer layout.
        vista_->setFixedHeight(0);
        setFixedHeight(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
}

// Changes the scale for later drawing only: items already in the scene keep their size until the
// next _redesenhar. The cached fonts have to go, because their key holds the unscaled size and
// would return fonts of the old scale.
void CanvasListaBase::_definir_escala(double s)
{
    s_ = s;
    fontes_.clear();
    _f_normal = _fonte(_fl - 1);
    if (com_scroll_) vista_->verticalScrollBar()->setSingleStep(_px(26));
}

// Rounds to the nearest pixel, and an exact half to the even one in the default rounding mode: 26
// at scale 1.25 is 32.5 and gives 32.
int CanvasListaBase::_px(double v) const { return static_cast<int>(std::nearbyint(v * s_)); }

QFont CanvasListaBase::_fonte(int tam, bool negrito)
{
    const auto chave = std::make_pair(tam, negrito);
    auto it = fontes_.find(chave);
    if (it != fontes_.end()) return it->second;
    QFont f(_fam);
    f.setBold(negrito);
    // Never below 8 pixels, however small the scale: size 12 at scale 0.5 would be 6 and becomes
    // 8.
    f.setPixelSize(std::max(8, static_cast<int>(std::nearbyint(tam * s_))));
    fontes_.emplace(chave, f);
    return f;
}

// Returns the text unchanged when it fits; otherwise drops code points from the end until the rest
// plus an ellipsis fits. When not even one fits, the ellipsis alone comes back, though it may be
// wider than the space given.
QString CanvasListaBase::_truncar(const QString& texto, const QFont& fonte, int largura) const
{
    const QFontMetrics fm(fonte);
    if (fm.horizontalAdvance(texto) <= largura) return texto;
    const QString reticencias = QStringLiteral("\u2026");
    // Cut whole code points, never half of a surrogate pair.
    QList<uint> pontos = texto.toUcs4();
    auto montar = [&] {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), pontos.size());
    };
    while (!pontos.isEmpty() && fm.horizontalAdvance(montar() + reticencias) > largura) pontos.removeLast();
    return montar() + reticencias;
}

QGraphicsPathItem* CanvasListaBase::_rrect(double x0, double y0, double x1, double y1, double r, const QColor& fill,
                                           const QColor& outline, double largura_borda)
{
    // The smoothed twelve-point polygon: straight sides, each corner a
    // quadratic curve whose control point is the corner itself.
    QPainterPath p;
    p.moveTo(x0 + r, y0);
    p.lineTo(x1 - r, y0);
    p.quadTo(x1, y0, x1, y0 + r);
    p.lineTo(x1, y1 - r);
    p.quadTo(x1, y1, x1 - r, y1);
    p.lineTo(x0 + r, y1);
    p.quadTo(x0, y1, x0, y1 - r);
    p.lineTo(x0, y0 + r);
    p.quadTo(x0, y0, x0 + r, y0);
    p.closeSubpath();
    auto* item = cena_->addPath(p,
                                outline.isValid() && largura_borda > 0 ? QPen(outline, largura_borda) : QPen(Qt::NoPen),
                                QBrush(fill));
    return item;
}

// The point (x, y) is where the anchor falls, not always the top left corner: a text 40 wide
// centred at x = 100 starts at 80. Without a horizontal or vertical flag that axis is taken as
// left or top.
QGraphicsSimpleTextItem* CanvasListaBase::_texto(double x, double y, const QString& texto, const QFont& fonte,
                                                 const QColor& cor, Qt::Alignment ancora)
{
    auto* item = _novo_texto(texto, fonte);
    item->setBrush(cor);
    const QRectF b = item->boundingRect();
    double px = x, py = y;
    if (ancora & Qt::AlignHCenter)
        px -= b.width() / 2;
    else if (ancora & Qt::AlignRight)
        px -= b.width();
    if (ancora & Qt::AlignVCenter)
        py -= b.height() / 2;
    else if (ancora & Qt::AlignBottom)
        py -= b.height();
    item->setPos(px, py);
    if (texto_guardado_) preparar_texto(item);
    return item;
}

QGraphicsSimpleTextItem* CanvasListaBase::_botao(double x, double cy, const QString& glifo, const QColor& cor,
                                                 std::function<void()> cb, const QColor& hover,
                                                 const std::optional<QFont>& fonte)
{
    auto* item = _texto(x, cy, glifo, fonte.value_or(_f_normal), cor, Qt::AlignCenter);
    // The glyph is its own hover target: the item that is clicked is also the one recoloured.
    _acoes[item] = Acao{std::move(cb), cor, hover, item};
    return item;
}

std::pair<QGraphicsPathItem*, QGraphicsSimpleTextItem*> CanvasListaBase::_botao_ret(
    int x0, int y0, int x1, int y1, const QString& texto, const QColor& fg, const QColor& hover,
    std::function<void()> cb, const std::optional<QFont>& fonte, const QColor& cor_texto, std::optional<int> radio)
{
    // Without a given radius the corner is a quarter of the height, at least 4: a height of 28
    // gives 7, a height of 12 gives 4 instead of 3.
    const int r = radio ? *radio : std::max(4, (y1 - y0) / 4);
    QGraphicsPathItem* ret = _rrect(x0, y0, x1, y1, r, fg);
    // Centred line by line, like a Tk text item with justify=center.
    auto* txt = _novo_texto(QString(), fonte.value_or(_f_normal));
    txt->setBrush(cor_texto);
    const QFontMetrics fm(fonte.value_or(_f_normal));
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    int larg = 0;
    for (const QString& l : linhas) larg = std::max(larg, fm.horizontalAdvance(l));
    // QGraphicsSimpleTextItem has no justification: pad each line with a
    // child item instead when there is more than one line.
    if (linhas.size() == 1) {
        txt->setText(texto);
    } else {
        txt->setText(QString());
        const int altura = fm.lineSpacing();
        for (int i = 0; i < linhas.size(); ++i) {
            auto* l = _novo_texto(linhas[i], fonte.value_or(_f_normal), txt);
            l->setBrush(cor_texto);
            // Child positions are relative to txt, so the lines are centred against the widest one
            // here and the whole block is moved once below. With a widest line of 80, a line of 50
            // starts at 15.
            l->setPos((larg - fm.horizontalAdvance(linhas[i])) / 2.0, i * altura);
        }
    }
    if (texto_guardado_) {
        preparar_texto(txt);
        // With several lines the text sits in the children, so preparing txt alone would leave
        // their layout to the first paint.
        for (QGraphicsItem* filho : txt->childItems()) preparar_texto(dynamic_cast<QGraphicsSimpleTextItem*>(filho));
    }
    // With several lines txt itself is empty, and the block's size can only come from its
    // children.
    const QRectF b = linhas.size() == 1 ? txt->boundingRect() : txt->childrenBoundingRect();
    txt->setPos((x0 + x1) / 2 - b.width() / 2, (y0 + y1) / 2 - b.height() / 2);
    const Acao acao{std::move(cb), fg, hover, ret};
    // The item lookup returns the topmost item, which may be the rectangle, the text or one of its
    // lines, so each carries the same action. The hover target is the rectangle in all of them,
    // which keeps it highlighted while the pointer crosses the label.
    _acoes[ret] = acao;
    _acoes[txt] = acao;
    for (QGraphicsItem* filho : txt->childItems()) _acoes[filho] = acao;
    return {ret, txt};
}

// Makes a text item of the plain or the layout-keeping kind, as texto_guardado_ says. An item with
// a parent enters the scene through it and is deleted with it; one without a parent is added to
// the scene, which then owns it.
QGraphicsSimpleTextItem* CanvasListaBase::_novo_texto(const QString& texto, const QFont& fonte, QGraphicsItem* pai)
{
    if (!texto_guardado_) {
        if (pai) {
            auto* item = new QGraphicsSimpleTextItem(texto, pai);
            item->setFont(fonte);
            return item;
        }
        return cena_->addSimpleText(texto, fonte);
    }
    auto* item = new TextoGuardadoEntrePinturas(texto, pai);
    item->setFont(fonte);
    if (!pai) cena_->addItem(item);
    return item;
}

// An implementation draws into the emptied scene for the given width and returns the content's
// height in pixels, from which _redesenhar sets the scene and, without scrolling, the widget's
// height.
int CanvasListaBase::_desenhar_conteudo(int /*largura*/)
{
    throw std::logic_error("_desenhar_conteudo not implemented");
}

void CanvasListaBase::_redesenhar()
{
    // A redraw still waiting on the timer would only repeat this one, so it is cancelled.
    if (_after_red) {
        after_cancel(*_after_red);
        _after_red.reset();
    }
    if (!_tem_dados) return;
    const int w = vista_->viewport()->width();
    // A viewport this narrow has no usable width yet; the old content and _largura_dsn stay, so a
    // later resize can still bring the drawing.
    if (w <= 10) return;
    // Noted before drawing, because fixing the height below can cause a resize event;
    // _ao_configurar then sees the same width and arms no further redraw.
    _largura_dsn = w;
    // The hover pointer and both maps refer to items that clear() deletes, so they are emptied
    // before it.
    _hover_item = nullptr;
    _acoes.clear();
    _zonas.clear();
    cena_->clear();
    const int h = _desenhar_conteudo(w);
    if (com_scroll_) {
        // The scene is at least as tall as the viewport. Content that fits leaves the scroll bar
        // without a range, which is how _rolar knows there is nothing to scroll.
        cena_->setSceneRect(0, 0, w, std::max(h, vista_->viewport()->height()));
    } else {
        cena_->setSceneRect(0, 0, w, h);
        vista_->setFixedHeight(h);
        setFixedHeight(h);  // the list is as tall as its content inside an outer frame
    }
}

void CanvasListaBase::_ao_configurar(int largura)
{
    // Differences of up to 2 pixels from the last drawn width are ignored: after drawing at 800, a
    // width of 802 keeps the drawing and 803 redraws it.
    if (!_tem_dados || std::abs(largura - _largura_dsn) <= 2) return;
    // Each new width restarts the 60 ms wait, so dragging a window edge ends in one redraw instead
    // of one per event.
    if (_after_red) after_cancel(*_after_red);
    _after_red = after(this, 60, [this] {
        // The timer has already fired, so its id is forgotten before _redesenhar looks for one to
        // cancel.
        _after_red.reset();
        _redesenhar();
    });
}

QGraphicsItem* CanvasListaBase::_item_em(const QPoint& pos_vista) const { return vista_->itemAt(pos_vista); }

// Asks for the pointer's position now instead of relying on the last move event. Null when the
// pointer is outside the viewport or over empty space.
QGraphicsItem* CanvasListaBase::_item_atual() const
{
    const QPoint p = vista_->viewport()->mapFromGlobal(QCursor::pos());
    if (!vista_->viewport()->rect().contains(p)) return nullptr;
    return _item_em(p);
}

void CanvasListaBase::_ao_clicar(const QPoint& pos_vista)
{
    QGraphicsItem* item = _item_em(pos_vista);
    if (!item) return;
    if (auto it = _acoes.find(item); it != _acoes.end()) {
        auto cb = it->second.cb;  // the callback may redraw and empty the map
        if (cb) executar_protegido(cb);
        return;
    }
    if (auto it = _zonas.find(item); it != _zonas.end()) {
        // Copied for the same reason as above: a redraw inside the callback would destroy the
        // function while it runs.
        auto cb = it->second;
        if (cb) executar_protegido(cb);
    }
}

// Gives the hovered item its normal colour back. _hover_item may also be an item without an
// action, such as a zone, and then nothing is recoloured.
void CanvasListaBase::_restaurar_hover()
{
    if (!_hover_item) return;
    if (auto it = _acoes.find(_hover_item); it != _acoes.end() && it->second.alvo)
        it->second.alvo->setBrush(it->second.normal);
}

void CanvasListaBase::_ao_mover(const QPoint& pos_vista)
{
    QGraphicsItem* item = _item_em(pos_vista);
    if (item == _hover_item) return;
    // The old item is restored before the new one is coloured. Two items of one button share a
    // target, and the other order would leave it in its normal colour.
    _restaurar_hover();
    _hover_item = item;
    if (auto it = _acoes.find(item); item && it != _acoes.end()) {
        if (it->second.alvo) it->second.alvo->setBrush(it->second.hover);
        vista_->viewport()->setCursor(Qt::PointingHandCursor);
    } else if (item && _zonas.count(item)) {
        vista_->viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        vista_->viewport()->unsetCursor();
    }
}

void CanvasListaBase::_ao_sair()
{
    _restaurar_hover();
    _hover_item = nullptr;
    vista_->viewport()->unsetCursor();
}

// One wheel notch is 120 units and moves four steps, with the sign turned because a positive delta
// means up: 120 gives -4, -240 gives 8. The division drops the remainder, so a delta of 60 gives
// 0.
int CanvasListaBase::passos_roda(int delta) { return -(delta / 120) * 4; }

bool CanvasListaBase::_rolar(int delta)
{
    QScrollBar* barra = vista_->verticalScrollBar();
    // False tells wheelEvent to pass the turn to the frame around the list. At either end of a
    // scrollable list the result is still true, so the outer frame does not start moving there.
    if (barra->maximum() <= barra->minimum()) return false;
    const int passos = passos_roda(delta);
    if (passos == 0) return false;
    barra->setValue(barra->value() + passos * _px(26));
    return true;
}

}  // namespace veltramond::telas::comum::utils

#include "moc_widgets_canvas_lista.cpp"
