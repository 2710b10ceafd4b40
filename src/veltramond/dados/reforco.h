#pragma once
// Conditioned reinforcement of a phase: what accompanies each point (or, in
// extinction, each click on a figure): a spiral step, a sound, a flash of the
// figure and a floating "+1". Plain functions over plain records, no state.

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::reforco {

using json = nlohmann::ordered_json;

// Ids of the built-in reinforcement sounds (files rc_01.wav ... rc_15.wav).
inline constexpr std::array<int, 15> SONS{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
inline constexpr std::array<int, 3> SONS_PADRAO{1, 4, 8};
// The session's volume steps in percent, loudest first.
inline constexpr std::array<int, 5> VOLUMES{100, 70, 50, 35, 25};
inline constexpr std::string_view TITULO_SONS = "Sons do reforco condicionado";

// What the session really does in a phase.
struct RC {
    bool espiral = false;
    std::vector<int> sons;  // empty: no sound
    bool brilho = false;
    bool mais1 = false;
    bool operator==(const RC&) const = default;
};

// Truth of a stored flag, the one reading of base::json_entrada::verdadeiro:
// booleans as they are; null, 0, "" and empty arrays/objects are false,
// anything else true.
bool verdade(const json& valor);

bool e_som(int n);

// Aspects the schedule allows: every schedule but "EXT" (exact text) allows all four.
std::set<std::string> aspectos_do_esquema(const json& esquema);

// Known sound ids of a stored list, without repetition, in their order.
std::vector<int> sons_validos(const json& lista);

// Sub-record of a new phase: espiral, som, sons, brilho, mais1.
json padrao_fase_nova(const json& esquema = "CRF");

// The phase's five fields with the defaults filled in (what the editor shows).
json config_da_fase(const json& fase);

RC rc_da_fase(const json& fase);
bool rc_efetivo(const json& fase);
bool som_sem_escolha(const json& fase);

// New sub-record for a phase whose schedule changes from `de` to `para`.
json trocar_esquema(const json& cfg, const json& de, const json& para);

// Mirrors the effective EXT spiral into params.ext_reforco_condicionado,
// which older releases and the Mini still read. Changes `fase`.
void espelhar_ext(json& fase);

bool tem_som(const json& fases);
bool tem_espiral(const json& fases);
std::vector<int> sons_em_uso(const json& fases);
std::vector<std::string> reforcos_em_uso(const json& fases);

// PASTA_APP/sons/rc_NN.wav; neither the file nor the id is checked.
std::filesystem::path caminho_som(int n);

}  // namespace veltramond::dados::reforco
