#include "telas/janela/acima_de_tudo.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "telas/comum/utils.h"

#if defined(VT_COM_XCB)
#include <xcb/xcb.h>
#endif

namespace veltramond::telas::janela {

namespace {

// Menus, tooltips and the like already bypass the window manager and take
// the keyboard (or not) as the toolkit decides.
bool passageira(const QWidget* w)
{
    const Qt::WindowType tipo = w->windowType();
    return tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::Desktop;
}

// The keyboard to `w`, a window on screen (raised first when `elevar`). The
// toolkit asks for it with the time of the last input it saw, which the
// server refuses once the focus has moved since then: a box that closed
// sent it back to the root. No window manager sets it for a window it does
// not manage, so it is asked for here without a time.
void dar_teclado(QWidget* w, bool elevar = true)
{
    if (elevar) w->raise();
#if defined(VT_COM_XCB) && QT_CONFIG(xcb)
    // Only on the X server itself (the offscreen platform answers too, with no connection).
    auto* x11 = QGuiApplication::platformName() == QStringLiteral("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr && w->isVisible() && w->windowHandle() != nullptr &&
        w->windowHandle()->handle() != nullptr) {
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(w->winId()),
                            XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
        return;
    }
#endif
    w->activateWindow();
}

}  // namespace

AcimaDeTudo::AcimaDeTudo(QWidget* janela) : QObject(janela), janela_(janela)
{
    qApp->installEventFilter(this);
    // The keyboard went to another program's window (one that took it when
    // it opened, another copy of the program on the same screen): it is let
    // go, so that keys reach that window, and taken again when the main
    // window has the keyboard back (a click on it gives it).
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
        if (estado != Qt::ApplicationActive && janela_ && janela_->windowHandle())
            janela_->windowHandle()->setKeyboardGrabEnabled(false);
    });
}

Qt::WindowFlags AcimaDeTudo::flags_tela_cheia()
{
    return Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
}

void AcimaDeTudo::ligar(bool ligado)
{
    ligado_ = ligado;
    cedendo_ = false;
    if (!ligado && janela_ && janela_->windowHandle()) janela_->windowHandle()->setKeyboardGrabEnabled(false);
}

void AcimaDeTudo::ceder(bool ceder)
{
    if (!ligado_ || !janela_) return;
    cedendo_ = ceder;
    if (ceder) {
        if (QWindow* w = janela_->windowHandle()) w->setKeyboardGrabEnabled(false);
        janela_->lower();
        return;
    }
    if (!janela_->isVisible()) return;
    janela_->raise();
    comum::utils::dialogos_acima(janela_);
    devolver();
}

void AcimaDeTudo::tomar_teclado()
{
    if (!ativo()) return;
    // Refused while another program holds it (a menu of the window manager
    // that was open): taken again at the next activation.
    if (QWindow* w = janela_->windowHandle()) w->setKeyboardGrabEnabled(true);
}

void AcimaDeTudo::caixa_mostrada(QWidget* w)
{
    if (!passageira(w)) {
        if (QWindow* wh = w->windowHandle(); wh && !wh->flags().testFlag(Qt::X11BypassWindowManagerHint)) {
            // Before it is mapped: the show event comes first. The widget keeps
            // the same record, so that a later change of its flags keeps it.
            const Qt::WindowFlags f = w->windowFlags() | Qt::X11BypassWindowManagerHint;
            w->overrideWindowFlags(f);
            wh->setFlags(wh->flags() | Qt::X11BypassWindowManagerHint);
        }
        // A box with no owner belongs to the main window all the same.
        if (QWindow* wh = w->windowHandle(); wh && wh->transientParent() == nullptr && janela_->windowHandle())
            wh->setTransientParent(janela_->windowHandle());
        w->raise();
        w->activateWindow();  // held back by the toolkit until the window is mapped
    } else {
        w->raise();
    }
    // Once mapped, and after whatever the show itself raises.
    QPointer<QWidget> p(w);
    QTimer::singleShot(0, this, [this, p] {
        if (!p || !p->isVisible() || !ativo()) return;
        if (passageira(p)) {
            p->raise();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != p.data() && modal->isVisible()) {
            // A modal box opened later stays above this one.
            p->raise();
            dar_teclado(modal);
            return;
        }
        dar_teclado(p);
    });
}

void AcimaDeTudo::devolver()
{
    if (!ativo()) return;
    tomar_teclado();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        dar_teclado(modal);
        return;
    }
    QWidget* ativa = QApplication::activeWindow();
    if (ativa != nullptr && ativa->isVisible() && ativa != janela_.data()) return;
    dar_teclado(janela_, false);
}

bool AcimaDeTudo::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type tipo = e->type();
    if (tipo != QEvent::Show && tipo != QEvent::Hide && tipo != QEvent::MouseButtonPress &&
        tipo != QEvent::WindowActivate)
        return false;
    if (!ligado_ || cedendo_ || !janela_ || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    switch (tipo) {
        case QEvent::Show:
            if (!w->isWindow()) return false;
            if (w == janela_.data()) {
                QTimer::singleShot(0, this, [this] {
                    if (!ativo()) return;
                    janela_->raise();
                    comum::utils::dialogos_acima(janela_);
                    devolver();
                });
            } else if (janela_->isVisible()) {
                caixa_mostrada(w);
            }
            return false;
        case QEvent::Hide:
            if (!w->isWindow() || w == janela_.data() || devolucao_pendente_) return false;
            devolucao_pendente_ = true;
            QTimer::singleShot(0, this, [this] {
                devolucao_pendente_ = false;
                devolver();
            });
            return false;
        case QEvent::WindowActivate:
            if (w == janela_.data()) tomar_teclado();
            return false;
        case QEvent::MouseButtonPress: {
            // The window manager gives no keyboard to a window it does not
            // manage, and the toolkit gives none on a click there either.
            QWidget* janela = w->window();
            if (janela != QApplication::activeWindow() && !passageira(janela) && janela->isVisible() &&
                (janela == janela_.data() || janela->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)))
                dar_teclado(janela, false);
            return false;
        }
        default:
            return false;
    }
}

}  // namespace veltramond::telas::janela
