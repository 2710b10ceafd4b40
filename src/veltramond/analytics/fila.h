#pragma once
// The usage-event queue: one file of JSON lines in the data folder that holds
// the events until the backend has confirmed them. Every stored copy carries
// its own `_fila_id`, so a removal matches by identity: two events from a
// crash loop can otherwise be byte for byte equal. The queue knows nothing of
// the network or of consent and never writes to the log.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::analytics::fila {

// Most lines the file holds after a recording.
inline constexpr std::size_t LIMITE = 500;

// dados/analytics_queue.jsonl in PASTA_DADOS.
std::filesystem::path ARQUIVO_FILA();

// Stores a copy of `evento` with a fresh `_fila_id`, dropping the oldest
// lines beyond the cap; lines it cannot read are carried along as they are
// until the cap pushes them out. A failure loses the event and leaves the
// file as it was; nothing is reported. Never throws.
void registrar(const nlohmann::ordered_json& evento);

// Every pending event in file order; empty when the file is missing or
// cannot be read. Lines that are not UTF-8 or not JSON are skipped. Never
// throws.
std::vector<nlohmann::ordered_json> ler_todos();

// Removes the confirmed events (as ler_todos returned them) after a fresh
// read, so events recorded meanwhile survive. False when nothing could be
// removed because a value is not an object; the file is then unchanged.
// A write failure is swallowed (the events are posted again later).
bool remover_enviados(const std::vector<nlohmann::ordered_json>& enviados);

// Deletes the queue file. Never throws.
void limpar();

// Replaces the whole file with `linhas` (each ending in '\n') through
// "<file>.tmp<pid>". Throws on failure; creates no folder. Caller holds the
// queue's lock.
void _escrever_atomico(const std::vector<std::string>& linhas);

}  // namespace veltramond::analytics::fila
