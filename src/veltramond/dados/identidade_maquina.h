#pragma once
// What the results modules need of the machine's identity, in one place:
// the fingerprint and the cached Responsible Professor (author of changes to
// institution-wide decisions). Neither call touches the network.

#include <optional>
#include <string>

namespace veltramond::dados::identidade_maquina {

// The machine fingerprint; nullopt when it cannot be obtained.
std::optional<std::string> fingerprint();

struct Responsavel {
    std::string nome;
    std::string email;
};
// The cached Responsible Professor of this machine's institution, or nullopt.
std::optional<Responsavel> responsavel_em_cache();

// Tests only: fixed answers (nullopt restores the real source).
void _definir_fingerprint_para_testes(std::optional<std::optional<std::string>> valor);
void _definir_responsavel_para_testes(std::optional<std::optional<Responsavel>> valor);

}  // namespace veltramond::dados::identidade_maquina
