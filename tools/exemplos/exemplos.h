#pragma once
// The example experiments shipped in resources/exemplos, built the way the
// experiment editor builds a record: each phase through the phase form's
// record and its store-back step, each experiment through the checks and the
// composition of a save, stored by the experiment store. The archives are
// written by the store's own archive writer.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::exemplos {

using json = nlohmann::ordered_json;

struct Exemplo {
    std::string ambiente;  // "aula" or "pesquisa"
    json registro;         // the record as the store keeps it (figure paths relative to the pool)
};

// Picture file name (last component) -> bytes, from the shipped figuras.zip.
std::map<std::string, std::string> ler_figuras(const std::filesystem::path& figuras_zip);

// Puts the pictures into the store's figure pool, then saves every example
// through the editor's code into the store of the current data folder.
// Throws std::runtime_error with the editor's error text when an example does
// not pass the checks of a save.
std::vector<Exemplo> gravar_exemplos(const std::map<std::string, std::string>& figuras);

// Writes one example as the archive export does, with fixed entry times so
// that the same content always gives the same bytes.
void escrever_vltmd(const json& registro, const std::filesystem::path& destino);

}  // namespace veltramond::exemplos
