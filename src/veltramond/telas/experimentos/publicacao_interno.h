#pragma once
// Widget helpers shared by the publication side's files.

#include <functional>
#include <string>

#include <QFrame>
#include <QPointer>
#include <QString>

#include "telas/experimentos/tela_experimentos_interno.h"
#include "telas/comum/estilo.h"

class QLabel;
class QPushButton;
class QWidget;

namespace veltramond::telas::experimentos::publicacao::interno {

using comum::estilo::css;
using experimentos::interno::q;
// A flat button; `raio` < 0 takes a quarter of the height.
QPushButton* botao(QWidget* pai, const QString& texto, int fonte, int altura, const char* fg, const char* hover,
                   bool negrito = false, int largura = -1, int raio = -1);
// A plain-text label; `quebra` > 0 wraps at that width.
QLabel* rotulo(QWidget* pai, const QString& texto, int fonte, const char* cor, bool negrito = false, int quebra = 0);
// Gives a wrapped label of fixed width the height its text needs.
void ajustar_altura(QLabel* l);
// A backdrop still up (not closed, not destroyed).
inline bool viva(const QPointer<QFrame>& f) { return f && !f->property("vt_fechado").toBool(); }

}  // namespace veltramond::telas::experimentos::publicacao::interno
