#pragma once
// Folders outside the program's own into which it writes files through a
// temporary file (session results, downloaded results, copies, exports).
// They are remembered so that the start-up clean-up can remove what a write
// cut short by a crash left there, as it does in the program's own folders.

#include <cstddef>
#include <filesystem>
#include <vector>

namespace veltramond::base::pastas_escritas {

// How many folders are remembered; the least recently added go first.
inline constexpr std::size_t MAXIMO = 32;

// Adds `pasta` (made absolute) to the list, unless it is there already.
// Best effort: never throws, and a failure only means one folder fewer to
// clean at the next start.
void lembrar(const std::filesystem::path& pasta) noexcept;

// The remembered folders, oldest first; empty when none or unreadable.
std::vector<std::filesystem::path> lembradas();

// PASTA_LOCAL/pastas_escritas.json: a JSON list of UTF-8 paths.
std::filesystem::path _arquivo();

}  // namespace veltramond::base::pastas_escritas
