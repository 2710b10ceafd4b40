#pragma once
// The trace of a program update: one log line per step under [UPDATE], so an
// update that never got anywhere still leaves something to diagnose, and the
// "update_auto" usage event that tells an automatic update from one done by
// hand. Both may be called from any thread and never throw.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltramond::analytics::log_update {

// One line of veltramond.log with the level "UPDATE".
void log(std::string_view msg) noexcept;

// Records "update_auto" with dados {fase, then `campos` in their order} (only
// while analytics is on) and starts a send.
void _evento(const std::string& fase, const nlohmann::ordered_json& campos = nlohmann::ordered_json::object()) noexcept;

}  // namespace veltramond::analytics::log_update
