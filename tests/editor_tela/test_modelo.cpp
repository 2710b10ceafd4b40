// What the editor screen decides without widgets: sizes from the screen,
// overview lines, balloon placement, the sound choice and the Listen timing.
#include <gtest/gtest.h>

#include "telas/editor/tela_editor_modelo.h"

namespace ed = veltramond::telas::editor;
using json = ed::json;

namespace {

// One row of the size table: the screen's width and height go in, the six sizes in pixels or
// points are what must come out. The field order matters, because the rows below fill it by
// position.
struct CasoMedidas {
    int sw, sh;
    int label, ajuda, botao, btn_h, entry_w, painel;
};

class Medidas : public ::testing::TestWithParam<CasoMedidas> {};

// Runs once per row of the table. Each size has its own EXPECT, so a wrong font does not hide a
// wrong button height in the same row.
TEST_P(Medidas, DaTelaDeReferencia)
{
    const auto c = GetParam();
    const auto m = ed::medidas(c.sw, c.sh);
    EXPECT_EQ(m.font_label, c.label);
    EXPECT_EQ(m.font_ajuda, c.ajuda);
    EXPECT_EQ(m.font_botao, c.botao);
    EXPECT_EQ(m.btn_h, c.btn_h);
    EXPECT_EQ(m.entry_w, c.entry_w);
    EXPECT_EQ(m.painel_fases, c.painel);
}

// The first row is the scale of 1. The others fit the smaller of the two screen ratios: 1024/1366
// is 0.7496 and 600/768 is 0.78, and entry_w 400 * 0.7496 gives 300, where the height would give
// 312. The help font would come to 8.2 there, yet 9 is expected, so it does not shrink all the
// way.
INSTANTIATE_TEST_SUITE_P(Telas, Medidas,
                         ::testing::Values(CasoMedidas{1366, 768, 14, 11, 14, 40, 400, 195},
                                           CasoMedidas{1024, 600, 10, 9, 10, 30, 300, 146},
                                           CasoMedidas{1920, 1080, 20, 15, 20, 56, 562, 274}));

// A half goes to the even neighbour, so 2.5 gives 2 and 14.5 gives 14. std::round would give 3 and
// 15, and sizes that fall on a half would come out one larger.
TEST(Medidas, MeiosVaoParaOPar)
{
    EXPECT_EQ(ed::arredondar_par(2.5), 2);
    EXPECT_EQ(ed::arredondar_par(3.5), 4);
    EXPECT_EQ(ed::arredondar_par(14.5), 14);
}

// The lock binds when the record or the store says so, and the responsible session lifts both. A
// record without the key, or no record at all, counts as unlocked.
TEST(SomenteLeitura, TravadoForaDoModoResponsavel)
{
    const json travado{{"id", "x"}, {"travado", true}};
    EXPECT_TRUE(ed::somente_leitura(travado, json::object()));
    EXPECT_TRUE(ed::somente_leitura(travado, json{{"eh_responsavel", false}}));
    EXPECT_FALSE(ed::somente_leitura(travado, json{{"eh_responsavel", true}}));
    EXPECT_FALSE(ed::somente_leitura(json{{"id", "x"}, {"travado", false}}, json::object()));
    EXPECT_FALSE(ed::somente_leitura(json{{"id", "x"}}, json::object()));
    // No record means a new experiment, which must stay editable.
    EXPECT_FALSE(ed::somente_leitura(std::nullopt, json::object()));
    // The store's lock counts whatever the record says.
    EXPECT_TRUE(ed::somente_leitura(json{{"id", "x"}, {"travado", false}}, json::object(), true));
    EXPECT_FALSE(ed::somente_leitura(json{{"id", "x"}}, json{{"eh_responsavel", true}}, true));
    EXPECT_TRUE(ed::experimento_novo(json::object()));
    // Back from a pre-test of a new one: still never saved.
    EXPECT_TRUE(ed::experimento_novo(json{{"nome", "sem id"}}));
    // A null id counts the same as a missing one, so a record that comes back from a pre-test is
    // still created on its first save.
    EXPECT_TRUE(ed::experimento_novo(json{{"nome", "sem id"}, {"id", nullptr}}));
    EXPECT_FALSE(ed::experimento_novo(json{{"nome", "salvo"}, {"id", "x"}}));
}

// Seconds are padded to two digits only after minutes, and there is no hour unit: 3600 stays
// 60min. A number loses its fraction, but text must be a whole number once trimmed, so 2.5 gives
// 2s and the text "2.5" gives 0s.
TEST(VisaoGeral, TempoCurto)
{
    const std::vector<std::pair<json, std::string>> casos{
        {59, "59s"},
        {60, "1min"},
        {61, "1m01s"},
        {150, "2m30s"},
        {3600, "60min"},
        {nullptr, "0s"},
        {"abc", "0s"},
        {"2.5", "0s"},
        {2.5, "2s"},
        {" 90 ", "1m30s"},
        // Past 64 bits a number is no duration.
        {1e21, "0s"},
        {-1e21, "0s"},
        {json(18446744073709551615ULL), "0s"},
        {-0.0, "0s"},
    };
    // The dump in the message shows the JSON type as well, which tells the number 2.5 from the
    // text "2.5" when a row fails.
    for (const auto& [v, esperado] : casos) EXPECT_EQ(ed::_fmt_seg(v), esperado) << v.dump();
}

// Values may be numbers or text, and both print alike. A missing or blank value shows a dash for
// EXT and a question mark for FR, while a scheme without a summary of its own, known or not, shows
// just its name.
TEST(VisaoGeral, ResumoDoEsquema)
{
    EXPECT_EQ(ed::_resumir_esquema("EXT", json{{"ext_inatividade", 3}}), "EXT 3min");
    EXPECT_EQ(ed::_resumir_esquema("EXT", json{{"ext_inatividade", "  "}}), "EXT —");
    EXPECT_EQ(ed::_resumir_esquema("EXT", json::object()), "EXT —");
    EXPECT_EQ(ed::_resumir_esquema("FR", json::object()), "FR N=?");
    EXPECT_EQ(ed::_resumir_esquema("DRH", json{{"drh_respostas", 5}, {"drh_janela", "10"}}), "DRH 5/10s");
    EXPECT_EQ(ed::_resumir_esquema("VI", json{{"vi_media", "8"}}), "VI m=8s");
    EXPECT_EQ(ed::_resumir_esquema("CRF", json::object()), "CRF");
    EXPECT_EQ(ed::_resumir_esquema("XYZ", json::object()), "XYZ");
}

// The whole line is compared because the columns are made of spaces. The dash must pad as one
// column although it is several bytes: 11 spaces follow it under Crit, 8 follow "5min", and both
// fill 12.
TEST(VisaoGeral, LinhasDasFases)
{
    EXPECT_EQ(ed::linha_visao_geral(0, json::object(), "RC"),
              "F01  ?               RC  Crit:—           0fig.  N/X:0s/0s       Alvo:Sorteada    Fim:Sem texto");
    // Both criteria are given here and the minutes are the ones shown. The scheme's values are
    // read from params, so without that key EXT falls back to its dash.
    const json ext{{"esquema", "EXT"},
                   {"criterio_reforcos", "10"},
                   {"criterio_tempo_min", " 5 "},
                   {"n_segundos", 10},
                   {"x_segundos", "3"},
                   {"num_figuras", 9},
                   {"figura_alvo", "Fixa"},
                   {"tipo_entre_fases", "Só texto"}};
    EXPECT_EQ(ed::linha_visao_geral(9, ext, ""),
              "F10  EXT —             Crit:5min        9fig.  N/X:10s/3s      Alvo:Fixa        Fim:Só texto");
    const json fr{{"esquema", "FR"}, {"params", {{"fr_valor", 3}}}, {"criterio_reforcos", " 7 "}};
    EXPECT_NE(ed::linha_visao_geral(1, fr, "").find("Crit:7ref      "), std::string::npos);
}

TEST(Balao, TituloEDetalhe)
{
    // Only the first blank line splits title from detail; later ones stay in the detail. A single
    // line break is no split, so the whole text is title.
    EXPECT_EQ(ed::dividir_mensagem("Excluir?\n\nDetalhe\n\nmais"),
              std::make_pair(std::string("Excluir?"), std::string("Detalhe\n\nmais")));
    EXPECT_EQ(ed::dividir_mensagem("Só\ntítulo"), std::make_pair(std::string("Só\ntítulo"), std::string()));
}

// y_balao takes the row's y, the balloon's height and the room's height, and centres the balloon
// on the row: 400 - 100/2 = 350. It then keeps a margin of 8: 1000 - 100 - 8 = 892 at the bottom.
TEST(Balao, FicaDentroDoEditor)
{
    EXPECT_EQ(ed::y_balao(400, 100, 1000), 350);  // level with the row
    EXPECT_EQ(ed::y_balao(990, 100, 1000), 892);  // 8 above the bottom
    EXPECT_EQ(ed::y_balao(10, 100, 1000), 8);     // 8 below the top
    EXPECT_EQ(ed::y_balao(100, 990, 1000), 8);    // taller than the room: the top wins
    const auto d = ed::dims_balao(1920, 1080);
    // 384 is a fifth of 1920. A fifth of 1366 would be only 273, so the smaller screen gets the
    // least width of 300 instead.
    EXPECT_EQ(d.larg, 384);
    EXPECT_EQ(d.btn_h, 36);
    EXPECT_EQ(d.bw, 108);
    const auto p = ed::dims_balao(1366, 768);
    EXPECT_EQ(p.larg, 300);
    EXPECT_EQ(p.btn_h, 30);
    EXPECT_EQ(p.bw, 90);
    EXPECT_EQ(ed::rotulo_fase(2), "F03");
    EXPECT_EQ(ed::rotulo_fase(9), "F10");
}

// The second value tells whether the click should play the sound: yes when it was added, no when
// it was removed. The list passed in is not changed; each step works on the one returned before.
TEST(SonsDoReforco, EscolherOrdenaRemoverNaoToca)
{
    auto [a, toca_a] = ed::alternar_som({}, 9);
    EXPECT_TRUE(toca_a);
    auto [b, toca_b] = ed::alternar_som(a, 2);
    EXPECT_TRUE(toca_b);
    EXPECT_EQ(b, (std::vector<int>{2, 9}));
    auto [c, toca_c] = ed::alternar_som(b, 2);
    EXPECT_FALSE(toca_c);
    EXPECT_EQ(c, (std::vector<int>{9}));
    // A stored order is kept until a sound is added.
    EXPECT_EQ(ed::alternar_som({8, 1}, 5).first, (std::vector<int>{1, 5, 8}));
}

// Start times are in milliseconds from the first sound and follow the order given, not the
// numbers. Sound 3 lasts 500 ms, so sound 1 starts at 500 + 600 = 1100.
TEST(SonsDoReforco, OuvirEspera600msDepoisDoFim)
{
    const auto agenda = ed::agenda_ouvir({3, 1}, [](int n) { return n == 3 ? 0.5 : 1.2; });
    ASSERT_EQ(agenda.size(), 2u);
    EXPECT_EQ(agenda[0], std::make_pair(0, 3));
    EXPECT_EQ(agenda[1], std::make_pair(1100, 1));
    // An unreadable sound lasts 0: the next follows 600 ms later.
    EXPECT_EQ(ed::agenda_ouvir({4, 5}, [](int) { return 0.0; })[1].first, 600);
    EXPECT_TRUE(ed::agenda_ouvir({}, [](int) { return 1.0; }).empty());
}

}  // namespace
