#pragma once
// Text measures and the tail of the translation key of an option stored as a
// Portuguese word.

#include <cstddef>
#include <string>
#include <string_view>

namespace veltramond::base::utils {

// Lower case, accents dropped (NFD without non-spacing marks), every run of
// characters outside a-z and 0-9 made one "_", "_" stripped at both ends:
// "Só texto" -> "so_texto", "ÇÃO" -> "cao".
std::string _normalizar_chave(std::string_view chave);

// Characters (code points) of a UTF-8 text, as the user counts them: "ção"
// is three, "—" one.
std::size_t caracteres_utf8(std::string_view s);

}  // namespace veltramond::base::utils
