/*
 * Pins the pixel sizes and positions the layout functions return for given screens, chiefly 1920 x
 * 1080 and 1366 x 768. Each test passes plain numbers and compares the results with literals, with
 * no fixture and no state shared between tests, so their order does not matter. The splash is
 * covered in two steps: the window size worked out from the screen in one test is the input of the
 * next. A change to a proportion, a minimum or a rounding rule shows up here as an
 * off-by-some-pixels failure.
 */
#include <gtest/gtest.h>

#include "arranque/arranque_medidas.h"
#include "telas/perfil/tela_perfil.h"
#include "telas/splash/tela_splash.h"

namespace ar = veltramond::arranque;
namespace te = veltramond::telas::perfil;

TEST(Medidas, JanelaDaSplash)
{
    struct Caso {
        int sw, sh, x, y, w, h;
    };
    // The window takes 70 % of each side, cut to whole pixels, and is centred with integer halves:
    // 1366 x 768 gives 956 x 537 at (1366 - 956) / 2 = 205 and (768 - 537) / 2 = 115. The 503 is
    // deliberate: 720 * 0.7 in doubles falls just under 504, so exact integer arithmetic would
    // give a different height.
    for (const Caso c : {Caso{1920, 1080, 288, 162, 1344, 756}, Caso{1366, 768, 205, 115, 956, 537},
                         Caso{1280, 720, 192, 108, 896, 503}}) {
        const auto g = ar::geometria_splash(c.sw, c.sh);
        EXPECT_EQ(g.w, c.w);
        EXPECT_EQ(g.h, c.h);
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
    }
}

TEST(Medidas, ConteudoDaSplash)
{
    // 956 x 537 is the splash window of a 1366 x 768 screen, the size at which text has scale 1.
    const auto a = veltramond::telas::splash::medidas_splash(956, 537);
    EXPECT_DOUBLE_EQ(a.escala_texto, 1.0);
    EXPECT_EQ(a.font_marca, 68);
    EXPECT_EQ(a.cell, 14);
    // Integer halving: a gap of 2 or 3 both pass, as only the half is pinned.
    EXPECT_EQ(a.gap / 2, 1);
    EXPECT_EQ(a.raio_cell, 2);
    EXPECT_EQ(a.regua_h, 1);
    EXPECT_EQ(a.f_prog, 20);
    EXPECT_EQ(a.barra_w, 318);
    EXPECT_EQ(a.barra_h, 8);
    EXPECT_EQ(a.btn_w, 180);
    EXPECT_EQ(a.btn_h, 42);
    EXPECT_EQ(a.btn_raio, 10);
    // The splash of a 1920 x 1080 screen, about 1.406 times wider: the button's 180 becomes 253,
    // and the bar stays a third of the width, 1344 / 3 = 448.
    const auto b = veltramond::telas::splash::medidas_splash(1344, 756);
    EXPECT_EQ(b.s11, 15);
    EXPECT_EQ(b.s12, 17);
    EXPECT_EQ(b.s14, 20);
    EXPECT_EQ(b.font_marca, 96);
    EXPECT_EQ(b.cell, 19);
    EXPECT_EQ(b.gap / 2, 2);
    EXPECT_EQ(b.raio_cell, 3);
    EXPECT_EQ(b.regua_h, 2);
    EXPECT_EQ(b.f_prog, 29);
    EXPECT_EQ(b.barra_w, 448);
    EXPECT_EQ(b.barra_h, 10);
    EXPECT_EQ(b.pad_barra, 9);
    EXPECT_EQ(b.nota_px, 19);
    EXPECT_EQ(b.btn_w, 253);
    EXPECT_EQ(b.btn_h, 59);
    EXPECT_EQ(b.btn_raio, 14);
}

TEST(Medidas, SaidaDaSplashNoPiso)
{
    // Seconds go in and milliseconds come out: 0.375 s of a 1.2 s minimum have passed, so 825 ms
    // remain. Past the minimum the wait is 0, not negative.
    EXPECT_EQ(veltramond::telas::splash::atraso_saida(100.0, 100.375), 825);
    EXPECT_EQ(veltramond::telas::splash::atraso_saida(100.0, 102.0), 0);
}

TEST(Medidas, DialogoDeFechar)
{
    const auto a = ar::medidas_fechar(1920, 1080);
    EXPECT_EQ(a.w, 384);
    EXPECT_EQ(a.h, 160);
    EXPECT_EQ(a.x, 768);
    EXPECT_EQ(a.y, 460);
    EXPECT_EQ(a.msg_font, 18);
    EXPECT_EQ(a.btn_font, 15);
    EXPECT_EQ(a.btn_w, 100);
    EXPECT_EQ(a.btn_h, 41);
    // A fifth of 1920 is 384, but a fifth of 1366 is only 273, so the width stops at 340.
    const auto b = ar::medidas_fechar(1366, 768);
    EXPECT_EQ(b.w, 340);
    EXPECT_EQ(b.h, 160);
    EXPECT_EQ(b.msg_font, 13);
    EXPECT_EQ(b.btn_font, 12);
    EXPECT_EQ(b.btn_h, 32);
}

TEST(Medidas, PerguntaDaPastaDeResultados)
{
    const auto a = ar::medidas_pasta_csv(1920, 1080);
    EXPECT_EQ(std::make_tuple(a.w, a.h, a.x, a.y), std::make_tuple(640, 360, 640, 360));
    EXPECT_EQ(std::make_tuple(a.titulo, a.botao_font, a.texto, a.botao_w, a.botao_h, a.raio),
              std::make_tuple(20, 16, 15, 180, 45, 11));
    // A third of each side would be 455 x 256 here; the minimums 480 x 300 apply instead, and
    // centring uses the enlarged size: (1366 - 480) / 2 = 443.
    const auto b = ar::medidas_pasta_csv(1366, 768);
    EXPECT_EQ(std::make_tuple(b.w, b.h, b.x, b.y), std::make_tuple(480, 300, 443, 234));
    EXPECT_EQ(std::make_tuple(b.titulo, b.botao_font, b.texto, b.botao_w, b.botao_h, b.raio),
              std::make_tuple(16, 13, 12, 180, 40, 10));
}

TEST(Medidas, AvisoDeResolucao)
{
    const auto a = ar::medidas_resolucao(1280, 720);
    EXPECT_EQ(std::make_tuple(a.w, a.h, a.x, a.y), std::make_tuple(853, 260, 213, 230));
    EXPECT_EQ(std::make_tuple(a.titulo, a.texto, a.botao_font, a.botao_w, a.botao_h, a.raio),
              std::make_tuple(14, 12, 13, 284, 36, 9));
    // Two thirds of 1280 is 853, but two thirds of 460 would be 306: a narrow screen does not
    // follow that proportion.
    EXPECT_EQ(ar::medidas_resolucao(460, 720).w, 420);
    struct Caso {
        int w, h;
        bool aviso;
    };
    // The minimum itself raises no notice; one pixel less on either side does, and a wide screen
    // does not make up for a low one.
    for (const Caso c : {Caso{1366, 768, false}, Caso{1365, 768, true}, Caso{1366, 767, true}, Caso{1920, 700, true}})
        EXPECT_EQ(ar::abaixo_do_minimo(c.w, c.h), c.aviso) << c.w << "x" << c.h;
    // 125 % scaling: 1093 x 614 -> 1366.25 x 767.5 -> 1366 x 768 (half to even).
    EXPECT_EQ(ar::tamanho_fisico(1093, 614, 1.25), std::make_pair(1366, 768));
    // 1092 * 1.25 is exactly 1365, one pixel under the minimum width, so a single logical pixel
    // decides the notice.
    EXPECT_EQ(ar::tamanho_fisico(1092, 614, 1.25).first, 1365);
}

TEST(Medidas, TelaDePerfil)
{
    const auto a = te::medidas_perfil(1920, 1080);
    EXPECT_EQ(std::make_tuple(a.font_marca, a.font_amb, a.font_botao, a.btn_height, a.btn_width, a.pad_botoes,
                              a.painel_pad, a.sep_w, a.cell, a.gap, a.font_tec, a.h_tec),
              std::make_tuple(36, 20, 27, 108, 360, 13, 30, 9, 12, 3, 14, 28));
    // Not everything shrinks with the screen: 360 scaled by 1366 / 1920 would be 256, yet the
    // button keeps 280.
    const auto b = te::medidas_perfil(1366, 768);
    EXPECT_EQ(std::make_tuple(b.font_marca, b.font_amb, b.font_botao, b.btn_height, b.btn_width, b.pad_botoes,
                              b.painel_pad, b.sep_w, b.cell, b.gap, b.font_tec, b.h_tec),
              std::make_tuple(26, 15, 19, 76, 280, 12, 24, 6, 8, 2, 11, 26));
}

TEST(Medidas, ConsentimentoEDaltonismo)
{
    const auto c = te::medidas_consent(1366, 768);
    EXPECT_EQ(std::make_tuple(c.texto, c.titulo, c.botao_font, c.botao_w, c.botao_h, c.raio, c.w, c.h, c.caixa_w,
                              c.caixa_h, c.titulo_top, c.titulo_bottom, c.linha_pad),
              std::make_tuple(14, 17, 13, 180, 40, 10, 520, 420, 460, 200, 24, 9, 20));
    // The text box is 60 narrower than the window at both sizes: 640 - 60 = 580 and 520 - 60 =
    // 460.
    const auto g = te::medidas_consent(1920, 1080);
    EXPECT_EQ(std::make_tuple(g.texto, g.titulo, g.botao_font, g.botao_h, g.raio, g.w, g.h, g.caixa_w, g.caixa_h,
                              g.titulo_top, g.titulo_bottom, g.linha_pad),
              std::make_tuple(18, 21, 16, 45, 11, 640, 540, 580, 216, 27, 13, 27));
    const auto d = te::medidas_daltonismo(1920, 1080);
    EXPECT_EQ(std::make_tuple(d.font_titulo, d.font_label, d.font_desc, d.titulo_top, d.titulo_bottom, d.sub_bottom,
                              d.painel_margem, d.painel_bottom, d.opcao_margem, d.opcao_pad, d.lado, d.glifo,
                              d.coluna_margem, d.fechar_w, d.fechar_h, d.fechar_raio, d.fechar_pad),
              std::make_tuple(25, 18, 15, 54, 8, 24, 320, 27, 32, 12, 77, 38, 21, 140, 45, 11, 30));
    // The glyph is half the side in whole pixels: 54 gives 27, and 77 above gives 38.
    const auto e = te::medidas_daltonismo(1366, 768);
    EXPECT_EQ(std::make_tuple(e.font_titulo, e.font_label, e.font_desc, e.fechar_w, e.fechar_h, e.fechar_raio,
                              e.fechar_pad, e.lado, e.glifo),
              std::make_tuple(18, 14, 12, 140, 40, 10, 24, 54, 27));
}

TEST(Medidas, AlturaDoSobre)
{
    // The height is the content plus 4, accepted from 300 to 900. Outside that range it falls back
    // to 400 rather than to the nearer limit: 295 + 4 = 299 and 897 + 4 = 901 both give 400.
    EXPECT_EQ(te::altura_sobre(295, 1.0), 400);
    EXPECT_EQ(te::altura_sobre(296, 1.0), 300);
    EXPECT_EQ(te::altura_sobre(896, 1.0), 900);
    EXPECT_EQ(te::altura_sobre(897, 1.0), 400);
    // The content is divided by the scale first: 592 / 2 + 4 = 300. A scale of 0 counts as 1,
    // which avoids dividing by zero.
    EXPECT_EQ(te::altura_sobre(592, 2.0), 300);
    EXPECT_EQ(te::altura_sobre(296, 0.0), 300);
}
