#pragma once
// config.json: the application's settings, with one writer under one lock.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::base::config_store {

// The whole file as an object; {} when missing or unreadable. Never throws.
nlohmann::ordered_json ler();

// One key, or `padrao` when absent.
nlohmann::ordered_json obter(const std::string& chave, const nlohmann::ordered_json& padrao = nullptr);

// Merges `mudancas` (an object) into the file under the store's lock and
// writes it atomically; returns the resulting settings. Never throws.
nlohmann::ordered_json atualizar(const nlohmann::ordered_json& mudancas);

// As atualizar, but says whether the file was really written.
bool atualizar_ok(const nlohmann::ordered_json& mudancas);

// Path of config.json (dados/config.json in PASTA_DADOS), computed at each
// call so that tests that move PASTA_DADOS see the new place.
std::filesystem::path caminho_config();

// Reads one JSON object from a file the way the store does: {} for a missing
// file, a byte-order mark, bytes that are not UTF-8, invalid JSON or a top
// level that is not an object. For readers of config.json that do not go
// through the store.
nlohmann::ordered_json ler_objeto_json(const std::filesystem::path& arquivo);

}  // namespace veltramond::base::config_store
