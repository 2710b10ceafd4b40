#pragma once
// The eleven schedules of reinforcement and the parameters each keeps in a
// phase's `params`. The one table the editor, its validation and the
// readers of phase records agree on.

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::fases {

using json = nlohmann::ordered_json;

// Menu order of the schedule codes; codes are never translated.
inline constexpr std::array<std::string_view, 11> ESQUEMAS{"CRF", "LAG", "FR",  "VR",  "FI", "VI",
                                                           "FT",  "VT",  "DRL", "DRH", "EXT"};

// Interval and time schedules: their display time may not exceed the time criterion.
inline const std::set<std::string, std::less<>> ESQUEMAS_TEMPO{"FI", "VI", "FT", "VT"};

enum class TipoParametro {
    numero,       // required, greater than 0
    lista,        // comma-separated values, each greater than 0
    amplitude,    // optional, whole part 0 or more
    escolha_lag,  // "1" to "8"
    inatividade,  // empty, or "1" to "10"
};

struct ParametroEsquema {
    std::string_view chave;
    std::string_view padrao;  // what the form proposes when the key is missing
    TipoParametro tipo;
    std::string_view unidade;  // "respostas", "segundos" or "minutos"
};

bool esquema_valido(std::string_view codigo);

// The parameters of a schedule in stored order; empty for "CRF" and unknown codes.
const std::vector<ParametroEsquema>& parametros_do_esquema(std::string_view esquema);

// A new parameter record of a schedule, every key at its proposed value.
json params_padrao(std::string_view esquema);

// Fallback mean of the value generator of "VR", "VI" and "VT" (0 for other codes).
int media_padrao_gerador(std::string_view esquema);

}  // namespace veltramond::fases
