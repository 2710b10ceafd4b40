// A session whose program is stopped for a moment, on a real X server with
// real X input: the test stops Veltramond (SIGSTOP) as a slow paint or a busy
// machine holds its interface thread, clicks a figure on the frozen screen
// with xdotool, lets the program go on (SIGCONT) and reads the session file.
// A press made after a display's end, on the figure the frozen screen still
// showed, is that figure's, in the row of the end's second; a press made while
// nothing was due keeps its own instant, so that the session gives the file
// it gives without the stop. Skipped only where Xvfb or xdotool are missing.
#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/types.h>

#include "dados/gerenciador.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using xr::esperar;
using Json = nlohmann::ordered_json;
using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The figures, a card of one colour each on the light background pictures
// have, so that the screen shows where each one is.
constexpr QRgb AZUL = 0x3060D0;
constexpr QRgb VERMELHO = 0xD04020;
constexpr QRgb VERDE = 0x30A050;
constexpr QRgb FUNDO_FIGURA = 0xF5F5F0;
constexpr QRgb ENCERRAR = 0xB71C1C;  // End, in the box Escape opens
constexpr QRgb EMAIL = 0x1565C0;     // the saved-data dialog's e-mail button
constexpr QRgb CARD = 0x333333;      // an experiment card at rest, on the selection
const QRectF GRADE(0.1, 0.1, 0.8, 0.85);

// A section of the session file: its header's names and its rows.
struct Secao {
    std::vector<std::string> colunas;
    std::vector<std::vector<std::string>> linhas;

    std::optional<std::size_t> coluna(const std::string& nome) const
    {
        for (std::size_t i = 0; i < colunas.size(); ++i)
            if (colunas[i] == nome) return i;
        return std::nullopt;
    }
    // The value of column `nome` in the row whose first field is `chave`
    // (the second, in the rows of the figures' display), as a number; -1 when absent.
    long valor(const std::string& chave, const std::string& nome) const
    {
        const auto c = coluna(nome);
        for (const auto& l : linhas)
            if (c && !l.empty() && l[0] == chave && *c < l.size()) return std::stol(l[*c]);
        return -1;
    }
    // The seconds since the last point in an FI row's progress ("FI2:0.7/2s").
    std::optional<double> progresso(const std::string& chave) const
    {
        const auto c = coluna("Progresso");
        for (const auto& l : linhas)
            if (c && !l.empty() && l[0] == chave && *c < l.size()) {
                const auto dois_pontos = l[*c].find(':'), barra = l[*c].find('/');
                if (dois_pontos == std::string::npos || barra == std::string::npos) return std::nullopt;
                double v = 0;
                const char* ini = l[*c].data() + dois_pontos + 1;
                if (std::from_chars(ini, l[*c].data() + barra, v).ptr != l[*c].data() + barra) return std::nullopt;
                return v;
            }
        return std::nullopt;
    }
    long ultimo(const std::string& nome) const
    {
        const auto c = coluna(nome);
        if (!c || linhas.empty() || *c >= linhas.back().size()) return -1;
        return std::stol(linhas.back()[*c]);
    }
};

std::vector<std::string> campos(const std::string& linha)
{
    std::vector<std::string> r;
    std::stringstream s(linha);
    for (std::string c; std::getline(s, c, ',');) r.push_back(c);
    return r;
}

// The section whose title line is `titulo`: the header after it and the rows up to the first blank line.
Secao secao(const std::string& csv, const std::string& titulo)
{
    Secao r;
    const auto p = csv.find("\r\n" + titulo + "\r\n");
    if (p == std::string::npos) return r;
    std::size_t i = p + titulo.size() + 4;
    for (bool cabecalho = true;; cabecalho = false) {
        const auto fim = csv.find("\r\n", i);
        if (fim == std::string::npos || fim == i) break;
        auto c = campos(csv.substr(i, fim - i));
        if (cabecalho)
            r.colunas = std::move(c);
        else
            r.linhas.push_back(std::move(c));
        i = fim + 2;
    }
    return r;
}

Secao exibicao(const std::string& csv) { return secao(csv, "Respostas durante exibicao das figuras"); }
Secao tela_vazia(const std::string& csv) { return secao(csv, "Respostas durante tela vazia"); }

// The three figures in the figure pool, their paths.
std::vector<std::string> criar_figuras()
{
    const fs::path pasta = veltramond::dados::gerenciador::PASTA_FIGURAS() / "tela_parada";
    fs::create_directories(pasta);
    std::vector<std::string> r;
    for (const auto& [nome, cor] :
         {std::pair{"azul.png", AZUL}, std::pair{"vermelho.png", VERMELHO}, std::pair{"verde.png", VERDE}}) {
        QImage img(240, 160, QImage::Format_RGB32);
        img.fill(QColor::fromRgb(FUNDO_FIGURA));
        QPainter p(&img);
        p.fillRect(40, 30, 160, 100, QColor::fromRgb(cor));
        p.end();
        const fs::path c = pasta / nome;
        img.save(QString::fromStdString(c.string()), "PNG");
        r.push_back(c.string());
    }
    return r;
}

// The one experiment on the selection: one phase of `esquema`, the three
// figures in fixed cells, the red one the target, no effect over the screen
// when a point comes, displays of `exibicao_s` seconds and empty screens of
// `vazia_s`.
void salvar_experimento(const std::string& esquema, const Json& params, int exibicao_s, int vazia_s)
{
    const auto f = criar_figuras();
    const Json fase = {{"esquema", esquema},
                       {"params", params},
                       {"estimulos", {f[0], f[1], f[2]}},
                       {"modo_posicao", "Fixa"},
                       {"posicoes_estimulos", {f[0], "", f[1], "", "", "", f[2], "", ""}},
                       {"figura_alvo", "Fixa"},
                       {"figura_fixa", "vermelho.png"},
                       {"n_segundos", std::to_string(exibicao_s)},
                       {"x_segundos", std::to_string(vazia_s)},
                       {"criterio_reforcos", ""},
                       {"criterio_tempo_min", ""},
                       {"reforco_condicionado",
                        {{"espiral", false}, {"som", false}, {"brilho", false}, {"mais1", false}}},
                       {"tipo_entre_fases", "Sem texto"}};
    veltramond::dados::gerenciador::salvar("aula", Json{{"id", "tela-parada-0001"},
                                                        {"nome", "Tela parada"},
                                                        {"nome_exibido", "Tela parada"},
                                                        {"descricao", "Uma fase"},
                                                        {"instrucoes", "Clique nas figuras."},
                                                        {"registro", {{"frequencia", "acumulada"}}},
                                                        {"fases", Json::array({fase})},
                                                        {"tempo_total_min", 0},
                                                        {"tempo_total_indefinido", true},
                                                        {"disponivel", true},
                                                        {"travado", false}});
}

class TelaParadaX : public xr::Passeio {
protected:
    void TearDown() override
    {
        continuar();  // never left stopped, whatever failed
        xr::Passeio::TearDown();
    }

    void comecar(const std::string& esquema, const Json& params, int exibicao_s, int vazia_s)
    {
        salvar_experimento(esquema, params, exibicao_s, vazia_s);
        // The examples stay out of the selection: the walk's experiment is its first card.
        ASSERT_NO_FATAL_FAILURE(comecar_veltramond(
            "VT_PARADA_TELA", QSize(1366, 768),
            {{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}, {"exemplos_importados", true}}));
    }

    void parar()
    {
        ASSERT_EQ(::kill(static_cast<pid_t>(app_.processId()), SIGSTOP), 0);
        parado_ = true;
    }
    void continuar()
    {
        if (parado_ && app_.processId() > 0) ::kill(static_cast<pid_t>(app_.processId()), SIGCONT);
        parado_ = false;
    }

    // The moments of the walk's input go by the walk's own clock, from the
    // first sight of the grid, as a participant's hand goes by the screen:
    // the program's clock runs on while it is stopped. A walk that reaches a
    // moment well after it (a loaded machine) no longer stands where it says.
    static void ate(Relogio::time_point t)
    {
        const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(t - Relogio::now());
        ASSERT_GT(falta, -200ms) << "the walk fell " << -falta.count() << " ms behind its own moments";
        ASSERT_TRUE(esperar([&] { return Relogio::now() >= t; }, falta + 1s, 2ms));
    }

    // The grid's first display: where each figure is, once all three show,
    // and the instant it was first seen.
    struct Grade {
        QRect azul, vermelho, verde;
        Relogio::time_point vista;
    };
    std::optional<Grade> esperar_grade()
    {
        std::optional<Grade> g;
        esperar(
            [&] {
                const QImage img = x_.tela();
                const auto a = xr::caixa(img, AZUL, GRADE, 2000), v = xr::caixa(img, VERMELHO, GRADE, 2000),
                           d = xr::caixa(img, VERDE, GRADE, 2000);
                if (a && v && d) g = Grade{*a, *v, *d, Relogio::now()};
                return g.has_value();
            },
            20s, 5ms);
        return g;
    }

    bool figuras_na_tela() { return xr::caixa(tela(), VERMELHO, GRADE, 2000).has_value(); }

    // The pointer onto `p`, and the program has handled that move (the stamp
    // of an input that reached it at once: the later ones are read against it).
    void apontar(QPoint p)
    {
        const std::size_t antes = entradas().size();
        ASSERT_TRUE(x_.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}));
        ASSERT_TRUE(esperar_entrada(antes, "movimento")) << "the program did not handle the pointer's move";
    }
    // A click where the pointer is; with the program running, until it has handled it.
    void clicar_aqui(bool esperar_o_programa = true)
    {
        const std::size_t antes = entradas().size();
        ASSERT_TRUE(x_.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        if (esperar_o_programa) {
            ASSERT_TRUE(esperar_entrada(antes, "botao")) << "the program did not handle the click";
        }
    }

    // Escape and End: the session's file, once it is in the results folder;
    // then out through the saved-data dialog, back at the selection.
    std::string encerrar_sessao()
    {
        std::set<fs::path> antes;
        for (const auto& e : fs::directory_iterator(resultados_)) antes.insert(e.path());
        EXPECT_TRUE(tecla("Escape"));
        const auto fim = xr::Passeio::esperar_cor(ENCERRAR, QRectF(0, 0, 1, 1), 10s, 200);
        EXPECT_TRUE(fim) << "Escape did not reach the session";
        if (!fim) return {};
        EXPECT_TRUE(clicar(fim->center()));
        std::optional<fs::path> novo;
        EXPECT_TRUE(esperar(
            [&] {
                for (const auto& e : fs::directory_iterator(resultados_))
                    if (e.path().extension() == ".csv" && !antes.count(e.path())) novo = e.path();
                return novo.has_value();
            },
            15s))
            << "no session file in the results folder";
        if (!novo) return {};
        const auto email = xr::Passeio::esperar_cor(EMAIL, QRectF(0, 0, 1, 1), 10s, 200);
        EXPECT_TRUE(email) << "no saved-data dialog";
        if (email) {
            EXPECT_TRUE(clicar(QPoint(email->left() - 8 - email->width() / 2, email->center().y())));
            EXPECT_TRUE(esperar([&] { return !xr::faixas(tela(), CARD).empty(); }, 15s)) << "not back at the selection";
        }
        return vt_teste::ler_arquivo(*novo);
    }

    bool parado_ = false;
};

}  // namespace

// Displays of 2 s and empty screens of 3 s. The program is stopped during
// the first display and goes on 2.7 s after it began: the display's end fell
// due while it was stopped, and the screen still showed the figures. The
// click on the red one at 2.3 s, after the end, is the red figure's, at the
// end's instant: in the row of second 2, never the empty screen's nor an
// empty cell's.
TEST_F(TelaParadaX, CliqueNaTelaParadaAposOFimDaExibicaoContaParaAFiguraQueElaMostrava)
{
    ASSERT_NO_FATAL_FAILURE(comecar("CRF", Json::object(), 2, 3));
    ASSERT_NO_FATAL_FAILURE(ate_a_sessao());
    const auto grade = esperar_grade();
    ASSERT_TRUE(grade) << "the figures did not show";
    const Relogio::time_point t0 = grade->vista;
    ASSERT_NO_FATAL_FAILURE(apontar(grade->vermelho.center()));

    ASSERT_NO_FATAL_FAILURE(ate(t0 + 800ms));
    ASSERT_NO_FATAL_FAILURE(parar());
    ASSERT_NO_FATAL_FAILURE(ate(t0 + 2300ms));
    const std::size_t antes = entradas().size();
    ASSERT_NO_FATAL_FAILURE(clicar_aqui(false));
    const QImage parada = tela("p_01_grade_parada.png");
    EXPECT_TRUE(xr::caixa(parada, VERMELHO, GRADE, 2000)) << "the stopped program's screen lost its figures";
    ASSERT_NO_FATAL_FAILURE(ate(t0 + 2700ms));
    continuar();

    ASSERT_TRUE(esperar_entrada(antes, "botao")) << "the program did not handle the click";
    ASSERT_TRUE(esperar([&] { return !figuras_na_tela(); }, 5s)) << "the display did not end";
    tela("p_02_tela_vazia.png");
    const std::string csv = encerrar_sessao();
    ASSERT_FALSE(csv.empty());

    const Secao e = exibicao(csv);
    const Secao v = tela_vazia(csv);
    ASSERT_TRUE(e.coluna("Cliques_vermelho.png")) << csv;
    EXPECT_EQ(e.valor("1", "Cliques_vermelho.png"), 0) << csv;
    EXPECT_EQ(e.valor("2", "Cliques_vermelho.png"), 1) << csv;
    EXPECT_EQ(e.valor("2", "Pontos"), 1) << csv;
    EXPECT_EQ(e.ultimo("Cliques_vermelho.png"), 1) << csv;
    EXPECT_EQ(e.ultimo("Cliques_azul.png"), 0) << csv;
    EXPECT_EQ(e.ultimo("Cliques_vazia_exibicao"), 0) << csv;
    EXPECT_EQ(v.ultimo("Cliques_acumulados_durante_tela_vazia"), 0) << csv;
}

// FI 2 s, displays of 30 s: three clicks on the red figure, each one after
// the interval that the one before began, at 2.1 s, 4.25 s and 6.45 s of the
// first display. With the stop the program is held from 3.5 s to 4.75 s and
// the second click is made at 4.25 s, while it is held: the row of second 4
// was due and ran, nothing more was due when it went on. The click keeps its
// own instant: its point begins the interval that the third click ends, as in
// the same session without the stop, three points both times, row by row.
TEST_F(TelaParadaX, CliqueNaTelaParadaSemNadaDevidoGuardaOSeuInstante)
{
    ASSERT_NO_FATAL_FAILURE(comecar("FI", Json{{"fi_segundos", "2"}}, 30, 0));
    ASSERT_NO_FATAL_FAILURE(ate_a_sessao());
    std::map<bool, std::string> arquivos;
    for (const bool com_parada : {false, true}) {
        SCOPED_TRACE(com_parada ? "stopped from 3.5 s to 4.75 s" : "without the stop");
        if (com_parada) {
            ASSERT_NO_FATAL_FAILURE(da_selecao_a_sessao());
        }
        const auto grade = esperar_grade();
        ASSERT_TRUE(grade) << "the figures did not show";
        const Relogio::time_point t0 = grade->vista;
        ASSERT_NO_FATAL_FAILURE(apontar(grade->vermelho.center()));
        ASSERT_NO_FATAL_FAILURE(ate(t0 + 2100ms));
        ASSERT_NO_FATAL_FAILURE(clicar_aqui());
        if (com_parada) {
            ASSERT_NO_FATAL_FAILURE(ate(t0 + 3500ms));
            ASSERT_NO_FATAL_FAILURE(parar());
        }
        ASSERT_NO_FATAL_FAILURE(ate(t0 + 4250ms));
        const std::size_t antes = entradas().size();
        ASSERT_NO_FATAL_FAILURE(clicar_aqui(!com_parada));
        if (com_parada) {
            tela("p_03_grade_parada_fi.png");
            ASSERT_NO_FATAL_FAILURE(ate(t0 + 4750ms));
            continuar();
            ASSERT_TRUE(esperar_entrada(antes, "botao")) << "the program did not handle the click";
        }
        ASSERT_NO_FATAL_FAILURE(ate(t0 + 6450ms));
        ASSERT_NO_FATAL_FAILURE(clicar_aqui());
        arquivos[com_parada] = encerrar_sessao();
        ASSERT_FALSE(arquivos[com_parada].empty());
    }

    const Secao sem = exibicao(arquivos[false]), com = exibicao(arquivos[true]);
    for (const Secao* s : {&sem, &com}) {
        EXPECT_EQ(s->ultimo("Pontos"), 3) << arquivos[s == &com];
        EXPECT_EQ(s->ultimo("Cliques_vermelho.png"), 3) << arquivos[s == &com];
    }
    // The rows of the whole seconds before the third click (the last row is
    // the second the session ended in).
    for (int segundo = 1; segundo <= 5; ++segundo) {
        SCOPED_TRACE("second " + std::to_string(segundo));
        const std::string k = std::to_string(segundo);
        EXPECT_EQ(com.valor(k, "Pontos"), sem.valor(k, "Pontos"));
        EXPECT_EQ(com.valor(k, "Cliques_vermelho.png"), sem.valor(k, "Cliques_vermelho.png"));
    }
    // Second 5's progress: the time since the second point, 0.75 s in both
    // (the walk's timing is good to a few hundredths; the point dated at the
    // stop's end would read 0.25 s).
    const auto progresso = com.progresso("5"), sem_parada = sem.progresso("5");
    ASSERT_TRUE(progresso && sem_parada) << arquivos[true];
    EXPECT_NEAR(*progresso, *sem_parada, 0.2) << arquivos[true];
}
