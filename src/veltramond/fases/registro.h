#pragma once
// The phase record: how the phase form turns its fields into one, which
// defaults it shows for a record that lacks a key, and the store-back step
// that completes it.

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::fases {

using json = nlohmann::ordered_json;

// Everything the phase form holds for one phase, as texts the way they are typed.
struct CamposFase {
    std::string esquema = "CRF";
    json params = json::object();  // parameter key -> field text
    std::string n_minutos = "0";
    std::string n_segundos = "10";
    std::string x_minutos = "0";
    std::string x_segundos = "3";
    bool sem_criterio_reforcos = false;
    std::string criterio_reforcos = "25";
    std::string criterio_tempo_min = "5";
    std::string figura_alvo = "Sorteada";
    std::string figura_fixa;
    std::string pasta_figuras;
    std::array<std::optional<std::string>, 9> posicoes{};  // cell k, row k div 3, column k mod 3
    std::string modo_posicao = "Sorteada";
    std::string tipo_entre_fases = "Sem texto";
    std::string texto_entre_fases;
};

// A phase just added: only its conditioned reinforcement, the rest comes
// from the form's defaults when it is shown.
json fase_nova();

// The parameter fields a schedule shows for the stored parameters, read back
// as the form would collect them untouched.
json params_do_form(const std::string& esquema, const json& params_armazenados);

// What the form shows for a record, every missing key at its default.
CamposFase campos_do_registro(const json& fase);

// Keys 1 to 15 of a record, in their order, from the form's fields.
json montar_registro(const CamposFase& campos);

// The store-back step: the type and text between phases from the end-of-phase
// tab (`texto_galeria` none when that tab's gallery is missing or failed),
// the conditioned reinforcement from its tab (none when never built), and
// the mirror field of an "EXT" phase. `anterior` is the record it replaces.
void completar_registro(json& registro, const json& anterior, const std::string& tipo_entre_fases,
                        const std::optional<std::string>& texto_galeria, const std::optional<json>& reforco_aba);

}  // namespace veltramond::fases
