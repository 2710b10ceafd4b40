// The grids drawn band by band by their stand-ins come out pixel for pixel
// as QCustomPlot draws them itself: translucent lines blended once, the clip
// and the drawing order (each grid between its axis rectangle and the axes
// and lines drawn after it) kept, at 100 and 150 dpi.
#include "graficos/grade_em_faixas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

namespace {

const QRgb FUNDO_FIGURA = qRgb(26, 26, 26);
const QRgb FUNDO_EIXOS = qRgb(42, 42, 42);

// Axes made as the charts make them: a rectangle created on the current
// ("main") layer, its grids there among the other objects.
std::unique_ptr<QCustomPlot> figura()
{
    auto fig = std::make_unique<QCustomPlot>();
    fig->resize(700, 450);
    fig->setBackground(QColor(FUNDO_FIGURA));
    fig->plotLayout()->clear();
    auto* ax = new QCPAxisRect(fig.get(), true);
    fig->plotLayout()->addElement(0, 0, ax);
    ax->setBackground(QColor(FUNDO_EIXOS));
    for (auto* eixo : ax->axes()) {
        eixo->setVisible(true);
        eixo->setBasePen(QPen(QColor(200, 200, 200), 1.3));
        eixo->grid()->setVisible(true);
        eixo->grid()->setPen(QPen(QColor(85, 85, 85, 51), 1.11));
    }
    // A different pen where the grids cross, so their order shows.
    ax->axis(QCPAxis::atLeft)->grid()->setPen(QPen(QColor(180, 90, 40, 120), 2.2));
    ax->axis(QCPAxis::atBottom)->setRange(-3.3, 61.7);
    ax->axis(QCPAxis::atLeft)->setRange(-0.2, 2.3);
    auto* g = fig->addGraph(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
    g->setData({0, 10, 20, 30, 40, 50, 60}, {0, 2, 1, 2, 0, 1, 2});
    g->setPen(QPen(QColor(119, 119, 119), 2.08));
    return fig;
}

QImage desenhar(QCustomPlot& fig, double escala)
{
    QImage img(static_cast<int>(fig.width() * escala), static_cast<int>(fig.height() * escala), QImage::Format_RGB32);
    img.fill(FUNDO_FIGURA);
    QCPPainter p(&img);
    p.scale(escala, escala);
    fig.toPainter(&p, fig.width(), fig.height());
    p.end();
    return img;
}

TEST(GradeEmFaixas, MesmosPixelsQueAGradeDoQCustomPlot)
{
    for (const double escala : {1.0, 1.5}) {
        SCOPED_TRACE(std::to_string(escala));
        auto fig = figura();
        const QImage antes = desenhar(*fig, escala);
        analisador::graficos::grade_em_faixas(fig.get());
        ASSERT_FALSE(fig->layer(QStringLiteral("grid"))->visible());
        const QImage depois = desenhar(*fig, escala);
        long grade = 0;
        long diferentes = 0;
        for (int y = 0; y < antes.height(); ++y)
            for (int x = 0; x < antes.width(); ++x) {
                grade += antes.pixel(x, y) != FUNDO_EIXOS && antes.pixel(x, y) != FUNDO_FIGURA;
                diferentes += antes.pixel(x, y) != depois.pixel(x, y);
            }
        ASSERT_GT(grade, 5000);
        EXPECT_EQ(diferentes, 0);
        // Called again (axes unchanged) it leaves the drawing as it is.
        analisador::graficos::grade_em_faixas(fig.get());
        EXPECT_TRUE(desenhar(*fig, escala) == depois);
    }
}

}  // namespace
