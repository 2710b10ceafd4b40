// The picture grid: each picture's thumbnail lands on its own cell, cells sit
// where their index says after a column change, a shorter folder drops the
// surplus cells, and a thumbnail that comes back for a picture the cell no
// longer shows is dropped; the first thumbnails come before the rest are
// decoded, and a chosen picture reaches the strip; what the window shows
// after resizes, column changes, a choice and a scroll is what a fresh paint
// of it draws.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "galerias_teste.h"
#include "telas/galerias/modulo.h"
#include "telas/galerias/galeria_estimulos.h"
#include "suporte/espera.h"

namespace gl = veltramond::telas::galerias;
namespace fs = std::filesystem;

namespace {

// A distinct, fully saturated colour per picture: survives the thumbnail's
// resampling and never equals the placeholder's grey.
QColor cor_de(int i) { return QColor::fromHsv((i * 47) % 360, 255, 255); }

std::vector<std::string> figuras(const fs::path& pasta, int n, int deslocamento = 0)
{
    fs::create_directories(pasta);
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) {
        char nome[16];
        std::snprintf(nome, sizeof nome, "f%03d.png", i);
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(cor_de(i + deslocamento));
        EXPECT_TRUE(img.save(QString::fromStdString((pasta / nome).string())));
        r.push_back((pasta / nome).string());
    }
    return r;
}

QColor centro_do_icone(const gl::GaleriaEstimulos& g, const QToolButton* b)
{
    const QImage img = b->icon().pixmap(g.TAM_THUMB).toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

bool mesma_cor(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

class GradeFiguras : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(gl::PASTA_FIGURAS());
        fs::create_directories(gl::PASTA_FIGURAS() / "_lixeira");
        gl::definir_fonte_uso([] { return gl::MapaUso{}; });
        gl::_CACHE_THUMBS().limpar();
    }
    void TearDown() override
    {
        gl::definir_fonte_uso({});
        gl::_THUMB_EXECUTOR().waitForDone(10000);
    }

    // Whether every cell shows its own picture's thumbnail yet.
    static bool prontas(gl::GaleriaEstimulos& g, int n, int deslocamento = 0)
    {
        if (static_cast<int>(ver(&g).botoes_thumb().size()) != n) return false;
        for (int i = 0; i < n; ++i) {
            const auto it = ver(&g).cell_cache().find(i);
            if (it == ver(&g).cell_cache().end() ||
                !mesma_cor(centro_do_icone(g, it->second.btn), cor_de(i + deslocamento)))
                return false;
        }
        return true;
    }

    // Every cell in index order: its picture, its place, its thumbnail.
    static void conferir(gl::GaleriaEstimulos& g, const std::vector<std::string>& caminhos, int deslocamento = 0)
    {
        ASSERT_EQ(ver(&g).botoes_thumb().size(), caminhos.size());
        for (int i = 0; i < static_cast<int>(caminhos.size()); ++i) {
            SCOPED_TRACE(i);
            const auto& cel = ver(&g).cell_cache().at(i);
            EXPECT_EQ(cel.caminho, caminhos[static_cast<std::size_t>(i)]);
            EXPECT_EQ(cel.cell->pos(), QPoint((i % g.COLS_GRID) * ver(&g).tam_celula().width(),
                                              (i / g.COLS_GRID) * ver(&g).tam_celula().height()));
            EXPECT_FALSE(cel.cell->isHidden());
            EXPECT_TRUE(mesma_cor(centro_do_icone(g, cel.btn), cor_de(i + deslocamento)))
                << centro_do_icone(g, cel.btn).name().toStdString();
        }
        const int linhas = (static_cast<int>(caminhos.size()) + g.COLS_GRID - 1) / g.COLS_GRID;
        EXPECT_EQ(ver(&g).grade_figuras()->size(),
                  QSize(g.COLS_GRID * ver(&g).tam_celula().width(), linhas * ver(&g).tam_celula().height()));
    }
};

}  // namespace

TEST_F(GradeFiguras, CadaFiguraNaSuaCelulaAntesEDepoisDeMudarColunas)
{
    const auto trinta = figuras(gl::PASTA_FIGURAS() / "trinta", 30);
    const auto cinco = figuras(gl::PASTA_FIGURAS() / "cinco", 5, 100);
    gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 768, 1366, true, {}, gl::MapaUso{});
    g.resize(900, 700);
    g.show();
    ver(&g).selecionar_subpasta("trinta");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return prontas(g, 30); }));
    EXPECT_EQ(ver(&g).thumbs_na_tela(), 30);
    conferir(g, trinta);

    for (const int colunas : {7, 2}) {
        SCOPED_TRACE(colunas);
        g.COLS_GRID = colunas;
        ver(&g).atualizar_galeria();
        ASSERT_TRUE(vt_teste::esperar_ate([&] { return ver(&g).botoes_thumb().size() == 30; }));
        conferir(g, trinta);  // the thumbnails stay on their pictures' cells
        EXPECT_EQ(ver(&g).thumbs_na_tela(), 30);
    }

    // A shorter folder reuses the first cells and lets the others go.
    ver(&g).selecionar_subpasta("cinco");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return ver(&g).cell_cache().size() == 5 && prontas(g, 5, 100); }));
    conferir(g, cinco, 100);
    EXPECT_EQ(ver(&g).thumbs_na_tela(), 5);
}

TEST_F(GradeFiguras, MiniaturaAtrasadaDeOutraFiguraEDescartada)
{
    const auto b = figuras(gl::PASTA_FIGURAS() / "b", 4);
    figuras(gl::PASTA_FIGURAS() / "a", 4, 200);
    gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 768, 1366, true, {}, gl::MapaUso{});
    g.resize(900, 700);
    g.show();
    ver(&g).selecionar_subpasta("b");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return prontas(g, 4); }));

    // Both workers held: folder a's thumbnails queue behind them, then the
    // cells go back to folder b (from the cache) before a's come back.
    std::atomic<bool> soltar{false};
    for (int i = 0; i < gl::_THUMB_EXECUTOR().maxThreadCount(); ++i)
        gl::_THUMB_EXECUTOR().start([&soltar] {
            vt_teste::esperar_ate([&soltar] { return soltar.load(); }, std::chrono::seconds(10),
                                  std::chrono::milliseconds(1));
        });
    ver(&g).selecionar_subpasta("a");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return ver(&g).botoes_thumb().size() == 4; }));
    ver(&g).selecionar_subpasta("b");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return ver(&g).botoes_thumb().size() == 4; }));
    soltar = true;
    ASSERT_TRUE(gl::_THUMB_EXECUTOR().waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    conferir(g, b);
}

// The first cells show their thumbnails while the workers are still held on
// the others: nothing waits for the whole folder to be decoded.
TEST_F(GradeFiguras, PrimeirasMiniaturasNaTelaAntesDeAsOutrasSeremLidas)
{
    constexpr int N = 40, LIVRES = 4;
    figuras(gl::PASTA_FIGURAS() / "quarenta", N);
    std::atomic<bool> segurar{false};
    std::atomic<int> lidas{0};
    gl::definir_leitor_miniatura([&](const fs::path& arquivo, QSize tam) {
        const int indice = std::stoi(arquivo.stem().string().substr(1));
        if (indice >= LIVRES)
            vt_teste::esperar_ate([&] { return !segurar; }, std::chrono::seconds(20), std::chrono::milliseconds(1));
        QImage r = gl::ler_thumb(arquivo, tam);
        ++lidas;
        return r;
    });
    struct Soltar {
        std::atomic<bool>& s;
        ~Soltar()
        {
            s = false;
            gl::_THUMB_EXECUTOR().waitForDone(10000);
            gl::definir_leitor_miniatura({});
        }
    } soltar_no_fim{segurar};

    // A first full load settles the columns (and the scroll bar the grid
    // brings), so no later pass takes thumbnails from the cache: after the
    // refresh they reach the cells only as the workers hand them back.
    gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 768, 1366, true, {}, gl::MapaUso{});
    g.resize(900, 700);
    g.show();
    ver(&g).selecionar_subpasta("quarenta");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return prontas(g, N); }));
    ASSERT_TRUE(gl::_THUMB_EXECUTOR().waitForDone(10000));

    segurar = true;
    lidas = 0;
    ver(&g).atualizar_forcado();
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return ver(&g).thumbs_na_tela() >= LIVRES; }))
        << "shown " << ver(&g).thumbs_na_tela() << ", decoded " << lidas;
    EXPECT_LT(lidas.load(), N);
    for (int i = 0; i < LIVRES; ++i)
        EXPECT_TRUE(mesma_cor(centro_do_icone(g, ver(&g).cell_cache().at(i).btn), cor_de(i))) << i;

    segurar = false;
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return prontas(g, N); }));
    EXPECT_EQ(lidas.load(), N);
}

// Thumbnails are decoded below the interface thread's share, and below an
// ordinary worker's: on one core two decoders at a worker's share took two
// fifths of the interface thread while the editor built a phase.
TEST_F(GradeFiguras, MiniaturasLidasAbaixoDaParteDeUmTrabalhador)
{
    const int nice_da_tela = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    if (nice_da_tela >= gl::NICE_MINIATURAS) GTEST_SKIP() << "the tests already run at the decoders' share";
    figuras(gl::PASTA_FIGURAS() / "seis", 6);
    std::mutex m;
    std::vector<int> nices;
    gl::definir_leitor_miniatura([&](const fs::path& arquivo, QSize tam) {
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        {
            std::lock_guard g(m);
            nices.push_back(nice);
        }
        return gl::ler_thumb(arquivo, tam);
    });
    struct Restaurar {
        ~Restaurar()
        {
            gl::_THUMB_EXECUTOR().waitForDone(10000);
            gl::definir_leitor_miniatura({});
        }
    } restaurar;
    gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 768, 1366, true, {}, gl::MapaUso{});
    g.resize(900, 700);
    g.show();
    ver(&g).selecionar_subpasta("seis");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return prontas(g, 6); }));
    std::lock_guard trava(m);
    ASSERT_FALSE(nices.empty());
    for (const int nice : nices) EXPECT_GE(nice, gl::NICE_MINIATURAS);
}

// A chosen picture's thumbnail reaches the strip below the grid, decoded on
// a worker (a placeholder meanwhile), also when the strip is rebuilt by a
// second choice before it comes back.
TEST_F(GradeFiguras, EscolhidaApareceNaFaixa)
{
    const auto tres = figuras(gl::PASTA_FIGURAS() / "tres", 3, 300);
    gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 768, 1366, true, {}, gl::MapaUso{});
    g.resize(900, 700);
    g.show();
    ver(&g).selecionar_subpasta("tres");
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return prontas(g, 3, 300); }));
    ver(&g).toggle(tres[0]);
    ver(&g).toggle(tres[2]);
    const QSize tam(ver(&g).tam_faixa(), ver(&g).tam_faixa());
    auto na_faixa = [&](int i) {
        for (auto* l : g.findChildren<QLabel*>()) {
            // Only the strip as it stands: items a rebuild took out linger
            // until their deferred deletion.
            QWidget* item = l->parentWidget();
            QWidget* faixa = item ? item->parentWidget() : nullptr;
            if (!faixa || !faixa->layout() || faixa->layout()->indexOf(item) < 0) continue;
            const QPixmap px = l->pixmap();
            if (l->isVisible() && px.size() == tam &&
                mesma_cor(px.toImage().pixelColor(tam.width() / 2, tam.height() / 2), cor_de(i + 300)))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return na_faixa(0) && na_faixa(2); }));
    EXPECT_FALSE(na_faixa(1));
    EXPECT_EQ(g.get_estimulos(), (std::vector<std::string>{tres[0], tres[2]}));
}

// What the window holds on screen (its backing store, painted piece by piece
// as things changed) against a whole fresh paint of it: a repaint skipped
// after a resize, a column change or a choice leaves old pixels behind. The
// gallery sits in a larger window that keeps its size, as in the program,
// so a resize of the gallery repaints only what Qt finds changed.
TEST_F(GradeFiguras, TelaIgualAUmaPinturaNovaDepoisDeRedimensionar)
{
    constexpr int N = 60;
    figuras(gl::PASTA_FIGURAS() / "sessenta", N);
    struct Tela {
        int sh, sw;
        std::vector<QSize> tamanhos;  // the first one the gallery opens at
    };
    for (const Tela& t : {Tela{1080, 1920, {{1800, 1000}, {1300, 1000}, {1900, 1060}, {1500, 800}}},
                          Tela{768, 1366, {{1300, 720}, {900, 720}, {1340, 760}, {1000, 600}}}}) {
        SCOPED_TRACE(t.sw);
        gl::_CACHE_THUMBS().limpar();
        QWidget janela;
        janela.resize(t.sw, t.sh);
        gl::GaleriaEstimulos g(&janela, {}, 13, 11, 36, t.sh, t.sw, true, {}, gl::MapaUso{});
        g.resize(t.tamanhos.front());
        janela.show();
        QScrollArea* area = nullptr;
        for (QWidget* w = ver(&g).grade_figuras(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea*>(w);
        ASSERT_TRUE(area);
        const auto imagem = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_RGB32); };
        // Once the repaints already asked for have run: a later one (the
        // text cursor's, a hover's) would hide a repaint that never came.
        const auto igual_a_nova = [&] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
            }
            return imagem(janela.screen()->grabWindow(janela.winId())) == imagem(janela.grab());
        };
        // The columns as the viewport's width gives them, every thumbnail
        // shown, and then the screen as a fresh paint draws it.
        const auto assentada = [&](const char* quando) {
            SCOPED_TRACE(quando);
            const int k = g.TAM_THUMB.width() + 10 + 8;
            ASSERT_TRUE(vt_teste::esperar_ate(
                [&] { return g.COLS_GRID == std::max(2, area->viewport()->width() / k) && prontas(g, N); }));
            EXPECT_TRUE(igual_a_nova());
        };
        ver(&g).selecionar_subpasta("sessenta");
        assentada("first load");
        for (std::size_t i = 1; i < t.tamanhos.size(); ++i) {
            const int antes = g.COLS_GRID;
            g.resize(t.tamanhos[i]);
            assentada("resize");
            if (i == 1) {
                EXPECT_NE(g.COLS_GRID, antes) << "the first resize changes the columns";
            }
        }
        {
            // A rebuild for other columns with the gallery's size unchanged:
            // only the grid's own repaints can show the moved cells.
            SCOPED_TRACE("columns alone");
            g.COLS_GRID += 1;
            ver(&g).atualizar_galeria();
            ASSERT_TRUE(vt_teste::esperar_ate([&] { return prontas(g, N); }));
            EXPECT_TRUE(igual_a_nova());
            g.COLS_GRID -= 1;
            ver(&g).atualizar_galeria();
            ASSERT_TRUE(vt_teste::esperar_ate([&] { return prontas(g, N); }));
            EXPECT_TRUE(igual_a_nova());
        }
        ver(&g).toggle(ver(&g).cell_cache().at(3).caminho);
        assentada("choice");
        QScrollBar* barra = area->verticalScrollBar();
        ASSERT_GT(barra->maximum(), 0);
        barra->setValue(barra->maximum() / 2);
        assentada("scroll");
        g.resize(t.tamanhos.front());
        assentada("back to the first size");
    }
}
