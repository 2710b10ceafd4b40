#pragma once
// Sizes of the main window's own dialogs and of the splash window, computed
// from the screen size as the toolkit reports it (integer division).

#include <algorithm>
#include <cmath>
#include <utility>

namespace veltramond::arranque {

struct Retangulo {
    int x, y, w, h;
};

// 70 % of the screen in each direction, centred.
inline Retangulo geometria_splash(int sw, int sh)
{
    const int w = static_cast<int>(sw * 0.7);
    const int h = static_cast<int>(sh * 0.7);
    return {(sw - w) / 2, (sh - h) / 2, w, h};
}

struct MedidasFechar {
    int w, h, x, y, msg_font, btn_font, btn_w, btn_h;
};
inline MedidasFechar medidas_fechar(int sw, int sh)
{
    MedidasFechar m{};
    m.w = std::max(340, sw / 5);
    m.h = std::max(160, sh / 7);
    m.x = (sw - m.w) / 2;
    m.y = (sh - m.h) / 2;
    m.msg_font = std::max(13, sh / 60);
    m.btn_font = std::max(12, sh / 68);
    m.btn_w = std::max(100, m.w / 4);
    m.btn_h = std::max(32, sh / 26);
    return m;
}

struct MedidasPastaCsv {
    int titulo, botao_font, texto, botao_h, botao_w, raio, w, h, x, y;
};
inline MedidasPastaCsv medidas_pasta_csv(int sw, int sh)
{
    MedidasPastaCsv m{};
    m.titulo = std::max(14, sh / 60) + 2;
    m.botao_font = std::max(13, sh / 65);
    m.texto = std::max(12, sh / 68);
    m.botao_h = std::max(40, sh / 24);
    m.botao_w = std::max(180, sh / 6);
    m.raio = m.botao_h / 4;
    m.w = std::max(480, sw / 3);
    m.h = std::max(300, sh / 3);
    m.x = (sw - m.w) / 2;
    m.y = (sh - m.h) / 2;
    return m;
}

struct MedidasResolucao {
    int titulo, texto, botao_font, botao_h, w, h, botao_w, raio, x, y;
};
inline MedidasResolucao medidas_resolucao(int sw, int sh)
{
    MedidasResolucao m{};
    m.titulo = std::max(14, sh / 60);
    m.texto = std::max(12, sh / 68);
    m.botao_font = std::max(13, sh / 65);
    m.botao_h = std::max(36, sh / 24);
    m.w = std::min(sw - 40, std::max(440, (sw * 2) / 3));
    m.h = std::max(260, sh / 3);
    m.botao_w = std::max(160, m.w / 3);
    m.raio = m.botao_h / 4;
    m.x = (sw - m.w) / 2;
    m.y = (sh - m.h) / 2;
    return m;
}

// Physical size from the reported size and the scale, halves to even.
inline std::pair<int, int> tamanho_fisico(int sw, int sh, double escala)
{
    return {static_cast<int>(std::nearbyint(sw * escala)), static_cast<int>(std::nearbyint(sh * escala))};
}

inline bool abaixo_do_minimo(int w, int h) { return w < 1366 || h < 768; }

}  // namespace veltramond::arranque
