#pragma once
// Small helpers shared by the session screens' widgets.

#include <string_view>

#include <QColor>
#include <QFont>
#include <QString>

#include "base/cores.h"

namespace veltramond::telas::execucao {

// A colour name of the program's palette, in style-sheet form.
inline QString css(std::string_view nome) {
    if (nome == "transparent") return QStringLiteral("transparent");
    const QColor c = cores::qcor(nome);
    return c.isValid() ? c.name() : QStringLiteral("transparent");
}

inline QFont fonte(int tamanho, bool negrito = false) {
    QFont f;
    f.setPixelSize(tamanho);
    f.setBold(negrito);
    return f;
}

// Style of a rounded button with a fill and a hover fill.
inline QString estilo_botao(std::string_view cor, std::string_view hover, int raio, std::string_view texto = "white",
                            std::string_view texto_off = "gray50") {
    return QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:%4px;}"
                          "QPushButton:hover:enabled{background:%2;}QPushButton:disabled{color:%5;}")
        .arg(css(cor), css(hover), css(texto))
        .arg(raio)
        .arg(css(texto_off));
}

}  // namespace veltramond::telas::execucao
