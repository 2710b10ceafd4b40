// What only real input shows, in the built program on its own Xvfb,
// driven with xdotool: a click on a phase in the editor's phase list leaves
// the keyboard off the experiment's name, so the next key changes no name;
// and a double click on a student's Start leaves the instructions showing
// (the second press lands where Continue now is, and is not taken as a click
// on it); and a window smaller than the screen lays the session grid out in
// the room it has. Controls are found by their colours on screenshots. Skipped only
// where Xvfb or xdotool are not installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "cripto/cripto.h"
#include "dados/gerenciador.h"
#include "fases/registro.h"
#include "suporte/x_real.h"
#include "telas/experimentos/tela_experimentos_modelo.h"

namespace {

namespace fs = std::filesystem;
namespace ger = veltramond::dados::gerenciador;
namespace xr = vt_teste::x;
using xr::caixa;
using xr::esperar;
using xr::pecas;
using namespace std::chrono_literals;

constexpr QRgb PROFESSOR = 0x142748;
constexpr QRgb ALUNO = 0x2E5492;
constexpr QRgb NOVO = 0x2B5EA7;       // New on the Experiments screen
constexpr QRgb PRE_TESTE = 0xB5894A;  // the editor's pre-test button
constexpr QRgb NAVY = 0x1B365D;       // add phase, and the open phase's row
constexpr QRgb ENTRADA = 0x333333;    // the editor's name entries, and a phase row at rest
constexpr QRgb CAIXA = 0x343638;      // the phase form's text boxes
constexpr QRgb CELULA = 0x404040;     // an empty cell of the stimulus grid
constexpr QRgb CARD = 0x333333;       // a selection card at rest
constexpr QRgb INICIAR = 0x2E7D32;
constexpr QRgb CONTINUAR = 0x2B5EA7;
constexpr QRgb FIGURA = 0xFF00FF;       // the one picture of the walk's experiment
constexpr QRgb NOME_ALUNO = 0x404040;   // the student's name entry
constexpr QRgb ENCERRAR = 0xB71C1C;     // End in the Escape dialog
constexpr QRgb EMAIL = 0x1565C0;        // the saved-data dialog's e-mail button
constexpr QRgb BOTAO_CINZA = 0x4D4D4D;  // its Exit and copy buttons

const QRectF NOMES(0.1, 0.07, 0.85, 0.04);  // the editor's two name entries
const QRectF LISTA(0.0, 0.1, 0.15, 0.45);   // the editor's phase list, left of its tabs
const QRectF GRADE(0.6, 0.15, 0.4, 0.75);   // the phase form's stimulus grid
const QRectF RODAPE(0.5, 0.85, 0.5, 0.15);  // where Start and Continue are

class ToqueX : public xr::Passeio {
protected:
    // The program's input probe has handled `n` button releases since `desde`.
    bool soltou(std::size_t desde, int n)
    {
        return esperar(
            [&] {
                int k = 0;
                const auto linhas = entradas();
                for (std::size_t i = desde; i < linhas.size(); ++i) k += linhas[i].find(" botao") != std::string::npos;
                return k >= n;
            },
            10s, 50ms);
    }

    // An experiment with instructions and one picture, in the classroom store.
    static void criar_experimento(bool com_som)
    {
        fs::create_directories(ger::PASTA_FIGURAS());
        QImage fig(240, 160, QImage::Format_RGB32);
        fig.fill(QColor(0xFF, 0x00, 0xFF));
        ASSERT_TRUE(fig.save(QString::fromStdString((ger::PASTA_FIGURAS() / "duplo.png").string())));
        veltramond::fases::CamposFase c;
        c.esquema = "CRF";
        c.posicoes[4] = (ger::PASTA_FIGURAS() / "duplo.png").string();
        c.pasta_figuras = ger::PASTA_FIGURAS().string();
        c.criterio_reforcos = "50";
        nlohmann::ordered_json fase = veltramond::fases::montar_registro(c);
        if (com_som)
            fase["reforco_condicionado"] = {
                {"espiral", false}, {"som", true}, {"sons", {1}}, {"brilho", false}, {"mais1", false}};
        // One of its name only, whichever walk of this run made it before.
        for (const auto& e : ger::listar("aula"))
            if (e.value("nome", std::string()) == "Duplo") {
                ger::excluir("aula", e["id"]);
                ger::excluir_permanente("aula", e["id"]);
            }
        // Shown first in the list (a smaller window may scroll the others away).
        ger::salvar("aula", ger::criar("aula", "Duplo",
                                       {{"nome_exibido", "A Duplo"},
                                        {"instrucoes", "Leia com calma antes de começar."},
                                        {"fases", nlohmann::ordered_json::array({fase})}}));
    }

    bool clicar_e_digitar(const QRect& onde, const char* texto)
    {
        return x_.xdotool({QStringLiteral("mousemove"), QString::number(onde.center().x()),
                           QString::number(onde.center().y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                           QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("type"),
                           QStringLiteral("--delay"), QStringLiteral("12"), QString::fromLatin1(texto)});
    }

    // Where the walk's experiment stands in the selection, and how many
    // classroom experiments it lists (the examples of the first start too).
    static std::pair<std::size_t, std::size_t> lugar_do_duplo()
    {
        const auto ordem = veltramond::telas::experimentos::ordenar_para_lista(
            std::vector<nlohmann::ordered_json>(ger::listar("aula").begin(), ger::listar("aula").end()));
        std::size_t lugar = ordem.size();
        for (std::size_t i = 0; i < ordem.size(); ++i)
            if (ordem[i].value("nome", std::string()) == "Duplo") lugar = i;
        return {lugar, ordem.size()};
    }
};

TEST_F(ToqueX, CliqueNaListaDeFasesNaoPoeOTecladoNoNome)
{
    const fs::path senhas = veltramond::base::PASTA_DADOS() / "dados" / "senhas.json";
    fs::create_directories(senhas.parent_path());
    std::ofstream(senhas) << nlohmann::json{{"professor", veltramond::cripto::sha256_hex("lab-senha")}}.dump();
    ASSERT_NO_FATAL_FAILURE(comecar_veltramond(
        "VT_TOQUE_TELA", QSize(1920, 1080),
        {{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}, {"sync_aviso_shown_professor", true}}));
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    const auto professor = esperar_cor(PROFESSOR, QRectF(0, 0, 1, 1), 40s);
    ASSERT_TRUE(professor) << "no profile screen";
    ASSERT_NO_FATAL_FAILURE(entrar_com_senha(professor->center(), QStringLiteral("lab-senha")));
    const auto novo = esperar_cor(NOVO, QRectF(0.5, 0.9, 0.5, 0.1), 20s);
    ASSERT_TRUE(novo) << "no Experiments screen";
    ASSERT_TRUE(clicar(novo->center()));
    ASSERT_TRUE(esperar_cor(PRE_TESTE, QRectF(0.6, 0.85, 0.4, 0.15), 20s)) << "no editor";

    // Both names, then a value typed into the phase form.
    std::vector<QRect> nomes;
    ASSERT_TRUE(esperar([&] { return (nomes = pecas(tela(), ENTRADA, NOMES, 2000)).size() == 2; }, 10s))
        << "not the editor's two name entries";
    ASSERT_TRUE(clicar_e_digitar(nomes[0], "Caminhada"));
    ASSERT_TRUE(clicar_e_digitar(nomes[1], "Caminhada X"));
    std::vector<QRect> caixas;
    ASSERT_TRUE(esperar([&] { return !(caixas = pecas(tela(), CAIXA, QRectF(0.15, 0.15, 0.4, 0.6))).empty(); }, 10s))
        << "no text box in the phase form";
    ASSERT_TRUE(clicar_e_digitar(caixas.back(), "4"));

    // A second phase: it opens, and phase 1's row is then the first row at rest.
    const auto adicionar = esperar_cor(NAVY, QRectF(0, 0.5, 0.22, 0.4), 10s);
    ASSERT_TRUE(adicionar) << "no add-phase button";
    ASSERT_TRUE(clicar(adicionar->center()));
    std::vector<QRect> linhas;
    ASSERT_TRUE(esperar([&] { return !(linhas = pecas(tela(), ENTRADA, LISTA, 1500)).empty(); }, 10s))
        << "phase 1's row is not at rest: no second phase";
    ASSERT_TRUE(esperar_cor(CELULA, GRADE, 10s, 2000)) << "the second phase's form did not come";
    // The keyboard in the open form again (the add button took it).
    ASSERT_TRUE(esperar([&] { return !(caixas = pecas(tela(), CAIXA, QRectF(0.15, 0.15, 0.4, 0.6))).empty(); }, 10s))
        << "no text box in the second phase's form";
    ASSERT_TRUE(clicar_e_digitar(caixas.back(), "5"));
    ASSERT_TRUE(afastar_ponteiro());
    const QRect caixa_nome = nomes[0].united(nomes[1]).adjusted(-4, -4, 4, 4);
    const QImage nome_antes = tela("t_01_duas_fases.png").copy(caixa_nome);

    // Phase 1 from the list, then a key.
    std::size_t antes = entradas().size();
    ASSERT_TRUE(clicar(QPoint(linhas.front().left() + 30, linhas.front().center().y())));
    ASSERT_TRUE(soltou(antes, 1)) << "the program did not handle the click on the row";
    ASSERT_TRUE(afastar_ponteiro());
    // Phase 1's row is the open one: the navy row above the one at rest.
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            const auto aberta = pecas(img, NAVY, LISTA, 1500);
            const auto repouso = pecas(img, ENTRADA, LISTA, 1500);
            return !aberta.empty() && repouso.size() == 1 && aberta.front().top() < repouso.front().top();
        },
        10s))
        << "phase 1 did not open";
    ASSERT_TRUE(esperar_cor(CELULA, GRADE, 10s, 2000)) << "phase 1's form did not come";
    antes = entradas().size();
    ASSERT_TRUE(digitar(QStringLiteral("z")));
    ASSERT_TRUE(esperar_entrada(antes, "tecla")) << "the program did not handle the key";
    // Only a text cursor may differ: a replaced or lengthened name changes much more.
    EXPECT_LT(xr::diferentes(nome_antes, tela("t_02_fase1_tecla.png").copy(caixa_nome)), 80)
        << "the key after the phase switch changed the experiment's name (see " << capturas_ << ")";

    // The keyboard is on the list: Down opens phase 2 (the open row, the
    // lowest navy one under the list's header, now below the one at rest),
    // Up phase 1 again; neither name changes.
    auto aberta_abaixo = [&](bool abaixo) {
        return esperar(
            [&] {
                const QImage img = tela();
                const auto aberta = pecas(img, NAVY, LISTA, 1500);
                const auto repouso = pecas(img, ENTRADA, LISTA, 1500);
                return !aberta.empty() && repouso.size() == 1 &&
                       (aberta.back().top() > repouso.front().top()) == abaixo;
            },
            10s);
    };
    ASSERT_TRUE(tecla("Down"));
    EXPECT_TRUE(aberta_abaixo(true)) << "Down did not open phase 2 (see " << capturas_ << ")";
    ASSERT_TRUE(esperar_cor(CELULA, GRADE, 10s, 2000)) << "phase 2's form did not come";
    tela("t_03_seta_abaixo.png");
    ASSERT_TRUE(tecla("Up"));
    EXPECT_TRUE(aberta_abaixo(false)) << "Up did not open phase 1 again";
    EXPECT_LT(xr::diferentes(nome_antes, tela("t_04_seta_acima.png").copy(caixa_nome)), 80)
        << "the arrows changed the experiment's name";
}

TEST_F(ToqueX, CliqueDuploEmIniciarDeixaAsInstrucoes)
{
    ASSERT_NO_FATAL_FAILURE(criar_experimento(false));
    // VT_TOQUE_TELA=1366x768 and VT_TOQUE_IDIOMA=en (or es) walk another
    // size and language, to look at them.
    const char* idioma = std::getenv("VT_TOQUE_IDIOMA");
    ASSERT_NO_FATAL_FAILURE(comecar_veltramond("VT_TOQUE_TELA", QSize(1920, 1080),
                                               {{"aviso_resolucao_visto", true},
                                                {"analytics_consent_shown", true},
                                                {"idioma", idioma && *idioma ? idioma : "pt"}}));
    ASSERT_NO_FATAL_FAILURE(do_perfil_ao_nome_do_aluno());
    // Return on the empty name: its message, still there once the key is up.
    const QImage sem_mensagem = tela();
    std::size_t antes = entradas().size();
    ASSERT_TRUE(tecla("Return"));
    ASSERT_TRUE(esperar(
        [&] {
            const auto linhas = entradas();
            int k = 0;
            for (std::size_t i = antes; i < linhas.size(); ++i) k += linhas[i].find(" tecla") != std::string::npos;
            return k >= 2;  // press and release handled
        },
        10s, 50ms))
        << "the program did not handle the Return";
    // The message shows under the entry, above the buttons.
    const auto entrada = caixa(sem_mensagem, NOME_ALUNO, QRectF(0, 0, 1, 1), 2000);
    ASSERT_TRUE(entrada);
    const QRect sob(entrada->left() - 40, entrada->bottom() + 4, entrada->width() + 80, 5 * entrada->height());
    EXPECT_GT(xr::diferentes(sem_mensagem.copy(sob), tela("t_02_nome_vazio.png").copy(sob)), 300)
        << "the empty name's message is not showing after the key came up";
    ASSERT_TRUE(digitar(QStringLiteral("Lua Azul")));
    ASSERT_TRUE(tecla("Return"));
    // The card of the walk's experiment among the examples the first start brought.
    const auto [lugar, total] = lugar_do_duplo();
    ASSERT_LT(lugar, total);
    std::vector<QPoint> cards;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            cards = xr::faixas(img, CARD);
            return !caixa(img, ALUNO) && cards.size() == total;
        },
        20s))
        << "the selection does not list the " << total << " classroom experiments";
    ASSERT_TRUE(clicar(cards[lugar] + QPoint(60, 20)));
    const auto iniciar = esperar_cor(INICIAR, RODAPE, 10s);
    ASSERT_TRUE(iniciar) << "no card chosen";
    tela("t_03_selecao.png");

    // The double click: two presses a moment apart, well inside the interval.
    antes = entradas().size();
    ASSERT_TRUE(x_.xdotool({QStringLiteral("mousemove"), QString::number(iniciar->center().x()),
                            QString::number(iniciar->center().y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                            QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                            QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    ASSERT_TRUE(soltou(antes, 2)) << "the program did not handle both presses";
    const auto continuar = esperar_cor(CONTINUAR, RODAPE, 10s);
    ASSERT_TRUE(continuar) << "no instructions after Start (see " << capturas_ << ")";
    EXPECT_TRUE(continuar->intersects(*iniciar)) << "Continue is not where Start was: the walk shows nothing";
    const QImage depois = tela("t_04_instrucoes_apos_duplo.png");
    EXPECT_FALSE(caixa(depois, FIGURA, QRectF(0, 0, 1, 1), 300)) << "the double click skipped the instructions";
    EXPECT_TRUE(caixa(depois, CONTINUAR, RODAPE)) << "the instructions went";

    // One click of its own later still moves on (repeated while it comes
    // inside the interval of the screen's coming up).
    bool sessao = false;
    for (int i = 0; i < 10 && !sessao; ++i) {
        antes = entradas().size();
        ASSERT_TRUE(clicar(continuar->center()));
        ASSERT_TRUE(soltou(antes, 1));
        sessao = esperar([&] { return caixa(tela(), FIGURA, QRectF(0, 0, 1, 1), 300).has_value(); }, 3s);
    }
    EXPECT_TRUE(sessao) << "Continue never took a click";
    tela("t_05_sessao.png");

    // Escape, End: the saved-data dialog. Its e-mail form opens below the
    // buttons and the dialog, grown, is centred on the window again: the
    // second press of a double click on the e-mail button lands on no button.
    ASSERT_TRUE(tecla("Escape"));
    const auto encerrar = esperar_cor(ENCERRAR, QRectF(0, 0, 1, 1), 10s);
    ASSERT_TRUE(encerrar) << "Escape did not reach the session";
    ASSERT_TRUE(clicar(encerrar->center()));
    const auto email = esperar_cor(EMAIL, QRectF(0.2, 0.2, 0.6, 0.6), 15s);
    ASSERT_TRUE(email) << "no saved-data dialog with its e-mail button";
    ASSERT_TRUE(afastar_ponteiro());
    std::vector<QRect> cinzas;
    ASSERT_TRUE(esperar(
        [&] { return (cinzas = pecas(tela(), BOTAO_CINZA, QRectF(0.2, 0.2, 0.6, 0.6), 1500)).size() == 2; }, 10s))
        << "not the dialog's Exit and copy buttons";
    const QRect sair = cinzas[0];
    tela("t_06_salvo.png");
    antes = entradas().size();
    ASSERT_TRUE(clicar(email->center()));
    ASSERT_TRUE(soltou(antes, 1));
    ASSERT_TRUE(afastar_ponteiro());
    // The form's Send (the e-mail button's blue) shows under the buttons.
    ASSERT_TRUE(esperar(
        [&] {
            const auto azuis = pecas(tela(), EMAIL, QRectF(0.2, 0.2, 0.6, 0.7), 1000);
            return azuis.size() == 2 && azuis[1].top() > azuis[0].bottom();
        },
        10s))
        << "the e-mail form did not open below the buttons";
    const QImage com_form = tela("t_07_salvo_email.png");
    const auto cinzas_depois = pecas(com_form, BOTAO_CINZA, QRectF(0.2, 0.2, 0.6, 0.7), 1500);
    ASSERT_FALSE(cinzas_depois.empty());
    EXPECT_LT(cinzas_depois[0].top(), sair.top()) << "the dialog grew downward instead of staying centred";
    std::vector<QRect> botoes = cinzas_depois;
    for (const QRect& r : pecas(com_form, EMAIL, QRectF(0.2, 0.2, 0.6, 0.7), 1000)) botoes.push_back(r);
    for (const QRect& r : botoes)
        EXPECT_FALSE(r.contains(email->center())) << "a second press where the e-mail button was lands on a button";
}

// A window restored to less than the screen (900 x 600 on 1920 x 1080): the
// session grid fits it, its cells apart from one another and the picture
// whole inside the window.
TEST_F(ToqueX, GradeNumaJanelaMenorQueATela)
{
    ASSERT_NO_FATAL_FAILURE(criar_experimento(true));
    const char* idioma = std::getenv("VT_TOQUE_IDIOMA");
    ASSERT_NO_FATAL_FAILURE(comecar_veltramond("VT_TOQUE_TELA", QSize(1920, 1080),
                                               {{"aviso_resolucao_visto", true},
                                                {"analytics_consent_shown", true},
                                                {"modo_janela", "maximizado"},
                                                {"idioma", idioma && *idioma ? idioma : "pt"}}));
    ASSERT_NO_FATAL_FAILURE(do_perfil_ao_nome_do_aluno());
    ASSERT_TRUE(digitar(QStringLiteral("Lua Azul")));
    ASSERT_TRUE(tecla("Return"));
    const auto [lugar, total] = lugar_do_duplo();
    ASSERT_LT(lugar, total);
    std::vector<QPoint> cards;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            cards = xr::faixas(img, CARD);
            // The window is smaller than the screen: the list may scroll past the walk's card.
            return !caixa(img, ALUNO) && cards.size() > lugar;
        },
        20s))
        << "no selection showing the walk's card";
    ASSERT_TRUE(clicar(cards[lugar] + QPoint(60, 20)));
    // Without a window manager the maximised window keeps a size of its own:
    // Start and Continue are looked for wherever the window is.
    // Start comes up with the chosen card: a press within the double-click
    // interval of that is not taken, so it is pressed again until it goes.
    ASSERT_TRUE(esperar_cor(INICIAR, QRectF(0, 0, 1, 1), 10s)) << "no card chosen";
    // The selection is left when neither Start nor a card shows: Start alone
    // may be missing for a moment (its hover or pressed colour) while the
    // press was not taken, and the chosen card's border has Continue's blue.
    const auto saiu_da_selecao = [&] {
        const QImage img = tela();
        return !caixa(img, INICIAR, QRectF(0, 0, 1, 1)).has_value() && xr::faixas(img, CARD).empty();
    };
    bool iniciou = false;
    for (int i = 0; i < 10 && !iniciou; ++i) {
        ASSERT_TRUE(afastar_ponteiro());
        const auto iniciar = esperar_cor(INICIAR, QRectF(0, 0, 1, 1), 3s);
        if (!iniciar) {
            iniciou = saiu_da_selecao();
            continue;
        }
        const std::size_t antes = entradas().size();
        ASSERT_TRUE(clicar(iniciar->center()));
        ASSERT_TRUE(soltou(antes, 1));
        ASSERT_TRUE(afastar_ponteiro());
        iniciou = esperar(saiu_da_selecao, 3s);
    }
    ASSERT_TRUE(iniciou) << "Start did not lead on";
    ASSERT_TRUE(esperar_cor(CONTINUAR, QRectF(0, 0, 1, 1), 10s)) << "no instructions";
    bool sessao = false;
    for (int i = 0; i < 10 && !sessao; ++i) {
        // Looked for again before each press, with the pointer off it (its
        // hover colour is another): the first sight of it may come before
        // the window took its size, and the button moves with it.
        ASSERT_TRUE(afastar_ponteiro());
        const auto continuar = esperar_cor(CONTINUAR, QRectF(0, 0, 1, 1), 3s);
        if (!continuar) {
            sessao = esperar([&] { return caixa(tela(), FIGURA, QRectF(0, 0, 1, 1), 300).has_value(); }, 10s);
            break;
        }
        const std::size_t antes = entradas().size();
        ASSERT_TRUE(clicar(continuar->center()));
        ASSERT_TRUE(soltou(antes, 1));
        sessao = esperar([&] { return caixa(tela(), FIGURA, QRectF(0, 0, 1, 1), 300).has_value(); }, 3s);
    }
    ASSERT_TRUE(sessao) << "no session";

    // The window made smaller, as a restore from maximised leaves it.
    ASSERT_TRUE(x_.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                            QStringLiteral("Veltramond"), QStringLiteral("windowmove"), QStringLiteral("%@"),
                            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("windowsize"),
                            QStringLiteral("%@"), QStringLiteral("900"), QStringLiteral("600")}));
    constexpr QRgb VAZIA = 0x262626;  // an empty cell while the pictures show
    const QRectF janela(0, 0, 900.0 / x_.tamanho().width(), 600.0 / x_.tamanho().height());
    std::optional<QRect> figura;
    std::vector<QRect> vazias;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            figura = caixa(img, FIGURA, QRectF(0, 0, 1, 1), 300);
            vazias = pecas(img, VAZIA, janela, 1000);
            return figura && QRect(0, 0, 900, 600).contains(*figura) && vazias.size() == 8;
        },
        20s))
        << "the grid did not come to fit the window: " << vazias.size() << " empty cells apart (see " << capturas_
        << ")";
    tela("t_08_janela_900x600.png");
    for (const QRect& v : vazias) EXPECT_FALSE(v.intersects(*figura)) << "an empty cell runs into the picture's";
}

}  // namespace
