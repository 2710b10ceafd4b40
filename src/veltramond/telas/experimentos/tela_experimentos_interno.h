#pragma once
// Shared by the source files of the Experiments screen and its dialogs only.

#include <string>

#include <QString>

namespace veltramond::telas::experimentos::interno {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace veltramond::telas::experimentos::interno
