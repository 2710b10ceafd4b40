// Escape with a box open, in the built program on its own Xvfb with real X
// input: on each screen the first Escape closes the box on top and leaves
// the screen as it was; only the second leaves the screen (on the profile
// screen, asks whether to quit). About on the profile screen, the
// similar-name question on the identification, Duplicate on the Experiments
// screen. Controls are found by their colours; VT_ESCAPE_TELA (1366x768)
// and VT_ESCAPE_IDIOMA (pt, en, es) walk another size or language. Skipped
// only where Xvfb or xdotool are not installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QImage>
#include <QRect>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "cripto/cripto.h"
#include "dados/gerenciador.h"
#include "dados/nomes_participante.h"
#include "suporte/x_real.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using xr::caixa;
using xr::esperar;
using xr::pecas;
using namespace std::chrono_literals;

constexpr QRgb ALUNO = 0x2E5492;         // the student's button
constexpr QRgb PARTICIPANTE = 0x9B7535;  // the research participant's button
constexpr QRgb PROFESSOR = 0x142748;     // the professor's button
constexpr QRgb CINZA30 = 0x4D4D4D;       // About, a plain button, the close question's No
constexpr QRgb SIM = 0x1565C0;           // the close question's Yes
constexpr QRgb FAIXA_SOBRE = 0xF8F4EC;   // About's cream band
constexpr QRgb NOVO = 0x2B5EA7;          // New on the Experiments screen
constexpr QRgb DUPLICAR = 0x5D4E8A;      // a card's Duplicate, and the popover's "this environment"
constexpr QRgb DUP_OUTRO = 0x3E2F6A;     // the popover's "the other environment"
constexpr QRgb FAIXA_SYNC = 0x1A3320;    // the Experiments screen's banner of what the sync brought
constexpr QRgb NOME = 0x404040;          // the name entry
constexpr QRgb CURSOR = 0xBFBFBF;        // its text cursor

const QRectF TUDO(0, 0, 1, 1);
const QRectF MEIO(0.25, 0.25, 0.5, 0.5);

class EscapeX : public xr::Passeio {
protected:
    // The close question is up: Yes and No side by side in the middle.
    bool pergunta_de_sair(const QImage& img) { return caixa(img, SIM, MEIO, 300).has_value(); }

    // Answers No to the close question.
    void dizer_nao()
    {
        std::optional<QRect> sim, nao;
        ASSERT_TRUE(esperar([&] { return (sim = caixa(tela(), SIM, MEIO, 300)).has_value(); }, 10s))
            << "no close question";
        for (const QRect& r : pecas(tela(), CINZA30, MEIO, 300))
            if (r.left() > sim->right() && std::abs(r.center().y() - sim->center().y()) < 5) nao = r;
        ASSERT_TRUE(nao) << "no No beside Yes";
        ASSERT_TRUE(clicar(nao->center()));
        ASSERT_TRUE(esperar([&] { return !pergunta_de_sair(tela()); }, 10s)) << "the close question stayed";
    }
};

TEST_F(EscapeX, PrimeiroEscapeFechaACaixaSegundoSaiDaTela)
{
    // A staff password of this machine's own, a recent name like the one to
    // be typed, one experiment to duplicate.
    const fs::path senhas = veltramond::base::PASTA_DADOS() / "dados" / "senhas.json";
    fs::create_directories(senhas.parent_path());
    std::ofstream(senhas) << nlohmann::json{{"professor", veltramond::cripto::sha256_hex("lab-senha")}}.dump();
    veltramond::dados::nomes_participante::_registrar_nome_local("Girassol Azul", "aula");
    nlohmann::ordered_json ajustes = {{"aviso_resolucao_visto", true},
                                      {"analytics_consent_shown", true},
                                      {"sync_aviso_shown_professor", true}};
    if (const char* idioma = std::getenv("VT_ESCAPE_IDIOMA")) ajustes["idioma"] = idioma;
    ASSERT_NO_FATAL_FAILURE(comecar_veltramond("VT_ESCAPE_TELA", QSize(1920, 1080), ajustes));
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    ASSERT_TRUE(esperar_cor(PARTICIPANTE, TUDO, 40s)) << "no profile screen";

    // Profile screen: About, the rightmost plain grey button at the bottom.
    ASSERT_TRUE(afastar_ponteiro());
    std::optional<QRect> sobre;
    for (const QRect& r : pecas(tela("esc_01_perfil.png"), CINZA30, QRectF(0, 0.75, 1, 0.25), 300))
        if (!sobre || r.right() > sobre->right()) sobre = r;
    ASSERT_TRUE(sobre) << "no About button";
    ASSERT_TRUE(clicar(sobre->center()));
    ASSERT_TRUE(esperar([&] { return caixa(tela(), FAIXA_SOBRE, MEIO, 2000).has_value(); }, 10s)) << "no About";
    tela("esc_02_sobre.png");
    ASSERT_TRUE(tecla("Escape"));
    EXPECT_TRUE(esperar([&] { return !caixa(tela(), FAIXA_SOBRE, MEIO, 2000); }, 10s)) << "Escape left About open";
    EXPECT_FALSE(pergunta_de_sair(tela("esc_03_sobre_fechado.png"))) << "the first Escape also asked to quit";
    ASSERT_TRUE(tecla("Escape"));
    EXPECT_TRUE(esperar([&] { return pergunta_de_sair(tela()); }, 10s)) << "the second Escape did not ask to quit";
    tela("esc_04_perfil_pergunta.png");
    ASSERT_NO_FATAL_FAILURE(dizer_nao());

    // Identification: a name like a recent one brings the question.
    ASSERT_NO_FATAL_FAILURE(do_perfil_ao_nome_do_aluno());
    ASSERT_TRUE(digitar(QStringLiteral("Girasol Azul")));
    const QImage antes = tela();
    ASSERT_TRUE(tecla("Return"));
    ASSERT_TRUE(esperar([&] { return xr::diferentes(antes, tela()) > 20000; }, 10s)) << "no similar-name question";
    tela("esc_05_nome_parecido.png");
    ASSERT_TRUE(tecla("Escape"));
    // Back in the entry with the keyboard: the question is gone, the screen stays.
    EXPECT_TRUE(esperar([&] { return xr::diferentes(antes, tela()) < 3000; }, 10s))
        << "Escape did not put the question aside (see " << capturas_ << ")";
    EXPECT_FALSE(caixa(tela("esc_06_nome_fechado.png"), PARTICIPANTE).has_value())
        << "the first Escape left the screen";
    ASSERT_TRUE(tecla("Escape"));
    EXPECT_TRUE(esperar_cor(PARTICIPANTE, TUDO, 10s)) << "the second Escape did not go back to the profile screen";

    // Experiments screen: Duplicate on the first card.
    const auto professor = esperar_cor(PROFESSOR, TUDO, 20s);
    ASSERT_TRUE(professor);
    ASSERT_NO_FATAL_FAILURE(entrar_com_senha(professor->center(), QStringLiteral("lab-senha")));
    ASSERT_TRUE(esperar_cor(NOVO, QRectF(0.5, 0.9, 0.5, 0.1), 20s)) << "no Experiments screen";
    // The sync's banner (the examples it brought) comes a moment after the
    // screen and moves the list down: a button found before it came was
    // clicked where the list no longer was.
    ASSERT_TRUE(esperar_cor(FAIXA_SYNC, QRectF(0, 0, 1, 0.2), 20s)) << "no sync banner";
    ASSERT_TRUE(afastar_ponteiro());
    std::optional<QRect> duplicar;
    ASSERT_TRUE(esperar(
        [&] {
            const auto todos = pecas(tela(), DUPLICAR, QRectF(0, 0.1, 1, 0.8), 300);
            if (!todos.empty()) duplicar = todos.front();
            return duplicar.has_value();
        },
        20s))
        << "no Duplicate button";
    tela("esc_07_experimentos.png");
    ASSERT_TRUE(clicar(duplicar->center()));
    ASSERT_TRUE(afastar_ponteiro());
    ASSERT_TRUE(esperar([&] { return caixa(tela(), DUP_OUTRO, TUDO, 1000).has_value(); }, 10s))
        << "no Duplicate popover";
    tela("esc_08_duplicar.png");
    ASSERT_TRUE(tecla("Escape"));
    EXPECT_TRUE(esperar([&] { return !caixa(tela(), DUP_OUTRO, TUDO, 1000); }, 10s)) << "Escape left the popover open";
    EXPECT_TRUE(caixa(tela("esc_09_duplicar_fechado.png"), NOVO, QRectF(0.5, 0.9, 0.5, 0.1)).has_value())
        << "the first Escape left the Experiments screen";
    EXPECT_FALSE(caixa(tela(), PARTICIPANTE).has_value()) << "the first Escape logged out";
    ASSERT_TRUE(tecla("Escape"));
    EXPECT_TRUE(esperar_cor(PARTICIPANTE, TUDO, 10s)) << "the second Escape did not go back to the profile screen";
    tela("esc_10_perfil.png");
}

}  // namespace
