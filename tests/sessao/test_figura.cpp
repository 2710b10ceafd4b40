// The session's pictures through the picture library, which the program opens
// on first use instead of at start-up: it is absent from the process until a
// picture is read, and every call then reaches the real library with its
// arguments and results intact (sizes, pixels, errors).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>
#include <string>

#include "suporte/pasta_temporaria.h"
#include "sessao/figura.h"

using namespace veltramond::sessao;

namespace {

bool mapeado(const std::string& trecho)
{
    std::ifstream in("/proc/self/maps");
    std::string linha;
    while (std::getline(in, linha))
        if (linha.find(trecho) != std::string::npos) return true;
    return false;
}

bool biblioteca_mapeada() { return mapeado("/libvips"); }
bool modulos_mapeados() { return mapeado("/vips-modules-"); }

// Read while the program is being loaded: whatever the loader mapped for the
// libraries this test links is already there; nothing has run yet.
const bool g_mapeada_ao_carregar = biblioteca_mapeada();

// A binary PPM (which the library reads without any of its modules) of
// `largura` × 1 pixels of the given colours.
std::string ppm(const std::string& nome, const std::vector<std::array<unsigned char, 3>>& pixels)
{
    const auto caminho = vt_teste::nova_pasta("figura") / nome;
    std::ofstream out(caminho, std::ios::binary);
    out << "P6\n" << pixels.size() << " 1\n255\n";
    for (const auto& p : pixels) out.write(reinterpret_cast<const char*>(p.data()), 3);
    return caminho.string();
}

// A 24-bit BMP, which only a format module of the library reads, of
// `pixels.size()` × 1 pixels (stored blue, green, red; rows padded to 4 bytes).
std::string bmp(const std::string& nome, const std::vector<std::array<unsigned char, 3>>& pixels)
{
    const auto caminho = vt_teste::nova_pasta("figura") / nome;
    const auto largura = static_cast<std::uint32_t>(pixels.size());
    const std::uint32_t linha = (largura * 3 + 3) / 4 * 4, dados = linha, inicio = 14 + 40;
    std::string b;
    const auto u16 = [&](std::uint32_t v) { b.push_back(char(v & 0xFF)), b.push_back(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    b += "BM";
    u32(inicio + dados), u32(0), u32(inicio);
    u32(40), u32(largura), u32(1), u16(1), u16(24), u32(0), u32(dados), u32(2835), u32(2835), u32(0), u32(0);
    for (const auto& p : pixels) b.push_back(char(p[2])), b.push_back(char(p[1])), b.push_back(char(p[0]));
    b.resize(inicio + dados, '\0');
    std::ofstream(caminho, std::ios::binary) << b;
    return caminho.string();
}

}  // namespace

TEST(FiguraDaSessao, BibliotecaSoEntraNoProcessoNaPrimeiraFiguraERespondeCerto)
{
    EXPECT_FALSE(g_mapeada_ao_carregar) << "a biblioteca de imagens foi ligada ao programa";

    const std::string duas = ppm("vermelho_azul.ppm", {{255, 0, 0}, {0, 0, 255}});
    const auto tam = tamanho_imagem(duas);
    ASSERT_TRUE(tam.has_value());
    EXPECT_EQ(*tam, std::make_pair(2, 1));
    EXPECT_TRUE(biblioteca_mapeada());

    // Enlarged to 4 × 2 by the Lanczos filter. The library linked directly
    // gives, on each row: red, red, an even mix, blue.
    const auto img = carregar_redimensionada(duas, 4, 2);
    ASSERT_TRUE(img.has_value());
    ASSERT_EQ(img->largura, 4);
    ASSERT_EQ(img->altura, 2);
    ASSERT_EQ(img->pixels.size(), 4u * 2u * 3u);
    const auto px = [&](int x, int y, int c) {
        return static_cast<int>(img->pixels[static_cast<size_t>((y * 4 + x) * 3 + c)]);
    };
    EXPECT_GT(px(0, 0, 0), 200);
    EXPECT_LT(px(0, 0, 2), 60);
    EXPECT_GT(px(3, 0, 2), 200);
    EXPECT_LT(px(3, 0, 0), 60);
    EXPECT_GT(px(1, 0, 0), 200);
    EXPECT_LT(px(1, 0, 2), 60);
    EXPECT_NEAR(px(2, 0, 0), 128, 20);
    EXPECT_NEAR(px(2, 0, 2), 128, 20);
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(px(x, 0, c), px(x, 1, c)) << x << "," << c;
}

// The library's format modules (~6 MB with their libraries) wait for the
// first file that only they read; from then on such files open as before.
TEST(FiguraDaSessao, ModulosDeFormatoSoEntramComOArquivoQueSoElesLeem)
{
    const bool ja_estavam = modulos_mapeados();  // another test of this process needed them
    const std::string comum = ppm("comum.ppm", {{255, 0, 0}, {0, 0, 255}});
    ASSERT_TRUE(carregar_redimensionada(comum, 4, 2).has_value());
    ASSERT_TRUE(tamanho_imagem(comum).has_value());
    // A picture missing from its folder needs no module either.
    EXPECT_FALSE(carregar_redimensionada(comum + ".ausente.bmp", 4, 2).has_value());
    if (!ja_estavam) {
        EXPECT_FALSE(modulos_mapeados()) << "um arquivo lido pela propria biblioteca, ou ausente, abriu os modulos";
    }

    // The same two pixels as a BMP; its extension says nothing to the library,
    // which looks at the bytes.
    for (const char* nome : {"vermelho_azul.bmp", "vermelho_azul_sem_extensao"}) {
        SCOPED_TRACE(nome);
        const std::string arquivo = bmp(nome, {{255, 0, 0}, {0, 0, 255}});
        const auto tam = tamanho_imagem(arquivo);
        ASSERT_TRUE(tam.has_value());
        EXPECT_EQ(*tam, std::make_pair(2, 1));
        const auto de_bmp = carregar_redimensionada(arquivo, 4, 2);
        const auto de_ppm = carregar_redimensionada(comum, 4, 2);
        ASSERT_TRUE(de_bmp.has_value());
        ASSERT_TRUE(de_ppm.has_value());
        EXPECT_EQ(de_bmp->pixels, de_ppm->pixels) << "o mesmo desenho deu pixels diferentes";
        EXPECT_TRUE(modulos_mapeados());
    }
}

TEST(FiguraDaSessao, ArquivoQueNaoEFiguraDaNadaSemDerrubarNada)
{
    const auto caminho = vt_teste::nova_pasta("figura") / "texto.png";
    std::ofstream(caminho) << "isto nao e uma figura";
    // The library's error travels back as an exception and is caught.
    EXPECT_FALSE(tamanho_imagem(caminho.string()).has_value());
    EXPECT_FALSE(carregar_redimensionada(caminho.string(), 10, 10).has_value());
    EXPECT_FALSE(carregar_redimensionada((caminho.parent_path() / "ausente.png").string(), 10, 10).has_value());
    EXPECT_FALSE(carregar_redimensionada(caminho.string(), 0, 10).has_value());
}

// libvips' operation cache keeps the files decoded and the scaled copies;
// emptying it frees them, keeps its limit, and the same picture decodes to
// the same pixels afterwards.
TEST(FiguraDaSessao, CacheDaBibliotecaEsvaziadoSemMudarOsPixels)
{
    const std::string duas = ppm("cache.ppm", {{255, 0, 0}, {0, 0, 255}});
    const auto antes = carregar_redimensionada(duas, 5, 3);
    ASSERT_TRUE(antes.has_value());
    // The library is opened by the program, not linked: its own counters are looked up.
    void* h = ::dlopen("libvips.so.42", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    const auto tamanho = reinterpret_cast<int (*)()>(::dlsym(h, "vips_cache_get_size"));
    const auto maximo = reinterpret_cast<int (*)()>(::dlsym(h, "vips_cache_get_max"));
    ASSERT_NE(tamanho, nullptr);
    ASSERT_NE(maximo, nullptr);
    const int max_antes = maximo();
    EXPECT_GT(tamanho(), 0);
    esvaziar_cache_vips();
    EXPECT_EQ(tamanho(), 0);
    EXPECT_EQ(maximo(), max_antes);
    const auto depois = carregar_redimensionada(duas, 5, 3);
    ASSERT_TRUE(depois.has_value());
    EXPECT_EQ(depois->pixels, antes->pixels);
    EXPECT_GT(tamanho(), 0) << "the cache no longer fills";
    ::dlclose(h);
}
