#pragma once
// For walks that drive the built program from outside with real X input.
// When the environment variable VELTRAMOND_SONDA_ENTRADA names a file, each
// key press or release, mouse button release and pointer move that reaches
// one of the program's windows adds a line to that file once the program has
// handled it, has run what the handling queued in turn (a few rounds deep)
// and the display has taken the drawing that followed:
//     <number> <tecla|botao|movimento> avisos=<notices showing or waiting>
//         janela=<w>x<h> tela=<w>x<h>
// with the sizes the main window and the screen in view are laid out for
// (0x0 for no screen yet).
// A walk waits for that line where nothing on the screen would tell that an
// input was handled. Without the variable nothing is installed.

class QWidget;

namespace veltramond::telas::janela::sonda_entrada {

inline constexpr const char* VARIAVEL = "VELTRAMOND_SONDA_ENTRADA";

// Installs the probe on the application when the variable asks for it.
// `janela` is the main window, whose notices the lines count.
void instalar_se_pedida(QWidget* janela);

}  // namespace veltramond::telas::janela::sonda_entrada
