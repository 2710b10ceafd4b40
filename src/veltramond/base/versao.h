#pragma once

namespace veltramond::versao {
inline constexpr const char* VERSION = "2.1.4";
}
