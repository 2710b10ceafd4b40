#pragma once
// The one log writer of the program: veltramond.log in PASTA_LOG, last 500 lines.

#include <string_view>

namespace veltramond::base {

// Appends one entry "<time> [<nivel>] <msg>". Any thread; never throws.
void _log_arquivo(std::string_view nivel, std::string_view msg) noexcept;

}  // namespace veltramond::base
