/*
 * Saves a plotted figure to disk, picking the route by the file's extension. The arguments are
 * checked first, then a rectangle in figure pixels is chosen, either the whole figure or the drawn
 * content. The PNG route scales and cuts a rendered image by that rectangle, while the PDF and SVG
 * routes replay the drawing through a painter whose window is that rectangle. The requested dpi
 * therefore changes the PNG alone. Failures come back as text for the user and an empty result
 * means success.
 */
#include "janela/exportar.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <qcustomplot.h>

#include <cmath>

namespace analisador::janela {

namespace {

// Smallest rectangle (figure pixels) holding everything that differs from the
// background, widened by a tenth of an inch and kept inside the figure.
QRect caixa_desenhada(QCustomPlot* fig, int w, int h)
{
    // Rendering at scale 1.0 makes one image pixel equal one figure pixel, and RGB32 lets each
    // scan line be read as an array of QRgb.
    const QImage img = fig->toPixmap(w, h, 1.0).toImage().convertToFormat(QImage::Format_RGB32);
    // The top-left pixel is taken as the background, so a tight box needs that corner free of
    // drawing.
    const QRgb fundo = img.pixel(0, 0);
    // The bounds start inverted so the first differing pixel sets all four; x1 still at -1
    // afterwards means a blank figure.
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (linha[x] != fundo) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return QRect(0, 0, w, h);
    // 100 * 0.1 gives 10 pixels. Content from x = 50 to 199 becomes 40 to 209, a width of 170,
    // because QRect includes both corner points.
    const int pad = static_cast<int>(std::lround(DPI_FIGURA * 0.1));
    return QRect(QPoint(x0 - pad, y0 - pad), QPoint(x1 + pad, y1 + pad)).intersected(QRect(0, 0, w, h));
}

}  // namespace

std::optional<QString> exportar_figura(QCustomPlot* fig, const QString& arquivo, double dpi, bool recortar)
{
    if (!fig)
        return QStringLiteral("não há figura para salvar");
    QString ext = QFileInfo(arquivo).suffix().toLower();
    if (ext.isEmpty())
        ext = QStringLiteral("png");
    // Refused before any rendering, so an unsupported extension leaves the disk untouched.
    if (ext != QStringLiteral("png") && ext != QStringLiteral("pdf") && ext != QStringLiteral("svg"))
        return QStringLiteral("Formato \"%1\" não suportado (formatos aceitos: png, pdf, svg).").arg(ext);

    const int w = std::max(1, fig->width());
    const int h = std::max(1, fig->height());
    const QRect caixa = recortar ? caixa_desenhada(fig, w, h) : QRect(0, 0, w, h);
    const double escala = dpi / DPI_FIGURA;

    if (ext == QStringLiteral("png")) {
        QImage img = fig->toPixmap(w, h, escala).toImage();
        // The origin is floored and the size rounded separately, so the rectangle can pass the
        // image's edge by a pixel; the intersection below trims it. At 150 dpi, x = 33 and width
        // 101 become 49 and 152.
        const QRect alvo(static_cast<int>(std::floor(caixa.x() * escala)), static_cast<int>(std::floor(caixa.y() * escala)),
                         static_cast<int>(std::lround(caixa.width() * escala)),
                         static_cast<int>(std::lround(caixa.height() * escala)));
        img = img.copy(alvo.intersected(img.rect()));
        // PNG stores its density per metre: 300 dpi / 0.0254 gives 11811.
        const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        // The format is named explicitly because a file name without an extension also takes this
        // route.
        if (!img.save(arquivo, "PNG"))
            return QStringLiteral("não foi possível gravar %1").arg(arquivo);
        return std::nullopt;
    }

    // Vector formats: the device keeps the screen's resolution so fonts sized
    // in points keep their proportion to the layout; the page has the figure's
    // physical size at 100 dots per inch.
    const int dpi_tela = std::max(1, fig->logicalDpiX());
    // On a 96 dpi screen the factor is 0.96, so 500 figure pixels become 480 device units, still 5
    // inches.
    const double fator = dpi_tela / DPI_FIGURA;
    const QSize pagina(static_cast<int>(std::lround(caixa.width() * fator)),
                       static_cast<int>(std::lround(caixa.height() * fator)));

    if (ext == QStringLiteral("pdf")) {
        QPdfWriter pdf(arquivo);
        pdf.setResolution(dpi_tela);
        pdf.setCreator(QStringLiteral("Analisador Veltramond"));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Points are 1/72 inch: 500 pixels become 360 points. ExactMatch stops Qt from snapping to
        // a nearby standard paper size. Page settings must precede begin(), which opens the first
        // page.
        pdf.setPageSize(QPageSize(QSizeF(caixa.width() / DPI_FIGURA * 72.0, caixa.height() / DPI_FIGURA * 72.0),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        QCPPainter p;
        if (!p.begin(&pdf))
            return QStringLiteral("não foi possível gravar %1").arg(arquivo);
        p.setMode(QCPPainter::pmVectorized);
        p.setMode(QCPPainter::pmNoCaching);
        // Mapping the crop rectangle onto the whole page both shifts and scales the drawing, so
        // toPainter can still lay out the full figure.
        p.setWindow(caixa);
        p.setViewport(QRect(QPoint(0, 0), pagina));
        fig->toPainter(&p, w, h);
        if (!p.end())
            return QStringLiteral("não foi possível gravar %1").arg(arquivo);
        return std::nullopt;
    }

    QSvgGenerator svg;
    svg.setFileName(arquivo);
    svg.setResolution(dpi_tela);
    svg.setSize(pagina);
    svg.setViewBox(QRect(QPoint(0, 0), pagina));
    svg.setTitle(QStringLiteral("Gráfico"));
    QCPPainter p;
    if (!p.begin(&svg))
        return QStringLiteral("não foi possível gravar %1").arg(arquivo);
    p.setMode(QCPPainter::pmVectorized);
    p.setMode(QCPPainter::pmNoCaching);
    p.setWindow(caixa);
    p.setViewport(QRect(QPoint(0, 0), pagina));
    fig->toPainter(&p, w, h);
    p.end();
    // Success is judged by the file on disk, which must exist and have content.
    if (!QFileInfo(arquivo).isFile() || QFileInfo(arquivo).size() == 0)
        return QStringLiteral("não foi possível gravar %1").arg(arquivo);
    return std::nullopt;
}

}  // namespace analisador::janela
