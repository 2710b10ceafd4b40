/*
 * Exercises the helpers behind the gallery editor directly, with no gallery window: the selection
 * count, the file type checks, the thumbnail cache and the placeholder pictures. The loaded
 * language and the cache are shared by the whole process, so the tests that touch them put
 * Portuguese back or empty the cache first. Real pictures are written to a temporary folder
 * because cache keys and thumbnails come from files on disk.
 */
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include "base/i18n.h"
#include "suporte/pasta_temporaria.h"
#include "telas/galerias/modulo.h"

namespace gl = veltramond::telas::galerias;
namespace fs = std::filesystem;

// The count under the phase's selection, in each language, and a width that
// holds its longest text in the language on screen.
TEST(ModuloEditor, ContagemNoIdiomaDaTelaSemPluralSoComUmELarguraFixa)
{
    struct Caso {
        const char* idioma;
        const char* zero;
        const char* um;
        const char* nove;
    };
    const QFont fonte;
    const QFontMetrics fm(fonte);
    for (const Caso& c : {Caso{"pt", "0 selecionados", "1 selecionado", "9 selecionados"},
                          Caso{"en", "0 selected", "1 selected", "9 selected"},
                          Caso{"es", "0 seleccionados", "1 seleccionado", "9 seleccionados"}}) {
        SCOPED_TRACE(c.idioma);
        veltramond::base::i18n::carregar(c.idioma);
        EXPECT_EQ(gl::texto_contagem(0), QString::fromUtf8(c.zero));
        EXPECT_EQ(gl::texto_contagem(1), QString::fromUtf8(c.um));
        EXPECT_EQ(gl::texto_contagem(9), QString::fromUtf8(c.nove));
        const int largura = gl::largura_contagem(fonte);
        // Tries each count from 0 to MAX_ESTIM inclusive, as the widest text need not be the one
        // with the largest number. The 4 px are spare room the width must include.
        for (int n = 0; n <= gl::MAX_ESTIM; ++n) EXPECT_LE(fm.horizontalAdvance(gl::texto_contagem(n)) + 4, largura);
    }
    // The language outlives the test, and without this line later tests would run in Spanish.
    veltramond::base::i18n::carregar("pt");
}

TEST(ModuloEditor, TiposDeArquivoIgnoramCaixa)
{
    EXPECT_TRUE(gl::eh_imagem("a/B.PNG"));
    EXPECT_TRUE(gl::eh_imagem("x.webp"));
    EXPECT_FALSE(gl::eh_imagem("x.tiff"));
    EXPECT_TRUE(gl::eh_texto("t.DocX"));
    EXPECT_FALSE(gl::eh_texto("t.pdf"));
    EXPECT_FALSE(gl::eh_imagem("sem_extensao"));
}

TEST(ModuloEditor, CacheSeparaTamanhosEVersoesDoArquivo)
{
    const fs::path pasta = vt_teste::nova_pasta("thumbs");
    const fs::path arq = pasta / "a.png";
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(arq.string())));

    auto& cache = gl::_CACHE_THUMBS();
    // Entries left by another test could make the misses checked below turn into hits.
    cache.limpar();
    const auto k1 = gl::CacheThumbs::chave_de(arq, QSize(100, 100));
    const auto k2 = gl::CacheThumbs::chave_de(arq, QSize(50, 50));
    ASSERT_TRUE(k1 && k2);
    EXPECT_NE(*k1, *k2);
    cache.guardar(*k1, gl::ler_thumb(arq, QSize(100, 100)));
    EXPECT_FALSE(cache.buscar(*k2).has_value());
    const auto achado = cache.buscar(*k1);
    ASSERT_TRUE(achado && !achado->isNull());
    // 400 × 200 has to fit in 100 × 100: the width sets the scale at 1/4, and 200 / 4 gives the
    // height of 50.
    EXPECT_EQ(achado->size(), QSize(100, 50));  // aspect kept

    // A newer modification time is a new entry; the old one stays.
    fs::last_write_time(arq, fs::last_write_time(arq) + std::chrono::seconds(5));
    // The path and size are those of `k1`, so only the changed file time can make this key differ.
    const auto k3 = gl::CacheThumbs::chave_de(arq, QSize(100, 100));
    ASSERT_TRUE(k3);
    EXPECT_NE(*k1, *k3);
    EXPECT_FALSE(cache.buscar(*k3).has_value());
    EXPECT_TRUE(cache.buscar(*k1).has_value());

    // An unreadable file gives a null image, kept as "do not try again".
    const fs::path ruim = pasta / "ruim.png";
    std::ofstream(ruim) << "not a picture";
    EXPECT_TRUE(gl::ler_thumb(ruim, QSize(100, 100)).isNull());
    // A file that does not exist has no key at all, unlike an unreadable one, which has a key but
    // a null image.
    EXPECT_FALSE(gl::CacheThumbs::chave_de(pasta / "sumiu.png", QSize(10, 10)).has_value());
}

TEST(ModuloEditor, PlaceholderUmPorTamanho)
{
    const QPixmap& a = gl::_get_placeholder(QSize(30, 20));
    const QPixmap& b = gl::_get_placeholder(QSize(30, 20));
    // Compares addresses, not pixels: the second call must return the very same stored pixmap.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.size(), QSize(30, 20));
    EXPECT_EQ(a.toImage().pixelColor(5, 5), QColor(38, 38, 38));
    EXPECT_EQ(gl::_THUMB_EXECUTOR().maxThreadCount(), 2);
}
