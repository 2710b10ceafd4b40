#include "graficos/figura_medidas.h"

#include <QFontMetricsF>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace analisador::graficos {

// Height below the axes box taken by the bottom axis: ticks, tick labels
// and the axis label.
double altura_abaixo_dos_eixos(QCPAxisRect* ax)
{
    const QCPAxis* eixo = ax->axis(QCPAxis::atBottom);
    if (!eixo || !eixo->visible()) return 0.0;
    double h = eixo->offset();
    if (eixo->ticks()) h += std::max({0, eixo->tickLengthOut(), eixo->subTicks() ? eixo->subTickLengthOut() : 0});
    if (eixo->tickLabels()) {
        const QFontMetricsF fm(eixo->tickLabelFont());
        double altura_rotulos = fm.height();
        if (eixo->tickLabelRotation() != 0.0) {
            // Slanted names (transition maps) reach as far down as their longest one.
            QVector<QString> rotulos = eixo->tickVectorLabels();
            if (rotulos.isEmpty())
                if (auto* texto = dynamic_cast<QCPAxisTickerText*>(eixo->ticker().data()))
                    rotulos = texto->ticks().values().toVector();
            const double a = qDegreesToRadians(eixo->tickLabelRotation());
            for (const QString& r : rotulos)
                altura_rotulos = std::max(altura_rotulos, std::abs(fm.horizontalAdvance(r) * std::sin(a)) +
                                                              std::abs(fm.height() * std::cos(a)));
        }
        h += eixo->tickLabelPadding() + altura_rotulos;
    }
    if (!eixo->label().isEmpty()) {
        const auto linhas = eixo->label().count(QLatin1Char('\n')) + 1;
        h += eixo->labelPadding() + QFontMetricsF(eixo->labelFont()).height() * static_cast<double>(linhas);
    }
    return h;
}

// A caption line longer than the figure is wide (the window at 1366x768)
// would lose both ends: its font shrinks to fit, and grows back to its own
// size when the figure widens. Only texts in figure coordinates, written
// alone or as the lines of one caption (which shrink together, so that the
// caption keeps one size).
void encaixar_na_largura(Figura* fig, QSize tamanho)
{
    const double largura = tamanho.width() - 2.0 * px(2.0);
    if (largura <= 0.0) return;
    static const char* const TAMANHO_ORIGINAL = "va_pixels_da_fonte";
    struct Texto {
        QCPItemText* t;
        int px_original;
        double fator;
    };
    std::vector<Texto> textos;
    for (int i = 0; i < fig->itemCount(); ++i) {
        auto* t = qobject_cast<QCPItemText*>(fig->item(i));
        if (!t) continue;
        const auto* pai = dynamic_cast<const QCPItemPosition*>(t->position->parentAnchor());
        const bool da_figura = t->position->type() == QCPItemPosition::ptViewportRatio ||
                               (pai && pai->type() == QCPItemPosition::ptViewportRatio);
        if (!da_figura) continue;
        QVariant original = t->property(TAMANHO_ORIGINAL);
        if (!original.isValid()) {
            original = t->font().pixelSize();
            t->setProperty(TAMANHO_ORIGINAL, original);
        }
        const int px_original = original.toInt();
        if (px_original <= 0) continue;
        QFont f = t->font();
        f.setPixelSize(px_original);
        const double w = QFontMetricsF(f).horizontalAdvance(t->text());
        textos.push_back({t, px_original, w > largura ? largura / w : 1.0});
    }
    for (auto& a : textos)
        for (const auto& b : textos)
            if (a.t->position->parentAnchor() && a.t->position->parentAnchor() == b.t->position->parentAnchor())
                a.fator = std::min(a.fator, b.fator);
    for (const auto& x : textos) {
        QFont f = x.t->font();
        f.setPixelSize(x.fator < 1.0 ? std::max(1, static_cast<int>(std::floor(x.px_original * x.fator)))
                                     : x.px_original);
        if (f != x.t->font()) x.t->setFont(f);
    }
}

// Width left of an axes box taken by its left axis: ticks, tick labels and
// the (upright) axis label.
double largura_a_esquerda_dos_eixos(QCPAxisRect* ax)
{
    const QCPAxis* eixo = ax->axis(QCPAxis::atLeft);
    if (!eixo || !eixo->visible()) return 0.0;
    double w = eixo->offset();
    if (eixo->ticks()) w += std::max({0, eixo->tickLengthOut(), eixo->subTicks() ? eixo->subTickLengthOut() : 0});
    if (eixo->tickLabels()) {
        const QFontMetricsF fm(eixo->tickLabelFont());
        QVector<QString> rotulos = eixo->tickVectorLabels();
        if (auto* texto = dynamic_cast<QCPAxisTickerText*>(eixo->ticker().data()))
            rotulos = texto->ticks().values().toVector();
        double maior = 0.0;
        for (const QString& r : rotulos) maior = std::max(maior, fm.horizontalAdvance(r));
        w += eixo->tickLabelPadding() + maior;
    }
    if (!eixo->label().isEmpty()) {
        const auto linhas = eixo->label().count(QLatin1Char('\n')) + 1;
        w += eixo->labelPadding() + QFontMetricsF(eixo->labelFont()).height() * static_cast<double>(linhas);
    }
    return w;
}

}  // namespace analisador::graficos
