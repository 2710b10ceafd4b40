#pragma once
// Shared by the source files of the Experiments screen and its dialogs only.

#include <functional>
#include <string>

#include <QString>

namespace veltramond::telas::experimentos::interno {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// Runs `f` on a worker of the lowest priority: freeing what a screen let go
// of is nobody's wait, and on a busy core it must yield to the interface thread.
void descartar_em_segundo_plano(std::function<void()> f);

// Writes a line to the program's log on a worker, after the lines asked for before it.
void registrar(std::string nivel, std::string msg) noexcept;

}  // namespace veltramond::telas::experimentos::interno
