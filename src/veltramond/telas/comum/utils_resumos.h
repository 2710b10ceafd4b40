#pragma once
// Texts that several screens show, worded in one place.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::telas::comum::utils {

// Up to two translated lines on the institution's zero-knowledge protection:
// machines first, then research projects. Missing numbers count as 0.
std::vector<std::string> linhas_status_zk(const nlohmann::ordered_json& status);
// Some active machine without K1, or some research project without a key.
bool zk_tem_problema(const nlohmann::ordered_json& status);

// The conditioned-reinforcement column of a phase summary: fixed width per
// language, blanks where an aspect is off.
std::string coluna_reforco_condicionado(const nlohmann::ordered_json& fase);

// Message key of the sentence shown when sending results by e-mail fails.
std::string _chave_erro_email(const std::string& err);

}  // namespace veltramond::telas::comum::utils
