#include "telas/comum/foco_de_volta.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace veltramond::telas::comum::foco_de_volta {

namespace {

bool janela_que_devolve(const QWidget* w)
{
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;  // menus and tips never had the keyboard of their own
    default: return true;
    }
}

bool mostrando(const QWidget* w) { return w && w->isVisible() && !w->isMinimized(); }

class Vigia : public QObject {
public:
    explicit Vigia(QWidget* principal) : QObject(principal), principal_(principal) {}

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (!obj->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(obj);
        if (ev->type() == QEvent::WindowActivate && w->isWindow()) ultima_ativa_ = w;
        if (ev->type() == QEvent::Show && janela_que_devolve(w) && w != principal_) {
            ultima_mostrada_ = w;
            ++mostradas_;
        }
        if (ev->type() != QEvent::Hide) return false;
        // Only the window that had the keyboard hands it on (the toolkit
        // counts no window active any more by the time it hides); any other
        // window closing leaves the keyboard where it is.
        if (!janela_que_devolve(w) || w == principal_) return false;
        QWidget* ativa_agora = QApplication::activeWindow();
        if (ativa_agora != w && !(ativa_agora == nullptr && ultima_ativa_ == w)) return false;
        QPointer<QWidget> fechada = w;
        QPointer<QWidget> principal = principal_;
        const unsigned mostradas = mostradas_;
        // Once the hide has run its course (a notice queued behind this one may be showing by then).
        QTimer::singleShot(0, this, [this, fechada, principal, mostradas] {
            if (fechada && mostrando(fechada)) return;  // shown again
            // A window that came up since (the next notice) is the one the user meets.
            QWidget* d = mostradas != mostradas_ && mostrando(ultima_mostrada_) ? ultima_mostrada_.data()
                                                                                : destino(fechada, principal);
            if (!d) return;
            // Another window that took the keyboard meanwhile keeps it. The
            // one to return to is asked again even when the toolkit already
            // counts it active: the system may have left the keyboard nowhere.
            QWidget* ativa = QApplication::activeWindow();
            if (ativa && ativa != fechada && ativa != d && mostrando(ativa)) return;
            d->activateWindow();
        });
        return false;
    }

private:
    QPointer<QWidget> principal_;
    QPointer<QWidget> ultima_ativa_;
    QPointer<QWidget> ultima_mostrada_;
    unsigned mostradas_ = 0;
};

}  // namespace

QWidget* destino(const QWidget* fechada, QWidget* principal)
{
    if (QWidget* modal = QApplication::activeModalWidget(); mostrando(modal) && modal != fechada) return modal;
    for (QWidget* dono = fechada ? fechada->parentWidget() : nullptr; dono; dono = dono->parentWidget()) {
        QWidget* janela = dono->window();
        if (mostrando(janela)) return janela;
        dono = janela;
    }
    return mostrando(principal) ? principal : nullptr;
}

void instalar(QWidget* principal)
{
    if (!principal || !qApp) return;
    qApp->installEventFilter(new Vigia(principal));
}

}  // namespace veltramond::telas::comum::foco_de_volta
