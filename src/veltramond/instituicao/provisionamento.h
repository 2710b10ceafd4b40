#pragma once
// Silent provisioning: turns the files that IT leaves beside the program
// (inst_key.bin, provisionamento.json with a recovery code) into this
// machine's K1, then puts them out of the way. Runs once per start on the
// start-up thread; shows nothing; every outcome is one "PROV" log line.

#include <filesystem>
#include <string>

namespace veltramond::instituicao::provisionamento {

void aplicar_silencioso();
void _aplicar();
void _pickup_inst_key();
void _apagar_origem(const std::filesystem::path& origem);
bool _resolver_k1(const std::string& grupo, const std::string& rc);
// Retires provisionamento.json as provisionamento.json.aplicado, with the
// recovery code taken out so it does not stay readable on disk.
void _aposentar(const std::filesystem::path& caminho);

// Tests only: the installation folder to look in (empty: PASTA_BASE).
void _definir_pasta_base_para_testes(const std::filesystem::path& pasta);

}  // namespace veltramond::instituicao::provisionamento
