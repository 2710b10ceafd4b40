/*
 * Checks the calculations behind the session's schedules against tables of expected values, from
 * list parsing and the U value to screen sizes and parameter summaries. For progress texts, a
 * phase in JSON goes to criar_estado with a starting clock and a random generator; the state it
 * returns is then read at a later clock by _progresso_str_csv and progresso_monitor. The elapsed
 * time shown is the difference between the two clocks. A final test repeats this under a
 * decimal-comma locale.
 */
#include <gtest/gtest.h>

#include "suporte/locale_virgula.h"
#include "sessao/esquemas.h"

using namespace veltramond::sessao;

TEST(ParseLista, TabelaDeCasos)
{
    struct Caso {
        const char* s;
        int media;
        std::vector<int> esperado;
    };
    // Empty items are skipped and values below 1 are raised to 1, but one item that isn't a whole
    // number discards the entire list. The fallback runs from two below the mean, at least 1, to
    // two above it: 5 gives 3 to 7, and 1 gives 1 to 3.
    const Caso casos[] = {
        {"2, 4, 6", 3, {2, 4, 6}}, {"3,,5", 3, {3, 5}},      {"0, -2, 4", 3, {1, 1, 4}}, {"2.5, 3", 3, {1, 2, 3, 4, 5}},
        {"x", 3, {1, 2, 3, 4, 5}}, {"", 3, {1, 2, 3, 4, 5}}, {",", 3, {1, 2, 3, 4, 5}},  {"  7  ", 5, {7}},
        {"", 1, {1, 2, 3}},        {"", 2, {1, 2, 3, 4}},    {"", 5, {3, 4, 5, 6, 7}},
    };
    for (const auto& c : casos) EXPECT_EQ(_parse_lista(c.s, c.media), c.esperado) << c.s << " / " << c.media;
}

TEST(MsAte, ArredondaParaCimaComTolerancia)
{
    EXPECT_EQ(_ms_ate(0.5), 500);
    EXPECT_EQ(_ms_ate(1.0), 1000);
    // This is 1000.0004 ms, and even that small excess rounds up to the next millisecond. Results
    // have a floor of 1, so zero and negative times give 1 too.
    EXPECT_EQ(_ms_ate(1.0000004), 1001);
    EXPECT_EQ(_ms_ate(0.0), 1);
    EXPECT_EQ(_ms_ate(0.0004), 1);
    EXPECT_EQ(_ms_ate(-3.0), 1);
}

TEST(ValorU, TabelaDeCasos)
{
    struct Caso {
        std::vector<long long> c;
        int n;
        std::optional<double> u;
    };
    // U is the entropy of the clicks divided by its maximum for n figures, to four decimals. For
    // {10, 10, 10, 0} that is log2(3) / log2(4) = 1.585 / 2 = 0.7925; the unused figure adds
    // nothing to the sum but still counts in n. Too few clicks give no value: 49 over seven
    // figures fail, 50 pass. A single figure has none either, as its maximum is zero.
    const Caso casos[] = {
        {{15, 5}, 2, 0.8113},
        {{10, 10, 0}, 3, 0.6309},
        {{10, 10}, 2, 1.0},
        {{20, 0}, 2, 0.0},
        {{7, 7, 7, 7, 7, 7, 8}, 7, 0.9994},
        {{100}, 1, std::nullopt},
        {{10, 9}, 2, std::nullopt},
        {{10, 10, 9, 0}, 4, std::nullopt},
        {{10, 10, 10, 0}, 4, 0.7925},
        {{7, 7, 7, 7, 7, 7, 7}, 7, std::nullopt},
    };
    for (const auto& c : casos) {
        const auto u = _calcular_u(c.c, c.n);
        // Must be an ASSERT: it leaves the test before an empty optional is dereferenced below.
        ASSERT_EQ(u.has_value(), c.u.has_value());
        if (u) {
            EXPECT_NEAR(*u, *c.u, 1e-9);
        }
    }
    EXPECT_EQ(_min_resp_u(3), 20);
    EXPECT_EQ(_min_resp_u(4), 30);
    EXPECT_EQ(_min_resp_u(6), 30);
    EXPECT_EQ(_min_resp_u(7), 50);
}

TEST(QuadradoRC, AcendeEApagaEmEspiral)
{
    EXPECT_TRUE(_rc_estado(0).empty());
    EXPECT_EQ(_rc_estado(1), (std::vector<int>{3}));
    EXPECT_EQ(_rc_estado(9).size(), 9u);
    // The cycle has 18 steps. Steps 1 to 9 light the cells in the order 3, 6, 9, 8, 7, 4, 1, 2, 5,
    // and the next nine put them out in that same order, so step 11 has lost 3 and 6. Step 19
    // equals step 1.
    EXPECT_EQ(_rc_estado(11), (std::vector<int>{9, 8, 7, 4, 1, 2, 5}));
    EXPECT_EQ(_rc_estado(17), (std::vector<int>{5}));
    EXPECT_TRUE(_rc_estado(18).empty());
    EXPECT_EQ(_rc_estado(19), (std::vector<int>{3}));
}

TEST(Tamanhos, ExemplosDeTela)
{
    const double r = 245.0 / 165.0;
    auto t = calcular_tamanhos(1920, 1080, false, true, r);
    EXPECT_EQ(t.font_titulo, 24);
    EXPECT_EQ(t.font_pontos, 36);
    EXPECT_EQ(t.font_esc, 12);
    EXPECT_EQ(t.cell_pad, 9);
    EXPECT_EQ(t.rc_lado, 78);
    EXPECT_EQ(t.painel_w, 0);
    // The ratio is width over height, and the width is cut to a whole pixel: 226 * 245 / 165 =
    // 335.6 gives 335.
    EXPECT_EQ(std::make_pair(t.fig_w, t.fig_h), std::make_pair(335, 226));

    t = calcular_tamanhos(1366, 768, true, false, r);
    EXPECT_EQ(t.font_titulo, 17);
    EXPECT_EQ(t.font_pontos, 25);
    EXPECT_EQ(t.rc_lado, 62);
    EXPECT_EQ(t.painel_w, 195);
    EXPECT_EQ(std::make_pair(t.fig_w, t.fig_h), std::make_pair(210, 142));

    t = calcular_tamanhos(1920, 1080, true, true, 1.0);
    EXPECT_EQ(t.painel_w, 260);
    EXPECT_EQ(std::make_pair(t.fig_w, t.fig_h), std::make_pair(226, 226));
    t = calcular_tamanhos(1024, 768, true, true, 0.5);
    EXPECT_EQ(t.painel_w, 180);
    EXPECT_EQ(std::make_pair(t.fig_w, t.fig_h), std::make_pair(80, 161));
    // A very wide figure is limited by width instead, and the height follows from it: 250 / 5 =
    // 50.
    t = calcular_tamanhos(800, 600, false, true, 5.0);
    EXPECT_EQ(std::make_pair(t.fig_w, t.fig_h), std::make_pair(250, 50));
}

TEST(ResumoParametros, FormasPorEsquema)
{
    EXPECT_EQ(_resumo_params("FR", {{"fr_valor", "5"}}), "n=5");
    EXPECT_EQ(_resumo_params("FR", Json::object()), "n=?");
    EXPECT_EQ(_resumo_params("VI", {{"vi_media", "7"}}), "m=7s");
    // The window comes before the count, whatever the order of the keys.
    EXPECT_EQ(_resumo_params("DRH", {{"drh_janela", "4"}, {"drh_respostas", "3"}}), "j=4s/3r");
    EXPECT_EQ(_resumo_params("EXT", {{"ext_inatividade", " 2 "}}), "inat=2min");
    EXPECT_EQ(_resumo_params("EXT", Json::object()), "inat=\u2014");
    EXPECT_EQ(_resumo_params("CRF", {{"fr_valor", "5"}}), "");
}

TEST(EstadoEsquema, LeituraDeParametrosETokensIniciais)
{
    std::mt19937_64 rng(1);
    auto st = criar_estado({{"esquema", "FR"}, {"params", {{"fr_valor", "0"}}}}, 0, rng);
    EXPECT_EQ(st.n, 1);  // "0" typed is raised to 1
    st = criar_estado({{"esquema", "FR"}, {"params", {{"fr_valor", 0}}}}, 0, rng);
    EXPECT_EQ(st.n, 3);  // the number 0 counts as missing
    st = criar_estado({{"esquema", "FR"}, {"params", {{"fr_valor", "5"}}}}, 0, rng);
    EXPECT_EQ(_progresso_str_csv(st, 0, 0), "FR5:0/5");
    EXPECT_EQ(progresso_monitor(st, 0, 0, {}), "FR5: 0/5 resp");
    st = criar_estado({{"esquema", "LAG"}, {"params", {{"lag_n", "12"}}}}, 0, rng);
    EXPECT_EQ(st.n, 8);
    // The state starts at clock 10, so a reading of 12.4 shows 2.4 s elapsed.
    st = criar_estado({{"esquema", "FI"}, {"params", {{"fi_segundos", "5"}}}}, 10, rng);
    EXPECT_EQ(_progresso_str_csv(st, 12.4, 0), "FI5:2.4/5s");
    st = criar_estado({{"esquema", "DRL"}}, 0, rng);
    EXPECT_EQ(_progresso_str_csv(st, 0, 0), "IRT4:0.0/4s(aguard)");
    EXPECT_EQ(_progresso_str_csv(st, 4.0, 0), "IRT4:4.0/4s(disp)");
    st = criar_estado({{"esquema", "EXT"}, {"params", {{"ext_inatividade", "2"}}}}, 0, rng);
    EXPECT_EQ(_progresso_str_csv(st, 0, 0), "Ext:0/120s");
    // Without a limit inativ_ms stays empty, and the token drops its "/120s" part.
    st = criar_estado({{"esquema", "EXT"}}, 0, rng);
    EXPECT_FALSE(st.inativ_ms.has_value());
    EXPECT_EQ(_progresso_str_csv(st, 0, 0), "Ext:0s");
    st = criar_estado({{"esquema", "DRH"}}, 0, rng);
    EXPECT_EQ(_progresso_str_csv(st, 0, 0), "DRH:0/3|4s");
    st = criar_estado({{"esquema", "XYZ"}}, 0, rng);
    EXPECT_EQ(_progresso_str_csv(st, 0, 0), "\u2014");
    st = criar_estado({{"esquema", "VR"}, {"params", {{"vr_lista", "2,4"}}}}, 0, rng);
    EXPECT_EQ(st.lista.size(), 2u);
}

// The tokens go into the results file: the users' decimal comma never reaches them.
TEST(EstadoEsquema, NumerosComPontoSobLocaleDeVirgula)
{
    vt_teste::LocaleVirgula virgula;
    VT_EXIGIR_LOCALE_VIRGULA();
    std::mt19937_64 rng(1);
    // One-item lists leave the random draw a single outcome, so VI and VT are predictable. The
    // states start at clock 10: 10.75 is 0.75 s elapsed, shown as 0.8. FI goes on counting past
    // its interval, 1.5 of 1 s.
    const struct {
        Json fase;
        double relogio;
        const char* csv;
        const char* monitor;
    } casos[] = {
        {{{"esquema", "FI"}, {"params", {{"fi_segundos", "1"}}}}, 11.5, "FI1:1.5/1s", "1.5 / 1s"},
        {{{"esquema", "VI"}, {"params", {{"vi_lista", "3"}}}}, 10.5, "VI3:0.5/3s", "0.5 / 3s"},
        {{{"esquema", "FT"}, {"params", {{"ft_segundos", "5"}}}}, 12.5, "FT5:2.5/5s", "2.5 / 5s"},
        {{{"esquema", "VT"}, {"params", {{"vt_lista", "4"}}}}, 10.75, "VT4:0.8/4s", "0.8 / 4s"},
        {{{"esquema", "DRL"}, {"params", {{"drl_segundos", "4"}}}}, 11.5, "IRT4:1.5/4s(aguard)", "1.5 / 4s"},
    };
    for (const auto& c : casos) {
        const auto st = criar_estado(c.fase, 10, rng);
        EXPECT_EQ(_progresso_str_csv(st, c.relogio, 0), c.csv);
        EXPECT_EQ(progresso_monitor(st, c.relogio, 0, {}), c.monitor);
    }
    // Parameters stored as JSON reals, in the configuration section.
    EXPECT_EQ(_resumo_params("VR", {{"vr_media", 2.5}}), "m=2.5");
    EXPECT_EQ(_resumo_params("FI", {{"fi_segundos", 0.1}}), "0.1s");
    EXPECT_EQ(_resumo_params("FT", {{"ft_segundos", 3.0}}), "3.0s");
}
