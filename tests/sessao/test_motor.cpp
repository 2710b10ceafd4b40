/*
 * Drives the session engine through whole sessions on a clock the tests move by hand, and checks
 * the rows, points and phase changes it leaves. Each test builds a `Sessao`, passes `iniciar` a
 * JSON array of phases, then alternates `avancar` with clicks and reads the results from the
 * engine `s.m`, the recording view `s.vista` and the services `s.serv`. Order matters: a click
 * belongs to the instant the clock has reached, so moving an `avancar` across a click changes the
 * expected row. Two time scales run side by side, wall time and grid time, and grid time stands
 * still while the screen is empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "harness.h"
#include "sessao/servicos_padrao.h"

using namespace vt_sessao_teste;

namespace {
// Column 0 of a `linhas_p1` row is the grid second it closes. The numbering runs on across phases,
// so row i of a session holds i + 1.
long long tempo_linha(const Linha& l) { return l[0].get<long long>(); }
}  // namespace

// With no phases the session ends inside `iniciar`, without any time passing. It counts as ended
// but not as concluded, and the view is still told exactly once.
TEST(SequenciaDeFases, SemFasesEncerraSemConcluir)
{
    Sessao s;
    s.iniciar(Json::array());
    EXPECT_TRUE(s.m->encerrado());
    EXPECT_FALSE(s.m->concluido());
    EXPECT_EQ(s.vista.encerramentos, 1);
}

TEST(SequenciaDeFases, FaseSemFiguraLegivelEPuladaEmCemMs)
{
    Sessao s;
    const Json faltando = {{"esquema", "CRF"}, {"estimulos", {(s.pasta / "nao_existe.jpg").string()}}};
    s.iniciar(Json::array({faltando, faltando}));
    EXPECT_EQ(s.m->fase_idx(), 0);
    s.avancar(0.099);
    EXPECT_EQ(s.m->fase_idx(), 0);
    s.avancar(0.002);
    EXPECT_EQ(s.m->fase_idx(), 1);
    s.avancar(0.1);
    EXPECT_TRUE(s.m->encerrado());
    EXPECT_FALSE(s.m->concluido());  // the last phase was skipped
    // The unreadable picture keeps its entry in the click totals, and the two phases that name it
    // share that one entry.
    ASSERT_EQ(s.m->cliques_fig().size(), 1u);
    EXPECT_EQ(s.m->cliques_fig()[0].first, "nao_existe.jpg");
    EXPECT_TRUE(s.m->linhas_p1().empty());
}

// Two ways out of the session's folder are tried: a plain path to another folder, and a path that
// begins with the session's folder but leaves it through `..`. A comparison of path prefixes alone
// would accept the second.
TEST(SequenciaDeFases, FiguraForaDaPastaNaoEAberta)
{
    Sessao s;
    const auto fora = vt_teste::nova_pasta("fora");
    const auto estranha = figuras(fora, {"x.jpg"});
    Json estim = s.estimulos();
    estim.push_back(estranha[0]);
    estim.push_back((s.pasta / ".." / fora.filename() / "x.jpg").string());
    s.iniciar(Json::array({s.fase({{"estimulos", estim}})}));
    for (const auto& a : s.serv.abertos) EXPECT_EQ(a.find("x.jpg"), std::string::npos) << a;
    // The four pictures of the session's own folder remain; both outside paths are dropped before
    // the image service is asked to open them.
    EXPECT_EQ(por_dentro(*s.m).figuras().size(), 4u);
    EXPECT_FALSE(s.m->tem_imagem("x.jpg"));
}

TEST(RegistrosPorSegundo, PrimeiraExibicaoEIntervalo)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"n_segundos", "5"}, {"x_segundos", "2"}})}));
    ASSERT_EQ(s.m->linhas_p2().size(), 1u);
    // The first display writes its row at once, with zeros for the empty screen. Column 0 is the
    // phase and column 2 the empty-screen clicks.
    EXPECT_EQ(s.m->linhas_p2()[0], (Linha{1, 0, 0}));
    EXPECT_TRUE(s.m->linhas_p1().empty());
    s.avancar(5.5);
    ASSERT_EQ(s.m->linhas_p1().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tempo_linha(s.m->linhas_p1()[static_cast<std::size_t>(i)]), i + 1);
        EXPECT_EQ(s.m->linhas_p1()[static_cast<std::size_t>(i)][1], 1);
        // A row has 30 columns whatever the number of pictures: the second, the phase, nine click
        // counts from column 2, ten more values, and the contents of the nine cells from column
        // 21.
        EXPECT_EQ(s.m->linhas_p1()[static_cast<std::size_t>(i)].size(), 30u);
    }
    EXPECT_FALSE(s.m->grade_visivel());
    s.avancar(2.0);  // wall 7.5: the second display started at 7.0
    EXPECT_TRUE(s.m->grade_visivel());
    // The empty screen lasts from 5.0 to 7.0 s and writes one row for each of its seconds, at 6.0
    // and 7.0, which joins the opening row to make three.
    ASSERT_EQ(s.m->linhas_p2().size(), 3u);
    EXPECT_EQ(s.m->linhas_p2()[1], (Linha{1, 1, 0}));
    EXPECT_EQ(s.m->linhas_p2()[2], (Linha{1, 1, 0}));
    s.avancar(0.6);
    EXPECT_EQ(tempo_linha(s.m->linhas_p1().back()), 6);
    // Wall time is 5.5 + 2.0 + 0.6 = 8.1 s; taking off the 2 s of empty screen leaves 6.1 s on the
    // grid clock, enough for row 6.
    EXPECT_NEAR(por_dentro(*s.m).relogio_grade(), 6.1, 1e-6);
}

class ModoRegistro : public ::testing::TestWithParam<std::string> {};

// Runs the same clicks in both counting modes. Three clicks at 3.5 s fall in the fourth second and
// one at 4.5 s in the fifth, so row 5 shows 4 when counts accumulate and 1 when each row holds its
// own second.
TEST_P(ModoRegistro, CliquesPorSegundoEDobraNaTelaVazia)
{
    Sessao s;
    OpcoesSessao op;
    op.freq_tipo = GetParam();
    s.iniciar(Json::array({s.fase({{"n_segundos", "5"}, {"x_segundos", "2"}})}), op);
    s.avancar(3.5);
    const int a = s.celula_de("a.jpg");
    ASSERT_GE(a, 0);
    for (int i = 0; i < 3; ++i) por_dentro(*s.m).clicar(a);
    s.avancar(1.0);
    por_dentro(*s.m).clicar(a);
    s.avancar(1.0);  // wall 5.5: hidden
    const bool abs = GetParam() == "absoluta";
    // Row 4 is at index 3, and column 2 is the first picture name, `a.jpg`.
    EXPECT_EQ(s.m->linhas_p1()[3][2], 3);
    EXPECT_EQ(s.m->linhas_p1()[4][2], abs ? 1 : 4);
    // Empty-screen clicks: one within the first second, one after the last whole second.
    s.m->pressao({.x_tela = 900.0});
    s.avancar(1.0);  // wall 6.5: row of the first empty second
    ASSERT_FALSE(s.m->linhas_p2().empty());
    EXPECT_EQ(s.m->linhas_p2().back(), (Linha{1, 1, 1}));
    s.avancar(0.45);  // wall 6.95: second empty row written at 7.0? not yet
    s.m->pressao({.x_tela = 900.0});
    s.avancar(0.1);  // wall 7.05: shown again; the late click folds into the occurrence's row
    ASSERT_EQ(s.m->linhas_p2().size(), 3u);
    EXPECT_EQ(s.m->linhas_p2().back(), (Linha{1, 1, abs ? 1 : 2}));
    // Clicks while the grid is visible or on a control are not empty-screen clicks.
    s.m->pressao({.x_tela = 900.0});
    // The third press came with the grid back on screen, so the total stays at the two made during
    // the empty screen.
    EXPECT_EQ(s.m->cliques_vazia(), 2);
}

INSTANTIATE_TEST_SUITE_P(Modos, ModoRegistro, ::testing::Values("acumulada", "absoluta"));

TEST(RegistrosPorSegundo, LaçoBloqueadoNaoPerdeSegundos)
{
    Sessao s;
    OpcoesSessao op;
    op.freq_tipo = "absoluta";
    s.iniciar(Json::array({s.fase({{"n_segundos", "15"}, {"x_segundos", "2"}})}), op);
    s.avancar(10.5);
    ASSERT_EQ(por_dentro(*s.m).contador1(), 10);
    por_dentro(*s.m).clicar(s.celula_de("b.jpg"));
    s.tempo.bloquear(2.9);  // grid time 13.4, no timer ran
    // Moves no time: it just lets the overdue timers run at the clock reading the hold left
    // behind.
    s.avancar(0.0);
    ASSERT_EQ(por_dentro(*s.m).contador1(), 13);
    EXPECT_EQ(s.m->linhas_p1()[10][3], 1);  // row 11 carries the pending click (b is the 2nd name)
    EXPECT_EQ(s.m->linhas_p1()[11][3], 0);
    EXPECT_EQ(s.m->linhas_p1()[12][3], 0);
    // The catch-up must not shift the later ticks. From 13.4 s, 0.599 s reaches 13.999 and row 14
    // is still due; 0.002 s more crosses 14 and writes it.
    s.avancar(0.599);
    EXPECT_EQ(por_dentro(*s.m).contador1(), 13);
    s.avancar(0.002);
    EXPECT_EQ(por_dentro(*s.m).contador1(), 14);
}

// A time criterion met during a hold of the event loop ends the phase at its
// own second, whichever overdue step looks at it first (extinction's polling
// step or the second's tick): no row past the limit. The next phase starts
// 200 ms after that end, as without the hold, among the overdue steps.
TEST(RegistrosPorSegundo, CriterioDeTempoNumLacoBloqueadoEncerraNoSeuSegundo)
{
    Sessao s;
    s.iniciar(
        Json::array({s.fase({{"esquema", "EXT"}, {"n_segundos", "100"}, {"criterio_tempo_min", "1"}}), s.fase({})}));
    s.avancar(59.3);
    ASSERT_FALSE(por_dentro(*s.m).fase_encerrada());
    // The hold runs from 59.3 to 61.8 s, so it covers the 60 s limit, the 200 ms pause and the
    // start of the second phase. All of it is worked off by the `avancar(0.0)` below.
    s.tempo.bloquear(2.5);
    s.avancar(0.0);
    ASSERT_EQ(s.m->fase_idx(), 1);
    std::size_t linhas = 0;
    const Linha* ultima = nullptr;
    for (const auto& l : s.m->linhas_p1())
        if (l[1] == 1) {
            ++linhas;
            // Points into the engine's own row list, so it must be read before the clock moves
            // again and more rows are added.
            ultima = &l;
        }
    EXPECT_EQ(linhas, 60u);
    ASSERT_NE(ultima, nullptr);
    // Column 12 carries the mark of the phase's end, on the row of the second in which the limit
    // was met.
    EXPECT_EQ((*ultima)[12], "Ext:60s");
    // Phase 2 shows from 60.2 s: 1.6 s of its grid by now.
    EXPECT_EQ(s.m->linhas_p1().size(), 61u);
}

// Timers fire between 3 ms early and 9 ms late, at random but repeatable from the seed. Whatever
// the jitter, seconds must neither go missing nor repeat, and no click may be lost.
TEST(RegistrosPorSegundo, TimersAtrasadosEAdiantadosNaoPerdemNemEncurtam)
{
    for (int semente = 0; semente < 4; ++semente) {
        Sessao s;
        std::mt19937 g(static_cast<unsigned>(semente));
        s.tempo.definir_desvio(
            [&g](int) { return static_cast<std::int64_t>(std::uniform_int_distribution<int>(-3000, 9000)(g)) * 1000; });
        s.iniciar(Json::array({s.fase({{"n_segundos", "5"}, {"x_segundos", "2"}, {"criterio_tempo_min", "1"}}),
                               s.fase({{"n_segundos", "3"}, {"x_segundos", "0"}, {"criterio_tempo_min", "1"}})}));
        // A second generator with a fixed seed gives the four runs the same clicks, so that only
        // the timer offsets differ between them.
        std::mt19937 c(99);
        // 1300 steps of 0.1 s make 130 s, enough for two phases of one minute each and the pauses
        // after them.
        for (int passo = 0; passo < 1300; ++passo) {
            s.avancar(0.1);
            if (passo % 3 == 0) por_dentro(*s.m).clicar(static_cast<int>(c() % 9));
            if (passo % 7 == 0) s.m->pressao({.x_tela = 500.0});
        }
        ASSERT_TRUE(s.m->encerrado());
        ASSERT_TRUE(s.m->concluido());
        long long soma = 0;
        // The check spans both phases: the second phase goes on from the last number of the first
        // instead of starting again at 1.
        for (std::size_t i = 0; i < s.m->linhas_p1().size(); ++i)
            ASSERT_EQ(tempo_linha(s.m->linhas_p1()[i]), static_cast<long long>(i) + 1);
        for (const auto& l : s.m->linhas_p1()) soma += 0 * l[0].get<long long>();
        (void)soma;
        // Phase 1: displays of 5 s and 2 s of empty screen for 60 s of wall time: about 43 grid seconds.
        long long n1 =
            std::count_if(s.m->linhas_p1().begin(), s.m->linhas_p1().end(), [](const Linha& l) { return l[1] == 1; });
        // Eight whole cycles of 5 + 2 s take 56 s and give 40 grid seconds; the last 4 s are all
        // display, which makes 44. The range leaves room for a row more or less at the edges.
        EXPECT_GE(n1, 42);
        EXPECT_LE(n1, 45);
        // Every click of the session is in the cumulative totals of the last row.
        long long total = 0;
        for (const auto& [n, v] : s.m->cliques_fig()) total += v;
        long long ultima = 0;
        // Columns 2 to 10 are the nine click counts. Summing the last row alone is enough because
        // the counts accumulate; with counts per second every row would have to be added.
        for (int k = 2; k < 11; ++k) ultima += s.m->linhas_p1().back()[static_cast<std::size_t>(k)].get<long long>();
        EXPECT_EQ(ultima, total);
    }
}

// Timers of 10 ms or more fire 3 ms early, so one set for the end of a 5 s display goes off at
// about 4.997 s. The grid must still be up at 4.9985 s; ending it on the timer's word would lose
// the fifth second. Shorter timers stay punctual, so a brief wait for the remainder lands on time.
TEST(CicloDaGrade, TimerAdiantadoNaoEncerraExibicao)
{
    Sessao s;
    s.tempo.definir_desvio([](int ms) { return ms >= 10 ? -3'000'000 : 0; });
    s.iniciar(Json::array({s.fase({{"n_segundos", "5"}, {"x_segundos", "2"}})}));
    s.avancar(4.9985);
    EXPECT_TRUE(s.m->grade_visivel());
    s.avancar(0.002);
    EXPECT_FALSE(s.m->grade_visivel());
    EXPECT_EQ(por_dentro(*s.m).contador1(), 5);
}

// A limit of zero minutes is already met when the phase starts, so it ends inside `iniciar`
// without showing a grid. The usual 200 ms still pass before the next phase.
TEST(CicloDaGrade, CriterioDeTempoZeroNaoComecaCiclo)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"criterio_tempo_min", "0"}}), s.fase({})}));
    EXPECT_TRUE(por_dentro(*s.m).fase_encerrada());
    EXPECT_EQ(s.vista.exibicoes, 0);
    EXPECT_FALSE(s.m->grade_visivel());
    s.avancar(0.2);
    EXPECT_EQ(s.m->fase_idx(), 1);
    EXPECT_TRUE(s.m->grade_visivel());
}

// The limit counts wall time, empty screens included: with 5 s displays and 2 s pauses the phase
// ends at 60 s of wall time, when the grid clock shows about 44.
TEST(CicloDaGrade, CriterioDeTempoEmMinutosDeRelogio)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"n_segundos", "5"}, {"x_segundos", "2"}, {"criterio_tempo_min", "1"}}),
                           s.fase({{"criterio_tempo_min", "1.5"}})}));
    s.avancar(59.5);
    EXPECT_EQ(s.m->fase_idx(), 0);
    EXPECT_FALSE(por_dentro(*s.m).fase_encerrada());
    s.avancar(2.0);  // ends within about a second of the limit, the next phase 200 ms later
    EXPECT_EQ(s.m->fase_idx(), 1);
    s.avancar(200.0);
    EXPECT_FALSE(por_dentro(*s.m).fase_encerrada());  // 1.5 sets no limit
}

// The first response has lag 0, each change of picture gives 1 and the repeated `a` gives 0 again.
// The accumulated value is their sum, 0 + 1 + 1 + 0 = 2.
TEST(Respostas, LagApresentado)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({})}));
    const int a = s.celula_de("a.jpg"), b = s.celula_de("b.jpg");
    std::vector<int> lags;
    for (int c : {a, b, a, a}) {
        por_dentro(*s.m).clicar(c);
        lags.push_back(s.m->lag_apresentado());
    }
    EXPECT_EQ(lags, (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(por_dentro(*s.m).lag_apresentado_acum(), 2);
}

// Each press but the last must be ignored for its own reason: the grid is visible, the point lies
// on a side panel, or a control took it. With a screen of 1920 and panels of 260, x = 100 is on
// the left one and x = 1800 is past 1920 - 260 = 1660, on the right one.
TEST(Respostas, ForaDaGradeEmPreTesteEControles)
{
    Sessao s;
    OpcoesSessao op;
    op.pre_teste = true;
    op.sw = 1920;
    op.painel_w = 260;
    s.iniciar(Json::array({s.fase({{"n_segundos", "5"}, {"x_segundos", "2"}})}), op);
    s.m->definir_monitor(true);
    s.m->pressao({.x_tela = 900.0});  // grid visible: nothing
    s.avancar(5.5);
    s.m->pressao({.x_tela = 100.0});                       // phase list
    s.m->pressao({.x_tela = 1800.0});                      // monitor
    s.m->pressao({.x_tela = 900.0, .em_controle = true});  // volume control or the overlay's answer box
    EXPECT_EQ(s.m->cliques_vazia(), 0);
    s.m->pressao({.x_tela = 900.0});
    EXPECT_EQ(s.m->cliques_vazia(), 1);
}

// ---------------------------------------------------------------- schedules

TEST(Esquemas, CRFComCriterioEncerraQuatrocentosMsDepois)
{
    Sessao s;
    // The criterion is written with spaces around it on purpose: they must not keep the number
    // from being read.
    s.iniciar(Json::array({s.fase({{"criterio_reforcos", " 3 "}, {"n_segundos", "20"}})}));
    s.avancar(12.0);
    for (int i = 0; i < 3; ++i) s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 3);
    // Meeting the criterion opens a 400 ms closing stretch in which clicks still count but earn
    // nothing. It runs from 12.0 s, so the phase is alive at 12.399 s and over at 12.401 s.
    EXPECT_TRUE(por_dentro(*s.m).fase_encerrando());
    s.avancar(0.2);
    s.clicar_alvo();  // counted, no point
    EXPECT_EQ(s.m->pontos(), 3);
    EXPECT_EQ(s.m->cliques_de(*s.m->alvo()), 4);
    s.avancar(0.199);
    EXPECT_FALSE(s.m->encerrado());
    s.avancar(0.002);
    EXPECT_TRUE(s.m->encerrado());
    EXPECT_TRUE(s.m->concluido());
    // The click at 12.2 s lands in row 12 through the fold; no row 13 was written.
    EXPECT_EQ(por_dentro(*s.m).contador1(), 12);
    ASSERT_FALSE(s.m->linhas_p1().empty());
    const auto& ult = s.m->linhas_p1().back();
    EXPECT_EQ(tempo_linha(ult), 12);
    long long soma = 0;
    for (int k = 2; k < 11; ++k) soma += ult[static_cast<std::size_t>(k)].get<long long>();
    EXPECT_EQ(soma, 4);
}

// A criterion that is not a whole number means no criterion: it is neither rounded nor read as
// zero. Ten responses therefore give ten points and the phase goes on.
TEST(Esquemas, CriterioNaoInteiroEIgnorado)
{
    for (const char* crit : {"2.5", "dez", "", "   "}) {
        Sessao s;
        s.iniciar(Json::array({s.fase({{"criterio_reforcos", crit}})}));
        for (int i = 0; i < 10; ++i) s.clicar_alvo();
        EXPECT_EQ(s.m->pontos(), 10) << crit;
        EXPECT_FALSE(por_dentro(*s.m).fase_encerrando()) << crit;
    }
}

// Seven target clicks at a ratio of 3 give two points and leave 1 in the counter. The click on
// another picture comes first, to show that it does not advance the count.
TEST(Esquemas, FRConta_SoRespostasNoAlvo)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"esquema", "FR"}, {"params", {{"fr_valor", "3"}}}})}));
    por_dentro(*s.m).clicar(s.celula_outra());
    EXPECT_EQ(por_dentro(*s.m).st().cont, 0);
    for (int i = 0; i < 7; ++i) s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 2);
    EXPECT_EQ(por_dentro(*s.m).st().cont, 1);
}

TEST(Esquemas, VRAlternaRequisitosDaLista)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"esquema", "VR"}, {"params", {{"vr_lista", "2,4"}}}})}));
    // The list is shuffled when the phase starts, so the test reads which requirement came first
    // and derives the expected order from it.
    const int primeiro = por_dentro(*s.m).st().lista[0];
    std::vector<int> cliques_por_ponto;
    int n = 0;
    // Twelve clicks are two full passes of 2 + 4, that is four points. The second pass must repeat
    // the drawn order rather than shuffle again.
    for (int i = 0; i < 12; ++i) {
        s.clicar_alvo();
        ++n;
        // A new entry in the view's points tells that this click earned one; `n` is then the
        // number of clicks it took.
        if (s.vista.pontos.size() > cliques_por_ponto.size()) {
            cliques_por_ponto.push_back(n);
            n = 0;
        }
    }
    const int outro = primeiro == 2 ? 4 : 2;
    EXPECT_EQ(cliques_por_ponto, (std::vector<int>{primeiro, outro, primeiro, outro}));
}

// The grid is up for 4 s and hidden for 3 s. At 7.5 s of wall time the grid clock shows 4.5, so a
// 5 s interval has not run out, although by wall time it would have. At 8.0 s it shows 5.0 and the
// response earns.
TEST(Esquemas, FIMedeNoRelogioDaGrade)
{
    Sessao s;
    s.iniciar(Json::array(
        {s.fase({{"esquema", "FI"}, {"params", {{"fi_segundos", "5"}}}, {"n_segundos", "4"}, {"x_segundos", "3"}})}));
    s.avancar(3.9);
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 0);
    s.avancar(3.1 + 0.5);  // wall 7.5: grid 4.5 (the empty screen does not count)
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 0);
    s.avancar(0.5);  // grid 5.0
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 1);
    // Two grid seconds after the point, a new response earns nothing: the interval starts again
    // from the point.
    s.avancar(2.0);  // grid 7.0, hidden at 8.0 ... still visible
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 1);
}

// The pre-test monitor counts the phase's reinforcers in the singular for one.
TEST(Esquemas, ProgressoCRFNoSingularComUmReforco)
{
    Sessao s;
    OpcoesSessao op;
    op.pre_teste = true;
    s.iniciar(Json::array({s.fase({{"n_segundos", "20"}})}), op);
    s.m->definir_monitor(true);
    std::vector<std::string> vistos;
    for (int i = 0; i < 3; ++i) {
        s.clicar_alvo();
        ASSERT_FALSE(s.vista.progressos.empty());
        // The recorded text is the message key, so the test checks which form is chosen and not
        // its wording.
        vistos.push_back(s.vista.progressos.back());
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"execucao.progresso_crf_singular", "execucao.progresso_crf_plural",
                                                "execucao.progresso_crf_plural"}));
}

// A target response before 4 s restarts the whole wait. The second one, 3.9 s after the first,
// fails too, although 7.8 s have passed since the start; after a full 4.0 s the response earns.
TEST(Esquemas, DRLReiniciaAEspera)
{
    Sessao s;
    OpcoesSessao op;
    op.pre_teste = true;
    s.iniciar(Json::array({s.fase({{"esquema", "DRL"}, {"params", {{"drl_segundos", "4"}}}, {"n_segundos", "60"}})}),
              op);
    s.m->definir_monitor(true);
    s.avancar(3.9);
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 0);
    ASSERT_FALSE(s.vista.status.empty());
    EXPECT_EQ(s.vista.status.back(), "zerado!");
    s.avancar(3.9);
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 0);
    s.avancar(4.0);
    EXPECT_EQ(s.vista.status.back(), "execucao.drl_disponivel");
    por_dentro(*s.m).clicar(s.celula_outra());  // not the target: nothing restarts
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 1);
    // Earning also starts a new wait, so the schedule is waiting again straight after the point.
    EXPECT_TRUE(por_dentro(*s.m).st().esperando);
}

TEST(Esquemas, DRLOcultarEMostrarNaoDuplicaTick)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"esquema", "DRL"}, {"n_segundos", "1"}, {"x_segundos", "1"}})}));
    // Twenty seconds of 1 s on and 1 s off make ten cycles. If each new display added a tick
    // without dropping the old one, the pending timers would grow with the cycles and pass the
    // bound below.
    s.avancar(20.0);
    // One DRL tick at most: every 100 ms of grid, not more.
    const auto pend = s.tempo.pendentes();
    EXPECT_LE(pend, 4u);
}

// The clicks fall at 0.5, 2.0 and 4.5 s. The third is exactly 4.0 s after the first, and the
// window still includes it. The point then empties the list, so those responses cannot count
// towards another one.
TEST(Esquemas, DRHJanelaInclusiva)
{
    Sessao s;
    s.iniciar(Json::array({s.fase(
        {{"esquema", "DRH"}, {"params", {{"drh_janela", "4"}, {"drh_respostas", "3"}}}, {"n_segundos", "60"}})}));
    s.avancar(0.5);
    s.clicar_alvo();
    s.avancar(1.5);
    s.clicar_alvo();
    s.avancar(2.5);  // 4.0 s after the first
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 1);
    EXPECT_TRUE(por_dentro(*s.m).st().alvo_ts.empty());
    s.avancar(5.0);
    // Next come clicks at 9.5 s and two at 13.6 s. The first is 4.1 s old by then, which leaves
    // two in the window where three are needed.
    s.clicar_alvo();
    s.avancar(4.1);
    s.clicar_alvo();
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 1);  // the first of the three fell out of the window
}

// A response earns when its picture is not among the last N chosen. With N = 2, a, b, a earns on
// the first two and fails on the third. The opening responses earn although fewer than N came
// before them, and N = 0 rewards every response.
TEST(Esquemas, LAGPorNomeDaFigura)
{
    struct Caso {
        const char* lag;
        std::vector<const char*> seq;
        long long pontos;
    };
    const Caso casos[] = {{"2", {"a.jpg", "b.jpg", "a.jpg"}, 2},
                          {"2", {"a.jpg", "b.jpg", "c.jpg"}, 3},
                          {"1", {"a.jpg", "a.jpg"}, 1},
                          {"0", {"a.jpg", "b.jpg", "a.jpg"}, 3}};
    for (const auto& c : casos) {
        Sessao s;
        s.iniciar(Json::array({s.fase({{"esquema", "LAG"}, {"params", {{"lag_n", c.lag}}}})}));
        // This schedule has no target, hence the clicks by picture name.
        EXPECT_FALSE(s.m->alvo().has_value());
        for (const char* f : c.seq) por_dentro(*s.m).clicar(s.celula_de(f));
        EXPECT_EQ(s.m->pontos(), c.pontos) << c.lag;
    }
}

// With an interval equal to the display, each point falls due at the very instant the grid is to
// hide: grid seconds 5, 10 and 15 are wall seconds 5, 12 and 19. The view notes whether the grid
// was showing at each point.
TEST(Esquemas, FTPontosNoRelogioDaGradeNuncaComGradeOculta)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"esquema", "FT"},
                                   {"params", {{"ft_segundos", "5"}}},
                                   {"n_segundos", "5"},
                                   {"x_segundos", "2"},
                                   {"_rc", {{"brilho", true}}}})}));
    s.avancar(7.6);
    EXPECT_EQ(s.m->pontos(), 1);
    s.avancar(7.0);
    EXPECT_EQ(s.m->pontos(), 2);
    s.avancar(7.0);
    EXPECT_EQ(s.m->pontos(), 3);
    for (bool v : s.vista.grade_no_ponto) EXPECT_TRUE(v);
    for (auto f : s.vista.flashes) EXPECT_TRUE(f.has_value());
    // Responses never earn a point.
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 3);
}

TEST(Esquemas, VTSegueAOrdemSorteadaERepete)
{
    Sessao s;
    s.iniciar(
        Json::array({s.fase({{"esquema", "VT"}, {"params", {{"vt_lista", "3,4,5,6,7"}}}, {"n_segundos", "200"}})}));
    s.avancar(60.0);
    // One pass of the list takes 3 + 4 + 5 + 6 + 7 = 25 s, so two passes give ten points in 50 s.
    // The next interval is at most 7 s, which puts the eleventh point at 57 s or earlier.
    ASSERT_GE(s.vista.tempos_pontos.size(), 11u);
    std::vector<int> difs;
    double ant = 0.0;
    for (double t : s.vista.tempos_pontos) {
        difs.push_back(static_cast<int>(std::lround(t - ant)));
        EXPECT_LT(t - ant - std::round(t - ant), 0.11);
        ant = t;
    }
    std::vector<int> primeiros(difs.begin(), difs.begin() + 5);
    std::vector<int> ordenados = primeiros;
    std::sort(ordenados.begin(), ordenados.end());
    EXPECT_EQ(ordenados, (std::vector<int>{3, 4, 5, 6, 7}));
    // The second five intervals must equal the first five in order: the list is drawn once and
    // then repeated.
    EXPECT_EQ(std::vector<int>(difs.begin() + 5, difs.begin() + 10), primeiros);
    // Due times do not drift: the tenth point stands within 0.1 s of the sum of the intervals.
    EXPECT_NEAR(s.vista.tempos_pontos[9], 50.0, 0.11);
}

// Inactivity is counted from the last response, not from the start of the phase. The click at 60 s
// moves the two-minute limit to 180 s of grid time, so the phase is alive at 179 s and over by
// 180.6 s.
TEST(Esquemas, EXTInatividadeNoRelogioDaGrade)
{
    Sessao s;
    s.iniciar(Json::array({s.fase(
        {{"esquema", "EXT"}, {"params", {{"ext_inatividade", "2"}}}, {"n_segundos", "10"}, {"x_segundos", "0"}})}));
    s.avancar(60.0);
    por_dentro(*s.m).clicar(s.celula_de("c.jpg"));
    EXPECT_EQ(s.m->pontos(), 0);
    s.avancar(119.0);
    EXPECT_FALSE(por_dentro(*s.m).fase_encerrada());
    s.avancar(1.6);
    EXPECT_TRUE(s.m->encerrado());
    EXPECT_NEAR(static_cast<double>(por_dentro(*s.m).grade_acum()) / 1e9, 180.0, 1.0);
}

// Without an inactivity value, five minutes with no response do not end the phase early; the time
// criterion does it at 300 s.
TEST(Esquemas, EXTSemLimiteSoTerminaPorTempo)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"esquema", "EXT"}, {"criterio_tempo_min", "5"}})}));
    s.avancar(299.0);
    EXPECT_FALSE(por_dentro(*s.m).fase_encerrada());
    s.avancar(1.5);
    EXPECT_TRUE(s.m->encerrado());
}

// An unknown schedule name does not stop the session: responses are accepted and simply earn
// nothing.
TEST(Esquemas, EsquemaDesconhecidoNaoDaPontos)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"esquema", "ABC"}})}));
    for (int i = 0; i < 5; ++i) s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 0);
}

// ---------------------------------------------------------------- target

TEST(Alvo, ManterPulaFasesSemAlvoESorteadaEvitaAnterior)
{
    // With two pictures the draw has a known outcome: once `b.jpg` is excluded as the previous
    // target, `a.jpg` is the one left.
    Sessao s({"a.jpg", "b.jpg"});
    s.iniciar(Json::array({s.fase({{"figura_alvo", "Fixa"}, {"figura_fixa", "b.jpg"}, {"criterio_reforcos", "1"}}),
                           s.fase({{"esquema", "EXT"}, {"criterio_tempo_min", "1"}}),
                           s.fase({{"figura_alvo", "Manter da fase anterior"}, {"criterio_reforcos", "1"}}),
                           s.fase({{"figura_alvo", "Sorteada"}})}));
    EXPECT_EQ(*s.m->alvo(), "b.jpg");
    s.clicar_alvo();
    // Covers the 400 ms that close a phase after its criterion and the 200 ms before the next one.
    s.avancar(0.7);
    EXPECT_EQ(s.m->fase_idx(), 1);
    EXPECT_FALSE(s.m->alvo().has_value());
    s.avancar(61.0);
    EXPECT_EQ(s.m->fase_idx(), 2);
    // The phase just before has no target, so the one to keep is found further back, in the first
    // phase.
    EXPECT_EQ(*s.m->alvo(), "b.jpg");
    s.clicar_alvo();
    s.avancar(0.7);
    EXPECT_EQ(s.m->fase_idx(), 3);
    EXPECT_EQ(*s.m->alvo(), "a.jpg");  // avoids the previous phase's target
}

// A fixed target whose file is missing could not be clicked and the phase could not be finished,
// so another picture takes its place and a line starting with `AVISO` is logged. The click at the
// end shows that the new target really earns.
TEST(Alvo, AlvoSemImagemEhTrocadoEAvisado)
{
    Sessao s({"a.jpg", "b.jpg"});
    Json estim = Json::array({(s.pasta / "sumiu.jpg").string(), s.figs[0], s.figs[1]});
    s.iniciar(Json::array({s.fase({{"estimulos", estim}, {"figura_alvo", "Fixa"}, {"figura_fixa", "sumiu.jpg"}})}));
    ASSERT_TRUE(s.m->alvo().has_value());
    EXPECT_EQ(*s.m->alvo(), "a.jpg");
    EXPECT_TRUE(std::any_of(s.serv.logs.begin(), s.serv.logs.end(),
                            [](const std::string& l) { return l.rfind("AVISO", 0) == 0; }));
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 1);
}

TEST(Alvo, LayoutFixoEMaisDeNoveFiguras)
{
    Sessao s({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg", "10.jpg", "11.jpg"});
    // A fixed layout may repeat a picture and leave cells empty. Null, an empty string and a path
    // that is not among the stimuli all end as an empty cell.
    Json pos = Json::array({s.figs[1], nullptr, "", s.figs[1], "/outra/zz.jpg", nullptr, nullptr, nullptr, s.figs[0]});
    s.iniciar(Json::array({s.fase({{"modo_posicao", "Fixa"}, {"posicoes_estimulos", pos}, {"x_segundos", "0"}})}));
    ASSERT_EQ(s.m->posicoes().size(), 9u);
    EXPECT_EQ(*s.m->posicoes()[0], "2.jpg");
    EXPECT_EQ(*s.m->posicoes()[3], "2.jpg");
    EXPECT_FALSE(s.m->posicoes()[4].has_value());
    EXPECT_EQ(*s.m->posicoes()[8], "1.jpg");
    s.avancar(1.1);
    // Column 21 is the first cell of the grid; a cell with no picture is written as `vazio`.
    EXPECT_EQ(s.m->linhas_p1()[0][21], "2.jpg");
    EXPECT_EQ(s.m->linhas_p1()[0][22], "vazio");
    // 11 names: the rows keep 9 click columns.
    EXPECT_EQ(s.m->linhas_p1()[0].size(), 30u);
}

// ---------------------------------------------------------------- points, sounds, spiral

TEST(Pontos, SonsDeixamLinhaEEspiralAvanca)
{
    Sessao s;
    OpcoesSessao op;
    op.com_som = true;
    op.vol_idx = 2;
    s.iniciar(Json::array({s.fase({{"_rc", {{"sons", {1}}, {"espiral", true}}}, {"criterio_reforcos", "11"}}),
                           s.fase({{"_rc", {{"sons", {99}}}}})}),
              op);
    // Sound 1 is prepared at volume 50, the level that `vol_idx` 2 stands for; the sound rows
    // below must record the same value.
    EXPECT_EQ(s.serv.copias, (std::vector<std::pair<int, int>>{{1, 50}}));
    for (int i = 0; i < 11; ++i) s.clicar_alvo();
    EXPECT_EQ(s.m->linhas_som().size(), 11u);
    EXPECT_EQ(s.m->linhas_som()[10][0], 11);
    EXPECT_EQ(s.m->linhas_som()[10][4], "ponto");
    EXPECT_EQ(s.m->linhas_som()[10][5], 1);
    EXPECT_EQ(s.m->linhas_som()[10][6], 50);
    EXPECT_EQ(s.vista.passos_rc, 11);
    EXPECT_EQ(_rc_estado(s.vista.passos_rc), (std::vector<int>{9, 8, 7, 4, 1, 2, 5}));
    s.avancar(0.7);
    ASSERT_EQ(s.m->fase_idx(), 1);
    // The row number and the points go on across phases, so this click gives point 12 and row 12,
    // now with phase 2 in column 1.
    s.clicar_alvo();
    EXPECT_EQ(s.m->pontos(), 12);
    ASSERT_EQ(s.m->linhas_som().size(), 12u);  // a number no player knows still leaves its row
    EXPECT_EQ(s.m->linhas_som()[11][1], 2);
    EXPECT_EQ(s.m->linhas_som()[11][5], 99);
}

// A machine that cannot play a sound (no player, no file, an unknown number)
// keeps every sound row: the file records what the session presented.
TEST(Pontos, SomQueNaoTocaAindaDeixaLinha)
{
    struct Caso {
        const char* nome;
        const char* esquema;
        int som;
        bool player_real;  // the program's own player, which finds nothing to play here
    };
    const Caso casos[] = {
        {"numero desconhecido, ponto", "CRF", 99, true},
        {"numero desconhecido, clique em EXT", "EXT", 16, true},
        {"player que nao toca nada, ponto", "CRF", 4, false},
        {"player que nao toca nada, clique em EXT", "EXT", 4, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sessao s;
        veltramond::sessao::ServicosPadrao real;
        // Replaces the recording player with the program's own, so that the row is shown not to
        // depend on what the player manages to do.
        if (c.player_real) s.serv.player = [&real](int n, int v) { real.tocar(n, v); };
        OpcoesSessao op;
        op.com_som = true;
        s.iniciar(Json::array({s.fase({{"esquema", c.esquema}, {"_rc", {{"sons", {c.som}}}}})}), op);
        s.avancar(1.2);
        const bool ext = std::string(c.esquema) == "EXT";
        // Extinction has no target, so a picture is clicked by name there, while the other cases
        // click the target to earn a point.
        for (int i = 0; i < 3; ++i) ext ? por_dentro(*s.m).clicar(s.celula_de("d.jpg")) : s.clicar_alvo();
        ASSERT_EQ(s.m->linhas_som().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& l = s.m->linhas_som()[i];
            EXPECT_EQ(l[0], static_cast<long long>(i + 1));
            EXPECT_EQ(l[1], 1);
            EXPECT_EQ(l[2], 1);
            // The time is text with two decimals, the 1.2 s advanced before the clicks.
            EXPECT_EQ(l[3], "1.20");
            EXPECT_EQ(l[4], ext ? "clique_EXT" : "ponto");
            EXPECT_EQ(l[5], c.som);
            EXPECT_EQ(l[6], 100);
        }
    }
}

// In extinction a click on a picture still brings the sound and the spiral step, but no point. The
// sound row is marked `clique_EXT` to tell it from one given with a point.
TEST(Pontos, ExtincaoMostraConsequenciasSemPonto)
{
    Sessao s;
    OpcoesSessao op;
    op.com_som = true;
    s.iniciar(
        Json::array({s.fase({{"esquema", "EXT"}, {"_rc", {{"sons", {3}}, {"brilho", true}, {"espiral", true}}}})}), op);
    por_dentro(*s.m).clicar(s.celula_de("d.jpg"));
    EXPECT_EQ(s.m->pontos(), 0);
    ASSERT_EQ(s.m->linhas_som().size(), 1u);
    EXPECT_EQ(s.m->linhas_som()[0][4], "clique_EXT");
    EXPECT_EQ(s.vista.passos_rc, 1);
}

// ---------------------------------------------------------------- minute blocks

TEST(BlocosPorMinuto, BlocoCheioEParcialNoFimDaFase)
{
    for (const char* modo : {"acumulada", "absoluta"}) {
        Sessao s;
        OpcoesSessao op;
        op.reg_por_min = true;
        op.freq_tipo = modo;
        s.iniciar(Json::array({s.fase({{"n_segundos", "200"}}), s.fase({{"n_segundos", "200"}})}), op);
        s.avancar(30.5);
        por_dentro(*s.m).clicar(s.celula_de("a.jpg"));
        s.avancar(44.5);  // grid 75.0
        // Ends the phase at 75 s of grid time, so the rows must be one full block of 60 s and a
        // partial one of 15 s. Column 2 is the block's length and column 3 the running total, 60
        // and then 75.
        por_dentro(*s.m).encerrar_fase();
        ASSERT_EQ(s.m->linhas_pmin().size(), 2u) << modo;
        EXPECT_EQ(s.m->linhas_pmin()[0][0], 1);
        EXPECT_EQ(s.m->linhas_pmin()[0][2], 60);
        EXPECT_EQ(s.m->linhas_pmin()[0][3], 60);
        EXPECT_EQ(s.m->linhas_pmin()[0][4], 1);
        EXPECT_EQ(s.m->linhas_pmin()[1][0], 2);
        EXPECT_EQ(s.m->linhas_pmin()[1][2], 15);
        EXPECT_EQ(s.m->linhas_pmin()[1][3], 75);
        // The one click on `a.jpg` came at 30.5 s, in the first block: the second shows 0 when
        // each block counts its own clicks and 1 when they accumulate.
        EXPECT_EQ(s.m->linhas_pmin()[1][4], std::string(modo) == "absoluta" ? 0 : 1);
        s.avancar(0.3);
        ASSERT_EQ(s.m->fase_idx(), 1);
        s.avancar(0.7);
        por_dentro(*s.m).clicar(s.celula_de("b.jpg"));
        // The second phase has run for 0.8 s, short of a whole second, yet its click must reach
        // the file. Preparing the recording therefore writes a block of length 0.
        s.m->preparar_gravacao();
        EXPECT_EQ(s.m->linhas_pmin().back()[0], 1);  // numbering restarts per phase
        EXPECT_EQ(s.m->linhas_pmin().back()[2], 0);
    }
}

TEST(BlocosPorMinuto, CliquesDepoisDoUltimoTickVaoAoBlocoAnterior)
{
    Sessao s;
    OpcoesSessao op;
    op.reg_por_min = true;
    s.iniciar(Json::array({s.fase({{"n_segundos", "200"}, {"criterio_reforcos", "1"}})}), op);
    // The full block is written at 60 s, so both clicks fall after it and the phase ends before
    // another second completes. They go into the block already there, which is why one row is
    // expected and not a second block of length 0.
    s.avancar(60.05);
    s.clicar_alvo();  // meets the criterion: no further tick
    s.clicar_alvo();
    s.avancar(0.5);
    ASSERT_TRUE(s.m->encerrado());
    ASSERT_EQ(s.m->linhas_pmin().size(), 1u);
    // Finds the target's click column in `linhas_p1`, where the counts start at column 2. In the
    // minute rows they start at column 4, hence the extra 2 below.
    const int col = 2 + [&] {
        for (std::size_t i = 0; i < s.m->cliques_fig().size(); ++i)
            if (s.m->cliques_fig()[i].first == *s.m->alvo()) return static_cast<int>(i);
        return 0;
    }();
    ASSERT_FALSE(s.m->linhas_pmin().empty());
    ASSERT_FALSE(s.m->linhas_p1().empty());
    EXPECT_EQ(s.m->linhas_pmin()[0][static_cast<std::size_t>(col + 2)], 2);
    EXPECT_EQ(s.m->linhas_p1().back()[static_cast<std::size_t>(col)], 2);
}

// ---------------------------------------------------------------- between phases

TEST(EntreFases, RespostaGravadaEProximaFase)
{
    Sessao s;
    std::string longo(350, 'x');
    s.iniciar(Json::array(
        {s.fase({{"criterio_reforcos", "1"},
                 {"tipo_entre_fases", "Texto + caixa de resposta"},
                 {"texto_entre_fases", "  " + longo + " "}}),
         s.fase({{"criterio_reforcos", "1"}, {"tipo_entre_fases", "Só texto"}, {"texto_entre_fases", "   "}}),
         s.fase({{"tipo_entre_fases", "Sem texto"}, {"texto_entre_fases", "ignorado"}, {"criterio_reforcos", "1"}})}));
    s.clicar_alvo();
    s.avancar(0.5);
    ASSERT_EQ(s.vista.entre_fases, (std::vector<int>{1}));
    // The press is made while the text is up, and its count shows in the row that phase 2 writes
    // on starting.
    s.m->pressao({.x_tela = 500.0});  // a click on the overlay's text counts as an empty-screen click
    s.m->continuar_entre_fases(longo, "  resposta\n", 1);
    ASSERT_EQ(s.m->linhas_p3().size(), 1u);
    EXPECT_EQ(s.m->linhas_p3()[0][0], 1);
    // The recorded text is cut to 200 of its 350 characters, and the answer loses its surrounding
    // spaces and line break.
    EXPECT_EQ(s.m->linhas_p3()[0][1].get<std::string>().size(), 200u);
    EXPECT_EQ(s.m->linhas_p3()[0][2], "resposta");
    s.avancar(0.21);
    EXPECT_EQ(s.m->fase_idx(), 1);
    ASSERT_FALSE(s.m->linhas_p2().empty());
    EXPECT_EQ(s.m->linhas_p2().back(), (Linha{2, 1, 1}));
    s.clicar_alvo();
    s.avancar(0.7);  // blank text: no overlay
    EXPECT_EQ(s.m->fase_idx(), 2);
    // The last phase has a text, but its type asks for none, so the text is ignored and the
    // overlay count stays at the one from phase 1.
    s.clicar_alvo();
    s.avancar(0.5);
    EXPECT_TRUE(s.m->encerrado());
    EXPECT_TRUE(s.m->concluido());
    EXPECT_EQ(s.vista.entre_fases.size(), 1u);
}

// The ending from outside (the window's close or a signal, which go on
// through the view; Escape's answer, whose caller writes the file) stops
// everything at once and happens once: a second ending from outside and the
// engine's own end afterwards do nothing more.
TEST(EncerramentoDaSessao, NadaAgeDepoisDoFim)
{
    struct Caso {
        const char* nome;
        Seguimento seguimento;
        int pela_vista;  // endings handed to the view
    };
    for (const Caso& c :
         {Caso{"close or signal", Seguimento::pela_vista, 1}, Caso{"Escape's answer", Seguimento::pelo_chamador, 0}}) {
        SCOPED_TRACE(c.nome);
        Sessao s;
        s.iniciar(Json::array({s.fase({{"esquema", "FT"}, {"n_segundos", "5"}, {"x_segundos", "2"}})}));
        s.avancar(3.0);
        EXPECT_TRUE(s.m->encerrar_agora(c.seguimento));
        EXPECT_TRUE(s.m->encerrado());
        EXPECT_FALSE(s.m->concluido());
        const auto linhas = s.m->linhas_p1().size();
        // After the end each way of acting is tried: a click on a cell, a press and 30 s of
        // timers. None may add a row or a point.
        por_dentro(*s.m).clicar(0);
        s.m->pressao({.x_tela = 10.0});
        s.avancar(30.0);
        EXPECT_EQ(s.m->linhas_p1().size(), linhas);
        EXPECT_EQ(s.m->pontos(), 0);
        EXPECT_EQ(s.vista.encerramentos, c.pela_vista);
        for (const Seguimento outro : {Seguimento::pela_vista, Seguimento::pelo_chamador})
            EXPECT_FALSE(s.m->encerrar_agora(outro));
        // The engine's own ending, reached late, must not notify the view again: the count stays
        // at 1 when the view was told and at 0 when the caller took over.
        por_dentro(*s.m).encerrar_experimento();
        EXPECT_EQ(s.vista.encerramentos, c.pela_vista);
    }
}

// Responses and checks that land exactly on a whole-second boundary of the
// grid clock or of the phase's wall time: the boundary belongs to the later
// side every time, whatever the clock reading was when the session started
// or the anchor response came. Each case runs over a sweep of such offsets.
TEST(CicloDaGrade, LimitesExatosEmSegundosInteiros)
{
    struct Caso {
        const char* nome;
        Json fase;
        // Runs the script after the anchor offset `t0` (seconds) and says whether the boundary held.
        std::function<bool(Sessao&, double t0)> roteiro;
    };
    const std::vector<Caso> casos = {
        {"FI 5: a response 5 s after the last point earns",
         {{"esquema", "FI"}, {"params", {{"fi_segundos", "5"}}}},
         [](Sessao& s, double t0) {
             s.avancar(5.0 + t0);
             s.clicar_alvo();  // the first point, t0 after the interval ran out
             s.avancar(5.0);
             s.clicar_alvo();
             return s.m->pontos() == 2;
         }},
        {"VI 3: same with the list's value",
         {{"esquema", "VI"}, {"params", {{"vi_lista", "3"}}}},
         [](Sessao& s, double t0) {
             s.avancar(3.0 + t0);
             s.clicar_alvo();
             s.avancar(3.0);
             s.clicar_alvo();
             return s.m->pontos() == 2;
         }},
        {"DRL 4: a response 4 s after the previous one earns",
         {{"esquema", "DRL"}, {"params", {{"drl_segundos", "4"}}}},
         [](Sessao& s, double t0) {
             s.avancar(t0);
             s.clicar_alvo();  // restarts the wait (earning only when t0 is past 4 s)
             // Read after the first response because that one may already have earned: from the
             // offset of about 4.05 s on, the initial wait is over when it comes.
             const long long antes = s.m->pontos();
             s.avancar(4.0);
             s.clicar_alvo();
             return s.m->pontos() == antes + 1;
         }},
        {"DRH 4 s / 3: the window includes its boundary",
         {{"esquema", "DRH"}, {"params", {{"drh_janela", "4"}, {"drh_respostas", "3"}}}},
         [](Sessao& s, double t0) {
             s.avancar(t0);
             s.clicar_alvo();
             s.avancar(1.7);
             s.clicar_alvo();
             // 1.7 + 2.3 places the third response exactly 4 s after the first.
             s.avancar(2.3);
             s.clicar_alvo();
             return s.m->pontos() == 1;
         }},
        {"FT 1: automatic points on whole seconds of grid time",
         {{"esquema", "FT"}, {"params", {{"ft_segundos", "1"}}}},
         [](Sessao& s, double) {
             s.avancar(3.05);
             const auto& t = s.vista.tempos_pontos;
             // Compares for exact equality: each point must carry the instant it was due, not one
             // slightly after.
             return t.size() == 3 && t[0] == 1.0 && t[1] == 2.0 && t[2] == 3.0;
         }},
        {"time criterion 1 min: the phase ends at 60 s, not a second later",
         {{"criterio_tempo_min", "1"}, {"x_segundos", "2"}},
         [](Sessao& s, double) {
             s.avancar(59.999);
             const bool antes = !por_dentro(*s.m).fase_encerrada();
             s.avancar(0.001);
             return antes && por_dentro(*s.m).fase_encerrada();
         }},
    };
    for (const auto& c : casos) {
        std::vector<double> falhas;
        for (int i = 0; i < 60; ++i) {
            // Runs from 0.1 to about 4.41 s in steps that are not round, so the readings have many
            // different fractions. Arithmetic on fractional seconds could fall just short of a
            // boundary for some of them and not for others.
            const double t0 = 0.1 + 0.0731 * i;
            Sessao s;
            s.tempo.bloquear(t0 * 3.7);  // the session starts at an arbitrary clock reading
            Json fase = s.fase({{"n_segundos", "100"}});
            // The case's keys override the base phase. Its 100 s display outlasts every script, so
            // no empty screen gets between the two clocks.
            for (auto it = c.fase.begin(); it != c.fase.end(); ++it) fase[it.key()] = it.value();
            s.iniciar(Json::array({fase}));
            // Failing offsets are collected so that the message can say how many went wrong, which
            // tells a rounding error from a wrong rule.
            if (!c.roteiro(s, t0)) falhas.push_back(t0);
        }
        EXPECT_TRUE(falhas.empty()) << c.nome << ": " << falhas.size() << " of 60 offsets went the wrong way";
    }
}

// However late the timers run, a display ends, an empty screen ends and the
// time criterion is met at the instants they were due: what is recorded is
// the same as with punctual timers.
TEST(CicloDaGrade, AtrasoDosTimersNaoMudaORegistrado)
{
    struct Resultado {
        std::vector<double> ao_ocultar;
        std::size_t p1 = 0, p2 = 0;
        long long contador1 = 0;
    };
    auto rodar = [](std::int64_t atraso_ms) {
        Sessao s;
        s.tempo.definir_desvio([=](int) { return atraso_ms * 1'000'000; });
        s.iniciar(
            Json::array({s.fase({{"n_segundos", "5"}, {"x_segundos", "2"}, {"criterio_tempo_min", "1"}}), s.fase({})}));
        // The phase ends at 60 s and the next starts 200 ms later, so 61 s is enough even with the
        // largest delay tried.
        s.avancar(61.0);
        EXPECT_EQ(s.m->fase_idx(), 1) << atraso_ms;
        return Resultado{s.vista.relogio_ao_ocultar, s.m->linhas_p1().size(), s.m->linhas_p2().size(),
                         por_dentro(*s.m).contador1()};
    };
    const Resultado pontual = rodar(0);
    ASSERT_GE(pontual.ao_ocultar.size(), 8u);
    // Each display must end on a multiple of 5 grid seconds. The last entry is left out, since the
    // 60 s limit cuts the ninth display at 44.
    for (std::size_t i = 0; i + 1 < pontual.ao_ocultar.size(); ++i) EXPECT_EQ(pontual.ao_ocultar[i], 5.0 * (i + 1));
    for (std::int64_t atraso : {3, 7, 180}) {
        SCOPED_TRACE(atraso);
        const Resultado r = rodar(atraso);
        // The times are compared exactly: a display that ended when its late timer ran, and not
        // when it was due, would show up here as 5.18 in place of 5.0.
        EXPECT_EQ(r.ao_ocultar, pontual.ao_ocultar);
        EXPECT_EQ(r.p1, pontual.p1);
        EXPECT_EQ(r.p2, pontual.p2);
        EXPECT_EQ(r.contador1, pontual.contador1);
    }
}
