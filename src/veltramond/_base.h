#pragma once
// Where every kind of file lives. The folders are computed once, on first
// use, and never change for the life of the process.

#include <filesystem>
#include <optional>
#include <string>

namespace veltramond::base {

const std::filesystem::path& PASTA_BASE();   // installation folder (ini, provisioning files)
const std::filesystem::path& PASTA_APP();    // read-only resources
const std::filesystem::path& PASTA_DADOS();  // writable data root
const std::filesystem::path& PASTA_LOCAL();  // this machine's own files (identity, keys)
const std::filesystem::path& PASTA_LOG();    // folder of veltramond.log
bool EM_DESENVOLVIMENTO();

std::filesystem::path _pasta_da_maquina();
bool _em_desenvolvimento();

// Installation ini file (veltramond.ini in PASTA_BASE).
std::optional<std::string> valor_ini(const std::string& secao, const std::string& chave);
bool tem_ini();

// Tests only: forget the computed folders so the next use recomputes them
// from the (changed) environment.
void _reiniciar_para_testes();

}  // namespace veltramond::base
