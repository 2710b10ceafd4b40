// A staff member makes an experiment in the built program on a real X
// server, with real X input only: profile, password, New, the editor (name,
// three phases of FR, VI and EXT with a picture each), Save; the stored
// record is then read back from the store. The test starts its own Xvfb and
// finds the controls by their colours on screenshots. Skipped only where
// Xvfb, xdotool or ImageMagick's import are not installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "_base.h"
#include "dados/config_store.h"
#include "dados/gerenciador.h"
#include "suporte/pasta_temporaria.h"
#include "sync/cripto.h"

namespace {

namespace fs = std::filesystem;
namespace ger = veltramond::dados::gerenciador;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

QString programa(const char* nome) { return QStandardPaths::findExecutable(QString::fromLatin1(nome)); }

bool esperar(const std::function<bool()>& ok, std::chrono::milliseconds limite)
{
    const auto fim = Clock::now() + limite;
    while (Clock::now() < fim) {
        if (ok()) return true;
        std::this_thread::sleep_for(200ms);
    }
    return ok();
}

void encerrar(QProcess& p)
{
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

constexpr QRgb PROFESSOR = 0x142748;
constexpr QRgb NOVO = 0x2B5EA7;
constexpr QRgb PRE_TESTE = 0xB5894A;
constexpr QRgb NAVY = 0x1B365D;     // add phase, Save, the overlay's Confirm
constexpr QRgb ENTRADA = 0x333333;  // the name entries
constexpr QRgb MENU = 0x1F6AA5;     // the phase form's option menus
constexpr QRgb CELULA = 0x404040;   // an empty cell of the stimulus grid
constexpr QRgb FIGURA = 0xFF00FF;   // the one picture this test puts in the pool

class EditorX : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* p : {"Xvfb", "xdotool", "import"})
            if (programa(p).isEmpty()) GTEST_SKIP() << p << " is not installed";
        capturas_ = vt_teste::nova_pasta("capturas");
        if (const char* pasta = std::getenv("VT_CAPTURAS")) capturas_ = pasta;
    }
    void TearDown() override
    {
        encerrar(app_);
        encerrar(xvfb_);
    }

    bool iniciar_x(const QSize& tela)
    {
        tam_ = tela;
        xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb_.start(programa("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"),
                                        QStringLiteral("%1x%2x24").arg(tela.width()).arg(tela.height()),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(5000)) return false;
        QByteArray saida;
        const bool ok = esperar(
            [&] {
                xvfb_.waitForReadyRead(100);
                saida += xvfb_.readAllStandardOutput();
                return saida.contains('\n') || xvfb_.state() == QProcess::NotRunning;
            },
            10s);
        if (!ok || !saida.contains('\n')) return false;
        display_ = QStringLiteral(":") + QString::fromLatin1(saida.trimmed());
        return true;
    }

    QProcessEnvironment ambiente() const
    {
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("DISPLAY"), display_);
        amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        amb.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return amb;
    }

    bool rodar(const QString& prog, const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(ambiente());
        p.start(prog, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(2000);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QImage tela(const char* guardar = nullptr)
    {
        const fs::path arquivo = capturas_ / (guardar ? guardar : "atual.png");
        if (!rodar(programa("import"), {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(arquivo.string())}))
            return {};
        QImage img(QString::fromStdString(arquivo.string()));
        return img.convertToFormat(QImage::Format_RGB32);
    }

    // Bounding box of the pixels of exactly `cor` inside `regiao` (fractions
    // of the screen), when at least `minimo` have it.
    std::optional<QRect> caixa(const QImage& img, QRgb cor, QRectF regiao = QRectF(0, 0, 1, 1), int minimo = 150) const
    {
        const int rx0 = static_cast<int>(regiao.left() * img.width()), rx1 = static_cast<int>(regiao.right() * img.width());
        const int ry0 = static_cast<int>(regiao.top() * img.height()), ry1 = static_cast<int>(regiao.bottom() * img.height());
        int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1, n = 0;
        for (int y = std::max(0, ry0); y < std::min(img.height(), ry1); ++y) {
            const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = std::max(0, rx0); x < std::min(img.width(), rx1); ++x)
                if ((linha[x] & 0xFFFFFF) == (cor & 0xFFFFFF)) {
                    ++n;
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        }
        if (n < minimo) return std::nullopt;
        return QRect(QPoint(x0, y0), QPoint(x1, y1));
    }

    std::optional<QRect> esperar_cor(QRgb cor, QRectF regiao = QRectF(0, 0, 1, 1), std::chrono::milliseconds limite = 20s,
                                     int minimo = 150)
    {
        std::optional<QRect> achou;
        esperar(
            [&] {
                const QImage img = tela();
                if (img.isNull()) return false;
                achou = caixa(img, cor, regiao, minimo);
                return achou.has_value();
            },
            limite);
        return achou;
    }

    bool clicar(QPoint p)
    {
        return rodar(programa("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                           QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"),
                                           QStringLiteral("1")});
    }
    bool tecla(const char* nome) { return rodar(programa("xdotool"), {QStringLiteral("key"), QString::fromLatin1(nome)}); }
    bool digitar(const QString& texto)
    {
        return rodar(programa("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), texto});
    }

    // The open phase: its schedule through the menu's list (typed search,
    // then Return) and one picture through the stimulus-selection overlay.
    void preencher_fase(const char* esquema, const std::string& nome_captura)
    {
        // The schedule menu is the form's topmost option menu.
        const auto menus = esperar_cor(MENU, QRectF(0.15, 0.12, 0.6, 0.5), 10s);
        ASSERT_TRUE(menus) << "no schedule menu";
        const QImage img = tela();
        const auto primeiro = caixa(img, MENU, QRectF(0.15, static_cast<double>(menus->top()) / img.height(), 0.6, 0.05), 50);
        ASSERT_TRUE(primeiro);
        ASSERT_TRUE(clicar(primeiro->center()));
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(digitar(QString::fromLatin1(esquema)));
        ASSERT_TRUE(tecla("Return"));
        std::this_thread::sleep_for(500ms);

        const auto celulas = esperar_cor(CELULA, QRectF(0.6, 0.15, 0.4, 0.75), 10s, 2000);
        ASSERT_TRUE(celulas) << "no stimulus grid";
        ASSERT_TRUE(clicar(celulas->center()));
        const auto figura = esperar_cor(FIGURA, QRectF(0, 0.3, 1, 0.6), 15s, 300);
        ASSERT_TRUE(figura) << "the gallery shows no picture";
        tela((nome_captura + "_galeria.png").c_str());
        ASSERT_TRUE(clicar(figura->center()));
        std::this_thread::sleep_for(400ms);
        const auto confirmar = esperar_cor(NAVY, QRectF(0.5, 0.85, 0.5, 0.15), 10s);
        ASSERT_TRUE(confirmar) << "no Confirm";
        ASSERT_TRUE(clicar(confirmar->center()));
        // Back in the form: the picture is in the grid.
        ASSERT_TRUE(esperar_cor(FIGURA, QRectF(0.6, 0.15, 0.4, 0.75), 10s, 50)) << "the picture did not reach the grid";
        tela((nome_captura + ".png").c_str());
    }

    QProcess xvfb_, app_;
    QString display_;
    QSize tam_;
    fs::path capturas_;
};

}  // namespace

TEST_F(EditorX, NovoExperimentoDeTresFasesSalvoPorCliques)
{
    QSize tam(1920, 1080);
    if (const char* t = std::getenv("VT_EDITOR_TELA")) {
        const QStringList wh = QString::fromLatin1(t).split(QLatin1Char('x'));
        if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) tam = QSize(wh[0].toInt(), wh[1].toInt());
    }
    ASSERT_TRUE(iniciar_x(tam));

    namespace cfg = veltramond::dados::config_store;
    // A first start otherwise asks about the results folder, the screen size and usage data.
    cfg::atualizar({{"idioma", "pt"},
                    {"pasta_csv", vt_teste::nova_pasta("resultados").string()},
                    {"aviso_resolucao_visto", true},
                    {"analytics_consent_shown", true},
                    {"modo_janela", "tela_cheia"}});
    // A machine of no institution checks a staff password against its own file.
    const fs::path senhas = veltramond::base::PASTA_DADOS() / "dados" / "senhas.json";
    fs::create_directories(senhas.parent_path());
    std::ofstream(senhas) << nlohmann::json{{"professor", veltramond::sync::cripto::sha256_hex("lab-senha")}}.dump();
    fs::create_directories(ger::PASTA_FIGURAS());
    QImage fig(240, 160, QImage::Format_RGB32);
    fig.fill(QColor(0xFF, 0x00, 0xFF));
    ASSERT_TRUE(fig.save(QString::fromStdString((ger::PASTA_FIGURAS() / "xwalk.png").string())));

    app_.setProcessEnvironment(ambiente());
    app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app_.setStandardOutputFile(QProcess::nullDevice());
    app_.start(QString::fromStdString((vt_teste::pasta_bin() / "Veltramond").string()), {});
    ASSERT_TRUE(app_.waitForStarted(5000));

    // Profile: the professor; login: the password and Return.
    const auto professor = esperar_cor(PROFESSOR, QRectF(0, 0, 1, 1), 40s);
    ASSERT_TRUE(professor) << "no profile screen";
    tela("e_01_perfil.png");
    ASSERT_TRUE(clicar(professor->center()));
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(digitar(QStringLiteral("lab-senha")));
    tela("e_02_login.png");
    ASSERT_TRUE(tecla("Return"));

    // Experiments screen: New.
    const auto novo = esperar_cor(NOVO, QRectF(0.5, 0.9, 0.5, 0.1), 20s);
    ASSERT_TRUE(novo) << "no Experiments screen";
    tela("e_03_experimentos.png");
    ASSERT_TRUE(clicar(novo->center()));

    // The editor, once its loading cover is gone.
    ASSERT_TRUE(esperar_cor(PRE_TESTE, QRectF(0.6, 0.85, 0.4, 0.15), 20s)) << "no editor";
    std::this_thread::sleep_for(600ms);
    tela("e_04_editor.png");
    const auto nome = caixa(tela(), ENTRADA, QRectF(0.62, 0.07, 0.33, 0.04));
    ASSERT_TRUE(nome) << "no name entry";
    ASSERT_TRUE(clicar(nome->center()));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(digitar(QStringLiteral("Caminhada X")));
    std::this_thread::sleep_for(300ms);
    tela("e_04_nome.png");

    preencher_fase("FR", "e_05_fase1");
    for (const auto& [esquema, captura] : {std::pair{"VI", "e_06_fase2"}, std::pair{"EXT", "e_07_fase3"}}) {
        const auto adicionar = esperar_cor(NAVY, QRectF(0, 0.5, 0.22, 0.4), 10s);
        ASSERT_TRUE(adicionar) << "no add-phase button";
        ASSERT_TRUE(clicar(adicionar->center()));
        std::this_thread::sleep_for(700ms);
        preencher_fase(esquema, captura);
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
    ASSERT_TRUE(esperar([&] { return com_nome() > 0; }, 10s))
        << "nothing stored (see " << capturas_ << ")";
    ASSERT_TRUE(esperar_cor(NOVO, QRectF(0.5, 0.9, 0.5, 0.1), 15s)) << "the editor did not go back to the Experiments screen";
    tela("e_08_de_volta.png");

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
    EXPECT_EQ(exp["reforcos_total"], 50);  // 25 each for FR and VI; EXT counts none
    EXPECT_EQ(exp["reforcos_indefinido"], false);
}
