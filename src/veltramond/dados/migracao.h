#pragma once
// Fills the writable folders with what a user already had in older places
// and with the factory material. Copies only what is missing: nothing is ever
// overwritten, moved or deleted.

#include <filesystem>
#include <string>

namespace veltramond::dados::migracao {

// Runs at every start, on the start-up thread; logs under MIGRACAO. Throws
// only when the old data folder exists but cannot be listed (the start goes on).
void preparar();

// Copies a file, or the files of a folder tree, to `destino` where nothing
// exists yet; returns how many files were copied. Never throws.
int _copiar_se_ausente(const std::filesystem::path& origem, const std::filesystem::path& destino);

// %APPDATA%/Veltramond, or empty when APPDATA is unset or empty.
std::filesystem::path _dir_roaming_antigo();

void _log(const std::string& msg) noexcept;

}  // namespace veltramond::dados::migracao
