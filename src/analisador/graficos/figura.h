#pragma once

// Small layer over QCustomPlot for the analyzer's charts: axes placed by
// fractions of the figure (subplot parameters), texts in figure, axes or
// mixed coordinates, marker shapes and dash patterns, hatched bar brushes,
// legends placed in a corner, and the export cropped to the drawn content.
// Sizes are given in points and drawn at 100 pixels per inch.

#include "core/estilos.h"

#include <qcustomplot.h>

#include <QColor>
#include <QFont>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analisador::graficos {

using Figura = QCustomPlot;

inline constexpr double PIXELS_POR_POLEGADA = 100.0;

// Style greys of the dark chart look.
inline constexpr std::string_view _BG = "#1a1a1a";
inline constexpr std::string_view _FG = "#cccccc";
inline constexpr std::string_view _AX = "#2a2a2a";
inline constexpr std::string_view _GRD = "#555555";

double px(double pontos);
QColor cor(std::string_view nome, double alfa = 1.0);
QFont fonte(double pontos, bool italico = false);
QString qs(std::string_view texto);

// Fractions of the figure: the grid of subplots spans left..right and
// bottom..top; wspace and hspace are the gaps as fractions of a cell.
struct ParametrosSubplot {
    double left = 0.125;
    double bottom = 0.11;
    double right = 0.9;
    double top = 0.88;
    double wspace = 0.2;
    double hspace = 0.2;
};

// Removes everything of the previous chart and paints the background.
void limpar_figura(Figura* fig, std::string_view fundo = _BG);

// A rows x cols grid of axes; `celulas` lists the cells to create (row-major
// indices), all of them when empty. Returns the axes in the order of `celulas`.
std::vector<QCPAxisRect*> criar_subplots(Figura* fig, int linhas, int colunas, const ParametrosSubplot& p,
                                         std::vector<int> celulas = {});

// The subplot parameters of the figure, and a change of them (margins dialog).
ParametrosSubplot parametros_subplot(const Figura* fig);
void ajustar_subplots(Figura* fig, const ParametrosSubplot& p);

// A colour bar that takes its room from the right of the axes.
QCPColorScale* adicionar_barra_de_cor(Figura* fig, QCPAxisRect* ax);

// Texts. Alignment is Qt's (e.g. Qt::AlignHCenter | Qt::AlignBottom).
struct EstiloTexto {
    double tamanho = 10.0;
    QColor cor = QColor(0, 0, 0);
    Qt::Alignment alinhamento = Qt::AlignCenter;
    bool italico = false;
    double espacamento = 1.2;  // distance between baselines, in font sizes
    double rotacao = 0.0;
};
// x, y as fractions of the figure from its lower left corner.
std::vector<QCPItemText*> texto_figura(Figura* fig, double x, double y, std::string_view texto, const EstiloTexto& e);
// x, y as fractions of the axes box from its lower left corner.
std::vector<QCPItemText*> texto_eixos(QCPAxisRect* ax, double x, double y, std::string_view texto, const EstiloTexto& e,
                                      const QBrush& fundo = Qt::NoBrush, const QPen& borda = Qt::NoPen);
// x in data units, y as a fraction of the axes height.
std::vector<QCPItemText*> texto_misto(QCPAxisRect* ax, double x, double y, std::string_view texto,
                                      const EstiloTexto& e);
// x, y in data units.
std::vector<QCPItemText*> texto_dados(QCPAxisRect* ax, double x, double y, std::string_view texto,
                                      const EstiloTexto& e);

// A line over the full height of the axes at x (data units).
void linha_vertical(QCPAxisRect* ax, double x, const QColor& c, double largura_pt, std::vector<double> tracejado);

// One line with the extra options of the monochrome profile; NaN leaves a gap.
struct OpcoesLinha {
    QColor cor;
    double largura = 1.5;
    core::EstiloLinha estilo;
    char marcador = 0;  // a marker of its own (no profile), 0 for none
    double tamanho_marcador = 6.0;
};
QCPGraph* plotar_linha(QCPAxisRect* ax, const std::vector<double>& x, const std::vector<double>& y,
                       const std::string& rotulo, const OpcoesLinha& o, QCPAxis* eixo_y = nullptr);

// A filled marker shape of the given code ("o", "s", "^", "D", "v", "P", "X", "*", "h").
QCPScatterStyle estilo_marcador(char codigo, double tamanho_pt, const QColor& c);
// Brush of a bar: its colour, with hatch lines when a hatch text is given.
QBrush pincel_barra(const QColor& c, std::string_view hatch, const QColor& cor_hachura);

// Legend of the given plottables in a corner of the axes.
enum class Canto { SuperiorEsquerdo, SuperiorDireito, InferiorEsquerdo, InferiorDireito, Melhor };
QCPLegend* legenda(QCPAxisRect* ax, const std::vector<QCPAbstractPlottable*>& itens, Canto canto, double tamanho,
                   bool sempre = false);

// Dark axes: background, border lines, ticks and tick labels, axis labels.
void estilizar_eixos(QCPAxisRect* ax);
void grade(QCPAxis* eixo, double alfa, std::string_view c = _GRD);
// Automatic range with 5% margins over the finite values.
QCPRange faixa_auto(const std::vector<const std::vector<double>*>& series);
// Tick labels "Fase n" at positions 0..n-1.
void ticks_de_texto(QCPAxis* eixo, const std::vector<QString>& rotulos, double tamanho);

// Saves the figure as PNG, PDF or SVG (by the extension; none means PNG) at
// `dpi`; `recortar` crops it to the drawn content with a tenth of an inch of
// border, on the figure's background. Nothing on success, else the error's
// text for the user.
std::optional<std::string> exportar_figura(Figura* fig, const std::filesystem::path& caminho, double dpi = 150.0,
                                           bool recortar = true);
// The figure as an image at `dpi` (uncropped), for tests and previews.
QImage imagem_da_figura(Figura* fig, double dpi = PIXELS_POR_POLEGADA);

}  // namespace analisador::graficos
