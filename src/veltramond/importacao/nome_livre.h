#pragma once
// Free names in a folder and a move that never replaces a file: how a file
// from outside takes its place in one of the program's folders.

#include <filesystem>
#include <string>
#include <utility>

namespace veltramond::importacao {

// "gato.jpg" → {"gato", ".jpg"}; leading dots never start an extension.
std::pair<std::string, std::string> base_ext(const std::string& nome);
// Anything (a file, a folder, a link, a dangling one too) has `nome` in `pasta`.
bool nome_ocupado(const std::filesystem::path& pasta, const std::string& nome);
// base_1.ext, base_2.ext, … the first free one in `pasta`.
std::string nome_numerado(const std::filesystem::path& pasta, const std::string& nome);

// Renames `de` to `para` only when `para` does not exist (atomic on Linux).
// false with the failure's translated text otherwise (the system's words go
// to the log); `ocupado` tells that the name was taken.
bool mover_sem_substituir(const std::filesystem::path& de, const std::filesystem::path& para,
                          std::string* erro = nullptr, bool* ocupado = nullptr);

}  // namespace veltramond::importacao
