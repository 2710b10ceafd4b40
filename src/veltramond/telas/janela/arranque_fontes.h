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

// Reads the system's font configuration (what the toolkit reads on the first
// font it resolves or registers), where the toolkit takes it from a library
// this call can reach; nothing elsewhere. Needs no toolkit object: main runs
// it on a thread of its own while the toolkit connects to the display, so
// that the main thread finds it read. Safe beside the toolkit's own reading.
void ler_configuracao_de_fontes();

}  // namespace veltramond::telas::janela
