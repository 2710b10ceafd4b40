#pragma once
// Widget builders of the Mini screen: labels, buttons, entries and frames in
// the screen's colour names and sizes.

#include <string>
#include <string_view>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "telas/execucao/estilo.h"

namespace veltramond::telas::mini_ui {

using execucao::css;
using execucao::fonte;

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// A label; text from outside is always plain text.
inline QLabel* rotulo(QWidget* pai, const QString& texto, int tam, bool negrito, std::string_view cor,
                      bool quebra = false)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    l->setFont(fonte(tam, negrito));
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor)));
    l->setWordWrap(quebra);
    return l;
}

inline void cor_rotulo(QLabel* l, std::string_view cor)
{
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor)));
}

inline QPushButton* botao(QWidget* pai, const QString& texto, int tam, bool negrito, std::string_view cor,
                          std::string_view hover, int w, int h, int raio, std::string_view texto_cor = "white")
{
    auto* b = new QPushButton(texto, pai);
    b->setFont(fonte(tam, negrito));
    b->setStyleSheet(execucao::estilo_botao(cor, hover, raio, texto_cor));
    b->setCursor(Qt::PointingHandCursor);
    // The width is a floor: a translation longer than the space still shows whole.
    if (w > 0) {
        b->setMinimumWidth(w);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton{padding:0 12px;}"));
    if (h > 0) b->setFixedHeight(h);
    return b;
}

inline void pintar_botao(QPushButton* b, std::string_view cor, std::string_view hover, int raio)
{
    b->setStyleSheet(execucao::estilo_botao(cor, hover, raio));
}

inline QLineEdit* entrada(QWidget* pai, int tam, bool senha = false)
{
    auto* e = new QLineEdit(pai);
    e->setFont(fonte(tam));
    e->setMinimumHeight(tam * 2 + 4);
    e->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;"
                                    "padding:2px 6px;}QLineEdit:disabled{background:%4;color:%5;}")
                         .arg(css("gray20"), css("gray90"), css("gray30"), css("gray20"), css("gray50")));
    if (senha) e->setEchoMode(QLineEdit::Password);
    return e;
}

inline QFrame* quadro(QWidget* pai, std::string_view cor, int raio, std::string_view borda = {})
{
    auto* f = new QFrame(pai);
    f->setObjectName(QStringLiteral("quadro"));
    f->setStyleSheet(QStringLiteral("QFrame#quadro{background:%1;border-radius:%2px;%3}")
                         .arg(css(cor))
                         .arg(raio)
                         .arg(borda.empty() ? QString() : QStringLiteral("border:1px solid %1;").arg(css(borda))));
    return f;
}

}  // namespace veltramond::telas::mini_ui
