#pragma once
// The program's own fonts, registered for this process only, and "Inter" as
// the family of every font that names none.

#include <filesystem>

namespace veltramond::telas::janela {

inline constexpr const char* FAMILIA_PADRAO = "Inter";

// Registers every .ttf / .otf file (any case) of `pasta`; how many were taken.
int _carregar_fontes(const std::filesystem::path& pasta);
// Makes "Inter" the application's default family.
void _aplicar_fonte_padrao();

}  // namespace veltramond::telas::janela
