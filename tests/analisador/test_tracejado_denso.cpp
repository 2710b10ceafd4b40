// Dense dashed and solid series drawn through the layer look like what the
// toolkit's stroker draws for the same polyline and pen, and every case the
// layer does not cover is left to the stroker.
#include "graficos/tracejado_denso.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPicture>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using analisador::graficos::tracar_segmentos_denso;
using analisador::graficos::tracejar_denso;
using analisador::graficos::tracejar_sem_atalho;

namespace {

const QRgb FUNDO = qRgb(42, 42, 42);

// A per-second series squeezed into pixel columns, as the chart's adaptive
// sampling hands it over: a low and a high point per column, with flat
// stretches where nothing happened.
std::vector<QPointF> zigue_zague(unsigned semente)
{
    std::mt19937 rnd(semente);
    std::vector<QPointF> p;
    for (int k = 0; k < 500; ++k) {
        const double x = 50 + k;
        if (k % 97 < 12) {
            p.emplace_back(x + 0.2, 350);
            p.emplace_back(x + 0.8, 350);
            continue;
        }
        p.emplace_back(x + 0.25, 350 - static_cast<double>(rnd() % 3) * 137.5);
        p.emplace_back(x + 0.75, 350 - static_cast<double>(rnd() % 3) * 137.5);
    }
    return p;
}

QPen caneta(QList<qreal> padrao)
{
    QPen pen(QColor(119, 119, 119), 2.0833);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(padrao);
    return pen;
}

// Solid dense lines are drawn one segment at a time, with square caps.
QPen caneta_solida()
{
    QPen pen(QColor(31, 119, 180), 2.0833);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

QImage desenhar(const std::vector<QPointF>& p, const QPen& pen, double escala, bool camada)
{
    QImage img(static_cast<int>(600 * escala), static_cast<int>(400 * escala), QImage::Format_RGB32);
    img.fill(FUNDO);
    QCPPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(escala, escala);
    painter.setClipRect(QRectF(40, 20, 520, 360));
    painter.setPen(pen);
    const bool solida = pen.style() == Qt::SolidLine;
    if (camada && solida)
        EXPECT_TRUE(tracar_segmentos_denso(&painter, p.data(), static_cast<int>(p.size()), pen));
    else if (camada)
        EXPECT_TRUE(tracejar_denso(&painter, p.data(), static_cast<int>(p.size()), pen));
    else if (solida)
        for (std::size_t i = 1; i < p.size(); ++i) painter.drawPolyline(p.data() + i - 1, 2);
    else
        painter.drawPolyline(p.data(), static_cast<int>(p.size()));
    painter.end();
    return img;
}

struct Contagem {
    long tinta = 0;
    long diferentes = 0;
};

Contagem comparar(const QImage& a, const QImage& b)
{
    Contagem c;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            c.tinta += a.pixel(x, y) != FUNDO;
            c.diferentes += a.pixel(x, y) != b.pixel(x, y);
        }
    return c;
}

struct Caso {
    const char* nome;
    QList<qreal> padrao;
    double escala;
    double deslocamento = 0.0;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class TracejadoDenso : public ::testing::TestWithParam<Caso> {};

TEST_P(TracejadoDenso, ComoOTracadorDoToolkit)
{
    const auto& caso = GetParam();
    const auto pontos = zigue_zague(11);
    QPen pen = caso.padrao.isEmpty() ? caneta_solida() : caneta(caso.padrao);
    pen.setDashOffset(caso.deslocamento);
    const QImage referencia = desenhar(pontos, pen, caso.escala, false);
    const QImage nossa = desenhar(pontos, pen, caso.escala, true);
    const Contagem c = comparar(referencia, nossa);
    ASSERT_GT(c.tinta, 20000);
    // Only pixels on the very edge of a dash may fall the other way.
    EXPECT_LT(c.diferentes, c.tinta / 100) << c.diferentes << " of " << c.tinta;
    EXPECT_EQ(nossa.pixel(20, 10), FUNDO) << "nothing outside the clip";
}

INSTANTIATE_TEST_SUITE_P(Padroes, TracejadoDenso,
                         ::testing::Values(Caso{"tracos", {6, 2}, 1.0}, Caso{"pontos", {1, 2}, 1.0},
                                           Caso{"traco_ponto", {6, 2, 1, 2}, 1.0}, Caso{"tracos_150dpi", {6, 2}, 1.5},
                                           Caso{"deslocado", {8, 2, 1, 2, 1, 2}, 1.0, 3.5}, Caso{"solida", {}, 1.0},
                                           Caso{"solida_150dpi", {}, 1.5}),
                         [](const auto& i) { return std::string(i.param.nome); });

// Single near-vertical segments, alone, at many sub-pixel positions: the
// ends (square caps, flat dash ends) and sides land on the same pixels.
TEST(TracejadoDensoSegmentos, PontasELadosNosMesmosPixels)
{
    for (const QPen& pen : {caneta_solida(), caneta({6, 2})}) {
        SCOPED_TRACE(pen.style() == Qt::SolidLine ? "solid" : "dashed");
        std::mt19937 rnd(21);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        Contagem total;
        for (int k = 0; k < 40; ++k) {
            const double x = 60 + 12 * k + u(rnd);
            const double y0 = 40 + 100 * u(rnd);
            const double y1 = y0 + 30 + 200 * u(rnd);
            const std::vector<QPointF> p = {{x, y0}, {x + 0.3 * u(rnd), y1}, {x + 0.5, y0 + 7}};
            const Contagem c = comparar(desenhar(p, pen, 1.0, false), desenhar(p, pen, 1.0, true));
            total.tinta += c.tinta;
            total.diferentes += c.diferentes;
        }
        // A row at an end or a side that sits within 1/64 of a pixel centre may
        // fall the other way; a missing cap or a shifted dash is far more.
        EXPECT_LT(total.diferentes, total.tinta / 100) << total.diferentes << " of " << total.tinta;
    }
}

// The stroker's own drawing of a series that leaves the picture: on a
// device large enough to hold all of it, since the toolkit's dasher restarts
// the pattern where a line leaves the device, then cut back to the picture.
QImage desenhar_pelo_tracador_inteiro(const std::vector<QPointF>& p, const QPen& pen, double escala)
{
    const int margem = 1000;
    const QSize tamanho(static_cast<int>(600 * escala), static_cast<int>(400 * escala));
    QImage grande(tamanho + QSize(2 * margem, 2 * margem), QImage::Format_RGB32);
    grande.fill(FUNDO);
    QCPPainter painter(&grande);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(margem, margem);
    painter.scale(escala, escala);
    painter.setClipRect(QRectF(40, 20, 520, 360));
    painter.setPen(pen);
    if (pen.style() == Qt::SolidLine)
        for (std::size_t i = 1; i < p.size(); ++i) painter.drawPolyline(p.data() + i - 1, 2);
    else
        painter.drawPolyline(p.data(), static_cast<int>(p.size()));
    painter.end();
    return grande.copy(QRect(QPoint(margem, margem), tamanho));
}

// Data beyond the axes: a dense series that runs past the clip on every
// side leaves no pixel outside the clip, and inside it draws what the
// stroker draws, solid or dashed, at 100 and 150 dpi.
TEST(TracejadoDensoRecorte, NadaForaDoRecorteEDentroComoOTracador)
{
    std::mt19937 rnd(5);
    std::vector<QPointF> p;
    for (int k = 0; k < 640; ++k) {
        const double x = -20 + k;  // from left of the clip to past the picture's right edge
        p.emplace_back(x + 0.25, -150.0 + static_cast<double>(rnd() % 700));
        p.emplace_back(x + 0.75, -150.0 + static_cast<double>(rnd() % 700));
    }
    for (const double escala : {1.0, 1.5}) {
        for (const QPen& pen : {caneta_solida(), caneta({6, 2}), caneta({1, 2})}) {
            SCOPED_TRACE(std::to_string(escala) + (pen.style() == Qt::SolidLine ? " solid" : " dashed"));
            const QImage img = desenhar(p, pen, escala, true);
            const QRect recorte = QRectF(40 * escala, 20 * escala, 520 * escala, 360 * escala).toAlignedRect();
            long fora = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) fora += !recorte.contains(x, y) && img.pixel(x, y) != FUNDO;
            EXPECT_EQ(fora, 0) << "pixels drawn outside the clip";
            const Contagem c = comparar(desenhar_pelo_tracador_inteiro(p, pen, escala), img);
            ASSERT_GT(c.tinta, recorte.width() * recorte.height() / 4);
            EXPECT_LT(c.diferentes, c.tinta / 100) << c.diferentes << " of " << c.tinta;
        }
    }
}

// A drawing made by `pintar` over FUNDO on a 32-bit image (the marks written
// straight into it) and on a pixmap (laid through the layer), both as 32-bit images.
std::pair<QImage, QImage> direta_e_pela_camada(QSize tamanho, const std::function<void(QPaintDevice*)>& pintar)
{
    QImage direta(tamanho, QImage::Format_RGB32);
    direta.fill(FUNDO);
    pintar(&direta);
    QPixmap pelo_pixmap(tamanho);
    pelo_pixmap.fill(QColor(FUNDO));
    pintar(&pelo_pixmap);
    return {direta, pelo_pixmap.toImage().convertToFormat(QImage::Format_RGB32)};
}

// On a 32-bit image the marks go straight into its pixels; on any other
// device (a pixmap here) through the see-through layer laid on it. Both ways
// must leave exactly the same pixels, the clip's edges included: a clip on
// whole device pixels (also as the chart's painter has it, set and then
// shifted by half a pixel), a clip cut through pixels, none.
TEST(TracejadoDensoDireto, NaImagemOsMesmosPixelsQuePelaCamada)
{
    struct Recorte {
        const char* nome;
        std::function<void(QCPPainter&)> preparar;
    };
    const std::vector<Recorte> recortes = {
        {"inteiro", [](QCPPainter& p) { p.setClipRect(QRectF(40, 20, 520, 360)); }},
        {"meio_pixel",
         [](QCPPainter& p) {
             p.setClipRect(QRect(119, 22, 400, 300));
             p.translate(0.5, 0.5);
         }},
        {"cortando_pixels", [](QCPPainter& p) { p.setClipRect(QRectF(40.3, 20.6, 519.2, 359.5)); }},
        {"sem_recorte", [](QCPPainter&) {}},
    };
    const auto pontos = zigue_zague(17);
    const int n = static_cast<int>(pontos.size());
    for (const double escala : {1.0, 1.5}) {
        for (const QPen& pen : {caneta_solida(), caneta({6, 2}), caneta({1, 2})}) {
            for (const auto& r : recortes) {
                SCOPED_TRACE(std::string(r.nome) + " " + std::to_string(escala) +
                             (pen.style() == Qt::SolidLine ? " solid" : " dashed"));
                const QSize tamanho(static_cast<int>(600 * escala), static_cast<int>(400 * escala));
                const auto pintar = [&](QPaintDevice* d) {
                    QCPPainter p(d);
                    p.setRenderHint(QPainter::Antialiasing, false);
                    p.scale(escala, escala);
                    r.preparar(p);
                    p.setPen(pen);
                    if (pen.style() == Qt::SolidLine)
                        EXPECT_TRUE(tracar_segmentos_denso(&p, pontos.data(), n, pen));
                    else
                        EXPECT_TRUE(tracejar_denso(&p, pontos.data(), n, pen));
                    p.end();
                };
                const auto [direta, pela_camada] = direta_e_pela_camada(tamanho, pintar);
                const Contagem c = comparar(pela_camada, direta);
                ASSERT_GT(c.tinta, 10000);
                EXPECT_EQ(c.diferentes, 0);
            }
        }
    }
}

// A clip whose edges cut through device pixels (a chart's axes at 150 dpi
// start on half pixels) keeps the pixels the toolkit keeps when it fills
// through the same clip: a series that covers the whole picture leaves
// exactly those, written into the image or laid through the layer, at each
// edge neither a column or row more nor less.
TEST(TracejadoDensoDireto, RecorteQueCortaPixelsGuardaOsPixelsDoToolkit)
{
    struct Recorte {
        const char* nome;
        double escala;
        std::function<void(QPainter&)> preparar;
    };
    const std::vector<Recorte> recortes = {
        {"eixos_150dpi_meio_pixel", 1.5, [](QPainter& p) { p.setClipRect(QRect(33, 17, 401, 301)); }},
        {"eixos_150dpi_deslocados", 1.5,
         [](QPainter& p) {
             p.setClipRect(QRect(33, 17, 401, 301));
             p.translate(0.5, 0.5);
         }},
        {"fracoes_150dpi", 1.5, [](QPainter& p) { p.setClipRect(QRectF(40.3, 20.6, 519.2, 359.5)); }},
        {"fracoes_perto_do_meio", 1.0, [](QPainter& p) { p.setClipRect(QRectF(40.499, 20.501, 519.002, 359.498)); }},
        {"escala_2_0833", 2.0833, [](QPainter& p) { p.setClipRect(QRect(21, 13, 233, 171)); }},
    };
    // Vertical segments every half unit, wider than the gap, from beyond every edge.
    std::vector<QPointF> pontos;
    for (double x = -10; x <= 610; x += 0.5) {
        pontos.emplace_back(x, -10);
        pontos.emplace_back(x, 410);
        pontos.emplace_back(std::numeric_limits<double>::quiet_NaN(), 0);
    }
    const int n = static_cast<int>(pontos.size());
    const QRgb TINTA = qRgb(31, 119, 180);
    for (const auto& r : recortes) {
        SCOPED_TRACE(r.nome);
        const QSize tamanho(static_cast<int>(600 * r.escala), static_cast<int>(400 * r.escala));
        QImage esperado(tamanho, QImage::Format_RGB32);
        esperado.fill(FUNDO);
        {
            QPainter p(&esperado);
            p.scale(r.escala, r.escala);
            r.preparar(p);
            p.resetTransform();
            p.fillRect(QRect(QPoint(0, 0), tamanho), QColor(TINTA));
        }
        const auto pintar = [&](QPaintDevice* d) {
            QCPPainter p(d);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.scale(r.escala, r.escala);
            r.preparar(p);
            QPen pen = caneta_solida();
            pen.setWidthF(1.5);
            p.setPen(pen);
            EXPECT_TRUE(tracar_segmentos_denso(&p, pontos.data(), n, pen));
            p.end();
        };
        const auto [direta, pela_camada] = direta_e_pela_camada(tamanho, pintar);
        for (const auto& [como, img] :
             {std::pair<const char*, const QImage*>{"direct", &direta}, {"layer", &pela_camada}}) {
            const Contagem c = comparar(esperado, *img);
            ASSERT_GT(c.tinta, 50000) << como;
            EXPECT_EQ(c.diferentes, 0) << como;
        }
    }
}

// Vertical stretches whose dash ends all fall on the very steps where the
// rows round from one to the next (a pixel centre less 1/128, with lengths
// in 64ths), joined by short slanted steps: where the quick placement of a
// dash is too close to call it must give way to the long one.
std::vector<QPointF> nos_degraus()
{
    std::vector<QPointF> p;
    for (int k = 0; k < 150; ++k) {
        const double x = 45.5 + 3 * k;
        const double alto = 20.4921875 + (k % 7) / 64.0;
        const double baixo = 370.4921875 - (k % 5) / 64.0;
        p.emplace_back(x, k % 2 == 0 ? baixo : alto);
        p.emplace_back(x, k % 2 == 0 ? alto : baixo);
    }
    return p;
}

// Stretches that lean up to the most a vertical one may: their dashes change
// columns along the way, and the longer ones take several pieces.
std::vector<QPointF> inclinados(unsigned semente)
{
    std::mt19937 rnd(semente);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<QPointF> p;
    double x = 45;
    for (int k = 0; k < 300; ++k) {
        const double y0 = 30 + 100 * u(rnd);
        const double y1 = 250 + 120 * u(rnd);
        p.emplace_back(x, k % 2 == 0 ? y0 : y1);
        x += 0.019 * (y1 - y0) * u(rnd);
        p.emplace_back(x, k % 2 == 0 ? y1 : y0);
        x += 0.3 * u(rnd);
    }
    return p;
}

// Separate leaning segments of a solid pen `largura` wide, each placed so
// that its first piece's centre (the segment lengthened by the square caps,
// in pieces 1/32 of a pixel wide) puts the pen's left edge right on the step
// where the columns round from one to the next.
std::vector<QPointF> nas_bordas_das_colunas(double largura)
{
    const double meia = largura / 2.0;
    std::vector<QPointF> p;
    for (int k = 0; k < 160; ++k) {
        const double dx = 0.3 + 0.013 * (k % 37);
        const double dy = 100.0 + 20.0 * (k % 11);
        const double ux = dx / std::hypot(dx, dy);
        const double largura_x = dx + 2.0 * ux * meia;
        const double partes = std::ceil(largura_x * 32.0);
        const double centro = (64.0 * (48 + 3 * k) - 32.5) / 64.0 + meia;
        const double x = centro - largura_x * 0.5 / partes + ux * meia;
        p.emplace_back(x, 30.0);
        p.emplace_back(x + dx, 30.0 + dy);
        p.emplace_back(std::numeric_limits<double>::quiet_NaN(), 0.0);
    }
    return p;
}

// The same stretches walked right to left: the columns move the other way along each.
std::vector<QPointF> para_a_esquerda(std::vector<QPointF> p)
{
    for (QPointF& q : p) q.setX(605.0 - q.x());
    return p;
}

// The quick way of placing the dashes, and the pieces of solid segments, on
// near-vertical stretches gives exactly the pixels of the long way, on values
// made to sit on its rounding steps, on a chart's zig-zag and on leaning
// stretches walked either way, with the chart's half-pixel shift and at 150 dpi.
TEST(TracejadoDensoAtalho, OsMesmosPixelsQuePeloCaminhoLongo)
{
    struct Caso {
        const char* nome;
        std::vector<QPointF> pontos;
        QList<qreal> padrao;
        double largura;
        double escala;
        double meio_pixel;
    };
    const std::vector<Caso> casos = {
        {"degraus_1_1", nos_degraus(), {1, 1}, 1.0, 1.0, 0.0},
        {"degraus_pontos", nos_degraus(), {0.5, 0.25}, 2.0, 1.0, 0.0},
        {"degraus_deslocados", nos_degraus(), {1.5, 0.5}, 1.0, 1.0, 0.5},
        {"zigue_zague_tracos", zigue_zague(31), {6, 2}, 2.0833, 1.0, 0.5},
        {"zigue_zague_pontos_150dpi", zigue_zague(32), {1, 2}, 2.0833, 1.5, 0.5},
        {"zigue_zague_traco_ponto", zigue_zague(33), {6, 2, 1, 2}, 2.0833, 1.0, 0.0},
        {"inclinados_tracos", inclinados(34), {6, 2}, 2.0833, 1.0, 0.5},
        {"inclinados_longos_150dpi", inclinados(35), {20, 3}, 2.0833, 1.5, 0.0},
        {"inclinados_para_a_esquerda", para_a_esquerda(inclinados(36)), {6, 2}, 2.0833, 1.0, 0.5},
        {"inclinados_para_a_esquerda_150dpi", para_a_esquerda(inclinados(37)), {6, 2, 1, 2}, 2.0833, 1.5, 0.0},
        // No pattern: a solid line, each segment in pieces of their own columns.
        {"inclinados_solida", inclinados(38), {}, 2.0833, 1.0, 0.5},
        {"inclinados_solida_150dpi_para_a_esquerda", para_a_esquerda(inclinados(39)), {}, 2.0833, 1.5, 0.0},
        {"inclinados_solida_fina", inclinados(40), {}, 1.0, 1.0, 0.0},
        {"solida_nas_bordas_das_colunas", nas_bordas_das_colunas(2.0833), {}, 2.0833, 1.0, 0.0},
        {"solida_fina_nas_bordas_das_colunas", nas_bordas_das_colunas(1.0), {}, 1.0, 1.0, 0.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QPen pen(QColor(119, 119, 119), c.largura);
        const bool solida = c.padrao.isEmpty();
        pen.setCapStyle(solida ? Qt::SquareCap : Qt::FlatCap);
        if (!solida) pen.setDashPattern(c.padrao);
        const auto pintar = [&](bool sem_atalho) {
            QImage img(static_cast<int>(600 * c.escala), static_cast<int>(400 * c.escala), QImage::Format_RGB32);
            img.fill(FUNDO);
            tracejar_sem_atalho(sem_atalho);
            QCPPainter painter(&img);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.scale(c.escala, c.escala);
            painter.setClipRect(QRectF(40, 20, 520, 360));
            painter.translate(c.meio_pixel, c.meio_pixel);
            const int n = static_cast<int>(c.pontos.size());
            EXPECT_TRUE(solida ? tracar_segmentos_denso(&painter, c.pontos.data(), n, pen)
                               : tracejar_denso(&painter, c.pontos.data(), n, pen));
            painter.end();
            tracejar_sem_atalho(false);
            return img;
        };
        const QImage longo = pintar(true);
        const Contagem n = comparar(longo, pintar(false));
        ASSERT_GT(n.tinta, 10000);
        EXPECT_EQ(n.diferentes, 0) << "of " << n.tinta;
    }
}

TEST(TracejadoDensoLacuna, PontoInvalidoDeixaLacuna)
{
    auto pontos = zigue_zague(12);
    for (std::size_t i = 200; i < 260; ++i) pontos[i].setY(std::numeric_limits<double>::quiet_NaN());
    const QImage img = desenhar(pontos, caneta({6, 2}), 1.0, true);
    // Columns 151..178 (points 202..257) hold no segment.
    for (int x = 152; x < 178; ++x)
        for (int y = 0; y < img.height(); ++y) ASSERT_EQ(img.pixel(x, y), FUNDO) << x << "," << y;
}

TEST(TracejadoDensoRecusa, OQueACamadaNaoCobreFicaComOTracador)
{
    const auto pontos = zigue_zague(13);
    const int n = static_cast<int>(pontos.size());
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(FUNDO);
    const auto tenta = [&](const QPen& pen, const std::function<void(QCPPainter&)>& preparar) {
        QCPPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        preparar(p);
        const bool r = tracejar_denso(&p, pontos.data(), n, pen);
        p.end();
        return r;
    };
    const QPen tracejada = caneta({6, 2});
    QPen translucida = tracejada;
    translucida.setColor(QColor(119, 119, 119, 128));
    QPen solida = tracejada;
    solida.setStyle(Qt::SolidLine);
    QPen redonda = tracejada;
    redonda.setCapStyle(Qt::RoundCap);
    QPen cosmetica = tracejada;
    cosmetica.setCosmetic(true);
    const auto nada = [](QCPPainter&) {};
    EXPECT_FALSE(tenta(tracejada, [](QCPPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }));
    EXPECT_FALSE(tenta(tracejada, [](QCPPainter& p) { p.setMode(QCPPainter::pmVectorized); }));
    EXPECT_FALSE(tenta(tracejada, [](QCPPainter& p) { p.rotate(10); }));
    EXPECT_FALSE(tenta(tracejada, [](QCPPainter& p) { p.scale(1.0, 2.0); }));
    EXPECT_FALSE(tenta(tracejada, [](QCPPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }));
    EXPECT_FALSE(tenta(translucida, nada));
    EXPECT_FALSE(tenta(solida, nada));
    EXPECT_FALSE(tenta(redonda, nada));
    EXPECT_FALSE(tenta(cosmetica, nada));
    const auto tenta_solida = [&](const QPen& pen) {
        QCPPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        const bool r = tracar_segmentos_denso(&p, pontos.data(), n, pen);
        p.end();
        return r;
    };
    EXPECT_FALSE(tenta(caneta_solida(), nada)) << "solid lines have their own way";
    EXPECT_FALSE(tenta_solida(tracejada)) << "and dashed ones theirs";
    QPen achatada = caneta_solida();
    achatada.setCapStyle(Qt::FlatCap);
    EXPECT_FALSE(tenta_solida(achatada));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y), FUNDO) << "a refusal draws nothing";

    QPicture figura;
    QCPPainter p(&figura);
    EXPECT_FALSE(tracejar_denso(&p, pontos.data(), n, tracejada)) << "not a raster device";
    p.end();
}

}  // namespace
