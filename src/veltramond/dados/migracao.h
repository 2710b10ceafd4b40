#pragma once
// Fills the writable folders with what a user already had in older places
// and with the factory material. Copies only what is missing: nothing is ever
// overwritten, moved or deleted.

#include <filesystem>
#include <string>

namespace veltramond::dados::migracao {

// Runs at every start, on the start-up thread; logs under MIGRACAO. Throws
// only when the old data folder exists but cannot be listed (the start goes on).
// Starts and ends with apertar_permissoes; files of _eh_privado copied from
// old places get mode 0600.
void preparar();

// Whether a file name is one of the files that hold password hashes or keys
// (inst_key.bin, matricula_zk.bin, responsavel_cache.json, senhas.json,
// senhas_cache.json), or a copy of one kept aside under a longer name.
bool _eh_privado(const std::string& nome);

// Takes group and other access away from the folders that hold those files
// (PASTA_LOCAL and the data folder's "dados") and from those files in them,
// which older versions wrote with the default modes; a missing "dados" is
// made with mode 0700. The installation and resource folders keep their
// modes; links are not followed. Returns how many modes changed; never throws.
int apertar_permissoes();

// Copies a file, or the files of a folder tree, to `destino` where nothing
// exists yet; returns how many files were copied. Never throws.
int _copiar_se_ausente(const std::filesystem::path& origem, const std::filesystem::path& destino);

// %APPDATA%/Veltramond, or empty when APPDATA is unset or empty.
std::filesystem::path _dir_roaming_antigo();

void _log(const std::string& msg) noexcept;

}  // namespace veltramond::dados::migracao
