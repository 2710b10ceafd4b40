#pragma once
// The one-time notice, per staff profile and machine, that session data can
// be kept in the cloud, whether it is on, and that the Responsible Professor
// decides it.

#include <string>

class QWidget;

namespace veltramond {
class VeltramondApp;
}

namespace veltramond::telas::configuracoes::aviso_sync {

std::string _flag(const std::string& perfil);
bool ja_mostrado(const std::string& perfil);
void _marcar(const std::string& perfil);
// Shows the notice when it is due and returns at once; the notice window
// (or nullptr when none was due).
QWidget* mostrar(VeltramondApp* app, const std::string& perfil);

}  // namespace veltramond::telas::configuracoes::aviso_sync
