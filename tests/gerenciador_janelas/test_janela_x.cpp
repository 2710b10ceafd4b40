// The main window's size and state under Openbox with its panel, after
// every change of state the program or the desktop makes: what the screen
// in view is laid out for is the window's real size, every time. After each
// step the window is read as the window manager has it (its state and its
// geometry), the sizes the program lays the window and its screen out for
// (its input probe's line), and the painted rows: the screen's bottom-left
// button (Encerrar on the profile screen, Voltar on Settings) as far from the
// window's bottom as at the start, the only one, with the screen's own fill
// under it down to the window's last row (a layout for a shorter window left
// those rows frozen, or a second, dead button in them).
// Skipped where Openbox, Xvfb or xdotool is not installed.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "cripto/cripto.h"
#include "sob_openbox.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using xr::esperar;
using xr::tem;
using namespace std::chrono_literals;

constexpr QRgb FUNDO = 0x1A1A1A;            // the screens' fill
constexpr QRgb RODAPE = 0x404040;           // the bottom-left button: Encerrar, Voltar
constexpr QRgb CINZA30 = 0x4D4D4D;          // the profile screen's plain buttons, About the rightmost
constexpr QRgb PARTICIPANTE = 0x9B7535;     // the research participant's button
constexpr QRgb ALUNO = 0x2E5492;            // the student's button
constexpr QRgb TECNICO = 0x7C2D2F;          // the technician's access
constexpr QRgb FAIXA_SOBRE = 0xF8F4EC;      // About's cream band
constexpr QRgb LINK = 0x6B9FD4;             // About's links, the web site first
constexpr QRgb PARA_MAXIMIZADA = 0x2E7D32;  // Settings' mode button in full screen
constexpr QRgb PARA_TELA_CHEIA = 0x2B5EA7;  // the same, maximized
constexpr QRgb PERFIL_SENHA = 0x37474F;     // Settings' password card's profiles, the technician's first

const char* const SENHA = "lab-senha";

// The sizes of a probe's line: the window and the screen in view.
struct Leiaute {
    QSize janela, tela;
};

std::optional<Leiaute> leiaute(const std::string& linha)
{
    const auto p = linha.find(" janela=");
    int jw = 0, jh = 0, tw = 0, th = 0;
    if (p == std::string::npos || std::sscanf(linha.c_str() + p, " janela=%dx%d tela=%dx%d", &jw, &jh, &tw, &th) != 4)
        return std::nullopt;
    return Leiaute{QSize(jw, jh), QSize(tw, th)};
}

std::string texto(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }
std::string texto(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + texto(r.size());
}

std::string juntar(const std::vector<std::string>& v)
{
    std::string r;
    for (const auto& s : v) r += (r.empty() ? "" : " ") + s;
    return r.empty() ? "(none)" : r;
}

class JanelaX : public xr::SobOpenbox {
protected:
    // The work area the manager gives (the screen less the panel).
    QRect area_de_trabalho() const
    {
        const auto v = x_.propriedade(x_.raiz(), "_NET_WORKAREA");
        if (v.size() < 4) return QRect(QPoint(0, 0), x_.tamanho());
        return QRect(std::stoi(v[0]), std::stoi(v[1]), std::stoi(v[2]), std::stoi(v[3]));
    }

    // What is wrong with the painted rows of `nome_tela`, empty when nothing.
    std::string pintura(const QImage& img, const std::string& nome_tela)
    {
        const QRect g = x_.geometria(janela_);
        const double w = x_.tamanho().width(), h = x_.tamanho().height();
        const QRectF regiao(g.x() / w, (g.y() + g.height() * 0.75) / h, g.width() * 0.2 / w, g.height() * 0.25 / h);
        const auto botoes = xr::pecas(img, RODAPE, regiao, 300);
        if (botoes.size() != 1)
            return std::to_string(botoes.size()) + " bottom-left buttons in a window at " + texto(g);
        const QRect b = botoes.front();
        const int distancia = g.bottom() - b.bottom();
        auto [it, novo] = rodape_.try_emplace(nome_tela, distancia);
        if (!novo && std::abs(distancia - it->second) > 4)
            return "the bottom-left button ends " + std::to_string(distancia) + " px above the window's bottom, " +
                   std::to_string(it->second) + " at first (window at " + texto(g) + ")";
        for (int y = b.bottom() + 1; y <= g.bottom(); ++y)
            if ((img.pixel(b.center().x(), y) & 0xFFFFFF) != FUNDO)
                return "row " + std::to_string(y) +
                       " under the bottom-left button is not the screen's fill (window at " + texto(g) + ")";
        return {};
    }

    // The window in `modo` as the manager has it, the layout at its size and
    // the rows painted for it. `entrada` is a window of the program that takes
    // input (a box open over the main window blocks the window's own).
    void conferir(const std::string& modo, const std::string& passo, const std::string& nome_tela,
                  std::optional<std::uint32_t> entrada = std::nullopt)
    {
        SCOPED_TRACE(passo);
        const bool cheia = modo == "tela_cheia";
        ASSERT_TRUE(esperar(
            [&] {
                const auto e = x_.propriedade(janela_, "_NET_WM_STATE");
                if (tem(e, "_NET_WM_STATE_HIDDEN")) return false;
                return cheia ? tem(e, "_NET_WM_STATE_FULLSCREEN")
                             : tem(e, "_NET_WM_STATE_MAXIMIZED_VERT") && tem(e, "_NET_WM_STATE_MAXIMIZED_HORZ") &&
                                   !tem(e, "_NET_WM_STATE_FULLSCREEN");
            },
            10s))
            << "the window's state: " << juntar(x_.propriedade(janela_, "_NET_WM_STATE"));
        const QRect inteira(QPoint(0, 0), x_.tamanho());
        const QRect area = area_de_trabalho();
        EXPECT_TRUE(esperar(
            [&] {
                if (cheia) return x_.geometria(janela_) == inteira;
                const QRect quadro = x_.geometria(x_.topo_de(janela_));
                return area.contains(quadro) && quadro.width() == area.width() && quadro.bottom() >= area.bottom() - 2;
            },
            10s))
            << "the window at " << texto(x_.geometria(janela_)) << ", its frame at "
            << texto(x_.geometria(x_.topo_de(janela_))) << ", the work area " << texto(area);
        const QRect g = x_.geometria(janela_);
        // The window that takes the pointer, where it stays (the manager
        // draws its frame growing while it brings a window back).
        const std::uint32_t alvo = entrada.value_or(janela_);
        EXPECT_TRUE(esperar(
            [&] {
                const QRect quadro = x_.geometria(x_.topo_de(alvo));
                return inteira.contains(quadro) && quadro.width() >= x_.geometria(alvo).width();
            },
            10s))
            << "window " << alvo << " does not settle: its frame at " << texto(x_.geometria(x_.topo_de(alvo)));
        std::optional<Leiaute> l;
        EXPECT_TRUE(esperar(
            [&] {
                const auto linha = sincronizar(alvo);
                l = linha ? leiaute(*linha) : std::nullopt;
                return l && l->janela == g.size() && l->tela == g.size();
            },
            10s))
            << "the window is " << texto(g.size()) << ", laid out for " << (l ? texto(l->janela) : "?")
            << ", its screen for " << (l ? texto(l->tela) : "?");
        if (nome_tela.empty()) return;
        std::string erro;
        EXPECT_TRUE(esperar([&] { return (erro = pintura(tela(), nome_tela)).empty(); }, 5s)) << erro;
    }

    // The program's one box over the main window, centred on it (its frame,
    // title bar included, within 2 px).
    std::optional<std::uint32_t> caixa_centrada(const char* qual)
    {
        const auto caixa = esperar_caixa(janela_);
        if (!caixa) {
            ADD_FAILURE() << "no " << qual;
            return caixa;
        }
        const QPoint centro = x_.geometria(janela_).center();
        EXPECT_TRUE(
            esperar([&] { return (x_.geometria(x_.topo_de(*caixa)).center() - centro).manhattanLength() <= 2; }, 10s))
            << qual << ": its frame at " << texto(x_.geometria(x_.topo_de(*caixa))) << ", the window's centre at "
            << centro.x() << "," << centro.y();
        return caixa;
    }

    // The technician's password, stored as this machine's own.
    static void senha_do_tecnico()
    {
        const fs::path senhas = veltramond::base::PASTA_DADOS() / "dados" / "senhas.json";
        fs::create_directories(senhas.parent_path());
        std::ofstream(senhas) << nlohmann::json{{"tecnico", veltramond::cripto::sha256_hex(SENHA)}}.dump();
    }

    // From the profile screen to Settings: the mode button there.
    std::optional<QRect> ate_a_configuracao(const std::string& modo)
    {
        const auto tecnico = esperar_cor(TECNICO, QRectF(0, 0.8, 1, 0.2), 20s);
        if (!tecnico) {
            ADD_FAILURE() << "no technician's access";
            return std::nullopt;
        }
        entrar_com_senha(tecnico->center(), QString::fromLatin1(SENHA));
        if (HasFatalFailure()) return std::nullopt;
        return botao_de_modo(modo);
    }

    std::optional<QRect> botao_de_modo(const std::string& modo)
    {
        return esperar_cor(modo == "tela_cheia" ? PARA_MAXIMIZADA : PARA_TELA_CHEIA, QRectF(0, 0, 0.35, 1), 20s, 2000);
    }

    std::uint32_t janela_ = 0;
    std::map<std::string, int> rodape_;  // per screen: its bottom-left button's distance from the window's bottom
};

// ---- a link opened in full screen, three times --------------------------

class LinkX : public JanelaX, public ::testing::WithParamInterface<QSize> {};

// Profile → About → the web site: the window minimizes every time (the
// browser comes in front), the browser closes, and the window comes back
// from its panel task (or by activation), full screen, laid out and painted
// for the whole screen, with About still centred on it; and so is the next
// screen opened.
TEST_P(LinkX, TresIdasAoSiteEVoltasNoTamanhoDaTela)
{
    if (const auto falta = xr::ausente({"xmessage"}); !falta.empty())
        GTEST_SKIP() << falta << " stands in for the browser";
    // The desktop's program for a link: a window that comes in front, as a
    // browser does, and tells its process id.
    const fs::path pasta = vt_teste::nova_pasta("navegador");
    const fs::path pids = pasta / "pids.txt";
    {
        std::ofstream script(pasta / "xdg-open");
        script << "#!/bin/sh\necho $$ >> '" << pids.string() << "'\nexec xmessage -geometry 640x360+120+120 \"$1\"\n";
    }
    fs::permissions(pasta / "xdg-open", fs::perms::owner_all);
    QProcessEnvironment amb;
    amb.insert(QStringLiteral("PATH"), QString::fromStdString(pasta.string()) + QStringLiteral(":") +
                                           QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
    // No other program's task on the panel: the program's is its first.
    ASSERT_NO_FATAL_FAILURE(comecar("tela_cheia", GetParam(), {}, amb, false));
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    ASSERT_TRUE(esperar_cor(PARTICIPANTE, QRectF(0, 0, 1, 1), 40s)) << "no profile screen";
    janela_ = principal();
    ASSERT_NE(janela_, 0u);
    ASSERT_NO_FATAL_FAILURE(conferir("tela_cheia", "at the start", "perfil"));
    tela("link_01_perfil.png");

    const auto navegadores = [&] {
        std::vector<qint64> r;
        std::ifstream f(pids);
        for (qint64 p; f >> p;) r.push_back(p);
        return r;
    };
    for (int vez = 1; vez <= 3; ++vez) {
        const std::string ida = "link " + std::to_string(vez);
        SCOPED_TRACE(ida);
        ASSERT_TRUE(afastar_ponteiro());
        std::optional<QRect> sobre;
        for (const QRect& r : xr::pecas(tela(), CINZA30, QRectF(0, 0.85, 1, 0.15), 300))
            if (!sobre || r.right() > sobre->right()) sobre = r;
        ASSERT_TRUE(sobre) << "no About button";
        ASSERT_TRUE(clicar(sobre->center()));
        const auto caixa = caixa_centrada("About");
        ASSERT_TRUE(caixa);
        std::optional<QRect> links;
        ASSERT_TRUE(esperar(
            [&] {
                const QImage img = tela();
                return xr::caixa(img, FAIXA_SOBRE, regiao_de(*caixa), 2000) &&
                       (links = xr::caixa(img, LINK, regiao_de(*caixa), 20)).has_value();
            },
            10s))
            << "About shows no links";
        if (vez == 1) tela("link_02_sobre.png");
        const auto clientes = [&] { return x_.propriedade(x_.raiz(), "_NET_CLIENT_LIST"); };
        const auto antes = clientes();
        ASSERT_TRUE(clicar(QPoint(links->center().x(), links->top() + 5)));

        EXPECT_TRUE(esperar([&] { return tem(x_.propriedade(janela_, "_NET_WM_STATE"), "_NET_WM_STATE_HIDDEN"); }, 10s))
            << "the window did not minimize for the link: " << juntar(x_.propriedade(janela_, "_NET_WM_STATE"));
        ASSERT_TRUE(esperar([&] { return navegadores().size() == static_cast<std::size_t>(vez); }, 20s))
            << "no browser";
        const qint64 pid = navegadores().back();
        // (it names no process of its own: the window the manager took on since the click)
        std::string janela_do_navegador;
        ASSERT_TRUE(esperar(
            [&] {
                for (const std::string& w : clientes())
                    if (!tem(antes, w.c_str())) janela_do_navegador = w;
                return !janela_do_navegador.empty();
            },
            20s))
            << "the browser shows no window";
        if (vez == 1) tela("link_03_navegador.png");
        // A moment in front, then closed.
        EXPECT_TRUE(tem(x_.propriedade(janela_, "_NET_WM_STATE"), "_NET_WM_STATE_HIDDEN"))
            << "the window came back by itself while the browser was open";
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        ASSERT_TRUE(esperar([&] { return !tem(clientes(), janela_do_navegador.c_str()); }, 10s))
            << "the browser stayed";

        // Back from the panel's task (the first one on it), or by activation
        // as a pager or a window switcher brings a window.
        const auto p = painel();
        if (vez != 2 && p) {
            const QRect g = x_.geometria(*p);
            ASSERT_TRUE(clicar(QPoint(g.x() + 190, g.center().y())));
        } else {
            ASSERT_TRUE(x_.xdotool({QStringLiteral("windowactivate"), QString::number(janela_)}));
        }
        ASSERT_NO_FATAL_FAILURE(conferir("tela_cheia", ida + ", back with About open", "perfil", caixa));
        // The first box after the window came back, where it was: centred.
        ASSERT_TRUE(caixa_centrada("About, after the window came back"));
        if (vez == 1) tela("link_04_de_volta.png");
        ASSERT_TRUE(tecla("Escape"));
        ASSERT_TRUE(esperar([&] { return nossas().size() == 1; }, 10s)) << "About stayed open";
        ASSERT_NO_FATAL_FAILURE(conferir("tela_cheia", ida + ", About closed", "perfil"));
    }

    // The next screen is built for the window's size too.
    const auto aluno = esperar_cor(ALUNO, QRectF(0, 0, 1, 1), 10s);
    ASSERT_TRUE(aluno);
    ASSERT_TRUE(clicar(aluno->center()));
    ASSERT_TRUE(esperar([&] { return !xr::caixa(tela(), PARTICIPANTE).has_value(); }, 20s))
        << "no identification screen";
    ASSERT_NO_FATAL_FAILURE(conferir("tela_cheia", "the identification screen after the links", ""));
    tela("link_05_identificacao.png");
}

INSTANTIATE_TEST_SUITE_P(Tamanhos, LinkX, ::testing::Values(QSize(1920, 1080), QSize(1366, 768)),
                         [](const auto& i) { return texto(i.param); });

// ---- the mode switches, in every order, at both sizes ---------------------

struct CasoTroca {
    QSize tamanho;
    const char* inicio;
};

class TrocaX : public JanelaX, public ::testing::WithParamInterface<CasoTroca> {};

// Settings' mode button, five times from either mode (full screen and
// maximized alternate, each switch from the other mode), then back to the
// profile screen: after each, the window in its mode and the screen laid out
// and painted for the window's size.
TEST_P(TrocaX, CadaTrocaDeixaATelaNoTamanhoDaJanela)
{
    senha_do_tecnico();
    std::string modo = GetParam().inicio;
    ASSERT_NO_FATAL_FAILURE(comecar(modo.c_str(), GetParam().tamanho, {{"sync_aviso_shown_tecnico", true}}));
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    ASSERT_TRUE(esperar_cor(PARTICIPANTE, QRectF(0, 0, 1, 1), 40s)) << "no profile screen";
    janela_ = principal();
    ASSERT_NE(janela_, 0u);
    ASSERT_NO_FATAL_FAILURE(conferir(modo, "at the start", "perfil"));
    ASSERT_TRUE(ate_a_configuracao(modo)) << "no Settings screen";
    std::string cadeia = modo;
    ASSERT_NO_FATAL_FAILURE(conferir(modo, cadeia + ", Settings", "configuracoes"));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(afastar_ponteiro());
        const auto botao = botao_de_modo(modo);
        ASSERT_TRUE(botao) << "no mode button in " << cadeia;
        // A press that one-press-per-intent takes for the rest of the click
        // that opened the screen is not taken: pressed again until the
        // window leaves its mode.
        const bool cheia = modo == "tela_cheia";
        const auto saiu = [&] {
            return tem(x_.propriedade(janela_, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN") != cheia;
        };
        for (int vez = 0; vez < 5 && !saiu(); ++vez) {
            const std::size_t n = entradas().size();
            ASSERT_TRUE(clicar(botao->center()));
            ASSERT_TRUE(esperar_entrada(n, "botao")) << "the program did not handle the click on the mode button";
            esperar(saiu, 3s);
        }
        modo = cheia ? "maximizado" : "tela_cheia";
        cadeia += " > " + modo;
        ASSERT_NO_FATAL_FAILURE(conferir(modo, cadeia, "configuracoes"));
        if (i < 2) tela((std::string("troca_") + GetParam().inicio + "_" + std::to_string(i + 1) + ".png").c_str());
    }
    const auto botoes = xr::pecas(tela(), RODAPE, QRectF(0, 0.8, 0.2, 0.2), 300);
    ASSERT_FALSE(botoes.empty()) << "no Voltar";
    const QRect* voltar = &botoes.back();
    // (pressed again while one-press-per-intent takes it for the rest of the last click)
    const auto no_perfil = [&] { return xr::caixa(tela(), PARTICIPANTE).has_value(); };
    for (int vez = 0; vez < 5 && !no_perfil(); ++vez) {
        const std::size_t n = entradas().size();
        ASSERT_TRUE(clicar(voltar->center()));
        ASSERT_TRUE(esperar_entrada(n, "botao")) << "the program did not handle the click on Voltar";
        esperar(no_perfil, 3s);
    }
    ASSERT_TRUE(no_perfil()) << "Voltar did not reach the profile screen";
    ASSERT_NO_FATAL_FAILURE(conferir(modo, cadeia + ", the profile screen", "perfil"));
}

INSTANTIATE_TEST_SUITE_P(Ordens, TrocaX,
                         ::testing::Values(CasoTroca{QSize(1920, 1080), "tela_cheia"},
                                           CasoTroca{QSize(1920, 1080), "maximizado"},
                                           CasoTroca{QSize(1366, 768), "tela_cheia"},
                                           CasoTroca{QSize(1366, 768), "maximizado"}),
                         [](const auto& i) { return texto(i.param.tamanho) + "_" + i.param.inicio; });

// ---- the desktop's own changes ------------------------------------------

// A double click on the maximized window's title bar is the manager's:
// the window becomes an ordinary window inside the work area, its title bar
// on screen, laid out and painted for its size; a second one maximizes it
// again.
TEST_F(JanelaX, TiradaDoModoPeloGerenciadorCabeNaAreaDeTrabalho)
{
    ASSERT_NO_FATAL_FAILURE(comecar("maximizado"));
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    ASSERT_TRUE(esperar_cor(PARTICIPANTE, QRectF(0, 0, 1, 1), 40s)) << "no profile screen";
    janela_ = principal();
    ASSERT_NE(janela_, 0u);
    ASSERT_NO_FATAL_FAILURE(conferir("maximizado", "at the start", "perfil"));
    const auto titulo = [&] {
        const QRect quadro = x_.geometria(x_.topo_de(janela_));
        const QRect g = x_.geometria(janela_);
        return QPoint(quadro.center().x(), (quadro.top() + g.top()) / 2);
    };
    const auto duplo = [&](QPoint p) {
        return x_.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    };
    ASSERT_TRUE(duplo(titulo()));
    ASSERT_TRUE(
        esperar([&] { return !tem(x_.propriedade(janela_, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_VERT"); }, 10s))
        << "the double click did not take the window out of its state";
    const QRect area = area_de_trabalho();
    EXPECT_TRUE(esperar([&] { return area.contains(x_.geometria(x_.topo_de(janela_))); }, 10s))
        << "the window's frame at " << texto(x_.geometria(x_.topo_de(janela_))) << ", the work area " << texto(area);
    const QRect g = x_.geometria(janela_);
    std::optional<Leiaute> l;
    EXPECT_TRUE(esperar(
        [&] {
            const auto linha = sincronizar(janela_);
            l = linha ? leiaute(*linha) : std::nullopt;
            return l && l->janela == x_.geometria(janela_).size() && l->tela == l->janela;
        },
        10s))
        << "the window is " << texto(g.size()) << ", laid out for " << (l ? texto(l->janela) : "?");
    std::string erro;
    EXPECT_TRUE(esperar([&] { return (erro = pintura(tela(), "perfil")).empty(); }, 5s)) << erro;
    tela("titulo_01_fora_do_modo.png");
    ASSERT_TRUE(duplo(titulo()));
    ASSERT_NO_FATAL_FAILURE(conferir("maximizado", "maximized again", "perfil"));
}

// A click on the window that a box blocks leaves the keyboard in the box:
// what is typed next goes into the box's field (Settings' password change).
TEST_F(JanelaX, CliqueNaJanelaBloqueadaDeixaAsTeclasNaCaixa)
{
    senha_do_tecnico();
    ASSERT_NO_FATAL_FAILURE(comecar("tela_cheia", QSize(1920, 1080), {{"sync_aviso_shown_tecnico", true}}));
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    janela_ = principal();
    ASSERT_NE(janela_, 0u);
    ASSERT_TRUE(ate_a_configuracao("tela_cheia")) << "no Settings screen";
    const auto perfis = xr::pecas(tela(), PERFIL_SENHA, QRectF(0.3, 0, 0.4, 0.5), 2000);
    ASSERT_FALSE(perfis.empty()) << "no password card";
    ASSERT_TRUE(clicar(perfis.front().center()));
    const auto caixa = esperar_caixa(janela_);
    ASSERT_TRUE(caixa) << "no password box";
    ASSERT_TRUE(esperar([&] { return x_.foco() == *caixa; }, 10s)) << "the box has no keyboard";
    ASSERT_TRUE(sincronizar(*caixa));
    tela("senha_01_caixa.png");
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE("click " + std::to_string(vez + 1));
        // On the window, beside the box: the window is blocked.
        const QRect g = x_.geometria(x_.topo_de(*caixa));
        ASSERT_TRUE(clicar(QPoint(std::max(20, g.left() / 3), g.bottom() + 40)));
        ASSERT_TRUE(sincronizar(*caixa));
        EXPECT_TRUE(esperar([&] { return x_.foco() == *caixa; }, 10s))
            << "after a click on the window the keyboard is with " << x_.foco() << ", not the box";
        const QImage antes = tela();
        const std::size_t n = entradas().size();
        ASSERT_TRUE(digitar(QStringLiteral("abc")));
        ASSERT_TRUE(esperar_entrada(n, "tecla"));
        ASSERT_TRUE(sincronizar(*caixa));
        EXPECT_TRUE(esperar([&] { return xr::diferentes(antes, tela()) > 80; }, 5s))
            << "what was typed after the click went nowhere (the box's field did not change)";
    }
    tela("senha_02_digitado.png");
}

// The splash has the keyboard over the full-screen window from its first
// frame: the manager keeps that window above its panel all the while (the
// panel covered its bottom for the whole splash).
TEST_F(JanelaX, DuranteASplashOPainelNaoCobreATelaCheia)
{
    ASSERT_NO_FATAL_FAILURE(comecar("tela_cheia"));
    if (!painel()) GTEST_SKIP() << "no panel (tint2) to cover the window";
    const std::string painel_id = std::to_string(*painel());
    const std::string pid = std::to_string(app_.processId());
    int vistas = 0;
    std::string coberta;
    // Every look while the splash is up and has the keyboard, until it
    // closes; read from the manager's own lists, which are quick to read
    // (the stacking list runs bottom to top).
    const auto olhar = [&] {
        std::vector<std::string> nossas_agora;
        for (const std::string& w : x_.propriedade(x_.raiz(), "_NET_CLIENT_LIST"))
            if (x_.propriedade(static_cast<std::uint32_t>(std::stoul(w)), "_NET_WM_PID") ==
                std::vector<std::string>{pid})
                nossas_agora.push_back(w);
        if (nossas_agora.size() < 2) return vistas > 0 && nossas_agora.size() == 1;
        std::string cheia, splash;
        for (const std::string& w : nossas_agora)
            (tem(x_.propriedade(static_cast<std::uint32_t>(std::stoul(w)), "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN")
                 ? cheia
                 : splash) = w;
        if (cheia.empty() || splash.empty() || std::to_string(x_.foco()) != splash) return false;
        ++vistas;
        const auto pilha = x_.propriedade(x_.raiz(), "_NET_CLIENT_LIST_STACKING");
        const auto em = [&](const std::string& w) { return std::find(pilha.begin(), pilha.end(), w) - pilha.begin(); };
        if (em(painel_id) > em(cheia) && coberta.empty()) {
            coberta = "the panel";
            tela("splash_coberta.png");
        }
        return false;
    };
    EXPECT_TRUE(esperar(olhar, 60s, 50ms)) << "the splash did not close";
    ASSERT_GT(vistas, 0) << "the splash never had the keyboard over the full-screen window";
    EXPECT_TRUE(coberta.empty()) << "during the splash, over the full-screen window: " << coberta;
    ASSERT_TRUE(esperar_fim_do_arranque());
}

}  // namespace
