#pragma once

// The axes' grids drawn band by band. The raster painter hands any fill of
// more than about a hundred spans to a pool of threads and waits for them;
// a vertical grid line has one span per row, so every one of them became a
// round trip through that pool: little work, and on a busy machine long
// waits for the threads to be scheduled. Drawn in bands of fewer rows, each
// fill stays on the drawing thread; the bands split the rows between them,
// so every pixel is drawn once, as before.

#include <qcustomplot.h>

namespace analisador::graficos {

// Each grid of the figure's "main" layer is handed to a stand-in that takes
// its place in the drawing order there and draws it with the same clip and
// smoothing, vertical lines in bands; the grid itself goes to the hidden
// "grid" layer. Stand-ins whose grid is gone are removed. Call after axes
// are created or removed.
void grade_em_faixas(QCustomPlot* fig);

}  // namespace analisador::graficos
