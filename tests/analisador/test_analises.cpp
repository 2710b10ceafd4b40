// Palettes and styles, per-phase measures, transitions, phase marks, chart
// texts and the averaged analyses.
#include "core/analises.h"
#include "core/estilos.h"
#include "registros.h"
#include "suporte/locale_virgula.h"

#include <gtest/gtest.h>

using namespace analisador::core;
using va_teste::registro;

namespace {

TEST(Estilos, PerfisEOpcoesDoMonocromatico)
{
    // Addresses are compared, not contents: both profiles must hand out the very same table.
    EXPECT_EQ(&cores_do_perfil("tritanopia"), &cores_do_perfil("deuteranopia"));
    EXPECT_EQ(&cores_do_perfil("protanopia"), &CORES_DICROMACIA);
    EXPECT_EQ(cores_do_perfil("tritanopia")[0], "#ffc400");
    // Profile names are case-sensitive. With a capital M the name is unknown, so it gets the
    // default palette and, below, an empty line style.
    EXPECT_EQ(&cores_do_perfil("Monocromatico"), &CORES);
    EXPECT_EQ(&cores_do_perfil(""), &CORES);
    EXPECT_EQ(&cores_do_perfil(), &CORES);

    EXPECT_TRUE(estilo_linha("Monocromatico", 0, 10).vazio());
    EXPECT_TRUE(estilo_linha("padrao", 3, 600).vazio());
    EXPECT_TRUE(estilo_barra("deuteranopia", 3).vazio());

    // Without a point count there is nothing to space the markers by, so markevery stays unset;
    // the empty dash sequence means a solid line.
    const auto e0 = estilo_linha("monocromatico", 0);
    EXPECT_TRUE(e0.linestyle->sequencia.empty());
    EXPECT_EQ(e0.marker, 'o');
    EXPECT_EQ(e0.markersize, 5.0);
    EXPECT_EQ(e0.markeredgecolor, "none");
    EXPECT_FALSE(e0.markevery);

    // Markers are thinned to about twelve per line: 600 / 12 = 50.
    const auto e10 = estilo_linha("monocromatico", 10, 600);
    EXPECT_EQ(e10.linestyle->sequencia, (std::vector<double>{6, 2}));
    EXPECT_EQ(e10.marker, 's');
    EXPECT_EQ(e10.markevery, 50);
    // Integer division with a floor of 1: 23 / 12 gives 1, 24 / 12 gives 2, and a single point
    // would give 0 but is held at 1.
    const std::pair<std::size_t, int> cada[] = {{23, 1}, {24, 2}, {1, 1}};
    for (const auto& [n, k] : cada) EXPECT_EQ(estilo_linha("monocromatico", 0, n).markevery, k) << n;

    const auto b0 = estilo_barra("monocromatico", 0);
    EXPECT_EQ(b0.hatch, "");
    EXPECT_EQ(b0.edgecolor, "#1a1a1a");
    EXPECT_EQ(b0.linewidth, 0.6);
    // Index 9 comes round to the hatch of index 0.
    EXPECT_EQ(estilo_barra("monocromatico", 9).hatch, b0.hatch);
    EXPECT_EQ(estilo_barra("monocromatico", 3).hatch, "\\\\");
}

TEST(MedidasPorFase, OrdemDeAparicaoCliquesTaxaEU)
{
    // Phase 2 first, then 1, then 2 again; the first tick's counts belong to phase 2.
    auto d =
        registro({2, 2, 1, 1, 2, 2}, {{"A", {3, 5, 5, 9, 8, 10}}, {"B", {0, 0, 1, 1, 1, 2}}}, {10, 20, 30, 40, 50, 60});
    // The points are cumulative too: phase 2 gains 1 and 1, then 5 - 2 = 3 on its return. The
    // empty last cell adds nothing.
    d.pontos = {1, 2, 2, 2, 5, std::nullopt};
    EXPECT_EQ(_fases_unicas(d), (std::vector<std::int64_t>{2, 1}));

    // Each row's rise over the row before goes to the phase of the later row. For A, the fourth
    // row adds 9 - 5 = 4 to phase 1, and the last adds 10 - 8 = 2 to phase 2.
    const auto cpf = _cliques_por_fase(d);
    ASSERT_EQ(cpf.size(), 2u);
    EXPECT_EQ(cpf[0].first, 2);
    EXPECT_EQ(cpf[0].second, (TotaisFiguras{{"A", 3 + 2 + 2}, {"B", 1}}));  // the fall 9 -> 8 adds nothing
    EXPECT_EQ(cpf[1].second, (TotaisFiguras{{"A", 4}, {"B", 1}}));

    // Reinforcers per minute over the phase's own time: phase 2 runs 0-20 s and
    // 40-60 s (40 s, not the 60 s that would span phase 1), with 2 + 3 points.
    const auto taxa = _taxa_reforcos_por_fase(d);
    EXPECT_DOUBLE_EQ(taxa[0].second, 5.0 / 40.0 * 60.0);
    EXPECT_DOUBLE_EQ(taxa[1].second, 0.0 / 20.0 * 60.0);

    // Phase 1 is a single row at second 0, so it lasts 0 s; the rate must come out as 0 and not as
    // a division by zero.
    const auto inicio_zero = registro({1, 2}, {{"A", {0, 1}}}, {0, 5});
    EXPECT_DOUBLE_EQ(_taxa_reforcos_por_fase(inicio_zero)[0].second, 0.0);
}

TEST(MedidasPorFase, UMedioDoArquivoOuCalculadoDosCliques)
{
    // Phases 1 and 2 each gain 10 clicks on A and 10 on B, so clicks alone would give U = 1 in
    // both. The 0.5 expected in phase 1 therefore shows that a value from the file wins over the
    // computed one.
    auto d = registro({1, 1, 2, 2, 3}, {{"A", {0, 10, 20, 20, 20}}, {"B", {0, 10, 20, 20, 20}}});
    d.u_imprevisibilidade = {0.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    d.lag_apresentado = {2, 4, std::nullopt, std::nullopt, 1};
    const auto u = _u_por_fase(d);
    EXPECT_EQ(u[0].second, 0.5);  // mean of the filled cells only
    EXPECT_EQ(u[1].second, 1.0);  // 10 and 10 clicks in phase 2: computed
    EXPECT_FALSE(u[2].second);    // no clicks: too few responses
    // Phase 1 averages 2 and 4. Phase 2 has no filled cell and, unlike U, lag has no fallback from
    // the clicks, so it stays empty.
    const auto lag = _lag_por_fase(d);
    EXPECT_EQ(lag[0].second, 3.0);
    EXPECT_FALSE(lag[1].second);

    // U is an entropy scaled by the log of the number of figures; with one figure that log is 0,
    // so there is no value however many clicks there are.
    const auto uma_figura = registro({1, 1}, {{"A", {50, 100}}});
    EXPECT_FALSE(_u_por_fase(uma_figura)[0].second);
}

TEST(Transicoes, CadeiaDeRespostasPorTick)
{
    // A, nothing, nothing, B (A->B); A and C in one tick counts A only; B, B on the diagonal.
    const auto d = registro({1, 1, 1, 1, 2, 2, 2},
                            {{"A", {1, 1, 1, 1, 2, 2, 2}}, {"B", {0, 0, 0, 1, 1, 2, 3}}, {"C", {0, 0, 0, 0, 1, 1, 1}}});
    // The chain reads A, B, A, B, B. The matrix is stored row by row, the row being the earlier
    // response and the column the later one: A->B twice, B->A once, B->B once.
    const auto m = _calcular_transicoes(d);
    EXPECT_EQ(m.v, (std::vector<double>{0, 2, 0, /**/ 1, 1, 0, /**/ 0, 0, 0}));

    // Within phase 2: the response before the phase starts no chain.
    const auto m2 = _calcular_transicoes(d, 2);
    EXPECT_EQ(m2.v, (std::vector<double>{0, 1, 0, /**/ 0, 1, 0, /**/ 0, 0, 0}));

    // A lone response has no successor, so the matrix keeps its size and holds zeros.
    const auto vazio = registro({1}, {{"A", {1}}, {"B", {0}}});
    EXPECT_EQ(_calcular_transicoes(vazio).v, (std::vector<double>{0, 0, 0, 0}));

    // Phase 1 comes back after a tick of phase 2: A, A | B | C, A. Within
    // phase 1 the chain breaks at phase 2, so C starts anew and A->C is not counted.
    const auto volta =
        registro({1, 1, 2, 1, 1}, {{"A", {1, 2, 2, 2, 3}}, {"B", {0, 0, 1, 1, 1}}, {"C", {0, 0, 0, 1, 1}}});
    EXPECT_EQ(_calcular_transicoes(volta).v, (std::vector<double>{1, 1, 0, /**/ 0, 0, 1, /**/ 1, 0, 0}));
    EXPECT_EQ(_calcular_transicoes(volta, 1).v, (std::vector<double>{1, 0, 0, /**/ 0, 0, 0, /**/ 1, 0, 0}));
    // Phase 2 holds only the response B, and one response makes no pair.
    EXPECT_EQ(_calcular_transicoes(volta, 2).v, (std::vector<double>(9, 0.0)));
}

TEST(Transicoes, MediaPorPosicaoEErroComOutroNumeroDeFiguras)
{
    // Here a gives A->B and B->A, and b gives Y->Y. The records share no figure name, so the cells
    // are averaged by position: each of the three pairs occurs in one record of two, hence 0.5.
    const auto a = registro({1, 1, 1}, {{"A", {1, 1, 2}}, {"B", {0, 1, 1}}});
    const auto b = registro({1, 1}, {{"X", {0, 0}}, {"Y", {1, 2}}});
    const auto m = analise_transicoes_media({a, b});
    EXPECT_EQ(m.v, (std::vector<double>{0, 0.5, 0.5, 0.5}));
    // One figure makes a 1 x 1 matrix, which cannot be averaged cell by cell with a 2 x 2 one.
    const auto c = registro({1}, {{"A", {1}}});
    EXPECT_THROW(analise_transicoes_media({a, c}), std::runtime_error);
}

TEST(MarcasDeFases, SegmentosRotulosELinhas)
{
    // Times are in minutes, one second apart.
    const std::vector<double> t{0, 1.0 / 60, 2.0 / 60, 3.0 / 60, 4.0 / 60, 5.0 / 60};
    const auto m = calcular_marcas_fases(t, {1, 1, 2, 2, 2, 3}, {}, {});
    ASSERT_EQ(m.rotulos.size(), 3u);
    // A segment runs up to the start of the next one, so phase 1 spans 0 to 2 s and its label sits
    // at 1 s, while phase 2 spans 2 to 5 s with its middle at 3.5 s. The last segment ends at the
    // last sample; here it is one point and the label falls on it.
    EXPECT_DOUBLE_EQ(m.rotulos[0].x_mid, 1.0 / 60);
    EXPECT_DOUBLE_EQ(m.rotulos[1].x_mid, 3.5 / 60);
    EXPECT_DOUBLE_EQ(m.rotulos[2].x_mid, 5.0 / 60);
    EXPECT_EQ(m.linhas, (std::vector<double>{2.0 / 60, 5.0 / 60}));

    // A phase that comes back gets a label of its own, whereas the per-phase measures merge its
    // stretches.
    const auto volta = calcular_marcas_fases({0, 1, 2}, {1, 2, 1}, {}, {});
    EXPECT_EQ(volta.rotulos.size(), 3u);
    EXPECT_EQ(volta.rotulos[2].fase, 1);
    EXPECT_EQ(volta.linhas.size(), 2u);
    EXPECT_TRUE(calcular_marcas_fases({0, 1}, {4, 4}, {}, {}).linhas.empty());
    EXPECT_TRUE(calcular_marcas_fases({}, {}, {}, {}).rotulos.empty());

    // The mark needs both an EXT scheme and a "Sim" for the same phase, each read without regard
    // to case. Every other row breaks one condition: another scheme, a "Nao", or a "Sim" that
    // belongs to phase 2.
    const struct {
        std::string esquema;
        std::map<std::int64_t, std::string> ref;
        bool marca;
    } casos[] = {
        {"ext", {{1, "SIM"}}, true},
        {"FR", {{1, "Sim"}}, false},
        {"EXT", {{1, "Nao"}}, false},
        {"EXT", {{2, "Sim"}}, false},
    };
    for (const auto& c : casos) {
        const auto mm = calcular_marcas_fases({0, 1}, {1, 1}, {{1, c.esquema}}, c.ref);
        EXPECT_EQ(mm.rotulos[0].ref_cond, c.marca) << c.esquema;
        EXPECT_EQ(mm.rotulos[0].esquema, c.esquema);
    }
    // With no scheme known for the phase, "Sim" alone is not enough.
    EXPECT_FALSE(calcular_marcas_fases({0, 1}, {1, 1}, {}, {{1, "Sim"}}).rotulos[0].ref_cond);
}

TEST(TextosDosGraficos, LegendasTitulosEAlerta)
{
    auto d = registro({1, 2, 3}, {{"A", {0, 0, 0}}, {"B", {0, 0, 0}}, {"C", {0, 0, 0}}, {"D", {0, 0, 0}}});
    d.esquemas = {{1, "CRF"}, {2, "FR"}, {3, "VR"}};
    EXPECT_EQ(texto_titulo_acumulado(d, "Ana", 0, "acumulada"),
              "Figura 1: Frequência acumulada de respostas, do participante Ana (Teste),\n"
              "em 4 figuras diferentes, em 3 fases, passando pelos esquemas de reforços CRF, FR e VR.");
    // A participant count above 0 replaces the name with the mean's wording. One figure and one
    // phase take the singular, and an empty scheme list prints as a dash.
    auto um = registro({1, 1}, {{"A", {0, 0}}});
    EXPECT_EQ(texto_titulo_acumulado(um, "Ana", 3, "absoluta"),
              "Figura 1: Frequência absoluta de respostas (por segundo), média de 3 participantes (Teste),\n"
              "em 1 figura diferente, em 1 fase, passando pelos esquemas de reforços —.");
    // Only two phases occur, yet the title says 3: it goes by the phase numbers, not by how many
    // are present.
    auto fases_1_3 = registro({1, 3}, {});
    EXPECT_NE(texto_titulo_acumulado(fases_1_3, "x", 0, "").find("em 0 figuras diferentes, em 3 fases"),
              std::string::npos);

    EXPECT_EQ(_esquemas_str({}), "—");
    EXPECT_EQ(_esquemas_str({{1, "CRF"}}), "CRF");
    // Schemes come in order of phase number, whatever order they were given in.
    EXPECT_EQ(_esquemas_str({{2, "FR"}, {1, "CRF"}}), "CRF e FR");
    // A repeated scheme is named once, at its first phase, and a blank one is skipped.
    EXPECT_EQ(_esquemas_str({{1, "CRF"}, {2, "FR"}, {3, "CRF"}, {4, ""}, {5, "VR"}}), "CRF, FR e VR");

    EXPECT_EQ(texto_legenda_inferior("Ana", "Teste"),
              "Eixo X: Tempo (minutos)  |  Sujeito: Ana  |  Experimento: Teste");
    EXPECT_EQ(texto_legenda_inferior("Ana", "T", "extra"),
              "Eixo X: Tempo (minutos)  |  Sujeito: Ana  |  Experimento: T  |  extra");
    EXPECT_EQ(texto_alerta_u(1), "⚠  Respostas insuficientes para cálculo do U (mínimo: 20 respostas para 1 figuras)");
    // The mode is matched exactly, so a capital A falls back to the cumulative label.
    EXPECT_EQ(_ylabel_freq("Absoluta"), "Frequência acumulada de respostas");
    EXPECT_EQ(formatar_1f(2.0), "2.0");

    // The first value is kept as its own rise from 0; the others are differences from the value
    // before.
    EXPECT_EQ(_para_absoluta({3, 5, 5, 9}), (std::vector<double>{3, 2, 0, 4}));
    EXPECT_TRUE(_para_absoluta({}).empty());
    // A gap becomes NaN so that the series keeps its length and its alignment with the time axis.
    // NaN is not equal even to itself, so it is checked with isnan.
    const auto nan = _serie_com_nan(std::vector<std::optional<double>>{1.0, std::nullopt, 2.5});
    EXPECT_EQ(nan[0], 1.0);
    EXPECT_TRUE(std::isnan(nan[1]));
}

TEST(Textos, NumeroNoGraficoComPontoSobLocaleDeVirgula)
{
    vt_teste::LocaleVirgula virgula;
    VT_EXIGIR_LOCALE_VIRGULA();
    EXPECT_EQ(formatar_1f(12.5), "12.5");
    // Rounding to one decimal keeps the minus sign, so a small negative prints as "-0.0".
    EXPECT_EQ(formatar_1f(-0.04), "-0.0");
}

TEST(Reamostragem, InterpolaSegurandoPrimeiroEUltimoValor)
{
    // The grid has one point per second from 0 to 6, both ends included, so seven values. Seconds
    // 0 and 1 hold the first sample, second 3 lies halfway between 10 and 20, and seconds 5 and 6
    // hold the last.
    EXPECT_EQ(interpolar_grade({2, 4}, {10, 20}, 6), (std::vector<double>{10, 10, 10, 15, 20, 20, 20}));
    EXPECT_EQ(interpolar_grade({3}, {7}, 2), (std::vector<double>{7, 7, 7}));
}

TEST(AnaliseFrequencia, IndividualEMediaSobreAGradeComum)
{
    const auto a = registro({1, 1, 2}, {{"A", {1, 3, 6}}, {"B", {0, 0, 1}}}, {1, 2, 3});
    const auto abs = analise_frequencia_individual(a, "absoluta");
    ASSERT_EQ(abs.linhas.size(), 2u);
    EXPECT_EQ(abs.linhas[0].y, (std::vector<double>{1, 2, 3}));
    // A mode name that is not known gives the cumulative series.
    EXPECT_EQ(analise_frequencia_individual(a, "qualquer").linhas[0].y, (std::vector<double>{1, 3, 6}));

    // A shorter session holds its last total; a figure only the second record has comes after.
    const auto b = registro({1}, {{"A", {4}}, {"C", {2}}}, {1});
    // The grid is 0 to 3 s, the longest session. On it a's A reads 1, 1, 3, 6 and b's holds 4,
    // which gives the means 2.5, 2.5, 3.5 and 5.
    const auto m = analise_frequencia_media({a, b});
    ASSERT_EQ(m.linhas.size(), 3u);
    EXPECT_EQ(m.linhas[0].rotulo, "A");
    EXPECT_EQ(m.linhas[0].y, (std::vector<double>{2.5, 2.5, 3.5, 5.0}));
    EXPECT_EQ(m.linhas[2].rotulo, "C");
    EXPECT_EQ(m.linhas[2].indice, 2u);
    // C is averaged over the one record that has it: 2, not 1.
    EXPECT_EQ(m.linhas[2].y, (std::vector<double>{2, 2, 2, 2}));
    // The differences are taken from the averaged curve, not averaged from each record's
    // differences.
    EXPECT_EQ(analise_frequencia_media({a, b}, "absoluta").linhas[0].y, (std::vector<double>{2.5, 0, 1, 1.5}));

    auto sem_serie = a;
    sem_serie.cliques.erase("A");
    const auto f = analise_frequencia_individual(sem_serie);
    ASSERT_EQ(f.linhas.size(), 1u);
    EXPECT_EQ(f.linhas[0].indice, 1u);  // B keeps the colour of its own position
}

TEST(AnaliseLagEU, MediasContamSoQuemTemValores)
{
    auto a = registro({1, 1, 1}, {{"A", {0, 0, 0}}}, {0, 1, 2});
    auto b = registro({1, 1}, {{"A", {0, 0}}}, {0, 1});
    auto c = registro({1, 1, 1}, {{"A", {0, 0, 0}}}, {0, 2, 4});
    c.lag_apresentado = {std::nullopt, 2, 4};
    // Only c has lag values, so N is 1 although three records go in. Its empty first cell is
    // dropped and the 2 from second 2 is held back to second 0; second 3 is interpolated.
    const auto lag = analise_lag_media({a, b, c});
    ASSERT_TRUE(lag.linha);
    EXPECT_EQ(lag.n_series, 1u);
    EXPECT_EQ(lag.linha->rotulo, "Média LAG (N=1)");
    EXPECT_EQ(lag.linha->y, (std::vector<double>{2, 2, 2, 3, 4}));
    EXPECT_FALSE(analise_lag_media({a, b}).linha);
    EXPECT_FALSE(analise_lag_individual(a).linha);

    // U: from the file, with gaps and a warning; recomputed when the file has none.
    auto u = registro({1, 1, 1}, {{"A", {5, 10, 15}}, {"B", {5, 10, 15}}});
    u.u_imprevisibilidade = {std::nullopt, 1.0, 1.0};
    const auto ui = analise_u_individual(u);
    ASSERT_TRUE(ui.linha);
    EXPECT_TRUE(std::isnan(ui.linha->y[0]));
    EXPECT_TRUE(ui.alerta_u);
    EXPECT_EQ(ui.n_figs_alerta, 2);
    // The recomputed U runs over the totals so far: 10 responses at the first row, 20 at the
    // second, where the even split gives 1.
    u.u_imprevisibilidade.assign(3, std::nullopt);
    const auto recalc = analise_u_individual(u);
    ASSERT_TRUE(recalc.linha);
    EXPECT_TRUE(std::isnan(recalc.linha->y[0]));  // 10 responses: below the minimum of 20
    EXPECT_EQ(recalc.linha->y[1], 1.0);
    const auto uma = registro({1}, {{"A", {100}}});
    const auto sem = analise_u_individual(uma);
    EXPECT_FALSE(sem.linha);
    EXPECT_TRUE(sem.alerta_u);
    EXPECT_EQ(sem.n_figs_alerta, 1);

    // The line comes from u alone, but the warning still reports the single figure of uma.
    const auto media = analise_u_media({uma, u});
    ASSERT_TRUE(media.linha);
    EXPECT_EQ(media.linha->rotulo, "Média U (N=1)");
    EXPECT_TRUE(media.alerta_u);
    EXPECT_EQ(media.n_figs_alerta, 1);
    // With no usable record the mean gives neither line nor warning, unlike the individual
    // analysis of the same record, which does warn.
    EXPECT_FALSE(analise_u_media({uma}).linha);
    EXPECT_FALSE(analise_u_media({uma}).alerta_u);
}

TEST(AnaliseDistribuicao, PorcentagensPorFaseEMediaDeQuemTemAFase)
{
    const auto a = registro({1, 1, 2}, {{"A", {1, 3, 3}}, {"B", {0, 1, 1}}});
    const auto di = analise_distribuicao_individual(a);
    // In phase 1 A gains 3 clicks and B gains 1, so 75% and 25%. Nobody clicks in phase 2, and the
    // share is 0 instead of 0 / 0.
    EXPECT_EQ(di.alturas[0], (std::vector<double>{75, 0}));
    EXPECT_EQ(di.alturas[1], (std::vector<double>{25, 0}));

    // b lacks phase 2 and figure B, and has a figure C that only it shows.
    const auto b = registro({1}, {{"A", {1}}, {"C", {1}}});
    // The bars are those of a's figures, so C gets none, yet its click still counts in b's total:
    // A is 50% of b, not 100%. B, absent from b, enters the mean as 0.
    const auto dm = analise_distribuicao_media({a, b});
    EXPECT_EQ(dm.figuras, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(dm.alturas[0], (std::vector<double>{(75 + 50) / 2.0, 0}));
    EXPECT_EQ(dm.alturas[1], (std::vector<double>{25 / 2.0, 0}));

    // c answers only B in phase 2; b, without phase 2, is left out of that
    // phase's mean instead of pulling it down as a 0.
    const auto c = registro({1, 1, 2}, {{"A", {1, 3, 3}}, {"B", {0, 1, 2}}});
    const auto dc = analise_distribuicao_media({c, b});
    EXPECT_EQ(dc.fases, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(dc.alturas[0], (std::vector<double>{(75 + 50) / 2.0, 0}));
    EXPECT_EQ(dc.alturas[1], (std::vector<double>{25 / 2.0, 100}));
}

TEST(AnaliseAcumuladoPorFase, RecomecaEmCadaFaseEFaseQueVoltaContinua)
{
    const auto d = registro({1, 1, 2, 2, 1}, {{"A", {1, 2, 4, 7, 8}}}, {1, 2, 3, 4, 5});
    const auto p = analise_acumulado_por_fase_individual(d);
    ASSERT_EQ(p.size(), 2u);
    // Each rise goes to its row's phase and is summed there: phase 1 collects 1, 1 and, on its
    // return, 8 - 7 = 1.
    EXPECT_EQ(p[0].linhas[0].y, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(p[0].linhas[0].x, (std::vector<double>{1 / 60.0, 2 / 60.0, 3 / 60.0}));  // 2 s, then 1 s more
    EXPECT_EQ(p[1].linhas[0].y, (std::vector<double>{2, 5}));
    EXPECT_EQ(p[1].linhas[0].x, (std::vector<double>{1 / 60.0, 2 / 60.0}));

    const auto curta = registro({2}, {{"A", {3}}}, {1});
    const auto m = analise_acumulado_por_fase_media({d, curta});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].fase, 2);
    // On that grid d reads 2, 2, 5 and curta holds 3 throughout, so the last mean is (5 + 3) / 2 =
    // 4.
    EXPECT_EQ(m[1].linhas[0].y, (std::vector<double>{2.5, 2.5, 4.0}));  // grid 0..2 s
}

TEST(AnalisePorFase, UPorFaseLagUETaxaU)
{
    auto a = registro({1, 1, 3}, {{"A", {10, 20, 20}}, {"B", {10, 20, 30}}}, {30, 60, 90});
    a.pontos = {1, 2, 2};
    auto b = registro({3, 3}, {{"A", {0, 0}}, {"B", {0, 0}}}, {60, 120});
    b.pontos = {0, 0};
    b.u_imprevisibilidade = {0.2, 0.4};

    // Phase 1 has 20 clicks on each figure, so U is 1. Phase 3 has only B's 10, under the minimum
    // of 20, so the value is NaN and its place is kept.
    const auto ui = analise_u_por_fase_individual(a);
    EXPECT_EQ(ui.fases, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(ui.valores[0], 1.0);
    EXPECT_TRUE(std::isnan(ui.valores[1]));
    const auto um = analise_u_por_fase_media({a, b});
    EXPECT_EQ(um.valores[0], 1.0);
    // The NaN from a is left out and does not spread: 0.3 is b's own mean of 0.2 and 0.4.
    EXPECT_DOUBLE_EQ(um.valores[1], 0.3);

    const auto t = analise_taxa_u_media({a, b});
    EXPECT_EQ(t.fases, (std::vector<std::int64_t>{1, 3}));
    // The distribution mean leaves out a record without the phase; this one divides by both
    // records.
    EXPECT_DOUBLE_EQ(t.taxa[0], (2.0 / 60.0 * 60.0) / 2.0);  // b lacks phase 1: counts 0
    EXPECT_DOUBLE_EQ(t.taxa[1], 0.0);

    const auto lu = analise_lag_u_media({a, b});
    EXPECT_FALSE(lu.lag);
    ASSERT_TRUE(lu.u);
    // The grid runs to b's last time, 120 s, both ends included.
    EXPECT_EQ(lu.u->x.size(), 121u);
    const auto li = analise_lag_u_individual(a);
    // Here an individual record without any lag still gets a lag series, filled with NaN, while
    // the mean above leaves it out.
    ASSERT_TRUE(li.lag && li.u);
    EXPECT_TRUE(std::isnan(li.lag->y[0]));
    EXPECT_EQ(li.u->y[1], 1.0);  // recomputed from the clicks
}

}  // namespace
