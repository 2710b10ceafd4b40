#pragma once
// Left-button presses of the selection screen's labels and cards handed to
// callbacks. A press taken here never reaches the widget, nor the card below.

#include <functional>

class QWidget;

namespace veltramond::telas::selecao {

// Every left press of `w` runs `cb`.
void ao_clicar(QWidget* w, std::function<void()> cb);

// A left press of `w` that can be disarmed and armed again: presses are
// always taken, so that one never falls through to the card, and act only
// while armed. The action may disarm it.
void armar_clique(QWidget* w, std::function<void()> acao);
void desarmar_clique(QWidget* w);

}  // namespace veltramond::telas::selecao
