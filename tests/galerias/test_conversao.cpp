#include <atomic>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>

#include "suporte/pasta_temporaria.h"
#include "telas/galerias/conversao.h"
#include "telas/galerias/importacao.h"
#include "vips_leitura.h"

namespace gl = veltramond::telas::galerias;
namespace fs = std::filesystem;

namespace {
fs::path png(const fs::path& p, int w, int h, QColor cor, bool alfa = false) {
    QImage img(w, h, alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(cor);
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), "PNG"));
    return p;
}
void escrever(const fs::path& p, const std::string& conteudo) {
    std::ofstream f(p, std::ios::binary);
    f << conteudo;
}
}  // namespace

TEST(GaleriasConversao, TamanhoCabeNaCaixaSemAmpliarTruncando) {
    struct Caso {
        int w, h, nw, nh;
    };
    for (const Caso c : {Caso{490, 330, 245, 165}, Caso{1000, 1000, 165, 165}, Caso{3000, 2000, 245, 163},
                         Caso{1080, 1920, 92, 165}, Caso{1920, 1080, 244, 137}, Caso{246, 165, 245, 164},
                         Caso{100, 50, 100, 50}, Caso{3000, 4000, 123, 165}, Caso{5000, 2, 245, 0}}) {
        EXPECT_EQ(gl::tamanho_importado(c.w, c.h, 245, 165), std::make_pair(c.nw, c.nh)) << c.w << "x" << c.h;
    }
}

TEST(GaleriasConversao, GravaJpegRgb72dpiSemSubstituirEAplainaTransparencia) {
    const fs::path origem = vt_teste::nova_pasta("origem");
    const fs::path destino = vt_teste::nova_pasta("destino");
    png(origem / "gato.png", 1920, 1080, QColor(200, 30, 30));
    png(origem / "vidro.png", 40, 20, QColor(255, 0, 0, 0), true);  // fully transparent red
    std::ofstream(destino / "gato.jpg") << "ja existia";

    const auto r = gl::converter_imagem(origem / "gato.png", destino, 245, 165);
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

    const auto t = gl::converter_imagem(origem / "vidro.png", destino, 245, 165);
    ASSERT_TRUE(t.ok);
    const QImage v(QString::fromStdString(t.destino.string()));
    const QColor c = v.pixel(20, 10);
    EXPECT_NEAR(c.red(), gl::FUNDO_IMPORTACAO, 6);  // laid on the background, not the hidden red
    EXPECT_NEAR(c.green(), gl::FUNDO_IMPORTACAO, 6);
    EXPECT_EQ(v.size(), QSize(40, 20));
}

TEST(GaleriasConversao, LoteContaEExplicaAsFalhasERespeitaCancelar) {
    const fs::path origem = vt_teste::nova_pasta("lote");
    const fs::path destino = vt_teste::nova_pasta("lote_dest") / "sub";
    png(origem / "a.png", 300, 100, Qt::blue);
    escrever(origem / "b.png", "isto nao e uma imagem");
    png(origem / "c.png", 3000, 2, Qt::green);
    fs::create_directory(origem / "d.png");
    png(origem / "e.PNG", 10, 10, Qt::white);
    const auto lista = gl::imagens_da_pasta(origem);
    ASSERT_EQ(lista.size(), 5u);
    EXPECT_EQ(lista.front().filename(), "a.png");
    EXPECT_EQ(lista.back().filename(), "e.PNG");

    std::atomic<bool> cancelar{false};
    std::vector<int> passos;
    const auto r = gl::importar_lote(lista, destino, 245, 165, [&](int n) { passos.push_back(n); }, cancelar);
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
