#pragma once
// The interface fonts shipped beside the program.

#include <QString>

namespace analisador::janela {

// Adds the fonts (.otf, .ttf) of the font folder under `pasta_programa`, the
// folder of the executable, to the application; the same folder the main
// program reads in a built or installed copy. Returns how many were added.
int carregar_fontes(const QString& pasta_programa);

}  // namespace analisador::janela
