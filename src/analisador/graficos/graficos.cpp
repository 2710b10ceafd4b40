/*
 * Turns participants' records into charts: a builder runs an analysis from core, clears the figure
 * it was given, lays out the axes, draws on them and returns the same pointer. Group charts come
 * as two overloads: one takes the list and runs the analysis, then hands the result to the other,
 * which draws it. The list's first participant lends such a chart its titles, phases or figure
 * names. Order matters within a builder, because legends and some axis ranges are read back from
 * the lines already plotted. Nothing is kept here between calls; what a builder makes lives in the
 * figure.
 */
#include "graficos/graficos.h"

#include "core/analises.h"
#include "core/estilos.h"
#include "core/medidas.h"
#include "graficos/rotulos_fases.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace analisador::graficos {

using namespace analisador::core;

namespace {

constexpr std::string_view COR_LAG = "#64B5F6";
constexpr std::string_view COR_U = "#FFB74D";
constexpr std::string_view COR_TAXA = "#4FC3F7";
constexpr std::string_view COR_MENSAGEM = "#888888";
constexpr std::string_view COR_REF_COND = "#B5894A";        // the "ref. cond." mark over a phase
constexpr std::string_view COR_FUNDO_ALERTA_U = "#3a2a00";  // the box of the warning over a U chart
// A transition count's text: white on the darker cells, black on the lighter.
constexpr std::string_view COR_CELULA_ESCURA = "#ffffff";
constexpr std::string_view COR_CELULA_CLARA = "#000000";
constexpr std::string_view EXTRA_U = "U=0: estereotipia total  |  U=1: variabilidade máxima";
constexpr std::string_view ROTULO_U = "U de imprevisibilidade (0–1)";
constexpr std::string_view EIXO_FASES = "Fases";

// The first participant stands for the group wherever a mean chart needs phases, schemes, names or
// a title. The result refers into the list, so the list must outlive its use.
const DadosParticipante& referencia(const ListaDados& lista)
{
    // Tested before front(), which has no defined result on an empty container. Callers that want
    // a cleared figure on this path clear it before calling here.
    if (lista.empty()) throw std::invalid_argument("A lista de participantes para a média está vazia.");
    return lista.front();
}

QCPAxis* eixo_x(QCPAxisRect* ax) { return ax->axis(QCPAxis::atBottom); }
QCPAxis* eixo_y(QCPAxisRect* ax) { return ax->axis(QCPAxis::atLeft); }
QCPAxis* eixo_y2(QCPAxisRect* ax) { return ax->axis(QCPAxis::atRight); }

void rotulo(QCPAxis* eixo, std::string_view texto, double tamanho)
{
    eixo->setLabel(qs(texto));
    eixo->setLabelFont(fonte(tamanho));
}

// Goes over every axis of the box rather than the two in use, so a right or top axis shown later
// already has the same tick font.
void tamanho_ticks(QCPAxisRect* ax, double tamanho)
{
    for (auto* e : ax->axes()) e->setTickLabelFont(fonte(tamanho));
}

// Lower limit fixed, upper limit from the data with the usual 5% margin.
void faixa_com_piso(QCPAxis* eixo, double piso, const std::vector<const std::vector<double>*>& dados)
{
    const auto f = faixa_auto(dados);
    // Only the upper end of the automatic range is used. The max keeps it above the floor: with a
    // floor of 0 and data that are all 0 or negative, the axis still gets a range of positive
    // width, at least 0 to 1e-9, instead of an empty or inverted one.
    eixo->setRange(piso, std::max(f.upper, piso + 1e-9));
}

// Takes the place of the line when an analysis has none to give. The text sits at the middle of
// the axes box by fraction, so it doesn't depend on the axis ranges set later.
void mensagem(QCPAxisRect* ax, std::string_view texto)
{
    EstiloTexto e;
    e.tamanho = 14;
    e.cor = cor(COR_MENSAGEM);
    e.alinhamento = Qt::AlignCenter;
    texto_eixos(ax, 0.5, 0.5, texto, e);
}

// Collects what a legend should list. A plottable without a name is left out, so giving something
// an empty name is the way to keep it off the legend. Call it after the plotting is done, as it
// sees just what the axes hold at that moment.
std::vector<QCPAbstractPlottable*> plotaveis(QCPAxisRect* ax)
{
    std::vector<QCPAbstractPlottable*> r;
    for (auto* p : ax->plottables())
        if (!p->name().isEmpty()) r.push_back(p);
    return r;
}

// Colour and stroke follow the series index i, so a figure looks the same in charts that pass the
// same index. Colours start again when they run out: with 8 colours, series 9 takes colour 9 % 8 =
// 1. The profile's list must not be empty, or the remainder would divide by zero.
OpcoesLinha opcoes_serie(std::string_view perfil, std::size_t i, std::size_t n_pontos)
{
    const auto& cores = cores_do_perfil(perfil);
    OpcoesLinha o;
    o.cor = cor(cores[i % cores.size()]);
    o.largura = 1.5;
    o.estilo = estilo_linha(perfil, i, n_pontos);
    return o;
}

// For lines whose colour stands for a quantity (LAG, U, reinforcement rate) and not for a series,
// which is why neither profile nor index is asked for.
OpcoesLinha opcoes_fixas(std::string_view c, double largura, char marcador = 0, double tamanho = 7.0)
{
    OpcoesLinha o;
    o.cor = cor(c);
    o.largura = largura;
    o.marcador = marcador;
    o.tamanho_marcador = tamanho;
    return o;
}

// Entry k names the phase at position k of the list. Callers draw phase k at x = k, so phases 2
// and 5 are drawn at 0 and 1 but labelled "Fase 2" and "Fase 5".
std::vector<QString> rotulos_fases(const std::vector<std::int64_t>& fases)
{
    std::vector<QString> r;
    for (const auto f : fases) r.push_back(QStringLiteral("Fase ") + QString::number(f));
    return r;
}

void legenda_padrao(QCPAxisRect* ax, const std::vector<QCPAbstractPlottable*>& itens, bool sempre = false)
{
    legenda(ax, itens, Canto::SuperiorEsquerdo, 12, sempre);
}

std::vector<double> tempo_em_minutos(const DadosParticipante& d) { return em_minutos(d.tempo_s); }

// Axis finish of the LAG-over-time and U-over-time charts.
void acabamento_tempo(QCPAxisRect* ax, std::string_view ylabel, const std::vector<const std::vector<double>*>& xs,
                      std::optional<QCPRange> faixa_y, const std::vector<const std::vector<double>*>& ys)
{
    rotulo(eixo_x(ax), "Tempo (minutos)", 14);
    rotulo(eixo_y(ax), ylabel, 14);
    tamanho_ticks(ax, 12);
    grade(eixo_x(ax), 0.2);
    grade(eixo_y(ax), 0.2);
    faixa_com_piso(eixo_x(ax), 0.0, xs);
    // A range passed in faixa_y wins and ys is then not read. The U charts use this with an empty
    // ys; the LAG charts pass no range when they have a line, and the axis follows the data.
    eixo_y(ax)->setRange(faixa_y ? *faixa_y : faixa_auto(ys));
}

}  // namespace

// ---------------------------------------------------------------- helpers

void _estilizar_ax(QCPAxisRect* ax) { estilizar_eixos(ax); }

QCPAxisRect* _preparar_fig(Figura* fig)
{
    limpar_figura(fig);
    ParametrosSubplot p;
    // The bottom quarter of the figure stays free for the time axis with its label, for the title
    // written at height 0.1 and for the italic legend at 0.01. Raising those texts or lowering
    // this value brings them together.
    p.bottom = 0.25;
    p.left = 0.1;
    p.right = 0.97;
    p.top = 0.97;
    auto* ax = criar_subplots(fig, 1, 1, p).front();
    _estilizar_ax(ax);
    return ax;
}

void _plotar_series(QCPAxisRect* ax, const std::vector<double>& tempo_min, const std::vector<std::string>& figuras,
                    const std::map<std::string, std::vector<double>>& cliques, std::string_view perfil)
{
    for (std::size_t i = 0; i < figuras.size(); ++i) {
        const auto it = cliques.find(figuras[i]);
        // Values are paired with times by position, so a series of another length can't be drawn
        // against tempo_min and is passed over like one that is absent from the map.
        if (it == cliques.end() || it->second.size() != tempo_min.size())
            continue;  // no line, but the position is used up all the same
        // The style comes from i, the place in figuras, and not from a count of drawn lines: if
        // the second of three figures has no data, the third still takes colour index 2.
        plotar_linha(ax, tempo_min, it->second, figuras[i], opcoes_serie(perfil, i, tempo_min.size()));
    }
}

// Writes up to three texts at the middle of each phase and draws the dashed lines between phases.
// Positions along x are in minutes, as tempo_min is, so the marks hold their place when the caller
// sets the x range afterwards, as the time charts do.
void _adicionar_fases(QCPAxisRect* ax, const std::vector<double>& tempo_min, const std::vector<std::int64_t>& fases,
                      const std::map<std::int64_t, std::string>& esquemas,
                      const std::map<std::int64_t, std::string>& ref_cond)
{
    const auto marcas = calcular_marcas_fases(tempo_min, fases, esquemas, ref_cond);
    // Numbers the phases that get a label from 0 up. All texts of one phase carry the same number,
    // which is how they are later recognised as one block.
    int bloco = 0;
    for (const auto& r : marcas.rotulos) {
        // Each phase's texts form one block, laid out again when they do not fit.
        const auto marcar = [bloco](const std::vector<QCPItemText*>& itens, int linha) {
            // The second number is the text's fixed place in the block: 0 for the phase, 1 for the
            // scheme, 2 for the reference mark. A phase without a scheme has texts 0 and 2, not 0
            // and 1.
            for (auto* t : itens) marcar_rotulo_de_fase(t, bloco, linha);
        };
        // One style object serves all three texts: the alignment set here carries over, while size
        // and colour are set again before each smaller text.
        EstiloTexto e;
        e.alinhamento = Qt::AlignHCenter | Qt::AlignTop;
        e.tamanho = 12;
        e.cor = cor(_GRD, 0.9);
        marcar(texto_misto(ax, r.x_mid, 0.97, "Fase " + std::to_string(r.fase), e), 0);
        if (!r.esquema.empty()) {
            e.tamanho = 9;
            e.cor = cor(_GRD, 0.7);
            marcar(texto_misto(ax, r.x_mid, 0.90, r.esquema, e), 1);
        }
        if (r.ref_cond) {
            e.tamanho = 9;
            e.cor = cor(COR_REF_COND, 0.95);
            marcar(texto_misto(ax, r.x_mid, 0.84, "ref. cond.", e), 2);
        }
        ++bloco;
    }
    // The lines come as a list of their own, separate from the labels, so they are drawn once
    // after the loop.
    for (const double x : marcas.linhas) linha_vertical(ax, x, cor(_GRD, 0.6), 0.8, {3.7, 1.6});
}

// Finishes a cumulative chart. The ranges are computed from the graphs already in the axes box, so
// call it after the last line is plotted: a graph added later would have no say in them and would
// be missing from the legend.
void _formatar_eixos(QCPAxisRect* ax, std::string_view ylabel)
{
    rotulo(eixo_x(ax), "Tempo (minutos)", 14);
    rotulo(eixo_y(ax), ylabel, 14);
    tamanho_ticks(ax, 12);
    legenda_padrao(ax, plotaveis(ax));
    grade(eixo_x(ax), 0.2);
    grade(eixo_y(ax), 0.2);
    std::vector<std::vector<double>> xs;
    std::vector<std::vector<double>> ys;
    for (auto* g : ax->graphs()) {
        std::vector<double> x;
        std::vector<double> y;
        // The points are copied out of the graph's own container into plain vectors, the form in
        // which faixa_com_piso takes its data.
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
            x.push_back(it->key);
            y.push_back(it->value);
        }
        xs.push_back(std::move(x));
        ys.push_back(std::move(y));
    }
    // Pointers are taken in a second pass, once xs and ys have stopped growing. Taken inside the
    // loop above, they would dangle as soon as a push_back moved the outer vector to new memory.
    std::vector<const std::vector<double>*> px_;
    std::vector<const std::vector<double>*> py_;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        px_.push_back(&xs[i]);
        py_.push_back(&ys[i]);
    }
    // Time and cumulative count both start at 0, whatever the smallest value drawn, so the curves
    // share a common origin.
    faixa_com_piso(eixo_x(ax), 0.0, px_);
    faixa_com_piso(eixo_y(ax), 0.0, py_);
}

// n is 0 for a single participant's chart and the number of participants for a mean; the wording
// for both cases is left to texto_titulo_acumulado.
void _titulo_acumulado(Figura* fig, const DadosParticipante& dados, std::string_view sujeito, std::int64_t n,
                       std::string_view modo)
{
    EstiloTexto e;
    e.tamanho = 14;
    e.cor = cor(_FG);
    e.alinhamento = Qt::AlignHCenter | Qt::AlignBottom;
    e.espacamento = 1.6;
    texto_figura(fig, 0.5, 0.1, texto_titulo_acumulado(dados, sujeito, n, modo), e);
}

// Uses the same spot as _titulo_acumulado, so a chart calls one or the other. The text is anchored
// by its bottom edge: further lines grow up towards the axes, not down onto the legend at 0.01.
void _titulo_inferior(Figura* fig, std::string_view texto, double fontsize)
{
    EstiloTexto e;
    e.tamanho = fontsize;
    e.cor = cor(_FG);
    e.alinhamento = Qt::AlignHCenter | Qt::AlignBottom;
    texto_figura(fig, 0.5, 0.1, texto, e);
}

// Sits at height 0.01, under the title at 0.1. Both are anchored by their bottom edge, so a taller
// legend grows towards the title.
void _legenda_inferior(Figura* fig, std::string_view sujeito, std::string_view titulo, std::string_view extra,
                       std::string_view eixo)
{
    EstiloTexto e;
    e.tamanho = 11;
    e.italico = true;
    e.cor = cor(COR_MENSAGEM);
    e.alinhamento = Qt::AlignHCenter | Qt::AlignBottom;
    texto_figura(fig, 0.5, 0.01, texto_legenda_inferior(sujeito, titulo, extra, eixo), e);
}

// The box hangs from height 0.92 of the axes by its top edge, clear of the message that mensagem
// may put at the centre. Every text item made for it is marked as a warning, since texto_eixos can
// return more than one.
void _alerta_u(QCPAxisRect* ax, std::int64_t n_figs_modal)
{
    EstiloTexto e;
    e.tamanho = 11;
    e.cor = cor(COR_U);
    e.alinhamento = Qt::AlignHCenter | Qt::AlignTop;
    for (auto* t : texto_eixos(ax, 0.5, 0.92, texto_alerta_u(n_figs_modal), e, QBrush(cor(COR_FUNDO_ALERTA_U)),
                               QPen(cor(COR_U), px(1.0))))
        marcar_alerta(t);
}

// ---------------------------------------------------------------- frequency

Figura* gerar_grafico_individual(const DadosParticipante& dados, Figura* fig, std::string_view modo,
                                 std::string_view perfil)
{
    auto* ax = _preparar_fig(fig);
    const auto tempo_min = tempo_em_minutos(dados);
    const auto f = analise_frequencia_individual(dados, modo);
    // Colour and stroke follow l.indice, which the analysis assigns, and not the order of drawing.
    for (const auto& l : f.linhas)
        plotar_linha(ax, l.x, l.y, l.rotulo, opcoes_serie(perfil, l.indice, tempo_min.size()));
    _adicionar_fases(ax, tempo_min, dados.fases, dados.esquemas, dados.ref_condicionado);
    // Has to come after the plotting above, as the ranges and the legend are read from the lines
    // in the axes.
    _formatar_eixos(ax, _ylabel_freq(modo));
    _titulo_acumulado(fig, dados, dados.participante, 0, modo);
    return fig;
}

Figura* gerar_grafico_media(const ListaDados& lista_dados, Figura* fig, std::string_view modo, std::string_view perfil)
{
    if (lista_dados.empty()) _preparar_fig(fig);  // an empty list leaves a cleared figure, like every builder
    // Throws on an empty list, so the analysis below isn't reached with nothing to average.
    const auto& ref = referencia(lista_dados);
    return gerar_grafico_media(ref, analise_frequencia_media(lista_dados, modo), lista_dados.size(), fig, modo, perfil);
}

// The drawing half of the mean chart, for callers that already hold the analysis result. ref gives
// the phases and the title; n goes into the title alone and plays no part in the values drawn.
Figura* gerar_grafico_media(const DadosParticipante& ref, const core::Frequencia& f, std::size_t n, Figura* fig,
                            std::string_view modo, std::string_view perfil)
{
    auto* ax = _preparar_fig(fig);
    // A mean line brings its own x values, so the point count behind its stroke is taken from the
    // line and not from the reference participant's times.
    for (const auto& l : f.linhas) plotar_linha(ax, l.x, l.y, l.rotulo, opcoes_serie(perfil, l.indice, l.x.size()));
    _adicionar_fases(ax, tempo_em_minutos(ref), ref.fases, ref.esquemas, ref.ref_condicionado);
    _formatar_eixos(ax, _ylabel_freq(modo));
    _titulo_acumulado(fig, ref, ref.participante, static_cast<std::int64_t>(n), modo);
    return fig;
}

// ---------------------------------------------------------------- LAG and U over time

Figura* gerar_grafico_lag_individual(const DadosParticipante& dados, Figura* fig)
{
    auto* ax = _preparar_fig(fig);
    const auto s = analise_lag_individual(dados);
    // Without LAG data the chart is still complete: message, labels, a placeholder range of 0 to 1
    // and the legend below, so the caller needs no special case.
    if (!s.linha) {
        mensagem(ax, "Este CSV não contém dados de LAG apresentado.");
        acabamento_tempo(ax, "LAG apresentado", {}, QCPRange(0, 1), {});
    } else {
        plotar_linha(ax, s.linha->x, s.linha->y, s.linha->rotulo, opcoes_fixas(COR_LAG, 1.5));
        // Phase marks are worked out from the x values of the line itself, which keeps them on the
        // same time base as the curve.
        _adicionar_fases(ax, s.linha->x, dados.fases, dados.esquemas, dados.ref_condicionado);
        acabamento_tempo(ax, "LAG apresentado", {&s.linha->x}, std::nullopt, {&s.linha->y});
        legenda_padrao(ax, plotaveis(ax));
    }
    _legenda_inferior(fig, dados.participante, dados.titulo);
    return fig;
}

Figura* gerar_grafico_lag_media(const ListaDados& lista_dados, Figura* fig)
{
    if (lista_dados.empty()) _preparar_fig(fig);  // an empty list leaves a cleared figure
    const auto& ref = referencia(lista_dados);
    return gerar_grafico_lag_media(ref, analise_lag_media(lista_dados), lista_dados.size(), fig);
}

Figura* gerar_grafico_lag_media(const DadosParticipante& ref, const SerieTempo& s, std::size_t n, Figura* fig)
{
    auto* ax = _preparar_fig(fig);
    if (!s.linha) {
        mensagem(ax, "Nenhum CSV contém dados de LAG apresentado.");
        acabamento_tempo(ax, "LAG apresentado", {}, QCPRange(0, 1), {});
    } else {
        plotar_linha(ax, s.linha->x, s.linha->y, s.linha->rotulo, opcoes_fixas(COR_LAG, 2.0));
        // The phases belong to the reference participant, so they go with that participant's own
        // times and not with the x values of the mean line.
        _adicionar_fases(ax, tempo_em_minutos(ref), ref.fases, ref.esquemas, ref.ref_condicionado);
        acabamento_tempo(ax, "LAG apresentado", {&s.linha->x}, std::nullopt, {&s.linha->y});
    }
    // Asked for with or without a line, with the last argument true, unlike the individual chart,
    // which calls for a legend just when it has drawn something.
    legenda_padrao(ax, plotaveis(ax), true);
    _legenda_inferior(fig, texto_media_n(n), ref.titulo);
    return fig;
}

Figura* gerar_grafico_u_individual(const DadosParticipante& dados, Figura* fig)
{
    auto* ax = _preparar_fig(fig);
    const auto s = analise_u_individual(dados);
    // Stays empty when there is no line. Otherwise it points into s, which lives until the
    // function returns.
    std::vector<const std::vector<double>*> xs;
    if (!s.linha) {
        mensagem(ax, "Respostas insuficientes para calcular U\nneste experimento.");
    } else {
        plotar_linha(ax, s.linha->x, s.linha->y, s.linha->rotulo, opcoes_fixas(COR_U, 1.5));
        _adicionar_fases(ax, s.linha->x, dados.fases, dados.esquemas, dados.ref_condicionado);
        xs.push_back(&s.linha->x);
    }
    // Stands outside the test for a line, so the warning can appear together with the message
    // about too few responses.
    if (s.alerta_u) _alerta_u(ax, s.n_figs_alerta);
    // U runs from 0 to 1, so the scale is fixed and charts can be compared with each other. The
    // small excess, -0.02 and 1.05, keeps a curve at exactly 0 or 1 off the frame. With the range
    // given, no y data are passed.
    acabamento_tempo(ax, ROTULO_U, xs, QCPRange(-0.02, 1.05), {});
    // A recomputed line gets its legend too: it is the same U, one label.
    if (s.linha) legenda_padrao(ax, plotaveis(ax));
    _legenda_inferior(fig, dados.participante, dados.titulo, EXTRA_U);
    return fig;
}

Figura* gerar_grafico_u_media(const ListaDados& lista_dados, Figura* fig)
{
    if (lista_dados.empty()) _preparar_fig(fig);
    const auto& ref = referencia(lista_dados);
    return gerar_grafico_u_media(ref, analise_u_media(lista_dados), lista_dados.size(), fig);
}

Figura* gerar_grafico_u_media(const DadosParticipante& ref, const SerieTempo& s, std::size_t n, Figura* fig)
{
    auto* ax = _preparar_fig(fig);
    std::vector<const std::vector<double>*> xs;
    if (!s.linha) {
        mensagem(ax, "Respostas insuficientes para calcular U\nem nenhum participante.");
    } else {
        plotar_linha(ax, s.linha->x, s.linha->y, s.linha->rotulo, opcoes_fixas(COR_U, 2.0));
        _adicionar_fases(ax, tempo_em_minutos(ref), ref.fases, ref.esquemas, ref.ref_condicionado);
        xs.push_back(&s.linha->x);
        // In the mean chart the warning belongs to a drawn line: without one, the message stands
        // alone.
        if (s.alerta_u) _alerta_u(ax, s.n_figs_alerta);
    }
    acabamento_tempo(ax, ROTULO_U, xs, QCPRange(-0.02, 1.05), {});
    legenda_padrao(ax, plotaveis(ax), true);
    _legenda_inferior(fig, texto_media_n(n), ref.titulo, EXTRA_U);
    return fig;
}

// ---------------------------------------------------------------- distribution

namespace {

// Draws one stacked column per phase. Each figure is one set of bars across all phases, placed on
// top of the previous figure's set. dist.alturas[i] must hold the heights of figure i in the order
// of dist.fases.
Figura* desenhar_distribuicao(const Distribuicao& dist, Figura* fig, std::string_view perfil, std::string_view ylabel,
                              std::string_view titulo)
{
    const auto& cores = cores_do_perfil(perfil);
    limpar_figura(fig);
    ParametrosSubplot p;
    p.bottom = 0.2;
    p.left = 0.1;
    p.right = 0.97;
    p.top = 0.97;
    auto* ax = criar_subplots(fig, 1, 1, p).front();
    _estilizar_ax(ax);
    QVector<double> pos;
    for (std::size_t k = 0; k < dist.fases.size(); ++k) pos.push_back(static_cast<double>(k));
    QCPBars* anterior = nullptr;
    for (std::size_t i = 0; i < dist.figuras.size(); ++i) {
        auto* barras = new QCPBars(eixo_x(ax), eixo_y(ax));
        // The width is in axis units, where neighbouring phases are 1 apart, so columns leave a
        // gap of 0.2. Half of it is the 0.4 used for the x range below; change them together.
        barras->setWidth(0.8);
        // The library otherwise leaves a thin gap between stacked bars, which would show as a line
        // across the column.
        barras->setStackingGap(0);
        barras->setName(qs(dist.figuras[i]));
        const auto estilo = estilo_barra(perfil, i);
        const QColor c = cor(cores[i % cores.size()], 0.85);
        // Without an edge colour of its own the border value falls back to the fill, so the brush
        // still gets a valid second colour, while the pen two lines down is left out altogether.
        const QColor borda = estilo.edgecolor ? cor(*estilo.edgecolor) : c;
        barras->setBrush(pincel_barra(c, estilo.hatch.value_or(""), borda));
        barras->setPen(estilo.edgecolor ? QPen(borda, px(estilo.linewidth.value_or(1.0))) : QPen(Qt::NoPen));
        QVector<double> alturas(dist.alturas[i].begin(), dist.alturas[i].end());
        // The last argument tells the library that the keys are already sorted. That holds because
        // pos counts 0, 1, 2 and so on.
        barras->setData(pos, alturas, true);
        // Stacks this figure on the one before; the first has nothing below it and starts at 0.
        // With shares of 30, 50 and 20 in a phase, the bars cover 0 to 30, 30 to 80 and 80 to 100.
        if (anterior) barras->moveAbove(anterior);
        anterior = barras;
    }
    ticks_de_texto(eixo_x(ax), rotulos_fases(dist.fases), 12);
    rotulo(eixo_y(ax), ylabel, 14);
    eixo_y(ax)->setTickLabelFont(fonte(12));
    eixo_y(ax)->setRange(0, 100);
    const double n = static_cast<double>(dist.fases.size());
    const double lo = -0.4;
    // The outer edges of the first and last columns, widened by 5% of the span on both sides. With
    // 3 phases the edges are -0.4 and 2.4, the span is 2.8 and the axis runs from -0.54 to 2.54.
    const double hi = n - 1 + 0.4;
    eixo_x(ax)->setRange(lo - 0.05 * (hi - lo), hi + 0.05 * (hi - lo));
    legenda(ax, plotaveis(ax), Canto::SuperiorDireito, 11);
    grade(eixo_y(ax), 0.2);
    _titulo_inferior(fig, titulo);
    return fig;
}

}  // namespace

Figura* gerar_grafico_distribuicao_individual(const DadosParticipante& dados, Figura* fig, std::string_view perfil)
{
    return desenhar_distribuicao(analise_distribuicao_individual(dados), fig, perfil, "% de respostas",
                                 "Distribuição de respostas por fase — " + dados.participante);
}

Figura* gerar_grafico_distribuicao_media(const ListaDados& lista_dados, Figura* fig, std::string_view perfil)
{
    const auto& ref = referencia(lista_dados);
    return gerar_grafico_distribuicao_media(ref, analise_distribuicao_media(lista_dados), lista_dados.size(), fig,
                                            perfil);
}

// The title's N is the count passed in; dist is taken to be averaged already.
Figura* gerar_grafico_distribuicao_media(const DadosParticipante& ref, const Distribuicao& dist, std::size_t n,
                                         Figura* fig, std::string_view perfil)
{
    return desenhar_distribuicao(dist, fig, perfil, "% de respostas (média)",
                                 "Distribuição média por fase (N=" + std::to_string(n) + ") — " + ref.titulo);
}

// ---------------------------------------------------------------- transitions

namespace {

QCPColorGradient gradiente_blues()
{
    // Nine stops of the common "Blues" map, light to dark.
    static const char* const stops[] = {"#f7fbff", "#deebf7", "#c6dbef", "#9ecae1", "#6baed6",
                                        "#4292c6", "#2171b5", "#08519c", "#08306b"};
    QCPColorGradient g;
    g.clearColorStops();
    // The nine stops are evenly spaced over 0 to 1: k = 0 falls on 0, k = 4 on 0.5 and k = 8 on 1.
    for (int k = 0; k < 9; ++k) g.setColorStopAt(k / 8.0, cor(stops[k]));
    g.setLevelCount(256);
    g.setColorInterpolation(QCPColorGradient::ciRGB);
    return g;
}

// Draws m as a coloured grid with rows as origin ("De") and columns as destination ("Para"). ax
// must come fresh from eixos_transicoes, and nomes should name the rows and columns in the order
// of m.
Figura* desenhar_transicoes(const Matriz& m, const std::vector<std::string>& nomes, Figura* fig, bool media,
                            std::string_view titulo, QCPAxisRect* ax)
{
    const std::size_t n = m.n;
    auto* mapa = new QCPColorMap(eixo_x(ax), eixo_y(ax));
    mapa->setInterpolate(false);
    // The range then marks the centres of the outer cells, and the map reaches half a cell
    // further. With 4 figures the centres run from 0 to 3 and the squares cover -0.5 to 3.5, the
    // same limits the axes get below.
    mapa->setTightBoundary(false);
    if (n == 1) {
        // One cell: four equal cells of half size cover the same square.
        mapa->data()->setSize(2, 2);
        // Cells are centred 0.5 apart here, so with half a cell beyond each centre the map spans
        // -0.5 to 0.5. A single cell would have no spacing from which its size could be derived.
        mapa->data()->setRange(QCPRange(-0.25, 0.25), QCPRange(-0.25, 0.25));
        mapa->data()->fill(m(0, 0));
    } else if (n > 1) {
        const int ni = static_cast<int>(n);
        mapa->data()->setSize(ni, ni);
        mapa->data()->setRange(QCPRange(0, ni - 1), QCPRange(0, ni - 1));
        // setCell takes the x index first, hence column before row. Swapping them would show the
        // matrix transposed, contradicting the axis labels and the numbers written in the cells.
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t c = 0; c < n; ++c)
                mapa->data()->setCell(static_cast<int>(c), static_cast<int>(r), m(r, c));
    }
    double lo = 0.0;
    double hi = 0.0;
    // An empty matrix has no smallest or largest element to dereference; lo and hi then both stay
    // 0.
    if (!m.v.empty()) {
        lo = *std::min_element(m.v.begin(), m.v.end());
        hi = *std::max_element(m.v.begin(), m.v.end());
    }
    mapa->setGradient(gradiente_blues());
    auto* barra = adicionar_barra_de_cor(fig, ax);
    mapa->setColorScale(barra);
    // The map got its gradient before the two were linked, and linking passes on later changes
    // alone, so the scale is given the gradient directly.
    barra->setGradient(gradiente_blues());
    // When all cells are equal the range would have no width, so it is opened by 1: a matrix of
    // zeros is shown on 0 to 1.
    barra->setDataRange(QCPRange(lo, hi > lo ? hi : lo + 1.0));
    mapa->setDataRange(QCPRange(lo, hi > lo ? hi : lo + 1.0));
    barra->axis()->setLabel(qs(media ? "Nº médio de transições" : "Nº de transições"));
    // The library's default black would vanish on the dark figure.
    barra->axis()->setLabelColor(cor(_FG));
    barra->axis()->setTickLabelColor(cor(_FG));
    barra->axis()->setBasePen(QPen(cor(_FG), px(0.8)));
    barra->axis()->setTickPen(QPen(cor(_FG), px(0.8)));
    barra->axis()->setSubTicks(false);
    barra->axis()->setTickLengthIn(0);
    barra->axis()->setTickLengthOut(static_cast<int>(px(3.5)));
    barra->axis()->setLabelFont(fonte(10));
    barra->axis()->setTickLabelFont(fonte(10));

    const double lim = static_cast<double>(n) - 0.5;
    eixo_x(ax)->setRange(-0.5, lim);
    eixo_y(ax)->setRange(-0.5, lim);
    // Puts row 0 at the top, so the grid reads like a written matrix.
    eixo_y(ax)->setRangeReversed(true);
    std::vector<QString> rotulos;
    for (const auto& nome : nomes) rotulos.push_back(qs(nome));
    ticks_de_texto(eixo_x(ax), rotulos, 10);
    ticks_de_texto(eixo_y(ax), rotulos, 10);
    eixo_x(ax)->setTickLabelRotation(-35);  // counter-clockwise, ending at the tick
    rotulo(eixo_x(ax), "Para →", 13);
    // Rotated names take more room here than their slanted box needs; keep
    // the axis label clear of the title below the chart.
    eixo_x(ax)->setTickLabelPadding(2);
    eixo_x(ax)->setLabelPadding(0);
    rotulo(eixo_y(ax), "← De", 13);

    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) {
            const double v = m(r, c);
            // Zero cells stay without a number, which keeps a sparse matrix readable. Written as a
            // negation, the test also skips a NaN, for which v > 0 is false.
            if (!(v > 0)) continue;
            EstiloTexto e;
            e.tamanho = 9;
            e.alinhamento = Qt::AlignCenter;
            // The switch comes above half the largest value: with a largest count of 10, a 6 is
            // written in white and a 5 in black.
            e.cor = cor(v > hi / 2.0 ? COR_CELULA_ESCURA : COR_CELULA_CLARA);
            // Single-participant counts are whole numbers held as doubles. The cast prints 7 as
            // "7", where to_string on the double would give "7.000000"; means keep one decimal.
            const std::string texto = media ? formatar_1f(v) : std::to_string(static_cast<std::int64_t>(v));
            texto_dados(ax, static_cast<double>(c), static_cast<double>(r), texto, e);
        }
    }
    _titulo_inferior(fig, titulo);
    return fig;
}

// Like _preparar_fig, but with a wider left margin, 0.15 instead of 0.1, for the figure names
// written along the y axis.
QCPAxisRect* eixos_transicoes(Figura* fig)
{
    limpar_figura(fig);
    ParametrosSubplot p;
    p.bottom = 0.2;
    p.left = 0.15;
    p.right = 0.97;
    p.top = 0.97;
    auto* ax = criar_subplots(fig, 1, 1, p).front();
    _estilizar_ax(ax);
    return ax;
}

std::string sufixo_fase(std::optional<std::int64_t> fase)
{
    return fase ? " — Fase " + std::to_string(*fase) : std::string();
}

}  // namespace

Figura* gerar_grafico_transicoes_individual(const DadosParticipante& dados, Figura* fig,
                                            std::optional<std::int64_t> fase)
{
    // Made before the analysis runs, so that if the analysis throws, the figure no longer shows
    // the previous chart.
    auto* ax = eixos_transicoes(fig);
    const auto m = _calcular_transicoes(dados, fase);
    return desenhar_transicoes(m, dados.figuras, fig, false,
                               "Matriz de transições — " + dados.participante + sufixo_fase(fase), ax);
}

Figura* gerar_grafico_transicoes_media(const ListaDados& lista_dados, Figura* fig, std::optional<std::int64_t> fase)
{
    if (lista_dados.empty()) eixos_transicoes(fig);
    const auto& ref = referencia(lista_dados);
    Matriz m;
    try {
        // The drawing overload that would clear the figure isn't reached if this throws, which is
        // why the handler below clears it before passing the same exception on.
        m = analise_transicoes_media(lista_dados, fase);
    } catch (...) {
        eixos_transicoes(fig);  // refused lists leave a cleared figure too
        throw;
    }
    return gerar_grafico_transicoes_media(ref, m, lista_dados.size(), fig, fase);
}

Figura* gerar_grafico_transicoes_media(const DadosParticipante& ref, const Matriz& m, std::size_t n, Figura* fig,
                                       std::optional<std::int64_t> fase)
{
    auto* ax = eixos_transicoes(fig);
    return desenhar_transicoes(
        m, ref.figuras, fig, true,
        "Matriz de transições média (N=" + std::to_string(n) + ")" + sufixo_fase(fase) + " — " + ref.titulo, ax);
}

// ---------------------------------------------------------------- cumulative per phase

namespace {

// Draws one small cumulative chart per phase in a grid, with a single caption for the whole figure
// at the bottom.
Figura* desenhar_acumulado_por_fase(const std::vector<PainelFase>& paineis, Figura* fig, std::string_view perfil,
                                    std::string_view legenda_texto)
{
    const auto& cores = cores_do_perfil(perfil);
    limpar_figura(fig);
    const int n = static_cast<int>(paineis.size());
    const int cols = std::max(1, std::min(n, 3));
    // Up to three panels a row, rounded up: 5 phases give 3 columns and (5 + 2) / 3 = 2 rows, with
    // one cell spare. With no phases both counts are held at 1, so the layout isn't asked for a
    // grid of zero.
    const int linhas = std::max(1, (n + cols - 1) / cols);
    ParametrosSubplot p;
    p.bottom = 0.1;
    p.left = 0.1;
    p.right = 0.97;
    p.top = 0.97;
    p.hspace = 0.45;
    std::vector<int> celulas;
    for (int k = 0; k < n; ++k) celulas.push_back(k);  // the spare cells are not made at all
    const auto eixos = criar_subplots(fig, linhas, cols, p, celulas);
    for (int k = 0; k < n; ++k) {
        auto* ax = eixos[static_cast<std::size_t>(k)];
        const auto& painel = paineis[static_cast<std::size_t>(k)];
        _estilizar_ax(ax);
        std::vector<const std::vector<double>*> xs;
        std::vector<const std::vector<double>*> ys;
        for (const auto& l : painel.linhas) {
            OpcoesLinha o;
            // The same l.indice gives the same colour in every panel, which is what allows the
            // legend of the first panel to serve the others.
            o.cor = cor(cores[l.indice % cores.size()]);
            o.largura = 1.5;
            o.estilo = estilo_linha(perfil, l.indice, l.x.size());
            plotar_linha(ax, l.x, l.y, l.rotulo, o);
            xs.push_back(&l.x);
            ys.push_back(&l.y);
        }
        // Subplot title above the axes box, 6 points away.
        EstiloTexto t;
        t.tamanho = 11;
        t.cor = cor(_FG);
        t.alinhamento = Qt::AlignHCenter | Qt::AlignBottom;
        for (auto* txt : texto_eixos(ax, 0.5, 1.0, "Fase " + std::to_string(painel.fase), t))
            txt->setPadding(QMargins(0, 0, 0, static_cast<int>(px(6))));
        rotulo(eixo_x(ax), "Tempo (min)", 9);
        rotulo(eixo_y(ax), "Freq. acumulada", 9);
        tamanho_ticks(ax, 8);
        grade(eixo_x(ax), 0.2);
        grade(eixo_y(ax), 0.2);
        // Ranges are set per panel from that panel's own lines, so heights in two panels can't be
        // compared by eye without reading the axes.
        faixa_com_piso(eixo_x(ax), 0.0, xs);
        faixa_com_piso(eixo_y(ax), 0.0, ys);
        if (k == 0) legenda(ax, plotaveis(ax), Canto::Melhor, 8);
    }
    EstiloTexto e;
    e.tamanho = 13;
    e.cor = cor(_FG);
    e.alinhamento = Qt::AlignHCenter | Qt::AlignBottom;
    texto_figura(fig, 0.5, 0.03, legenda_texto, e);
    return fig;
}

}  // namespace

Figura* gerar_grafico_acumulado_por_fase_individual(const DadosParticipante& dados, Figura* fig,
                                                    std::string_view perfil)
{
    return desenhar_acumulado_por_fase(analise_acumulado_por_fase_individual(dados), fig, perfil,
                                       "Frequência acumulada por fase — " + dados.participante);
}

Figura* gerar_grafico_acumulado_por_fase_media(const ListaDados& lista_dados, Figura* fig, std::string_view perfil)
{
    const auto& ref = referencia(lista_dados);
    return gerar_grafico_acumulado_por_fase_media(ref, analise_acumulado_por_fase_media(lista_dados),
                                                  lista_dados.size(), fig, perfil);
}

Figura* gerar_grafico_acumulado_por_fase_media(const DadosParticipante& ref,
                                               const std::vector<core::PainelFase>& paineis, std::size_t n, Figura* fig,
                                               std::string_view perfil)
{
    return desenhar_acumulado_por_fase(
        paineis, fig, perfil, "Frequência acumulada por fase — Média (N=" + std::to_string(n) + ") — " + ref.titulo);
}

// ---------------------------------------------------------------- U per phase

namespace {

// The x values for charts with one point per phase: 0, 1, 2 and so on, matching the order of
// rotulos_fases. Spacing is even whatever the phase numbers are.
std::vector<double> posicoes(std::size_t n)
{
    std::vector<double> r(n);
    for (std::size_t k = 0; k < n; ++k) r[k] = static_cast<double>(k);
    return r;
}

// Shared by the individual and the mean chart. The individual one passes an empty line label and
// no legend, as its one line is already explained by the axis.
Figura* desenhar_u_por_fase(const ValoresPorFase& v, Figura* fig, const std::string& rotulo_linha, bool com_legenda,
                            std::string_view titulo, std::string_view sujeito, std::string_view experimento)
{
    auto* ax = _preparar_fig(fig);
    const auto x = posicoes(v.fases.size());
    plotar_linha(ax, x, v.valores, rotulo_linha, opcoes_fixas(COR_U, 2.0, 'o', 7.0));
    ticks_de_texto(eixo_x(ax), rotulos_fases(v.fases), 12);
    // Fits the axis to the positions of the phases, not to their numbers, since x holds the
    // indices from posicoes.
    eixo_x(ax)->setRange(faixa_auto({&x}));
    rotulo(eixo_y(ax), ROTULO_U, 14);
    eixo_y(ax)->setRange(-0.02, 1.05);
    if (com_legenda) legenda_padrao(ax, plotaveis(ax));
    grade(eixo_x(ax), 0.2);
    grade(eixo_y(ax), 0.2);
    _titulo_inferior(fig, titulo);
    _legenda_inferior(fig, sujeito, experimento, EXTRA_U, EIXO_FASES);
    return fig;
}

}  // namespace

Figura* gerar_grafico_u_por_fase_individual(const DadosParticipante& dados, Figura* fig)
{
    return desenhar_u_por_fase(analise_u_por_fase_individual(dados), fig, "", false,
                               "U por fase — " + dados.participante, dados.participante, dados.titulo);
}

Figura* gerar_grafico_u_por_fase_media(const ListaDados& lista_dados, Figura* fig)
{
    const auto& ref = referencia(lista_dados);
    return gerar_grafico_u_por_fase_media(ref, analise_u_por_fase_media(lista_dados), lista_dados.size(), fig);
}

Figura* gerar_grafico_u_por_fase_media(const DadosParticipante& ref, const ValoresPorFase& v, std::size_t n_registros,
                                       Figura* fig)
{
    const std::string n = std::to_string(n_registros);
    return desenhar_u_por_fase(v, fig, "Média U (N=" + n + ")", true,
                               "U por fase — Média (N=" + n + ") — " + ref.titulo, texto_media_n(n_registros),
                               ref.titulo);
}

// ---------------------------------------------------------------- twin axes

namespace {

// The box ends at 0.88 of the width instead of 0.97, leaving room for the tick labels and label of
// the right axis. The caller chooses the bottom margin: 0.18 over time, 0.22 by phase.
QCPAxisRect* eixos_gemeos(Figura* fig, double bottom)
{
    limpar_figura(fig);
    ParametrosSubplot p;
    p.bottom = bottom;
    p.left = 0.1;
    p.right = 0.88;
    p.top = 0.93;
    auto* ax = criar_subplots(fig, 1, 1, p).front();
    _estilizar_ax(ax);
    return ax;
}

// Gives an axis the colour of the line it measures, so the reader can tell which scale belongs to
// which curve. Visibility, ticks and labels are switched on explicitly, so it works on a right
// axis that was hidden until then.
void colorir_eixo(QCPAxis* eixo, std::string_view c, std::string_view texto)
{
    eixo->setVisible(true);
    eixo->setTicks(true);
    eixo->setTickLabels(true);
    rotulo(eixo, texto, 14);
    eixo->setLabelColor(cor(c));
    eixo->setTickLabelColor(cor(c));
    eixo->setTickPen(QPen(cor(c), px(0.8)));
}

}  // namespace

Figura* gerar_grafico_lag_u_individual(const DadosParticipante& dados, Figura* fig)
{
    auto* ax = eixos_gemeos(fig, 0.18);
    const auto s = analise_lag_u_individual(dados);
    // Needs both series in the result: unlike the mean chart, this one has no branch for a missing
    // LAG or U line.
    auto* g_lag = plotar_linha(ax, s.lag->x, s.lag->y, s.lag->rotulo, opcoes_fixas(COR_LAG, 1.5));
    rotulo(eixo_x(ax), "Tempo (minutos)", 14);
    colorir_eixo(eixo_y(ax), COR_LAG, "LAG apresentado");
    // U is plotted against the right axis with its own 0 to 1 scale; on the LAG scale its
    // variation could be flattened to nothing.
    auto* g_u = plotar_linha(ax, s.u->x, s.u->y, s.u->rotulo, opcoes_fixas(COR_U, 1.5), eixo_y2(ax));
    colorir_eixo(eixo_y2(ax), COR_U, ROTULO_U);
    eixo_y2(ax)->setRange(-0.02, 1.05);
    faixa_com_piso(eixo_x(ax), 0.0, {&s.lag->x});
    eixo_y(ax)->setRange(faixa_auto({&s.lag->y}));
    _adicionar_fases(ax, s.lag->x, dados.fases, dados.esquemas, dados.ref_condicionado);
    legenda_padrao(ax, {g_lag, g_u});
    _titulo_inferior(fig, "LAG × U — " + dados.participante);
    _legenda_inferior(fig, dados.participante, dados.titulo);
    return fig;
}

Figura* gerar_grafico_lag_u_media(const ListaDados& lista_dados, Figura* fig)
{
    if (lista_dados.empty()) eixos_gemeos(fig, 0.18);
    const auto& ref = referencia(lista_dados);
    return gerar_grafico_lag_u_media(ref, analise_lag_u_media(lista_dados), lista_dados.size(), fig);
}

// Either series may be missing. The curve is then left out, but both axes keep their labels and
// colours, and the x range is taken from whatever was drawn.
Figura* gerar_grafico_lag_u_media(const DadosParticipante& ref, const LagU& s, std::size_t n, Figura* fig)
{
    auto* ax = eixos_gemeos(fig, 0.18);
    std::vector<QCPAbstractPlottable*> itens;
    std::vector<const std::vector<double>*> xs;
    if (s.lag) {
        itens.push_back(plotar_linha(ax, s.lag->x, s.lag->y, s.lag->rotulo, opcoes_fixas(COR_LAG, 2.0)));
        xs.push_back(&s.lag->x);
        eixo_y(ax)->setRange(faixa_auto({&s.lag->y}));
    } else {
        // No LAG values to measure, so the left axis gets a plain 0 to 1.
        eixo_y(ax)->setRange(0, 1);
    }
    rotulo(eixo_x(ax), "Tempo (minutos)", 14);
    colorir_eixo(eixo_y(ax), COR_LAG, "LAG apresentado");
    if (s.u) {
        itens.push_back(plotar_linha(ax, s.u->x, s.u->y, s.u->rotulo, opcoes_fixas(COR_U, 2.0), eixo_y2(ax)));
        xs.push_back(&s.u->x);
    }
    colorir_eixo(eixo_y2(ax), COR_U, ROTULO_U);
    eixo_y2(ax)->setRange(-0.02, 1.05);
    faixa_com_piso(eixo_x(ax), 0.0, xs);
    _adicionar_fases(ax, tempo_em_minutos(ref), ref.fases, ref.esquemas, ref.ref_condicionado);
    legenda_padrao(ax, itens);
    _titulo_inferior(fig, "LAG × U — Média (N=" + std::to_string(n) + ") — " + ref.titulo);
    _legenda_inferior(fig, texto_media_n(n), ref.titulo);
    return fig;
}

namespace {

// Plots two quantities per phase on twin axes: the reinforcement rate on the left with 's'
// markers, U on the right with 'o' markers. t.taxa and t.u must both follow the order of t.fases.
Figura* desenhar_taxa_u(const TaxaU& t, Figura* fig, std::string_view rotulo_u, std::string_view titulo,
                        std::string_view sujeito, std::string_view experimento)
{
    auto* ax = eixos_gemeos(fig, 0.22);
    const auto x = posicoes(t.fases.size());
    auto* g_taxa = plotar_linha(ax, x, t.taxa, "Taxa reforços/min", opcoes_fixas(COR_TAXA, 2.0, 's', 7.0));
    colorir_eixo(eixo_y(ax), COR_TAXA, "Taxa de reforços / min");
    ticks_de_texto(eixo_x(ax), rotulos_fases(t.fases), 12);
    // Half a step is left beyond the first and last phase, so the markers stay clear of both axes:
    // 3 phases give -0.5 to 2.5.
    eixo_x(ax)->setRange(-0.5, static_cast<double>(t.fases.size()) - 0.5);
    // The rate axis starts at 0 so that heights can be compared as proportions; its top follows
    // the data, as a rate has no fixed maximum.
    faixa_com_piso(eixo_y(ax), 0.0, {&t.taxa});
    grade(eixo_y(ax), 0.2);
    auto* g_u = plotar_linha(ax, x, t.u, std::string(rotulo_u), opcoes_fixas(COR_U, 2.0, 'o', 7.0), eixo_y2(ax));
    colorir_eixo(eixo_y2(ax), COR_U, ROTULO_U);
    eixo_y2(ax)->setRange(-0.02, 1.05);
    legenda_padrao(ax, {g_taxa, g_u});
    _titulo_inferior(fig, titulo);
    _legenda_inferior(fig, sujeito, experimento, "", EIXO_FASES);
    return fig;
}

}  // namespace

Figura* gerar_grafico_taxa_u_individual(const DadosParticipante& dados, Figura* fig)
{
    return desenhar_taxa_u(analise_taxa_u_individual(dados), fig, "U",
                           "Taxa de reforços × U por fase — " + dados.participante, dados.participante, dados.titulo);
}

Figura* gerar_grafico_taxa_u_media(const ListaDados& lista_dados, Figura* fig)
{
    const auto& ref = referencia(lista_dados);
    return gerar_grafico_taxa_u_media(ref, analise_taxa_u_media(lista_dados), lista_dados.size(), fig);
}

Figura* gerar_grafico_taxa_u_media(const DadosParticipante& ref, const TaxaU& t, std::size_t n_registros, Figura* fig)
{
    const std::string n = std::to_string(n_registros);
    return desenhar_taxa_u(t, fig, "U médio", "Taxa de reforços × U — Média (N=" + n + ") — " + ref.titulo,
                           texto_media_n(n_registros), ref.titulo);
}

}  // namespace analisador::graficos
