#pragma once
// The institution membership record (vinculo.json, read only), the machine
// fingerprint and the hardware identity part.
//
// Linux: the hardware parts come from the DMI identifiers in sysfs (the
// product UUID and the board serial). Both files are usually readable by root
// only, so when the product UUID cannot be read the first part falls back to
// /etc/machine-id, which every systemd machine has, is world-readable and
// stays the same across restarts (it changes when the operating system is
// reinstalled or the machine is re-imaged without regenerating it).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::instituicao::verificar {

// ---- membership record ----

std::filesystem::path VINCULO_PATH();
// One field, as stored; nullopt when the file, the JSON or the key is missing,
// or the top level is not an object. Read afresh on every call.
std::optional<nlohmann::ordered_json> ler_campo_vinculo(const std::string& chave);
// The whole record; an empty object in every other case.
nlohmann::ordered_json ler_vinculo();
// A text field, or "" when missing or not text.
std::string campo_texto_vinculo(const std::string& chave);

// ---- machine fingerprint ----

// 64 lower-case hex characters, constant within a run.
std::string obter_fingerprint();
inline std::string _calcular_fingerprint() { return obter_fingerprint(); }
// The two hardware parts of this run (a copy).
std::vector<std::string> _partes_hardware();
// Reads the hardware; the only place that does. Two texts, empty when unusable.
std::vector<std::string> _coletar_partes_hardware();
std::string _fingerprint_calculado();
std::string _hw(std::string_view v);
// SHA-256 text form of the parts joined by ":".
std::string _forma_texto(const std::vector<std::string>& partes);

// Linux reading, with its sources passed in (tests point them at files).
std::vector<std::string> _ler_partes_linux(const std::filesystem::path& pasta_dmi,
                                           const std::filesystem::path& machine_id);
// The two parts from the output of the Windows hardware command: non-empty
// lines after trimming, the first two through _hw.
std::vector<std::string> _partes_da_saida(std::string_view saida);
// This platform's reading (verificar_linux.cpp / verificar_win.cpp); may throw.
std::vector<std::string> _ler_partes_plataforma();

// ---- hardware identity part ----

std::string hardware_derivavel();
bool _unico(std::string_view v);
std::string _canonico(std::string_view v);

// ---- tests only ----
// Replaces the hardware reader and forgets the memos of the run.
void _definir_coletor_para_testes(std::function<std::vector<std::string>()> coletor);
void _reiniciar_para_testes();

}  // namespace veltramond::instituicao::verificar
