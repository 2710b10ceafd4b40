// Outside pictures into the pool's kind, without the galleries: the size in
// the box, the JPEG made, and why a picture is refused.
#include <vips/vips8>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "importacao/conversao.h"
#include "suporte/pasta_temporaria.h"

namespace im = veltramond::importacao;
namespace fs = std::filesystem;

namespace {

// A w × h picture of one colour (RGB, 8 bits) saved in the format its name says.
fs::path salvar(const fs::path& p, int w, int h, bool com_orientacao = false) {
    EXPECT_EQ(VIPS_INIT("testes"), 0);
    auto img = vips::VImage::black(w, h, vips::VImage::option()->set("bands", 3))
                   .new_from_image(std::vector<double>{200, 30, 30})
                   .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (com_orientacao) img.set("orientation", 6);
    img.write_to_file(p.c_str());
    return p;
}

std::string ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

void escrever(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

}  // namespace

TEST(Conversao, TamanhoCabeNaCaixaSemAmpliarTruncando) {
    struct Caso {
        int w, h, nw, nh;
    };
    for (const Caso c : {Caso{490, 330, 245, 165}, Caso{1000, 1000, 165, 165}, Caso{3000, 2000, 245, 163},
                         Caso{1080, 1920, 92, 165}, Caso{1920, 1080, 244, 137}, Caso{246, 165, 245, 164},
                         Caso{100, 50, 100, 50}, Caso{3000, 4000, 123, 165}, Caso{5000, 2, 245, 0}}) {
        EXPECT_EQ(im::tamanho_importado(c.w, c.h, 245, 165), std::make_pair(c.nw, c.nh)) << c.w << "x" << c.h;
    }
}

// The bytes are a JPEG of the box's size, three channels, 72 dpi, with the
// source's orientation tag left behind (the pixels stay as stored).
TEST(Conversao, JpegRgb72dpiDoTamanhoDaCaixaSemOrientacao) {
    const fs::path d = vt_teste::nova_pasta("conversao");
    for (const char* nome : {"gato.png", "gato.jpg"}) {
        SCOPED_TRACE(nome);
        const auto r = im::converter_para_jpeg(salvar(d / nome, 1920, 1080, true), 245, 165);
        ASSERT_TRUE(r.ok) << r.motivo << " " << r.detalhe;
        ASSERT_GT(r.bytes.size(), 2u);
        EXPECT_EQ(r.bytes.substr(0, 2), "\xFF\xD8");
        escrever(d / "saida.jpg", r.bytes);
        auto lida = vips::VImage::new_from_file((d / "saida.jpg").c_str());
        EXPECT_EQ(lida.width(), 244);
        EXPECT_EQ(lida.height(), 137);
        EXPECT_EQ(lida.bands(), 3);
        EXPECT_NEAR(lida.xres() * 25.4, 72.0, 0.01);
        EXPECT_TRUE(lida.get_typeof("orientation") == 0 || lida.get_int("orientation") == 1);
        EXPECT_NEAR(lida.getpoint(100, 60)[0], 200, 6);
    }
}

// What cannot be imported says why and gives no bytes: a file that is no
// picture, a picture too thin for the box, a picture cut short (a copy
// interrupted), JPEG decoded reduced and PNG alike.
TEST(Conversao, OQueNaoSeImportaDizPorque) {
    const fs::path d = vt_teste::nova_pasta("recusas");
    escrever(d / "texto.png", "isto nao e uma imagem");
    salvar(d / "fina.png", 3000, 2);
    for (const char* nome : {"grande.jpg", "grande.png"}) {
        const std::string inteira = ler(salvar(d / (std::string("inteira_") + nome), 1920, 1080));
        escrever(d / nome, inteira.substr(0, inteira.size() * 3 / 5));
    }
    const std::pair<const char*, const char*> casos[] = {
        {"texto.png", "ilegivel"}, {"fina.png", "fina"}, {"grande.jpg", "ilegivel"}, {"grande.png", "ilegivel"},
        {"nao_existe.png", "ilegivel"}};
    for (const auto& [nome, motivo] : casos) {
        const auto r = im::converter_para_jpeg(d / nome, 245, 165);
        EXPECT_FALSE(r.ok) << nome;
        EXPECT_EQ(r.motivo, motivo) << nome;
        EXPECT_TRUE(r.bytes.empty()) << nome;
    }
    EXPECT_TRUE(im::converter_para_jpeg(d / "inteira_grande.jpg", 245, 165).ok);
}
