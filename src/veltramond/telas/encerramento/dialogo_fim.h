#pragma once
// What the dialogs of the ending share: their window, the keyboard's way
// back to the main window when they close, and the copy of the session file
// to a folder the person picks.

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "telas/encerramento/costuras.h"

namespace veltramond::telas::encerramento {

// Once a dialog of the ending has closed, the main window takes the keyboard
// back from it.
void retomar_teclado(QWidget* j);

// The dialogs of the ending answer only their buttons and their close button:
// Escape and Enter do nothing (Enter in the e-mail field must not press Exit).
// Each is a dialog of the session's window and modal to it: the window
// manager keeps it above that window, gives it no entry of its own in the
// task bar, and a click on the window does not send it behind. While it is
// shown the window takes no clicks or keys.
class DialogoFim : public QDialog {
public:
    explicit DialogoFim(QWidget* root);
    static constexpr const char* PROPRIEDADE_CAIXA_FIM = "vt_caixa_fim";

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

std::vector<std::string> drives_removiveis();
// Where the folder picker opens: the first removable drive, else the file's folder.
std::string pasta_inicial_da_copia(const std::string& csv, const std::vector<std::string>& removiveis);

// The folder picker, then the copy of `csv` into the chosen folder. The
// folder when the copy is there; nullopt when cancelled or refused (the
// refusal shown).
std::optional<std::string> escolher_e_copiar(QWidget* topo, QWidget* janela, const std::string& csv,
                                             const std::string& inicial, bool devolver_foco, const Costuras& c);

}  // namespace veltramond::telas::encerramento
