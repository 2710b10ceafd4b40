#pragma once

// Writes the figure as PNG, PDF or SVG. The figure is laid out at 100 dots
// per inch on screen; `dpi` scales the picture, and `recortar` crops it to
// the drawn content with a margin of a tenth of an inch, on the figure's own
// background.

#include <QString>

#include <optional>

class QCustomPlot;

namespace analisador::janela {

inline constexpr double DPI_FIGURA = 100.0;

// Nothing on success, else the error's text.
std::optional<QString> exportar_figura(QCustomPlot* fig, const QString& arquivo, double dpi, bool recortar);

}  // namespace analisador::janela
