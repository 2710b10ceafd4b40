#include "telas/comum/widgets_scroll.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "base/cores.h"
#include "telas/comum/estilo.h"

using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::comum::utils {

namespace {
// The scrolled content in an opaque colour: it fills itself and says it
// covers its rectangle, so the viewport and every panel beneath are not
// filled again under it at each repaint (a background from a style sheet
// does not say so).
class ConteudoOpaco : public QWidget {
public:
    explicit ConteudoOpaco(QColor fundo) : fundo_(fundo) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* e) override { QPainter(this).fillRect(e->rect(), fundo_); }

private:
    QColor fundo_;
};
}  // namespace

CTkScrollRapido::CTkScrollRapido(QWidget* parent, const QString& fg_color) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QColor fundo = base::cores::qcor(fg_color.toStdString());
    conteudo_ = fundo.alpha() == 255 ? new ConteudoOpaco(fundo) : new QWidget;
    conteudo_->setObjectName(QStringLiteral("conteudo_scroll"));
    auto* lay = new QVBoxLayout(conteudo_);
    lay->setContentsMargins(0, 0, 0, 0);
    const QString cor = fundo.alpha() == 0 ? QStringLiteral("transparent") : fundo.name();
    // Matched by a property of the viewport alone: a sheet without a selector
    // would reach every widget of the content and be matched again for each.
    viewport()->setProperty("fundo_rolagem", true);
    viewport()->setStyleSheet(QStringLiteral("QWidget[fundo_rolagem=\"true\"] { background: %1; }").arg(cor));
    conteudo_->setStyleSheet(QStringLiteral("QWidget#conteudo_scroll { background: %1; }").arg(cor));
    setWidget(conteudo_);
    // Scroll bar in the dark theme's colours.
    setStyleSheet(
        folha("QScrollBar:vertical { background: transparent; width: 16px; margin: 2px; }"
              "QScrollBar::handle:vertical { background: @barra; border-radius: 6px; min-height: 24px; }"
              "QScrollBar::handle:vertical:hover { background: @barra_sob_ponteiro; }"
              "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; width: 0px; }"
              "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
              "QScrollBar:horizontal { background: transparent; height: 16px; margin: 2px; }"
              "QScrollBar::handle:horizontal { background: @barra; border-radius: 6px; min-width: 24px; }"));
}

int CTkScrollRapido::passo_roda(int delta) { return -(delta / 6) * MULTIPLICADOR; }

bool CTkScrollRapido::rolar(int delta, bool horizontal)
{
    QScrollBar* barra = horizontal ? horizontalScrollBar() : verticalScrollBar();
    if (barra->maximum() <= barra->minimum()) return false;  // everything already visible
    barra->setValue(barra->value() + passo_roda(delta));
    return true;
}

void CTkScrollRapido::wheelEvent(QWheelEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const QPoint a = e->angleDelta();
    // Some platforms already turn Shift+wheel into a horizontal delta.
    const int delta = a.y() != 0 ? a.y() : a.x();
    // Content that fits does not move; an outer frame may take the turn.
    if (rolar(delta, shift || (a.y() == 0 && a.x() != 0)))
        e->accept();
    else
        e->ignore();
}

}  // namespace veltramond::telas::comum::utils

#include "moc_widgets_scroll.cpp"
