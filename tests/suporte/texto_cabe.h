#pragma once
// Whether the texts of a window fit the room their widgets have: a label's
// lines (wrapped or not) inside its contents, a button's text inside its
// width, an option menu's choice inside its field, an empty entry's hint
// inside the entry. Measured with the program's own fonts, which the guard below puts in
// place for the length of a test (the offscreen platform would otherwise
// measure with whatever family the system falls back to).

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

#include "suporte/pasta_temporaria.h"

namespace vt_teste {

// Registers the program's fonts and makes "Inter" the default family until
// the guard goes; the default before it comes back then.
class FontesDoPrograma {
public:
    FontesDoPrograma() : antes_(QApplication::font())
    {
        static const bool carregadas = [] {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(pasta_fontes(), ec)) {
                std::string ext = e.path().extension().string();
                std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
                if (ext == ".ttf" || ext == ".otf")
                    QFontDatabase::addApplicationFont(QString::fromStdString(e.path().string()));
            }
            return true;
        }();
        (void)carregadas;
        QFont f = antes_;
        f.setFamily(QStringLiteral("Inter"));
        QApplication::setFont(f);
    }
    ~FontesDoPrograma() { QApplication::setFont(antes_); }
    FontesDoPrograma(const FontesDoPrograma&) = delete;
    FontesDoPrograma& operator=(const FontesDoPrograma&) = delete;

private:
    QFont antes_;
};

// The width an entry has for its text: inside its frame, padding and text
// margins, less the 2 px it keeps each side.
inline int espaco_do_texto(QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.width() - m.left() - m.right() - 4;
}

// Every visible label or button under `raiz` (itself included) whose text
// needs more room than it has, described.
inline std::vector<std::string> textos_cortados(QWidget* raiz)
{
    std::vector<std::string> cortados;
    QList<QWidget*> ws = raiz->findChildren<QWidget*>();
    ws.prepend(raiz);
    for (QWidget* w : ws) {
        if (!w->isVisible() || w->width() <= 1) continue;
        QString texto;
        QSize precisa, tem = w->contentsRect().size();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            texto = l->text();
            if (texto.isEmpty() || l->textFormat() == Qt::RichText ||
                (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(texto)))
                continue;
            const int margem = 2 * l->margin() + std::max(0, l->indent());
            tem -= QSize(margem, margem);
            if (l->wordWrap())
                precisa = QSize(0, l->heightForWidth(l->width()) - (l->height() - tem.height()));
            else
                precisa = l->fontMetrics().boundingRect(QRect(), Qt::AlignLeft, texto).size();
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            texto = b->text();
            if (texto.isEmpty()) continue;
            precisa = QSize(b->fontMetrics().horizontalAdvance(texto) + (b->icon().isNull() ? 4 : 24), 0);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // An empty entry's hint, inside the room left for text.
            texto = e->placeholderText();
            if (!e->text().isEmpty() || texto.isEmpty()) continue;
            tem = QSize(espaco_do_texto(e), 0);
            precisa = QSize(e->fontMetrics().horizontalAdvance(texto), 0);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // The shown choice inside the field left of the arrow.
            texto = c->currentText();
            if (texto.isEmpty()) continue;
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.currentText = texto;
            tem = QSize(c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width(),
                        0);
            precisa = QSize(c->fontMetrics().horizontalAdvance(texto), 0);
        } else {
            continue;
        }
        if (precisa.width() > tem.width() + 1 || precisa.height() > tem.height() + 1)
            cortados.push_back(std::string(w->metaObject()->className()) + " '" + texto.toStdString() + "' needs " +
                               std::to_string(precisa.width()) + "x" + std::to_string(precisa.height()) + ", has " +
                               std::to_string(tem.width()) + "x" + std::to_string(tem.height()));
    }
    return cortados;
}

// The lines of a word-wrapped label that run past its edge, where the
// toolkit cuts them: a word wider than the label (a long folder name with no
// place to break) stays whole on a line of its own. Laid out as the label
// lays out its text, at the width its text has.
inline std::vector<QString> linhas_alem_da_borda(const QLabel* l)
{
    std::vector<QString> alem;
    const int largura = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WordWrap);
    for (const QString& paragrafo : l->text().split(QLatin1Char('\n'))) {
        QTextLayout linhas(paragrafo, l->font());
        linhas.setTextOption(opcao);
        linhas.beginLayout();
        for (QTextLine linha = linhas.createLine(); linha.isValid(); linha = linhas.createLine()) {
            linha.setLineWidth(largura);
            if (linha.naturalTextWidth() > largura + 1)
                alem.push_back(paragrafo.mid(linha.textStart(), linha.textLength()));
        }
        linhas.endLayout();
    }
    return alem;
}

// The first of them; empty when every text fits.
inline std::string texto_cortado(QWidget* raiz)
{
    const auto cortados = textos_cortados(raiz);
    return cortados.empty() ? std::string() : cortados.front();
}

}  // namespace vt_teste
