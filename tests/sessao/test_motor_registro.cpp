// What the per-second rows carry at the edges: clicks off the figures while
// they show, the points of a phase that ends between two ticks, and the
// automatic points' own times when the event loop was held up.
#include <gtest/gtest.h>

#include <functional>

#include "harness.h"

using namespace vt_sessao_teste;

namespace {

int celula_vazia(const Sessao& s)
{
    for (std::size_t i = 0; i < s.m->posicoes().size(); ++i)
        if (!s.m->posicoes()[i]) return static_cast<int>(i);
    return -1;
}

long long col(const Linha& l, std::size_t k) { return l[k].get<long long>(); }

constexpr std::size_t COL_PONTOS = 11, COL_PROGRESSO = 12, COL_VAZIA_EXIB = 19;

class PorModo : public ::testing::TestWithParam<std::string> {
protected:
    bool absoluta() const { return GetParam() == "absoluta"; }
    OpcoesSessao opcoes() const
    {
        OpcoesSessao op;
        op.freq_tipo = GetParam();
        return op;
    }
};

// Two presses on an empty cell in the first second, one in the second, none in
// the third and one after its tick, just before the phase ends by its
// criterion: each second's row carries its own (absolute) or the running total
// (cumulative), and the last one reaches the last row through the fold.
TEST_P(PorModo, CliquesEmCelulaVaziaNasLinhasENaFracaoFinal)
{
    Sessao s;
    s.iniciar(Json::array({s.fase({{"n_segundos", "10"}, {"criterio_reforcos", "1"}})}), opcoes());
    const int vazia = celula_vazia(s);
    ASSERT_GE(vazia, 0);
    s.avancar(0.5);
    por_dentro(*s.m).clicar(vazia);
    por_dentro(*s.m).clicar(vazia);
    s.avancar(1.0);
    por_dentro(*s.m).clicar(vazia);
    s.avancar(1.8);  // grid 3.3
    por_dentro(*s.m).clicar(vazia);
    s.clicar_alvo();  // the phase ends 400 ms later, before second 4
    s.avancar(0.5);
    ASSERT_TRUE(s.m->encerrado());
    s.m->preparar_gravacao();
    ASSERT_EQ(s.m->linhas_p1().size(), 3u);
    std::vector<long long> vistos;
    for (const auto& l : s.m->linhas_p1()) vistos.push_back(col(l, COL_VAZIA_EXIB));
    EXPECT_EQ(vistos, absoluta() ? (std::vector<long long>{2, 1, 1}) : (std::vector<long long>{2, 3, 4}));
    EXPECT_EQ(s.m->cliques_vazia_exibicao(), 4);
    EXPECT_EQ(s.m->cliques_vazia(), 0) << "a press during display is not an empty-screen press";
    // Not responses: no figure counted them, no lag moved.
    long long figuras = 0;
    for (const auto& [n, c] : s.m->cliques_fig()) figuras += c;
    EXPECT_EQ(figuras, 1);
}

// A phase ended by its criterion, then extinction: the reinforcer that ended
// the phase, earned after the last tick, is in that phase's last row, and no
// row of the extinction phase has a point more than the phase ended with.
// FR: the last two responses come after the tick of second 3. FT: the last
// automatic point falls on second 2, after that second's tick has run, with
// no response pending to fold.
TEST_P(PorModo, ReforcoQueEncerraAFaseFicaNaSuaUltimaLinha)
{
    struct Caso {
        const char* nome;
        Json fase;
        std::function<void(Sessao&)> roteiro;
        long long pontos;
        const char* progresso;
        long long cliques_na_fracao;
    };
    const std::vector<Caso> casos = {
        {"FR 2 ended by 3",
         {{"esquema", "FR"}, {"params", {{"fr_valor", "2"}}}, {"criterio_reforcos", "3"}},
         [](Sessao& s) {
             s.avancar(0.5);
             for (int i = 0; i < 2; ++i) s.clicar_alvo();
             s.avancar(1.0);
             for (int i = 0; i < 2; ++i) s.clicar_alvo();
             s.avancar(1.6);                               // grid 3.1, after the tick of second 3
             for (int i = 0; i < 2; ++i) s.clicar_alvo();  // the third point: the phase ends at 3.5
         },
         3,
         "FR2:0/2",
         2},
        {"FT 1 ended by 2",
         {{"esquema", "FT"}, {"params", {{"ft_segundos", "1"}}}, {"criterio_reforcos", "2"}},
         // As the phase ends, 400 ms after its last point: that interval complete, no further one timed.
         [](Sessao& s) { s.avancar(2.0); },
         2,
         "FT1:1.0/1s",
         0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sessao s;
        Json fase = s.fase({{"n_segundos", "10"}});
        for (auto it = c.fase.begin(); it != c.fase.end(); ++it) fase[it.key()] = it.value();
        s.iniciar(Json::array({fase, s.fase({{"esquema", "EXT"}, {"n_segundos", "10"}, {"criterio_tempo_min", "1"}})}),
                  opcoes());
        c.roteiro(s);
        ASSERT_EQ(s.m->pontos(), c.pontos);
        s.avancar(0.7);  // the phase ends 400 ms after its last point, the next starts 200 ms later
        ASSERT_EQ(s.m->fase_idx(), 1);
        s.avancar(5.0);
        const auto fim =
            std::find_if(s.m->linhas_p1().rbegin(), s.m->linhas_p1().rend(), [](const Linha& l) { return l[1] == 1; });
        ASSERT_NE(fim, s.m->linhas_p1().rend());
        EXPECT_EQ(col(*fim, COL_PONTOS), c.pontos);
        EXPECT_EQ((*fim)[COL_PROGRESSO], c.progresso);
        // The clicks of the fraction are added as before; in cumulative recording on top of the totals.
        long long cliques = 0;
        for (std::size_t k = 2; k < 6; ++k) cliques += col(*fim, k);
        const long long antes = (absoluta() || fim + 1 == s.m->linhas_p1().rend()) ? 0 : [&] {
            long long t = 0;
            for (std::size_t k = 2; k < 6; ++k) t += col(*(fim + 1), k);
            return t;
        }();
        EXPECT_EQ(cliques - antes, c.cliques_na_fracao);
        int linhas_ext = 0;
        for (const auto& l : s.m->linhas_p1())
            if (l[1] == 2) {
                ++linhas_ext;
                EXPECT_EQ(col(l, COL_PONTOS), c.pontos) << "extinction row " << col(l, 0);
            }
        EXPECT_GE(linhas_ext, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Modos, PorModo, ::testing::Values("acumulada", "absoluta"));

// Automatic points with the event loop held up once: the late point comes at
// the late run, and the next ones keep the schedule's own times, counted from
// the instant the late one was due. Held up past a whole interval, the points
// do not come in a burst: the next interval starts at the late run.
TEST(PontosAutomaticos, LacoParadoNaoDesviaOsTemposDoEsquema)
{
    struct Caso {
        const char* nome;
        Json params;
        const char* esquema;
    };
    const std::vector<Caso> casos = {{"FT 5", {{"ft_segundos", "5"}}, "FT"},
                                     {"VT 2,3,4", {{"vt_lista", "2,3,4"}}, "VT"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sessao s;
        s.iniciar(Json::array({s.fase({{"esquema", c.esquema}, {"params", c.params}, {"n_segundos", "100"}})}));
        std::vector<double> devidos;
        for (std::size_t i = 0, soma = 0; i < 8; ++i) {
            soma += static_cast<std::size_t>(por_dentro(*s.m).st().lista[i % por_dentro(*s.m).st().lista.size()]);
            devidos.push_back(static_cast<double>(soma));
        }
        s.avancar(devidos[0] - 0.1);
        EXPECT_EQ(s.m->pontos(), 0);
        s.tempo.bloquear(0.4);  // the first point's run comes 0.3 s late
        s.avancar(0.0);
        ASSERT_EQ(s.m->pontos(), 1);
        for (std::size_t i = 1; i < 5; ++i) {
            s.avancar(devidos[i] - por_dentro(*s.m).relogio_grade() - 0.001);
            EXPECT_EQ(s.m->pontos(), static_cast<long long>(i)) << "point " << i + 1 << " came early";
            s.avancar(0.002);
            EXPECT_EQ(s.m->pontos(), static_cast<long long>(i + 1))
                << "point " << i + 1 << " not at " << devidos[i] << " s";
        }
        // Held up for more than two intervals: one point at the late run, then a whole interval.
        const double agora = por_dentro(*s.m).relogio_grade();
        const double proximo = devidos[5];
        s.tempo.bloquear(proximo - agora + 9.5);
        s.avancar(0.0);
        EXPECT_EQ(s.m->pontos(), 6);
        const double retomada = por_dentro(*s.m).relogio_grade();
        const double intervalo = por_dentro(*s.m).st().lista[6 % por_dentro(*s.m).st().lista.size()];
        s.avancar(intervalo - 0.001);
        EXPECT_EQ(s.m->pontos(), 6) << "a burst of points after the hold-up";
        s.avancar(0.002);
        EXPECT_EQ(s.m->pontos(), 7);
        EXPECT_NEAR(s.vista.tempos_pontos.back(), retomada + intervalo, 1e-6);
    }
}

// A point that falls due at the instant a display ends, its timer armed after
// the display's own, comes then, during that display: with the grid still
// shown, not after the empty screen (FT 3 over displays of 5 s and 2 s of
// empty screen: grid second 15), nor after the next display has begun (FT 2
// over displays of 3 s back to back: grid second 6).
TEST(PontosAutomaticos, PontoDevidoNoFimDaExibicaoVemNela)
{
    struct Caso {
        const char* nome;
        const char *ft, *n, *x;
        double fim_parede;  // the end of the display, in wall seconds
        long long ponto;    // the point due then
        std::vector<double> tempos;
    };
    const std::vector<Caso> casos = {
        {"before an empty screen", "3", "5", "2", 19.0, 5, {3.0, 6.0, 9.0, 12.0, 15.0}},
        {"before the next display", "2", "3", "0", 6.0, 3, {2.0, 4.0, 6.0}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sessao s;
        s.iniciar(Json::array({s.fase(
            {{"esquema", "FT"}, {"params", {{"ft_segundos", c.ft}}}, {"n_segundos", c.n}, {"x_segundos", c.x}})}));
        s.avancar(c.fim_parede - 0.0005);
        EXPECT_EQ(s.m->pontos(), c.ponto - 1);
        const int exibicoes = s.vista.exibicoes;
        s.avancar(0.001);
        ASSERT_EQ(s.m->pontos(), c.ponto);
        EXPECT_EQ(s.vista.exibicao_no_ponto.back(), exibicoes) << "the point came after the display changed";
        EXPECT_EQ(s.vista.tempos_pontos, c.tempos);
        for (bool v : s.vista.grade_no_ponto) EXPECT_TRUE(v);
    }
}

}  // namespace
