// The chart PNG writer: what it writes decodes to the same pixels as the
// toolkit's own writer gives for the same area, with the same resolution,
// and the file holds together on its own terms (chunk checksums, one
// deflate stream over every strip whose checksum matches the rows).
#include "core/dados.h"
#include "graficos/graficos.h"
#include "graficos/gravador_png.h"
#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <zlib.h>

#include <functional>
#include <random>
#include <vector>

using namespace analisador;

namespace {

QByteArray rapido(const QImage& img, const QRect& area, int ppm)
{
    QByteArray dados;
    QBuffer b(&dados);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(analisador::graficos::gravar_png_opaco(img, area, ppm, b));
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
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(linhas.data()), &tamanho, reinterpret_cast<const Bytef*>(fluxo.constData()),
                         static_cast<uLong>(fluxo.size())),
              Z_OK);
    EXPECT_EQ(tamanho, static_cast<uLongf>(linhas.size()));
    if (idats)
        *idats = n_idat;
    return linhas;
}

void igual_ao_do_toolkit(const QImage& img, const QRect& area, const std::string& nome)
{
    SCOPED_TRACE(nome);
    const int ppm = 5906;  // 150 dpi
    const QByteArray nosso = rapido(img, area, ppm);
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
            linha[x] = qRgb(static_cast<int>(rnd() & 0xff), static_cast<int>(rnd() & 0xff), static_cast<int>(rnd() & 0xff));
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
    igual_ao_do_toolkit(analisador::graficos::imagem_da_figura(&fig, 150), QRect(0, 0, 1800, 1200), "frequência mono, 150 dpi");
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
        {"acumulado por fase", [&](g::Figura* f) { g::gerar_grafico_acumulado_por_fase_media(lista, f, "monocromatico"); }},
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
    for (int y = 200; y < 900; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), 640, qRgb(26, 26, 26));
    int idats = 0;
    const QByteArray png = rapido(img, img.rect(), 3937);
    const QByteArray linhas = linhas_filtradas(png, &idats);
    EXPECT_GE(idats, 1);
    // The filtered row 0 is the first row's own bytes; every row is "up".
    ASSERT_EQ(linhas.size(), 1600 * (1 + 3 * 640));
    for (int y = 0; y < 1600; ++y)
        ASSERT_EQ(linhas.at(y * (1 + 3 * 640)), 2) << y;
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
            if (y % 2 == 1)
                linha[largura - 1] = qRgb(y * 40, 255 - y * 30, y * 7);
        }
        const QImage lida = ler(rapido(img, img.rect(), 3937));
        ASSERT_EQ(lida.size(), img.size());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < largura; ++x)
                ASSERT_EQ(lida.pixel(x, y), img.pixel(x, y)) << x << "," << y;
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

}  // namespace
