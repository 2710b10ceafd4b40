#pragma once
// Atomic file writes: a reader sees the old file or the new one, never a part.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::io_atomico {

// Writes to "<target>.tmp<pid>" beside the target, flushes, fsyncs and
// renames over the target. Throws std::runtime_error (or
// std::filesystem::filesystem_error) on failure; the old target is untouched.
void escrever_atomico(const std::filesystem::path& caminho, std::string_view dados);
// The same for the concatenation of `pedacos`, written without joining them first.
void escrever_atomico(const std::filesystem::path& caminho, const std::vector<std::string_view>& pedacos);

// JSON as UTF-8 with non-ASCII kept and an indent of 2 (or the one given).
// A negative indent writes the whole value on one line with ", " between
// items and ": " after keys.
void escrever_json_atomico(const std::filesystem::path& caminho, const nlohmann::ordered_json& dados,
                           int indent = 2);

// Writer options; std::nullopt indent = one line with ", " and ": ".
struct OpcoesJson {
    std::optional<int> indent = 2;
    bool ensure_ascii = false;  // true: non-ASCII as \uXXXX escapes
};
void escrever_json_atomico(const std::filesystem::path& caminho, const nlohmann::ordered_json& dados,
                           const OpcoesJson& opcoes);

// The JSON text that escrever_json_atomico writes (no final line break).
// Throws std::invalid_argument for values JSON cannot hold (NaN, infinities)
// and nlohmann::json::type_error for text that is not valid UTF-8.
std::string json_texto(const nlohmann::ordered_json& dados, const OpcoesJson& opcoes = {});

// Removes the temporary files that a write of a process now gone left in
// `pasta` (a crash between the write and the rename): regular files named
// "<name>.tmp<pid>" whose process no longer exists and that were last
// written at least `idade_minima` ago. Files of live processes, of this
// process and every other name stay; sub-folders are not visited. Never
// throws; returns how many files were removed.
int remover_temporarios_abandonados(const std::filesystem::path& pasta,
                                    std::chrono::seconds idade_minima = std::chrono::minutes(10));

}  // namespace veltramond::dados::io_atomico
