#pragma once
// The Experiments screen tests' fixture: one window for the suite (the real
// one, or the stand-in for tests of the screen alone: see janela_real.h and
// janela_falsa.h), the store emptied before each test, a screen opened at a
// chosen size.
#include <cstdio>
#include <filesystem>
#include <atomic>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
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
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/texto_cabe.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/utils.h"
#include "telas/experimentos/tooltip.h"
#include <QMouseEvent>
#include <QShortcut>
#include "base/_base.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "rede/manuais.h"
#include "base/i18n.h"
#include "telas/experimentos/tela_experimentos.h"
#include "experimentos_tela/tela_experimentos_teste.h"
#include "suporte/como_pessoa.h"

namespace fs = std::filesystem;
namespace te = veltramond::telas::experimentos;
namespace ex = veltramond::telas::experimentos;
namespace ger = veltramond::dados::gerenciador;
using veltramond::base::i18n::t;
using J = nlohmann::ordered_json;

namespace vt_exp_teste {

// `Janela` opens and closes the suite's window and reads and sets its size
// and its current screen.
template <class Janela>
class TelaExpEm : public ::testing::Test {
protected:
    using App = typename Janela::App;
    static inline App* app = nullptr;

    static void SetUpTestSuite()
    {
        app = Janela::abrir();
        ASSERT_TRUE(app);
    }
    static void TearDownTestSuite()
    {
        Janela::fechar(app);
        app = nullptr;
    }
    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        for (const char* amb : {"aula", "pesquisa"}) {
            for (const auto& e : ger::listar(amb)) ger::excluir(amb, e["id"]);
            for (const auto& e : ger::listar_lixeira(amb)) ger::excluir_permanente(amb, e["id"]);
        }
        tam_antes_ = Janela::tamanho(app);
        Janela::redimensionar(app, 1920, 1080);
        app->sessao()["perfil"] = "professor";
        app->sessao()["ambiente"] = "aula";
        app->sessao()["eh_responsavel"] = false;
        rota_antes_ = Janela::rota(app);
    }
    void TearDown() override
    {
        delete tela_.data();
        // The window is the whole suite's: a test that took it down a road
        // (a test session's instructions) brings it back, and a dialog it
        // left open goes, so that neither comes over the next test.
        for (const char* chave : {"experimento", "pre_teste", "pre_teste_origem"}) app->sessao().erase(chave);
        if (Janela::rota(app) != rota_antes_) app->navegar(rota_antes_);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != static_cast<QWidget*>(app) && qobject_cast<QDialog*>(w) && w->isVisible()) {
                w->hide();
                w->deleteLater();
            }
        vt_app_teste::esvaziar_fila();
        Janela::redimensionar(app, tam_antes_.first, tam_antes_.second);
    }

    J semear(const std::string& amb, const std::string& nome, const std::string& exibido = "")
    {
        J e = ger::criar(amb, nome);
        if (!exibido.empty()) {
            e["nome_exibido"] = exibido;
            ger::salvar(amb, e);
        }
        return e;
    }
    te::TelaExperimentos* abrir(int w = 1920, int h = 1080)
    {
        Janela::redimensionar(app, w, h);
        tela_ = new te::TelaExperimentos(app);
        tela_->resize(w, h);
        tela_->show();
        EXPECT_TRUE(vt_teste::mostrar(tela_->window()));
        if (tela_->layout()) tela_->layout()->activate();
        // The opening's own bookkeeping (the known experiments) ends on a
        // worker, after the list is drawn.
        vt_app_teste::esperar_ate(
            [this] {
                return tela_->lista()->_vista()->viewport()->width() > 10 && !tela_->lista_carregando() &&
                       tela_->abertura_concluida();
            },
            std::chrono::seconds(5));
        // What is new since the last visit is announced half a second later,
        // in a banner above the list: waited for, so that the list's place
        // no longer moves under the test.
        if (ver(tela_).n_novos_construcao() > 0)
            vt_app_teste::esperar_ate(
                [this] { return tela_->findChild<QFrame*>(QStringLiteral("banner_sync"))->isVisible(); },
                std::chrono::seconds(5));
        vt_app_teste::esvaziar_fila();
        veltramond::telas::comum::aguardar_trabalhos(std::chrono::seconds(5));
        vt_app_teste::esvaziar_fila();
        return tela_;
    }
    // The n-th canvas text item that reads `texto`.
    QGraphicsItem* item_texto(const std::string& texto, int n = 0)
    {
        std::vector<QGraphicsSimpleTextItem*> achados;
        for (QGraphicsItem* it : tela_->lista()->_cv()->items(Qt::AscendingOrder))
            if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(it); s && s->text() == QString::fromStdString(texto))
                achados.push_back(s);
        std::sort(achados.begin(), achados.end(),
                  [](auto* a, auto* b) { return a->scenePos().y() < b->scenePos().y(); });
        return n < static_cast<int>(achados.size()) ? achados[static_cast<size_t>(n)] : nullptr;
    }
    // A click on what the list draws of `item`, on the shown canvas.
    void clicar(QGraphicsItem* item)
    {
        ASSERT_NE(item, nullptr);
        auto* vista = tela_->lista()->_vista();
        vista->ensureVisible(item->sceneBoundingRect(), 0, 0);
        ASSERT_TRUE(vt_teste::premir_item(vista, item));
        vt_app_teste::esvaziar_fila();
    }
    // A button of the screen, or of the dialog or menu `raiz`, pressed by its name.
    void premir(const char* nome, const QObject* raiz = nullptr)
    {
        ASSERT_TRUE(vt_teste::premir(raiz ? raiz : tela_.data(), nome));
        vt_app_teste::esvaziar_fila();
    }
    static void capturar(QWidget* w, const char* nome)
    {
        const fs::path pasta = fs::path(veltramond::base::PASTA_APP()) / ".." / "capturas";
        fs::create_directories(pasta);
        QApplication::processEvents();
        w->grab().save(QString::fromStdString((pasta / nome).string()));
    }

    QPointer<te::TelaExperimentos> tela_;
    std::pair<int, int> tam_antes_;
    std::string rota_antes_;
};

}  // namespace vt_exp_teste
