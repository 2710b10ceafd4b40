#pragma once
// An experiment as a busy lab's store holds it: ten phases cycling FR, VI and
// extinction, each showing the same nine pictures of the pool's `animais`
// folder (figura_0.jpg … figura_8.jpg), ~15 KB a record as stored. The name
// is the caller's, so that a benchmark can choose how its names sort.

#include <filesystem>
#include <string>

#include "dados/gerenciador.h"

namespace vt_bench {

inline constexpr int FASES_TIPICAS = 10;
inline constexpr int FIGURAS_TIPICAS = 9;

inline std::filesystem::path figura_tipica(int f)
{
    return veltramond::dados::gerenciador::PASTA_FIGURAS() / "animais" / ("figura_" + std::to_string(f) + ".jpg");
}

inline veltramond::dados::gerenciador::json fase_tipica(int i)
{
    namespace gr = veltramond::dados::gerenciador;
    gr::json estimulos = gr::json::array();
    for (int f = 0; f < FIGURAS_TIPICAS; ++f) estimulos.push_back(figura_tipica(f).string());
    return {{"esquema", i % 3 == 0 ? "FR" : (i % 3 == 1 ? "VI" : "EXT")},
            {"params", {{"valor", 5}, {"variacao", 2}, {"ext_reforco_condicionado", false}}},
            {"estimulos", estimulos},
            {"figura_fixa", estimulos[0]},
            {"posicoes_estimulos", estimulos},
            {"figura_alvo", "Sorteada"},
            {"pasta_figuras", gr::PASTA_FIGURAS().string()},
            {"criterio_reforcos", 20},
            {"criterio_tempo_min", 5},
            {"criterio_inatividade_s", 60},
            {"reforco_condicionado",
             {{"espiral", true}, {"som", true}, {"sons", {1, 4, 8}}, {"brilho", true}, {"mais1", true}}},
            {"texto_entre_fases", "Muito bem! Descanse um pouco e clique para continuar com a próxima fase."}};
}

// Experiment `n`: its id is unique to `n`.
inline veltramond::dados::gerenciador::json experimento_tipico(int n, const std::string& nome)
{
    namespace gr = veltramond::dados::gerenciador;
    gr::json fases = gr::json::array();
    for (int i = 0; i < FASES_TIPICAS; ++i) fases.push_back(fase_tipica(i));
    return {{"id", "00000000-0000-4000-8000-" + std::to_string(100000000000 + n)},
            {"nome", nome},
            {"nome_exibido", nome},
            {"criado_em", "16/12/2026 10:24"},
            {"descricao", "Esquemas de reforço em sequência, com extinção no fim."},
            {"instrucoes", "Clique nas figuras para ganhar pontos."},
            {"registro", {{"frequencia", "acumulada"}, {"por_minuto", false}}},
            {"tempo_total_min", 30},
            {"tempo_total_indefinido", false},
            {"reforcos_total", 200},
            {"reforcos_indefinido", true},
            {"fases", fases}};
}

}  // namespace vt_bench
