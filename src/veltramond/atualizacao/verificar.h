#pragma once
// Whether a later version of the program has been published: one read of the
// backend's version row, shared by every caller that asks while it runs, and
// the version comparison that the update code uses everywhere.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::atualizacao::verificar {

// The backend's version row as it came (only when it names a later version).
// Every caller of one check receives the same object.
using Registro = std::shared_ptr<const nlohmann::ordered_json>;
using Retorno = std::function<void(const Registro& info)>;

// Starts a check (or joins the one running) and returns at once. `callback`
// is called exactly once, on the check's worker thread: with the row when a
// later version is published, with nullptr otherwise (failures included).
void verificar_async(Retorno callback);

// The answer of the last finished check; nullptr before any, when it found
// nothing later, or when it failed. Never starts a check.
Registro obter_info();

// True when `nova` is a later version than `atual` ("2.10.0" > "2.9.9").
// A side that does not read as dot-separated whole numbers counts as 0.0.0.
// Takes text, numbers, null or record values alike (one overload, so any
// mix of argument types resolves to it).
bool _versao_maior(const nlohmann::json& nova, const nlohmann::json& atual);

// Address of a release's Linux application image on the release-download
// site (setting "site_releases" of the [atualizacao] section of the ini).
// A Linux caller hands it to the download as the primary address; the
// Windows fallbacks that follow it are refused by the image swap.
std::string url_linux(const std::string& versao);

// The running version (VERSION, or the one a test set).
std::string _versao_em_uso();

// Tests: the answer of the last check, as if one had just finished.
void _definir_info_para_testes(Registro info);
// Tests: false when a check's thread still runs after `limite`.
bool _aguardar_consultas_para_testes(std::chrono::milliseconds limite);

// Tests: the running version compared against (empty: the real one).
void _definir_versao_para_testes(const std::string& versao);

}  // namespace veltramond::atualizacao::verificar
