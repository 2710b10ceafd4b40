#pragma once
// Notices that start-up and login raise on their own (a factory password, a
// machine without its key, the one-time cloud-data notice) come one at a
// time: each opens only after the one before it has closed, so the notice on
// top is always the one that takes the clicks.

#include <functional>

class QWidget;

namespace veltramond::telas::comum::fila_avisos {

// Adds a notice to the queue of `janela`'s top-level window. `abrir` shows it
// (or has it show itself a moment later) and returns the dialog; the next
// notice waits until that dialog is hidden or destroyed, or, when it was to
// show later, until 3 s pass without it showing (on the screens' timers,
// utils::after); once it shows it holds the queue until it is hidden or gone,
// however long that is. `abrir` may also return nullptr: it had nothing to
// show, or ran its own modal loop and is done. Notices open from the event
// loop, never inside this call.
void enfileirar(QWidget* janela, std::function<QWidget*()> abrir);

// Whether `aviso` has been built and never shown nor hidden: a notice that
// shows itself on a timer, as `abrir` may return it.
bool vai_aparecer(const QWidget* aviso);

// Notices waiting plus the one showing (tests, diagnostics).
int pendentes(QWidget* janela);

}  // namespace veltramond::telas::comum::fila_avisos
