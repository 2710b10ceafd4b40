// The averaged frequency summed record by record against the whole-list
// analysis it stands in for: the same lines, bit for bit, in both modes.
#include "core/media_em_fluxo.h"
#include "registros.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace analisador::core;
using va_teste::registro;

namespace {

// Builds a fresh accumulator on each call, so nothing carries over from one mode to the next. The
// count check is an EXPECT because this function returns a value, and a fatal ASSERT only compiles
// in functions returning void; a wrong count is reported and the result is still compared.
Frequencia em_fluxo(const std::vector<DadosParticipante>& lista, std::string_view modo)
{
    MediaFrequenciaEmFluxo m;
    for (const auto& d : lista) m.adicionar(d);
    EXPECT_EQ(m.n(), lista.size());
    return m.resultado(modo);
}

// Stricter than comparing doubles with ==: 0.0 and -0.0 differ here, while two NaNs with the same
// bits match. Sizes are compared first so that memcmp never reads past the shorter vector, and the
// empty case is settled before it because data() of an empty vector may be null.
bool mesmos_bits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The whole-list function gives the expected value and the streamed one is held to it, so a change
// made to both in the same way passes unnoticed. An ASSERT that fails here leaves this helper
// only: the modes left for this list are skipped, but the caller goes on to its next list.
void comparar(const std::vector<DadosParticipante>& lista)
{
    for (const char* modo : {"acumulada", "absoluta"}) {
        SCOPED_TRACE(modo);
        const Frequencia esperada = analise_frequencia_media(lista, modo);
        const Frequencia obtida = em_fluxo(lista, modo);
        // Has to be fatal: the loop below indexes both vectors by the expected size and would run
        // past the end of a shorter result.
        ASSERT_EQ(obtida.linhas.size(), esperada.linhas.size());
        for (std::size_t i = 0; i < esperada.linhas.size(); ++i) {
            SCOPED_TRACE(esperada.linhas[i].rotulo);
            EXPECT_EQ(obtida.linhas[i].indice, esperada.linhas[i].indice);
            EXPECT_EQ(obtida.linhas[i].rotulo, esperada.linhas[i].rotulo);
            EXPECT_TRUE(mesmos_bits(obtida.linhas[i].x, esperada.linhas[i].x));
            // The message reads y[0] only when there is one; an empty series prints -1 instead.
            EXPECT_TRUE(mesmos_bits(obtida.linhas[i].y, esperada.linhas[i].y))
                << "first values " << (obtida.linhas[i].y.empty() ? -1.0 : obtida.linhas[i].y[0]) << " vs "
                << (esperada.linhas[i].y.empty() ? -1.0 : esperada.linhas[i].y[0]);
        }
    }
}

// One named list of records; the name goes into the trace, so a failure in a shared helper tells
// which list caused it.
struct Caso {
    const char* nome;
    std::vector<DadosParticipante> lista;
};

// Hand-picked lists where summing one record at a time could part from summing the whole list:
// lengths that grow or shrink, figures that first appear later, times that are unsorted, repeated
// or negative. Order within a list matters, since the first record sets the reference and records
// are folded in the order given.
std::vector<Caso> casos()
{
    // Times are cleared after the record is built, which leaves two phases and two counts with no
    // time to place them at.
    auto sem_tempo = registro({1, 1}, {{"A", {1, 2}}});
    sem_tempo.tempo_s.clear();
    auto curta = registro({1, 1, 1}, {{"A", {1, 2}}});  // fewer counts than ticks
    // The figure exists and the record has a tick, but the figure has no count at all.
    auto vazia = registro({1}, {{"A", {}}});
    auto repetida = registro({1, 1}, {{"A", {1, 2}}});
    repetida.figuras.push_back("A");  // a name twice in the reference
    return {
        {"mesma duracao",
         {registro({1, 1, 2}, {{"A", {1, 3, 6}}, {"B", {0, 0, 1}}}),
          registro({1, 1, 2}, {{"A", {2, 2, 2}}, {"B", {1, 4, 4}}})}},
        // Gaps in time give thirds and sevenths: the order of the sums shows in the last bits.
        {"intervalos e fracoes",
         {registro({1, 1, 1}, {{"A", {1, 2, 9}}}, {0, 3, 10}), registro({1, 1, 1}, {{"A", {5, 6, 13}}}, {0, 7, 10}),
          registro({1, 1}, {{"A", {1, 4}}}, {0, 3}), registro({1, 1, 1}, {{"A", {0, 1, 2}}}, {1, 4, 11})}},
        {"mais curta primeiro",
         {registro({1}, {{"A", {4}}}, {1}), registro({1, 1, 1, 1}, {{"A", {1, 2, 3, 7}}}),
          registro({1, 1}, {{"A", {3, 5}}})}},
        {"mais longa primeiro",
         {registro({1, 1, 1, 1, 1}, {{"A", {1, 2, 3, 5, 8}}}), registro({1}, {{"A", {4}}}),
          registro({1, 1, 1}, {{"A", {1, 1, 1}}}), registro({1, 1}, {{"A", {0, 9}}})}},
        {"figura nova depois",
         {registro({1, 1}, {{"A", {1, 2}}}), registro({1}, {{"B", {3}}}, {1}),
          registro({1, 1, 1}, {{"C", {1, 2, 3}}, {"A", {2, 2, 5}}})}},
        {"tempos fora de ordem",
         {registro({1, 1, 1}, {{"A", {3, 1, 2}}}, {3, 1, 2}), registro({1, 1, 1}, {{"A", {1, 2, 2}}}, {2, 2, 1})}},
        // A repeated time with its counts in falling order: ascending times alone do not make it sorted.
        {"tempo repetido",
         {registro({1, 1, 1, 1}, {{"A", {1, 4, 2, 5}}}, {0, 1, 1, 3}), registro({1, 1, 1}, {{"A", {0, 1, 2}}})}},
        {"sem tempo, contagem curta e vazia", {sem_tempo, curta, vazia, registro({1, 1}, {{"A", {1, 1}}})}},
        {"tempos negativos", {registro({1, 1}, {{"A", {1, 2}}}, {-5, -2}), registro({1, 1}, {{"A", {3, 4}}}, {-1, 4})}},
        {"so tempos negativos", {registro({1, 1}, {{"A", {1, 2}}}, {-5, -2}), registro({1}, {{"A", {3}}}, {-9})}},
        {"nome repetido na referencia", {repetida, registro({1, 1, 1}, {{"A", {1, 2, 3}}})}},
        {"um registro", {registro({1, 2, 2}, {{"A", {1, 2, 4}}, {"B", {0, 1, 1}}}, {0, 5, 9})}},
    };
}

}  // namespace

// Runs the hand-picked lists first in a readable form: a failure here names its case, which is
// easier to follow than one among the drawn records below.
TEST(MediaEmFluxo, IgualAMediaDaListaInteira)
{
    for (const auto& c : casos()) {
        SCOPED_TRACE(c.nome);
        comparar(c.lista);
    }
}

// Many records of different lengths, gaps and figure sets, as a semester's
// folder has them.
TEST(MediaEmFluxo, IgualAMediaDaListaInteiraEmMuitosRegistrosSorteados)
{
    // A fixed seed with plain remainders, not a standard distribution, gives the same records with
    // any standard library, because the output of mt19937 is specified and that of the
    // distributions is not. The one generator runs through all rounds, so a round can be repeated
    // only by drawing the ones before it too.
    std::mt19937 rnd(45);
    for (int rodada = 0; rodada < 5; ++rodada) {
        std::vector<DadosParticipante> lista;
        for (int r = 0; r < 60; ++r) {
            const int n = 1 + static_cast<int>(rnd() % 120);
            std::vector<std::int64_t> tempo;
            std::vector<std::int64_t> fases;
            // Starts at 0, 1 or 2, so the records of a list do not share their first time.
            std::int64_t t = static_cast<std::int64_t>(rnd() % 3);
            for (int i = 0; i < n; ++i) {
                tempo.push_back(t);
                fases.push_back(1);
                // Steps of 1 to 4 keep the times strictly ascending while leaving gaps. With 120
                // ticks the last time is at most 2 + 119 * 4 = 478.
                t += 1 + static_cast<std::int64_t>(rnd() % 4);
            }
            std::vector<std::pair<std::string, std::vector<std::int64_t>>> cliques;
            for (const char* nome : {"A", "B", "C", "D"}) {
                // Drops each figure about one time in four, so records disagree on their figures
                // and a record may, rarely, have none.
                if (rnd() % 4 == 0) continue;
                std::vector<std::int64_t> s;
                std::int64_t c = 0;
                // Pushes the running total, not the draw: draws of 2, 0, 4 store 2, 2, 6, so the
                // counts never fall.
                for (int i = 0; i < n; ++i) s.push_back(c += static_cast<std::int64_t>(rnd() % 5));
                cliques.emplace_back(nome, std::move(s));
            }
            lista.push_back(registro(fases, cliques, tempo));
        }
        SCOPED_TRACE(rodada);
        comparar(lista);
    }
}

// With no record there is nothing to divide by, and the refusal must come as an exception, not as
// an empty result.
TEST(MediaEmFluxo, SemRegistroEErro) { EXPECT_THROW(MediaFrequenciaEmFluxo().resultado(), std::invalid_argument); }

// ---------------------------------------------------------------- the other eight averages

namespace {

// Compares two lines that may each be absent. Presence has to agree first, and fatally, because
// everything after it dereferences both sides.
void igual(const std::optional<LinhaSerie>& obtida, const std::optional<LinhaSerie>& esperada, const char* qual)
{
    SCOPED_TRACE(qual);
    ASSERT_EQ(obtida.has_value(), esperada.has_value());
    // Both are absent at this point, which counts as agreement.
    if (!esperada) return;
    EXPECT_EQ(obtida->indice, esperada->indice);
    EXPECT_EQ(obtida->rotulo, esperada->rotulo);
    EXPECT_TRUE(mesmos_bits(obtida->x, esperada->x));
    EXPECT_TRUE(mesmos_bits(obtida->y, esperada->y)) << obtida->y.size() << " vs " << esperada->y.size() << " points";
}

// Folds the list into an accumulator and hands it back, so the caller can ask for its result.
// Named as a template argument, the accumulator is default-built; passed as the second argument,
// its type is deduced, which is how the transitions get their phase. It is taken by value, so the
// caller's object is left untouched.
template <typename Fluxo>
Fluxo alimentado(const std::vector<DadosParticipante>& lista, Fluxo f = {})
{
    for (const auto& d : lista) f.adicionar(d);
    return f;
}

// Every averaged analysis fed record by record against its whole-list function.
void comparar_as_outras(const std::vector<DadosParticipante>& lista)
{
    {
        const auto e = analise_lag_media(lista);
        const auto o = alimentado<MediaLagEmFluxo>(lista).resultado();
        igual(o.linha, e.linha, "LAG");
        EXPECT_EQ(o.n_series, e.n_series);
    }
    {
        const auto e = analise_u_media(lista);
        const auto o = alimentado<MediaUEmFluxo>(lista).resultado();
        igual(o.linha, e.linha, "U");
        EXPECT_EQ(o.n_series, e.n_series);
        EXPECT_EQ(o.alerta_u, e.alerta_u);
        EXPECT_EQ(o.n_figs_alerta, e.n_figs_alerta);
    }
    {
        SCOPED_TRACE("distribuicao");
        const auto e = analise_distribuicao_media(lista);
        const auto o = alimentado<MediaDistribuicaoEmFluxo>(lista).resultado();
        EXPECT_EQ(o.fases, e.fases);
        EXPECT_EQ(o.figuras, e.figuras);
        ASSERT_EQ(o.alturas.size(), e.alturas.size());
        for (std::size_t i = 0; i < e.alturas.size(); ++i) EXPECT_TRUE(mesmos_bits(o.alturas[i], e.alturas[i])) << i;
    }
    // Transitions run twice, over all phases and for phase 2 alone. Lists without phase 2 are kept
    // in: whatever the whole-list function does with them, the streamed one has to do too.
    for (const std::optional<std::int64_t> fase : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{2}}) {
        SCOPED_TRACE(fase ? "transicoes na fase 2" : "transicoes");
        std::optional<Matriz> e;
        // A refusal by the whole-list function leaves `e` empty and becomes the expected outcome.
        // Only runtime_error is caught; an invalid_argument is a logic_error and would still fail
        // the test.
        try {
            e = analise_transicoes_media(lista, fase);
        } catch (const std::runtime_error&) {
        }
        if (!e) {
            // The refusal has to come while the records are being added: resultado() is not called
            // in this expression, so an accumulator that only complained at the end would fail
            // here.
            EXPECT_THROW(alimentado(lista, MediaTransicoesEmFluxo(fase)), std::runtime_error);
            continue;
        }
        const auto o = alimentado(lista, MediaTransicoesEmFluxo(fase)).resultado();
        EXPECT_EQ(o.n, e->n);
        EXPECT_TRUE(mesmos_bits(o.v, e->v));
    }
    {
        SCOPED_TRACE("acumulado por fase");
        const auto e = analise_acumulado_por_fase_media(lista);
        const auto o = alimentado<MediaAcumuladoPorFaseEmFluxo>(lista).resultado();
        // Both sizes, of the panels here and of the lines inside each, are asserted before they
        // are indexed, since the loops run to the expected counts.
        ASSERT_EQ(o.size(), e.size());
        for (std::size_t k = 0; k < e.size(); ++k) {
            EXPECT_EQ(o[k].fase, e[k].fase);
            ASSERT_EQ(o[k].linhas.size(), e[k].linhas.size());
            for (std::size_t j = 0; j < e[k].linhas.size(); ++j)
                igual(o[k].linhas[j], e[k].linhas[j], e[k].linhas[j].rotulo.c_str());
        }
    }
    {
        SCOPED_TRACE("U por fase");
        const auto e = analise_u_por_fase_media(lista);
        const auto o = alimentado<MediaUPorFaseEmFluxo>(lista).resultado();
        EXPECT_EQ(o.fases, e.fases);
        EXPECT_TRUE(mesmos_bits(o.valores, e.valores));
    }
    {
        const auto e = analise_lag_u_media(lista);
        const auto o = alimentado<MediaLagUEmFluxo>(lista).resultado();
        igual(o.lag, e.lag, "LAG x U: LAG");
        igual(o.u, e.u, "LAG x U: U");
    }
    {
        SCOPED_TRACE("taxa x U");
        const auto e = analise_taxa_u_media(lista);
        const auto o = alimentado<MediaTaxaUEmFluxo>(lista).resultado();
        EXPECT_EQ(o.fases, e.fases);
        EXPECT_TRUE(mesmos_bits(o.taxa, e.taxa));
        EXPECT_TRUE(mesmos_bits(o.u, e.u));
    }
}

// A record with LAG, U (in the file, or left to be recomputed), points and phases given per tick.
DadosParticipante completo(std::vector<std::int64_t> fases,
                           std::vector<std::pair<std::string, std::vector<std::int64_t>>> cliques,
                           std::vector<std::int64_t> tempo, std::vector<std::optional<std::int64_t>> lag,
                           std::vector<std::optional<double>> u, std::vector<std::optional<std::int64_t>> pontos)
{
    // Starts from a plain record and replaces its optional columns. Lengths are not checked
    // against the number of ticks; the cases with short or empty columns depend on that.
    auto d = registro(std::move(fases), std::move(cliques), std::move(tempo));
    d.lag_apresentado = std::move(lag);
    d.u_imprevisibilidade = std::move(u);
    d.pontos = std::move(pontos);
    return d;
}

// Lists for the analyses that also read LAG, U, points and phases. Absent values are part of the
// data here: a tick without LAG or U is not the same as one with zero.
std::vector<Caso> casos_das_outras()
{
    // One name for an absent value that converts to optional integers and optional doubles alike,
    // so the same word serves in every column.
    const auto nada = std::nullopt;
    return {
        // Some with U in the file, some recomputed, in between: the file's come first in the sums.
        {"U do arquivo e recalculado alternados",
         {completo({1, 1, 2}, {{"A", {1, 2, 4}}, {"B", {0, 1, 1}}}, {0, 3, 7}, {2, nada, 5}, {0.1, 0.7, nada},
                   {0, 1, 1}),
          completo({1, 2, 2}, {{"A", {1, 1, 3}}, {"B", {2, 3, 3}}}, {1, 2, 9}, {nada, nada, nada}, {nada, nada, nada},
                   {}),
          completo({1, 1}, {{"A", {0, 2}}, {"B", {1, 1}}}, {0, 5}, {1, 3}, {0.3, 0.9}, {0, 2}),
          completo({2, 2, 2, 2}, {{"A", {1, 2, 2, 5}}, {"B", {0, 2, 3, 3}}}, {0, 1, 4, 12}, {3, 1, 4, 1},
                   {nada, nada, nada, nada}, {1, 1, 2, 3})}},
        // A phase that comes back, phases the reference lacks or has alone.
        {"fase que volta e fases diferentes",
         {completo({1, 2, 1, 3}, {{"A", {1, 3, 4, 9}}, {"B", {2, 2, 5, 5}}}, {2, 5, 11, 13}, {1, 2, 3, 4},
                   {0.2, 0.4, 0.6, 0.8}, {0, 1, 2, 3}),
          completo({2, 2, 4}, {{"A", {5, 6, 7}}, {"B", {0, 0, 1}}}, {1, 2, 3}, {nada, 7, nada}, {nada, 0.5, nada},
                   {1, 1, 1}),
          completo({1, 3, 3, 1}, {{"A", {0, 1, 1, 6}}, {"B", {1, 4, 4, 4}}}, {0, 7, 8, 20}, {nada, nada, nada, nada},
                   {0.9, nada, 0.1, nada}, {nada, 2, nada, 4})}},
        {"tempos fora de ordem e repetidos",
         {completo({1, 1, 2, 2}, {{"A", {3, 1, 2, 8}}, {"B", {0, 4, 4, 5}}}, {6, 2, 2, 9}, {4, 1, nada, 2},
                   {0.5, nada, 0.25, 0.75}, {2, 1, 1, 3}),
          completo({1, 2, 1}, {{"A", {1, 2, 3}}, {"B", {3, 2, 1}}}, {3, 1, 5}, {2, 2, 2}, {nada, nada, nada},
                   {0, 0, 1})}},
        {"tempos negativos",
         {completo({1, 1}, {{"A", {1, 2}}, {"B", {0, 1}}}, {-6, -2}, {1, 2}, {0.1, 0.2}, {0, 1}),
          completo({1, 2}, {{"A", {3, 4}}, {"B", {1, 1}}}, {-1, 4}, {nada, 3}, {nada, nada}, {0, 0})}},
        // Nothing to average in LAG, and U that cannot be recomputed from one figure.
        {"sem LAG e U impossivel",
         {completo({1, 1, 1}, {{"A", {1, 2, 3}}}, {1, 2, 3}, {nada, nada, nada}, {nada, nada, nada}, {0, 0, 0}),
          completo({1, 1}, {{"A", {0, 5}}}, {1, 9}, {nada, nada}, {nada, nada}, {})}},
        // Columns shorter than the ticks, and no ticks at all.
        {"colunas curtas e registro sem ticks",
         {completo({1, 1, 2}, {{"A", {1, 2}}, {"B", {0}}}, {1, 2, 3}, {5}, {0.4}, {1}),
          completo({}, {{"A", {}}, {"B", {}}}, {}, {}, {}, {}),
          completo({1, 2}, {{"A", {2, 3}}, {"B", {1, 2}}}, {4, 8}, {1, nada}, {nada, 0.6}, {0, 1})}},
        // A record with another number of figures: the transitions refuse the list.
        {"figuras em numero diferente",
         {completo({1, 1}, {{"A", {1, 2}}, {"B", {1, 1}}}, {1, 2}, {1, 1}, {0.5, 0.5}, {0, 1}),
          completo({1, 1}, {{"A", {1, 2}}, {"B", {0, 1}}, {"C", {0, 0}}}, {1, 2}, {2, 2}, {0.2, 0.2}, {0, 0})}},
        {"um registro",
         {completo({1, 2, 2}, {{"A", {1, 3, 4}}, {"B", {1, 1, 2}}}, {0, 4, 10}, {1, nada, 2}, {nada, nada, nada},
                   {0, 1, 1})}},
        // Built by hand with fewer times than phases: the ticks past the last
        // time count in no phase's stretch, so phase 3 has none at all.
        {"menos tempos que fases",
         {completo({1, 1, 2, 2, 3}, {{"A", {1, 2, 4, 5, 9}}, {"B", {0, 1, 1, 3, 3}}}, {0, 2, 5}, {1, 2, 3, 4, 5},
                   {0.1, 0.2, 0.3, 0.4, 0.5}, {0, 1, 1, 2, 4}),
          completo({3, 1, 2}, {{"A", {2, 3, 3}}, {"B", {0, 0, 2}}}, {1, 4, 6}, {2, nada, 1}, {nada, 0.5, nada},
                   {0, 1, 2})}},
    };
}

// A semester's mix: different lengths, gaps, phases that come back, files
// with and without U or LAG, out-of-order ticks now and then.
std::vector<DadosParticipante> sorteados(std::mt19937& rnd, int quantos)
{
    // Returns 0 to n - 1 from the caller's generator. Each call moves that generator on, so
    // adding, removing or reordering a call changes all the records drawn after it.
    const auto sorte = [&](unsigned n) { return static_cast<int>(rnd() % n); };
    std::vector<DadosParticipante> lista;
    for (int r = 0; r < quantos; ++r) {
        const int n = 1 + sorte(150);
        std::vector<std::int64_t> tempo;
        std::vector<std::int64_t> fases;
        std::int64_t t = sorte(3);
        std::int64_t fase = 1 + sorte(2);
        for (int i = 0; i < n; ++i) {
            tempo.push_back(t);
            // About one tick in 25 draws its phase again from 1 to 4. The draw may repeat the
            // current phase or return to an earlier one, so a phase can be made of several
            // separate stretches.
            if (sorte(25) == 0) fase = 1 + sorte(4);
            fases.push_back(fase);
            t += 1 + sorte(4);
        }
        // About one record in eight, if it has more than three ticks, trades its last time with a
        // drawn one. Times were strictly ascending, so this puts them out of order unless the last
        // tick is drawn and swapped with itself.
        if (n > 3 && sorte(8) == 0)
            std::swap(tempo[static_cast<std::size_t>(sorte(static_cast<unsigned>(n)))],
                      tempo[static_cast<std::size_t>(n - 1)]);
        std::vector<std::pair<std::string, std::vector<std::int64_t>>> cliques;
        // Unlike the frequency draw, no figure is ever left out: a differing number of figures
        // would make the transitions refuse the list and leave their values uncompared.
        for (const char* nome : {"A", "B", "C"}) {
            std::vector<std::int64_t> s;
            std::int64_t c = 0;
            for (int i = 0; i < n; ++i) s.push_back(c += sorte(3));
            cliques.emplace_back(nome, std::move(s));
        }
        // Decided once per record: about one in four has no LAG whatever and one in three no U, so
        // lists mix records that carry the columns with records that do not.
        const bool com_lag = sorte(4) != 0;
        const bool com_u = sorte(3) != 0;
        // Sized up front with every entry absent; the loop below fills in only the ticks that are
        // drawn.
        std::vector<std::optional<std::int64_t>> lag(static_cast<std::size_t>(n));
        std::vector<std::optional<double>> u(static_cast<std::size_t>(n));
        std::vector<std::optional<std::int64_t>> pontos;
        std::int64_t p = 0;
        for (int i = 0; i < n; ++i) {
            if (com_lag && sorte(3) != 0) lag[static_cast<std::size_t>(i)] = sorte(6);
            // Dividing by 997 gives fractions that, apart from 0 and 1, a double cannot hold
            // exactly, so adding them in another order can show in the last bits. The range goes
            // slightly past one: 999 / 997 is about 1.002.
            if (com_u && sorte(4) != 0) u[static_cast<std::size_t>(i)] = static_cast<double>(sorte(1000)) / 997.0;
            // About one tick in ten has no points. The total is left alone there and carries on
            // afterwards: a gain of 1, a gap, then a gain of 1 store 1, absent, 2.
            pontos.push_back(sorte(10) == 0 ? std::optional<std::int64_t>{}
                                            : std::optional<std::int64_t>{p += sorte(2)});
        }
        lista.push_back(completo(std::move(fases), std::move(cliques), std::move(tempo), std::move(lag), std::move(u),
                                 std::move(pontos)));
    }
    return lista;
}

}  // namespace

// Runs both hand-made sets through the other averages. The second set matters for its gaps:
// several of its records have a single figure or figures that differ between records.
TEST(MediaEmFluxo, AsOutrasOitoIguaisAsDaListaInteira)
{
    for (const auto& c : casos_das_outras()) {
        SCOPED_TRACE(c.nome);
        comparar_as_outras(c.lista);
    }
    // The frequency cases too (records without LAG, U or points), with one
    // whose ticks have no times at all.
    for (const auto& c : casos()) {
        SCOPED_TRACE(c.nome);
        comparar_as_outras(c.lista);
    }
}

TEST(MediaEmFluxo, AsOutrasOitoIguaisEmMuitosRegistrosSorteados)
{
    // Shared by the six rounds of 50 records, so each round continues the sequence and gets a
    // different list.
    std::mt19937 rnd(4545);
    for (int rodada = 0; rodada < 6; ++rodada) {
        SCOPED_TRACE(rodada);
        comparar_as_outras(sorteados(rnd, 50));
    }
}

// Accumulators asked for a result before any record was added. LAG is the exception because a list
// whose records hold no LAG is an ordinary input for it, and no records at all gives the same
// absent line.
TEST(MediaEmFluxo, AsOutrasSemRegistro)
{
    // As their whole-list functions: no LAG to average is an empty line, the rest refuse.
    EXPECT_FALSE(MediaLagEmFluxo().resultado().linha);
    EXPECT_THROW(MediaUEmFluxo().resultado(), std::invalid_argument);
    EXPECT_THROW(MediaDistribuicaoEmFluxo().resultado(), std::invalid_argument);
    // With no records this is invalid_argument, not the runtime_error that a list the transitions
    // cannot average raises while it is being added.
    EXPECT_THROW(MediaTransicoesEmFluxo().resultado(), std::invalid_argument);
    EXPECT_THROW(MediaAcumuladoPorFaseEmFluxo().resultado(), std::invalid_argument);
    EXPECT_THROW(MediaUPorFaseEmFluxo().resultado(), std::invalid_argument);
    EXPECT_THROW(MediaLagUEmFluxo().resultado(), std::invalid_argument);
    EXPECT_THROW(MediaTaxaUEmFluxo().resultado(), std::invalid_argument);
}
