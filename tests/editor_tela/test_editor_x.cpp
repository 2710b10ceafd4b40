// A staff member makes an experiment in the built program on a real X
// server, with real X input only: profile, password, New, the editor (name,
// three phases of FR, VI and EXT with a picture and short criteria each),
// Save; the stored record is then read back from the store. The program is
// then started again and a student runs that experiment from the selection
// screen to its natural end, and the session file is read. The test starts
// its own Xvfb and finds the controls by their colours on screenshots.
// Skipped only where Xvfb, xdotool or ImageMagick's import are not installed.
#include <algorithm>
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
#include <nlohmann/json.hpp>

#include "_base.h"
#include "dados/config_store.h"
#include "dados/gerenciador.h"
#include "suporte/pasta_temporaria.h"
#include "sync/cripto.h"
#include "telas/experimentos/tela_experimentos_modelo.h"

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
constexpr QRgb CAIXA = 0x343638;    // the phase form's text boxes
constexpr QRgb ALUNO = 0x2E5492;    // the student's button, and the student's colour after it
constexpr QRgb PARTICIPANTE = 0x9B7535;
constexpr QRgb CARD = 0x333333;     // a selection card at rest
constexpr QRgb INICIAR = 0x2E7D32;
constexpr QRgb CONTINUAR = 0x2B5EA7;

std::string ler(const fs::path& arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> partir(const std::string& texto, const std::string& sep)
{
    std::vector<std::string> partes;
    std::size_t i = 0;
    for (std::size_t j; (j = texto.find(sep, i)) != std::string::npos; i = j + sep.size()) partes.push_back(texto.substr(i, j - i));
    partes.push_back(texto.substr(i));
    return partes;
}

std::string texto(const nlohmann::ordered_json& v)
{
    if (v.is_string()) return v.get<std::string>();
    return v.is_number() ? v.dump() : std::string();
}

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

    // The separate patches of exactly `cor` inside `regiao` (at least
    // `minimo` pixels each), in reading order: top to bottom, rows of patches
    // whose tops lie within a few pixels read left to right.
    static std::vector<QRect> pecas(const QImage& img, QRgb cor, QRectF regiao, int minimo = 150)
    {
        const QRect r(static_cast<int>(regiao.left() * img.width()), static_cast<int>(regiao.top() * img.height()),
                      static_cast<int>(regiao.width() * img.width()), static_cast<int>(regiao.height() * img.height()));
        const QRect area = r.intersected(img.rect());
        std::vector<char> visto(static_cast<std::size_t>(img.width()) * img.height(), 0);
        const auto igual = [&](int x, int y) {
            return (reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFF) == (cor & 0xFFFFFF);
        };
        std::vector<QRect> achadas;
        std::vector<QPoint> pilha;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                auto& v = visto[static_cast<std::size_t>(y) * img.width() + x];
                if (v || !igual(x, y)) continue;
                v = 1;
                pilha.assign(1, QPoint(x, y));
                QRect caixa(x, y, 1, 1);
                int n = 0;
                while (!pilha.empty()) {
                    const QPoint p = pilha.back();
                    pilha.pop_back();
                    ++n;
                    caixa = caixa.united(QRect(p, QSize(1, 1)));
                    for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                        const QPoint q = p + d;
                        if (!area.contains(q)) continue;
                        auto& vq = visto[static_cast<std::size_t>(q.y()) * img.width() + q.x()];
                        if (vq || !igual(q.x(), q.y())) continue;
                        vq = 1;
                        pilha.push_back(q);
                    }
                }
                if (n >= minimo) achadas.push_back(caixa);
            }
        std::sort(achadas.begin(), achadas.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        std::vector<std::pair<int, QRect>> por_linha;
        int linha = 0;
        for (std::size_t i = 0; i < achadas.size(); ++i) {
            if (i > 0 && achadas[i].top() - por_linha.back().second.top() > 6) ++linha;
            por_linha.emplace_back(linha, achadas[i]);
        }
        std::sort(por_linha.begin(), por_linha.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.left() < b.second.left();
        });
        for (std::size_t i = 0; i < achadas.size(); ++i) achadas[i] = por_linha[i].second;
        return achadas;
    }

    // Top left corners of the wide bands of `cor` (rows with at least
    // `largura` such pixels), top to bottom: the cards of a list.
    static std::vector<QPoint> faixas(const QImage& img, QRgb cor, int largura = 400)
    {
        std::vector<QPoint> inicios;
        bool dentro = false;
        for (int y = 0; y < img.height(); ++y) {
            const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            int n = 0, x0 = -1;
            for (int x = 0; x < img.width(); ++x)
                if ((linha[x] & 0xFFFFFF) == (cor & 0xFFFFFF)) {
                    if (x0 < 0) x0 = x;
                    ++n;
                }
            const bool faixa = n >= largura;
            if (faixa && !dentro) inicios.emplace_back(x0, y);
            dentro = faixa;
        }
        return inicios;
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
    // Replaces what a text box holds.
    bool escrever(const QRect& caixa, const char* valor)
    {
        if (!clicar(caixa.center())) return false;
        std::this_thread::sleep_for(150ms);
        return tecla("ctrl+a") && digitar(QString::fromLatin1(valor));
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
        const auto primeiro = caixa(img, MENU, QRectF(0.15, static_cast<double>(menus->top()) / img.height(), 0.6, 0.05), 50);
        ASSERT_TRUE(primeiro);
        ASSERT_TRUE(clicar(primeiro->center()));
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(digitar(QString::fromLatin1(esquema)));
        ASSERT_TRUE(tecla("Return"));
        std::this_thread::sleep_for(600ms);

        const auto entradas = pecas(tela(), CAIXA, QRectF(0.15, 0.15, 0.4, 0.6));
        ASSERT_EQ(entradas.size(), caixas) << esquema << ": not the form's text boxes";
        for (const auto& [onde, valor] : valores) {
            const int i = onde < 0 ? static_cast<int>(entradas.size()) + onde : onde;
            ASSERT_TRUE(escrever(entradas[static_cast<std::size_t>(i)], valor));
        }
        std::this_thread::sleep_for(200ms);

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

TEST_F(EditorX, NovoExperimentoDeTresFasesSalvoPorCliquesEJogadoPorUmAluno)
{
    QSize tam(1920, 1080);
    if (const char* t = std::getenv("VT_EDITOR_TELA")) {
        const QStringList wh = QString::fromLatin1(t).split(QLatin1Char('x'));
        if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) tam = QSize(wh[0].toInt(), wh[1].toInt());
    }
    ASSERT_TRUE(iniciar_x(tam));

    namespace cfg = veltramond::dados::config_store;
    const fs::path resultados = vt_teste::nova_pasta("resultados");
    // A first start otherwise asks about the results folder, the screen size, usage
    // data and (for staff) the cloud session data.
    cfg::atualizar({{"idioma", "pt"},
                    {"pasta_csv", resultados.string()},
                    {"aviso_resolucao_visto", true},
                    {"analytics_consent_shown", true},
                    {"sync_aviso_shown_professor", true},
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
    for (const Fase& f : {Fase{"VI", "e_06_fase2", 9, {{1, "1,2"}, {-6, "2"}, {-5, "1"}}},
                          Fase{"EXT", "e_07_fase3", 5, {{-5, "1"}}}}) {
        const auto adicionar = esperar_cor(NAVY, QRectF(0, 0.5, 0.22, 0.4), 10s);
        ASSERT_TRUE(adicionar) << "no add-phase button";
        ASSERT_TRUE(clicar(adicionar->center()));
        std::this_thread::sleep_for(700ms);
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
    EXPECT_EQ(texto(exp["fases"][0]["params"]["fr_valor"]), "1");
    EXPECT_EQ(texto(exp["fases"][1]["params"]["vi_lista"]), "1,2");
    for (int i : {0, 1}) EXPECT_EQ(texto(exp["fases"][i]["criterio_reforcos"]), "2") << i;
    for (int i : {0, 1, 2}) EXPECT_EQ(texto(exp["fases"][i]["criterio_tempo_min"]), "1") << i;
    EXPECT_EQ(exp["reforcos_total"], 4);  // 2 each for FR and VI; EXT counts none
    EXPECT_EQ(exp["reforcos_indefinido"], false);

    // A student's road in a fresh start of the program. The selection screen
    // lists the classroom experiments by name as the Experiments screen does
    // (no session has history yet): the card in the typed name's place.
    const auto ordem = veltramond::telas::experimentos::ordenar_para_lista(
        std::vector<nlohmann::ordered_json>(ger::listar("aula").begin(), ger::listar("aula").end()));
    std::size_t lugar = ordem.size();
    for (std::size_t i = 0; i < ordem.size(); ++i)
        if (ordem[i].value("nome", std::string()) == "Caminhada X") lugar = i;
    ASSERT_LT(lugar, ordem.size());
    encerrar(app_);
    app_.start(QString::fromStdString((vt_teste::pasta_bin() / "Veltramond").string()), {});
    ASSERT_TRUE(app_.waitForStarted(5000));
    const auto aluno = esperar_cor(ALUNO, QRectF(0, 0, 1, 1), 40s);
    ASSERT_TRUE(aluno) << "no profile screen after the restart";
    ASSERT_TRUE(esperar_cor(PARTICIPANTE));
    ASSERT_TRUE(clicar(aluno->center()));
    ASSERT_TRUE(esperar([&] {
        const QImage img = tela();
        return caixa(img, ALUNO) && !caixa(img, PARTICIPANTE);
    }, 20s)) << "no identification screen";
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(digitar(QStringLiteral("Lua Azul")));
    ASSERT_TRUE(tecla("Return"));
    std::vector<QPoint> cards;
    ASSERT_TRUE(esperar([&] {
        const QImage img = tela();
        cards = faixas(img, CARD);
        return !caixa(img, ALUNO) && cards.size() == ordem.size();
    }, 20s)) << "the selection does not list the " << ordem.size() << " classroom experiments";
    tela("e_09_selecao.png");
    ASSERT_TRUE(clicar(cards[lugar] + QPoint(60, 20)));
    const auto iniciar = esperar_cor(INICIAR, QRectF(0, 0, 1, 1), 10s);
    ASSERT_TRUE(iniciar) << "no card chosen";
    ASSERT_TRUE(clicar(iniciar->center()));

    // The session: through the instructions (when shown), then clicks on the
    // one picture wherever it shows, until the last phase ends by itself and
    // the session file appears.
    std::vector<fs::path> arquivos;
    const auto arquivo_pronto = [&] {
        arquivos.clear();
        for (const auto& e : fs::directory_iterator(resultados))
            if (e.path().extension() == ".csv") arquivos.push_back(e.path());
        return !arquivos.empty();
    };
    bool viu_figura = false;
    const auto fim = Clock::now() + 150s;
    while (!arquivo_pronto() && Clock::now() < fim) {
        const QImage img = tela();
        if (img.isNull()) continue;
        if (const auto figura = caixa(img, FIGURA, QRectF(0, 0, 1, 1), 300)) {
            if (!viu_figura) tela("e_10_sessao.png");
            viu_figura = true;
            clicar(figura->center());
        } else if (const auto continuar = caixa(img, CONTINUAR, QRectF(0.5, 0.85, 0.5, 0.15))) {
            clicar(continuar->center());
        }
        std::this_thread::sleep_for(300ms);
    }
    ASSERT_TRUE(viu_figura) << "the session never showed this experiment's picture (see " << capturas_ << ")";
    ASSERT_TRUE(arquivo_pronto()) << "the session did not end by itself (see " << capturas_ << ")";
    std::this_thread::sleep_for(700ms);
    tela("e_11_fim.png");

    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(arquivos[0].filename().string().rfind("Lua_Azul_", 0), 0u) << arquivos[0];
    const std::string csv = ler(arquivos[0]);
    const auto linhas = partir(csv, "\r\n");
    // The configuration table: one row per phase, with its schedule and the
    // criteria typed in the editor.
    std::vector<std::vector<std::string>> config;
    for (const auto& l : linhas) {
        const auto c = partir(l, ",");
        if (c.size() > 8 && (c[0] == "Configuracao" || (c[0].empty() && !config.empty()))) config.push_back(c);
        else if (!config.empty()) break;
    }
    ASSERT_EQ(config.size(), 3u) << csv;
    EXPECT_EQ(config[0][1] + config[0][2], "1FR");
    EXPECT_EQ(config[1][1] + config[1][2], "2VI");
    EXPECT_EQ(config[2][1] + config[2][2], "3EXT");
    EXPECT_EQ(config[0][7] + "/" + config[0][8], "2/1");
    // The per-second table went through all three phases, in order.
    std::vector<std::string> fases;
    bool tabela = false;
    for (const auto& l : linhas) {
        if (l.rfind("Tempo_em_segundos,Fase,", 0) == 0) {
            tabela = true;
        } else if (tabela) {
            if (l.empty()) break;
            const auto c = partir(l, ",");
            if (c.size() > 1 && (fases.empty() || fases.back() != c[1])) fases.push_back(c[1]);
        }
    }
    EXPECT_EQ(fases, (std::vector<std::string>{"1", "2", "3"})) << csv;
}
