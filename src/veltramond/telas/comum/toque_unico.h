#pragma once
// One press per intent on the buttons that move the user on or turn a state
// over. The second press of a double click lands where the first one's
// result now shows: the next screen's button in the same place, or the same
// button with its state just turned. A press that arrives less than the
// double-click interval after the button came into view (or, for a switch,
// after its last click) belongs to the press before it and is not taken.

class QAbstractButton;

namespace veltramond::telas::comum::toque_unico {

enum class Tipo {
    avanca,   // moves on: a press right after the button came into view is not taken
    alterna,  // also turns a state: a press right after its own click is not taken either
};

// Guards `botao` for as long as it lives. Keys (Space, Enter) are not
// touched: only presses of the pointer come in pairs by accident.
void proteger(QAbstractButton* botao, Tipo tipo = Tipo::avanca);

}  // namespace veltramond::telas::comum::toque_unico
