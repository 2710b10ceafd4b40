#pragma once
// The set-up every centred window of the screens shares: a fixed size,
// centred on the screen, the dark background of dialogs, and taking all the
// program's input once it is up.

class QDialog;
class QString;
class QWidget;

namespace veltramond::telas::comum::utils {

// Names the window (the name is also its style sheet's selector, so the
// background stays off its children), titles it, fixes it at w x h centred on
// a screen of sw x sh, and paints it the dialogs' background.
void preparar_janela(QWidget* janela, const QString& nome, const QString& titulo, int w, int h, int sw, int sh);

// Fixes a top-level window at w x h, centred on a screen of sw x sh.
void centrar_janela(QWidget* janela, int w, int h, int sw, int sh);

// A dialog owned by `pai` with a close box, above the main window, deleted
// when closed, set up by preparar_janela.
QDialog* novo_dialogo(QWidget* pai, const QString& nome, const QString& titulo, int w, int h, int sw, int sh);

// Makes the window take every input of the program. Called before the window
// shows (Qt ignores modality set on a window already showing); `ms` later
// (once the window system has mapped it) the window is shown if still hidden,
// raised and given the keyboard.
void modal_em(QWidget* janela, int ms);
// For a window already modal: `ms` after it shows, raises it and gives it the
// keyboard.
void trazer_em(QWidget* janela, int ms);

}  // namespace veltramond::telas::comum::utils
