#pragma once
// A yes/no question: a title and a line under it, centred, over two coloured
// buttons side by side, in a fixed-size window centred on the screen. The
// caller picks the dialog (its modality, its keys) and the sizes; the answer
// comes back once, however the question is left.

#include <functional>

#include <QString>

#include "telas/comum/estilo_cores.h"

class QDialog;

namespace veltramond::telas::comum::pergunta {

struct Botao {
    const char* chave = nullptr;  // the button's text (a translation key)
    int largura = 0;
    const char* cor = nullptr;
    const char* hover = nullptr;
};

struct Pergunta {
    QString nome;                  // the dialog's object name
    const char* titulo = nullptr;  // translation keys
    const char* linha = nullptr;
    const char* cor_titulo = comum::estilo::cor::texto;
    const char* cor_linha = comum::estilo::cor::texto_mudo;
    int fonte_titulo = 0, fonte_linha = 0, fonte_botao = 0;
    int largura = 0, altura = 0;  // the dialog's size
    int sw = 0, sh = 0;           // the screen's, to centre it
    int topo = 0;                 // above the title
    int entre = 0;                // between the title and the line
    int folga = 0;                // above and below the buttons
    int altura_botao = 0;
    Botao nao, sim;  // left to right
};

// Lays the question out in `dlg` (an empty dialog, its parent set), centres
// it and shows it, giving it the keyboard once the window system has mapped
// it. `resposta` comes exactly once, after the dialog is hidden (it is
// deleted later): true for `sim`, false for `nao` or a rejection (the
// window's close button).
void mostrar(QDialog* dlg, const Pergunta& p, std::function<void(bool)> resposta);

}  // namespace veltramond::telas::comum::pergunta
