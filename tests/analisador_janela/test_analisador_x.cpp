// The analysis program itself on its own Xvfb with real X input: a folder
// of hundreds of files listed, a click on a participant, the wheel over the
// list and the keyboard on it, each checked on the screen. Skipped where
// Xvfb or xdotool is absent. VA_X_TELA=1366x768 walks a smaller screen.
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using namespace std::chrono_literals;

namespace {

constexpr QRgb LINHA = 0xff383838;        // a row at rest (gray22)
constexpr QRgb SELECIONADA = 0xff1a3a5c;  // the selected participant's row
// Where the participant lists are: the window's left panel.
const QRectF PAINEL(0, 0, 0.36, 1);

class AnalisadorX : public xr::Passeio {
protected:
    std::vector<QRect> linhas(const QImage& img, QRgb cor = LINHA) { return xr::pecas(img, cor, PAINEL, 4000); }
    bool ponteiro_em(QPoint p)
    {
        return x_.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    }
};

TEST_F(AnalisadorX, MuitosArquivosCliqueRodaETeclado)
{
    const fs::path pasta = vt_teste::nova_pasta("sessoes");
    for (int i = 0; i < 400; ++i) {
        char nome[32];
        std::snprintf(nome, sizeof nome, "P%03d.csv", i);
        fs::copy_file(vt_teste::pasta_fixtures() / "analisador" / "sessao_acumulada.csv", pasta / nome);
    }
    ASSERT_TRUE(x_.iniciar(xr::tamanho_pedido("VA_X_TELA", QSize(1920, 1080))));
    QProcessEnvironment amb = x_.ambiente();
    amb.insert(QStringLiteral("VELTRAMOND_CSV"), QString::fromStdString(pasta.string()));
    amb.insert(QStringLiteral("HOME"), QString::fromStdString(vt_teste::home_temporaria().string()));
    ASSERT_TRUE(
        abrir_programa(QString::fromStdString((vt_teste::pasta_bin() / "VeltramondAnalisador").string()), {}, amb));

    // The default folder loads by itself; the list shows its first rows.
    std::vector<QRect> rs;
    ASSERT_TRUE(xr::esperar([&] { return (rs = linhas(tela())).size() >= 4; }, 60s)) << "no rows";
    tela("x_01_lista.png");
    const QRect terceira = rs[2];
    const int passo = rs[1].top() - rs[0].top();
    EXPECT_EQ(passo, 30);  // 26 px rows, 4 px apart

    // A click selects that row; with the pointer elsewhere it shows the selection fill.
    const QPoint grafico(x_.tamanho().width() * 7 / 10, x_.tamanho().height() / 2);
    ASSERT_TRUE(clicar(terceira.center()));
    ASSERT_TRUE(ponteiro_em(grafico));
    std::vector<QRect> sel;
    ASSERT_TRUE(xr::esperar([&] { return (sel = linhas(tela(), SELECIONADA)).size() == 1; }, 10s)) << "no selection";
    EXPECT_LE(std::abs(sel[0].top() - terceira.top()), 1);
    tela("x_02_clique.png");

    // The wheel over the list moves it: the selected row goes out of sight, rows remain.
    ASSERT_TRUE(ponteiro_em(rs[0].center()));
    ASSERT_TRUE(
        x_.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("5"), QStringLiteral("5")}));
    ASSERT_TRUE(ponteiro_em(grafico));
    ASSERT_TRUE(xr::esperar([&] { return linhas(tela(), SELECIONADA).empty(); }, 10s)) << "the list did not scroll";
    EXPECT_GE(linhas(tela()).size(), 4u);
    tela("x_03_roda.png");

    // Keys go on from the clicked row: the first Down brings the fourth row
    // back to the top of the list, the second moves to the fifth below it,
    // and Space selects it.
    for (const char* k : {"Down", "Down", "space"}) ASSERT_TRUE(tecla(k));
    ASSERT_TRUE(xr::esperar([&] { return (sel = linhas(tela(), SELECIONADA)).size() == 1; }, 10s))
        << "the keys selected nothing";
    EXPECT_LE(std::abs(sel[0].top() - rs[1].top()), 1);
    tela("x_04_teclado.png");
}

}  // namespace
