#pragma once

// Dashed lines of series denser than the pixel columns, drawn on a raster
// image without smoothing. A per-second series of an hour zig-zags up and
// down several times per pixel column; dashing that polyline gives the
// stroker hundreds of thousands of tiny dashes to outline and fill one by
// one, and even solid segments cost a stroke each. Here the dashes are laid
// out the same way (pattern in pen widths, flat ends, carried across
// vertices); those on near-vertical stretches, and near-vertical solid
// segments, are marked pixel by pixel on a see-through layer that is laid
// on the picture in one go.

#include <qcustomplot.h>

#include <QPen>
#include <QPointF>

namespace analisador::graficos {

// Draws the polyline `pontos[0..n)` (NaN points leave gaps) with the dashed,
// opaque `pen`. False, having drawn nothing, where this way does not apply
// (not a raster image, a vector or smoothed painter, a rotated or uneven
// transform, a see-through or cosmetic pen): the caller strokes it itself.
bool tracejar_denso(QCPPainter* painter, const QPointF* pontos, int n, const QPen& pen);

// The same for a solid, square-capped `pen`, each segment of the polyline
// stroked on its own (as the dense solid lines are drawn, without joins).
bool tracar_segmentos_denso(QCPPainter* painter, const QPointF* pontos, int n, const QPen& pen);

// Seam for tests: while on (on this thread), every dash on a near-vertical
// stretch, and every piece of a near-vertical solid segment, is placed from
// its quotients, the long way that the quick one must match pixel for pixel.
void tracejar_sem_atalho(bool ligado);

}  // namespace analisador::graficos
