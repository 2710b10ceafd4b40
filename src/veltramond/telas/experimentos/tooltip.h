#pragma once
// A hint for any widget: a small pale-yellow window with a fixed text that
// opens 700 ms after the pointer entered the widget (its descendants count as
// part of it) and closes when the pointer leaves it or a button is pressed.

#include <QString>

class QPoint;
class QRect;
class QWidget;

namespace veltramond::telas::experimentos {

// Attaches one hint to `widget` and to its present descendants, for the
// widget's whole life.
void _attach_tooltip(QWidget* widget, const QString& texto);

// Half-open rectangle test of the leave rule: left and top edges inside,
// right and bottom edges outside.
bool _dentro_do_retangulo(const QRect& r, const QPoint& p);

}  // namespace veltramond::telas::experimentos
