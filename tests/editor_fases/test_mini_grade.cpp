// The 3×3 stimulus grid: which picture sits in which cell, and what each
// gesture and confirmation does to that (it is what the phase stores).

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRadioButton>

#include "fases_teste.h"
#include "editor_falso.h"
#include "suporte/pasta_temporaria.h"
#include "telas/editor/mini_grade.h"
#include "telas/galerias/modulo.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"

namespace ed = veltramond::telas::editor;
namespace gl = veltramond::telas::galerias;
namespace fs = std::filesystem;
using vt_teste::figura;

namespace {

using Slots = ed::MiniGrade3x3::Slots;

Slots celulas(std::initializer_list<std::pair<int, std::string>> itens)
{
    Slots s{};
    for (const auto& [k, p] : itens) s[static_cast<std::size_t>(k)] = p;
    return s;
}

// Counts a grid's change reports.
struct Contador {
    int n = 0;
    Contador(ed::MiniGrade3x3* g)
    {
        QObject::connect(g, &ed::MiniGrade3x3::selecao_mudou, [this] { ++n; });
    }
    int count() const { return n; }
};

struct Grade {
    vt_teste::EditorFalso editor;
    std::unique_ptr<ed::MiniGrade3x3> g;
    Grade(const std::vector<std::string>& est, std::optional<std::vector<std::optional<std::string>>> pos,
          const std::string& modo)
    {
        g = std::make_unique<ed::MiniGrade3x3>(nullptr, &editor, est, pos, modo);
        EXPECT_TRUE(vt_teste::mostrar(g.get()));
    }
};

// A cell of the grid clicked as a person does: the left button picks, the right one empties.
void clicar(ed::MiniGrade3x3* g, int n, Qt::MouseButton botao = Qt::LeftButton)
{
    auto* celula = vt_teste::achar(g, QStringLiteral("celula_grade_%1").arg(n));
    ASSERT_NE(celula, nullptr) << n;
    ASSERT_TRUE(vt_teste::premir(celula, {}, botao));
}
void limpar(ed::MiniGrade3x3* g, int n) { clicar(g, n, Qt::RightButton); }

}  // namespace

TEST(MiniGrade, FixaConfirmacaoMantemCelulasDasQueFicam)
{
    const auto A = figura("a.png"), B = figura("b.png"), C = figura("c.png"), D = figura("d.png");
    std::vector<std::optional<std::string>> pos(9);
    pos[0] = A;
    pos[4] = B;
    Grade t({A, B}, pos, "Fixa");
    Contador mudou(t.g.get());

    clicar(t.g.get(), 7);  // empty cell: the overlay opens with the current selection
    ASSERT_TRUE(t.editor.overlay_selecao);
    EXPECT_EQ(*t.editor.overlay_selecao, (std::vector<std::string>{A, B}));
    t.editor.confirmar({B, C, D});
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{0, D}, {4, B}, {7, C}}));
    EXPECT_EQ(t.g->get_estimulos(), (std::vector<std::string>{D, B, C}));
    EXPECT_EQ(mudou.count(), 1);

    // Right click in "Fixa" empties that cell only.
    limpar(t.g.get(), 4);
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{0, D}, {7, C}}));

    // Filled cell, then an empty one: the picture moves; the same cell twice changes nothing.
    clicar(t.g.get(), 0);
    EXPECT_EQ(t.g->sel_fixa_atual(), 0);
    clicar(t.g.get(), 0);
    EXPECT_FALSE(t.g->sel_fixa_atual());
    clicar(t.g.get(), 7);
    clicar(t.g.get(), 8);
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{0, D}, {8, C}}));
    EXPECT_FALSE(t.editor.overlay_selecao);

    // An empty cell whose overlay is cancelled: nothing changes, nobody is told.
    const int antes = static_cast<int>(mudou.count());
    clicar(t.g.get(), 5);
    t.editor.cancelar();
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{0, D}, {8, C}}));
    EXPECT_EQ(mudou.count(), antes);
}

TEST(MiniGrade, SorteadaRefazDaCelulaZero)
{
    const auto A = figura("a.png"), B = figura("b.png"), C = figura("c.png"), D = figura("d.png");
    std::vector<std::optional<std::string>> pos(9);
    pos[0] = A;
    pos[4] = B;
    Grade t({A, B}, pos, "Sorteada");
    clicar(t.g.get(), 7);
    t.editor.confirmar({B, C, D});
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{0, B}, {1, C}, {2, D}}));
    limpar(t.g.get(), 0);
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{0, C}, {1, D}}));
    // A right click on an empty cell still tells the form.
    Contador mudou(t.g.get());
    limpar(t.g.get(), 6);
    EXPECT_EQ(mudou.count(), 1);
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{0, C}, {1, D}}));
}

TEST(MiniGrade, SelecaoGuardadaAoAbrir)
{
    std::vector<std::string> doze;
    for (int k = 0; k < 12; ++k) doze.push_back(figura("p" + std::to_string(k) + ".png"));
    {
        Grade t(doze, std::nullopt, "Sorteada");
        EXPECT_EQ(t.g->get_estimulos(), std::vector<std::string>(doze.begin(), doze.begin() + 9));
        EXPECT_EQ(t.g->get_posicoes().size(), 9u);
    }
    // Slot lists of the wrong length, or all empty, are ignored.
    for (std::size_t n : {8u, 10u, 9u}) {
        std::vector<std::optional<std::string>> pos(n);
        if (n != 9) pos[n - 1] = doze[5];
        Grade t({doze[0], doze[1]}, pos, "Fixa");
        EXPECT_EQ(t.g->posicoes_atuais(), celulas({{0, doze[0]}, {1, doze[1]}})) << n;
    }
    // Missing files: dropped from the stimuli, emptied in the slots.
    const std::string sumiu = (gl::PASTA_FIGURAS() / "sumiu.png").string();
    std::vector<std::optional<std::string>> pos(9);
    pos[3] = sumiu;
    pos[5] = doze[2];
    Grade t({sumiu, doze[2]}, pos, "Fixa");
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{5, doze[2]}}));
    EXPECT_EQ(t.g->estimulos_atuais(), std::vector<std::string>{doze[2]});

    // A picture deleted after the grid was built stays in what is stored.
    const auto E = figura("e.png");
    Grade u({E}, std::nullopt, "Sorteada");
    fs::remove(E);
    ver(u.g).atualizar_celulas();
    EXPECT_EQ(u.g->get_estimulos(), std::vector<std::string>{E});
}

TEST(MiniGrade, FigurasForaDoAcervoSaoRecusadas)
{
    const auto A = figura("a.png");
    const auto S = figura("sub/s.png");
    const fs::path fora = vt_teste::nova_pasta("fora");
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(QString::fromStdString((fora / "x.png").string()));
    const fs::path pasta = gl::PASTA_FIGURAS();
    std::error_code ec;
    fs::remove(pasta / "atalho.png", ec);
    fs::create_symlink(fora / "x.png", pasta / "atalho.png");

    const std::string subindo =
        (pasta / "sub" / ".." / ".." / fs::relative(fora / "x.png", pasta.parent_path())).string();
    EXPECT_FALSE(ed::caminho_no_acervo((fora / "x.png").string()));
    EXPECT_FALSE(ed::caminho_no_acervo(subindo));
    EXPECT_FALSE(ed::caminho_no_acervo((pasta / "atalho.png").string()));
    EXPECT_FALSE(ed::caminho_no_acervo("../x.png"));
    // Inside the pool: spelled from the pool's own path, ".." resolved; relative counts from the pool.
    EXPECT_EQ(ed::caminho_no_acervo((pasta / "sub" / ".." / "a.png").string()), A);
    EXPECT_EQ(ed::caminho_no_acervo("sub/s.png"), S);

    Grade t({(fora / "x.png").string(), A, (pasta / "atalho.png").string()}, std::nullopt, "Sorteada");
    EXPECT_EQ(t.g->get_estimulos(), std::vector<std::string>{A});
    t.g->ao_confirmar({subindo, S, (fora / "x.png").string()});
    EXPECT_EQ(t.g->get_estimulos(), std::vector<std::string>{S});
    t.g->modo_var()->set("Fixa");
    clicar(t.g.get(), 4);
    t.editor.confirmar({S, (pasta / "atalho.png").string()});
    EXPECT_EQ(t.g->get_estimulos(), std::vector<std::string>{S});
}

TEST(MiniGrade, PreviaNaoRespondeACliques)
{
    const auto A = figura("a.png"), B = figura("b.png");
    vt_teste::EditorFalso editor;
    ed::MiniGrade3x3 g(nullptr, &editor, {A}, std::nullopt, "Sorteada", 768, 1366, true, 40);
    ASSERT_TRUE(vt_teste::mostrar(&g));
    EXPECT_EQ(ver(&g).cell_size(), 40);
    clicar(&g, 0);
    limpar(&g, 0);
    EXPECT_FALSE(editor.overlay_selecao);
    EXPECT_EQ(g.get_estimulos(), std::vector<std::string>{A});
    Contador mudou(&g);
    g.atualizar_preview({B, A});
    EXPECT_EQ(g.posicoes_atuais(), celulas({{0, B}, {1, A}}));
    EXPECT_EQ(mudou.count(), 0);
}

TEST(MiniGrade, BotoesDeModo)
{
    const auto A = figura("a.png");
    Grade t({A}, std::nullopt, "Sorteada");
    auto* fixa = vt_teste::achar<QRadioButton>(t.g.get(), "modo_fixa");
    auto* sorteada = vt_teste::achar<QRadioButton>(t.g.get(), "modo_sorteada");
    ASSERT_TRUE(fixa && sorteada);
    EXPECT_TRUE(sorteada->isChecked());
    ASSERT_TRUE(vt_teste::premir(fixa));
    EXPECT_EQ(t.g->get_modo_posicao(), "Fixa");
    EXPECT_FALSE(sorteada->isChecked());
    ASSERT_TRUE(vt_teste::premir(fixa));  // the chosen one stays chosen
    EXPECT_TRUE(fixa->isChecked());
    EXPECT_EQ(t.g->get_modo_posicao(), "Fixa");
    t.g->modo_var()->set("Sorteada");
    EXPECT_TRUE(sorteada->isChecked());
    EXPECT_FALSE(fixa->isChecked());
    // A mode the record spells otherwise: neither button, kept as it is.
    Grade u({A}, std::nullopt, "aleatoria");
    for (auto* r : u.g->findChildren<QRadioButton*>()) EXPECT_FALSE(r->isChecked());
    EXPECT_EQ(u.g->get_modo_posicao(), "aleatoria");
}

TEST(MiniGrade, TamanhoDaCelulaPelaTela)
{
    struct Caso {
        int sh, sw, esperado;
    };
    for (const Caso c : {Caso{600, 800, 61}, Caso{768, 1366, 105}, Caso{1080, 1920, 147}, Caso{200, 300, 44}}) {
        ed::MiniGrade3x3 g(nullptr, nullptr, {}, std::nullopt, "Sorteada", c.sh, c.sw);
        EXPECT_EQ(ver(&g).cell_size(), c.esperado) << c.sh << "x" << c.sw;
    }
}

// A large picture is decoded by the thumbnail workers: the grid comes up with
// the placeholder and shows the picture once the worker hands it back, and
// what the grid holds does not change meanwhile.
TEST(MiniGrade, MiniaturaChegaDosTrabalhadores)
{
    gl::_CACHE_THUMBS().limpar();
    const auto A = figura("grande.png", QColor(0xFF, 0x00, 0xFF), QSize(1600, 1200));
    std::vector<std::optional<std::string>> pos(9);
    pos[4] = A;
    Grade t({A}, pos, "Fixa");
    const auto centro_magenta = [&] {
        for (auto* c : t.g->findChildren<ed::_CelulaGrade*>()) {
            const QImage img = c->icon().pixmap(c->iconSize()).toImage();
            if (!img.isNull() && (img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFF) == 0xFF00FF) return true;
        }
        return false;
    };
    EXPECT_FALSE(centro_magenta()) << "decoded on the interface thread";
    EXPECT_TRUE(vt_teste::esperar_ate("the thumbnail in its cell", centro_magenta, std::chrono::seconds(20)));
    EXPECT_EQ(t.g->posicoes_atuais(), celulas({{4, A}}));
    EXPECT_EQ(t.g->get_estimulos(), (std::vector<std::string>{A}));
}
