#pragma once
// Damaged files are set aside, never dropped: a file that a store cannot
// read (or can read only in part) is moved to "<file>.corrompido-<seconds>.
// <microseconds>-<pid>" beside itself before anything is written over it, so
// that what it still holds can be recovered by hand.

#include <chrono>
#include <filesystem>
#include <functional>

namespace veltramond::base::de_lado {

// The name a file set aside now would get (it does not exist yet).
std::filesystem::path nome_de_lado(const std::filesystem::path& caminho);

// Moves `caminho` aside. True when nothing is left at `caminho` afterwards
// (moved, or nothing was there); false when the file is still there, and a
// writer must then not replace it. An earlier copy is never replaced. When
// moved, `destino` (if given) gets the copy's name. Never throws.
bool por_de_lado(const std::filesystem::path& caminho, std::filesystem::path* destino = nullptr) noexcept;

// Copies `caminho` aside and leaves it in place (for a file whose readable
// part stays in use), keeping its permissions. True when the copy exists.
// Never throws.
bool copiar_de_lado(const std::filesystem::path& caminho) noexcept;

// Tests only: while set, nothing can be set aside (both answer false and
// leave the file where it is), as when the folder refuses the rename.
void _simular_falha(bool falhar) noexcept;

// Tests only: the clock whose time stamps the names (empty: the system's).
void _definir_relogio_para_testes(std::function<std::chrono::system_clock::time_point()> relogio);

}  // namespace veltramond::base::de_lado
