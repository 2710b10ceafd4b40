// A participant's road through the built program on a real X server, driven
// with real X input: the test starts its own Xvfb, starts Veltramond in the
// test's private home, clicks and types where a person would (finding the
// buttons by their colours on screenshots), and checks the session file that
// the road leaves in the results folder. Skipped only where Xvfb, xdotool or
// ImageMagick's import are not installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "dados/config_store.h"
#include "suporte/pasta_temporaria.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

QString programa(const char* nome) { return QStandardPaths::findExecutable(QString::fromLatin1(nome)); }

// Polls `ok` every 200 ms for `limite` at most.
bool esperar(const std::function<bool()>& ok, std::chrono::milliseconds limite)
{
    const auto fim = Clock::now() + limite;
    while (Clock::now() < fim) {
        if (ok()) return true;
        std::this_thread::sleep_for(200ms);
    }
    return ok();
}

// Ends a started process by its id, waiting a bounded time.
void encerrar(QProcess& p)
{
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

std::string ler(const fs::path& arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class EstradaX : public ::testing::Test {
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

    // Xvfb on a display number it picks itself (-displayfd), so that parallel
    // runs never meet.
    bool iniciar_x(const QSize& tela)
    {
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

    // Runs a helper program against our display; false on failure or after 10 s.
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

    // Bounding box of the pixels of exactly `cor` in `img`, when at least `minimo` have it.
    static std::optional<QRect> caixa(const QImage& img, QRgb cor, int minimo = 200)
    {
        int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1, n = 0;
        for (int y = 0; y < img.height(); ++y) {
            const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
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

    // Top left corner of the first wide band of `cor` (a row with at least
    // `largura` such pixels): the first card of a list.
    static std::optional<QPoint> primeira_faixa(const QImage& img, QRgb cor, int largura = 400)
    {
        for (int y = 0; y < img.height(); ++y) {
            const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            int n = 0, x0 = -1;
            for (int x = 0; x < img.width(); ++x)
                if ((linha[x] & 0xFFFFFF) == (cor & 0xFFFFFF)) {
                    if (x0 < 0) x0 = x;
                    ++n;
                }
            if (n >= largura) return QPoint(x0, y);
        }
        return std::nullopt;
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

    bool clicar(QPoint p)
    {
        // No --sync: it waits for a motion that never comes when the pointer
        // is already there (two buttons in the same place, one screen apart).
        return rodar(programa("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                           QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"),
                                           QStringLiteral("1")});
    }
    bool tecla(const char* nome) { return rodar(programa("xdotool"), {QStringLiteral("key"), QString::fromLatin1(nome)}); }
    bool digitar(const QString& texto)
    {
        return rodar(programa("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), texto});
    }

    QProcess xvfb_, app_;
    QString display_;
    fs::path capturas_;
};

constexpr QRgb ALUNO = 0x2E5492;         // the student's button, and the student's colour after it
constexpr QRgb PARTICIPANTE = 0x9B7535;  // the research participant's button
constexpr QRgb CARD = 0x333333;  // gray20, a card's fill at rest
constexpr QRgb CARD_ESCOLHIDO = 0x1A3A5C;
constexpr QRgb INICIAR = 0x2E7D32;
constexpr QRgb CONTINUAR = 0x2B5EA7;
constexpr QRgb ENCERRAR = 0xB71C1C;
constexpr QRgb EMAIL = 0x1565C0;  // the saved-data dialog's e-mail button

}  // namespace

TEST_F(EstradaX, PerfilNomeExperimentoSessaoEArquivo)
{
    // VT_ESTRADA_TELA=1366x768 walks a smaller screen (to look at it).
    QSize tam(1920, 1080);
    if (const char* t = std::getenv("VT_ESTRADA_TELA")) {
        const QStringList wh = QString::fromLatin1(t).split(QLatin1Char('x'));
        if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) tam = QSize(wh[0].toInt(), wh[1].toInt());
    }
    ASSERT_TRUE(iniciar_x(tam));

    namespace cfg = veltramond::dados::config_store;
    const fs::path resultados = vt_teste::nova_pasta("resultados");
    // A first start otherwise asks about the screen size and usage data.
    cfg::atualizar({{"idioma", "pt"},
                    {"pasta_csv", resultados.string()},
                    {"aviso_resolucao_visto", true},
                    {"analytics_consent_shown", true},
                    {"modo_janela", "tela_cheia"}});

    app_.setProcessEnvironment(ambiente());
    app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app_.setStandardOutputFile(QProcess::nullDevice());
    app_.start(QString::fromStdString((vt_teste::pasta_bin() / "Veltramond").string()), {});
    ASSERT_TRUE(app_.waitForStarted(5000));

    // Profile: the student's button, once the splash has gone.
    const auto aluno = esperar_cor(ALUNO, {}, 40s);
    ASSERT_TRUE(aluno) << "no profile screen";
    ASSERT_TRUE(esperar_cor(PARTICIPANTE));
    tela("x_01_perfil.png");
    ASSERT_TRUE(clicar(aluno->center()));

    // Identification: the name goes into the focused entry; Return goes on.
    ASSERT_TRUE(esperar_cor(ALUNO, {PARTICIPANTE})) << "no identification screen";
    std::this_thread::sleep_for(300ms);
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
    std::this_thread::sleep_for(500ms);
    if (const auto continuar = caixa(tela("x_04_instrucoes.png"), CONTINUAR)) {
        ASSERT_TRUE(clicar(continuar->center()));
    }

    // Session: clicks on the grid, around the middle of the screen.
    std::this_thread::sleep_for(1500ms);
    tela("x_05_sessao.png");
    const QPoint meio(tam.width() / 2, tam.height() / 2);
    const int dx = tam.width() / 6, dy = tam.height() / 5;
    for (const QPoint d : {QPoint(0, 0), QPoint(0, 0), QPoint(-dx, 0), QPoint(dx, 0), QPoint(0, -dy), QPoint(0, 0)}) {
        ASSERT_TRUE(clicar(meio + d));
        std::this_thread::sleep_for(300ms);
    }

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
    std::this_thread::sleep_for(700ms);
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
    std::this_thread::sleep_for(500ms);
    tela("x_08_de_volta.png");
    ASSERT_TRUE(tecla("Escape"));
    EXPECT_TRUE(esperar([&] {
        const QImage img = tela();
        return caixa(img, ALUNO) && !primeira_faixa(img, CARD);
    }, 10s)) << "Escape lost after the saved-data dialog";

    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(arquivos[0].filename().string().rfind("Lua_Azul_", 0), 0u) << arquivos[0];
    const std::string csv = ler(arquivos[0]);
    for (const char* parte : {"\xEF\xBB\xBFTitulo,", "\r\nParticipante,Lua Azul\r\n", "\r\nConfiguracao,1,",
                              "\r\nRespostas durante exibicao das figuras\r\n", "\r\nRespostas durante tela vazia\r\n"})
        EXPECT_NE(csv.find(parte), std::string::npos) << parte;
}
