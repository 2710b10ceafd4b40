// The session screen, offscreen, driven in simulated time: a whole session,
// its pictures from the helper (too large, stuck), the cells through a cycle,
// presses on them, Escape, the volume, the grid in a smaller window and the
// between-phases Continue.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <filesystem>
#include <fstream>
#include <set>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "dados/gerenciador.h"
#include "telas/encerramento/encerrar.h"
#include "sessao/servicos_padrao.h"
#include "sessao/figuras_ajudante.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/vista_tela_execucao.h"
#include "sessao/vista_do_motor.h"
#include "telas/execucao/tela_instrucoes.h"
#include "telas/comum/utils.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "apoio_telas.h"
#include "telas/comum/utils.h"

using namespace veltramond::telas::execucao;
using namespace veltramond::sessao;
using veltramond::telas::comum::estilo::css;
using Json = nlohmann::ordered_json;

namespace {

using vt_sessao_teste::AppFalso;
using vt_sessao_teste::capturar;

// Pictures of 245 x 165 in the figure pool, each a coloured card with its letter.
std::vector<std::string> criar_figuras(const std::vector<std::pair<const char*, QColor>>& figs)
{
    const auto pasta = veltramond::dados::gerenciador::PASTA_FIGURAS() / "sessao_teste";
    std::filesystem::create_directories(pasta);
    std::vector<std::string> r;
    for (const auto& [nome, cor] : figs) {
        QImage img(245, 165, QImage::Format_RGB888);
        img.fill(cor);
        QPainter p(&img);
        p.setPen(Qt::white);
        QFont f;
        f.setPixelSize(90);
        f.setBold(true);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, QString::fromLatin1(nome).left(1).toUpper());
        p.end();
        const auto c = pasta / nome;
        img.save(QString::fromStdString(c.string()), "JPG", 90);
        r.push_back(c.string());
    }
    return r;
}

// A click as the window system delivers it: the press goes to the widget
// under the point and, while ignored, up to each of its parents.
void clicar_em(QWidget* w, QPoint p)
{
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), p));
}
void clicar_em(QWidget* w) { clicar_em(w, w->rect().center()); }

Json experimento(const std::vector<std::string>& f)
{
    Json estim = Json::array();
    for (const auto& c : f) estim.push_back(c);
    Json rc = {{"espiral", true}, {"som", false}, {"brilho", true}, {"mais1", true}};
    return Json{{"nome", "Exemplo de teste"},
                {"instrucoes", "Clique nas figuras."},
                {"fases",
                 {{{"esquema", "CRF"},
                   {"estimulos", estim},
                   {"n_segundos", "5"},
                   {"x_segundos", "2"},
                   {"criterio_reforcos", "3"},
                   {"figura_alvo", "Sorteada"},
                   {"reforco_condicionado", rc},
                   {"tipo_entre_fases", "Texto + caixa de resposta"},
                   {"texto_entre_fases", "Muito bem! Descreva o que você fez."}},
                  {{"esquema", "FR"},
                   {"params", {{"fr_valor", "2"}}},
                   {"estimulos", estim},
                   {"n_segundos", "5"},
                   {"x_segundos", "2"},
                   {"criterio_reforcos", "2"},
                   {"reforco_condicionado", rc}},
                  {{"esquema", "EXT"},
                   {"params", {{"ext_inatividade", "1"}}},
                   {"estimulos", estim},
                   {"n_segundos", "5"},
                   {"x_segundos", "0"}}}}};
}

struct Fixture : ::testing::Test {
    std::shared_ptr<AppFalso> app = std::make_shared<AppFalso>();
    TempoSimulado* tempo = nullptr;
    TelaExecucao* tela = nullptr;
    std::shared_ptr<veltramond::telas::encerramento::FimDeSessao> fluxo;
    std::vector<std::string> figs;

    void SetUp() override
    {
        // This process is not in bin/, where the program finds its picture helper.
        veltramond::sessao::ajudante_figuras::definir_programa(VT_FIGURAS);
        veltramond::base::i18n::carregar("pt");
        // The ending's pre-test question answered "no" without a dialog.
        veltramond::telas::encerramento::Costuras c;
        c.resposta_pre_teste = []() { return std::optional<bool>(false); };
        fluxo = std::make_shared<veltramond::telas::encerramento::FimDeSessao>(*app, std::move(c));
        figs = criar_figuras({{"gato.jpg", QColor(0x2B, 0x5E, 0xA7)},
                              {"casa.jpg", QColor(0x7C, 0x2D, 0x2F)},
                              {"sol.jpg", QColor(0xB5, 0x89, 0x4A)},
                              {"arvore.jpg", QColor(0x1B, 0x5E, 0x20)}});
    }
    void abrir(bool pre_teste)
    {
        abrir_com(Json{{"perfil", "participante"},
                       {"ambiente", "aula"},
                       {"experimento", experimento(figs)},
                       {"pre_teste", pre_teste},
                       {"pre_teste_origem", "editor"}});
    }
    // The session screen over `sessao`, in simulated time, `largura` x `altura`.
    void abrir_com(Json sessao, int largura = 1920, int altura = 1080)
    {
        app->sessao_ = std::move(sessao);
        auto t = std::make_unique<TempoSimulado>();
        tempo = t.get();
        tela = new TelaExecucao(*app, std::move(t), nullptr, fluxo);
        tela->setGeometry(0, 0, largura, altura);
        tela->show();
        ASSERT_TRUE(vt_teste::mostrar(app.get()));
        // The pictures are decoded in real time, the session in simulated time:
        // the start, due at 300 ms, waits for them.
        ASSERT_TRUE(vt_teste::esperar_ate("as figuras da sessao", [this] { return tela->figuras_prontas(); }));
    }
    void avancar(double s)
    {
        tempo->avancar(s);
        QApplication::processEvents();
    }
    // The screen's controls by their names: the grid's cells, the text
    // between phases with its answer box and Continue, the volume buttons.
    QPushButton* celula(int i) { return vt_teste::achar<QPushButton>(tela, QStringLiteral("celula_%1").arg(i)); }
    QPushButton* celula_do_alvo() { return celula(celula_alvo()); }
    std::vector<QPushButton*> celulas()
    {
        std::vector<QPushButton*> r;
        for (int i = 0; i < 9; ++i) r.push_back(celula(i));
        return r;
    }
    QPushButton* continuar_fase() { return vt_teste::achar<QPushButton>(tela, "btn_continuar_fase"); }
    QPlainTextEdit* caixa_resposta() { return vt_teste::achar<QPlainTextEdit>(tela, "caixa_resposta"); }
    QPushButton* volume(const char* nome) { return vt_teste::achar<QPushButton>(tela, nome); }
    int celula_alvo()
    {
        auto& m = tela->motor();
        for (std::size_t i = 0; i < m.posicoes().size(); ++i)
            if (m.posicoes()[i] && m.alvo() && *m.posicoes()[i] == *m.alvo()) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

TEST_F(Fixture, SessaoCompletaEmPreTeste)
{
    veltramond::telas::comum::utils::RelogioManual relogio;  // the between-phases Continue's guard
    abrir(true);
    auto& m = tela->motor();
    EXPECT_EQ(tela->tamanhos().painel_w, 260);
    EXPECT_FALSE(vista(tela).mon().empty());
    capturar(app.get(), "01_antes_da_primeira_fase.png");
    avancar(0.3);
    ASSERT_TRUE(m.grade_visivel());
    ASSERT_EQ(vista(tela).cards_fase().size(), 3u);
    EXPECT_EQ(vista(tela).cards_fase()[0].lbl_ind->text(), QStringLiteral("\u25B6 "));
    int habilitados = 0;
    for (int i = 0; i < 9; ++i) habilitados += celula(i)->isEnabled() ? 1 : 0;
    EXPECT_EQ(habilitados, 4);
    avancar(1.5);
    // A click on the grid while it shows is no empty-screen click; on the target it is a point.
    clicar_em(celula_do_alvo());
    EXPECT_EQ(m.pontos(), 1);
    EXPECT_EQ(m.cliques_vazia(), 0);
    EXPECT_EQ(tela->lbl_pontos->text(), QStringLiteral("Pontos: 1"));
    EXPECT_EQ(app->sessao_["pontos"], 1);
    avancar(0.06);
    capturar(app.get(), "02_ponto_mais1_espiral.png");
    ASSERT_EQ(vista(tela).mais1_pool().size(), 1u);
    EXPECT_TRUE(vista(tela).mais1_pool()[0].ativo);
    EXPECT_EQ(vista(tela).rc_cor_cel()[3], "#f8f4ec");
    avancar(0.5);
    EXPECT_FALSE(vista(tela).mais1_pool()[0].ativo);
    tela->atualizar_monitor();
    EXPECT_EQ(vista(tela).mon()["fase"]->text(), QStringLiteral("1 de 3"));
    EXPECT_EQ(vista(tela).mon()["reforcos"]->text(), QStringLiteral("1 / 3"));
    EXPECT_EQ(vista(tela).mon()["criterio"]->text(), QStringLiteral("3 ref"));
    // The grid state on the monitor is written in green, and in red while the grid is hidden.
    const auto tinta_do_estado = [&]() {
        const QImage img = vista(tela).mon()["estado_grade"]->grab().toImage();
        std::set<std::string> cores;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.name() == QColor(css("green")).name() || c.name() == QColor(css("red")).name())
                    cores.insert(c.name().toStdString());
            }
        return cores;
    };
    EXPECT_EQ(tinta_do_estado(), std::set<std::string>{QColor(css("green")).name().toStdString()});
    avancar(3.2);  // empty screen
    ASSERT_FALSE(m.grade_visivel());
    EXPECT_EQ(vista(tela).mon()["estado_grade"]->text(), QStringLiteral("GRADE OCULTA"));
    EXPECT_EQ(tinta_do_estado(), std::set<std::string>{QColor(css("red")).name().toStdString()});
    // One press each, counted once however many parents it travels through:
    // on a cell of the hidden grid (taken by the button) and on the bare
    // background (ignored all the way up to the window).
    ASSERT_EQ(app->childAt(900, 500), celula(4));
    clicar_em(tela, {900, 500});
    ASSERT_EQ(app->childAt(700, 1000), tela);
    clicar_em(tela, {700, 1000});
    clicar_em(tela, {100, 500});   // the phase list: not counted
    clicar_em(tela, {1800, 500});  // the monitor: not counted
    EXPECT_EQ(m.cliques_vazia(), 2);
    capturar(app.get(), "03_tela_vazia.png");
    avancar(2.0);
    for (int i = 0; i < 2; ++i) {
        clicar_em(celula_do_alvo());
    }
    EXPECT_EQ(m.pontos(), 3);
    avancar(0.5);
    ASSERT_NE(vista(tela).overlay(), nullptr);
    ASSERT_NE(caixa_resposta(), nullptr);
    ASSERT_NE(continuar_fase(), nullptr);
    EXPECT_FALSE(continuar_fase()->isEnabled());
    clicar_em(caixa_resposta()->viewport());  // the answer box is not the empty screen
    EXPECT_EQ(m.cliques_vazia(), 2);
    // Typed: the box takes 650 characters and no more; empty, Continue stays off.
    ASSERT_TRUE(vt_teste::digitar_em(caixa_resposta(), QString(700, QLatin1Char('a'))));
    EXPECT_EQ(caixa_resposta()->toPlainText().size(), 650);
    ASSERT_TRUE(vt_teste::digitar_sobre(caixa_resposta(), QString()));
    EXPECT_FALSE(continuar_fase()->isEnabled());
    ASSERT_TRUE(vt_teste::digitar_em(caixa_resposta(), QStringLiteral("Cliquei no gato.")));
    EXPECT_TRUE(continuar_fase()->isEnabled());
    capturar(app.get(), "04_entre_fases.png");
    relogio.avancar(QApplication::doubleClickInterval());
    clicar_em(continuar_fase());
    ASSERT_EQ(m.linhas_p3().size(), 1u);
    EXPECT_EQ(m.linhas_p3()[0][2], "Cliquei no gato.");
    avancar(0.25);
    EXPECT_EQ(m.fase_idx(), 1);
    EXPECT_EQ(vista(tela).cards_fase()[0].lbl_ind->text(), QStringLiteral("\u2713 "));
    avancar(1.0);
    tela->atualizar_monitor();
    capturar(app.get(), "05_fase2_monitor.png");
    for (int i = 0; i < 4; ++i) {
        clicar_em(celula_do_alvo());
    }
    EXPECT_EQ(m.pontos(), 5);
    avancar(0.7);
    ASSERT_EQ(m.fase_idx(), 2);
    avancar(1.0);
    tela->atualizar_monitor();
    EXPECT_FALSE(vista(tela).mon()["alvo_nome"]->isVisibleTo(tela));
    capturar(app.get(), "06_fase3_ext.png");
    avancar(61.0);  // EXT ends after a minute without responses
    EXPECT_TRUE(m.encerrado());
    EXPECT_TRUE(m.concluido());
    QApplication::processEvents();
    ASSERT_FALSE(app->navegacoes.empty());
    EXPECT_EQ(app->navegacoes.back().first, "editor");
    const auto filhos = app->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size();
    delete tela;
    // The "+1" labels (children of the main window) went with the screen.
    EXPECT_LT(app->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), filhos);
    QApplication::processEvents();
}

bool vips_mapeada()
{
    std::ifstream in("/proc/self/maps");
    std::string linha;
    while (std::getline(in, linha))
        if (linha.find("/libvips") != std::string::npos) return true;
    return false;
}

// The session's pictures (the picture ratio read when the screen opens, the
// phases' pictures, the monitor's copy of the target) come from the helper:
// they are all on screen and libvips never entered this process.
TEST_F(Fixture, FigurasDaSessaoSemALibvipsNoProcesso)
{
    const bool ja_mapeada = vips_mapeada();
    abrir(true);
    avancar(0.3);
    ASSERT_TRUE(tela->motor().grade_visivel());
    int com_figura = 0;
    for (QPushButton* b : celulas()) com_figura += b->icon().isNull() ? 0 : 1;
    EXPECT_EQ(com_figura, 4);
    ASSERT_NE(vista(tela).lbl_mini(), nullptr);
    EXPECT_FALSE(vista(tela).lbl_mini()->pixmap().isNull());
    // The size read when the screen opened: 245 x 165 pictures.
    EXPECT_DOUBLE_EQ(tela->tamanhos().ratio, 245.0 / 165.0);
    delete tela;
    QApplication::processEvents();
    if (!ja_mapeada) {
        EXPECT_FALSE(vips_mapeada()) << "a sessao trouxe a libvips ao processo";
    }
}

// A picture of 20000 x 20000 in the pool (small on disk) is refused from its
// header: the screen opens without waiting on its decoding and the phase
// goes on without it, as without a missing picture.
TEST_F(Fixture, FiguraGrandeDemaisNaoSeguraATelaEFicaDeFora)
{
    const auto enorme = veltramond::dados::gerenciador::PASTA_FIGURAS() / "sessao_teste" / "enorme.png";
    {
        QImage img(20'000, 20'000, QImage::Format_Mono);
        ASSERT_FALSE(img.isNull());
        img.fill(0);
        ASSERT_TRUE(img.save(QString::fromStdString(enorme.string()), "PNG"));
    }
    figs.push_back(enorme.string());
    const auto t0 = std::chrono::steady_clock::now();
    abrir(true);
    avancar(0.3);
    ASSERT_TRUE(tela->motor().grade_visivel());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
    const auto& nomes = por_dentro(tela->motor()).figuras();
    EXPECT_EQ(nomes.size(), 4u);
    EXPECT_EQ(std::find(nomes.begin(), nomes.end(), "enorme.png"), nomes.end());
    int com_figura = 0;
    for (QPushButton* b : celulas()) com_figura += b->icon().isNull() ? 0 : 1;
    EXPECT_EQ(com_figura, 4);
    delete tela;
    QApplication::processEvents();
    std::filesystem::remove(enorme);
}

// A picture helper that is alive but stuck (it beats and never answers): the
// interface thread never waits on it while the screen opens and the session
// starts; each stuck picture is given up once and not asked for again; and
// before the first grid the staff is told how many pictures cannot be shown.
TEST_F(Fixture, AjudantePresoNaoSeguraATelaEAvisaAntesDaPrimeiraGrade)
{
    namespace af = veltramond::sessao::ajudante_figuras;
    namespace ut = veltramond::telas::comum::utils;
    struct Caso {
        const char* modo;
        std::size_t largadas;
        int com_figura;
    };
    // "lento_uma_vez": only the first helper hangs (on the first picture);
    // the batch's one limit goes on it, and the pictures after it are given
    // up with it, unasked, as when every one of them hangs.
    const Caso casos[] = {{"lento", 4, 0}, {"lento_uma_vez", 4, 0}};
    // A wait on the stuck helper lasts until it is given up: the limit is
    // long enough for that to stand well apart from a turn that a busy
    // machine merely delays (over half a second seen on two loaded cores).
    constexpr int LIMITE_MS = 2000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        ::setenv("VT_FIGURAS_FALSO", c.modo, 1);
        ::setenv("VT_FIGURAS_FALSO_MARCA", (vt_teste::nova_pasta("marca") / "lento").c_str(), 1);
        af::definir_programa(VT_FIGURAS_FALSO);
        af::definir_limite(std::chrono::milliseconds(LIMITE_MS));
        af::definir_limite_silencio(std::chrono::milliseconds(LIMITE_MS / 2));
        std::vector<QString> avisos;
        bool comecada_no_aviso = true;
        ut::_responder_dialogos([&](const ut::PedidoDialogo& p) {
            avisos.push_back(p.msg);
            comecada_no_aviso = !por_dentro(tela->motor()).caminhos().empty();  // phase 0 fills it
            return std::string();
        });
        // A probe on the interface thread: the longest time between two of its turns.
        QElapsedTimer relogio;
        qint64 ultimo = 0, maior = 0;
        QTimer sonda;
        sonda.setInterval(5);
        QObject::connect(&sonda, &QTimer::timeout, [&] {
            const qint64 t = relogio.elapsed();
            maior = std::max(maior, t - ultimo);
            ultimo = t;
        });
        relogio.start();
        sonda.start();

        const auto abandonadas = [] {
            veltramond::base::log_esvaziar();
            std::ifstream in(veltramond::base::PASTA_LOG() / "veltramond.log", std::ios::binary);
            const std::string log((std::istreambuf_iterator<char>(in)), {});
            int n = 0;
            for (auto p = log.find("figura abandonada"); p != std::string::npos;
                 p = log.find("figura abandonada", p + 1))
                ++n;
            return n;
        };
        const int antes = abandonadas();
        abrir(true);  // until every picture is answered
        // One give-up per file, though the pre-test asks for each at two sizes.
        EXPECT_EQ(abandonadas() - antes, static_cast<int>(c.largadas));
        avancar(0.3);
        // Without a picture the first phase has no grid: it is passed over, as the engine does.
        ASSERT_TRUE(
            vt_teste::esperar_ate("o comeco da sessao", [&] { return !por_dentro(tela->motor()).caminhos().empty(); }));
        EXPECT_EQ(tela->motor().grade_visivel(), c.com_figura > 0);
        sonda.stop();
        EXPECT_LT(maior, LIMITE_MS / 2) << "the interface thread waited on the helper";
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_FALSE(comecada_no_aviso) << "told after the session had started";
        EXPECT_TRUE(avisos[0].contains(QString::number(c.largadas))) << avisos[0].toStdString();
        int com_figura = 0;
        for (QPushButton* b : celulas()) com_figura += b->icon().isNull() ? 0 : 1;
        EXPECT_EQ(com_figura, c.com_figura);

        // The later phases take the same pictures without asking the helper again.
        const int depois_da_abertura = abandonadas();
        relogio.restart();
        ultimo = 0;
        maior = 0;
        sonda.start();
        por_dentro(tela->motor()).iniciar_fase(1);
        por_dentro(tela->motor()).iniciar_fase(2);
        QApplication::processEvents();
        sonda.stop();
        EXPECT_LT(maior, LIMITE_MS / 2);
        // Whatever they asked the pre-loader for is answered by now or never went to the helper.
        ASSERT_TRUE(
            vt_teste::esperar_ate("o pre-carregamento parado", [&] { return tela->pre_carga().em_curso() == 0; }));
        EXPECT_EQ(abandonadas(), depois_da_abertura) << "a picture given up was asked for again";
        EXPECT_EQ(avisos.size(), 1u) << "told again at a later phase";

        ut::_responder_dialogos(nullptr);
        delete tela;
        tela = nullptr;
        QApplication::processEvents();
    }
    ::unsetenv("VT_FIGURAS_FALSO");
    ::unsetenv("VT_FIGURAS_FALSO_MARCA");
    af::definir_limite(std::chrono::milliseconds(10'000));
    af::definir_limite_silencio(std::chrono::milliseconds(1'000));
}

// Screenshots (VT_CAPTURAS) of what a stuck picture helper shows, in each
// language: the screen while the start waits for the pictures, and the
// notice to the staff. Run by hand.
TEST_F(Fixture, DISABLED_CapturasDasFigurasPresas)
{
    namespace af = veltramond::sessao::ajudante_figuras;
    namespace ut = veltramond::telas::comum::utils;
    ::setenv("VT_FIGURAS_FALSO", "lento", 1);
    af::definir_programa(VT_FIGURAS_FALSO);
    af::definir_limite(std::chrono::milliseconds(1000));
    for (const char* idioma : {"pt", "en", "es"}) {
        veltramond::base::i18n::carregar(idioma);
        app->sessao_ = Json{
            {"perfil", "participante"}, {"ambiente", "aula"}, {"experimento", experimento(figs)}, {"pre_teste", false}};
        auto t = std::make_unique<TempoSimulado>();
        tempo = t.get();
        tela = new TelaExecucao(*app, std::move(t), nullptr, fluxo);
        tela->setGeometry(0, 0, 1366, 768);
        app->resize(1366, 768);
        app->show();
        tela->show();
        avancar(0.3);  // the start is due; the pictures are not ready
        QApplication::processEvents();
        capturar(app.get(), (std::string("figuras_preparando_") + idioma + ".png").c_str());
        const QString msg = veltramond::base::i18n::tq("execucao.figuras_abandonadas", {{"n", 4}, {"total", 4}});
        std::string r;
        QDialog* d =
            ut::_construir_dialogo(app.get(), msg, QStringLiteral("!"), QStringLiteral("#e8a020"),
                                   {{QStringLiteral("OK"), "ok", QStringLiteral("#1b365d"), QStringLiteral("#2a4d7a")}},
                                   &r);
        d->show();
        QApplication::processEvents();
        capturar(d, (std::string("figuras_aviso_") + idioma + ".png").c_str());
        delete d;
        ut::_responder_dialogos([](const ut::PedidoDialogo&) { return std::string(); });
        ASSERT_TRUE(vt_teste::esperar_ate([&] { return tela->comecou(); }));
        ut::_responder_dialogos(nullptr);
        delete tela;
        tela = nullptr;
    }
    ::unsetenv("VT_FIGURAS_FALSO");
    af::definir_limite(std::chrono::milliseconds(10'000));
}

TEST_F(Fixture, SessaoComumSemPaineis)
{
    abrir(false);
    EXPECT_TRUE(vista(tela).mon().empty());
    EXPECT_EQ(vista(tela).painel_esq(), nullptr);
    EXPECT_EQ(vista(tela).vol_frame(), nullptr);  // no sounds
    avancar(0.3);
    avancar(1.0);
    capturar(app.get(), "07_sessao_participante.png");
    ASSERT_TRUE(static_cast<bool>(app->escape));
    delete tela;
    app->escape();  // a stale Escape binding reaches nothing
}

// What each cell looks like on screen through a cycle: a figure's cell,
// an empty cell, the green flash of a point and its end, the hidden grid.
// Showing and hiding leave each cell's sheet as it was (only enabling changes).
TEST_F(Fixture, CoresDasCelulasAoLongoDoCiclo)
{
    abrir(false);
    auto& m = tela->motor();
    const QColor com_figura(css("#333333")), vazia(css("#262626")), verde(css("green"));
    // The colour in the cell's padding, above its picture.
    auto cor = [&](int i) {
        auto* b = celula(i);
        return b->grab().toImage().pixelColor(b->width() / 2, 2);
    };
    auto conferir = [&](const char* quando, int verde_em) {
        for (int i = 0; i < 9; ++i) {
            const bool figura = m.grade_visivel() && m.posicoes()[static_cast<std::size_t>(i)].has_value();
            const QColor esperada = i == verde_em ? verde : figura ? com_figura : vazia;
            EXPECT_EQ(cor(i).name().toStdString(), esperada.name().toStdString()) << quando << ", cell " << i;
        }
    };
    avancar(0.3);
    ASSERT_TRUE(m.grade_visivel());
    conferir("grid shown", -1);
    const QString folha = celula(0)->styleSheet();
    const int alvo = celula_alvo();
    ASSERT_GE(alvo, 0);
    clicar_em(celula(alvo));
    ASSERT_EQ(m.pontos(), 1);
    QTest::mouseMove(app->windowHandle(), QPoint(2, 2));  // the pointer leaves the cell: no hover colour
    QApplication::processEvents();
    conferir("flash of a point", alvo);
    avancar(0.35);
    conferir("flash over", -1);
    avancar(5.0);
    ASSERT_FALSE(m.grade_visivel());
    conferir("grid hidden", -1);
    EXPECT_EQ(celula(0)->styleSheet(), folha);
    avancar(2.0);
    ASSERT_TRUE(m.grade_visivel());
    conferir("grid shown again", -1);
    EXPECT_EQ(celula(0)->styleSheet(), folha);
    delete tela;
}

// A point's flash is painted in the loop's next turn: the display it was
// earned on still showing, on its cell; the grid hidden or laid out again in
// between (a point due as a display ends), on no cell, neither now nor when
// the grid shows again.
TEST_F(Fixture, ClaraoDoPontoSoNaExibicaoEmQueFoiGanho)
{
    const QColor verde(css("green"));
    struct Caso {
        const char* entre;
        bool ocultar, exibir, verde_esperado;
    };
    for (const Caso c : {Caso{"nothing", false, false, true}, Caso{"grid hidden", true, false, false},
                         Caso{"grid hidden and shown again", true, true, false}}) {
        SCOPED_TRACE(c.entre);
        abrir(false);
        auto& m = tela->motor();
        avancar(0.3);
        ASSERT_TRUE(m.grade_visivel());
        const int alvo = celula_alvo();
        ASSERT_GE(alvo, 0);
        tela->ponto(1, alvo, std::nullopt, true);
        if (c.ocultar) tela->ocultar_celulas();
        if (c.exibir) tela->exibir_celulas(m.posicoes(), {});
        QApplication::processEvents();
        auto* b = celula(alvo);
        EXPECT_EQ(b->grab().toImage().pixelColor(b->width() / 2, 2) == verde, c.verde_esperado);
        if (c.ocultar && !c.exibir) {
            tela->exibir_celulas(m.posicoes(), {});
            QApplication::processEvents();
            EXPECT_NE(b->grab().toImage().pixelColor(b->width() / 2, 2), verde) << "shown again";
        }
        delete tela;
        tela = nullptr;
    }
}

// A press on a cell without a figure while the figures show is a click off
// the figures, once per press as the window system delivers it (the second
// press of a double click arrives as a double click); it is no empty-screen
// click, no response, and it reaches the row of its second. While the grid
// is hidden the same presses are empty-screen clicks.
TEST_F(Fixture, PressaoEmCelulaVaziaDuranteAExibicao)
{
    abrir(false);
    auto& m = tela->motor();
    avancar(1.3);
    ASSERT_TRUE(m.grade_visivel());
    int vazia = -1;
    for (std::size_t i = 0; i < m.posicoes().size(); ++i)
        if (!m.posicoes()[i]) vazia = static_cast<int>(i);
    ASSERT_GE(vazia, 0);
    QPushButton* b = celula(vazia);
    ASSERT_FALSE(b->isEnabled());
    ASSERT_EQ(app->childAt(b->mapTo(app.get(), b->rect().center())), b);
    clicar_em(b);
    EXPECT_EQ(m.cliques_vazia_exibicao(), 1);
    QTest::mouseDClick(app->windowHandle(), Qt::LeftButton, {}, b->mapTo(app.get(), b->rect().center()));
    EXPECT_EQ(m.cliques_vazia_exibicao(), 3);
    EXPECT_EQ(m.cliques_vazia(), 0);
    EXPECT_EQ(m.pontos(), 0);
    long long respostas = 0;
    for (const auto& [n, c] : m.cliques_fig()) respostas += c;
    EXPECT_EQ(respostas, 0);
    avancar(1.0);  // second 2 written: it carries the three
    ASSERT_EQ(m.linhas_p1().size(), 2u);
    EXPECT_EQ(m.linhas_p1()[1][19], 3);
    avancar(3.0);
    ASSERT_FALSE(m.grade_visivel());
    clicar_em(b);
    QTest::mouseDClick(app->windowHandle(), Qt::LeftButton, {}, b->mapTo(app.get(), b->rect().center()));
    EXPECT_EQ(m.cliques_vazia(), 3);
    EXPECT_EQ(m.cliques_vazia_exibicao(), 3);
    delete tela;
}

// A press made while the interface thread is held reaches the screen only
// when the hold is over, after the display's end (at 5 s of grid, then an
// empty screen) fell due: it counts for the figure its cell showed at the
// instant its input event carries, and the display ends after it. Made
// before the display's end, or after it on the frozen screen that still
// showed the figure: the figure's, in the row of second 5 (the end's own
// instant, for the latter), never the empty screen's.
TEST_F(Fixture, PressaoDuranteUmaEsperaContaParaAFiguraDoSeuInstante)
{
    struct Caso {
        const char* nome;
        int depois_do_movimento_ms;  // the press's stamp after the pointer's move at grid time 4.4
    };
    for (const Caso& caso : {Caso{"before the display's end (grid time 4.9)", 499},
                             Caso{"after it, on the frozen screen (grid time 5.3)", 899}}) {
        SCOPED_TRACE(caso.nome);
        abrir(false);
        auto& m = tela->motor();
        avancar(0.3);
        ASSERT_TRUE(m.grade_visivel());
        avancar(4.4);  // grid time 4.4
        const int alvo = celula_alvo();
        ASSERT_GE(alvo, 0);
        QPushButton* b = vista(tela).btns()[static_cast<std::size_t>(alvo)];
        // The pointer moves onto the grid: its event, stamped now, arrives at once.
        QTest::mouseMove(app->windowHandle(), b->mapTo(app.get(), b->rect().topLeft()));
        const int movimento = QTest::lastMouseTimestamp;
        tempo->bloquear(1.5);  // held to grid time 5.9
        // The press and release, stamped during the hold, come now.
        QTest::lastMouseTimestamp = movimento + caso.depois_do_movimento_ms;
        clicar_em(b);
        EXPECT_EQ(m.cliques_de(*m.alvo()), 1);
        EXPECT_EQ(m.pontos(), 1);
        EXPECT_EQ(m.cliques_vazia(), 0);
        EXPECT_EQ(m.cliques_vazia_exibicao(), 0);
        avancar(0.0);
        ASSERT_FALSE(m.grade_visivel());  // the overdue end came after the press
        ASSERT_EQ(m.linhas_p1().size(), 5u);
        std::size_t coluna = 2;
        while (m.cliques_fig()[coluna - 2].first != *m.alvo()) ++coluna;
        EXPECT_EQ(m.linhas_p1()[3][coluna], 0);
        EXPECT_EQ(m.linhas_p1()[4][coluna], 1);  // the row of second 5
        EXPECT_EQ(m.linhas_p1()[4][11], 1);
        delete tela;
        tela = nullptr;
    }
}

// Escape during the session asks whether to end it: Continue goes back to
// the session as it was, End ends it.
TEST_F(Fixture, EscapePerguntaEOBotaoPremidoDecide)
{
    abrir(false);
    auto& m = tela->motor();
    avancar(0.3);
    ASSERT_TRUE(m.grade_visivel());
    auto pergunta = [] { return vt_teste::janela_exposta<QDialog>("dlg_esc"); };
    app->pressionar_escape();
    QDialog* dlg = pergunta();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(vt_teste::premir(dlg, "btn_nao"));
    ASSERT_TRUE(vt_teste::esperar_ate("the question gone", [&] { return !dlg->isVisible(); }));
    EXPECT_FALSE(m.encerrado());
    app->pressionar_escape();
    dlg = pergunta();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(vt_teste::premir(dlg, "btn_sim"));
    EXPECT_TRUE(m.encerrado());
    EXPECT_FALSE(m.concluido());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    QApplication::processEvents();
    delete tela;
    tela = nullptr;
}

TEST_F(Fixture, VolumeDoAlunoEFimQueDestroiATela)
{
    Json exp = experimento(figs);
    exp["fases"][0]["reforco_condicionado"]["som"] = true;
    exp["fases"][0]["reforco_condicionado"]["sons"] = {1, 4};
    abrir_com(Json{{"perfil", "aluno"}, {"experimento", exp}});
    auto* mais = volume("btn_vol_mais");
    auto* menos = volume("btn_vol_menos");
    ASSERT_TRUE(mais && menos);
    EXPECT_EQ(tela->motor().volume(), 50);
    EXPECT_TRUE(menos->isEnabled());
    EXPECT_TRUE(mais->isEnabled());
    capturar(app.get(), "09_volume.png");
    clicar_em(mais);  // a click on the control is no empty-screen click
    clicar_em(mais);
    EXPECT_EQ(tela->motor().volume(), 100);
    EXPECT_FALSE(mais->isEnabled());
    for (int i = 0; i < 4; ++i) clicar_em(menos);
    EXPECT_EQ(tela->motor().volume(), 25);
    EXPECT_FALSE(menos->isEnabled());
    EXPECT_EQ(tela->motor().cliques_vazia(), 0);
    // The shell destroys the screen when the ending navigates: from inside the engine's own callback chain.
    QPointer<TelaExecucao> vivo(tela);
    por_dentro(tela->motor()).fases() = Json::array();
    tela->motor().iniciar_experimento();    // no phases: the session ends at once
    ASSERT_EQ(app->navegacoes.size(), 0u);  // navigation waits until the engine's call returns
    QApplication::processEvents();
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "encerramento");
    tela->deleteLater();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
    ASSERT_TRUE(static_cast<bool>(app->escape));
    app->escape();
}

// The session's pictures leave with the screen: nothing of Qt's (the pixmap
// cache through which a button draws its picture) keeps them for later.
TEST_F(Fixture, FigurasSaemComATela)
{
    abrir(false);
    avancar(0.3);
    ASSERT_TRUE(tela->motor().grade_visivel());
    (void)app->grab();  // every cell drawn with its picture
    std::vector<QPixmap> copias;
    for (QPushButton* b : celulas())
        if (!b->icon().isNull()) copias.push_back(b->icon().pixmap(b->iconSize()));
    ASSERT_FALSE(copias.empty());
    delete tela;
    QApplication::processEvents();
    for (const auto& p : copias) EXPECT_TRUE(p.isDetached()) << "a picture of the session outlived its screen";
}

// A window smaller than the screen (restored from maximised): the grid is
// laid out in the window it has. No two cells overlap, every cell is inside
// the window and below the points line, and the volume control covers none;
// where the screen's sizes fit, the cells keep them.
TEST_F(Fixture, GradeCabeNaJanelaQueTem)
{
    Json exp = experimento(figs);
    exp["fases"][0]["reforco_condicionado"]["som"] = true;
    exp["fases"][0]["reforco_condicionado"]["sons"] = {1, 4};
    struct Caso {
        int sw, sh, w, h;
        bool pre_teste;
    };
    for (const Caso& c :
         {Caso{1920, 1080, 900, 600, false}, Caso{1920, 1080, 1280, 720, false}, Caso{1920, 1080, 700, 900, false},
          Caso{1366, 768, 900, 600, true}, Caso{1920, 1080, 1920, 1080, false}, Caso{1366, 768, 1366, 768, false},
          Caso{1366, 768, 1366, 768, true}}) {
        const std::string onde = std::to_string(c.w) + "x" + std::to_string(c.h) + " on " + std::to_string(c.sw) +
                                 (c.pre_teste ? " pre-test" : "");
        SCOPED_TRACE(onde);
        app->sw_ = c.sw;
        app->sh_ = c.sh;
        app->resize(c.w, c.h);
        abrir_com(Json{{"perfil", "aluno"}, {"experimento", exp}, {"pre_teste", c.pre_teste}}, c.w, c.h);
        ASSERT_NE(vista(tela).vol_frame(), nullptr);
        std::vector<QRect> celulas;
        for (QPushButton* b : Fixture::celulas()) celulas.emplace_back(b->mapTo(tela, QPoint(0, 0)), b->size());
        const QRect vol = vista(tela).vol_frame()->geometry();
        const QRect pontos(tela->lbl_pontos->mapTo(tela, QPoint(0, 0)), tela->lbl_pontos->size());
        for (std::size_t i = 0; i < celulas.size(); ++i) {
            EXPECT_TRUE(tela->rect().contains(celulas[i])) << "cell " << i << " leaves the window";
            EXPECT_FALSE(celulas[i].intersects(vol)) << "the volume control covers cell " << i;
            EXPECT_GE(celulas[i].top(), pontos.bottom()) << "cell " << i << " reaches the points line";
            for (std::size_t j = i + 1; j < celulas.size(); ++j)
                EXPECT_FALSE(celulas[i].intersects(celulas[j])) << "cells " << i << " and " << j << " overlap";
        }
        const auto& tam = tela->tamanhos();
        if (c.w == c.sw && c.h == c.sh) {
            EXPECT_EQ(celula(0)->size(), QSize(tam.fig_w + 2 * tam.cell_pad, tam.fig_h + 2 * tam.cell_pad))
                << "the full screen lost the screen's sizes";
        }
        capturar(app.get(),
                 ("grade_" + std::to_string(c.w) + "x" + std::to_string(c.h) + (c.pre_teste ? "_pre" : "") + ".png")
                     .c_str());
        delete tela;
        tela = nullptr;
    }
    app->resize(1920, 1080);
    app->sw_ = 1920;
    app->sh_ = 1080;
}

// One press per intent on the between-phases Continue: the presses of a
// double click that lands as the text comes up (the click on the target
// that ends the phase, or a click just as its time runs out) are not taken
// as Continue, so the text is not skipped; a press after the double-click
// interval continues. On the hand-driven clock the button's guard reads,
// whichever way the phase ends.
TEST_F(Fixture, CliqueDuploQueEncerraAFaseNaoPulaOTextoEntreFases)
{
    veltramond::telas::comum::utils::RelogioManual relogio;
    const int intervalo = QApplication::doubleClickInterval();
    struct Caso {
        const char* nome;
        Json fim;  // what ends the first phase
        bool pelo_clique;
    };
    for (const Caso& c : {Caso{"by its criterion, on the click", {{"criterio_reforcos", "1"}}, true},
                          Caso{"by its time", {{"criterio_tempo_min", "1"}}, false}}) {
        SCOPED_TRACE(c.nome);
        Json exp = experimento(figs);
        Json f1 = exp["fases"][0];
        f1.erase("criterio_reforcos");
        f1.update(c.fim);
        f1["tipo_entre_fases"] = "S\u00f3 texto";
        f1["texto_entre_fases"] = "Descanse um pouco.";
        exp["fases"] = Json::array({f1, exp["fases"][2]});
        abrir_com(Json{{"perfil", "participante"},
                       {"ambiente", "aula"},
                       {"experimento", exp},
                       {"pre_teste", false},
                       {"pre_teste_origem", "selecao"}});
        auto& m = tela->motor();
        avancar(1.8);
        ASSERT_TRUE(m.grade_visivel());
        if (c.pelo_clique) {
            ASSERT_GE(celula_alvo(), 0);
            clicar_em(celula_do_alvo());
        }
        for (int i = 0; i < 1500 && !continuar_fase(); ++i) avancar(0.05);
        ASSERT_TRUE(continuar_fase()) << "no text between phases";
        // The rest of the double click, on Continue where it now stands.
        QTest::mouseDClick(tela->window()->windowHandle(), Qt::LeftButton, {},
                           continuar_fase()->mapTo(tela->window(), continuar_fase()->rect().center()));
        QApplication::processEvents();
        EXPECT_TRUE(vista(tela).overlay()) << "the double click skipped the text between phases";
        EXPECT_EQ(m.fase_idx(), 0);
        relogio.avancar(intervalo);
        ASSERT_TRUE(vista(tela).overlay() && continuar_fase());
        clicar_em(continuar_fase());
        QApplication::processEvents();
        EXPECT_FALSE(vista(tela).overlay()) << "a press after the interval did not continue";
        avancar(0.5);
        EXPECT_EQ(m.fase_idx(), 1);
        delete tela;
        tela = nullptr;
    }
}
