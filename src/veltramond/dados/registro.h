#pragma once
// How the session CSV records clicks for a whole experiment: cumulative or
// absolute frequency per second, and an optional per-minute section.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace veltramond::dados::registro {

using json = nlohmann::ordered_json;

inline constexpr std::array<std::string_view, 2> FREQUENCIAS{"acumulada", "absoluta"};
// Build switch: absolute frequency is allowed on every machine.
inline constexpr bool ABSOLUTA_LIBERADA = true;
// With the switch off, "1" here allows absolute frequency in development mode only.
inline constexpr std::string_view _VAR_DEV = "VELTRAMOND_REGISTRO_ABSOLUTA";

// CSV texts by effective frequency; not translated (the analyzer looks for
// "exibicao das figuras").
inline const std::map<std::string, std::string, std::less<>> TITULO_SEGUNDO{
    {"acumulada", "Respostas durante exibicao das figuras"},
    {"absoluta", "Respostas por segundo durante exibicao das figuras (frequencia absoluta)"},
};
inline const std::map<std::string, std::string, std::less<>> TITULO_MINUTO{
    {"acumulada", "Respostas por minuto durante exibicao das figuras (frequencia acumulada)"},
    {"absoluta", "Respostas por minuto durante exibicao das figuras (frequencia absoluta)"},
};
inline const std::map<std::string, std::string, std::less<>> CAB_CLIQUES_TELA_VAZIA{
    {"acumulada", "Cliques_acumulados_durante_tela_vazia"},
    {"absoluta", "Cliques_durante_tela_vazia_no_segundo"},
};

bool absoluta_liberada();

// (frequency token, per-minute flag) with which the experiment really runs.
std::pair<std::string, bool> config_registro(const json& exp);

// The gate with its switch and development test passed in (tests drive the
// switch-off branch with these).
bool _absoluta_liberada(bool chave, const std::function<bool()>& em_desenvolvimento);
std::pair<std::string, bool> _config_registro(const json& exp, bool liberada);

}  // namespace veltramond::dados::registro
