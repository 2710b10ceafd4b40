#pragma once
// Shared by the source files of the Experiments screen and its dialogs only.

#include <string>

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "base/cores.h"

namespace veltramond::telas::experimentos::interno {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline QString css_cor(const QString& nome) { return base::cores::qcor(nome.toStdString()).name(); }
inline QString css_cor(const char* nome) { return css_cor(QString::fromUtf8(nome)); }

// A flat button of the screen's look: fill, hover, text colour, corner radius.
inline QPushButton* botao(QWidget* pai, const QString& texto, int w, int h, const QString& fg, const QString& hover,
                          int fonte_px, bool negrito = false, const QString& cor_texto = QStringLiteral("white"),
                          int raio = -1)
{
    auto* b = new QPushButton(texto, pai);
    if (w > 0) b->setFixedWidth(w);
    if (h > 0) b->setFixedHeight(h);
    QFont f = b->font();
    f.setPixelSize(fonte_px);
    f.setBold(negrito);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    // No default button: Return belongs to the fields' own bindings.
    b->setAutoDefault(false);
    const QString bg = fg == QStringLiteral("transparent") ? fg : css_cor(fg);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:%4px;padding:0 8px;}"
                                    "QPushButton:hover{background:%2;}QPushButton:disabled{color:%5;}")
                         .arg(bg, css_cor(hover), css_cor(cor_texto))
                         .arg(raio >= 0 ? raio : std::max(1, h) / 4)
                         .arg(css_cor("gray50")));
    return b;
}

// A plain-text label (outside text never becomes markup).
inline QLabel* rotulo(QWidget* pai, const QString& texto, int fonte_px, const char* cor, bool negrito = false)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(fonte_px);
    f.setBold(negrito);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css_cor(cor)));
    return l;
}

}  // namespace veltramond::telas::experimentos::interno
