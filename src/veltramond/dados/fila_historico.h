#pragma once
// History records whose send failed, kept in fila_historico.json across
// restarts and resent by later passes; dropped 30 days after the session began.
// Entries are stored exactly as sent: sealed, with the participant only as a
// blind index.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::fila_historico {

inline constexpr int _DIAS_VALIDADE = 30;

// Queues a record unless it is empty or its session is already queued.
void enfileirar(const nlohmann::ordered_json& payload);
// One pass: sends every entry that has not expired. Returns how many were sent.
int processar();
// Number of entries in the file (no lock, no network).
int tamanho();

// The session's natural key: (p_machine_id, p_iniciado_em).
std::pair<std::string, std::string> _chave(const nlohmann::ordered_json& payload);
std::filesystem::path _path();
std::vector<nlohmann::ordered_json> _ler();
bool _salvar(const std::vector<nlohmann::ordered_json>& itens);

// Used by the history record: the record is in the file before its first send
// starts (without a log line) and leaves it once the backend confirmed it.
void _guardar_antes_do_envio(const nlohmann::ordered_json& payload);
void _confirmado(const nlohmann::ordered_json& payload);
// The first send failed: make sure it is queued and log it as pending.
void _pendente(const nlohmann::ordered_json& payload);

}  // namespace veltramond::dados::fila_historico
