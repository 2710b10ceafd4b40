#pragma once
// A phase for the road's experiments: three figures in fixed cells, a fixed
// target (not the first picture, so a target lost on the way falls back
// visibly) and schedules without chance, so that the same clicks always give
// the same file and the same pictures.

#include <string>

#include <nlohmann/json.hpp>

namespace vt_estrada {

inline nlohmann::ordered_json fase_fixa(const std::string& esquema, const nlohmann::ordered_json& params,
                                        const std::string& reforcos, const std::string& tempo_min, bool brilho = true,
                                        const std::string& tipo_entre = "Sem texto",
                                        const std::string& texto_entre = "")
{
    return nlohmann::ordered_json{
        {"esquema", esquema},
        {"params", params},
        {"estimulos", {"circulo_azul.png", "quadrado_vermelho.png", "triangulo_verde.png"}},
        {"pasta_figuras", "figuras"},
        {"modo_posicao", "Fixa"},
        {"posicoes_estimulos",
         {"circulo_azul.png", "", "quadrado_vermelho.png", "", "", "", "triangulo_verde.png", "", ""}},
        {"figura_alvo", "Fixa"},
        {"figura_fixa", "quadrado_vermelho.png"},
        {"criterio_reforcos", reforcos},
        {"criterio_tempo_min", tempo_min},
        {"reforco_condicionado", {{"espiral", false}, {"som", false}, {"brilho", brilho}, {"mais1", true}}},
        {"tipo_entre_fases", tipo_entre},
        {"texto_entre_fases", texto_entre}};
}

}  // namespace vt_estrada
