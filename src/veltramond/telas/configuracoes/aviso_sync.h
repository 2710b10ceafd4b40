#pragma once
// The one-time notice, per data folder, that session data can be kept in the
// cloud, whether it is on, and that the Responsible Professor decides it. The
// folder's settings keep one key per staff profile, set for the profile that
// saw it; any of them set means the notice was shown.

#include <string>

#include <nlohmann/json.hpp>

class QWidget;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::configuracoes::aviso_sync {

std::string _flag(const std::string& perfil);
// Whether the notice was shown in this data folder (to any staff profile).
bool ja_mostrado(const std::string& perfil);
void _marcar(const std::string& perfil);
// Shows the notice when it is due and returns at once; the notice window
// (or nullptr when none was due).
QWidget* mostrar(comum::AppTelas* app, const std::string& perfil);
// Whether the session's membership names an institution (its name, key
// fingerprint or campus); a machine without one works alone.
bool com_instituicao(const nlohmann::ordered_json& vinculo);

}  // namespace veltramond::telas::configuracoes::aviso_sync
