#pragma once
// Room taken around an axes box by its axes, and captions fitted to the
// figure's width: what the placement of the axes in figura.cpp measures.

#include "graficos/figura.h"

namespace analisador::graficos {

double altura_abaixo_dos_eixos(QCPAxisRect* ax);
double largura_a_esquerda_dos_eixos(QCPAxisRect* ax);
void encaixar_na_largura(Figura* fig, QSize tamanho);

}  // namespace analisador::graficos
