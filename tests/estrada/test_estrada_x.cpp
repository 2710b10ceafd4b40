// A participant's road through the built program on a real X server, driven
// with real X input: the test starts its own Xvfb, starts Veltramond in the
// test's private home, clicks and types where a person would (finding the
// buttons by their colours on screenshots), and checks the session file that
// the road leaves in the results folder. Skipped only where Xvfb or xdotool
// are not installed.
#include <chrono>
#include <csignal>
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

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/config_store.h"
#include "suporte/somente_leitura.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"
#include "dados/avisos_adiados.h"
#include "dados/csv_recuperacao.h"
#include "dados/pasta_csv.h"

namespace {

namespace fs = std::filesystem;
namespace xr = vt_teste::x;
using xr::esperar;
using namespace std::chrono_literals;

constexpr QRgb ALUNO = 0x2E5492;         // the student's button, and the student's colour after it
constexpr QRgb PARTICIPANTE = 0x9B7535;  // the research participant's button
constexpr QRgb CARD = 0x333333;          // gray20, a card's fill at rest
constexpr QRgb ENCERRAR = 0xB71C1C;
constexpr QRgb EMAIL = 0x1565C0;        // the saved-data dialog's e-mail button
constexpr QRgb ENTRADA = 0x404040;      // gray25, the name entry's fill
constexpr QRgb CURSOR = 0xBFBFBF;       // its text cursor
constexpr QRgb COPIAR = 0x1565C0;       // the recovery dialog's copy button (blue, as the e-mail one)
constexpr QRgb OK_ERRO = 0x7C2D2F;      // its OK button
constexpr QRgb OK_AZUL = 0x1B365D;      // the OK of a plain notice; the start-up notice's Continue
constexpr QRgb ABRIR_PASTA = 0x4D4D4D;  // gray30: the start-up notice's Open the folder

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
    ASSERT_NO_FATAL_FAILURE(da_selecao_a_sessao("x_03_selecao.png", "x_04_instrucoes.png"));

    // Session: clicks on the grid, around the middle of the screen.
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
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            return !caixa(img, ENCERRAR) && primeira_faixa(img, CARD).has_value();
        },
        15s))
        << "the saved-data dialog stayed";
    ASSERT_TRUE(esperar([&] { return x_.foco() == janela_principal; }, 10s)) << "the keyboard did not come back";
    tela("x_08_de_volta.png");
    ASSERT_TRUE(tecla("Escape"));
    EXPECT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            return caixa(img, ALUNO) && !primeira_faixa(img, CARD);
        },
        10s))
        << "Escape lost after the saved-data dialog";

    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(arquivos[0].filename().string().rfind("Lua_Azul_", 0), 0u) << arquivos[0];
    const std::string csv = vt_teste::ler_arquivo(arquivos[0]);
    for (const char* parte : {"\xEF\xBB\xBFTitulo,", "\r\nParticipante,Lua Azul\r\n", "\r\nConfiguracao,1,",
                              "\r\nRespostas durante exibicao das figuras\r\n", "\r\nRespostas durante tela vazia\r\n"})
        EXPECT_NE(csv.find(parte), std::string::npos) << parte;
}

namespace {

// A small file system of its own (tmpfs, 64 KiB), to be filled up when the
// test says so. Only where this process may mount (root).
class PastaPequena {
public:
    explicit PastaPequena(fs::path p) : p_(std::move(p))
    {
        const std::string montar = "mount -t tmpfs -o size=64k,mode=0755 tmpfs '" + p_.string() + "' 2>/dev/null";
        montada_ = ::geteuid() == 0 && std::system(montar.c_str()) == 0;
    }
    ~PastaPequena()
    {
        if (montada_)
            std::system(("umount '" + p_.string() + "' 2>/dev/null || umount -l '" + p_.string() + "'").c_str());
    }
    bool ok() const { return montada_; }
    // Takes every free byte; true when none is left.
    bool encher()
    {
        {
            std::ofstream f(p_ / "ocupado.bin", std::ios::binary);
            const std::string bloco(4096, 'x');
            for (int i = 0; i < 64 && f; ++i) f.write(bloco.data(), static_cast<std::streamsize>(bloco.size()));
        }
        struct statvfs st {};
        return ::statvfs(p_.c_str(), &st) == 0 && st.f_bavail == 0;
    }

private:
    fs::path p_;
    bool montada_ = false;
};

using PastaSomenteLeitura = vt_teste::SomenteLeitura;

std::vector<fs::path> csvs_em(const fs::path& pasta)
{
    std::vector<fs::path> r;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".csv") r.push_back(it->path());
    return r;
}

}  // namespace

// The results folder takes the day's first session and refuses the next
// one (its small file system has filled up; with VT_ESTRADA_RECUSA=
// somente_leitura it has become read-only): that session's file goes whole to
// the recovery folder, the dialog says so and copies it to a folder the
// person picks, the saved-data dialog shows the recovered file, and the next
// start tells of it. VT_ESTRADA_IDIOMA (pt, en, es) and VT_ESTRADA_TELA pick
// language and size.
TEST_F(EstradaX, PastaQueRecusaOArquivoGuardaASessaoNaRecuperacao)
{
    namespace rec = veltramond::dados::csv_recuperacao;
    std::error_code ec;
    fs::remove_all(rec::pasta(), ec);
    const char* recusa = std::getenv("VT_ESTRADA_RECUSA");
    const bool por_leitura = recusa && std::string(recusa) == "somente_leitura";
    const fs::path resultados = vt_teste::nova_pasta("resultados_do_dia");
    std::optional<PastaPequena> pequena;
    if (!por_leitura) {
        pequena.emplace(resultados);
        if (!pequena->ok()) GTEST_SKIP() << "no small file system can be mounted here (root only)";
    }
    nlohmann::ordered_json ajustes = {{"aviso_resolucao_visto", true},
                                      {"analytics_consent_shown", true},
                                      {"pasta_csv", resultados.string()}};
    if (const char* idioma = std::getenv("VT_ESTRADA_IDIOMA")) ajustes["idioma"] = idioma;
    ASSERT_NO_FATAL_FAILURE(comecar_veltramond("VT_ESTRADA_TELA", QSize(1920, 1080), ajustes));
    const QSize tam = x_.tamanho();
    const QRectF meio(0.2, 0.2, 0.6, 0.6);

    // The first session of the day: its file goes to the results folder.
    ASSERT_NO_FATAL_FAILURE(ate_a_sessao());
    ASSERT_TRUE(clicar(QPoint(tam.width() / 2, tam.height() / 2)));
    ASSERT_TRUE(tecla("Escape"));
    auto encerrar_btn = esperar_cor(ENCERRAR, {}, 10s);
    ASSERT_TRUE(encerrar_btn) << "Escape did not reach the session";
    ASSERT_TRUE(clicar(encerrar_btn->center()));
    ASSERT_TRUE(esperar_cor(EMAIL, {}, 10s)) << "no saved-data dialog";
    ASSERT_EQ(csvs_em(resultados).size(), 1u) << "the first session's file is not in the results folder";
    auto email = caixa(tela(), EMAIL);
    ASSERT_TRUE(email);
    ASSERT_TRUE(clicar(QPoint(email->left() - 8 - email->width() / 2, email->center().y())));
    ASSERT_TRUE(esperar([&] { return primeira_faixa(tela(), CARD).has_value(); }, 15s)) << "not back at the selection";

    // The folder stops taking files; the next session.
    std::optional<PastaSomenteLeitura> somente_leitura;
    if (por_leitura) {
        somente_leitura.emplace(resultados);
        if (!somente_leitura->ok()) GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
    } else {
        ASSERT_TRUE(pequena->encher()) << "the small file system did not fill up";
    }
    const auto antes = csvs_em(resultados).size();
    ASSERT_NO_FATAL_FAILURE(da_selecao_a_sessao());
    ASSERT_TRUE(clicar(QPoint(tam.width() / 2, tam.height() / 2)));

    // Escape, End: the results folder refuses; the recovery dialog.
    ASSERT_TRUE(tecla("Escape"));
    encerrar_btn = esperar_cor(ENCERRAR, {}, 10s);
    ASSERT_TRUE(encerrar_btn) << "Escape did not reach the session";
    ASSERT_TRUE(clicar(encerrar_btn->center()));
    std::optional<QRect> copiar, ok;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            copiar = xr::caixa(img, COPIAR, meio, 600);
            ok = xr::caixa(img, OK_ERRO, meio, 600);
            return copiar && ok;
        },
        15s))
        << "no recovery dialog";
    ASSERT_TRUE(afastar_ponteiro());
    tela("r_01_recuperacao.png");
    std::vector<fs::path> guardados = csvs_em(rec::pasta());
    ASSERT_EQ(guardados.size(), 1u) << "no file in the recovery folder";
    EXPECT_EQ(guardados[0].filename().string().rfind("Lua_Azul_", 0), 0u) << guardados[0];
    EXPECT_EQ(csvs_em(resultados).size(), antes) << "a file in the folder that refused it";
    for (const auto& e : fs::directory_iterator(resultados, ec))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

    // A copy elsewhere: the folder picker takes a typed path.
    const fs::path pen = vt_teste::nova_pasta("pen");
    const std::uint32_t dialogo = x_.foco();
    ASSERT_TRUE(clicar(copiar->center()));
    ASSERT_TRUE(esperar([&] { return x_.foco() != dialogo && x_.foco() > 1; }, 10s)) << "no folder picker";
    tela("r_02_seletor.png");
    const fs::path copia = pen / guardados[0].filename();
    // The entry's completion list comes up when a typed folder's listing is
    // ready and takes the keys typed after it: the folder's own name goes in
    // first, then the path before it from the start of the entry, so that
    // nothing is typed after the last separator.
    ASSERT_TRUE(x_.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(digitar(QString::fromStdString(pen.filename().string())));
    ASSERT_TRUE(tecla("Home"));
    ASSERT_TRUE(digitar(QString::fromStdString(pen.parent_path().string() + "/")));
    ASSERT_TRUE(tecla("Return"));
    // On a loaded machine the picker may take seconds to act on the first
    // Return: a second one too soon lands on whatever comes after it.
    if (!esperar([&] { return fs::exists(copia); }, 8s)) {
        ASSERT_TRUE(tecla("Return"));  // into it, then choose it
    }
    ASSERT_TRUE(esperar([&] { return fs::exists(copia); }, 20s)) << "no copy in the chosen folder";
    EXPECT_EQ(vt_teste::ler_arquivo(copia), vt_teste::ler_arquivo(guardados[0]));
    const auto ok_copia = xr::Passeio::esperar_cor(OK_AZUL, meio, 10s, 600);
    ASSERT_TRUE(ok_copia) << "no notice of the copy";
    ASSERT_TRUE(afastar_ponteiro());
    tela("r_03_copia.png");
    ASSERT_TRUE(clicar(ok_copia->center()));

    // The saved-data dialog shows the recovered file; out through its first button.
    ASSERT_TRUE(esperar_cor(EMAIL, {OK_AZUL}, 10s)) << "no saved-data dialog";
    ASSERT_TRUE(afastar_ponteiro());
    tela("r_04_salvo.png");
    email = caixa(tela(), EMAIL);
    ASSERT_TRUE(email);
    ASSERT_TRUE(clicar(QPoint(email->left() - 8 - email->width() / 2, email->center().y())));
    ASSERT_TRUE(esperar([&] { return primeira_faixa(tela(), CARD).has_value(); }, 15s))
        << "the saved-data dialog stayed";

    // The next start: the notice of the session waiting in recovery.
    xr::encerrar(app_);
    ASSERT_TRUE(abrir_veltramond());
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not start again";
    // The notice's buttons lie below the profile screen's gray divider.
    const QRectF botoes_do_aviso(0.2, 0.45, 0.6, 0.35);
    std::optional<QRect> continuar_aviso;
    QImage aviso;
    ASSERT_TRUE(esperar(
        [&] {
            aviso = tela();
            // Before any login the notice's one button, Continue: the blue patch
            // in the middle of the screen's width, of a button's size (the cards
            // around share its blue but are wider and off the middle).
            continuar_aviso.reset();
            for (const QRect& r : xr::pecas(aviso, OK_AZUL, botoes_do_aviso, 600))
                if (std::abs(r.center().x() - aviso.width() / 2) < aviso.width() / 40 &&
                    r.width() < aviso.width() / 4 &&
                    (!continuar_aviso || r.center().y() > continuar_aviso->center().y()))
                    continuar_aviso = r;
            return continuar_aviso.has_value();
        },
        20s))
        << "no start-up notice of the recovery folder";
    // Nothing beside it that would open the folder and list the names.
    for (const QRect& r : xr::pecas(aviso, ABRIR_PASTA, botoes_do_aviso, 600))
        EXPECT_FALSE(std::abs(r.center().y() - continuar_aviso->center().y()) < continuar_aviso->height() / 2 &&
                     r.width() > continuar_aviso->width() / 2 && r.width() < continuar_aviso->width() * 2)
            << "a button beside Continue at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    ASSERT_TRUE(afastar_ponteiro());
    tela("r_05_aviso_no_inicio.png");
    ASSERT_TRUE(clicar(continuar_aviso->center()));
    EXPECT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            for (const QRect& r : xr::pecas(img, OK_AZUL, botoes_do_aviso, 600))
                if (r.intersects(*continuar_aviso)) return false;
            return true;
        },
        10s))
        << "the notice did not close; Continue was taken at " << continuar_aviso->x() << "," << continuar_aviso->y()
        << " " << continuar_aviso->width() << "x" << continuar_aviso->height();
    EXPECT_TRUE(fs::exists(guardados[0])) << "the recovered file must wait until it is moved";
    fs::remove_all(rec::pasta(), ec);
}

// A logout's SIGTERM in the middle of a session whose results folder asked
// for refuses (the file goes to the next folder): the built program ends
// within a bound, with the session's file whole in that folder and nothing
// left open on the screen. The next start tells of the refusal, once.
TEST_F(EstradaX, SinalComAPastaPedidaQueRecusaEncerraOPrograma)
{
    namespace av = veltramond::dados::avisos_adiados;
    namespace pc = veltramond::dados::pasta_csv;
    std::error_code ec;
    // Refuses even root: its parent is a file.
    const fs::path bloqueio = vt_teste::nova_pasta("bloqueio") / "arquivo";
    std::ofstream(bloqueio) << "x";
    const fs::path seguinte = fs::path(pc::_padrao_domestico());
    fs::remove_all(seguinte, ec);
    fs::remove(av::caminho(), ec);
    ASSERT_NO_FATAL_FAILURE(comecar_veltramond("VT_ESTRADA_TELA", QSize(1920, 1080),
                                               {{"aviso_resolucao_visto", true},
                                                {"analytics_consent_shown", true},
                                                {"pasta_csv", (bloqueio / "Resultados").string()}}));
    const QSize tam = x_.tamanho();
    ASSERT_NO_FATAL_FAILURE(ate_a_sessao());
    ASSERT_TRUE(clicar(QPoint(tam.width() / 2, tam.height() / 2)));

    ASSERT_EQ(::kill(static_cast<pid_t>(app_.processId()), SIGTERM), 0);
    ASSERT_TRUE(app_.waitForFinished(20000)) << "the program did not end after one SIGTERM";
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    const auto arquivos = csvs_em(seguinte);
    ASSERT_EQ(arquivos.size(), 1u) << "no session file in " << seguinte;
    const std::string csv = vt_teste::ler_arquivo(arquivos[0]);
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFTitulo,", 0), 0u);
    EXPECT_NE(csv.find("\r\nParticipante,Lua Azul\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\nRespostas durante tela vazia\r\n"), std::string::npos) << "the file is not whole";
    ASSERT_TRUE(fs::exists(av::caminho())) << "nothing kept for the next start";

    // The next start: the notice, Continue in the middle of the screen.
    ASSERT_TRUE(abrir_veltramond());
    ASSERT_TRUE(esperar_fim_do_arranque()) << "the program did not start again";
    const QRectF botoes_do_aviso(0.2, 0.45, 0.6, 0.35);
    std::optional<QRect> continuar;
    ASSERT_TRUE(esperar(
        [&] {
            const QImage img = tela();
            continuar.reset();
            for (const QRect& r : xr::pecas(img, OK_AZUL, botoes_do_aviso, 600))
                if (std::abs(r.center().x() - img.width() / 2) < img.width() / 40 && r.width() < img.width() / 4)
                    continuar = r;
            return continuar.has_value();
        },
        20s))
        << "no start-up notice of the folder that refused";
    ASSERT_TRUE(afastar_ponteiro());
    tela("s_01_aviso_no_inicio.png");
    // Told once: nothing is left for a start after this one.
    EXPECT_FALSE(fs::exists(av::caminho()));
    ASSERT_TRUE(clicar(continuar->center()));
    EXPECT_TRUE(esperar(
        [&] {
            for (const QRect& r : xr::pecas(tela(), OK_AZUL, botoes_do_aviso, 600))
                if (r.intersects(*continuar)) return false;
            return true;
        },
        10s))
        << "the notice did not close";
    xr::encerrar(app_);
    fs::remove_all(seguinte, ec);
}
