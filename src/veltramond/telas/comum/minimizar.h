#pragma once
// Minimizing a top-level window and nothing more: its full-screen or
// maximized state stays as the window system keeps it, and brought back it
// is in that state again. On X11 the toolkit minimizes by taking the old
// state off, asking for the minimize and putting the state back on, three
// requests the window manager answers one by one: the window passed through
// an ordinary window on the way, and Openbox sometimes brought it back at
// once. There the window manager is asked only to minimize it (the ICCCM
// request), as its own minimize button does.

class QWidget;

namespace veltramond::telas::comum::minimizar {

void minimizar(QWidget* janela);

}  // namespace veltramond::telas::comum::minimizar
