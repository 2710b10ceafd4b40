#pragma once
// When one of the program's windows closes, the keyboard goes back to a
// window that is still up. A window manager does that by itself; with none
// (a lab kiosk session, a bare X server) the system leaves the keyboard on
// no window at all, and every key the user types next is lost until a click
// lands somewhere.

class QWidget;

namespace veltramond::telas::comum::foco_de_volta {

// Watches the application's windows; `principal` is the window the keyboard
// falls back to. Installed once, for the life of the application.
void instalar(QWidget* principal);

// The window that should have the keyboard once `fechada` is gone: a modal
// window still showing, else the window of `fechada`'s owner, else
// `principal`; none when none of them is showing.
QWidget* destino(const QWidget* fechada, QWidget* principal);

}  // namespace veltramond::telas::comum::foco_de_volta
