// The Experiments screen offscreen, with the store seeded in the test's home:
// cards in order, the trash round trip, Back, the card list's drawing rules.
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QDialog>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLayout>
#include <QPen>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "_base.h"
#include "arranque_servicos.h"
#include "dados/config_store.h"
#include "dados/gerenciador.h"
#include "telas/i18n.h"
#include "telas/experimentos/tela_experimentos.h"
#include "veltramond_app.h"

namespace fs = std::filesystem;
namespace te = veltramond::telas;
namespace ex = veltramond::telas::experimentos;
namespace ger = veltramond::dados::gerenciador;
using veltramond::telas::i18n::t;
using J = nlohmann::ordered_json;

namespace {

class TelaExp : public ::testing::Test {
protected:
    static inline veltramond::VeltramondApp* app = nullptr;

    static void SetUpTestSuite() {
        veltramond::arranque::servicos::_modo_teste(true);
        veltramond::dados::config_store::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
        app = new veltramond::VeltramondApp();
        ASSERT_TRUE(vt_app_teste::esperar_ate([] { return app->_arranque.pronto.load() && app->_splash_viva() == nullptr; }));
    }
    static void TearDownTestSuite() { veltramond::arranque::servicos::_modo_teste(false); }

    void SetUp() override {
        te::i18n::carregar("pt");
        for (const char* amb : {"aula", "pesquisa"}) {
            for (const auto& e : ger::listar(amb)) ger::excluir(amb, e["id"]);
            for (const auto& e : ger::listar_lixeira(amb)) ger::excluir_permanente(amb, e["id"]);
        }
        tam_antes_ = {app->_sw, app->_sh};
        app->_sw = 1920;
        app->_sh = 1080;
        app->sessao["perfil"] = "professor";
        app->sessao["ambiente"] = "aula";
        app->sessao["eh_responsavel"] = false;
    }
    void TearDown() override {
        delete tela_.data();
        app->_sw = tam_antes_.first;
        app->_sh = tam_antes_.second;
    }

    J semear(const std::string& amb, const std::string& nome, const std::string& exibido = "") {
        J e = ger::criar(amb, nome);
        if (!exibido.empty()) {
            e["nome_exibido"] = exibido;
            ger::salvar(amb, e);
        }
        return e;
    }
    te::TelaExperimentos* abrir(int w = 1920, int h = 1080) {
        app->_sw = w;
        app->_sh = h;
        tela_ = new te::TelaExperimentos(app);
        tela_->resize(w, h);
        tela_->show();
        if (tela_->layout()) tela_->layout()->activate();
        vt_app_teste::esperar_ate([this] { return tela_->_lista->_vista()->viewport()->width() > 10; }, 5);
        vt_app_teste::esperar_ate([] { return false; }, 0.1);
        return tela_;
    }
    // The n-th canvas text item that reads `texto`.
    QGraphicsItem* item_texto(const std::string& texto, int n = 0) {
        std::vector<QGraphicsSimpleTextItem*> achados;
        for (QGraphicsItem* it : tela_->_lista->_cv()->items(Qt::AscendingOrder))
            if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(it); s && s->text() == QString::fromStdString(texto))
                achados.push_back(s);
        std::sort(achados.begin(), achados.end(), [](auto* a, auto* b) { return a->scenePos().y() < b->scenePos().y(); });
        return n < static_cast<int>(achados.size()) ? achados[static_cast<size_t>(n)] : nullptr;
    }
    void clicar(QGraphicsItem* item) {
        ASSERT_NE(item, nullptr);
        auto* lista = tela_->_lista;
        lista->_ao_clicar(lista->_vista()->mapFromScene(item->sceneBoundingRect().center()));
        vt_app_teste::esperar_ate([] { return false; }, 0.02);
    }
    static void capturar(QWidget* w, const char* nome) {
        const fs::path pasta = fs::path(veltramond::base::PASTA_APP()) / ".." / "capturas";
        fs::create_directories(pasta);
        QApplication::processEvents();
        w->grab().save(QString::fromStdString((pasta / nome).string()));
    }

    QPointer<te::TelaExperimentos> tela_;
    std::pair<int, int> tam_antes_;
};

}  // namespace

TEST_F(TelaExp, CardsOrdenadosENumeradosComBarraDoPerfil)
{
    semear("aula", "x1", "beta");
    semear("aula", "gamma");
    semear("aula", "x3", "Alpha");
    semear("pesquisa", "so_pesquisa");
    auto* tela = abrir();
    EXPECT_EQ(tela->lbl_titulo->text(), QString::fromStdString(t("experimentos.titulo_aula")));
    const auto& specs = tela->_lista->specs();
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_EQ(specs[0].titulo, "Alpha  \u2014  x3");
    EXPECT_EQ(specs[1].titulo, "beta  \u2014  x1");
    EXPECT_EQ(specs[2].titulo, "gamma");
    EXPECT_EQ(specs[2].numero, 3);
    EXPECT_EQ(tela->_ids_render.size(), 3u);
    EXPECT_TRUE(tela->_render_feito);
    EXPECT_NE(tela->_btn_cfg, nullptr);
    EXPECT_EQ(tela->_btn_mini, nullptr);
    EXPECT_EQ(tela->_btn_pendencias, nullptr);
    EXPECT_FALSE(tela->_btn_limpar_lixeira->isVisible());
    ASSERT_NE(item_texto("1."), nullptr);
    capturar(tela, "experimentos_1920.png");

    // Summary toggle expands the card and survives a trip through the trash.
    clicar(item_texto("\u25BC " + t("experimentos.resumo"), 0));
    ASSERT_TRUE(tela->_lista->specs()[0].fases.has_value());
    tela->_toggle_lixeira();
    tela->_toggle_lixeira();
    EXPECT_TRUE(tela->_lista->specs()[0].fases.has_value());
    capturar(tela, "experimentos_1920_resumo.png");
}

TEST_F(TelaExp, PesquisadorTemMiniEPesquisaMudaTitulo)
{
    app->sessao["perfil"] = "pesquisador";
    app->sessao["ambiente"] = "pesquisa";
    app->sessao["eh_responsavel"] = true;
    semear("pesquisa", "p1");
    auto* tela = abrir(1366, 768);
    EXPECT_EQ(tela->_btn_cfg, nullptr);
    ASSERT_NE(tela->_btn_mini, nullptr);
    ASSERT_NE(tela->_btn_pendencias, nullptr);
    EXPECT_EQ(tela->lbl_titulo->text(), QString::fromStdString(t("experimentos.titulo_pesquisa")));
    EXPECT_EQ(tela->_lista->specs()[0].botoes.size(), 10u);
    EXPECT_EQ(tela->_btn_h, 36);
    capturar(tela, "experimentos_1366.png");
}

TEST_F(TelaExp, LixeiraIdaEVoltaRelataCadaPasso)
{
    const J a = semear("aula", "a");
    const J b = semear("aula", "b");
    auto* tela = abrir();
    clicar(item_texto(t("experimentos.excluir"), 0));
    EXPECT_EQ(ger::listar("aula").size(), 1u);
    EXPECT_EQ(tela->_lista->specs().size(), 1u);
    ger::excluir("aula", b["id"]);

    tela->_toggle_lixeira();
    EXPECT_EQ(tela->lbl_titulo->text(), QString::fromStdString(t("experimentos.lixeira_aula")));
    EXPECT_FALSE(tela->btn_lixeira->isVisible());
    EXPECT_TRUE(tela->_btn_limpar_lixeira->isVisible());
    ASSERT_EQ(tela->_lista->specs().size(), 2u);
    EXPECT_EQ(tela->_lista->specs()[0].numero, 0);
    capturar(tela, "experimentos_lixeira.png");

    clicar(item_texto(t("experimentos.restaurar"), 0));
    EXPECT_EQ(ger::listar("aula").size(), 1u);
    EXPECT_TRUE(tela->_modo_lixeira);

    // Empty trash asks first; Delete all removes what is there now.
    tela->_confirmar_limpar_lixeira();
    ASSERT_TRUE(tela->_dlg_limpar);
    tela->_dlg_limpar->findChild<QPushButton*>(QStringLiteral("excluir_tudo"))->click();
    vt_app_teste::esperar_ate([] { return false; }, 0.05);
    EXPECT_TRUE(ger::listar_lixeira("aula").empty());
    EXPECT_TRUE(tela->_modo_lixeira);
    EXPECT_FALSE(tela->_btn_limpar_lixeira->isVisible());
    ASSERT_NE(item_texto(t("experimentos.lixeira_vazia")), nullptr);

    // Nothing to confirm on an empty trash.
    tela->_confirmar_limpar_lixeira();
    EXPECT_FALSE(tela->_dlg_limpar);

    // Back leaves the trash first, then the screen.
    tela->_voltar();
    EXPECT_FALSE(tela->_modo_lixeira);
    EXPECT_TRUE(tela->btn_lixeira->isVisible());
    tela->_voltar();
    EXPECT_EQ(app->_tela_atual, "perfil");
}

TEST_F(TelaExp, TesteGravaSessaoEVaiParaInstrucoes)
{
    semear("aula", "t1");
    auto* tela = abrir();
    std::vector<std::string> rotas;
    veltramond::VeltramondApp::_antes_de_construir_para_testes = [&rotas](const std::string& n) { rotas.push_back(n); };
    clicar(item_texto(t("experimentos.testar"), 0));
    veltramond::VeltramondApp::_antes_de_construir_para_testes = nullptr;
    ASSERT_FALSE(rotas.empty());
    EXPECT_EQ(rotas.front(), "instrucoes");
    EXPECT_EQ(app->sessao["experimento"]["nome"], "t1");
    EXPECT_EQ(app->sessao["pre_teste"], true);
    EXPECT_EQ(app->sessao["pre_teste_origem"], "experimentos");
    (void)tela;
}

TEST_F(TelaExp, ListaColunasAtualizacaoNoLugarEDestaque)
{
    auto* tela = abrir();
    auto* lista = tela->_lista;
    std::vector<std::string> cliques;
    auto botao = [&](const std::string& texto, const std::string& chave = "") {
        return ex::BotaoCard{chave, texto, "gray30", "gray20", "", [&cliques, texto] { cliques.push_back(texto); }};
    };
    ex::SpecCard c1;
    c1.exp_id = "e1";
    c1.titulo = "Um";
    c1.resumo = "r";
    c1.botoes = {botao("A"), botao("muito mais largo que os outros", "disp")};
    ex::SpecCard c2 = c1;
    c2.exp_id = "e2";
    c2.numero = 2;
    c2.botoes = {botao("linha 1\nlinha 2")};
    lista->repopular({c1, c2});

    // Columns line up across cards when the row fits.
    auto larg = [&](const std::string& id, const std::string& chave) {
        return lista->botoes().at({id, chave})->rect->sceneBoundingRect().width();
    };
    QGraphicsItem* a1 = item_texto("A");
    ASSERT_NE(a1, nullptr);
    EXPECT_GT(larg("e1", "disp"), lista->largura_botao_min());
    // Two-line buttons make only that card's row taller.
    ASSERT_EQ(lista->faixas().size(), 2u);
    const int h1 = lista->faixas()[0].base - lista->faixas()[0].topo;
    const int h2 = lista->faixas()[1].base - lista->faixas()[1].topo;
    EXPECT_GE(h2, h1);

    // In-place update: new callback, new fill, nothing redrawn.
    const auto antes = lista->botoes().at({"e1", "disp"});
    EXPECT_TRUE(lista->atualizar_botao("e1", "disp", std::string("novo"), std::string("#2E7D32"), std::nullopt,
                                       [&cliques] { cliques.push_back("novo cb"); }));
    EXPECT_EQ(lista->botoes().at({"e1", "disp"}), antes);
    EXPECT_EQ(antes->rect->brush().color(), QColor(QStringLiteral("#2E7D32")));
    clicar(antes->txt);
    EXPECT_EQ(cliques.back(), "novo cb");
    EXPECT_FALSE(lista->atualizar_botao("e2", "disp"));

    // Hover outlines the card under the pointer; a gap resets it.
    const auto& f0 = lista->faixas()[0];
    lista->_ao_mover(lista->_vista()->mapFromScene(QPointF(30, (f0.topo + f0.base) / 2.0)));
    EXPECT_EQ(lista->hover_card(), f0.card);
    EXPECT_EQ(f0.card->pen().color(), QColor(0x66, 0x66, 0x66));
    lista->_ao_mover(lista->_vista()->mapFromScene(QPointF(30, f0.base + 5)));
    EXPECT_EQ(lista->hover_card(), nullptr);
    EXPECT_EQ(f0.card->pen().color(), QColor(0x38, 0x38, 0x38));

    // Empty list with and without a text.
    lista->repopular({}, "");
    EXPECT_TRUE(lista->_cv()->items().isEmpty());
    lista->repopular({}, "nada aqui");
    EXPECT_NE(item_texto("nada aqui"), nullptr);
}

TEST_F(TelaExp, ExperimentosNovosDesdeAUltimaVisita)
{
    const fs::path arq = veltramond::base::PASTA_LOCAL() / "exp_conhecidos_aula.json";
    std::error_code ec;
    fs::remove(arq, ec);
    // Created here in this run: never news, even on a first visit.
    semear("aula", "criado_aqui");
    // One that arrived from elsewhere (a copy is not made by `criar`).
    const J copia = ger::duplicar(ger::listar("aula")[0], "aula");
    auto* tela = abrir();
    EXPECT_EQ(tela->_n_novos_construcao, 1);
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return tela->_banner_sync->isVisible(); }, 5));
    EXPECT_EQ(tela->_lbl_sync->text(),
              QString::fromStdString(t("experimentos.sync_banner_recebido",
                                       {{"lista", t("experimentos.sync_novo_singular", {{"n", "1"}})}})));
    EXPECT_EQ(te::TelaExperimentos::_carregar_ids_conhecidos("aula"), tela->_ids_render);
    delete tela_.data();

    // Next visit: nothing new; a malformed file counts as no file.
    EXPECT_EQ(abrir()->_n_novos_construcao, 0);
    delete tela_.data();
    {
        std::ofstream(arq) << "{nao json";
    }
    EXPECT_TRUE(te::TelaExperimentos::_carregar_ids_conhecidos("aula").empty());
    EXPECT_EQ(abrir()->_n_novos_construcao, 1);
    EXPECT_EQ(vt_app_teste::ler_arquivo(arq).front(), '[');
    (void)copia;
}
