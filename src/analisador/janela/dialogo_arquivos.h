#pragma once

// The toolkit's own file dialog in the program's language: its labels and
// buttons come from the toolkit's translation (installed at start-up), and
// the columns it lists (kind, size, date) are written here as the chosen
// language writes them, whatever the system's locale.

class QFileDialog;

namespace analisador::janela {

void preparar_dialogo_de_arquivos(QFileDialog& d);

}  // namespace analisador::janela
