#pragma once
// What is open over a screen, as the main window's Escape sees it. One press
// closes one layer, the top one; the screen's own Escape action runs only
// when nothing is open over it. A screen binds its action with bind_escape;
// the window hands every Escape through `escape` below.

#include <functional>

class QWidget;

namespace veltramond::telas::comum::sobrepostos {

// A box shown inside the main window over the screen (a popover, a menu, a
// card on a backdrop). While it is visible it is a layer: Escape on the window
// runs `fechar` and nothing else. An empty `fechar` holds the key: the box
// stays (it is working) and the screen is not left either. The box leaves the
// list when it is destroyed; hidden, it no longer counts.
void abrir(QWidget* caixa, std::function<void()> fechar);

// Who took an Escape.
enum class Quem { dialogo, caixa, tela };

// Escape pressed on the main window `janela`, with `da_tela` the screen's
// Escape action. The first of these takes it: a window open over `janela`
// (a modal one, or a dialog `janela` owns, or one of theirs), brought forward
// and given the key to answer by its own rules; the box opened last that is
// still visible inside `janela`; the screen. (A drop-down list or menu gets
// its Escape before the window sees it: utils::popups_levam_escape.)
Quem escape(QWidget* janela, const std::function<void()>& da_tela);

// The window open over `janela` that `escape` would give the key to, or null.
QWidget* janela_por_cima(QWidget* janela);

}  // namespace veltramond::telas::comum::sobrepostos
