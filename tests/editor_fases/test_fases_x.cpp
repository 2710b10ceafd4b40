// The phase widgets under real X input: a window with the phase list, the
// phase form and its stimulus grid over a stand-in editor, on the test's own
// Xvfb, driven with xdotool. The window reports where its rows and cells are
// and writes the phases as they stand; the test checks what a right click on
// a cell, a phase switch, a swap of two cells and a move in the list leave
// in the phases. Skipped only where Xvfb or xdotool are not installed.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

bool esperar(const std::function<bool()>& ok, std::chrono::milliseconds limite)
{
    return xr::esperar(ok, limite, 100ms);
}

std::optional<json> ler_json(const fs::path& arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return std::nullopt;
    json j = json::parse(f, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::string nome(const json& v)
{
    return v.is_string() ? fs::path(v.get<std::string>()).filename().string() : std::string("-");
}

class FasesX : public xr::Passeio {
protected:
    void SetUp() override
    {
        xr::Passeio::SetUp();
        saida_ = vt_teste::nova_pasta("fases_x");
    }

    bool clicar(const json& ponto, int botao = 1)
    {
        return x_.clicar(QPoint(ponto[0].get<int>(), ponto[1].get<int>()), botao);
    }

    // The window's report of where things are, once it shows phase `sel`.
    json geometria(int sel)
    {
        json g;
        esperar(
            [&] {
                const auto j = ler_json(saida_ / "geometria.json");
                if (j && j->value("sel", -1) == sel) g = *j;
                return !g.is_null();
            },
            15s);
        return g;
    }

    // The phases as written after the last change, once `ok` holds for them.
    json fases_quando(const std::function<bool(const json&)>& ok)
    {
        json f;
        esperar(
            [&] {
                const auto j = ler_json(saida_ / "fases.json");
                if (j && j->is_array() && ok(*j)) f = *j;
                return !f.is_null();
            },
            10s);
        return f;
    }

    fs::path saida_;
};

TEST_F(FasesX, CliquesReaisNaGradeENaLista)
{
    ASSERT_TRUE(x_.iniciar(QSize(1366, 768)));
    ASSERT_TRUE(
        abrir_programa(QCoreApplication::applicationDirPath() + QStringLiteral("/olhar_editor_fases"),
                       {QStringLiteral("--w"), QStringLiteral("1366"), QStringLiteral("--h"), QStringLiteral("768"),
                        QStringLiteral("--saida"), QString::fromStdString(saida_.string())}));

    // Phase 1 (FR, pictures 1, 2, 3 drawn at random positions): a right click on
    // cell 1 takes picture 2 out and packs the rest from cell 0.
    json g = geometria(0);
    ASSERT_FALSE(g.is_null()) << "the window never reported its layout";
    ASSERT_TRUE(clicar(g["celulas"][1], 3));
    json f = fases_quando([](const json& j) { return j[0]["estimulos"].size() == 2; });
    ASSERT_FALSE(f.is_null());
    EXPECT_EQ(nome(f[0]["posicoes_estimulos"][0]), "fig1.png");
    EXPECT_EQ(nome(f[0]["posicoes_estimulos"][1]), "fig3.png");

    // Phase 2 (VI, fixed positions: 4 in cell 0, 5 in cell 4, 6 in cell 8):
    // cell 4 then the empty cell 6 moves picture 5.
    ASSERT_TRUE(clicar(g["linhas"][1]["rotulo"]));
    g = geometria(1);
    ASSERT_FALSE(g.is_null());
    ASSERT_TRUE(clicar(g["celulas"][4]));
    ASSERT_TRUE(clicar(g["celulas"][6]));
    f = fases_quando([](const json& j) { return j[1]["posicoes_estimulos"][6].is_string(); });
    ASSERT_FALSE(f.is_null());
    EXPECT_TRUE(f[1]["posicoes_estimulos"][4].is_null());
    EXPECT_EQ(nome(f[1]["posicoes_estimulos"][6]), "fig5.png");
    EXPECT_EQ(f[1]["figura_fixa"], "fig5.png");
    // The first phase kept what was done to it before the switch.
    EXPECT_EQ(f[0]["estimulos"].size(), 2u);

    // The "↑" of row 3 (EXT) moves it above the open VI phase, which stays open.
    ASSERT_TRUE(clicar(g["linhas"][2]["b3"]));
    g = geometria(2);
    ASSERT_FALSE(g.is_null());
    f = fases_quando([](const json& j) { return j[1]["esquema"] == "EXT"; });
    ASSERT_FALSE(f.is_null());
    EXPECT_EQ(f[2]["esquema"], "VI");
    EXPECT_EQ(nome(f[2]["posicoes_estimulos"][6]), "fig5.png");
}

}  // namespace
