#pragma once
// The editor screen offscreen in the stand-in window, shared by the editor's
// screen tests: a window of its own for each test that holds the screen as
// the main window does, a clean store and three pictures before each test,
// dialogs answered and recorded.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/_base.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "telas/editor/tela_editor.h"
#include "editor_fases/fases_teste.h"
#include "galerias/galerias_teste.h"
#include "tela_editor_teste.h"
#include "fases/registro.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "suporte/app_telas_falso.h"

namespace vt_editor_teste {

namespace fs = std::filesystem;
namespace ed = veltramond::telas::editor;
namespace ger = veltramond::dados::gerenciador;
namespace ut = veltramond::telas::comum::utils;
using veltramond::base::i18n::t;
using J = nlohmann::ordered_json;

// The stand-in window holding the screen in view as the main window does:
// in a layout without margins that fills it. Navigating to "editor" builds
// a new editor screen; any navigation first takes the one in view away, and
// the screen goes once the event loop turns.
class JanelaDoEditor : public vt_teste::AppTelasFalso {
public:
    JanelaDoEditor()
    {
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
    }
    void navegar(const std::string& nome, const Json& kwargs = Json::object()) override
    {
        AppTelasFalso::navegar(nome, kwargs);
        if (tela_) {
            layout()->removeWidget(tela_);
            tela_->hide();
            tela_->deleteLater();
        }
        tela_ = nullptr;
        if (nome != "editor") return;
        tela_ = new ed::TelaEditor(this, kwargs);
        layout()->addWidget(tela_);
        tela_->show();
    }
    QWidget* frame_atual() const override { return tela_.data(); }

private:
    QPointer<ed::TelaEditor> tela_;
};

class TelaEd : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new JanelaDoEditor;
        app->show();
        veltramond::base::i18n::carregar("pt");
        for (const char* amb : {"aula", "pesquisa"}) {
            for (const auto& e : ger::listar(amb)) ger::excluir(amb, e["id"]);
            for (const auto& e : ger::listar_lixeira(amb)) ger::excluir_permanente(amb, e["id"]);
        }
        app->sessao()["perfil"] = "professor";
        app->sessao()["ambiente"] = "aula";
        app->sessao()["eh_responsavel"] = false;
        app->sessao().erase("pre_teste");
        app->sessao().erase("pre_teste_origem");
        dialogos_.clear();
        ut::_responder_dialogos([this](const ut::PedidoDialogo& p) {
            dialogos_.push_back(p.msg.toStdString());
            return std::string();
        });
        fs::create_directories(ger::PASTA_FIGURAS());
        for (const char* nome : {"a.png", "b.png", "c.png"}) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::darkCyan);
            img.save(QString::fromStdString((ger::PASTA_FIGURAS() / nome).string()));
        }
    }
    void TearDown() override
    {
        ut::_responder_dialogos(nullptr);
        app->navegar("perfil");
        vt_app_teste::esvaziar_fila();
        delete app;
        app = nullptr;
    }

public:
    static std::string fig(const char* nome) { return (ger::PASTA_FIGURAS() / nome).string(); }

    // A phase record as the form writes it.
    static J fase(const std::string& esquema, J params, std::vector<std::string> figs)
    {
        veltramond::fases::CamposFase c;
        c.esquema = esquema;
        c.params = std::move(params);
        for (std::size_t i = 0; i < figs.size(); ++i) c.posicoes[i] = figs[i];
        c.criterio_reforcos = esquema == "EXT" ? "" : "10";
        c.sem_criterio_reforcos = esquema == "EXT";
        c.pasta_figuras = ger::PASTA_FIGURAS().string();
        J r = veltramond::fases::montar_registro(c);
        r["reforco_condicionado"] = {{"espiral", true}, {"som", true}, {"sons", {8, 1}}, {"brilho", false}, {"mais1", true}};
        return r;
    }

protected:
    ed::TelaEditor* abrir(const J& exp = nullptr, int w = 1920, int h = 1080)
    {
        app->sw_ = w;
        app->sh_ = h;
        app->resize(w, h);
        app->navegar("editor", {{"experimento", exp}});
        auto* tela = qobject_cast<ed::TelaEditor*>(app->frame_atual());
        EXPECT_NE(tela, nullptr);
        if (!tela) return nullptr;
        tela->resize(w, h);
        EXPECT_TRUE(vt_app_teste::esperar_ate(
            [tela] { return ver(tela).overlay_carga().isNull() && !ver(tela).fase_em_montagem(); }, std::chrono::seconds(10)))
            << "the loading cover stayed";
        vt_app_teste::esvaziar_fila();
        return tela;
    }

    static void capturar(QWidget* w, const std::string& nome)
    {
        const fs::path pasta = fs::path(veltramond::base::PASTA_APP()) / ".." / "capturas";
        fs::create_directories(pasta);
        QApplication::processEvents();
        w->grab().save(QString::fromStdString((pasta / nome).string()));
    }

    JanelaDoEditor* app = nullptr;
    std::vector<std::string> dialogos_;
};

}  // namespace vt_editor_teste
