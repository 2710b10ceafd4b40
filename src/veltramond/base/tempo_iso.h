#pragma once
// ISO 8601 date-times with microseconds, as the history records and the
// queue entries carry them.

#include <chrono>
#include <optional>
#include <string>

namespace veltramond::base::tempo_iso {

using Instante = std::chrono::sys_time<std::chrono::microseconds>;

Instante agora();

// "YYYY-MM-DDTHH:MM:SS[.ffffff]+00:00" (fraction only when not zero).
std::string utc(Instante t);

// The local wall time with its own offset, "…+HH:MM" / "…-HH:MM".
std::string local_com_fuso(Instante t);

// Reads "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.f…]]" with an optional "Z" or
// "±HH:MM"/"±HHMM" offset (a blank is accepted in place of "T"). A value
// without offset is taken as UTC or, with `sem_fuso_local`, as local time.
std::optional<Instante> ler(const std::string& texto, bool sem_fuso_local = false);

}  // namespace veltramond::base::tempo_iso
