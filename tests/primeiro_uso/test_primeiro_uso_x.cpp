// A staff member's first minutes with the built program on a real X server,
// driven with real X input only: on a fresh data folder the usage-data
// question comes first; the login with the factory password then raises its
// warning and the one-time cloud-data notice, which come one after the
// other, each going away with its own click. Escape in the open Options menu,
// in an open list on History and in the editor's schedule list closes only
// that list; after the stimulus overlay is cancelled a typed key does not
// reach the experiment's name. The test starts its own Xvfb and finds the
// controls by their colours on screenshots. Skipped only where Xvfb or
// xdotool are not installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "base/config_store.h"
#include "suporte/ambiente_temporario.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using xr::caixa;
using xr::diferentes;
using xr::esperar;
using xr::pecas;
using namespace std::chrono_literals;

constexpr QRgb PROFESSOR = 0x142748;      // the professor's button on the profile screen
constexpr QRgb AZUL = 0x2B5EA7;           // the notices' button, and New on the Experiments screen
constexpr QRgb CINZA = 0x4D4D4D;          // the grey buttons of the Experiments screen's bar
constexpr QRgb PRE_TESTE = 0xB5894A;      // the editor's pre-test button
constexpr QRgb ENTRADA = 0x333333;        // the editor's name entries
constexpr QRgb MENU = 0x1F6AA5;           // the phase form's option menus
constexpr QRgb CELULA = 0x404040;         // an empty cell of the stimulus grid
constexpr QRgb CAIXA_DIALOGO = 0x242424;  // the editor's "leave without saving?" question

const QRectF MEIO(0.15, 0.12, 0.7, 0.8);   // where a notice shows, clear of the screens' bars
const QRectF BARRA(0.0, 0.9, 1.0, 0.1);    // the Experiments screen's bottom bar
const QRectF GRADE(0.6, 0.15, 0.4, 0.75);  // the phase form's stimulus grid

// Pixels where the two pictures differ plainly.
class PrimeiroUsoX : public xr::Passeio {
protected:
    // The notice's button in the middle of the screen (its one blue button).
    std::optional<QRect> botao_de_aviso(const QImage& img) { return caixa(img, AZUL, MEIO, 1500); }

    // The Options button: the grey button of the bar just left of New.
    std::optional<QRect> botao_opcoes()
    {
        const QImage img = tela();
        const auto novo = caixa(img, AZUL, BARRA, 1500);
        if (!novo) return std::nullopt;
        std::optional<QRect> melhor;
        for (const QRect& r : pecas(img, CINZA, BARRA, 800))
            if (r.right() < novo->left() && (!melhor || r.right() > melhor->right())) melhor = r;
        return melhor;
    }

    bool na_tela_experimentos() { return caixa(tela(), AZUL, BARRA, 1500).has_value(); }

    // The program's windows mapped on the screen now, as the X server has
    // them: the main window and each dialog shown over it.
    int janelas_visiveis()
    {
        QProcess p;
        p.setProcessEnvironment(x_.ambiente());
        p.start(xr::programa("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--class"), QStringLiteral("Veltramond")});
        if (!p.waitForFinished(5000)) {
            xr::encerrar(p);
            return -1;
        }
        return static_cast<int>(
            QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }
};

}  // namespace

TEST_F(PrimeiroUsoX, AvisosUmDeCadaVezEscapeSoNaListaETeclaAposAGaleria)
{
    // An installed program's folders, private to this test: the factory
    // password comes from the installation's settings file beside them.
    // A first start: the installed program keeps its settings and data under
    // the home folder, which another walk of this process may already have
    // started in (its settings answered the usage-data question).
    const fs::path casa = vt_teste::nova_pasta("casa");
    const vt_teste::VariavelTemporaria home("HOME", (casa / "home").string());
    const vt_teste::VariavelTemporaria local("LOCALAPPDATA", (casa / "localappdata").string());
    ::setenv("APPIMAGE", (vt_teste::nova_pasta("app") / "Veltramond.AppImage").c_str(), 1);
    veltramond::base::_reiniciar_para_testes();
    fs::create_directories(veltramond::base::PASTA_BASE());
    std::ofstream(veltramond::base::PASTA_BASE() / "veltramond.ini") << "senha_padrao_staff = 4321\n";
    // VT_PRIMEIRO_USO_TELA=1366x768 walks a smaller screen; VT_PRIMEIRO_USO_IDIOMA=en
    // (or es) another language, to look at it.
    const char* idioma = std::getenv("VT_PRIMEIRO_USO_IDIOMA");
    ASSERT_NO_FATAL_FAILURE(
        comecar_veltramond("VT_PRIMEIRO_USO_TELA", QSize(1920, 1080), {{"idioma", idioma && *idioma ? idioma : "pt"}}));
    const QSize tam = x_.tamanho();

    // First start: the usage-data question over the profile screen; its
    // blue button answers it.
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not finish its start";
    ASSERT_TRUE(esperar_cor(PROFESSOR, QRectF(0, 0, 1, 1), 40s)) << "no profile screen";
    std::optional<QRect> aceitar;
    ASSERT_TRUE(esperar([&] { return (aceitar = botao_de_aviso(tela())).has_value(); }, 15s))
        << "no usage-data question";
    tela("p_01_consentimento.png");
    ASSERT_TRUE(clicar(aceitar->center()));
    ASSERT_TRUE(esperar([&] { return !botao_de_aviso(tela()); }, 10s))
        << "the usage-data question stayed after its click";

    // Login with the factory password.
    const auto professor = esperar_cor(PROFESSOR);
    ASSERT_TRUE(professor);
    ASSERT_NO_FATAL_FAILURE(entrar_com_senha(professor->center(), QStringLiteral("4321")));

    // Two notices follow the login (factory password, cloud data): one at a
    // time, each gone with its own click, the next one on top of the screen.
    ASSERT_TRUE(esperar([&] { return na_tela_experimentos(); }, 20s)) << "no Experiments screen";
    ASSERT_TRUE(esperar([&] { return botao_de_aviso(tela()).has_value(); }, 10s)) << "no notice after the login";
    // Only one notice on the screen while both are due. Their timers run
    // inside the program and nothing it draws tells that the second is due
    // while the first shows: the program's input probe counts its notices.
    // Shift changes nothing here; each press brings a fresh count.
    ASSERT_TRUE(esperar(
        [&] {
            const std::size_t antes = entradas().size();
            if (!x_.tecla("shift")) return false;
            const auto linha = esperar_entrada(antes, "tecla");
            return linha && xr::avisos_na_entrada(*linha) == 2;
        },
        20s, 0ms))
        << "the two login notices were never both due";
    EXPECT_EQ(janelas_visiveis(), 2) << "not the main window and one notice";
    int avisos = 0;
    for (; avisos < 4; ++avisos) {
        std::optional<QRect> ok;
        if (!esperar([&] { return (ok = botao_de_aviso(tela())).has_value(); }, avisos < 2 ? 10s : 3s)) break;
        const QImage antes = tela(("p_02_aviso_" + std::to_string(avisos + 1) + ".png").c_str());
        ASSERT_TRUE(clicar(ok->center()));
        // The notice that took the click is gone: the screen changes where it
        // was (another notice may show in its place, but not the same one).
        ASSERT_TRUE(esperar(
            [&] {
                return diferentes(antes.copy(ok->adjusted(-40, -200, 40, 10)),
                                  tela().copy(ok->adjusted(-40, -200, 40, 10))) > 200;
            },
            5s))
            << "notice " << avisos + 1 << " did not take its click (see " << capturas_ << ")";
        ASSERT_TRUE(afastar_ponteiro());
        if (avisos == 0) {
            ASSERT_TRUE(esperar([&] { return botao_de_aviso(tela()).has_value(); }, 5s))
                << "the second notice never came";
            EXPECT_EQ(janelas_visiveis(), 2) << "not the main window and one notice";
        }
    }
    EXPECT_EQ(avisos, 2) << "not the two login notices, one click each";
    EXPECT_TRUE(veltramond::base::config_store::obter("sync_aviso_shown_professor", false) == true);
    tela("p_03_experimentos.png");

    // Escape with the Options menu open closes the menu and stays here.
    auto opcoes = botao_opcoes();
    ASSERT_TRUE(opcoes) << "no Options button";
    const QImage sem_menu = tela();
    ASSERT_TRUE(clicar(opcoes->center()));
    const QRect area_menu(opcoes->right() - 340, opcoes->top() - tam.height() / 2, 340, tam.height() / 2);
    ASSERT_TRUE(esperar([&] { return diferentes(sem_menu.copy(area_menu), tela().copy(area_menu)) > 2000; }, 5s))
        << "the Options menu did not open";
    tela("p_04_opcoes.png");
    std::size_t entradas_antes = entradas().size();
    ASSERT_TRUE(tecla("Escape"));
    ASSERT_TRUE(esperar([&] { return diferentes(sem_menu.copy(area_menu), tela().copy(area_menu)) < 200; }, 5s))
        << "Escape did not close the Options menu";
    // Nothing may follow the Escape: checked once the program has handled it.
    ASSERT_TRUE(esperar_entrada(entradas_antes, "tecla")) << "the program did not handle the Escape";
    ASSERT_TRUE(na_tela_experimentos()) << "Escape in the Options menu left the screen";
    EXPECT_FALSE(caixa(tela(), PROFESSOR)) << "Escape in the Options menu logged out";

    // History through the Options menu: its fourth item.
    ASSERT_TRUE(clicar(opcoes->center()));
    ASSERT_TRUE(esperar([&] { return diferentes(sem_menu.copy(area_menu), tela().copy(area_menu)) > 2000; }, 5s));
    {
        const int item_h = std::max(36, tam.height() / 24), pad = 6, n = 6;
        const int topo = opcoes->top() - 4 - (2 * pad + n * (item_h + pad));
        ASSERT_TRUE(clicar(QPoint(opcoes->right() - 150, topo + pad + 3 * (item_h + pad) + item_h / 2)));
    }
    ASSERT_TRUE(esperar([&] { return !na_tela_experimentos(); }, 10s)) << "History did not open";
    // History: its filter lists are the dark boxes of the filter bar (four
    // lists, then the name entry); the period list is the third.
    std::vector<QRect> caixas;
    ASSERT_TRUE(esperar(
        [&] {
            caixas = pecas(tela(), ENTRADA, QRectF(0, 0.04, 0.75, 0.08), 300);
            return caixas.size() == 5;
        },
        10s))
        << "not History's filter bar (" << caixas.size() << " boxes)";
    // The sessions come from a worker a moment after the screen opens; on
    // this machine they end in the empty-list text under the table's heading.
    // Until then the table is blank, so the reference picture waits for it.
    const QRect mensagem(tam.width() / 4, tam.height() * 14 / 100, tam.width() / 2, tam.height() / 10);
    const auto claros = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) > 80;
        return n;
    };
    ASSERT_TRUE(esperar([&] { return claros(tela().copy(mensagem)) > 300; }, 20s))
        << "History's list did not arrive (see " << capturas_ << ")";
    tela("p_05_historico.png");
    const QRect periodo = caixas[2];
    entradas_antes = entradas().size();
    ASSERT_TRUE(x_.xdotool(
        {QStringLiteral("mousemove"), QString::number(periodo.center().x()), QString::number(periodo.center().y())}));
    // Any hover drawn before the reference picture.
    ASSERT_TRUE(esperar_entrada(entradas_antes, "movimento")) << "the program did not see the pointer move";
    const QImage lista_fechada = tela();
    const QRect abaixo(periodo.left() - 10, periodo.bottom(), periodo.width() + 60, tam.height() / 5);
    ASSERT_TRUE(clicar(periodo.center()));
    ASSERT_TRUE(esperar([&] { return diferentes(lista_fechada.copy(abaixo), tela().copy(abaixo)) > 500; }, 5s))
        << "the period list did not open";
    tela("p_06_historico_lista.png");
    entradas_antes = entradas().size();
    ASSERT_TRUE(tecla("Escape"));
    QImage depois_do_escape;
    ASSERT_TRUE(esperar([&] { return diferentes(lista_fechada, depois_do_escape = tela()) < 300; }, 5s))
        << "Escape in the open list did not leave History as it was: it changed "
        << xr::onde_diferem(lista_fechada, depois_do_escape) << " (see " << capturas_ << ")";
    // As above: nothing may follow this Escape once the program has handled it.
    ASSERT_TRUE(esperar_entrada(entradas_antes, "tecla")) << "the program did not handle the Escape";
    ASSERT_LT(diferentes(lista_fechada, tela("p_07_historico_esc.png")), 300) << "Escape in the list left History";
    // With no list open, Escape leaves History.
    ASSERT_TRUE(tecla("Escape"));
    ASSERT_TRUE(esperar([&] { return na_tela_experimentos(); }, 10s)) << "Escape on History did not go back";

    // The editor: a name, then Escape in the open schedule list.
    ASSERT_TRUE(afastar_ponteiro());
    const auto novo = esperar_cor(AZUL, BARRA, 10s, 1500);
    ASSERT_TRUE(novo);
    ASSERT_TRUE(clicar(novo->center()));
    ASSERT_TRUE(esperar_cor(PRE_TESTE, QRectF(0.6, 0.85, 0.4, 0.15), 20s)) << "no editor";
    // The two names: shown to the student, and internal.
    std::vector<QRect> nomes;
    ASSERT_TRUE(
        esperar([&] { return (nomes = pecas(tela(), ENTRADA, QRectF(0.1, 0.07, 0.85, 0.04), 2000)).size() == 2; }, 10s))
        << "not the editor's two name entries";
    for (const auto& [onde, texto] : {std::pair{nomes[0], "Caminhada"}, std::pair{nomes[1], "Caminhada X"}})
        ASSERT_TRUE(x_.xdotool({QStringLiteral("mousemove"), QString::number(onde.center().x()),
                                QString::number(onde.center().y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("type"),
                                QStringLiteral("--delay"), QStringLiteral("12"), QString::fromLatin1(texto)}));
    // The stimulus overlay, opened with the keyboard still in a name entry and
    // cancelled: the next key must not reach either name.
    ASSERT_TRUE(afastar_ponteiro());
    const auto celula = esperar_cor(CELULA, GRADE, 10s, 2000);
    ASSERT_TRUE(celula) << "no stimulus grid";
    const QRect caixa_nome = nomes[0].united(nomes[1]).adjusted(-4, -4, 4, 4);
    const QImage nome_antes = tela().copy(caixa_nome);
    ASSERT_TRUE(clicar(celula->center()));
    // The editor's own footer has a navy Save and a grey Cancel in the same
    // corners as the overlay's Confirm and Cancel: until the program has drawn
    // the overlay, a picture of the editor would give its Cancel, and a click
    // there lands on the overlay's gallery once it shows. The overlay covers
    // the whole editor, Pre-test included: its buttons are read from a
    // picture where that gold button is gone.
    constexpr QRgb NAVY = 0x1B365D;  // the overlay's Confirm
    std::optional<QRect> cancelar;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            if (img.isNull() || caixa(img, PRE_TESTE, QRectF(0.6, 0.85, 0.4, 0.15))) return false;
            return caixa(img, NAVY, QRectF(0.5, 0.85, 0.5, 0.15)).has_value() &&
                   (cancelar = caixa(img, CINZA, QRectF(0, 0.85, 0.5, 0.15))).has_value();
        },
        10s))
        << "the stimulus overlay did not open, or shows no Confirm and Cancel (see " << capturas_ << ")";
    tela("p_11_galeria.png");
    ASSERT_TRUE(clicar(cancelar->center()));
    ASSERT_TRUE(esperar_cor(PRE_TESTE, QRectF(0.6, 0.85, 0.4, 0.15), 10s)) << "the overlay did not close";
    ASSERT_TRUE(afastar_ponteiro());
    entradas_antes = entradas().size();
    ASSERT_TRUE(digitar(QStringLiteral("z")));
    // The key may change nothing: checked once the program has handled it.
    ASSERT_TRUE(esperar_entrada(entradas_antes, "tecla")) << "the program did not handle the key";
    // Only a text cursor may differ: a replaced or lengthened name changes much more.
    EXPECT_LT(diferentes(nome_antes, tela("p_12_depois_da_galeria.png").copy(caixa_nome)), 80)
        << "the key after the overlay changed the experiment's name";

    // Escape in the open schedule list closes only the list.
    const auto menus = esperar_cor(MENU, QRectF(0.15, 0.12, 0.6, 0.5), 10s);
    ASSERT_TRUE(menus) << "no schedule list";
    const QImage img_menus = tela();
    const auto esquema =
        caixa(img_menus, MENU, QRectF(0.15, static_cast<double>(menus->top()) / img_menus.height(), 0.6, 0.05), 50);
    ASSERT_TRUE(esquema);
    entradas_antes = entradas().size();
    ASSERT_TRUE(x_.xdotool(
        {QStringLiteral("mousemove"), QString::number(esquema->center().x()), QString::number(esquema->center().y())}));
    // Any hover drawn before the reference picture.
    ASSERT_TRUE(esperar_entrada(entradas_antes, "movimento")) << "the program did not see the pointer move";
    const QImage editor_antes = tela("p_08_editor.png");
    ASSERT_TRUE(clicar(esquema->center()));
    ASSERT_TRUE(esperar([&] { return diferentes(editor_antes, tela()) > 2000; }, 5s))
        << "the schedule list did not open";
    tela("p_09_editor_lista.png");
    entradas_antes = entradas().size();
    ASSERT_TRUE(tecla("Escape"));
    ASSERT_TRUE(esperar([&] { return diferentes(editor_antes, tela()) < 300; }, 5s))
        << "Escape in the schedule list did not leave the editor as it was (see " << capturas_ << ")";
    // As above: nothing may follow this Escape once the program has handled it.
    ASSERT_TRUE(esperar_entrada(entradas_antes, "tecla")) << "the program did not handle the Escape";
    ASSERT_LT(diferentes(editor_antes, tela("p_10_editor_esc.png")), 300)
        << "Escape in the schedule list also asked to leave the editor";
}
