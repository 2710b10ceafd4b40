// A participant's road through the built program on a real X server, driven
// with real X input: the test starts its own Xvfb, starts Veltramond in the
// test's private home, clicks and types where a person would (finding the
// buttons by their colours on screenshots), and checks the session file that
// the road leaves in the results folder. Skipped only where Xvfb or xdotool
// are not installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>

#include "base/config_store.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using xr::esperar;
using namespace std::chrono_literals;

constexpr QRgb ALUNO = 0x2E5492;         // the student's button, and the student's colour after it
constexpr QRgb PARTICIPANTE = 0x9B7535;  // the research participant's button
constexpr QRgb CARD = 0x333333;  // gray20, a card's fill at rest
constexpr QRgb CARD_ESCOLHIDO = 0x1A3A5C;
constexpr QRgb INICIAR = 0x2E7D32;
constexpr QRgb CONTINUAR = 0x2B5EA7;
constexpr QRgb ENCERRAR = 0xB71C1C;
constexpr QRgb EMAIL = 0x1565C0;  // the saved-data dialog's e-mail button
constexpr QRgb PONTOS = 0xB5894A;   // the session's points line
constexpr QRgb FIGURA = 0xF5F5F0;   // the pictures' background
constexpr QRgb ENTRADA = 0x404040;  // gray25, the name entry's fill
constexpr QRgb CURSOR = 0xBFBFBF;   // its text cursor

class EstradaX : public xr::Passeio {
protected:

    static std::optional<QRect> caixa(const QImage& img, QRgb cor, int minimo = 200)
    {
        return xr::caixa(img, cor, QRectF(0, 0, 1, 1), minimo);
    }

    // Top left corner of the first wide band of `cor`: the first card of a list.
    static std::optional<QPoint> primeira_faixa(const QImage& img, QRgb cor)
    {
        const auto todas = xr::faixas(img, cor);
        if (todas.empty()) return std::nullopt;
        return todas.front();
    }

    // Waits until the screen shows `cor` (and none of `sem`), and returns where.
    std::optional<QRect> esperar_cor(QRgb cor, std::vector<QRgb> sem = {}, std::chrono::milliseconds limite = 20s)
    {
        std::optional<QRect> achou;
        esperar(
            [&] {
                const QImage img = tela();
                if (img.isNull()) return false;
                for (QRgb s : sem)
                    if (caixa(img, s)) return false;
                achou = caixa(img, cor);
                return achou.has_value();
            },
            limite);
        return achou;
    }

    // The session shows its grid: the points line and at least one picture.
    static bool sessao_na_tela(const QImage& img)
    {
        return xr::caixa(img, PONTOS, QRectF(0.3, 0, 0.4, 0.2), 300) &&
               xr::caixa(img, FIGURA, QRectF(0.15, 0.15, 0.7, 0.8), 2000);
    }
};

}  // namespace

TEST_F(EstradaX, PerfilNomeExperimentoSessaoEArquivo)
{
    // VT_ESTRADA_TELA=1366x768 walks a smaller screen (to look at it).
    // A first start otherwise asks about the screen size and usage data.
    ASSERT_NO_FATAL_FAILURE(comecar_veltramond("VT_ESTRADA_TELA", QSize(1920, 1080),
                                               {{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}}));
    const fs::path& resultados = resultados_;
    const QSize tam = x_.tamanho();

    // Profile: the student's button, once the splash has gone.
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    const auto aluno = esperar_cor(ALUNO, {}, 40s);
    ASSERT_TRUE(aluno) << "no profile screen";
    ASSERT_TRUE(esperar_cor(PARTICIPANTE));
    tela("x_01_perfil.png");
    ASSERT_TRUE(clicar(aluno->center()));

    // Identification: the name goes into the focused entry; Return goes on.
    ASSERT_TRUE(esperar_cor(ALUNO, {PARTICIPANTE})) << "no identification screen";
    ASSERT_TRUE(esperar([&] { return xr::cursor_na_entrada(tela(), ENTRADA, CURSOR); }, 10s, 50ms))
        << "the name entry did not take the keyboard";
    const std::uint32_t janela_principal = x_.foco();
    ASSERT_TRUE(digitar(QStringLiteral("Lua Azul")));
    tela("x_02_identificacao.png");
    ASSERT_TRUE(tecla("Return"));

    // Selection: the first card (its border at rest), then Start.
    ASSERT_TRUE(esperar([&] { return !caixa(tela(), ALUNO).has_value(); }, 20s)) << "no selection screen";
    std::optional<QPoint> card;
    esperar([&] { return (card = primeira_faixa(tela(), CARD)).has_value(); }, 20s);
    ASSERT_TRUE(card) << "no experiment cards";
    tela("x_03_selecao.png");
    ASSERT_TRUE(clicar(*card + QPoint(60, 20)));
    const auto iniciar = esperar_cor(INICIAR, {}, 10s);
    ASSERT_TRUE(iniciar) << "no card chosen";
    ASSERT_TRUE(clicar(iniciar->center()));

    // Instructions (when the experiment has them): Continue.
    ASSERT_TRUE(esperar([&] { return !caixa(tela(), CARD_ESCOLHIDO).has_value(); }, 20s));
    std::optional<QRect> continuar;
    ASSERT_TRUE(esperar([&] {
        const QImage img = tela();
        continuar = caixa(img, CONTINUAR);
        return continuar || sessao_na_tela(img);
    }, 20s)) << "neither instructions nor a session";
    tela("x_04_instrucoes.png");
    // A press within the double-click interval of the instructions' coming
    // up is not taken (it would be the rest of a double click on Start):
    // pressed again until the session shows.
    bool sessao = false;
    for (int i = 0; continuar && i < 10 && !sessao; ++i) {
        const std::size_t antes = entradas().size();
        ASSERT_TRUE(clicar(continuar->center()));
        ASSERT_TRUE(esperar_entrada(antes, "botao")) << "the program did not handle the click on Continue";
        sessao = esperar([&] { return sessao_na_tela(tela()); }, 3s);
    }

    // Session: clicks on the grid, around the middle of the screen.
    ASSERT_TRUE(sessao || esperar([&] { return sessao_na_tela(tela()); }, 20s)) << "no session grid";
    tela("x_05_sessao.png");
    const QPoint meio(tam.width() / 2, tam.height() / 2);
    const int dx = tam.width() / 6, dy = tam.height() / 5;
    for (const QPoint d : {QPoint(0, 0), QPoint(0, 0), QPoint(-dx, 0), QPoint(dx, 0), QPoint(0, -dy), QPoint(0, 0)})
        ASSERT_TRUE(clicar(meio + d));

    // Escape, then End: the file is written and its dialog shown.
    ASSERT_TRUE(tecla("Escape"));
    const auto encerrar_btn = esperar_cor(ENCERRAR, {}, 10s);
    ASSERT_TRUE(encerrar_btn) << "Escape did not reach the session";
    tela("x_06_esc.png");
    ASSERT_TRUE(clicar(encerrar_btn->center()));
    std::vector<fs::path> arquivos;
    ASSERT_TRUE(esperar(
        [&] {
            arquivos.clear();
            for (const auto& e : fs::directory_iterator(resultados))
                if (e.path().extension() == ".csv") arquivos.push_back(e.path());
            return !arquivos.empty();
        },
        15s))
        << "no session file in the results folder";
    ASSERT_TRUE(esperar_cor(EMAIL, {}, 10s)) << "no saved-data dialog";
    tela("x_07_salvo.png");

    // Out through the dialog's first button (left of the blue one, as wide);
    // then Escape reaches the main window again without a click there (back
    // from the selection to the identification).
    const auto email = caixa(tela(), EMAIL);
    ASSERT_TRUE(email) << "no saved-data dialog";
    ASSERT_TRUE(clicar(QPoint(email->left() - 8 - email->width() / 2, email->center().y())));
    ASSERT_TRUE(esperar([&] {
        const QImage img = tela();
        return !caixa(img, ENCERRAR) && primeira_faixa(img, CARD).has_value();
    }, 15s)) << "the saved-data dialog stayed";
    ASSERT_TRUE(esperar([&] { return x_.foco() == janela_principal; }, 10s)) << "the keyboard did not come back";
    tela("x_08_de_volta.png");
    ASSERT_TRUE(tecla("Escape"));
    EXPECT_TRUE(esperar([&] {
        const QImage img = tela();
        return caixa(img, ALUNO) && !primeira_faixa(img, CARD);
    }, 10s)) << "Escape lost after the saved-data dialog";

    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(arquivos[0].filename().string().rfind("Lua_Azul_", 0), 0u) << arquivos[0];
    const std::string csv = vt_teste::ler_arquivo(arquivos[0]);
    for (const char* parte : {"\xEF\xBB\xBFTitulo,", "\r\nParticipante,Lua Azul\r\n", "\r\nConfiguracao,1,",
                              "\r\nRespostas durante exibicao das figuras\r\n", "\r\nRespostas durante tela vazia\r\n"})
        EXPECT_NE(csv.find(parte), std::string::npos) << parte;
}
