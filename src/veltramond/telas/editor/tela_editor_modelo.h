#pragma once
// What the editor screen decides without a widget: its sizes, the overview
// lines, the balloon's text split and placement, the sound choice of the
// conditioned-reinforcement tab and the removal question's fields.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::telas::editor {

using json = nlohmann::ordered_json;

// Sizes fixed once from the screen (width sw, height sh in pixels).
struct Medidas {
    double escala = 1.0;
    int font_label = 14;
    int font_ajuda = 11;
    int font_botao = 14;
    int btn_h = 40;
    int entry_w = 400;
    int painel_fases = 195;
};
// Products with the scale round to the nearest integer, halves to the even one.
int arredondar_par(double v);
Medidas medidas(int sw, int sh);

// Read-only: a record locked (`travado` true), or one the store now holds
// locked, opened outside the Responsible Professor's mode.
bool somente_leitura(const std::optional<json>& experimento, const json& sessao, bool travado_no_armazem = false);
// The session belongs to the Responsible Professor, who alone edits locked experiments.
bool responsavel(const json& sessao);
// An absent or empty record is a new experiment, and so is one never saved
// (no id: a new experiment back from its pre-test).
bool experimento_novo(const std::optional<json>& experimento);

// ---- overview ----
std::string _resumir_esquema(const std::string& esquema, const json& params);
std::string _fmt_seg(const json& valor);
// One phase line of the overview (index from 0); `coluna_rc` is the phase's
// conditioned-reinforcement column.
std::string linha_visao_geral(int i, const json& fase, const std::string& coluna_rc);

// ---- balloon ----
// Title up to the first blank line, detail after it.
std::pair<std::string, std::string> dividir_mensagem(const std::string& mensagem);
struct DimsBalao {
    int larg;
    int btn_h;
    int bw;
};
DimsBalao dims_balao(int sw, int sh);
// Top of the balloon inside the editor: level with the middle of the row,
// kept 8 pixels inside the bottom, and 8 below the top when taller than the room.
int y_balao(int meio, int alt, int altura_editor);

// "F" and the phase number in at least two digits.
std::string rotulo_fase(int idx);

// ---- conditioned-reinforcement sounds ----
// Choosing `n`: removes it when chosen, else the ascending list with it added.
// The second value says whether it was added (and so plays).
std::pair<std::vector<int>, bool> alternar_som(const std::vector<int>& sons, int n);
// Start of each sound of a Listen sequence in ms: 600 ms after the previous one ends.
std::vector<std::pair<int, int>> agenda_ouvir(const std::vector<int>& sons, const std::function<double(int)>& duracao);

}  // namespace veltramond::telas::editor
