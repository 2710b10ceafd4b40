#pragma once
// Small pieces both galleries share: their flat button, the one-line name
// dialog and the move dialog.

#include <optional>
#include <string>
#include <vector>

#include <QString>

class QPushButton;
class QWidget;

namespace veltramond::telas::galerias {

// A flat button styled by estilo::css_botao; the width is a floor.
QPushButton* botao(QWidget* pai, const QString& texto, const char* fundo, const char* hover, const char* cor_texto,
                   int largura, int altura, int raio, int fonte, bool negrito = false);

// Asks for one name (340×140, modal). nullopt when cancelled or closed.
std::optional<std::string> pedir_nome(QWidget* pai, const QString& titulo, const QString& prompt);

// The move dialog: one button per destination (label, value); nullopt when
// cancelled. Width 320, height min(420, 70 + 46 × n).
std::optional<std::string> escolher_destino(QWidget* pai, const std::vector<std::pair<QString, std::string>>& destinos);

}  // namespace veltramond::telas::galerias
