#pragma once
// Session CSVs whose encrypted upload failed, kept in fila_upload.json with a
// backup copy of each file (a lab's results folder may be wiped before the
// network returns) and sent again by later passes; and the one 60-second
// timer that drives the passes of both retry queues.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QObject;

namespace veltramond::dados::fila_upload {

inline constexpr int _DIAS_VALIDADE = 30;

// Queues one CSV unless its path_local is already queued. `data_exp` is the
// moment the 30 days run from (ISO 8601; with or without offset).
void enfileirar(const std::string& path_local, const std::string& instituicao, const std::string& sujeito,
                const std::string& nome_arq, const std::string& data_exp);
// One pass; returns how many CSVs were stored. Blocks: worker threads only.
int processar();
// Items in the file, unique by path_local (no lock, no network).
int tamanho();

std::filesystem::path _path();
std::vector<nlohmann::ordered_json> _ler();
bool _salvar(const std::vector<nlohmann::ordered_json>& itens);
std::filesystem::path _pasta_backup();
std::optional<std::string> _copiar_backup(const std::string& path_local);
void _remover_backup(const nlohmann::ordered_json& item);
std::string _normalizar_nome_arq(const std::string& nome);
// A naive data_exp was written as local wall time: it is read back as such.
std::optional<std::chrono::sys_time<std::chrono::microseconds>> _ler_data_exp(const std::string& texto);

// ---- retry timer ----

// Arms the first tick `intervalo_ms` from now on `app`'s thread; every tick
// starts a pass over both queues in a daemon thread when something is pending
// and no timer pass is running, then re-arms. The chain ends with `app`.
void agendar_periodico(QObject* app, int intervalo_ms = 60000);
// One pass over both queues; a failure of one never keeps the other from its pass.
void _processar_pendencias();
// Entries waiting in both queues together.
int _pendencias();
// One tick (what the timer runs).
void _ciclo(QObject* app, int intervalo_ms);
bool _em_curso();

// Tests only: the clock that item ages are measured against (empty restores
// the system clock).
void _definir_relogio_para_testes(std::function<std::chrono::sys_time<std::chrono::microseconds>()> relogio);

// Tests only: replace the pass a tick starts (empty restores it), and wait
// for the worker started by a tick to end.
void _definir_passe_para_testes(std::function<void()> pass);
// False when that did not happen within `limite`.
bool _aguardar_trabalho_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));

}  // namespace veltramond::dados::fila_upload
