/*
 * Minimizes a visible window, by a message to the window manager on X11 and through the toolkit's
 * window state elsewhere. The message path reports whether it could send, and the toolkit path
 * runs only when it could not.
 */
#include "telas/comum/minimizar.h"

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

namespace veltramond::telas::comum::minimizar {

namespace {

// The ICCCM's WM_CHANGE_STATE request to IconicState, sent to the root
// window. False where it cannot be sent (another window system).
bool iconificar_x11(QWidget* janela)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    // Checked before winId() below, which would otherwise create a native window as a side effect.
    if (c == nullptr || janela->windowHandle() == nullptr) return false;
    static constexpr char nome[] = "WM_CHANGE_STATE";
    // The length is 15, without the closing NUL. The 0 lets the server create the atom if it
    // doesn't exist yet.
    xcb_intern_atom_reply_t* atomo = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof nome - 1, nome), nullptr);
    if (atomo == nullptr) return false;
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(janela->winId());
    ev.type = atomo->atom;
    ev.data.data32[0] = 3;  // IconicState
    std::free(atomo);
    // The window manager holds the redirect on the root window, so these masks bring the message
    // to it.
    xcb_send_event(c, 0, raiz, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    return true;
}

}  // namespace

void minimizar(QWidget* janela)
{
    if (janela == nullptr || !janela->isVisible() || janela->isMinimized()) return;
    if (!iconificar_x11(janela)) janela->setWindowState(janela->windowState() | Qt::WindowMinimized);
}

}  // namespace veltramond::telas::comum::minimizar
