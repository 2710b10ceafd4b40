#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>

#include "suporte/pasta_temporaria.h"
#include "importacao/conversao.h"
#include "telas/galerias/importacao.h"
#include "telas/galerias/modulo.h"
#include "vips_leitura.h"

namespace gl = veltramond::telas::galerias;
namespace im = veltramond::importacao;
namespace fs = std::filesystem;

namespace {
fs::path png(const fs::path& p, int w, int h, QColor cor, bool alfa = false)
{
    QImage img(w, h, alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(cor);
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), "PNG"));
    return p;
}
void escrever_arquivo(const fs::path& p, const std::string& conteudo)
{
    std::ofstream f(p, std::ios::binary);
    f << conteudo;
}
}  // namespace

TEST(GaleriasConversao, GravaJpegRgb72dpiSemSubstituir)
{
    const fs::path origem = vt_teste::nova_pasta("origem");
    const fs::path destino = vt_teste::nova_pasta("destino");
    png(origem / "gato.png", 1920, 1080, QColor(200, 30, 30));
    std::ofstream(destino / "gato.jpg") << "ja existia";

    const auto r = im::converter_imagem(origem / "gato.png", destino, 245, 165);
    ASSERT_TRUE(r.ok) << r.motivo << " " << r.detalhe;
    EXPECT_EQ(r.destino.filename(), "gato_1.jpg");
    std::ifstream antigo(destino / "gato.jpg");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(antigo)), {}), "ja existia");
    QImageReader leitor(QString::fromStdString(r.destino.string()));
    EXPECT_EQ(leitor.format(), QByteArray("jpeg"));
    const QImage img = leitor.read();
    EXPECT_EQ(img.size(), QSize(244, 137));
    EXPECT_NEAR(dpi_gravado(r.destino.string()), 72.0, 0.01);
    EXPECT_FALSE(img.hasAlphaChannel());
    EXPECT_NEAR(QColor(img.pixel(100, 60)).red(), 200, 6);
}

namespace {

struct Rgb {
    int r, g, b;
};

// A field of one colour with a block of another, as stored in the source.
struct CasoConversao {
    const char* nome;
    const char* arquivo;
    int w, h;               // expected size after the conversion
    double bx, by;          // the block covers [0, bx·w) × [0, by·h)
    Rgb bloco, campo;       // the colours a pixel must have in the result
    bool bloco_em_colunas;  // the block is the whole left part (every row)
};

// A palette picture: index 0 opaque (200, 100, 50) on the left, index 1 a
// fully transparent (0, 0, 255) on the right.
void gravar_paleta(const fs::path& p)
{
    QImage img(16, 12, QImage::Format_Indexed8);
    img.setColorTable({qRgba(200, 100, 50, 255), qRgba(0, 0, 255, 0)});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) img.setPixel(x, y, x < 8 ? 0 : 1);
    ASSERT_TRUE(img.save(QString::fromStdString(p.string()), "PNG"));
}

// Every pixel of `img` against the expected block and field colours; pixels
// within `margem` of the block's edge are left out (JPEG and the resampling
// blur an edge).
void comparar(const char* onde, const CasoConversao& c, int w, int h, int margem,
              const std::function<Rgb(int, int)>& pixel)
{
    const int bw = static_cast<int>(c.bx * w), bh = c.bloco_em_colunas ? h : static_cast<int>(c.by * h);
    int errados = 0, vistos = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool dentro = x < bw && y < bh;
            const bool perto_da_vertical = std::abs(x - bw) <= margem && y < bh + margem;
            const bool perto_da_horizontal = !c.bloco_em_colunas && std::abs(y - bh) <= margem && x < bw + margem;
            if (perto_da_vertical || perto_da_horizontal) continue;
            const Rgb e = dentro ? c.bloco : c.campo;
            const Rgb v = pixel(x, y);
            ++vistos;
            if (std::abs(v.r - e.r) > 8 || std::abs(v.g - e.g) > 8 || std::abs(v.b - e.b) > 8) {
                if (++errados <= 3)
                    ADD_FAILURE() << onde << " " << c.nome << " (" << x << ", " << y << "): " << v.r << "," << v.g
                                  << "," << v.b << " em vez de " << e.r << "," << e.g << "," << e.b;
            }
        }
    }
    EXPECT_GT(vistos, 0) << onde << " " << c.nome;
    EXPECT_EQ(errados, 0) << onde << " " << c.nome;
}

}  // namespace

// Each kind of source through the conversion: the result is three-channel
// RGB with the colours the source stores (grey stays the same grey, a
// hidden pixel keeps its colour, CMYK ink gives the same colour as light,
// the pixels are not turned by an orientation tag), and its thumbnail shows
// the same colours.
TEST(GaleriasConversao, CadaTipoDeImagemSaiRgbComAsCoresGuardadas)
{
    const CasoConversao casos[] = {
        {"cinza 8 bits", "cinza8.png", 16, 12, 0.5, 0.5, {30, 30, 30}, {128, 128, 128}, false},
        {"cinza 16 bits", "cinza16.png", 16, 12, 0.5, 0.5, {30, 30, 30}, {128, 128, 128}, false},
        {"cinza 16 bits reduzida",
         "cinza16_grande.png",
         245,
         165,
         246.0 / 490,
         166.0 / 330,
         {30, 30, 30},
         {128, 128, 128},
         false},
        {"paleta com transparencia", "paleta.png", 16, 12, 0.5, 1, {200, 100, 50}, {0, 0, 255}, true},
        {"alfa", "alfa.png", 16, 12, 0.5, 1, {10, 20, 30}, {0, 255, 0}, true},
        {"CMYK", "cmyk.jpg", 16, 12, 0.5, 0.5, {0, 0, 0}, {0, 0xAA, 0xFF}, false},
        {"CMYK reduzida", "cmyk_grande.jpg", 245, 122, 0.5, 0.5, {0, 0, 0}, {0, 0xAA, 0xFF}, false},
        {"marcada para girar", "girada.jpg", 16, 12, 0.5, 1, {255, 0, 0}, {0, 0, 255}, true},
    };
    const fs::path origem = vt_teste::nova_pasta("tipos");
    const fs::path destino = vt_teste::nova_pasta("tipos_dest");
    // Each case in its own call: a fatal failure ends that case only.
    for (const auto& c : casos)
        [&] {
            SCOPED_TRACE(c.nome);
            const fs::path src = origem / c.arquivo;
            const std::string tipo = fs::path(c.arquivo).stem().string();
            if (tipo == "paleta")
                gravar_paleta(src);
            else
                gravar_amostra(tipo, src.string());
            const auto r = im::converter_imagem(src, destino, 245, 165);
            ASSERT_TRUE(r.ok) << r.motivo << " " << r.detalhe;

            const PixelsLidos px = ler_pixels(r.destino.string());
            EXPECT_EQ(px.canais, 3);
            EXPECT_FALSE(px.orientacao);
            ASSERT_EQ(px.largura, c.w);
            ASSERT_EQ(px.altura, c.h);
            if (px.canais == 3)
                comparar("arquivo", c, px.largura, px.altura, c.w > 16 ? 3 : 2, [&](int x, int y) {
                    const auto* p = &px.bytes[(static_cast<std::size_t>(y) * px.largura + x) * 3];
                    return Rgb{p[0], p[1], p[2]};
                });

            const QImage thumb = veltramond::telas::galerias::ler_thumb(r.destino, QSize(120, 90));
            ASSERT_FALSE(thumb.isNull());
            EXPECT_LE(thumb.width(), 120);
            EXPECT_LE(thumb.height(), 90);
            EXPECT_TRUE(thumb.width() == std::min(120, c.w) || thumb.height() == std::min(90, c.h))
                << thumb.width() << "x" << thumb.height();
            comparar("miniatura", c, thumb.width(), thumb.height(), thumb.width() > 16 ? 3 : 2, [&](int x, int y) {
                const QColor q = thumb.pixelColor(x, y);
                return Rgb{q.red(), q.green(), q.blue()};
            });
        }();
}

TEST(GaleriasConversao, LoteContaEExplicaAsFalhasERespeitaCancelar)
{
    const fs::path origem = vt_teste::nova_pasta("lote");
    const fs::path destino = vt_teste::nova_pasta("lote_dest") / "sub";
    png(origem / "a.png", 300, 100, Qt::blue);
    escrever_arquivo(origem / "b.png", "isto nao e uma imagem");
    png(origem / "c.png", 3000, 2, Qt::green);
    fs::create_directory(origem / "d.png");
    png(origem / "e.PNG", 10, 10, Qt::white);
    const auto lista = gl::imagens_da_pasta(origem);
    ASSERT_EQ(lista.size(), 5u);
    EXPECT_EQ(lista.front().filename(), "a.png");
    EXPECT_EQ(lista.back().filename(), "e.PNG");

    std::atomic<bool> cancelar{false};
    std::vector<int> passos;
    const auto r = gl::importar_lote(
        lista, destino, 245, 165, [&](int n) { passos.push_back(n); }, cancelar);
    EXPECT_EQ(r.total, 5);
    EXPECT_EQ(r.importadas, 2);
    ASSERT_EQ(r.falhas.size(), 3u);
    EXPECT_EQ(r.falhas[0].nome, "b.png");
    EXPECT_EQ(r.falhas[0].motivo, "ilegivel");
    EXPECT_EQ(r.falhas[1].nome, "c.png");
    EXPECT_EQ(r.falhas[1].motivo, "fina");
    EXPECT_EQ(r.falhas[2].nome, "d.png");
    EXPECT_EQ(passos, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(fs::exists(destino / "a.jpg"));
    EXPECT_TRUE(fs::exists(destino / "e.jpg"));
    EXPECT_FALSE(gl::texto_resumo(r).isEmpty());

    cancelar = true;
    const auto c = gl::importar_lote(lista, destino, 245, 165, {}, cancelar);
    EXPECT_TRUE(c.cancelada);
    EXPECT_EQ(c.importadas, 0);
    EXPECT_FALSE(fs::exists(destino / "a_1.jpg"));
}

// A picture cut short (a copy interrupted, a download not finished) is not
// imported with its missing part made up: it is one of the pictures that
// could not be imported, and nothing of it lands in the pool. JPEG large
// enough to be decoded reduced and small enough to be decoded whole, and PNG.
TEST(GaleriasConversao, FiguraCortadaNaoEImportada)
{
    const fs::path origem = vt_teste::nova_pasta("cortadas");
    const fs::path destino = vt_teste::nova_pasta("cortadas_dest");
    struct Caso {
        const char* nome;
        const char* tipo;
        int w, h;
    };
    std::vector<fs::path> lista;
    for (const Caso c : {Caso{"grande.jpg", "JPG", 1920, 1080}, Caso{"pequena.jpg", "JPG", 200, 120},
                         Caso{"grande.png", "PNG", 800, 600}}) {
        QImage img(c.w, c.h, QImage::Format_RGB32);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) img.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
        const fs::path inteira = origem / (std::string("inteira_") + c.nome);
        ASSERT_TRUE(img.save(QString::fromStdString(inteira.string()), c.tipo, 90));
        std::ifstream in(inteira, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        escrever_arquivo(origem / c.nome, bytes.substr(0, bytes.size() * 3 / 5));
        lista.push_back(origem / c.nome);
        lista.push_back(inteira);
    }
    std::atomic<bool> cancelar{false};
    const auto r = gl::importar_lote(lista, destino, 245, 165, {}, cancelar);
    EXPECT_EQ(r.importadas, 3);
    ASSERT_EQ(r.falhas.size(), 3u);
    for (const auto& f : r.falhas) {
        EXPECT_EQ(f.nome.rfind("inteira_", 0), std::string::npos) << f.nome;
        EXPECT_EQ(f.motivo, "ilegivel") << f.nome;
    }
    for (const auto& c : {"grande", "pequena"}) EXPECT_FALSE(fs::exists(destino / (std::string(c) + ".jpg"))) << c;
    int no_destino = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(destino)) ++no_destino;
    EXPECT_EQ(no_destino, 3) << "restos de uma importacao que falhou";
}
