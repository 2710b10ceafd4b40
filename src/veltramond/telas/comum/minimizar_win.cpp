/*
 * Adds the minimized flag to a visible window's state, keeping its maximized or full-screen flags
 * as they are.
 */
#include "telas/comum/minimizar.h"

#include <QWidget>

namespace veltramond::telas::comum::minimizar {

void minimizar(QWidget* janela)
{
    if (janela == nullptr || !janela->isVisible() || janela->isMinimized()) return;
    janela->setWindowState(janela->windowState() | Qt::WindowMinimized);
}

}  // namespace veltramond::telas::comum::minimizar
