#pragma once
// Tail of the translation key of an option stored as a Portuguese word.

#include <string>
#include <string_view>

namespace veltramond::telas::utils {

// Lower case, accents dropped (NFD without non-spacing marks), every run of
// characters outside a-z and 0-9 made one "_", "_" stripped at both ends:
// "Só texto" -> "so_texto", "ÇÃO" -> "cao".
std::string _normalizar_chave(std::string_view chave);

}  // namespace veltramond::telas::utils
