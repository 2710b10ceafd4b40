#include "janela/lista_linhas.h"

#include "janela/estilo.h"
#include "janela/idiomas.h"
#include "janela/texto_qt.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace analisador::janela {

namespace {

// A row as the window's left-aligned buttons look: 6 px rounded fill, the
// hover fill under the pointer, 8 px of padding before the text.
class DelegadoLinha : public QStyledItemDelegate {
public:
    explicit DelegadoLinha(ListaLinhas* vista) : QStyledItemDelegate(vista), vista_(vista) {}

    void paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const override
    {
        const bool sobre = op.state & QStyle::State_MouseOver;
        const QColor fundo =
            i.data(sobre ? static_cast<int>(ModeloLinhas::PapelCorHover) : static_cast<int>(Qt::BackgroundRole))
                .value<QColor>();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(fundo);
        p->drawRoundedRect(QRectF(op.rect), 6, 6);
        if ((op.state & QStyle::State_HasFocus) && vista_->hasFocus() && vista_->pelo_teclado()) {
            // The keyboard's row: a thin ring inside the fill (a click shows none, as on a button).
            p->setPen(QPen(cor_tk(COR_TEXTO_BOTAO), 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(op.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        QFont letra = op.font;
        letra.setItalic(i.data(ModeloLinhas::PapelSemLeitura).toBool());
        p->setFont(letra);
        p->setPen(i.data(Qt::ForegroundRole).value<QColor>());
        p->drawText(op.rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    i.data(Qt::DisplayRole).toString());
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Rows fill the list's width, as the buttons did.
        return {std::max(0, vista_->viewport()->width() - 2 * ListaLinhas::MARGEM), ListaLinhas::ALTURA_LINHA};
    }

private:
    ListaLinhas* vista_;
};

}  // namespace

ModeloLinhas::ModeloLinhas(QString prefixo, QString cor, QString cor_sel, QString hover, QObject* pai)
    : QAbstractListModel(pai), prefixo_(std::move(prefixo)), cor_(std::move(cor)), cor_sel_(std::move(cor_sel)),
      hover_(std::move(hover))
{}

void ModeloLinhas::mostrar(const std::vector<EntradaLista>* entradas, const std::string& selecionado)
{
    beginResetModel();
    entradas_ = entradas;
    linhas_ = entradas ? static_cast<int>(entradas->size()) : 0;
    selecionado_ = selecionado;
    endResetModel();
}

void ModeloLinhas::marcar(const std::string& caminho)
{
    selecionado_ = caminho;
    if (linhas_ > 0) emit dataChanged(index(0), index(linhas_ - 1), {Qt::BackgroundRole});
}

int ModeloLinhas::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : linhas_; }

QVariant ModeloLinhas::data(const QModelIndex& indice, int papel) const
{
    // The rows shown are those of the last `mostrar`; the caller's list may
    // have changed since, until it shows it again.
    if (!entradas_ || !indice.isValid() || indice.row() >= linhas_ ||
        static_cast<std::size_t>(indice.row()) >= entradas_->size())
        return {};
    const EntradaLista& e = (*entradas_)[static_cast<std::size_t>(indice.row())];
    switch (papel) {
    case Qt::DisplayRole: return prefixo_ + q(rotulo_linha(e.nome));
    case Qt::BackgroundRole: return cor_tk(!cor_sel_.isEmpty() && e.caminho == selecionado_ ? cor_sel_ : cor_);
    case PapelCorHover: return cor_tk(hover_);
    case Qt::ForegroundRole: return cor_tk(e.recusa ? COR_TEXTO_RECUSADO : COR_TEXTO_BOTAO);
    case PapelSemLeitura: return e.recusa.has_value();
    case Qt::ToolTipRole:
        if (!e.recusa) return {};
        return t("analisador_janela.estado_recusado",
                 {{"arquivo", q(e.nome)},
                  {"motivo",
                   e.recusa->cifrado ? t("analisador_janela.motivo_cifrado") : texto_motivo(e.recusa->motivo)}});
    default: return {};
    }
}

ListaLinhas::ListaLinhas(ModeloLinhas* modelo, QWidget* pai) : QListView(pai), modelo_(modelo)
{
    modelo->setParent(this);
    setModel(modelo);
    setItemDelegate(new DelegadoLinha(this));
    setUniformItemSizes(true);
    setSpacing(MARGEM);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    setFont(fonte(11));
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit linha_clicada(i.row());
    });
}

void ListaLinhas::mousePressEvent(QMouseEvent* e)
{
    teclado_ = false;
    QListView::mousePressEvent(e);
}

void ListaLinhas::keyPressEvent(QKeyEvent* e)
{
    teclado_ = true;
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (currentIndex().isValid()) emit linha_clicada(currentIndex().row());
        viewport()->update();
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

void ListaLinhas::focusInEvent(QFocusEvent* e)
{
    // Tab into the list: the keyboard starts at the first row.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) {
        teclado_ = true;
        if (!currentIndex().isValid() && model()->rowCount() > 0) setCurrentIndex(model()->index(0, 0));
    }
    QListView::focusInEvent(e);
}

void ListaLinhas::resizeEvent(QResizeEvent* e)
{
    QListView::resizeEvent(e);
    // Rows follow the width at once (the scroll bar coming or going included),
    // not after the view's own delayed pass.
    if (e->size().width() != e->oldSize().width()) doItemsLayout();
}

void ListaLinhas::updateGeometries()
{
    QListView::updateGeometries();
    // The wheel moves the list as far as the window's other scrolled areas.
    verticalScrollBar()->setSingleStep(20);
}

}  // namespace analisador::janela

#include "moc_lista_linhas.cpp"
