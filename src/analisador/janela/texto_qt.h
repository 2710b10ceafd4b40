// The core's UTF-8 text as the widgets' QString, shared by the window's parts.
#pragma once

#include <QString>

#include <string>

namespace analisador::janela {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace analisador::janela
