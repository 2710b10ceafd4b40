/*
 * Shows a delayed text hint by filtering the pointer events of a widget and its children. A
 * `Dica`, owned by the widget, books a timer on Enter and opens a label when it fires. Leave or a
 * press cancels both through one path, which first checks whether the pointer is still inside.
 * Timer and label are shared by the whole subtree, so one hint at most is open per attachment.
 */
#include "telas/experimentos/tooltip.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "telas/comum/utils.h"
#include "telas/comum/estilo.h"

using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::experimentos {

bool _dentro_do_retangulo(const QRect& r, const QPoint& p)
{
    // With x = 10 and width = 5, x positions 10 to 14 are inside and 15 is not.
    return r.x() <= p.x() && p.x() < r.x() + r.width() && r.y() <= p.y() && p.y() < r.y() + r.height();
}

namespace {

// The state of one attachment, shared by its handlers only.
class Dica : public QObject {
public:
    Dica(QWidget* widget, const QString& texto) : QObject(widget), widget_(widget), texto_(texto) { _bind(widget); }

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::Enter: _agendar(); break;
        case QEvent::Leave: _cancelar(true); break;
        case QEvent::MouseButtonPress: _cancelar(false); break;
        default: break;
        }
        return false;  // the widget's own handling goes on
    }

private:
    void _bind(QWidget* w)
    {
        w->installEventFilter(this);
        for (QObject* filho : w->children())
            if (filho->isWidgetType()) _bind(static_cast<QWidget*>(filho));
    }
    void _agendar()
    {
        // Entering a child while a hint is pending or open changes nothing, so the delay is not
        // restarted.
        if (job_ != 0 || tip_) return;
        QPointer<Dica> eu(this);
        job_ = comum::utils::after(this, 700, [eu] {
            if (eu) eu->_exibir();
        });
    }
    void _exibir()
    {
        // The timer has fired, so its id is cleared first; otherwise `_agendar` would refuse every
        // later Enter until a cancel.
        job_ = 0;
        if (tip_) return;
        const QPoint p = QCursor::pos();
        auto* tip = new QLabel(texto_, widget_, Qt::ToolTip | Qt::FramelessWindowHint);
        tip->setTextFormat(Qt::PlainText);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        tip->setFont(f);
        tip->setAlignment(Qt::AlignLeft);
        tip->setStyleSheet(
            folha("QLabel{background:@dica_fundo;color:@dica_texto;border:1px solid @dica_texto;padding:6px 8px;}"));
        tip->adjustSize();
        tip->move(p.x() + 14, p.y() + 18);
        tip->show();
        tip_ = tip;
    }
    void _cancelar(bool com_teste)
    {
        // Only Leave makes this test; a press closes the hint even with the pointer inside.
        if (com_teste && widget_) {
            const QRect r(widget_->mapToGlobal(QPoint(0, 0)), widget_->size());
            if (_dentro_do_retangulo(r, QCursor::pos())) return;  // moved onto a descendant
        }
        if (job_ != 0) comum::utils::after_cancel(job_);
        job_ = 0;
        if (tip_) tip_->deleteLater();
        tip_ = nullptr;
    }

    QPointer<QWidget> widget_;
    QString texto_;
    comum::utils::IdAfter job_ = 0;
    QPointer<QLabel> tip_;
};

}  // namespace

void _attach_tooltip(QWidget* widget, const QString& texto)
{
    if (widget != nullptr) new Dica(widget, texto);
}

}  // namespace veltramond::telas::experimentos
