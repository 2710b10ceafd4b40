#pragma once
// Atomic file writes: a reader sees the old file or the new one, never a part.

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltramond::dados::io_atomico {

// Writes to "<target>.tmp<pid>" beside the target, flushes, fsyncs and
// renames over the target. Throws std::runtime_error (or
// std::filesystem::filesystem_error) on failure; the old target is untouched.
void escrever_atomico(const std::filesystem::path& caminho, std::string_view dados);

// JSON as UTF-8 with non-ASCII kept and an indent of 2 (or the one given).
void escrever_json_atomico(const std::filesystem::path& caminho, const nlohmann::ordered_json& dados,
                           int indent = 2);

}  // namespace veltramond::dados::io_atomico
