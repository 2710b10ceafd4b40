#pragma once
// One-hour session files laid out as the session program writes them: the
// full header, one row per second over three 20-minute phases with three
// figures (six padding columns), U where defined, the empty-screen and
// end-of-phase sections and the per-minute table. About 570 KB each.

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace va_bench {

inline std::string sessao_de_uma_hora(unsigned semente, const std::string& participante)
{
    static const char* const FIGURAS[3] = {"Gato_preto.jpg", "Casa_azul.png", "Sol_amarelo.jpeg"};
    std::mt19937 rnd(semente);
    std::string t = "\xEF\xBB\xBFTitulo,Variabilidade operante\r\nParticipante," + participante +
                    "\r\nMaquina,Lab 2\r\nData," + std::to_string(1 + semente % 28) +
                    "/03/2026\r\nHora_inicio,10:00:00\r\nHora_fim,11:00:00\r\nVersao_Veltramond,2.1.4\r\n"
                    "Perfil_cor,padrao\r\nTipo_de_registro,acumulada\r\nRegistro_por_minuto,Sim\r\n"
                    "Atribuicao_de_respostas,fase_de_emissao\r\n";
    t += ",Fase,Esquema,Parametro_esquema,Quantidade_Figuras,Tempo_exibicao_s,Tela_vazia_s,Reforcos_p_encerrar,"
         "Tempo_p_encerrar,Figura_alvo,Reforco_condicionado_espiral,Reforco_condicionado_brilho,"
         "Reforco_condicionado_mais1,Reforco_condicionado_sons\r\n"
         "Configuracao,1,CRF,—,3,10,0,—,20min,—,Nao,Nao,Nao,\r\n,2,VR,media=3,3,10,0,—,20min,—,Nao,Nao,Nao,\r\n"
         ",3,EXT,—,3,10,0,—,20min,—,Sim,Nao,Nao,\r\n\r\nRespostas durante exibicao das figuras\r\n";
    t += "Tempo_em_segundos,Fase";
    for (const char* f : FIGURAS)
        t += std::string(",Cliques_") + f;
    t += ",Cliques_fig4,Cliques_fig5,Cliques_fig6,Cliques_fig7,Cliques_fig8,Cliques_fig9,Pontos,Progresso,"
         "Reforco_condicionado,Quantidade_Figuras,Figura_alvo,LAG_apresentado,LAG_apresentado_acumulado,"
         "U_imprevisibilidade,Cliques_vazia_exibicao,Modo_posicao_grade,Grade_pos1,Grade_pos2,Grade_pos3,"
         "Grade_pos4,Grade_pos5,Grade_pos6,Grade_pos7,Grade_pos8,Grade_pos9\r\n";
    long c[3] = {0, 0, 0};
    long pontos = 0;
    long lag_acum = 0;
    char buf[512];
    for (int s = 1; s <= 3600; ++s) {
        const int fase = 1 + (s - 1) / 1200;
        const int n = static_cast<int>(rnd() % 3);
        for (int k = 0; k < n; ++k) {
            ++c[rnd() % 3];
            if (fase != 3 && rnd() % 3 == 0)
                ++pontos;
        }
        const int lag = static_cast<int>(rnd() % 4);
        lag_acum += lag;
        const long total = c[0] + c[1] + c[2];
        std::string u;
        if (total >= 20) {
            double h = 0;
            for (const long v : c)
                if (v > 0) {
                    const double p = static_cast<double>(v) / static_cast<double>(total);
                    h -= p * std::log2(p);
                }
            std::snprintf(buf, sizeof buf, "%.4f", h / std::log2(3.0));
            u = buf;
        }
        // The grid shows the figures in a new order every few seconds.
        const int g = (s / 10) % 3;
        std::snprintf(buf, sizeof buf,
                      "%d,%d,%ld,%ld,%ld,0,0,0,0,0,0,%ld,%ld/3,%s,3,—,%d,%ld,%s,0,Aleatoria,%s,%s,%s,"
                      "vazio,vazio,vazio,vazio,vazio,vazio\r\n",
                      s, fase, c[0], c[1], c[2], pontos, pontos % 3, fase == 3 ? "Sim" : "Nao", lag, lag_acum,
                      u.c_str(), FIGURAS[g], FIGURAS[(g + 1) % 3], FIGURAS[(g + 2) % 3]);
        t += buf;
    }
    t += "\r\n\r\n\r\n\r\n\r\nRespostas durante tela vazia\r\n"
         "Fase,Total_acumulado_de_vezes_que_a_tela_vazia_foi_exibida,Cliques_acumulados_durante_tela_vazia\r\n"
         "\r\n\r\n\r\n\r\n\r\nTextos e respostas ao fim da fase\r\nFase,Texto_exibido,Resposta\r\n"
         "\r\n\r\n\r\n\r\n\r\nRespostas por minuto durante exibicao das figuras (frequencia acumulada)\r\n"
         "Minuto_na_fase,Fase,Duracao_bloco_s,Tempo_em_segundos_fim";
    for (const char* f : FIGURAS)
        t += std::string(",Cliques_") + f;
    t += "\r\n";
    for (int m = 1; m <= 60; ++m) {
        std::snprintf(buf, sizeof buf, "%d,%d,60,%d,%d,%d,%d\r\n", 1 + (m - 1) % 20, 1 + (m - 1) / 20, m * 60,
                      m * 19, m * 20, m * 21);
        t += buf;
    }
    return t;
}

}  // namespace va_bench
