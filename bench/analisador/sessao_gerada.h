/*
 * Builds the whole text of a made-up session in memory and returns it; writing it to disk is left
 * to the caller. The text grows in one string from top to bottom, while running counters carry
 * clicks, points and lag from one second to the next. The random draws come from the seed alone,
 * through mt19937 and plain remainders, so the same arguments repeat the same clicks.
 */
#pragma once
// One-hour session files laid out as the session program writes them: the
// full header, one row per second over three 20-minute phases with three
// figures (six padding columns), U where defined, the empty-screen and
// end-of-phase sections and the per-minute table. About 570 KB each.
// `figuras` (1 to 9) and `absoluta` (counts per second instead of running
// totals) give the program's other layouts.

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace va_bench {

// The text holds its own byte order mark and CRLF line ends, so it is meant for a binary stream.
inline std::string sessao_de_uma_hora(unsigned semente, const std::string& participante, int figuras = 3,
                                      bool absoluta = false)
{
    static const char* const FIGURAS[9] = {"Gato_preto.jpg", "Casa_azul.png", "Sol_amarelo.jpeg",
                                           "Arvore.jpg",     "Barco.png",     "Lua_cheia.jpg",
                                           "Peixe.bmp",      "Flor.gif",      "Carro_vermelho.webp"};
    // Held to 1..9 (0 gives 1, 12 gives 9), since nf bounds the nine-item arrays and is a divisor
    // below.
    const int nf = figuras < 1 ? 1 : figuras > 9 ? 9 : figuras;
    std::mt19937 rnd(semente);
    std::string t = "\xEF\xBB\xBFTitulo,Variabilidade operante\r\nParticipante," + participante +
                    "\r\nMaquina,Lab 2\r\nData," + std::to_string(1 + semente % 28) +
                    "/03/2026\r\nHora_inicio,10:00:00\r\nHora_fim,11:00:00\r\nVersao_Veltramond,2.1.4\r\n"
                    "Perfil_cor,padrao\r\nTipo_de_registro," +
                    (absoluta ? "absoluta" : "acumulada") +
                    "\r\nRegistro_por_minuto,Sim\r\nAtribuicao_de_respostas,fase_de_emissao\r\n";
    t += ",Fase,Esquema,Parametro_esquema,Quantidade_Figuras,Tempo_exibicao_s,Tela_vazia_s,Reforcos_p_encerrar,"
         "Tempo_p_encerrar,Figura_alvo,Reforco_condicionado_espiral,Reforco_condicionado_brilho,"
         "Reforco_condicionado_mais1,Reforco_condicionado_sons\r\n"
         "Configuracao,1,CRF,—,N,10,0,—,20min,—,Nao,Nao,Nao,\r\n,2,VR,media=3,N,10,0,—,20min,—,Nao,Nao,Nao,\r\n"
         ",3,EXT,—,N,10,0,—,20min,—,Sim,Nao,Nao,\r\n\r\nRespostas durante exibicao das figuras\r\n";
    // Each pass turns one N cell into the figure count; the digit put in cannot match again, so
    // the loop ends.
    for (std::size_t i; (i = t.find(",N,")) != std::string::npos;) t.replace(i, 3, "," + std::to_string(nf) + ",");
    t += "Tempo_em_segundos,Fase";
    for (int k = 0; k < 9; ++k)
        t += k < nf ? std::string(",Cliques_") + FIGURAS[k] : ",Cliques_fig" + std::to_string(k + 1);
    t += ",Pontos,Progresso,"
         "Reforco_condicionado,Quantidade_Figuras,Figura_alvo,LAG_apresentado,LAG_apresentado_acumulado,"
         "U_imprevisibilidade,Cliques_vazia_exibicao,Modo_posicao_grade,Grade_pos1,Grade_pos2,Grade_pos3,"
         "Grade_pos4,Grade_pos5,Grade_pos6,Grade_pos7,Grade_pos8,Grade_pos9\r\n";
    // Totals over the whole hour, not reset between phases; U is worked out from them in both
    // layouts.
    long c[9] = {};
    long pontos = 0;
    long lag_acum = 0;
    const auto unsigned_nf = static_cast<unsigned>(nf);
    char buf[512];
    for (int s = 1; s <= 3600; ++s) {
        const int fase = 1 + (s - 1) / 1200;
        const int n = static_cast<int>(rnd() % 3);
        long neste[9] = {};
        for (int k = 0; k < n; ++k) {
            const auto f = rnd() % unsigned_nf;
            ++c[f];
            ++neste[f];
            // Phase 3 (EXT) gives no points. The order of the tests matters: there rnd() is not
            // called, and calling it would shift every later draw.
            if (fase != 3 && rnd() % 3 == 0) ++pontos;
        }
        const int lag = static_cast<int>(rnd() % 4);
        lag_acum += lag;
        long total = 0;
        for (int k = 0; k < nf; ++k) total += c[k];
        std::string u;
        // U stays an empty cell below 20 clicks, and with one figure, where the divisor log2(1)
        // would be 0.
        if (total >= 20 && nf > 1) {
            double h = 0;
            // Figures without clicks are left out, as 0 * log2(0) is not a number.
            for (int k = 0; k < nf; ++k)
                if (c[k] > 0) {
                    const double p = static_cast<double>(c[k]) / static_cast<double>(total);
                    h -= p * std::log2(p);
                }
            // Entropy over its largest value, so even clicks give 1. Clicks of 10, 5 and 5 give h
            // = 1.5, and 1.5 / log2(3) prints 0.9464.
            std::snprintf(buf, sizeof buf, "%.4f", h / std::log2(static_cast<double>(nf)));
            u = buf;
        }
        std::string linha = std::to_string(s) + "," + std::to_string(fase);
        for (int k = 0; k < 9; ++k) linha += "," + std::to_string(k < nf ? (absoluta ? neste[k] : c[k]) : 0);
        // The grid shows the figures in a new order every few seconds.
        const int g = (s / 10) % nf;
        std::snprintf(buf, sizeof buf, ",%ld,%ld/3,%s,%d,—,%d,%ld,%s,0,Aleatoria", pontos, pontos % 3,
                      fase == 3 ? "Sim" : "Nao", nf, lag, lag_acum, u.c_str());
        linha += buf;
        for (int k = 0; k < 9; ++k) linha += k < nf ? std::string(",") + FIGURAS[(g + k) % nf] : std::string(",vazio");
        t += linha + "\r\n";
    }
    t += "\r\n\r\n\r\n\r\n\r\nRespostas durante tela vazia\r\n"
         "Fase,Total_acumulado_de_vezes_que_a_tela_vazia_foi_exibida,Cliques_acumulados_durante_tela_vazia\r\n"
         "\r\n\r\n\r\n\r\n\r\nTextos e respostas ao fim da fase\r\nFase,Texto_exibido,Resposta\r\n"
         "\r\n\r\n\r\n\r\n\r\nRespostas por minuto durante exibicao das figuras (frequencia acumulada)\r\n"
         "Minuto_na_fase,Fase,Duracao_bloco_s,Tempo_em_segundos_fim";
    for (int k = 0; k < nf; ++k) t += std::string(",Cliques_") + FIGURAS[k];
    t += "\r\n";
    // These counts come from a formula, not from the rows above. Row 21 is minute 1 of phase 2,
    // ending at 1260 s, with 399, 420 and 441 clicks for three figures.
    for (int m = 1; m <= 60; ++m) {
        std::snprintf(buf, sizeof buf, "%d,%d,60,%d", 1 + (m - 1) % 20, 1 + (m - 1) / 20, m * 60);
        t += buf;
        for (int k = 0; k < nf; ++k) t += "," + std::to_string(m * (19 + k));
        t += "\r\n";
    }
    return t;
}

}  // namespace va_bench
