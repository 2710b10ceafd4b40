#pragma once
// Usage-event collector: the one entry through which the program records a
// usage event, and the keeper of this machine's analytics decision. Events
// are built and queued only while the settings key "analytics" is true (its
// default is false); the sender (enviador) posts the queue later.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::analytics::coletor {

// Builds the record {evento, versao, fingerprint, timestamp_utc, sistema,
// dados} and hands it to the queue; does nothing while analytics is off.
// `dados` are the event's named fields in order ({} when not an object).
// Never throws.
void registrar(const std::string& evento, const nlohmann::ordered_json& dados = nlohmann::ordered_json::object());

// The truth of the stored "analytics" (false when absent or unreadable).
bool analytics_ativo();
inline bool ativo() { return analytics_ativo(); }
// Writes "analytics"; events already queued stay queued.
void definir_ativo(bool ativo);

// The consent question is settled ("analytics_consent_shown").
bool consent_mostrado();
void marcar_consent_mostrado();

// The first 8 characters of the machine fingerprint; "desconhecido" when it
// cannot be had.
std::string _fingerprint_anonimo();

// UTC "YYYY-MM-DDTHH:MM:SS[.ffffff]" without a zone (fraction only when not zero).
std::string _timestamp_utc(std::chrono::sys_time<std::chrono::microseconds> t);

// The queue file (one JSON object per line).
std::string caminho_fila();

// Tests only: the clock that stamps events (nullptr restores the system's).
void _definir_relogio_para_testes(std::function<std::chrono::sys_time<std::chrono::microseconds>()> relogio);

}  // namespace veltramond::analytics::coletor
