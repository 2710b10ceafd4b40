// The analyzer on files made to hurt it: counts at the ends of the 64-bit
// range give defined per-phase results, and what the reader keeps grows with
// the file's bytes, not with its values; the time line the charts resample
// on stays under the reader's own bound.
#include "core/analises.h"
#include "core/dados.h"
#include "core/medidas.h"
#include "registros.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <sys/resource.h>

using namespace analisador::core;
using va_teste::Csv;

namespace {

constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
const std::string SMAX = "9223372036854775807";
const std::string SMIN = "-9223372036854775808";

std::optional<DadosParticipante> ler(const std::string& texto) { return parse_csv_bytes(texto, "/x/s.csv"); }

// In the death test's child: reads `texto` inside a 1 GiB address space and
// exits 0 when the two figures of the file come back. Unused where a
// sanitizer skips the tests below, hence [[maybe_unused]] on both helpers.
[[noreturn, maybe_unused]] void ler_com_pouca_memoria(const std::string& texto)
{
    const rlimit limite{1ull << 30, 1ull << 30};
    setrlimit(RLIMIT_AS, &limite);
    const auto d = ler(texto);
    std::_Exit(d && d->figuras.size() == 2 && d->cliques.at("f1") == std::vector<std::int64_t>{7} ? 0 : 1);
}

// In the child: the mean of 200 records on a grid of two million seconds,
// inside a 1 GiB address space (one grid per record would need 3.2 GB).
[[noreturn, maybe_unused]] void media_com_pouca_memoria()
{
    std::vector<DadosParticipante> lista;
    for (int i = 0; i < 200; ++i) lista.push_back(va_teste::registro({1, 1}, {{"A", {i, i + 1}}}, {1, 2'000'000}));
    const rlimit limite{1ull << 30, 1ull << 30};
    setrlimit(RLIMIT_AS, &limite);
    try {
        const auto f = analise_frequencia_media(lista);
        const auto& y = f.linhas.at(0).y;
        std::_Exit(y.size() == 2'000'001 && y.back() == 100.5 ? 0 : 1);
    } catch (...) {
        std::_Exit(2);
    }
}

}  // namespace

TEST(Extremos, SomasSaturamNosExtremosDaFaixa)
{
    struct Caso {
        std::int64_t a, b, soma, diferenca;
    };
    for (const Caso c :
         {Caso{MAX, 1, MAX, MAX - 1}, Caso{MAX, MAX, MAX, 0}, Caso{MIN, -1, MIN, MIN + 1}, Caso{MIN, MIN, MIN, 0},
          Caso{MAX, MIN, -1, MAX}, Caso{MIN, MAX, -1, MIN}, Caso{-5, 3, -2, -8}}) {
        EXPECT_EQ(soma_saturada(c.a, c.b), c.soma) << c.a << " + " << c.b;
        EXPECT_EQ(diferenca_saturada(c.a, c.b), c.diferenca) << c.a << " - " << c.b;
    }
}

// Counts near the ends of the range: shares, U and rates stay defined and
// come out as the saturated totals say.
TEST(Extremos, ContagensNoLimiteDaoResultadosDefinidosPorFase)
{
    struct Caso {
        const char* nome;
        std::string texto;
        std::vector<double> parte_a;  // share of A, B and C in phase 1, percent
        std::optional<double> u;
        double taxa;  // reinforcers per minute in phase 1
    };
    const double quase_tudo = 100.0 * static_cast<double>(MAX) / (static_cast<double>(MAX) + 1.0);
    const std::vector<Caso> casos = {
        {"acumulada, duas figuras no maximo",
         Csv().meta().cabecalho().dado("1", "1", SMAX, "0", "0").dado("2", "1", SMAX, SMAX, "0").texto,
         {50, 50, 0},
         0.6309,
         0},
        {"acumulada que vai de um extremo ao outro",
         Csv()
             .meta()
             .cabecalho()
             .dado("1", "1", SMAX, "1", "0")
             .dado("2", "1", SMIN, "1", "0")
             .dado("3", "1", SMAX, "1", "0")
             .texto,
         {quase_tudo, 100 - quase_tudo, 0},
         0.0,
         0},
        {"acumulada que sobe do minimo ao maximo",
         Csv()
             .meta()
             .cabecalho()
             .dado("1", "1", SMIN, "1", "0", "Nao", "1", "", SMIN)
             .dado("2", "1", SMAX, "1", "0", "Nao", "1", "", SMAX)
             .texto,
         {quase_tudo, 100 - quase_tudo, 0},
         0.0,
         static_cast<double>(MAX) / 2.0 * 60.0},
        {"absoluta somada alem do limite",
         Csv()
             .meta("absoluta")
             .cabecalho()
             .dado("1", "1", SMAX, "0", "0")
             .dado("2", "1", SMAX, "0", "0")
             .dado("3", "1", "0", SMAX, "0")
             .texto,
         {50, 50, 0},
         0.6309,
         0},
        {"valores alem de 64 bits lidos como os extremos",
         Csv().meta().cabecalho().dado("1", "1", "1e300", "0", "0").dado("2", "1", "1e300", "1e300", "0").texto,
         {50, 50, 0},
         0.6309,
         0},
        {"pontos de um extremo ao outro",
         Csv()
             .meta()
             .cabecalho()
             .dado("1", "1", "5", "5", "5", "Nao", "1", "", SMAX)
             .dado("2", "1", "10", "10", "10", "Nao", "1", "", SMIN)
             .dado("3", "1", "15", "15", "15", "Nao", "1", "", SMAX)
             .texto,
         {100 / 3.0, 100 / 3.0, 100 / 3.0},
         1.0,
         static_cast<double>(MAX) / 3.0 * 60.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto d = ler(c.texto);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->figuras.size(), 3u);
        const auto dist = analise_distribuicao_individual(*d);
        ASSERT_EQ(dist.fases, (std::vector<std::int64_t>{1}));
        double soma = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(dist.alturas[j][0], c.parte_a[j], 1e-9) << d->figuras[j];
            soma += dist.alturas[j][0];
        }
        EXPECT_NEAR(soma, 100.0, 1e-9);
        const auto u = analise_u_por_fase_individual(*d);
        ASSERT_EQ(u.valores.size(), 1u);
        if (c.u) {
            EXPECT_NEAR(u.valores[0], *c.u, 1e-4);
        }
        const auto taxa = analise_taxa_u_individual(*d);
        ASSERT_EQ(taxa.taxa.size(), 1u);
        EXPECT_TRUE(std::isfinite(taxa.taxa[0]));
        EXPECT_DOUBLE_EQ(taxa.taxa[0], c.taxa);
        // The charts built from the same record are finite and in range.
        const auto acumulado = analise_acumulado_por_fase_individual(*d);
        for (const auto& painel : acumulado)
            for (const auto& l : painel.linhas)
                for (const double y : l.y) EXPECT_TRUE(std::isfinite(y));
    }
}

// What cannot fit in what the file holds, or a time line past the reader's
// bound, is refused with its reason, before anything is sized by a value.
TEST(Extremos, ArquivoCujosValoresPedemMaisQueSeusBytesEhRecusado)
{
    // Short rows: every click column reads 0 and the figure count is the column count.
    auto colunas = [](int n, int linhas) {
        std::string cab = "Tempo_em_segundos,Fase";
        for (int k = 1; k <= n; ++k) cab += ",Cliques_f" + std::to_string(k) + ".png";
        Csv c;
        c.meta().linha("Respostas durante exibicao das figuras").linha(cab + ",Pontos,Quantidade_Figuras");
        for (int i = 1; i <= linhas; ++i) c.linha(std::to_string(i) + ",1");
        return c.texto;
    };
    // Each step is short, the way there and back is not.
    std::string oscila = Csv().meta().cabecalho().texto;
    for (int i = 0; i < 200; ++i)
        oscila += std::to_string(i % 2 ? 1 : 50000) + ",1,1,0,0,0,0,0,0,0,0,0,x,Nao,3,—,1,0,\r\n";
    const struct {
        const char* nome;
        std::string texto;
        MotivoRecusa motivo;
    } casos[] = {
        {"tempo de 10^8 s",
         Csv().meta().cabecalho().dado("1", "1", "1", "0", "0").dado("100000000", "1", "2", "0", "0").texto,
         MotivoRecusa::tempo_longo},
        {"tempo de -10^8 s", Csv().meta().cabecalho().dado("-100000000", "1", "1", "0", "0").texto,
         MotivoRecusa::tempo_longo},
        {"tempo no limite da faixa", Csv().meta().cabecalho().dado(SMAX, "1", "1", "0", "0").texto,
         MotivoRecusa::tempo_longo},
        {"tempos que vao e voltam", oscila, MotivoRecusa::tempo_longo},
        {"20 000 colunas de cliques em linhas curtas", colunas(20000, 200), MotivoRecusa::grande_demais},
        {"figuras demais para uma matriz", colunas(3000, 1), MotivoRecusa::grande_demais},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_FALSE(ler(c.texto).has_value());
        EXPECT_EQ(ler_csv_bytes(c.texto, "/x/s.csv").motivo, c.motivo);
    }
    // Files of the same shapes whose bytes do hold them are read.
    const auto perto =
        ler(Csv().meta().cabecalho().dado("1", "1", "1", "0", "0").dado("300", "1", "2", "0", "0").texto);
    ASSERT_TRUE(perto);
    EXPECT_EQ(perto->tempo_s.back(), 300);
    EXPECT_EQ(analise_frequencia_media({*perto}).linhas.front().y.size(), 301u);
}

// The time line's bound over files of thousands of rows: the way from 0
// through every time in order, forward and back, is held to
// TEMPO_MAXIMO_S exactly, wherever in the file the times go back (the
// first row, a row past the first thousand, the row right after it) and
// wherever the longest steps are.
TEST(Extremos, LinhaDoTempoLongaNoLimiteExato)
{
    constexpr std::int64_t M = TEMPO_MAXIMO_S;
    struct Caso {
        const char* nome;
        std::size_t n;
        std::int64_t (*tempo)(std::size_t);  // of row i
    };
    const Caso casos[] = {
        {"so sobe", 3000, [](std::size_t i) { return std::int64_t(i) + 1; }},
        {"um salto no meio", 3000, [](std::size_t i) { return std::int64_t(i) + (i < 1500 ? 1 : 500000); }},
        {"volta na primeira linha", 2500, [](std::size_t i) { return i == 0 ? 300000 : std::int64_t(i); }},
        {"volta logo depois da milesima", 3000,
         [](std::size_t i) { return i == 1023 ? 300000 : std::int64_t(i) + 1 - (i < 1024 ? 0 : 1024); }},
        {"volta no meio do segundo milhar", 3000,
         [](std::size_t i) { return i == 1499 ? 300000 : std::int64_t(i) + 1 - (i < 1500 ? 0 : 1500); }},
        {"vai e volta em cada linha", 2001, [](std::size_t i) { return std::int64_t(i % 2 ? 1 : 480); }},
    };
    for (const Caso& c : casos) {
        std::vector<std::int64_t> t(c.n);
        for (std::size_t i = 0; i < c.n; ++i) t[i] = c.tempo(i);
        // The way as it is, then its last time moved so that the way is the bound and one past it.
        const auto comprimento = [&t] {
            std::int64_t soma = 0;
            std::int64_t antes = 0;
            for (const std::int64_t x : t) {
                soma += x >= antes ? x - antes : antes - x;
                antes = x;
            }
            return soma;
        };
        const std::int64_t falta = M - comprimento();
        ASSERT_GE(falta, 0) << c.nome;
        const bool sobe = t.back() >= t[t.size() - 2];
        t.back() += sobe ? falta : -falta;
        ASSERT_EQ(comprimento(), M) << c.nome;
        for (const std::int64_t alem : {0, 1}) {
            SCOPED_TRACE(std::string(c.nome) + (alem ? ", um alem" : ", no limite"));
            t.back() += sobe ? alem : -alem;
            Csv csv;
            csv.meta().cabecalho();
            for (const std::int64_t x : t) csv.dado(std::to_string(x), "1", "1", "0", "0");
            const auto r = ler_csv_bytes(csv.texto, "/x/s.csv");
            if (alem) {
                EXPECT_FALSE(r.dados);
                EXPECT_EQ(r.motivo, MotivoRecusa::tempo_longo);
            } else {
                ASSERT_TRUE(r.dados) << static_cast<int>(r.motivo);
                EXPECT_EQ(r.dados->tempo_s, t);
            }
        }
    }
}

// 20 000 click columns over a file with a million line ends: the reader
// holds what the rows hold, never line ends × columns slots, so it reads the
// file inside a 1 GiB address space.
TEST(Extremos, MuitasColunasNaoReservamLinhasVezesColunas)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the address-space limit does not hold under a sanitizer's shadow memory";
#else
    std::string cab = "Tempo_em_segundos,Fase";
    std::string linha = "1,1";
    for (int k = 1; k <= 20000; ++k) {
        cab += ",Cliques_f" + std::to_string(k);
        linha += k <= 2 ? ",7" : ",0";
    }
    cab += ",Pontos,Quantidade_Figuras";
    linha += ",0,2";
    std::string texto = Csv().meta().linha("Respostas durante exibicao das figuras").linha(cab).linha(linha).texto;
    texto.append(1'000'000, '\n');
    EXPECT_EXIT(ler_com_pouca_memoria(texto), ::testing::ExitedWithCode(0), "");
#endif
}

// An average holds one grid per figure, not one per record.
TEST(Extremos, MediaDeMuitosRegistrosGuardaUmaGradeSo)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the address-space limit does not hold under a sanitizer's shadow memory";
#else
    EXPECT_EXIT(media_com_pouca_memoria(), ::testing::ExitedWithCode(0), "");
#endif
}
