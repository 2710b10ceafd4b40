#pragma once

// The phase labels over a time chart (phase number, schedule, conditioned
// reinforcement, stacked in one block per phase) and the U warning box, laid
// out again at every layout of the figure: blocks that would run into the
// one before go to a second row just below, those that fit in neither row
// are left out, and the warning box moves down below any label it would hide.

#include "graficos/figura.h"

#include <vector>

namespace analisador::graficos {

// Marks a text as line `linha` (0 at the top) of the label block of phase
// mark `bloco` (left to right), or as the warning box.
void marcar_rotulo_de_fase(QCPItemText* t, int bloco, int linha);
void marcar_alerta(QCPItemText* t);
bool eh_rotulo_de_fase(const QCPItemText* t);
bool eh_alerta(const QCPItemText* t);

// Rows of blocks in left-to-right order, each given by its horizontal extent
// in pixels: 0 or 1 for the row it takes, -1 when it fits in neither. A block
// takes the first row whose last block ends at least `folga` before it.
struct Extensao {
    double esquerda;
    double direita;
};
std::vector<int> fileiras_dos_blocos(const std::vector<Extensao>& blocos, double folga, int n_fileiras = 2);

// Lays out the marked texts of every axes of the figure for its current
// layout (the axes' pixel rectangles must be known): called on each layout.
void arrumar_rotulos_de_fases(Figura* fig);

// The pixel rectangle a text is drawn in, padding included.
QRectF retangulo_do_texto(const QCPItemText* t);

}  // namespace analisador::graficos
