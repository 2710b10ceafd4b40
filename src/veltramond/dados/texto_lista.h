#pragma once
// Store files (a JSON list written with an indent of 2) written from the
// texts of their records kept between writes: a write serialises only the
// records that changed since the file's last write. The bytes are those of a
// full dump(2, ' ', false) of the list.

#include <filesystem>

#include <nlohmann/json.hpp>

namespace veltramond::dados::texto_lista {

// Writes `lista` to `caminho` through io_atomico::escrever_atomico, keeping
// the texts of its records for the file's next write. Throws what
// io_atomico::json_texto and escrever_atomico throw; a value JSON cannot hold
// fails before the file is touched.
void gravar(const std::filesystem::path& caminho, const nlohmann::ordered_json& lista);

// Forgets every kept text.
void esquecer();

}  // namespace veltramond::dados::texto_lista
