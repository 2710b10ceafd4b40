#pragma once
// config.json: the application's settings, with one writer under one lock.

#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::dados::config_store {

// The whole file as an object; {} when missing or unreadable. Never throws.
nlohmann::ordered_json ler();

// One key, or `padrao` when absent.
nlohmann::ordered_json obter(const std::string& chave, const nlohmann::ordered_json& padrao = nullptr);

// Merges `mudancas` (an object) into the file under the store's lock and
// writes it atomically; returns the resulting settings. Never throws.
nlohmann::ordered_json atualizar(const nlohmann::ordered_json& mudancas);

// As atualizar, but says whether the file was really written.
bool atualizar_ok(const nlohmann::ordered_json& mudancas);

}  // namespace veltramond::dados::config_store
