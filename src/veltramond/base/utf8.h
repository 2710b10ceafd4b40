#pragma once
// Text kept as UTF-8 (JSON, files, the core's strings) as a QString.

#include <string_view>

#include <QString>

namespace veltramond::base {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace veltramond::base
