#pragma once
// The recovery folder of the session files: where a session's file goes when
// the results folder refuses it (full, read-only, gone), so that a session
// that cannot be run again is never lost. A file stays there until a person
// moves it; each start says so while one is waiting.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace veltramond::dados::csv_recuperacao {

// "recuperacao" in this machine's own data folder.
std::filesystem::path pasta();

// The session files waiting there ("*.csv", regular files), oldest first.
// Empty when none or the folder cannot be read; never throws.
std::vector<std::filesystem::path> pendentes();

// Translation key of the reason a write failed with `erro`, in words a
// person at the machine can act on (disk full, folder read-only, ...).
std::string motivo(const std::error_code& erro);

}  // namespace veltramond::dados::csv_recuperacao
