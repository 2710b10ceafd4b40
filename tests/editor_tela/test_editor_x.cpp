// A staff member makes an experiment in the built program on a real X
// server, with real X input only: profile, password, New, the editor (name,
// three phases of FR, VI and EXT with a picture and short criteria each),
// Save; the stored record is then read back from the store. Back on the
// Experiments screen the staff member pre-tests it from its card, sees its
// picture, and leaves with Escape, keeping the pre-test's file. The program
// is then started again and a student runs that experiment from the
// selection screen to its natural end, and both session files are read. The
// test starts its own Xvfb and finds the controls by their colours on
// screenshots. Skipped only where Xvfb or xdotool are not installed.
#include <algorithm>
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
#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"
#include "cripto/cripto.h"
#include "telas/experimentos/tela_experimentos_modelo.h"

namespace {

namespace fs = std::filesystem;
namespace ger = veltramond::dados::gerenciador;
namespace xr = vt_teste::x;
using xr::caixa;
using xr::esperar;
using xr::faixas;
using xr::pecas;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr QRgb PROFESSOR = 0x142748;
constexpr QRgb NOVO = 0x2B5EA7;
constexpr QRgb PRE_TESTE = 0xB5894A;
constexpr QRgb NAVY = 0x1B365D;         // add phase, Save, the overlay's Confirm
constexpr QRgb ENTRADA = 0x333333;      // the name entries
constexpr QRgb MENU = 0x1F6AA5;         // the phase form's option menus
constexpr QRgb CELULA = 0x404040;       // an empty cell of the stimulus grid
constexpr QRgb FIGURA = 0xFF00FF;       // the one picture this test puts in the pool
constexpr QRgb CAIXA = 0x343638;        // the phase form's text boxes
constexpr QRgb TESTAR = 0xF9A825;       // a card's pre-test button on the Experiments screen
constexpr QRgb ENCERRAR = 0xB71C1C;     // End in the Escape dialog
constexpr QRgb SIM = 0x1565C0;          // Yes of the pre-test's save question
constexpr QRgb BOTAO_CINZA = 0x4D4D4D;  // the saved-data dialog's Exit and copy buttons
constexpr QRgb ALUNO = 0x2E5492;        // the student's button, and the student's colour after it
constexpr QRgb CARD = 0x333333;         // a selection card at rest
constexpr QRgb INICIAR = 0x2E7D32;
constexpr QRgb CONTINUAR = 0x2B5EA7;
constexpr QRgb NOME_ALUNO = 0x404040;  // the student's name entry
constexpr QRgb CURSOR = 0xBFBFBF;      // a text entry's cursor

const QRectF GRADE(0.6, 0.15, 0.4, 0.75);  // the phase form's stimulus grid

std::vector<std::string> partir(const std::string& texto, const std::string& sep)
{
    std::vector<std::string> partes;
    std::size_t i = 0;
    for (std::size_t j; (j = texto.find(sep, i)) != std::string::npos; i = j + sep.size())
        partes.push_back(texto.substr(i, j - i));
    partes.push_back(texto.substr(i));
    return partes;
}

std::string texto(const nlohmann::ordered_json& v)
{
    if (v.is_string()) return v.get<std::string>();
    return v.is_number() ? v.dump() : std::string();
}

// The phase configuration table of a session file: one row per phase of the
// experiment, whatever phase the session reached.
std::vector<std::vector<std::string>> configuracao(const std::string& csv)
{
    std::vector<std::vector<std::string>> config;
    for (const auto& l : partir(csv, "\r\n")) {
        const auto c = partir(l, ",");
        if (c.size() > 8 && (c[0] == "Configuracao" || (c[0].empty() && !config.empty())))
            config.push_back(c);
        else if (!config.empty())
            break;
    }
    return config;
}

// The phases the per-second table went through, in order.
std::vector<std::string> fases_percorridas(const std::string& csv)
{
    std::vector<std::string> fases;
    bool tabela = false;
    for (const auto& l : partir(csv, "\r\n")) {
        if (l.rfind("Tempo_em_segundos,Fase,", 0) == 0) {
            tabela = true;
        } else if (tabela) {
            if (l.empty()) break;
            const auto c = partir(l, ",");
            if (c.size() > 1 && (fases.empty() || fases.back() != c[1])) fases.push_back(c[1]);
        }
    }
    return fases;
}

std::vector<fs::path> csvs(const fs::path& pasta, bool pre_teste)
{
    std::vector<fs::path> achados;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().extension() == ".csv" && (e.path().filename().string().rfind("pre_teste_", 0) == 0) == pre_teste)
            achados.push_back(e.path());
    return achados;
}

class EditorX : public xr::Passeio {
protected:
    // Replaces what a text box holds: the click gives it the focus before the
    // keys arrive (X delivers them in order), so no pause is needed between.
    bool escrever(const QRect& caixa, const char* valor)
    {
        return x_.xdotool({QStringLiteral("mousemove"), QString::number(caixa.center().x()),
                           QString::number(caixa.center().y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                           QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"),
                           QStringLiteral("ctrl+a"), QStringLiteral("type"), QStringLiteral("--delay"),
                           QStringLiteral("12"), QString::fromLatin1(valor)});
    }

    // The open phase: its schedule through the menu's list (typed search,
    // then Return) and one picture through the stimulus-selection overlay.
    // `valores`: what to type into the form's text boxes, by their place in
    // reading order (negative: from the last one; the last four are always
    // the display and blank times); `caixas` is how many the form must show.
    void preencher_fase(const char* esquema, const std::string& nome_captura, std::size_t caixas,
                        const std::vector<std::pair<int, const char*>>& valores)
    {
        // The schedule menu is the form's topmost option menu.
        const auto menus = esperar_cor(MENU, QRectF(0.15, 0.12, 0.6, 0.5), 10s);
        ASSERT_TRUE(menus) << "no schedule menu";
        const QImage img = tela();
        const auto primeiro =
            caixa(img, MENU, QRectF(0.15, static_cast<double>(menus->top()) / img.height(), 0.6, 0.05), 50);
        ASSERT_TRUE(primeiro);
        // Typed once its list is open (the form below the menu is covered).
        const QRect abaixo(primeiro->left(), primeiro->bottom() + 4, primeiro->width(), 150);
        const QImage fechado = tela();
        ASSERT_TRUE(clicar(primeiro->center()));
        ASSERT_TRUE(esperar([&] { return xr::diferentes(fechado.copy(abaixo), tela().copy(abaixo)) > 500; }, 5s))
            << "the schedule list did not open";
        ASSERT_TRUE(digitar(QString::fromLatin1(esquema)));
        ASSERT_TRUE(tecla("Return"));

        // The schedule's fields are drawn: the form shows its number of text boxes.
        std::vector<QRect> entradas;
        esperar(
            [&] {
                entradas = pecas(tela(), CAIXA, QRectF(0.15, 0.15, 0.4, 0.6));
                return entradas.size() == caixas;
            },
            10s, 100ms);
        ASSERT_EQ(entradas.size(), caixas) << esquema << ": not the form's text boxes";
        for (const auto& [onde, valor] : valores) {
            const int i = onde < 0 ? static_cast<int>(entradas.size()) + onde : onde;
            ASSERT_TRUE(escrever(entradas[static_cast<std::size_t>(i)], valor));
        }

        const auto celulas = esperar_cor(CELULA, GRADE, 10s, 2000);
        ASSERT_TRUE(celulas) << "no stimulus grid";
        ASSERT_TRUE(clicar(celulas->center()));
        const auto figura = esperar_cor(FIGURA, QRectF(0, 0.3, 1, 0.6), 15s, 300);
        ASSERT_TRUE(figura) << "the gallery shows no picture";
        tela((nome_captura + "_galeria.png").c_str());
        ASSERT_TRUE(clicar(figura->center()));
        const auto confirmar = esperar_cor(NAVY, QRectF(0.5, 0.85, 0.5, 0.15), 10s);
        ASSERT_TRUE(confirmar) << "no Confirm";
        ASSERT_TRUE(clicar(confirmar->center()));
        // Back in the form: the picture is in the grid.
        ASSERT_TRUE(esperar_cor(FIGURA, GRADE, 10s, 50)) << "the picture did not reach the grid";
        tela((nome_captura + ".png").c_str());
    }
};

}  // namespace

TEST_F(EditorX, NovoExperimentoDeTresFasesSalvoPorCliquesPreTestadoEJogadoPorUmAluno)
{
    // A machine of no institution checks a staff password against its own file.
    const fs::path senhas = veltramond::base::PASTA_DADOS() / "dados" / "senhas.json";
    fs::create_directories(senhas.parent_path());
    std::ofstream(senhas) << nlohmann::json{{"professor", veltramond::cripto::sha256_hex("lab-senha")}}.dump();
    fs::create_directories(ger::PASTA_FIGURAS());
    QImage fig(240, 160, QImage::Format_RGB32);
    fig.fill(QColor(0xFF, 0x00, 0xFF));
    ASSERT_TRUE(fig.save(QString::fromStdString((ger::PASTA_FIGURAS() / "xwalk.png").string())));

    // A first start otherwise asks about the results folder, the screen size, usage
    // data and (for staff) the cloud session data.
    ASSERT_NO_FATAL_FAILURE(comecar_veltramond(
        "VT_EDITOR_TELA", QSize(1920, 1080),
        {{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}, {"sync_aviso_shown_professor", true}}));
    const fs::path& resultados = resultados_;

    // Profile: the professor; login: the password entry, the password and Return.
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    const auto professor = esperar_cor(PROFESSOR, QRectF(0, 0, 1, 1), 40s);
    ASSERT_TRUE(professor) << "no profile screen";
    tela("e_01_perfil.png");
    ASSERT_NO_FATAL_FAILURE(entrar_com_senha(professor->center(), QStringLiteral("lab-senha"), "e_02_login.png"));

    // Experiments screen: New.
    const auto novo = esperar_cor(NOVO, QRectF(0.5, 0.9, 0.5, 0.1), 20s);
    ASSERT_TRUE(novo) << "no Experiments screen";
    tela("e_03_experimentos.png");
    ASSERT_TRUE(clicar(novo->center()));

    // The editor, once its loading cover is gone: the name entry.
    ASSERT_TRUE(esperar_cor(PRE_TESTE, QRectF(0.6, 0.85, 0.4, 0.15), 20s)) << "no editor";
    const auto nome = esperar_cor(ENTRADA, QRectF(0.62, 0.07, 0.33, 0.04), 10s);
    ASSERT_TRUE(nome) << "no name entry";
    tela("e_04_editor.png");
    ASSERT_TRUE(escrever(*nome, "Caminhada X"));

    // Short criteria, so that a student gets through all three phases in
    // about a minute and a half: FR 1 and VI 1-2 s until 2 reinforcers, EXT
    // for a minute (every criterion in minutes is whole).
    preencher_fase("FR", "e_05_fase1", 7, {{0, "1"}, {-6, "2"}, {-5, "1"}});
    struct Fase {
        const char* esquema;
        const char* captura;
        std::size_t caixas;
        std::vector<std::pair<int, const char*>> valores;
    };
    for (const Fase& f :
         {Fase{"VI", "e_06_fase2", 9, {{1, "1,2"}, {-6, "2"}, {-5, "1"}}}, Fase{"EXT", "e_07_fase3", 5, {{-5, "1"}}}}) {
        const auto adicionar = esperar_cor(NAVY, QRectF(0, 0.5, 0.22, 0.4), 10s);
        ASSERT_TRUE(adicionar) << "no add-phase button";
        ASSERT_TRUE(clicar(adicionar->center()));
        // The new phase's form: an empty grid.
        ASSERT_TRUE(esperar(
            [&] {
                const QImage img = tela();
                return !caixa(img, FIGURA, GRADE, 50) && caixa(img, CELULA, GRADE, 2000);
            },
            10s, 100ms))
            << f.esquema << ": no new phase";
        preencher_fase(f.esquema, f.captura, f.caixas, f.valores);
    }

    // Save: the navy button of the footer; then the Experiments screen.
    const auto salvar = esperar_cor(NAVY, QRectF(0.35, 0.88, 0.55, 0.12), 10s);
    ASSERT_TRUE(salvar) << "no Save";
    ASSERT_TRUE(clicar(salvar->center()));
    const auto com_nome = [] {
        int n = 0;
        for (const auto& e : ger::listar("aula")) n += e.value("nome", std::string()) == "Caminhada X";
        return n;
    };
    ASSERT_TRUE(esperar([&] { return com_nome() > 0; }, 10s)) << "nothing stored (see " << capturas_ << ")";
    ASSERT_TRUE(esperar_cor(NOVO, QRectF(0.5, 0.9, 0.5, 0.1), 15s))
        << "the editor did not go back to the Experiments screen";

    EXPECT_EQ(com_nome(), 1);
    nlohmann::ordered_json exp;
    for (const auto& e : ger::listar("aula"))
        if (e.value("nome", std::string()) == "Caminhada X") exp = e;
    ASSERT_TRUE(exp.is_object()) << "no record named as typed";
    ASSERT_EQ(exp["fases"].size(), 3u);
    EXPECT_EQ(exp["fases"][0]["esquema"], "FR");
    EXPECT_EQ(exp["fases"][1]["esquema"], "VI");
    EXPECT_EQ(exp["fases"][2]["esquema"], "EXT");
    EXPECT_FALSE(exp["fases"][1]["params"].value("vi_lista", std::string()).empty());
    for (const auto& f : exp["fases"]) {
        EXPECT_EQ(f["num_figuras"], 1);
        ASSERT_EQ(f["estimulos"].size(), 1u);
        EXPECT_EQ(fs::path(f["estimulos"][0].get<std::string>()).filename(), "xwalk.png");
    }
    EXPECT_TRUE(exp["id"].is_string());
    EXPECT_EQ(texto(exp["fases"][0]["params"]["fr_valor"]), "1");
    EXPECT_EQ(texto(exp["fases"][1]["params"]["vi_lista"]), "1,2");
    for (int i : {0, 1}) EXPECT_EQ(texto(exp["fases"][i]["criterio_reforcos"]), "2") << i;
    for (int i : {0, 1, 2}) EXPECT_EQ(texto(exp["fases"][i]["criterio_tempo_min"]), "1") << i;
    EXPECT_EQ(exp["reforcos_total"], 4);  // 2 each for FR and VI; EXT counts none
    EXPECT_EQ(exp["reforcos_indefinido"], false);

    // The Experiments screen and the selection screen list the classroom
    // experiments by name (no session has history yet): the new one's place.
    const auto ordem = veltramond::telas::experimentos::ordenar_para_lista(
        std::vector<nlohmann::ordered_json>(ger::listar("aula").begin(), ger::listar("aula").end()));
    std::size_t lugar = ordem.size();
    for (std::size_t i = 0; i < ordem.size(); ++i)
        if (ordem[i].value("nome", std::string()) == "Caminhada X") lugar = i;
    ASSERT_LT(lugar, ordem.size());

    // Pre-test from the new card: its amber button, one per card.
    ASSERT_TRUE(afastar_ponteiro());
    std::vector<QRect> testar;
    ASSERT_TRUE(esperar(
        [&] {
            testar = pecas(tela(), TESTAR, QRectF(0, 0.03, 1, 0.87), 500);
            return testar.size() == ordem.size();
        },
        10s))
        << "not one pre-test button per card (" << testar.size() << " of " << ordem.size() << ")";
    tela("e_08_de_volta.png");
    ASSERT_TRUE(clicar(testar[lugar].center()));
    // No instructions: the session screen at once, with this experiment's picture.
    const auto figura_pre = esperar_cor(FIGURA, QRectF(0, 0, 1, 1), 20s, 300);
    ASSERT_TRUE(figura_pre) << "the pre-test never showed this experiment's picture (see " << capturas_ << ")";
    ASSERT_FALSE(caixa(tela("e_09_pre_teste.png"), NOVO, QRectF(0.5, 0.9, 0.5, 0.1))) << "not the session screen";
    // A staff member leaves with Escape, ends, and keeps the file.
    ASSERT_TRUE(tecla("Escape"));
    const auto encerrar = esperar_cor(ENCERRAR, QRectF(0, 0, 1, 1), 10s);
    ASSERT_TRUE(encerrar) << "Escape did not reach the pre-test";
    ASSERT_TRUE(clicar(encerrar->center()));
    const auto sim = esperar_cor(SIM, QRectF(0.25, 0.25, 0.5, 0.5), 10s);
    ASSERT_TRUE(sim) << "no question whether to keep the pre-test's file";
    tela("e_10_pre_teste_pergunta.png");
    ASSERT_TRUE(clicar(sim->center()));
    std::vector<fs::path> pre;
    ASSERT_TRUE(esperar([&] { return !(pre = csvs(resultados, true)).empty(); }, 15s)) << "no pre-test file";
    // The saved-data dialog: Exit is the first of its two grey buttons.
    ASSERT_TRUE(afastar_ponteiro());
    std::vector<QRect> cinzas;
    ASSERT_TRUE(esperar(
        [&] {
            cinzas = pecas(tela(), BOTAO_CINZA, QRectF(0.3, 0.3, 0.4, 0.5), 2000);
            return cinzas.size() == 2;
        },
        10s))
        << "no saved-data dialog";
    tela("e_11_pre_teste_salvo.png");
    ASSERT_TRUE(clicar(cinzas[0].center()));
    ASSERT_TRUE(esperar_cor(NOVO, QRectF(0.5, 0.9, 0.5, 0.1), 15s))
        << "the pre-test did not go back to the Experiments screen";

    ASSERT_EQ(pre.size(), 1u);
    EXPECT_EQ(pre[0].filename().string().rfind("pre_teste_Caminhada_X_", 0), 0u) << pre[0];
    EXPECT_TRUE(csvs(resultados, false).empty()) << "a pre-test writes only its own file";
    const std::string csv_pre = vt_teste::ler_arquivo(pre[0]);
    const auto config_pre = configuracao(csv_pre);
    ASSERT_EQ(config_pre.size(), 3u) << csv_pre;
    EXPECT_EQ(config_pre[0][1] + config_pre[0][2], "1FR");
    EXPECT_EQ(config_pre[1][1] + config_pre[1][2], "2VI");
    EXPECT_EQ(config_pre[2][1] + config_pre[2][2], "3EXT");
    EXPECT_EQ(com_nome(), 1) << "a pre-test stores no experiment";

    // A student's road in a fresh start of the program: the card in the
    // same place on the selection screen.
    xr::encerrar(app_);
    ASSERT_TRUE(abrir_veltramond());
    ASSERT_NO_FATAL_FAILURE(do_perfil_ao_nome_do_aluno());
    ASSERT_TRUE(digitar(QStringLiteral("Lua Azul")));
    ASSERT_TRUE(tecla("Return"));
    std::vector<QPoint> cards;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            cards = faixas(img, CARD);
            return !caixa(img, ALUNO) && cards.size() == ordem.size();
        },
        20s))
        << "the selection does not list the " << ordem.size() << " classroom experiments";
    tela("e_12_selecao.png");
    ASSERT_TRUE(clicar(cards[lugar] + QPoint(60, 20)));
    const auto iniciar = esperar_cor(INICIAR, QRectF(0, 0, 1, 1), 10s);
    ASSERT_TRUE(iniciar) << "no card chosen";
    ASSERT_TRUE(clicar(iniciar->center()));

    // The session: through the instructions (when shown), then clicks on the
    // one picture wherever it shows, until the last phase ends by itself and
    // the session file appears.
    std::vector<fs::path> arquivos;
    const auto arquivo_pronto = [&] { return !(arquivos = csvs(resultados, false)).empty(); };
    bool viu_figura = false;
    const auto fim = Clock::now() + 150s;
    while (!arquivo_pronto() && Clock::now() < fim) {
        // The next thing to click, or the session's end.
        std::optional<QRect> figura, continuar;
        esperar(
            [&] {
                if (arquivo_pronto()) return true;
                const QImage img = tela();
                if (img.isNull()) return false;
                figura = caixa(img, FIGURA, QRectF(0, 0, 1, 1), 300);
                if (!figura) continuar = caixa(img, CONTINUAR, QRectF(0.5, 0.85, 0.5, 0.15));
                return figura || continuar;
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(fim - Clock::now()), 50ms);
        if (!figura && !continuar) continue;
        if (figura && !viu_figura) tela("e_13_sessao.png");
        viu_figura = viu_figura || figura;
        const std::size_t antes = entradas().size();
        ASSERT_TRUE(clicar((figura ? figura : continuar)->center()));
        // The program has taken the click (and drawn what it leads to) before the next look.
        ASSERT_TRUE(esperar_entrada(antes, "botao")) << "the program did not handle a click of the session";
    }
    ASSERT_TRUE(viu_figura) << "the session never showed this experiment's picture (see " << capturas_ << ")";
    ASSERT_TRUE(arquivo_pronto()) << "the session did not end by itself (see " << capturas_ << ")";
    esperar_cor(SIM, QRectF(0, 0, 1, 1), 10s);  // the saved-data dialog, to look at
    tela("e_14_fim.png");

    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(arquivos[0].filename().string().rfind("Lua_Azul_", 0), 0u) << arquivos[0];
    const std::string csv = vt_teste::ler_arquivo(arquivos[0]);
    // The configuration table: one row per phase, with its schedule and the
    // criteria typed in the editor.
    const auto config = configuracao(csv);
    ASSERT_EQ(config.size(), 3u) << csv;
    EXPECT_EQ(config[0][1] + config[0][2], "1FR");
    EXPECT_EQ(config[1][1] + config[1][2], "2VI");
    EXPECT_EQ(config[2][1] + config[2][2], "3EXT");
    EXPECT_EQ(config[0][7] + "/" + config[0][8], "2/1");
    // The per-second table went through all three phases, in order.
    EXPECT_EQ(fases_percorridas(csv), (std::vector<std::string>{"1", "2", "3"})) << csv;
    // The pre-test's file is still there, apart from the student's, as it was.
    ASSERT_EQ(csvs(resultados, true), pre);
    EXPECT_EQ(vt_teste::ler_arquivo(pre[0]), csv_pre);
}
