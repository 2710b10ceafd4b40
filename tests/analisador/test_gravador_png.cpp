// The chart PNG writer: what it writes decodes to the same pixels as the
// toolkit's own writer gives for the same area, with the same resolution,
// and the file holds together on its own terms (chunk checksums, one
// deflate stream over every strip whose checksum matches the rows).
#include "core/dados.h"
#include "graficos/graficos.h"
#include "graficos/figura_desenho.h"
#include "graficos/gravador_png.h"
#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace analisador;

namespace {

QByteArray rapido(const QImage& img, const QRect& area, int ppm,
                  analisador::graficos::Compressao c = analisador::graficos::Compressao::repeticoes)
{
    QByteArray dados;
    QBuffer b(&dados);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(analisador::graficos::gravar_png_opaco(img, area, ppm, b, c));
    return dados;
}

QImage ler(const QByteArray& png)
{
    QImage img;
    EXPECT_TRUE(img.loadFromData(png, "PNG"));
    return img.convertToFormat(QImage::Format_RGB32);
}

quint32 be32(const QByteArray& d, qsizetype i)
{
    const auto* p = reinterpret_cast<const uchar*>(d.constData() + i);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

// Walks the chunks checking each CRC, and inflates the IDAT data as one zlib
// stream (which checks its Adler-32): returns the filtered rows.
QByteArray linhas_filtradas(const QByteArray& png, int* idats = nullptr)
{
    EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    QByteArray fluxo;
    QByteArray tipos;
    int n_idat = 0;
    qsizetype i = 8;
    while (i + 12 <= png.size()) {
        const quint32 n = be32(png, i);
        const QByteArray tipo = png.mid(i + 4, 4);
        const auto* inicio = reinterpret_cast<const Bytef*>(png.constData() + i + 4);
        EXPECT_EQ(crc32(0, inicio, 4 + n), be32(png, i + 8 + n)) << tipo.constData();
        if (tipo == "IDAT") {
            fluxo += png.mid(i + 8, n);
            ++n_idat;
        }
        tipos += tipo + ' ';
        i += 12 + n;
    }
    EXPECT_EQ(i, png.size());
    EXPECT_TRUE(tipos.startsWith("IHDR pHYs IDAT")) << tipos.constData();
    EXPECT_TRUE(tipos.endsWith("IDAT IEND ")) << tipos.constData();
    const quint32 largura = be32(png, 16);
    const quint32 altura = be32(png, 20);
    QByteArray linhas(static_cast<qsizetype>(altura * (1 + 3 * largura)), '\0');
    uLongf tamanho = static_cast<uLongf>(linhas.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(linhas.data()), &tamanho,
                         reinterpret_cast<const Bytef*>(fluxo.constData()), static_cast<uLong>(fluxo.size())),
              Z_OK);
    EXPECT_EQ(tamanho, static_cast<uLongf>(linhas.size()));
    if (idats) *idats = n_idat;
    return linhas;
}

void igual_ao_do_toolkit(const QImage& img, const QRect& area, const std::string& nome,
                         analisador::graficos::Compressao c);

void igual_ao_do_toolkit(const QImage& img, const QRect& area, const std::string& nome)
{
    for (const auto c : {analisador::graficos::Compressao::repeticoes, analisador::graficos::Compressao::corridas})
        igual_ao_do_toolkit(img, area, nome, c);
}

void igual_ao_do_toolkit(const QImage& img, const QRect& area, const std::string& nome,
                         analisador::graficos::Compressao c)
{
    SCOPED_TRACE(nome + (c == analisador::graficos::Compressao::corridas ? " (corridas)" : " (repetições)"));
    const int ppm = 5906;  // 150 dpi
    const QByteArray nosso = rapido(img, area, ppm, c);
    QImage referencia = img.copy(area);
    referencia.setDotsPerMeterX(ppm);
    referencia.setDotsPerMeterY(ppm);
    QByteArray do_toolkit;
    QBuffer b(&do_toolkit);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(referencia.save(&b, "PNG"));

    const QImage a = ler(nosso);
    const QImage esperado = ler(do_toolkit);
    ASSERT_EQ(a.size(), area.size());
    EXPECT_TRUE(a == esperado);
    QBuffer leitura(const_cast<QByteArray*>(&nosso));
    QImageReader r(&leitura, "PNG");
    const QImage com_dpi = r.read();
    EXPECT_EQ(com_dpi.dotsPerMeterX(), ppm);
    EXPECT_EQ(com_dpi.dotsPerMeterY(), ppm);
    linhas_filtradas(nosso);
}

// Every pixel different from its neighbours: the filter's byte arithmetic
// (wrap-around below zero) on all three channels.
QImage ruido(int w, int h, unsigned semente)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rnd(semente);
    for (int y = 0; y < h; ++y) {
        auto* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            linha[x] =
                qRgb(static_cast<int>(rnd() & 0xff), static_cast<int>(rnd() & 0xff), static_cast<int>(rnd() & 0xff));
    }
    return img;
}

// Each row one less than the row above in every channel: every filtered
// byte below the first row is 0xff, the largest the rows' checksum sums.
QImage degraus(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const int v = (255 - y) & 0xff;
        std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), w, qRgb(v, v, v));
    }
    return img;
}

TEST(GravadorPng, MesmosPixelsEResolucaoQueOWriterDoToolkit)
{
    analisador::graficos::Figura fig;
    fig.resize(1200, 800);
    const auto d = analisador::core::parse_csv(vt_teste::pasta_fixtures() / "analisador" / "sessao_acumulada.csv");
    ASSERT_TRUE(d);
    analisador::graficos::gerar_grafico_individual(*d, &fig, "absoluta", "monocromatico");
    igual_ao_do_toolkit(analisador::graficos::imagem_da_figura(&fig, 150), QRect(0, 0, 1800, 1200),
                        "frequência mono, 150 dpi");
    analisador::graficos::gerar_grafico_distribuicao_individual(*d, &fig, "monocromatico");
    const QImage hachuras = analisador::graficos::imagem_da_figura(&fig);
    igual_ao_do_toolkit(hachuras, hachuras.rect(), "distribuição com hachuras");
    igual_ao_do_toolkit(hachuras, QRect(37, 11, 1001, 777), "um recorte fora da origem");
    analisador::graficos::gerar_grafico_transicoes_individual(*d, &fig);
    igual_ao_do_toolkit(analisador::graficos::imagem_da_figura(&fig), QRect(0, 0, 1200, 800), "mapa de calor");

    igual_ao_do_toolkit(ruido(333, 517, 1), QRect(0, 0, 333, 517), "ruído");
    igual_ao_do_toolkit(ruido(333, 517, 2), QRect(5, 3, 300, 500), "ruído recortado");
    igual_ao_do_toolkit(ruido(1, 1, 3), QRect(0, 0, 1, 1), "um pixel");
    igual_ao_do_toolkit(ruido(7, 2000, 4), QRect(0, 0, 7, 2000), "estreita e alta");
    // Rows longer than the compressor's restart interval: a restart after every row.
    igual_ao_do_toolkit(ruido(22000, 9, 5), QRect(0, 0, 22000, 9), "linhas muito longas");
    // Rows of the largest bytes, longer than the checksum's blocks, and of odd lengths.
    igual_ao_do_toolkit(degraus(30000, 12), QRect(0, 0, 30000, 12), "bytes máximos em linhas longas");
    igual_ao_do_toolkit(degraus(5, 300), QRect(0, 0, 5, 300), "bytes máximos em linhas curtas");
    // A premultiplied image of opaque pixels, as the preview draws them.
    igual_ao_do_toolkit(ruido(64, 300, 6).convertToFormat(QImage::Format_ARGB32_Premultiplied), QRect(0, 0, 64, 300),
                        "pré-multiplicada opaca");
}

// Each averaged chart of the monochrome profile (dense dashed lines, marks,
// hatched bars) saved as the window saves it, at 150 dpi, and read back:
// the file holds the very pixels drawn, also along the axes' edges, which at
// that size fall on half pixels.
TEST(GravadorPng, MediasMonocromaticasA150DpiLidasComoDesenhadas)
{
    const auto pasta = vt_teste::nova_pasta("png");
    std::vector<analisador::core::DadosParticipante> lista;
    for (const char* nome : {"sessao_acumulada.csv", "sessao_absoluta.csv"}) {
        const auto d = analisador::core::parse_csv(vt_teste::pasta_fixtures() / "analisador" / nome);
        ASSERT_TRUE(d) << nome;
        lista.push_back(*d);
    }
    namespace g = analisador::graficos;
    struct Caso {
        const char* nome;
        std::function<void(g::Figura*)> desenhar;
    };
    const std::vector<Caso> casos = {
        {"frequência absoluta", [&](g::Figura* f) { g::gerar_grafico_media(lista, f, "absoluta", "monocromatico"); }},
        {"frequência acumulada", [&](g::Figura* f) { g::gerar_grafico_media(lista, f, "acumulada", "monocromatico"); }},
        {"acumulado por fase",
         [&](g::Figura* f) { g::gerar_grafico_acumulado_por_fase_media(lista, f, "monocromatico"); }},
        {"distribuição", [&](g::Figura* f) { g::gerar_grafico_distribuicao_media(lista, f, "monocromatico"); }},
    };
    g::Figura fig;
    fig.resize(1582, 1014);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.desenhar(&fig);
        ASSERT_EQ(g::exportar_figura(&fig, pasta / "media.png", 150, false), std::nullopt);
        QImage lida;
        ASSERT_TRUE(lida.load(QString::fromStdString((pasta / "media.png").string()), "PNG"));
        const QImage desenhada = g::imagem_da_figura(&fig, 150).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(lida.size(), desenhada.size());
        EXPECT_TRUE(lida.convertToFormat(QImage::Format_RGB32) == desenhada);
    }
}

TEST(GravadorPng, FaixasParalelasFormamUmSoFluxo)
{
    // Tall enough for every strip the writer may use, with flat runs and noise.
    QImage img = ruido(640, 1600, 7);
    for (int y = 200; y < 900; ++y) std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), 640, qRgb(26, 26, 26));
    int idats = 0;
    const QByteArray png = rapido(img, img.rect(), 3937);
    const QByteArray linhas = linhas_filtradas(png, &idats);
    EXPECT_GE(idats, 1);
    // The filtered row 0 is the first row's own bytes; every row is "up".
    ASSERT_EQ(linhas.size(), 1600 * (1 + 3 * 640));
    for (int y = 0; y < 1600; ++y) ASSERT_EQ(linhas.at(y * (1 + 3 * 640)), 2) << y;
    EXPECT_EQ(static_cast<uchar>(linhas.at(1)), qRed(img.pixel(0, 0)));
    EXPECT_TRUE(ler(png) == img);
}

// Rows that repeat the one above are written as zeros: a row that differs
// only in its last pixel (odd and even widths, the last pixel in the pair
// loop or after it) must still be written as itself.
TEST(GravadorPng, LinhaQueSoDifereNoUltimoPixelNaoEhTomadaPorRepetida)
{
    for (const int largura : {1, 2, 7, 8, 641}) {
        SCOPED_TRACE(largura);
        QImage img = ruido(largura, 6, 11);
        for (int y = 1; y < img.height(); ++y) {
            auto* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
            std::copy_n(reinterpret_cast<const QRgb*>(img.constScanLine(y - 1)), largura, linha);
            // Rows 2 and 4 repeat the row above exactly; the others change the last pixel's channels.
            if (y % 2 == 1) linha[largura - 1] = qRgb(y * 40, 255 - y * 30, y * 7);
        }
        const QImage lida = ler(rapido(img, img.rect(), 3937));
        ASSERT_EQ(lida.size(), img.size());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < largura; ++x) ASSERT_EQ(lida.pixel(x, y), img.pixel(x, y)) << x << "," << y;
    }
}

TEST(GravadorPng, AreaVaziaOuDispositivoQueRecusaFalham)
{
    const QImage img = ruido(10, 10, 8);
    QByteArray dados;
    QBuffer b(&dados);
    b.open(QIODevice::WriteOnly);
    EXPECT_FALSE(analisador::graficos::gravar_png_opaco(img, QRect(20, 20, 5, 5), 3937, b));
    EXPECT_FALSE(analisador::graficos::gravar_png_opaco(img, QRect(), 3937, b));
    QBuffer fechado(&dados);  // never opened: every write fails
    EXPECT_FALSE(analisador::graficos::gravar_png_opaco(img, img.rect(), 3937, fechado));
}

// An export over an existing, larger file leaves exactly the new picture.
TEST(GravadorPng, ExportarPorCimaDeUmArquivoMaiorDeixaSoONovo)
{
    const auto pasta = vt_teste::nova_pasta("png");
    const auto d = analisador::core::parse_csv(vt_teste::pasta_fixtures() / "analisador" / "sessao_acumulada.csv");
    ASSERT_TRUE(d);
    analisador::graficos::Figura fig;
    fig.resize(1200, 800);
    analisador::graficos::gerar_grafico_individual(*d, &fig, "absoluta", "monocromatico");
    ASSERT_EQ(analisador::graficos::exportar_figura(&fig, pasta / "g.png"), std::nullopt);
    const auto grande = std::filesystem::file_size(pasta / "g.png");
    analisador::graficos::gerar_grafico_transicoes_individual(*d, &fig);
    ASSERT_EQ(analisador::graficos::exportar_figura(&fig, pasta / "g.png"), std::nullopt);
    ASSERT_EQ(analisador::graficos::exportar_figura(&fig, pasta / "novo.png"), std::nullopt);
    const auto bytes = [](const std::filesystem::path& p) {
        QFile f(QString::fromStdString(p.string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_LT(std::filesystem::file_size(pasta / "novo.png"), grande);
    EXPECT_EQ(bytes(pasta / "g.png"), bytes(pasta / "novo.png"));
}

// Every form of the row filter gives the bytes of the plain definition, for
// widths around its steps of two and four pixels, with and without a row
// above, and writes nothing past the room it is given.
TEST(GravadorPng, CadaFormaDoFiltroDaOsBytesDaDefinicao)
{
    namespace f = analisador::graficos::filtro_png;
    using Filtro = void (*)(const QRgb*, const QRgb*, int, uchar*);
    std::vector<std::pair<const char*, Filtro>> formas = {{"64 bits", &f::acima_64}};
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (f::tem_ssse3()) formas.emplace_back("ssse3", &f::acima_ssse3);
#endif
    constexpr std::size_t FOLGA = 16;
    for (const int largura : {1, 2, 3, 4, 5, 6, 7, 8, 9, 63, 64, 65, 641}) {
        const QImage img = ruido(largura, 2, static_cast<unsigned>(largura));
        const auto* cima = reinterpret_cast<const QRgb*>(img.constScanLine(0));
        const auto* baixo = reinterpret_cast<const QRgb*>(img.constScanLine(1));
        for (const QRgb* acima : {static_cast<const QRgb*>(nullptr), cima}) {
            std::vector<uchar> esperado(1 + 3 * static_cast<std::size_t>(largura));
            esperado[0] = 2;
            for (int x = 0; x < largura; ++x) {
                const QRgb q = acima ? acima[x] : 0;
                esperado[1 + 3 * x] = static_cast<uchar>(qRed(baixo[x]) - qRed(q));
                esperado[2 + 3 * x] = static_cast<uchar>(qGreen(baixo[x]) - qGreen(q));
                esperado[3 + 3 * x] = static_cast<uchar>(qBlue(baixo[x]) - qBlue(q));
            }
            for (const auto& [nome, filtrar] : formas) {
                SCOPED_TRACE(std::string(nome) + ", largura " + std::to_string(largura) +
                             (acima ? "" : ", primeira linha"));
                std::vector<uchar> saida(esperado.size() + FOLGA + 8, 0xA5);
                filtrar(baixo, acima, largura, saida.data());
                EXPECT_TRUE(std::equal(esperado.begin(), esperado.end(), saida.begin()));
                // Past the room the caller gives, nothing is touched.
                for (std::size_t i = esperado.size() + FOLGA; i < saida.size(); ++i) ASSERT_EQ(saida[i], 0xA5) << i;
            }
        }
    }
}

// "Salvar gráfico…" compresses a chart with hatched bars by matches and any
// other chart by runs: the hatched chart by runs would be four times larger.
// The file is the very stream that the chosen way gives for the same picture.
TEST(GravadorPng, HachurasPorRepeticoesOutrosGraficosPorCorridas)
{
    namespace g = analisador::graficos;
    const auto pasta = vt_teste::nova_pasta("png");
    const auto d = analisador::core::parse_csv(vt_teste::pasta_fixtures() / "analisador" / "sessao_acumulada.csv");
    ASSERT_TRUE(d);
    struct Caso {
        const char* nome;
        std::function<void(g::Figura*)> desenhar;
        g::Compressao esperada;
    };
    const std::vector<Caso> casos = {
        {"distribuição com hachuras",
         [&](g::Figura* f) { g::gerar_grafico_distribuicao_individual(*d, f, "monocromatico"); },
         g::Compressao::repeticoes},
        {"frequência tracejada", [&](g::Figura* f) { g::gerar_grafico_individual(*d, f, "absoluta", "monocromatico"); },
         g::Compressao::corridas},
        {"frequência padrão", [&](g::Figura* f) { g::gerar_grafico_individual(*d, f); }, g::Compressao::corridas},
        {"mapa de calor", [&](g::Figura* f) { g::gerar_grafico_transicoes_individual(*d, f); },
         g::Compressao::corridas},
    };
    g::Figura fig;
    fig.resize(1200, 800);
    const auto bytes = [](const std::filesystem::path& p) {
        QFile f(QString::fromStdString(p.string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.desenhar(&fig);
        ASSERT_EQ(g::exportar_figura(&fig, pasta / "g.png", 150, false), std::nullopt);
        const QImage desenhada = g::imagem_da_figura(&fig, 150).convertToFormat(QImage::Format_RGB32);
        const int ppm = static_cast<int>(std::lround(150 / 0.0254));
        EXPECT_EQ(bytes(pasta / "g.png"), rapido(desenhada, desenhada.rect(), ppm, c.esperada));
    }
}

// The crop of "Salvar gráfico…": the box of what is not background, found
// four pixels a step from both ends of each row. A mark in each column of
// rows of widths around that step (the step's first, middle and last pixel,
// and the leftovers after the last whole step), alone or with a second mark
// that widens the box found so far, gives the box a plain scan gives.
TEST(Recorte, CaixaDoConteudoComoUmaVarreduraSimples)
{
    const QRgb fundo = qRgb(43, 43, 43);
    const auto simples = [fundo](const QImage& img) {
        int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != fundo) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        return x1 < 0 ? img.rect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
    };
    for (const int largura : {1, 3, 4, 5, 8, 9, 13, 16, 17}) {
        QImage vazia(largura, 5, QImage::Format_RGB32);
        vazia.fill(fundo);
        EXPECT_EQ(analisador::graficos::caixa_do_conteudo(vazia, fundo), vazia.rect()) << largura;
        for (int x = 0; x < largura; ++x)
            for (int segundo = -1; segundo < largura; ++segundo) {
                QImage img = vazia.copy();
                img.setPixel(x, 1, qRgb(200, 200, 200));
                if (segundo >= 0) img.setPixel(segundo, 3, qRgb(43, 43, 44));  // differs in one channel only
                ASSERT_EQ(analisador::graficos::caixa_do_conteudo(img, fundo), simples(img))
                    << "largura " << largura << ", x " << x << ", segundo " << segundo;
            }
    }
}

// The picture a figure is drawn on is reused from one drawing to the next:
// every pixel of it must be painted anew, by the figure's own opaque
// background where it has one (also at sizes that fall on half a pixel at
// the resolution asked for), by a fill first where it has none or one that
// lets the picture through. Drawn over what another figure left, each comes
// out as it does on a fresh picture.
TEST(Desenho, ImagemReaproveitadaSaiComoUmaNova)
{
    namespace g = analisador::graficos;
    const auto d = analisador::core::parse_csv(vt_teste::pasta_fixtures() / "analisador" / "sessao_acumulada.csv");
    ASSERT_TRUE(d);
    for (const QSize tamanho : {QSize(1583, 1015), QSize(1582, 1014), QSize(1201, 801)})
        for (const double dpi : {150.0, 100.0, 75.0}) {
            SCOPED_TRACE(std::to_string(tamanho.width()) + "x" + std::to_string(tamanho.height()) + " a " +
                         std::to_string(dpi));
            g::Figura grafico;
            grafico.resize(tamanho);
            g::gerar_grafico_individual(*d, &grafico);
            g::Figura translucida;  // none of our builders prepared it
            translucida.resize(tamanho);
            translucida.setBackground(QBrush(QColor(255, 0, 255, 90)));
            const auto desenhar = [dpi](g::Figura* f) { return g::imagem_da_figura(f, dpi).copy(); };
            for (g::Figura* antes : {&translucida, &grafico})
                for (g::Figura* depois : {&grafico, &translucida}) {
                    (void)desenhar(antes);
                    const QImage reaproveitada = desenhar(depois);
                    const QImage segura =
                        g::imagem_da_figura(depois, dpi);  // held: the next one is drawn on a fresh picture
                    const QImage nova = g::imagem_da_figura(depois, dpi);
                    ASSERT_EQ(reaproveitada.size(), nova.size());
                    EXPECT_TRUE(reaproveitada == nova) << (depois == &grafico ? "gráfico" : "fundo translúcido");
                }
        }
}

}  // namespace
