// A figure drawn into a picture, as the window's preview and "Salvar
// gráfico…" ask for it, and written to a file: PNG through our own writer,
// PDF and SVG through the toolkit's vector devices.
#include "graficos/figura.h"

#include "graficos/figura_desenho.h"
#include "graficos/gravador_png.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSvgGenerator>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VA_CAIXA_SSE2 1
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

namespace analisador::graficos {

namespace {

// The image that the next drawing of this size and format paints on. The
// last one is kept and painted over once nobody else holds it: a fresh image
// of a chart's size costs more in first-touch page faults than drawing the
// chart itself. One per format, as previews and exports alternate.
QImage& superficie(QSize tam, QImage::Format formato)
{
    thread_local std::vector<QImage> guardadas;
    for (QImage& img : guardadas)
        if (img.format() == formato) {
            if (img.size() != tam || !img.isDetached()) img = QImage(tam, formato);
            return img;
        }
    guardadas.emplace_back(tam, formato);
    return guardadas.back();
}

QImage desenhar_imagem(Figura* fig, double dpi, QImage::Format formato)
{
    const QSize tam = fig->size();
    fig->setViewport(QRect(QPoint(0, 0), tam));
    reposicionar_figura(fig, tam);
    // Our own painter rather than toPixmap(), which asks for the slow
    // polyline drawing of printers.
    const double escala = dpi / PIXELS_POR_POLEGADA;
    QImage& img = superficie(QSize(static_cast<int>(std::lround(tam.width() * escala)),
                                   static_cast<int>(std::lround(tam.height() * escala))),
                             formato);
    // The image is reused: every pixel must be painted anew. A figure that
    // our builders prepared paints its opaque background over the whole
    // picture itself (the picture's size rounds as its fill does): filling
    // the picture first as well would write every pixel twice.
    const std::optional<QColor> fundo = fundo_da_figura(fig);
    if (!fundo || fundo->alpha() != 255) img.fill(fundo.value_or(QColor(Qt::white)));
    QCPPainter painter(&img);
    painter.scale(escala, escala);
    fig->toPainter(&painter, tam.width(), tam.height());
    painter.end();
    return img;
}

}  // namespace

QImage imagem_da_figura(Figura* fig, double dpi)
{
    return desenhar_imagem(fig, dpi, QImage::Format_ARGB32_Premultiplied);
}

namespace {

// The first pixel from `de` on that is not `fundo`, or `ate` when there is none.
int primeiro_diferente(const QRgb* linha, int de, int ate, QRgb fundo)
{
    int x = de;
#if defined(VA_CAIXA_SSE2)
    const __m128i f = _mm_set1_epi32(static_cast<int>(fundo));
    for (; x + 4 <= ate; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(linha + x));
        const int iguais = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(p, f)));
        if (iguais != 0xf) return x + std::countr_one(static_cast<unsigned>(iguais));
    }
#endif
    while (x < ate && linha[x] == fundo) ++x;
    return x;
}

// The last pixel before `ate` and after `limite` that is not `fundo`, or `limite` when there is none.
int ultimo_diferente(const QRgb* linha, int ate, int limite, QRgb fundo)
{
    int x = ate - 1;
#if defined(VA_CAIXA_SSE2)
    const __m128i f = _mm_set1_epi32(static_cast<int>(fundo));
    for (; x - 3 > limite; x -= 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(linha + x - 3));
        const int iguais = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(p, f)));
        if (iguais != 0xf) return x - std::countl_one(static_cast<unsigned>(iguais) << 28);
    }
#endif
    while (x > limite && linha[x] == fundo) --x;
    return x;
}

}  // namespace

// Bounding box of everything that differs from the background. Each row is
// searched from both ends only as far as the box found so far leaves open,
// four pixels a step.
QRect caixa_do_conteudo(const QImage& img, QRgb fundo)
{
    const int largura = img.width();
    const int altura = img.height();
    int x0 = largura;
    int y0 = altura;
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < altura; ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const int x = primeiro_diferente(linha, 0, largura, fundo);
        if (x == largura) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, ultimo_diferente(linha, largura, x1, fundo));
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) return img.rect();
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

namespace {

// Whether a plottable fills with a pattern (the bars' hatching is a tiled
// picture): the picture then repeats along its rows.
bool tem_hachuras(Figura* fig)
{
    for (int i = 0; i < fig->plottableCount(); ++i) {
        const Qt::BrushStyle estilo = fig->plottable(i)->brush().style();
        if (estilo == Qt::TexturePattern || (estilo >= Qt::Dense1Pattern && estilo <= Qt::DiagCrossPattern))
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> exportar_figura(Figura* fig, const std::filesystem::path& caminho, double dpi, bool recortar)
{
    if (!fig) return std::string("não há figura para salvar");
    const QString nome = QString::fromStdU16String(caminho.u16string());
    QString ext = QFileInfo(nome).suffix().toLower();
    if (ext.isEmpty()) ext = QStringLiteral("png");
    if (ext != QStringLiteral("png") && ext != QStringLiteral("pdf") && ext != QStringLiteral("svg"))
        return QStringLiteral("Formato \"%1\" não suportado (formatos aceitos: png, pdf, svg).").arg(ext).toStdString();
    const auto falha = [&nome] { return QStringLiteral("não foi possível gravar %1").arg(nome).toStdString(); };

    const std::optional<QColor> proprio = fundo_da_figura(fig);
    // On an opaque background every pixel is opaque: drawn without an alpha
    // channel, the image goes to the encoder as it is and the file has no
    // alpha either. A see-through background keeps its alpha.
    const bool opaco = !proprio || proprio->alpha() == 255;
    QImage bruta = desenhar_imagem(fig, dpi, opaco ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (!opaco) bruta.convertTo(QImage::Format_ARGB32);
    // A figure not drawn by our builders still has a background of its own.
    const QColor fundo = proprio ? *proprio : bruta.pixelColor(0, 0);
    const int borda = static_cast<int>(std::lround(0.1 * dpi));
    const QRect corte =
        recortar
            ? caixa_do_conteudo(bruta, fundo.rgba()).adjusted(-borda, -borda, borda, borda).intersected(bruta.rect())
            : bruta.rect();

    if (ext == QStringLiteral("png")) {
        const int pontos_por_metro = static_cast<int>(std::lround(dpi / 0.0254));
        if (opaco) {
            // The crop is written from the drawn image as it stands, without a copy.
            // An existing file is written over in place and cut to the new length
            // after: emptying it first costs more than the encoding on some file systems.
            QFile arquivo(nome);
            if (!arquivo.open(QIODevice::ReadWrite) && !arquivo.open(QIODevice::WriteOnly)) return falha();
            const Compressao compressao = tem_hachuras(fig) ? Compressao::repeticoes : Compressao::corridas;
            const bool ok = gravar_png_opaco(bruta, corte, pontos_por_metro, arquivo, compressao);
            const bool cortado = ok && arquivo.resize(arquivo.pos());
            arquivo.close();
            if (!cortado || arquivo.error() != QFileDevice::NoError) {
                arquivo.remove();  // no half-written picture left behind
                return falha();
            }
            return std::nullopt;
        }
        const uchar* inicio = bruta.constBits() + corte.y() * bruta.bytesPerLine() + corte.x() * 4;
        QImage recorte(inicio, corte.width(), corte.height(), bruta.bytesPerLine(), bruta.format());
        recorte.setDotsPerMeterX(pontos_por_metro);
        recorte.setDotsPerMeterY(pontos_por_metro);
        if (!recorte.save(nome, "PNG")) return falha();
        return std::nullopt;
    }

    // Vector formats: the device keeps the screen's resolution so that fonts
    // sized in points keep their proportion to the layout; the page is the
    // cropped figure at its physical size (100 pixels per inch).
    const double escala = dpi / PIXELS_POR_POLEGADA;
    const QRectF caixa(corte.x() / escala, corte.y() / escala, corte.width() / escala, corte.height() / escala);
    const QSize tam = fig->size();
    const int dpi_tela = std::max(1, fig->logicalDpiX());
    const double fator = dpi_tela / PIXELS_POR_POLEGADA;
    const QSize pagina(std::max(1, static_cast<int>(std::lround(caixa.width() * fator))),
                       std::max(1, static_cast<int>(std::lround(caixa.height() * fator))));
    const auto desenhar = [&](QPaintDevice* dispositivo) {
        QCPPainter painter;
        if (!painter.begin(dispositivo)) return false;
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        painter.fillRect(QRect(QPoint(0, 0), pagina), fundo);
        painter.scale(fator, fator);
        painter.translate(-caixa.topLeft());
        fig->toPainter(&painter, tam.width(), tam.height());
        return painter.end();
    };
    if (ext == QStringLiteral("pdf")) {
        QPdfWriter pdf(nome);
        pdf.setResolution(dpi_tela);
        pdf.setCreator(QStringLiteral("Analisador Veltramond"));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(
            QPageSize(QSizeF(caixa.width() / PIXELS_POR_POLEGADA * 72.0, caixa.height() / PIXELS_POR_POLEGADA * 72.0),
                      QPageSize::Point, QString(), QPageSize::ExactMatch));
        if (!desenhar(&pdf)) return falha();
        return std::nullopt;
    }
    QSvgGenerator svg;
    svg.setFileName(nome);
    svg.setResolution(dpi_tela);
    svg.setSize(pagina);
    svg.setViewBox(QRect(QPoint(0, 0), pagina));
    svg.setTitle(QStringLiteral("Gráfico"));
    if (!desenhar(&svg) || !QFileInfo(nome).isFile() || QFileInfo(nome).size() == 0) return falha();
    return std::nullopt;
}

}  // namespace analisador::graficos
