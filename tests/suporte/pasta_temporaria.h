#pragma once

#include <filesystem>
#include <string>

namespace vt_teste {

// The per-process temporary home that main_testes.cpp creates before any test runs.
const std::filesystem::path& home_temporaria();

// A fresh empty folder under the temporary home, unique per call.
std::filesystem::path nova_pasta(const std::string& prefixo = "t");

// Folder of the built programs and their resources (bin/ of the build tree).
std::filesystem::path pasta_bin();

// The interface fonts' folder in pasta_bin(): the one the programs read.
std::filesystem::path pasta_fontes();

// Folder of committed test fixtures (tests/data).
std::filesystem::path pasta_fixtures();

// The whole of a file as bytes ("" where it cannot be read).
std::string ler_arquivo(const std::filesystem::path& p);

// Points HOME and the Windows-style folder variables at a new temporary
// folder. Called once by the test main, before anything reads them.
void preparar_ambiente_de_teste();

void apagar_home_temporaria();

}  // namespace vt_teste
