#include "janela/estilo.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextLayout>

#include <cmath>

namespace analisador::janela {

QColor cor_tk(const QString& nome)
{
    const QString n = nome.trimmed().toLower();
    for (const QString& prefixo : {QStringLiteral("gray"), QStringLiteral("grey")}) {
        if (n.startsWith(prefixo)) {
            bool ok = false;
            const int pct = n.mid(prefixo.size()).toInt(&ok);
            if (ok && pct >= 0 && pct <= 100) {
                const int v = static_cast<int>(std::lround(pct * 2.55));
                return QColor(v, v, v);
            }
        }
    }
    return QColor(n);
}

QString hex(const QString& nome) { return cor_tk(nome).name(QColor::HexRgb); }

QFont fonte(int px, bool negrito, const QString& familia)
{
    QFont f = familia.isEmpty() ? QApplication::font() : QFont(familia);
    f.setPixelSize(px);
    f.setBold(negrito);
    return f;
}

void pintar_botao(QPushButton* b, const QString& cor, const QString& hover, bool alinhar_esquerda)
{
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %3; border: none; border-radius: 6px;"
                                    " padding: 0px 8px; %4 }"
                                    "QPushButton:hover { background-color: %2; }"
                                    "QPushButton:disabled { color: #8a8a8a; }")
                         .arg(hex(cor), hex(hover), COR_TEXTO_BOTAO,
                              alinhar_esquerda ? QStringLiteral("text-align: left;") : QString()));
}

QPushButton* novo_botao(const QString& texto, int px, int altura, const QString& cor, const QString& hover,
                        QWidget* pai, bool negrito)
{
    auto* b = new QPushButton(texto, pai);
    b->setFont(fonte(px, negrito));
    b->setFixedHeight(altura);
    b->setCursor(Qt::PointingHandCursor);
    pintar_botao(b, cor, hover);
    return b;
}

QLabel* novo_rotulo(const QString& texto, int px, const QString& cor, QWidget* pai, bool negrito)
{
    auto* l = new QLabel(pai);
    l->setTextFormat(Qt::PlainText);
    l->setText(texto);
    l->setFont(fonte(px, negrito));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(hex(cor)));
    return l;
}

RotuloElidido::RotuloElidido(QWidget* pai) : QLabel(pai)
{
    setTextFormat(Qt::PlainText);
    // Its width comes from the layout, never from the text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void RotuloElidido::definir(const QString& texto)
{
    completo_ = texto;
    setToolTip(texto);
    elidir();
    if (minimo_linhas_ > 0) updateGeometry();
}

void RotuloElidido::altura_pelo_texto(int minimo_linhas)
{
    minimo_linhas_ = std::max(1, minimo_linhas);
    updateGeometry();
}

int RotuloElidido::largura_do_texto() const
{
    const QMargins m = contentsMargins();
    int w = width();
    // Before the first layout: the widest it may become.
    if (!testAttribute(Qt::WA_Resized) && maximumWidth() < QWIDGETSIZE_MAX) w = maximumWidth();
    return std::max(1, w - m.left() - m.right() - 2 * margin());
}

QSize RotuloElidido::sizeHint() const
{
    if (minimo_linhas_ == 0) return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const int n = static_cast<int>(linhas(largura_do_texto(), 0).size());
    return {QLabel::sizeHint().width(),
            std::max(1, n) * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin()};
}

QSize RotuloElidido::minimumSizeHint() const
{
    if (minimo_linhas_ == 0) return QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    const int n = std::min(minimo_linhas_, std::max(1, static_cast<int>(linhas(largura_do_texto(), 0).size())));
    return {0, n * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin()};
}

void RotuloElidido::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    elidir();
    // Another width wraps the text into another number of lines.
    if (minimo_linhas_ > 0 && e->size().width() != e->oldSize().width()) updateGeometry();
}

QStringList RotuloElidido::linhas(int largura, int maximo) const
{
    const QFontMetrics fm = fontMetrics();
    const QStringList paragrafos = completo_.split(QLatin1Char('\n'));
    QStringList r;
    for (qsizetype p = 0; p < paragrafos.size(); ++p) {
        const QString& texto = paragrafos[p];
        QTextLayout layout(texto, font());
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opcao);
        layout.beginLayout();
        bool parou = false;
        for (;;) {
            QTextLine l = layout.createLine();
            if (!l.isValid()) break;
            l.setLineWidth(largura);
            if (maximo > 0 && r.size() == maximo - 1) {
                // The last line that fits: the rest of this paragraph, and
                // an ellipsis when anything (here or below) is left out.
                const QString resto = texto.mid(l.textStart()).trimmed();
                const bool mais_abaixo = p + 1 < paragrafos.size();
                QString ultima = fm.elidedText(resto, Qt::ElideRight, largura);
                if (mais_abaixo && ultima == resto) {
                    const QString reticencias(QChar(0x2026));
                    ultima = fm.elidedText(resto + reticencias, Qt::ElideRight, largura);
                    if (!ultima.endsWith(reticencias))
                        ultima = fm.elidedText(resto, Qt::ElideRight, largura - fm.horizontalAdvance(reticencias)) +
                                 reticencias;
                }
                r << ultima;
                parou = true;
                break;
            }
            r << texto.mid(l.textStart(), l.textLength()).trimmed();
        }
        layout.endLayout();
        if (parou) break;
    }
    return r;
}

void RotuloElidido::elidir()
{
    const QRect caixa = contentsRect();
    if (caixa.width() <= 0) {
        setText(completo_);
        return;
    }
    // As many lines as its height holds, broken between words.
    const int n_linhas = std::max(1, caixa.height() / std::max(1, fontMetrics().lineSpacing()));
    setText(linhas(caixa.width(), n_linhas).join(QLatin1Char('\n')));
}

QFrame* novo_quadro(QWidget* pai, const QString& cor)
{
    auto* f = new QFrame(pai);
    f->setFrameShape(QFrame::NoFrame);
    if (!cor.isEmpty()) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, cor_tk(cor));
        f->setPalette(p);
    }
    return f;
}

QString folha_estilo_janela()
{
    return QStringLiteral(
               "QLineEdit, QComboBox { background-color: #343638; color: #D6D6D6; border: 2px solid #565B5E;"
               " border-radius: 6px; padding: 1px 3px; }"
               "QComboBox QAbstractItemView { background-color: #2B2B2B; color: #D6D6D6;"
               " selection-background-color: #1F6AA5; border: 1px solid #565B5E; }"
               "QComboBox#menu_perfil { background-color: #1F6AA5; border: none; }"
               "QRadioButton { color: #D6D6D6; background: transparent; spacing: 8px; }"
               "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 9px; border: 2px solid #949A9F;"
               " background: transparent; }"
               "QRadioButton::indicator:checked { width: 8px; height: 8px; border: 5px solid #1F6AA5; background: "
               "#DCE4EE; }"
               "QScrollArea { background: transparent; border: none; }"
               "QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 24px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
               "QToolTip { color: #DCE4EE; background-color: #2B2B2B; border: 1px solid #565B5E; }")
        .arg(hex(QStringLiteral("gray41")));
}

}  // namespace analisador::janela
