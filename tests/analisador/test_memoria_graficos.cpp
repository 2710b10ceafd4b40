// What a chart holds is bounded by what it draws, whatever the time line of
// the files says: small hand-made files with late times are refused before
// any grid is made, and every chart of a file at the bound stays within its
// points. Every allocation of this program is counted (the hook below), so
// the peak of a read or a chart is measured, not guessed.
#include "core/dados.h"
#include "core/media_em_fluxo.h"
#include "graficos/figura.h"
#include "graficos/graficos.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<std::size_t> em_uso{0};
std::atomic<std::size_t> pico{0};

void* reservar(std::size_t n)
{
    // The size is kept in front of the block so that delete knows it.
    auto* p = static_cast<std::size_t*>(std::malloc(n + 16));
    if (!p) throw std::bad_alloc();
    *p = n;
    const std::size_t agora = em_uso.fetch_add(n) + n;
    std::size_t antes = pico.load();
    while (agora > antes && !pico.compare_exchange_weak(antes, agora)) {
    }
    return reinterpret_cast<char*>(p) + 16;
}

void liberar(void* q) noexcept
{
    if (!q) return;
    auto* p = reinterpret_cast<std::size_t*>(static_cast<char*>(q) - 16);
    em_uso.fetch_sub(*p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return reservar(n); }
void* operator new[](std::size_t n) { return reservar(n); }
void operator delete(void* p) noexcept { liberar(p); }
void operator delete[](void* p) noexcept { liberar(p); }
void operator delete(void* p, std::size_t) noexcept { liberar(p); }
void operator delete[](void* p, std::size_t) noexcept { liberar(p); }

namespace {

using namespace analisador::core;
namespace g = analisador::graficos;

// Bytes held at the peak of `f`, over what was held before it.
std::size_t pico_de(const std::function<void()>& f)
{
    const std::size_t base = em_uso.load();
    pico.store(base);
    f();
    return pico.load() - base;
}

// A session file of `n` figure columns (all counted as figures) with one row
// at each of `tempos`, the phase of each row from `fases` (1 when empty),
// ending with the sections every session file ends with.
std::string arquivo(int n, const std::vector<std::int64_t>& tempos, const std::vector<int>& fases = {});

// Rows at seconds 1 to `primeiras`, then at `ultimo`: a short session whose
// last time was typed with too many digits.
std::vector<std::int64_t> e_depois(int primeiras, std::int64_t ultimo)
{
    std::vector<std::int64_t> t;
    for (int i = 1; i <= primeiras; ++i) t.push_back(i);
    t.push_back(ultimo);
    return t;
}

std::string arquivo(int n, const std::vector<std::int64_t>& tempos, const std::vector<int>& fases)
{
    std::string s =
        "Titulo,Exp\r\nParticipante,Bia\r\nData,01/12/2026\r\nTipo_de_registro,acumulada\r\n"
        "Respostas durante exibicao das figuras\r\nTempo_em_segundos,Fase";
    for (int k = 1; k <= n; ++k) s += ",Cliques_f" + std::to_string(k);
    s += ",Pontos,Quantidade_Figuras,LAG_apresentado,U_imprevisibilidade\r\n";
    for (std::size_t i = 0; i < tempos.size(); ++i) {
        s += std::to_string(tempos[i]) + "," + std::to_string(fases.empty() ? 1 : fases[i]);
        for (int k = 1; k <= n; ++k) s += "," + std::to_string(i + static_cast<std::size_t>(k % 3));
        s += ",0," + std::to_string(n) + ",1,0.5\r\n";
    }
    return s + "\r\nTela vazia\r\n\r\nTextos exibidos\r\n";
}

// Points handed to the figure: data of its lines and bars, cells of its maps.
std::size_t pontos_na_figura(g::Figura& fig)
{
    std::size_t n = 0;
    for (int i = 0; i < fig.plottableCount(); ++i) {
        QCPAbstractPlottable* p = fig.plottable(i);
        if (auto* gr = qobject_cast<QCPGraph*>(p))
            n += static_cast<std::size_t>(gr->data()->size());
        else if (auto* b = qobject_cast<QCPBars*>(p))
            n += static_cast<std::size_t>(b->data()->size());
        else if (auto* c = qobject_cast<QCPCurve*>(p))
            n += static_cast<std::size_t>(c->data()->size());
        else if (auto* m = qobject_cast<QCPColorMap*>(p))
            n += static_cast<std::size_t>(m->data()->keySize()) * static_cast<std::size_t>(m->data()->valueSize());
    }
    return n;
}

constexpr auto PONTOS = static_cast<std::size_t>(PONTOS_MAXIMOS_GRAFICO);
// The longest time line a file of nine figures may have.
constexpr std::int64_t LIMITE_9 = PONTOS_MAXIMOS_GRAFICO / 9 - 1;

}  // namespace

// The files that took gigabytes or crashed the window, and their neighbours
// at the bound: beyond it a file is refused for its points, and reading it
// holds little more than its bytes; at it the file is read.
TEST(MemoriaDosGraficos, ArquivosPequenosDeLinhaDoTempoLongaSaoRecusadosAntesDeQualquerGrade)
{
    struct Caso {
        const char* nome;
        std::string texto;
        bool aceito;
    };
    const Caso casos[] = {
        // The files of the report: some 13 KB of 100 figures, 98 KB of 300, 288 bytes of 9.
        {"100 figuras, linhas em 1 e 999999 s", arquivo(100, e_depois(30, 999'999)), false},
        {"300 figuras ao longo de 999999 s", arquivo(300, e_depois(110, 999'999)), false},
        {"9 figuras, um 99 que virou 999999", arquivo(9, {1, 999'999}), false},
        {"9 figuras no limite", arquivo(9, {1, LIMITE_9}), true},
        {"9 figuras um segundo alem", arquivo(9, {1, LIMITE_9 + 1}), false},
        {"9 figuras que voltam no tempo alem do limite", arquivo(9, {LIMITE_9, 1, 3}), false},
        {"100 figuras numa sessao de uma hora", arquivo(100, e_depois(30, 3600)), true},
        {"uma figura (LAG e U contam duas) em um milhao de segundos", arquivo(1, {1, TEMPO_MAXIMO_S}), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + ", " + std::to_string(c.texto.size()) + " bytes");
        LeituraCsv r;
        const std::size_t bytes = pico_de([&] { r = ler_csv_bytes(c.texto, "/x/s.csv"); });
        EXPECT_EQ(r.dados.has_value(), c.aceito) << static_cast<int>(r.motivo);
        if (!c.aceito) {
            EXPECT_EQ(r.motivo, MotivoRecusa::pontos_demais);
        }
        EXPECT_LT(bytes, 64 * c.texto.size() + (1u << 20));
    }
}

// Every chart, for one file at the bound and averaged over two copies of it
// as the window folds them, is handed at most one chart's points, and the
// memory it takes at its peak is under 48 bytes a point (some 44 today: the
// sums, the lines drawn from them and the plot's copy).
TEST(MemoriaDosGraficos, CadaGraficoDeUmArquivoNoLimiteFicaNosSeusPontos)
{
    // Two phases: their grids take one point each more than the time line.
    const auto l = ler_csv_bytes(arquivo(9, {1, 2, LIMITE_9 / 2, LIMITE_9 - 1}, {1, 1, 2, 2}), "/x/s.csv");
    ASSERT_TRUE(l.dados);
    const DadosParticipante& d = *l.dados;
    const std::vector<DadosParticipante> dois{d, d};
    using Desenhar = std::function<void(g::Figura*)>;
    // The averages as the window draws them: folded record by record, then drawn.
    const auto media = [&](auto fluxo, auto desenhar) {
        return [&, fluxo, desenhar](g::Figura* f) mutable {
            for (const auto& r : dois) fluxo.adicionar(r);
            desenhar(f, fluxo.resultado());
        };
    };
    const std::vector<std::pair<const char*, Desenhar>> graficos = {
        {"frequencia", [&](g::Figura* f) { g::gerar_grafico_individual(d, f, "acumulada", "monocromatico"); }},
        {"frequencia absoluta", [&](g::Figura* f) { g::gerar_grafico_individual(d, f, "absoluta"); }},
        {"frequencia media", media(MediaFrequenciaEmFluxo{},
                                   [&](g::Figura* f, const Frequencia& r) {
                                       g::gerar_grafico_media(d, r, 2, f, "acumulada", "monocromatico");
                                   })},
        {"frequencia media por lista", [&](g::Figura* f) { g::gerar_grafico_media(dois, f); }},
        {"lag", [&](g::Figura* f) { g::gerar_grafico_lag_individual(d, f); }},
        {"lag media",
         media(MediaLagEmFluxo{}, [&](g::Figura* f, const SerieTempo& r) { g::gerar_grafico_lag_media(d, r, 2, f); })},
        {"u", [&](g::Figura* f) { g::gerar_grafico_u_individual(d, f); }},
        {"u media",
         media(MediaUEmFluxo{}, [&](g::Figura* f, const SerieTempo& r) { g::gerar_grafico_u_media(d, r, 2, f); })},
        {"distribuicao media",
         media(MediaDistribuicaoEmFluxo{},
               [&](g::Figura* f, const Distribuicao& r) { g::gerar_grafico_distribuicao_media(d, r, 2, f); })},
        {"transicoes media",
         media(MediaTransicoesEmFluxo{},
               [&](g::Figura* f, const Matriz& r) { g::gerar_grafico_transicoes_media(d, r, 2, f); })},
        {"acumulado por fase", [&](g::Figura* f) { g::gerar_grafico_acumulado_por_fase_individual(d, f); }},
        {"acumulado por fase media", media(MediaAcumuladoPorFaseEmFluxo{},
                                           [&](g::Figura* f, const std::vector<PainelFase>& r) {
                                               g::gerar_grafico_acumulado_por_fase_media(d, r, 2, f, "monocromatico");
                                           })},
        {"acumulado por fase media por lista",
         [&](g::Figura* f) { g::gerar_grafico_acumulado_por_fase_media(dois, f); }},
        {"u por fase media",
         media(MediaUPorFaseEmFluxo{},
               [&](g::Figura* f, const ValoresPorFase& r) { g::gerar_grafico_u_por_fase_media(d, r, 2, f); })},
        {"lag u media",
         media(MediaLagUEmFluxo{}, [&](g::Figura* f, const LagU& r) { g::gerar_grafico_lag_u_media(d, r, 2, f); })},
        {"taxa u media",
         media(MediaTaxaUEmFluxo{}, [&](g::Figura* f, const TaxaU& r) { g::gerar_grafico_taxa_u_media(d, r, 2, f); })},
    };
    for (const auto& [nome, desenhar] : graficos) {
        SCOPED_TRACE(nome);
        g::Figura fig;
        fig.resize(1200, 700);
        const std::size_t bytes = pico_de([&] {
            desenhar(&fig);
            fig.replot(QCustomPlot::rpImmediateRefresh);
        });
        EXPECT_LE(pontos_na_figura(fig), PONTOS + 64);
        EXPECT_LT(bytes, 48 * PONTOS);
    }
}

// Records each within the bound whose average is not: two files of nine
// figures each, of other names, and two files whose long phases are not the
// same one. Both ways of averaging refuse them before their grid is made.
TEST(MemoriaDosGraficos, MediaQuePassariaOsPontosDeUmGraficoEhRecusada)
{
    const auto registro = [](const std::string& prefixo, std::vector<std::int64_t> tempos, std::vector<int> fases) {
        std::string texto = arquivo(9, tempos, fases);
        for (int k = 9; k >= 1; --k) {
            const std::string de = "Cliques_f" + std::to_string(k);
            texto.replace(texto.find(de), de.size(), "Cliques_" + prefixo + std::to_string(k));
        }
        auto l = ler_csv_bytes(texto, "/x/s.csv");
        EXPECT_TRUE(l.dados) << static_cast<int>(l.motivo);
        return l.dados.value_or(DadosParticipante{});
    };
    const std::int64_t longo = LIMITE_9 - 10;
    const std::vector<DadosParticipante> outras_figuras{registro("a", {1, longo}, {1, 1}),
                                                        registro("b", {1, longo}, {1, 1})};
    const std::vector<DadosParticipante> outras_fases{registro("a", {1, longo, longo + 2}, {1, 1, 2}),
                                                      registro("a", {1, 3, longo}, {1, 2, 2})};
    const auto dobrar = [](auto fluxo, const std::vector<DadosParticipante>& lista) {
        for (const auto& r : lista) fluxo.adicionar(r);
    };
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"frequencia em fluxo", [&] { dobrar(MediaFrequenciaEmFluxo{}, outras_figuras); }},
        {"frequencia por lista", [&] { (void)analise_frequencia_media(outras_figuras); }},
        {"acumulado por fase em fluxo", [&] { dobrar(MediaAcumuladoPorFaseEmFluxo{}, outras_fases); }},
        {"acumulado por fase por lista", [&] { (void)analise_acumulado_por_fase_media(outras_fases); }},
    };
    for (const auto& [nome, calcular] : casos) {
        SCOPED_TRACE(nome);
        std::size_t bytes = 0;
        EXPECT_THROW(bytes = pico_de(calcular), GraficoGrandeDemais);
        bytes = pico_de([&] {
            try {
                calcular();
            } catch (const GraficoGrandeDemais&) {
            }
        });
        EXPECT_LT(bytes, 40 * PONTOS);
    }
    // Each pair alone is drawn: the bound is the chart's, not the file's.
    EXPECT_NO_THROW((void)analise_frequencia_media({outras_figuras[0], outras_figuras[0]}));
    EXPECT_NO_THROW((void)analise_acumulado_por_fase_media({outras_fases[0], outras_fases[0]}));
}
