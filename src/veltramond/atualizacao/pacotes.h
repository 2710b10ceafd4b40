#pragma once
// Content packages: the backend's list of picture and experiment packages,
// the register of the package versions installed on this machine, and their
// installation (in a worker) and removal.

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dados/zip_extracao.h"

namespace veltramond::dados::gerenciador {
struct Criados;
}

namespace veltramond::atualizacao::pacotes {

using json = nlohmann::ordered_json;

// ---- Register ----

// pacotes_instalados.json in the data folder's `dados`.
std::filesystem::path _INSTALADOS_PATH();

// "<id>-v<versao>"; throws std::invalid_argument without `id` or `versao`.
std::string _chave(const json& p);

// Key -> entry; {} when the file is missing or unreadable. Never throws.
json _ler_instalados();
std::set<std::string> _chaves_instaladas();

// Set or drop one entry and write the register atomically; a failed write
// throws and leaves the file as it was.
void _gravar_instalado(const std::string& chave, const json& info);
void _remover_instalado(const std::string& chave);

// ---- Catalogue ----

using RetornoCatalogo = std::function<void(const std::vector<json>& pacotes)>;

// Lists, on a worker thread, the active packages of `ambiente` ("aula",
// "pesquisa"; anything else lists all) that are not installed; the callback
// runs on that thread and gets an empty list on any failure.
void verificar_async(RetornoCatalogo callback, const std::string& ambiente = "ambos");

// ---- Installation and removal ----

using CbProgresso = std::function<void(const std::string& texto)>;
using CbDone = std::function<void(bool ok, const std::string& texto)>;

// Downloads and installs `pacote` on a worker thread; returns at once.
// `ambiente` (the caller's) plays no part: the record's own decides. When the
// record carries `sha256` (64 hex digits), the download must match it.
void instalar(const json& pacote, const std::string& ambiente, CbProgresso cb_progresso = {}, CbDone cb_done = {});

// Tests: false when a listing's or an installation's thread still runs after `limite`.
bool _aguardar_trabalhos_para_testes(std::chrono::milliseconds limite);

// Deletes the pictures of a figures package and drops the register entry;
// (files removed, files that could not be tested or removed). A recorded
// path outside the figures folder is never deleted and counts as an error.
std::pair<int, int> desinstalar(const std::string& chave);

// Every picture of the ZIP, flattened into `pasta_fig`; the paths written.
// A name already taken in the folder is left alone and not listed, so a
// removal only ever deletes what the package itself created.
// Both installers add what they create to `criados` when one is given (the
// caller takes it back on a later failure); without one, a failure takes
// back what this call created before it is raised.
std::vector<std::string> _instalar_figuras(const std::filesystem::path& zip_path,
                                           const std::filesystem::path& pasta_fig,
                                           dados::zip_extracao::Orcamento* orcamento = nullptr,
                                           dados::gerenciador::Criados* criados = nullptr);
// Imports every ".vltmd" entry of the ZIP into `ambiente`; the names.
std::vector<std::string> _instalar_vltmds(const std::filesystem::path& zip_path, const std::string& ambiente,
                                          dados::zip_extracao::Orcamento* orcamento = nullptr,
                                          dados::gerenciador::Criados* criados = nullptr);
// An experiment archive: a ZIP with `experimento.json` at its top level.
bool _e_vltmd(const std::filesystem::path& path);

// Largest package file accepted (a larger one fails the installation).
inline constexpr long long MAX_PACOTE_BYTES = 2ll << 30;

}  // namespace veltramond::atualizacao::pacotes
