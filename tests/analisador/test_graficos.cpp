// Chart builders drawn offscreen: what each chart holds (lines, bars, texts,
// axes) and that it renders. With VA_GRAFICOS_PNG set to a folder, every
// chart is also saved there as PNG for a look.
#include "core/dados.h"
#include "graficos/graficos.h"
#include "graficos/rotulos_fases.h"
#include "registros.h"
#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>

using namespace analisador;
using analisador::graficos::Figura;
using va_teste::registro;

namespace {

// The fixture is read again on each call, so a test can change the copy it gets without touching
// another. Several tests count on its content: three figures, three phases, and enough LAG data
// for a curve.
analisador::core::DadosParticipante sessao()
{
    auto d = analisador::core::parse_csv(vt_teste::pasta_fixtures() / "analisador" / "sessao_acumulada.csv");
    // Without it a test has nothing to draw: it stops there (an exception
    // ends only the test that met it; an empty value used would end them all).
    if (!d) throw std::runtime_error("sessao_acumulada.csv was not read");
    return *d;
}

// A second, shorter participant of the same experiment, and a third without LAG or U.
std::vector<analisador::core::DadosParticipante> lista()
{
    // The second participant is a copy cut to 150 entries in all its series together, since the
    // series are read side by side by index. Cutting just one would leave seconds with a phase but
    // no clicks, or the reverse.
    auto a = sessao();
    auto b = a;
    b.participante = "Bia";
    const std::size_t n = 150;
    b.tempo_s.resize(n);
    b.fases.resize(n);
    b.lag_apresentado.resize(n);
    b.u_imprevisibilidade.resize(n);
    b.pontos.resize(n);
    for (auto& [nome, s] : b.cliques) {
        s.resize(n);
        // Integer arithmetic: 5 clicks become 7. A larger count never maps below a smaller one, so
        // a running count still never falls, yet the second participant's values differ from the
        // first's and a mean of the two is not simply either of them.
        for (auto& v : s) v = v * 3 / 2;
    }
    auto c = a;
    c.participante = "Caio";
    // The series keep their full length and hold empty values: "no LAG" here means a nullopt for
    // each second, not a vector of size zero.
    c.lag_apresentado.assign(c.tempo_s.size(), std::nullopt);
    c.u_imprevisibilidade.assign(c.tempo_s.size(), std::nullopt);
    // Tests use these positions: 0 is the complete session, 1 the shorter one, 2 the one without
    // LAG or U.
    return {a, b, c};
}

// Walks the items of the figure and keeps the text ones, since qobject_cast gives null for lines,
// boxes and other items. Visibility is not looked at, so a hidden text is listed too.
std::vector<std::string> textos(Figura* fig)
{
    std::vector<std::string> r;
    for (int i = 0; i < fig->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(fig->item(i))) r.push_back(t->text().toStdString());
    return r;
}

// Compares the whole text of an item, not a part of it. A caption written as two text items must
// therefore be looked up line by line.
bool tem_texto(Figura* fig, const std::string& s)
{
    const auto t = textos(fig);
    return std::find(t.begin(), t.end(), s) != t.end();
}

// Each test gets a fresh object and so an empty figure, but within a test the charts are drawn one
// after another into the same one. The counts checked after a second chart hold only if its
// builder removed what the first one left.
class Graficos : public ::testing::Test {
protected:
    void SetUp() override { fig_.resize(1200, 800); }

    // Renders the chart and keeps it as PNG when asked to.
    void olhar(const std::string& nome)
    {
        // These ASSERTs return from olhar alone: the test is marked as failed but goes on with its
        // next line. They also set a precondition: call olhar with the figure still at the
        // 1200x800 of SetUp, and use olhar_tamanho after a resize.
        const QImage img = analisador::graficos::imagem_da_figura(&fig_);
        ASSERT_EQ(img.width(), 1200);
        ASSERT_EQ(img.height(), 800);
        // The error that the export may return is not looked at, so a folder that cannot be
        // written does not fail the test.
        if (const char* pasta = std::getenv("VA_GRAFICOS_PNG"))
            analisador::graficos::exportar_figura(&fig_, std::filesystem::path(pasta) / (nome + ".png"), 100);
    }

    // The same at the figure's current size.
    void olhar_tamanho(const std::string& nome)
    {
        if (const char* pasta = std::getenv("VA_GRAFICOS_PNG"))
            analisador::graficos::exportar_figura(&fig_, std::filesystem::path(pasta) / (nome + ".png"), 100);
    }

    Figura fig_;
};

TEST_F(Graficos, FrequenciaIndividualEMedia)
{
    const auto d = sessao();
    EXPECT_EQ(analisador::graficos::gerar_grafico_individual(d, &fig_), &fig_);
    ASSERT_EQ(fig_.graphCount(), 3);
    EXPECT_EQ(fig_.graph(0)->pen().color(), QColor(QStringLiteral("#1f77b4")));
    EXPECT_TRUE(tem_texto(&fig_, "Fase 1"));
    EXPECT_TRUE(tem_texto(&fig_, "EXT"));
    EXPECT_TRUE(tem_texto(&fig_, "ref. cond."));
    EXPECT_TRUE(
        tem_texto(&fig_, "em 3 figuras diferentes, em 3 fases, passando pelos esquemas de reforços CRF, FR e EXT."));
    // Rectangle 0 is the root one and the chart's own axes come at index 1. The ASSERT has to come
    // first: axisRect() returns null for an index out of range, and using it would crash the whole
    // run instead of failing this test.
    ASSERT_GT(fig_.axisRectCount(), 1);
    EXPECT_EQ(fig_.axisRect(1)->axis(QCPAxis::atLeft)->range().lower, 0.0);
    olhar("01_frequencia_individual");

    analisador::graficos::gerar_grafico_individual(d, &fig_, "absoluta", "monocromatico");
    ASSERT_GT(fig_.graphCount(), 1);
    EXPECT_EQ(fig_.graph(1)->scatterStyle().shape(), QCPScatterStyle::ssCustom);
    // scatterSkip is the number of points left out after each one marked. The division is between
    // integers: 210 / 12 is 17, less 1 is 16, so every 17th point carries a marker.
    EXPECT_EQ(fig_.graph(1)->scatterSkip(), 210 / 12 - 1);
    EXPECT_EQ(fig_.graph(0)->pen().color(), QColor(QStringLiteral("#777777")));
    olhar("02_frequencia_individual_absoluta_mono");

    analisador::graficos::gerar_grafico_media(lista(), &fig_, "acumulada", "deuteranopia");
    ASSERT_EQ(fig_.graphCount(), 3);
    EXPECT_EQ(fig_.graph(0)->pen().color(), QColor(QStringLiteral("#ffc400")));
    EXPECT_TRUE(tem_texto(
        &fig_, "Figura 1: Frequência acumulada de respostas, média de 3 participantes (Teste, com vírgula),"));
    olhar("03_frequencia_media_deuteranopia");
}

TEST_F(Graficos, LagIndividualMediaEMensagem)
{
    auto l = lista();
    analisador::graficos::gerar_grafico_lag_individual(l[0], &fig_);
    EXPECT_EQ(fig_.graphCount(), 1);
    olhar("04_lag_individual");
    // The participant without LAG gets a message in place of a curve, and the graph of the chart
    // drawn just before has to be gone.
    analisador::graficos::gerar_grafico_lag_individual(l[2], &fig_);
    EXPECT_EQ(fig_.graphCount(), 0);
    EXPECT_TRUE(tem_texto(&fig_, "Este CSV não contém dados de LAG apresentado."));
    olhar("05_lag_individual_sem_lag");
    analisador::graficos::gerar_grafico_lag_media(l, &fig_);
    ASSERT_GT(fig_.graphCount(), 0);
    // Two different counts on one chart: the curve's name counts the participants that have LAG (2
    // of the 3), while the subject line below the axes counts everyone in the list (3).
    EXPECT_EQ(fig_.graph(0)->name(), QStringLiteral("Média LAG (N=2)"));
    EXPECT_TRUE(
        tem_texto(&fig_, "Eixo X: Tempo (minutos)  |  Sujeito: Média (N=3)  |  Experimento: Teste, com vírgula"));
    olhar("06_lag_media");
}

TEST_F(Graficos, UIndividualMediaEAlerta)
{
    auto l = lista();
    analisador::graficos::gerar_grafico_u_individual(l[0], &fig_);
    EXPECT_EQ(fig_.graphCount(), 1);
    // The warning and the curve are shown together: too few responses add the box but do not
    // remove the graph counted above.
    EXPECT_TRUE(tem_texto(&fig_, "⚠  Respostas insuficientes para cálculo do U (mínimo: 20 respostas para 3 figuras)"));
    ASSERT_GT(fig_.axisRectCount(), 1);
    EXPECT_DOUBLE_EQ(fig_.axisRect(1)->axis(QCPAxis::atLeft)->range().lower, -0.02);
    olhar("07_u_individual");
    // One figure with two clicks over two seconds: no curve at all, just the message. It is looked
    // up as two strings because its lines are separate text items. The minimum quoted stays at 20
    // responses though there is one figure instead of three.
    const auto uma = registro({1, 1}, {{"A", {1, 2}}});
    analisador::graficos::gerar_grafico_u_individual(uma, &fig_);
    EXPECT_EQ(fig_.graphCount(), 0);
    EXPECT_TRUE(tem_texto(&fig_, "Respostas insuficientes para calcular U"));
    EXPECT_TRUE(tem_texto(&fig_, "neste experimento."));
    EXPECT_TRUE(tem_texto(&fig_, "⚠  Respostas insuficientes para cálculo do U (mínimo: 20 respostas para 1 figuras)"));
    olhar("08_u_individual_sem_u");
    analisador::graficos::gerar_grafico_u_media(l, &fig_);
    ASSERT_GT(fig_.graphCount(), 0);
    // Unlike the LAG mean, this name counts all three participants, even the one whose
    // u_imprevisibilidade holds nothing but empty values.
    EXPECT_EQ(fig_.graph(0)->name(), QStringLiteral("Média U (N=3)"));
    olhar("09_u_media");
}

TEST_F(Graficos, DistribuicaoComHachurasNoMonocromatico)
{
    auto l = lista();
    analisador::graficos::gerar_grafico_distribuicao_individual(l[0], &fig_);
    EXPECT_EQ(fig_.plottableCount(), 3);
    EXPECT_TRUE(tem_texto(&fig_, "Distribuição de respostas por fase — Ana"));
    olhar("10_distribuicao_individual");
    analisador::graficos::gerar_grafico_distribuicao_media(l, &fig_, "monocromatico");
    // The cast gives null both for a missing plottable and for one that is not a bar series, so
    // the ASSERT covers the two cases. A brush has a texture only when it was made from an image,
    // so a plain coloured brush fails the check that follows.
    auto* barras = qobject_cast<QCPBars*>(fig_.plottable(1));
    ASSERT_TRUE(barras);
    EXPECT_FALSE(barras->brush().texture().isNull());  // hatched
    EXPECT_TRUE(tem_texto(&fig_, "Distribuição média por fase (N=3) — Teste, com vírgula"));
    olhar("11_distribuicao_media_mono");
}

TEST_F(Graficos, TransicoesIndividualMediaEErro)
{
    auto l = lista();
    analisador::graficos::gerar_grafico_transicoes_individual(l[0], &fig_);
    ASSERT_EQ(fig_.plottableCount(), 1);
    EXPECT_TRUE(qobject_cast<QCPColorMap*>(fig_.plottable(0)));
    EXPECT_TRUE(tem_texto(&fig_, "Matriz de transições — Ana"));
    olhar("12_transicoes_individual");
    // The last argument picks the phase, which then shows in the title. Without it, as in the call
    // that must throw below, the title part "Fase 2" is not asked for.
    analisador::graficos::gerar_grafico_transicoes_media(l, &fig_, 2);
    EXPECT_TRUE(tem_texto(&fig_, "Matriz de transições média (N=3) — Fase 2 — Teste, com vírgula"));
    olhar("13_transicoes_media_fase2");
    // A participant with a single figure, next to others with three, makes the mean matrix throw.
    // This goes last because it changes the list the earlier calls use.
    l.push_back(registro({1}, {{"A", {1}}}));
    EXPECT_THROW(analisador::graficos::gerar_grafico_transicoes_media(l, &fig_), std::runtime_error);
}

TEST_F(Graficos, AcumuladoPorFaseGradeDeSubplots)
{
    auto l = lista();
    analisador::graficos::gerar_grafico_acumulado_por_fase_individual(l[0], &fig_, "tritanopia");
    EXPECT_EQ(fig_.axisRectCount(), 4);  // the root and one per phase
    EXPECT_TRUE(tem_texto(&fig_, "Frequência acumulada por fase — Ana"));
    olhar("14_acumulado_por_fase_individual");
    analisador::graficos::gerar_grafico_acumulado_por_fase_media(l, &fig_, "monocromatico");
    olhar("15_acumulado_por_fase_media_mono");

    // Four phases: two rows of three, the last two cells not made.
    const auto quatro = registro({1, 2, 3, 4}, {{"A", {1, 2, 3, 4}}});
    analisador::graficos::gerar_grafico_acumulado_por_fase_individual(quatro, &fig_);
    // The root and one rectangle for each of the four phases make 5. Had the two spare cells of
    // the 2 by 3 grid been made as well, there would be 7.
    EXPECT_EQ(fig_.axisRectCount(), 5);
    olhar("16_acumulado_por_fase_quatro_fases");
}

TEST_F(Graficos, UPorFaseLagUETaxaU)
{
    auto l = lista();
    analisador::graficos::gerar_grafico_u_por_fase_individual(l[0], &fig_);
    EXPECT_TRUE(tem_texto(&fig_, "U por fase — Ana"));
    EXPECT_TRUE(tem_texto(&fig_,
                          "Eixo X: Fases  |  Sujeito: Ana  |  Experimento: Teste, com vírgula  |  U=0: estereotipia "
                          "total  |  U=1: variabilidade máxima"));
    olhar("17_u_por_fase_individual");
    analisador::graficos::gerar_grafico_u_por_fase_media(l, &fig_);
    ASSERT_GT(fig_.graphCount(), 0);
    EXPECT_EQ(fig_.graph(0)->name(), QStringLiteral("Média U (N=3)"));
    olhar("18_u_por_fase_media");

    analisador::graficos::gerar_grafico_lag_u_individual(l[0], &fig_);
    ASSERT_EQ(fig_.graphCount(), 2);
    // Graph 0 is LAG and graph 1 is U. U is read against the right axis because the two series
    // share the time axis but not their scale.
    EXPECT_EQ(fig_.graph(1)->valueAxis()->axisType(), QCPAxis::atRight);
    EXPECT_TRUE(tem_texto(&fig_, "LAG × U — Ana"));
    olhar("19_lag_u_individual");
    analisador::graficos::gerar_grafico_lag_u_media(l, &fig_);
    ASSERT_GT(fig_.graphCount(), 0);
    EXPECT_EQ(fig_.graph(0)->name(), QStringLiteral("LAG médio"));
    olhar("20_lag_u_media");

    analisador::graficos::gerar_grafico_taxa_u_individual(l[0], &fig_);
    EXPECT_EQ(fig_.graphCount(), 2);
    EXPECT_TRUE(tem_texto(&fig_, "Taxa de reforços × U por fase — Ana"));
    ASSERT_GT(fig_.axisRectCount(), 1);
    EXPECT_DOUBLE_EQ(fig_.axisRect(1)->axis(QCPAxis::atBottom)->range().upper, 2.5);
    olhar("21_taxa_u_individual");
    analisador::graficos::gerar_grafico_taxa_u_media(l, &fig_);
    EXPECT_TRUE(tem_texto(&fig_, "Taxa de reforços × U — Média (N=3) — Teste, com vírgula"));
    olhar("22_taxa_u_media");
}

TEST_F(Graficos, EixosNasFracoesDaFiguraEMargensAjustaveis)
{
    // Building the chart does not place the axes: rect() has its final value only after the layout
    // has run, which the drawing on the next line does. The same pair of steps is repeated below
    // before each rect() is read.
    analisador::graficos::gerar_grafico_individual(sessao(), &fig_);
    (void)analisador::graficos::imagem_da_figura(&fig_);
    ASSERT_GT(fig_.axisRectCount(), 1);
    const QRect r = fig_.axisRect(1)->rect();
    EXPECT_NEAR(r.left(), 0.1 * 1200, 1);
    // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1: the
    // edge is expected at 0.97 * 1200 = 1164. The tolerance of 1 covers rounding to whole pixels.
    EXPECT_NEAR(r.right() + 1, 0.97 * 1200, 1);
    // The fractions count from the bottom of the figure and pixels from the top, so they are
    // turned round: a top of 0.97 is pixel 0.03 * 800 = 24, and a bottom of 0.25 is pixel 0.75 *
    // 800 = 600.
    EXPECT_NEAR(r.top(), (1 - 0.97) * 800, 1);
    EXPECT_NEAR(r.bottom() + 1, (1 - 0.25) * 800, 1);

    // Margins are changed by reading the current set, altering one value and giving the whole set
    // back, so the other sides keep theirs. The left edge then moves from pixel 120 to 0.2 * 1200
    // = 240.
    auto p = analisador::graficos::parametros_subplot(&fig_);
    EXPECT_DOUBLE_EQ(p.bottom, 0.25);
    p.left = 0.2;
    analisador::graficos::ajustar_subplots(&fig_, p);
    (void)analisador::graficos::imagem_da_figura(&fig_);
    ASSERT_GT(fig_.axisRectCount(), 1);
    EXPECT_NEAR(fig_.axisRect(1)->rect().left(), 0.2 * 1200, 1);

    // Per-phase grid: cells of equal size with a gap of 0.45 cell heights between rows.
    const auto quatro = registro({1, 2, 3, 4}, {{"A", {1, 2, 3, 4}}});
    analisador::graficos::gerar_grafico_acumulado_por_fase_individual(quatro, &fig_);
    (void)analisador::graficos::imagem_da_figura(&fig_);
    ASSERT_GT(fig_.axisRectCount(), 4);
    const QRect a = fig_.axisRect(1)->rect();
    // With three cells to a row, the fourth phase opens the second row, right below the first
    // phase: same left edge, same height.
    const QRect d = fig_.axisRect(4)->rect();
    EXPECT_EQ(a.left(), d.left());
    EXPECT_NEAR(a.height(), d.height(), 1);
    // bottom() is the last pixel inside the upper cell, so the - 1 leaves just the empty rows
    // between the two. Cells 200 pixels high would have a gap of 90. The tolerance is 2 because
    // both edges and the height are rounded.
    EXPECT_NEAR(d.top() - a.bottom() - 1, 0.45 * a.height(), 2);
}

// Whether a text item was written in figure coordinates (the titles and
// captions below the axes), directly or through the anchor of its lines.
bool texto_da_figura(QCPItemText* t)
{
    if (t->position->type() == QCPItemPosition::ptViewportRatio) return true;
    // The lines of a caption may hang from the position of another line, and then their own type
    // is not the viewport one. Only the direct parent is looked at, not a longer chain. With no
    // parent, or one that is an anchor but not a position, the cast gives null and the answer is
    // false.
    const auto* pai = dynamic_cast<const QCPItemPosition*>(t->position->parentAnchor());
    return pai && pai->type() == QCPItemPosition::ptViewportRatio;
}

// Overlaps after drawing: texts cut by the figure's edge, figure texts whose
// boxes meet, points (every second pixel) of a figure text's box where an
// axis has its line, ticks, tick labels or label, and legends over a phase
// label or a note box shown on the same axes.
int sobreposicoes(Figura* fig)
{
    (void)analisador::graficos::imagem_da_figura(fig);  // lays out and draws: the axes know where their parts are
    int n = 0;
    std::vector<QRectF> caixas;
    std::vector<QRectF> rotulos_nos_eixos;
    for (int i = 0; i < fig->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(fig->item(i))) {
            // The corners come from the item's anchors, which follow the box measured when the
            // text was last drawn. Read before the drawing above, they would describe an older
            // layout or none.
            const QRectF caixa(t->topLeft->pixelPosition(), t->bottomRight->pixelPosition());
            n += QRectF(fig->rect()).contains(caixa) ? 0 : 1;
            if (texto_da_figura(t)) caixas.push_back(caixa);
            // Kept apart from the figure's texts, as these are compared with the legends and not
            // with each other. The box is normalized because the two corners of a turned text need
            // not lie in top-left, bottom-right order, and intersects() is easier to trust with a
            // positive size.
            if (t->visible() && (analisador::graficos::eh_rotulo_de_fase(t) || analisador::graficos::eh_alerta(t)))
                rotulos_nos_eixos.push_back(caixa.normalized());
        }
    for (auto* ax : fig->axisRects())
        for (int i = 0; i < ax->insetLayout()->elementCount(); ++i)
            if (auto* leg = qobject_cast<QCPLegend*>(ax->insetLayout()->elementAt(i)); leg && leg->visible())
                for (const QRectF& r : rotulos_nos_eixos) n += QRectF(leg->outerRect()).intersects(r) ? 1 : 0;
    std::vector<QCPAxis*> eixos;
    for (auto* ax : fig->axisRects())
        for (auto* eixo : ax->axes())
            if (eixo->visible()) eixos.push_back(eixo);
    // Starting b after a compares each pair once and never a box with itself.
    for (std::size_t a = 0; a < caixas.size(); ++a) {
        for (std::size_t b = a + 1; b < caixas.size(); ++b) n += caixas[a].intersects(caixas[b]) ? 1 : 0;
        // The box is sampled on a 2 pixel grid with both edges included, so a single overlap can
        // count many times: a box 20 wide and 10 high lying on an axis label adds 11 * 6 = 66. The
        // total is therefore not a number of faults, and only zero has a meaning for the caller.
        const QRectF& c = caixas[a];
        for (double y = c.top(); y <= c.bottom(); y += 2)
            for (double x = c.left(); x <= c.right(); x += 2)
                for (auto* eixo : eixos) n += eixo->getPartAt(QPointF(x, y)) != QCPAxis::spNone ? 1 : 0;
    }
    return n;
}

TEST_F(Graficos, TitulosLegendasERotulosDosEixosNaoSeSobrepoem)
{
    const auto l = lista();
    const auto& d = l[0];
    using Desenhar = std::function<void(Figura*)>;
    // The lambdas hold references to l and d, and d is itself an element of l, so the list must
    // not change while this table is in use.
    const std::vector<std::pair<const char*, Desenhar>> graficos_ = {
        {"frequencia", [&](Figura* f) { analisador::graficos::gerar_grafico_individual(d, f); }},
        {"frequencia media", [&](Figura* f) { analisador::graficos::gerar_grafico_media(l, f); }},
        {"lag", [&](Figura* f) { analisador::graficos::gerar_grafico_lag_individual(d, f); }},
        {"lag media", [&](Figura* f) { analisador::graficos::gerar_grafico_lag_media(l, f); }},
        {"u", [&](Figura* f) { analisador::graficos::gerar_grafico_u_individual(d, f); }},
        {"u media", [&](Figura* f) { analisador::graficos::gerar_grafico_u_media(l, f); }},
        {"distribuicao", [&](Figura* f) { analisador::graficos::gerar_grafico_distribuicao_individual(d, f); }},
        {"distribuicao media", [&](Figura* f) { analisador::graficos::gerar_grafico_distribuicao_media(l, f); }},
        {"transicoes", [&](Figura* f) { analisador::graficos::gerar_grafico_transicoes_individual(d, f); }},
        {"transicoes media",
         [&](Figura* f) {
             analisador::graficos::gerar_grafico_transicoes_media({l[0], l[1]}, f);
         }},
        {"acumulado por fase",
         [&](Figura* f) { analisador::graficos::gerar_grafico_acumulado_por_fase_individual(d, f); }},
        {"acumulado por fase media",
         [&](Figura* f) { analisador::graficos::gerar_grafico_acumulado_por_fase_media(l, f); }},
        {"u por fase", [&](Figura* f) { analisador::graficos::gerar_grafico_u_por_fase_individual(d, f); }},
        {"u por fase media", [&](Figura* f) { analisador::graficos::gerar_grafico_u_por_fase_media(l, f); }},
        {"lag u", [&](Figura* f) { analisador::graficos::gerar_grafico_lag_u_individual(d, f); }},
        {"lag u media", [&](Figura* f) { analisador::graficos::gerar_grafico_lag_u_media(l, f); }},
        {"taxa u", [&](Figura* f) { analisador::graficos::gerar_grafico_taxa_u_individual(d, f); }},
        {"taxa u media", [&](Figura* f) { analisador::graficos::gerar_grafico_taxa_u_media(l, f); }},
    };
    // The chart area the window gives at 1366x768 and at 1920x1080, and a roomy figure.
    for (const QSize tamanho : {QSize(1028, 702), QSize(1582, 1014), QSize(1200, 800)}) {
        fig_.resize(tamanho);
        for (const auto& [nome, desenhar] : graficos_) {
            // All charts go through the one figure in turn, so anything left behind by the
            // previous chart would show up as an overlap in the next. EXPECT lets the remaining
            // charts and sizes be checked after a failure.
            desenhar(&fig_);
            EXPECT_EQ(sobreposicoes(&fig_), 0) << nome << " at " << tamanho.width() << "x" << tamanho.height();
        }
    }
    // Where there is room, the axes keep their fractions of the figure.
    fig_.resize(1200, 800);
    // Moving the axes out of the way would also pass the overlap check, so this holds them in
    // place where nothing forces them to move: their bottom stays at 0.75 * 800 = 600.
    analisador::graficos::gerar_grafico_lag_individual(d, &fig_);
    (void)analisador::graficos::imagem_da_figura(&fig_);
    ASSERT_GT(fig_.axisRectCount(), 1);
    EXPECT_NEAR(fig_.axisRect(1)->rect().bottom() + 1, (1 - 0.25) * 800, 1);
}

namespace {

// The participant's figures under other names, the clicks kept.
analisador::core::DadosParticipante com_nomes(analisador::core::DadosParticipante d,
                                              const std::vector<std::string>& nomes)
{
    // The clicks go to a new map instead of being renamed in place: swapping the names "A" and "B"
    // in the same map would overwrite one series before it was read.
    std::map<std::string, std::vector<std::int64_t>> cliques;
    // Give one different name for each figure. A figure past the end of the list keeps its name
    // but its clicks are not carried to the new map, and a repeated name keeps only the clicks of
    // the last figure that has it.
    for (std::size_t i = 0; i < d.figuras.size() && i < nomes.size(); ++i) {
        cliques[nomes[i]] = d.cliques[d.figuras[i]];
        d.figuras[i] = nomes[i];
    }
    d.cliques = cliques;
    return d;
}

// True when some pixel of column `x`, rows y0 to y1, is not the background.
bool coluna_tem_tinta(const QImage& img, int x, int y0, int y1)
{
    // The background colour is read from the middle of the top row, so the chart must have nothing
    // drawn at that point. The comparison is exact: even a faint smoothed edge counts as ink. Rows
    // outside the image are clamped, but the column must be a valid one.
    const QRgb fundo = img.pixel(img.width() / 2, 0);
    for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
        if (img.pixel(x, y) != fundo) return true;
    return false;
}

}  // namespace

// A value with nothing to join it to (a file whose only row is at second
// 500, a U between ticks without one) is still drawn: at its place in the
// axes there is ink of its line's colour, on every chart that draws lines.
TEST_F(Graficos, ValorSemVizinhoEhDesenhadoOndeEsta)
{
    fig_.resize(1028, 702);
    // One row only: phase 2, at second 500. The LAG and U series are then replaced by lists of one
    // entry, to match that single row.
    auto um = registro({2}, {{"A", {3}}, {"B", {1}}}, {500});
    um.lag_apresentado = {2};
    um.u_imprevisibilidade = {0.5};
    auto u_solto = registro({1, 1, 1, 1, 1}, {{"A", {1, 2, 3, 4, 5}}});
    // U exists at the third second alone, with empty values on both sides, while LAG and the
    // clicks are complete. It covers a lone value in the middle of a session, where the other
    // record covers a lone row.
    u_solto.u_imprevisibilidade = {std::nullopt, std::nullopt, 0.4, std::nullopt, std::nullopt};
    u_solto.lag_apresentado = {1, 1, 1, 1, 1};
    using Desenhar = std::function<void(Figura*)>;
    const std::vector<std::pair<const char*, Desenhar>> casos = {
        {"frequencia", [&](Figura* f) { graficos::gerar_grafico_individual(um, f); }},
        {"frequencia absoluta", [&](Figura* f) { graficos::gerar_grafico_individual(um, f, "absoluta"); }},
        {"lag", [&](Figura* f) { graficos::gerar_grafico_lag_individual(um, f); }},
        {"u", [&](Figura* f) { graficos::gerar_grafico_u_individual(um, f); }},
        {"lag u", [&](Figura* f) { graficos::gerar_grafico_lag_u_individual(um, f); }},
        {"u entre ticks sem u", [&](Figura* f) { graficos::gerar_grafico_u_individual(u_solto, f); }},
    };
    for (const auto& [nome, desenhar] : casos) {
        SCOPED_TRACE(nome);
        desenhar(&fig_);
        const QImage img = graficos::imagem_da_figura(&fig_).convertToFormat(QImage::Format_RGB32);
        int vistos = 0;
        for (int i = 0; i < fig_.graphCount(); ++i) {
            QCPGraph* g = fig_.graph(i);
            // Graphs that draw a marker show a lone value by themselves, and graphs without a pen
            // have no line colour to look for, so both are passed over.
            if (g->scatterStyle().shape() != QCPScatterStyle::ssNone || g->pen().style() == Qt::NoPen) continue;
            const QColor c = g->pen().color();
            const auto* dados = g->data().data();
            for (auto it = dados->constBegin(); it != dados->constEnd(); ++it) {
                // Only a value without a neighbour: a line through the others shows them.
                const bool antes = it != dados->constBegin() && !std::isnan((it - 1)->value);
                // A NaN breaks the line, so it counts as no neighbour, just like the start or end
                // of the data. For values NaN, 0.4, NaN the middle one is checked; for 0.3, 0.4,
                // NaN none is, since a segment joins the first two.
                const bool depois = it + 1 != dados->constEnd() && !std::isnan((it + 1)->value);
                if (std::isnan(it->value) || antes || depois) continue;
                const QPointF p = g->coordsToPixels(it->key, it->value);
                // The image has the figure's own size, so the pixel position given by the axes can
                // be used in it directly. The ASSERT also keeps the reads below within the
                // picture, as the axes lie inside the figure.
                ASSERT_TRUE(g->keyAxis()->axisRect()->rect().contains(p.toPoint())) << p.x() << "," << p.y();
                // The nearest pixels (a line's edge smoothed between two rows).
                int perto = 1000;
                // Takes the best match among the 3 by 3 pixels around the point, as the sum of the
                // three channel differences. For a line of (31, 119, 180), a pixel of (40, 125,
                // 190) scores 9 + 6 + 10 = 25 and passes the limit of 40. The start value of 1000
                // is above the largest possible sum, 765.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QRgb px = img.pixel(p.toPoint() + QPoint(dx, dy));
                        perto = std::min(perto, std::abs(qRed(px) - c.red()) + std::abs(qGreen(px) - c.green()) +
                                                    std::abs(qBlue(px) - c.blue()));
                    }
                EXPECT_LE(perto, 40) << g->name().toStdString() << " at " << p.x() << "," << p.y();
                ++vistos;
            }
        }
        // Without this a chart whose graphs were all skipped, or that had no lone value, would
        // pass with nothing checked.
        EXPECT_GT(vistos, 0);
    }
}

// Figure names keep their underscores in the legend: names made of
// underscores alone still leave ink where the legend writes them.
TEST_F(Graficos, LegendaMostraOSublinhadoDosNomes)
{
    fig_.resize(1028, 702);
    const auto d = sessao();
    std::vector<std::string> nomes;
    // Lengths 4, 5, 6 and so on keep the names distinct, as they become keys of the clicks map.
    // With no other character in them, any ink in the text area can only come from underscores.
    for (std::size_t i = 0; i < d.figuras.size(); ++i) nomes.push_back(std::string(4 + i, '_'));
    analisador::graficos::gerar_grafico_individual(com_nomes(d, nomes), &fig_);
    const QImage img = analisador::graficos::imagem_da_figura(&fig_).convertToFormat(QImage::Format_RGB32);
    if (const char* pasta = std::getenv("VA_GRAFICOS_PNG"))
        img.save(QString::fromLocal8Bit(pasta) + QStringLiteral("/legenda_sublinhados.png"));
    QCPLegend* leg = nullptr;
    // Both loops stop at the first legend found, in whichever rectangle holds it. The cast gives
    // null for other inset elements, so the search goes on past them.
    for (int i = 0; i < fig_.axisRectCount() && !leg; ++i)
        for (int k = 0; k < fig_.axisRect(i)->insetLayout()->elementCount() && !leg; ++k)
            leg = qobject_cast<QCPLegend*>(fig_.axisRect(i)->insetLayout()->elementAt(k));
    ASSERT_NE(leg, nullptr);
    ASSERT_EQ(leg->itemCount(), static_cast<int>(nomes.size()));
    for (int k = 0; k < leg->itemCount(); ++k) {
        // The icon and its padding are cut off the left of the entry; otherwise the line sample
        // drawn there would count as ink and hide a missing name.
        const QRect r = leg->item(k)->outerRect().adjusted(leg->iconSize().width() + leg->iconTextPadding(), 0, 0, 0);
        // The top right corner of the entry serves as background, so it must be free of text. Grey
        // levels must differ by more than 40, which leaves out small shade differences.
        const int fundo = qGray(img.pixel(r.right(), r.top()));
        int tinta = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) tinta += std::abs(qGray(img.pixel(x, y)) - fundo) > 40 ? 1 : 0;
        EXPECT_GT(tinta, 0) << "no underscore drawn for entry " << k;
    }
}

// Texts that do not fit are kept inside the figure: a caption of two lines
// wider than the chart at the small window, and the names and "← De" label of
// a transition map with long figure names.
TEST_F(Graficos, LegendasLongasENomesLongosNaoSaemDaFigura)
{
    fig_.resize(1028, 702);
    auto d = sessao();
    d.participante = std::string(120, 'P');
    analisador::graficos::gerar_grafico_individual(d, &fig_);
    QImage img = analisador::graficos::imagem_da_figura(&fig_);
    // The rows from three quarters of the height down are those below the axes: 702 * 0.75 is
    // 526.5, cut to 526. Limiting the check to them keeps the ink of the axes area out of it.
    const int base = static_cast<int>(img.height() * 0.75);
    EXPECT_FALSE(coluna_tem_tinta(img, 0, base, img.height() - 1)) << "caption cut at the left";
    EXPECT_FALSE(coluna_tem_tinta(img, img.width() - 1, base, img.height() - 1)) << "caption cut at the right";
    // Stays at -1 when no first caption line is found. QFont::pixelSize() also gives -1 for a font
    // sized in points, so the ASSERT below stops the test in both cases before sizes are compared.
    int tamanho = -1;
    for (int i = 0; i < fig_.itemCount(); ++i) {
        auto* t = qobject_cast<QCPItemText*>(fig_.item(i));
        if (t && t->text().startsWith(QStringLiteral("Figura 1: "))) tamanho = t->font().pixelSize();
    }
    ASSERT_GT(tamanho, 0);
    for (int i = 0; i < fig_.itemCount(); ++i) {
        auto* t = qobject_cast<QCPItemText*>(fig_.item(i));
        if (t && t->text().startsWith(QStringLiteral("em "))) {
            EXPECT_EQ(t->font().pixelSize(), tamanho) << "the caption's lines in one size";
        }
    }

    std::vector<std::string> longos;
    for (std::size_t i = 0; i < d.figuras.size(); ++i)
        longos.push_back("quadrado_vermelho_escuro_numero_" + std::to_string(i));
    for (const QSize tamanho_fig : {QSize(1028, 702), QSize(1582, 1014)}) {
        fig_.resize(tamanho_fig);
        analisador::graficos::gerar_grafico_transicoes_individual(com_nomes(d, longos), &fig_);
        img = analisador::graficos::imagem_da_figura(&fig_);
        // Here the whole height is checked, because the row names and the label of the axis stand
        // to the left of the map and not below it.
        EXPECT_FALSE(coluna_tem_tinta(img, 0, 0, img.height() - 1))
            << "cut at the left edge at " << tamanho_fig.width();
        if (const char* pasta = std::getenv("VA_GRAFICOS_PNG"))
            img.save(QString::fromLocal8Bit(pasta) +
                     QStringLiteral("/transicoes_nomes_longos_%1.png").arg(tamanho_fig.width()));
    }
}

TEST_F(Graficos, ExportaRecortadoEmPngPdfESvg)
{
    analisador::graficos::gerar_grafico_individual(sessao(), &fig_);
    const auto pasta = vt_teste::nova_pasta("export");
    for (const char* nome : {"g.png", "g.pdf", "g.svg"}) {
        // An empty optional means the file was written; otherwise it holds the error text.
        ASSERT_EQ(analisador::graficos::exportar_figura(&fig_, pasta / nome), std::nullopt) << nome;
        EXPECT_GT(std::filesystem::file_size(pasta / nome), 1000u) << nome;
    }
    const QImage png(QString::fromStdString((pasta / "g.png").string()));
    // The default export is at 150 dpi, where 1200 pixels at 100 dpi become 1800. Cropping can
    // only take away from that, and the lower limit of 1500 makes sure it does not cut into the
    // chart.
    EXPECT_LE(png.width(), 1800);
    EXPECT_GT(png.width(), 1500);
    // PNG stores its resolution as whole dots per metre: 150 / 0.0254 is about 5905.5, hence the
    // tolerance of 1.
    EXPECT_NEAR(png.dotsPerMeterX(), 150 / 0.0254, 1);
}

TEST_F(Graficos, ExportaAFiguraInteiraOuDizPorQueNaoGravou)
{
    analisador::graficos::gerar_grafico_individual(sessao(), &fig_);
    const auto pasta = vt_teste::nova_pasta("export");
    // Uncropped at 100 dpi: the figure's own size; no extension means PNG.
    ASSERT_EQ(analisador::graficos::exportar_figura(&fig_, pasta / "inteira", 100, false), std::nullopt);
    const QImage lida(QString::fromStdString((pasta / "inteira").string()), "PNG");
    EXPECT_EQ(lida.size(), fig_.size());
    // The file holds exactly the pixels drawn on screen.
    EXPECT_TRUE(lida.convertToFormat(QImage::Format_RGB32) ==
                analisador::graficos::imagem_da_figura(&fig_).convertToFormat(QImage::Format_RGB32));

    // An extension that is not supported is refused with a message that names it, and no file is
    // left behind. The two calls at the end expect an error too: a folder that does not exist is
    // not created, and a null figure is reported instead of used.
    const auto erro = analisador::graficos::exportar_figura(&fig_, pasta / "g.bmp");
    ASSERT_TRUE(erro);
    EXPECT_NE(erro->find("bmp"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pasta / "g.bmp"));
    EXPECT_TRUE(analisador::graficos::exportar_figura(&fig_, pasta / "sem-pasta" / "g.png"));
    EXPECT_TRUE(analisador::graficos::exportar_figura(nullptr, pasta / "g.png"));
}

// Drawings and encodes reuse their memory: a picture already handed out
// never changes under its holder, and a chart exported again is the same file.
// Phase labels: a block that would run into the one before it goes to a
// second row, one that fits in neither row is left out.
TEST(RotulosDeFases, FileirasDosBlocos)
{
    using analisador::graficos::Extensao;
    const struct {
        // Each case gives the start and end of the blocks, left to right, and the row expected for
        // each: 0 for the first row, 1 for the second, -1 for left out.
        const char* caso;
        std::vector<Extensao> blocos;
        std::vector<int> fileiras;
    } casos[] = {
        {"todos cabem", {{0, 10}, {12, 20}, {30, 40}}, {0, 0, 0}},
        {"um encosta no anterior", {{0, 10}, {10.5, 20}, {22, 30}}, {0, 1, 0}},
        {"tres em cima um do outro", {{0, 10}, {2, 12}, {4, 14}, {40, 50}}, {0, 1, -1, 0}},
        {"depois de um deixado de fora as duas voltam",
         {{0, 10}, {5, 15}, {9, 19}, {16, 26}, {20, 30}},
         {0, 1, -1, 0, 1}},
        {"nenhum", {}, {}},
    };
    // The 1.0 is the gap required after the previous block of a row. After {0, 10}, a block at
    // 10.5 is too close and goes to row 1, while one at 12 stays in row 0. A block left out takes
    // no room: after {0, 10}, {5, 15} and the dropped {9, 19}, the block at 16 still fits in row
    // 0.
    for (const auto& c : casos)
        EXPECT_EQ(analisador::graficos::fileiras_dos_blocos(c.blocos, 1.0), c.fileiras) << c.caso;
}

namespace {

// Long first and last phases around thirteen of four seconds each, every one
// with a schedule and the EXT ones with conditioned reinforcement: the window
// drew "Fase 8Fase 9se 10" for such a session.
analisador::core::DadosParticipante fases_curtas()
{
    // One entry per second: 120 for phase 1, 13 * 4 = 52 for phases 2 to 14 and 120 for phase 15,
    // 292 in all.
    std::vector<std::int64_t> fases;
    for (int i = 0; i < 120; ++i) fases.push_back(1);
    for (int f = 2; f <= 14; ++f)
        for (int i = 0; i < 4; ++i) fases.push_back(f);
    for (int i = 0; i < 120; ++i) fases.push_back(15);
    std::vector<std::int64_t> a, b;
    for (std::size_t i = 0; i < fases.size(); ++i) {
        // Running counts by integer division: figure A gains a click every 2 seconds and B every
        // 3, so neither series ever falls.
        a.push_back(static_cast<std::int64_t>(i / 2));
        b.push_back(static_cast<std::int64_t>(i / 3));
    }
    auto d = registro(fases, {{"A", a}, {"B", b}});
    // Written by index, so it relies on registro having already given the LAG series one entry per
    // second.
    for (std::size_t i = 0; i < fases.size(); ++i) d.lag_apresentado[i] = static_cast<std::int64_t>(i % 4);
    for (std::int64_t f = 1; f <= 15; ++f) {
        d.esquemas[f] = f % 3 == 0 ? "EXT" : "FR";
        d.ref_condicionado[f] = f % 3 == 0 ? "Sim" : "Nao";
    }
    return d;
}

// The drawn rectangles of the phase labels shown and of the warning box.
struct Rotulos {
    std::vector<std::pair<QString, QRectF>> fases;
    std::vector<QRectF> alertas;
    // Hidden phase labels are counted but their boxes are not kept, since nothing is drawn there
    // for another label to meet.
    int escondidos = 0;
};

Rotulos rotulos(Figura* fig, double dpi)
{
    (void)analisador::graficos::imagem_da_figura(fig, dpi);  // lays out as an export does
    Rotulos r;
    for (int i = 0; i < fig->itemCount(); ++i) {
        auto* t = qobject_cast<QCPItemText*>(fig->item(i));
        if (!t) continue;
        // Phase labels that do not fit remain in the figure as invisible items, which is why
        // visibility decides here between keeping the box and counting.
        if (analisador::graficos::eh_rotulo_de_fase(t)) {
            if (t->visible())
                r.fases.emplace_back(t->text(), analisador::graficos::retangulo_do_texto(t));
            else
                ++r.escondidos;
        } else if (analisador::graficos::eh_alerta(t)) {
            r.alertas.push_back(analisador::graficos::retangulo_do_texto(t));
        }
    }
    return r;
}

}  // namespace

TEST_F(Graficos, RotulosDeFasesCurtasNaoSeSobrepoemEOAlertaNaoCobreNenhum)
{
    const auto d = fases_curtas();
    using Desenhar = std::function<void(Figura*)>;
    const std::vector<std::pair<const char*, Desenhar>> graficos_ = {
        {"frequencia", [&](Figura* f) { analisador::graficos::gerar_grafico_individual(d, f); }},
        {"frequencia media",
         [&](Figura* f) {
             analisador::graficos::gerar_grafico_media({d, d}, f);
         }},
        {"lag", [&](Figura* f) { analisador::graficos::gerar_grafico_lag_individual(d, f); }},
        {"u", [&](Figura* f) { analisador::graficos::gerar_grafico_u_individual(d, f); }},
        {"u media",
         [&](Figura* f) {
             analisador::graficos::gerar_grafico_u_media({d, d}, f);
         }},
        {"lag u", [&](Figura* f) { analisador::graficos::gerar_grafico_lag_u_individual(d, f); }},
    };
    int com_alerta = 0;
    for (const QSize tamanho : {QSize(1028, 702), QSize(1582, 1014), QSize(800, 450)}) {
        fig_.resize(tamanho);
        for (const auto& [nome, desenhar] : graficos_) {
            desenhar(&fig_);
            // The same chart is drawn at both resolutions without being built again, so the choice
            // of which labels to show has to hold for each drawing and not just for the first.
            for (const double dpi : {100.0, 150.0}) {
                SCOPED_TRACE(std::string(nome) + " at " + std::to_string(tamanho.width()) + " dpi " +
                             std::to_string(dpi));
                const Rotulos r = rotulos(&fig_, dpi);
                for (std::size_t a = 0; a < r.fases.size(); ++a)
                    for (std::size_t b = a + 1; b < r.fases.size(); ++b)
                        EXPECT_FALSE(r.fases[a].second.intersects(r.fases[b].second))
                            << r.fases[a].first.toStdString() << " / " << r.fases[b].first.toStdString();
                for (const QRectF& caixa : r.alertas)
                    for (const auto& [texto, retangulo] : r.fases)
                        EXPECT_FALSE(caixa.intersects(retangulo)) << texto.toStdString();
                // Counts the drawings that had a warning box. The check after the loops needs at
                // least one, or the comparison of boxes with labels would have passed with no box
                // to compare.
                com_alerta += r.alertas.empty() ? 0 : 1;
                // The long phases keep their labels; only short ones give way.
                const auto mostra = [&](const char* texto) {
                    // The whole text is compared, so "Fase 15" does not pass for "Fase 1".
                    return std::any_of(r.fases.begin(), r.fases.end(),
                                       [&](const auto& f) { return f.first == QString::fromUtf8(texto); });
                };
                EXPECT_TRUE(mostra("Fase 1"));
                EXPECT_TRUE(mostra("Fase 15"));
                EXPECT_GT(r.escondidos, 0);
            }
            // Chart name and width go into the file name, so the sizes do not overwrite each
            // other; spaces become underscores, as in fases_curtas_lag_u_1028.
            std::string arquivo = std::string("fases_curtas_") + nome + "_" + std::to_string(tamanho.width());
            std::replace(arquivo.begin(), arquivo.end(), ' ', '_');
            olhar_tamanho(arquivo);
        }
    }
    EXPECT_GT(com_alerta, 0);

    // Phases that have room keep the chart's own placement.
    fig_.resize(1200, 800);
    analisador::graficos::gerar_grafico_individual(sessao(), &fig_);
    const Rotulos r = rotulos(&fig_, 100);
    EXPECT_EQ(r.escondidos, 0);
    // Three phase names, three schedules and one "ref. cond.", all visible.
    ASSERT_EQ(r.fases.size(), 3u + 3u + 1u);
    for (int i = 0; i < fig_.itemCount(); ++i) {
        auto* t = qobject_cast<QCPItemText*>(fig_.item(i));
        if (!t || !analisador::graficos::eh_rotulo_de_fase(t)) continue;
        const double y = t->text().startsWith(QStringLiteral("Fase")) ? 0.97
                         : t->text() == QStringLiteral("ref. cond.")  ? 0.84
                                                                      : 0.90;
        // The position counts down from the top of the axes while the expected heights count up
        // from the bottom: a phase name stored at 0.03 is at height 0.97. Schedules are expected
        // at 0.90 and "ref. cond." at 0.84.
        EXPECT_DOUBLE_EQ(1.0 - t->position->coords().y(), y) << t->text().toStdString();
    }
}

TEST_F(Graficos, ImagemEntregueNaoMudaComODesenhoSeguinte)
{
    analisador::graficos::gerar_grafico_individual(sessao(), &fig_);
    const QImage primeira = analisador::graficos::imagem_da_figura(&fig_);
    // copy() duplicates the pixels. Assigning the image would share them, and if a later drawing
    // wrote into that memory both would change together and still compare equal.
    const QImage copia = primeira.copy();
    const auto pasta = vt_teste::nova_pasta("reuso");
    ASSERT_EQ(analisador::graficos::exportar_figura(&fig_, pasta / "a.png"), std::nullopt);
    analisador::graficos::gerar_grafico_transicoes_individual(sessao(), &fig_);
    const QImage segunda = analisador::graficos::imagem_da_figura(&fig_);
    EXPECT_TRUE(primeira == copia);
    EXPECT_FALSE(segunda == primeira);
    ASSERT_EQ(analisador::graficos::exportar_figura(&fig_, pasta / "b.png"), std::nullopt);
    analisador::graficos::gerar_grafico_individual(sessao(), &fig_);
    // The same chart as a.png, exported after a different one went through the same figure, so any
    // trace left by the chart in between would make the two files differ.
    ASSERT_EQ(analisador::graficos::exportar_figura(&fig_, pasta / "c.png"), std::nullopt);
    const auto bytes = [](const std::filesystem::path& p) {
        QFile f(QString::fromStdString(p.string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The lambda gives an empty array when a file cannot be opened; without this check two
    // unreadable files would count as equal.
    EXPECT_FALSE(bytes(pasta / "a.png").isEmpty());
    EXPECT_EQ(bytes(pasta / "a.png"), bytes(pasta / "c.png"));
    EXPECT_NE(bytes(pasta / "a.png"), bytes(pasta / "b.png"));
}

}  // namespace
