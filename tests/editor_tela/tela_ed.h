#pragma once
// The editor screen offscreen in the stand-in window, shared by the editor's
// screen tests: a window of its own for each test that holds the screen as
// the main window does, a clean store and three pictures before each test,
// dialogs answered and recorded.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QTabBar>
#include <QTabWidget>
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
#include "suporte/como_pessoa.h"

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
        ASSERT_TRUE(vt_teste::mostrar(app));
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
        r["reforco_condicionado"] = {
            {"espiral", true}, {"som", true}, {"sons", {8, 1}}, {"brilho", false}, {"mais1", true}};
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
            [tela] { return ver(tela).overlay_carga().isNull() && !ver(tela).fase_em_montagem(); },
            std::chrono::seconds(10)))
            << "the loading cover stayed";
        vt_app_teste::esvaziar_fila();
        return tela;
    }

    // ---- what a person does on the editor ---------------------------------
    // A control named `nome` pressed, then what the press queued.
    static ::testing::AssertionResult premir(const QObject* raiz, const char* nome)
    {
        auto r = vt_teste::premir(raiz, nome);
        vt_app_teste::esvaziar_fila();
        return r;
    }
    // The phase list's canvas, and the label of phase `i` on it ("F01  FR").
    static QGraphicsView* vista_fases(ed::TelaEditor* tela)
    {
        auto* l = vt_teste::achar<veltramond::telas::comum::utils::CanvasListaBase>(tela, "lista_fases");
        return l ? l->_vista() : nullptr;
    }
    static QGraphicsSimpleTextItem* rotulo_fase(ed::TelaEditor* tela, int i)
    {
        auto* v = vista_fases(tela);
        if (!v) return nullptr;
        const QString prefixo = QStringLiteral("F%1  ").arg(i + 1, 2, 10, QLatin1Char('0'));
        for (auto* item : v->scene()->items())
            if (auto* txt = dynamic_cast<QGraphicsSimpleTextItem*>(item); txt && txt->text().startsWith(prefixo))
                return txt;
        return nullptr;
    }
    // A click on phase `i`'s row, or on one of the row's drawn buttons
    // ("\u2715" remove, "\u2191" up, "\u2193" down).
    static ::testing::AssertionResult premir_fase(ed::TelaEditor* tela, int i, const QString& glifo = {})
    {
        auto* rotulo = rotulo_fase(tela, i);
        if (!rotulo) return ::testing::AssertionFailure() << "no row for phase " << i + 1;
        const QGraphicsItem* alvo = rotulo;
        if (!glifo.isEmpty()) {
            alvo = nullptr;
            const double cy = rotulo->sceneBoundingRect().center().y();
            for (auto* item : vista_fases(tela)->scene()->items())
                if (auto* txt = dynamic_cast<QGraphicsSimpleTextItem*>(item);
                    txt && txt->text() == glifo && std::abs(txt->sceneBoundingRect().center().y() - cy) < 3)
                    alvo = txt;
            if (!alvo)
                return ::testing::AssertionFailure() << "no button " << glifo.toStdString() << " on phase " << i + 1;
        }
        auto r = vt_teste::premir_item(vista_fases(tela), alvo);
        vt_app_teste::esvaziar_fila();
        return r;
    }
    // The tab titled by `chave` clicked on the tab bar.
    static ::testing::AssertionResult premir_aba(ed::TelaEditor* tela, const char* chave)
    {
        auto* abas = vt_teste::achar<QTabWidget>(tela, "abas");
        if (!abas) return ::testing::AssertionFailure() << "no tabs";
        for (int i = 0; i < abas->count(); ++i)
            if (abas->tabText(i) == QString::fromStdString(t(chave))) {
                auto r = vt_teste::premir(abas->tabBar(), abas->tabBar()->tabRect(i).center());
                vt_app_teste::esvaziar_fila();
                return r;
            }
        return ::testing::AssertionFailure() << "no tab " << chave;
    }
    // The balloon's or the leaving question's button, once on screen.
    static ::testing::AssertionResult premir_quando_visivel(const QObject* raiz, const char* nome)
    {
        if (!vt_teste::esperar_ate(nome, [&] {
                auto* w = vt_teste::achar(raiz, nome);
                return w && w->isVisible() && w->window()->windowHandle() && w->window()->windowHandle()->isExposed();
            }))
            return ::testing::AssertionFailure() << nome << " never came on screen";
        return premir(raiz, nome);
    }

    // The tab holding `w` brought up by a click on its title.
    static void mostrar_aba_de(ed::TelaEditor* tela, QWidget* w)
    {
        auto* abas = vt_teste::achar<QTabWidget>(tela, "abas");
        ASSERT_NE(abas, nullptr);
        for (int i = 0; i < abas->count(); ++i) {
            if (!abas->widget(i)->isAncestorOf(w)) continue;
            if (abas->currentIndex() != i) {
                ASSERT_TRUE(vt_teste::premir(abas->tabBar(), abas->tabBar()->tabRect(i).center()));
            }
            vt_app_teste::esvaziar_fila();
            ASSERT_EQ(abas->currentIndex(), i);
            return;
        }
        FAIL() << "no tab holds " << w->objectName().toStdString();
    }
    // A menu of the form set to `texto` with the arrow keys, on its tab.
    static ::testing::AssertionResult escolher(ed::TelaEditor* tela, const char* nome, const std::string& texto)
    {
        auto* menu = vt_teste::achar<QComboBox>(tela, nome);
        if (!menu) return ::testing::AssertionFailure() << "no menu " << nome;
        mostrar_aba_de(tela, menu);
        const int alvo = menu->findText(QString::fromStdString(texto));
        if (alvo < 0) return ::testing::AssertionFailure() << "no option " << texto;
        menu->setFocus();
        for (int passos = 0; menu->currentIndex() != alvo && passos < menu->count(); ++passos)
            vt_teste::teclar(menu, menu->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
        vt_app_teste::esvaziar_fila();
        if (menu->currentIndex() != alvo) return ::testing::AssertionFailure() << "the keys did not reach " << texto;
        return ::testing::AssertionSuccess();
    }
    // The editor opened on the hand-driven clock: its parts, built a timer
    // each, come as the clock goes on.
    ed::TelaEditor* abrir_no_relogio(ut::RelogioManual& relogio, const J& exp = nullptr)
    {
        app->sw_ = 1920;
        app->sh_ = 1080;
        app->resize(1920, 1080);
        app->navegar("editor", {{"experimento", exp}});
        auto* tela = qobject_cast<ed::TelaEditor*>(app->frame_atual());
        EXPECT_NE(tela, nullptr);
        if (!tela) return nullptr;
        EXPECT_TRUE(vt_teste::esperar_ate("the editor built", [&] {
            relogio.avancar(1);
            return ver(tela).overlay_carga().isNull() && !ver(tela).fase_em_montagem();
        }));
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
