/*
 * Holds the program's version text as one compile-time constant.
 */
#pragma once

namespace veltramond::base::versao {
inline constexpr const char* VERSION = "2.1.4";
}
