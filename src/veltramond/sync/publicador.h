#pragma once
// Experiment publisher: publication of experiments in the institution's index.

#include <string>

namespace veltramond::sync::publicador {

// Sets the lock flag of a published experiment on the server; true when the
// server accepted it. Until the sync client exists the server counts as not
// reachable, so the answer is false (the local lock stays in force).
bool atualizar_travado_index(const std::string& uuid, const std::string& grupo, bool travado);

}  // namespace veltramond::sync::publicador
