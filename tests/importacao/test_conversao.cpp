// Outside pictures into the pool's kind, without the galleries: the size in
// the box, the JPEG made, its place in the pool, and why a picture is refused.
#include <vips/vips8>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importacao/conversao.h"
#include "suporte/pasta_temporaria.h"

namespace im = veltramond::importacao;
namespace fs = std::filesystem;

namespace {

// A w × h picture of one colour (RGB, 8 bits) saved in the format its name says.
fs::path salvar(const fs::path& p, int w, int h, bool com_orientacao = false)
{
    EXPECT_EQ(VIPS_INIT("testes"), 0);
    auto img = vips::VImage::black(w, h, vips::VImage::option()->set("bands", 3))
                   .new_from_image(std::vector<double>{200, 30, 30})
                   .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (com_orientacao) img.set("orientation", 6);
    img.write_to_file(p.c_str());
    return p;
}

std::string ler(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

void escrever(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

}  // namespace

TEST(Conversao, TamanhoCabeNaCaixaSemAmpliarTruncando)
{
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
TEST(Conversao, JpegRgb72dpiDoTamanhoDaCaixaSemOrientacao)
{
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
TEST(Conversao, OQueNaoSeImportaDizPorque)
{
    const fs::path d = vt_teste::nova_pasta("recusas");
    escrever(d / "texto.png", "isto nao e uma imagem");
    salvar(d / "fina.png", 3000, 2);
    for (const char* nome : {"grande.jpg", "grande.png"}) {
        const std::string inteira = ler(salvar(d / (std::string("inteira_") + nome), 1920, 1080));
        escrever(d / nome, inteira.substr(0, inteira.size() * 3 / 5));
    }
    const std::pair<const char*, const char*> casos[] = {{"texto.png", "ilegivel"},
                                                         {"fina.png", "fina"},
                                                         {"grande.jpg", "ilegivel"},
                                                         {"grande.png", "ilegivel"},
                                                         {"nao_existe.png", "ilegivel"}};
    for (const auto& [nome, motivo] : casos) {
        const auto r = im::converter_para_jpeg(d / nome, 245, 165);
        EXPECT_FALSE(r.ok) << nome;
        EXPECT_EQ(r.motivo, motivo) << nome;
        EXPECT_TRUE(r.bytes.empty()) << nome;
    }
    EXPECT_TRUE(im::converter_para_jpeg(d / "inteira_grande.jpg", 245, 165).ok);
}

namespace {

// Every entry of `pasta` by name.
std::vector<std::string> entradas(const fs::path& pasta)
{
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

}  // namespace

// The picture lands under its own name or the first free numbered one: no
// file, folder or link of the pool is replaced, and a write that cannot be
// made leaves nothing behind.
TEST(Conversao, GravaNaPastaSemSubstituirNadaNemDeixarRestos)
{
    const fs::path origem = vt_teste::nova_pasta("gravar_origem");
    salvar(origem / "gato.png", 490, 330);

    const fs::path livre = vt_teste::nova_pasta("gravar_livre");
    const auto r = im::converter_imagem(origem / "gato.png", livre, 245, 165);
    ASSERT_TRUE(r.ok) << r.motivo << " " << r.detalhe;
    EXPECT_EQ(r.destino, livre / "gato.jpg");
    EXPECT_TRUE(ler(r.destino) == im::converter_para_jpeg(origem / "gato.png", 245, 165).bytes);
    EXPECT_EQ(entradas(livre), std::vector<std::string>{"gato.jpg"});
    EXPECT_EQ(fs::status(r.destino).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

    const fs::path cheia = vt_teste::nova_pasta("gravar_cheia");
    escrever(cheia / "gato.jpg", "ja existia");
    fs::create_directory(cheia / "gato_1.jpg");
    fs::create_symlink(cheia / "em_lugar_nenhum", cheia / "gato_2.jpg");
    const auto n = im::converter_imagem(origem / "gato.png", cheia, 245, 165);
    ASSERT_TRUE(n.ok) << n.motivo << " " << n.detalhe;
    EXPECT_EQ(n.destino, cheia / "gato_3.jpg");
    EXPECT_TRUE(ler(cheia / "gato.jpg") == "ja existia") << "the file already there was replaced";
    EXPECT_TRUE(fs::is_directory(cheia / "gato_1.jpg"));
    EXPECT_TRUE(fs::is_symlink(cheia / "gato_2.jpg"));
    EXPECT_EQ(entradas(cheia), (std::vector<std::string>{"gato.jpg", "gato_1.jpg", "gato_2.jpg", "gato_3.jpg"}));

    const auto sem_pasta = im::converter_imagem(origem / "gato.png", livre / "nao_existe", 245, 165);
    EXPECT_FALSE(sem_pasta.ok);
    EXPECT_EQ(sem_pasta.motivo, "gravar");
    EXPECT_FALSE(sem_pasta.detalhe.empty());
    EXPECT_FALSE(fs::exists(livre / "nao_existe"));

    const auto ilegivel = im::converter_imagem(origem / "nao_existe.png", livre, 245, 165);
    EXPECT_FALSE(ilegivel.ok);
    EXPECT_EQ(ilegivel.motivo, "ilegivel");
    EXPECT_EQ(entradas(livre), std::vector<std::string>{"gato.jpg"});
}
