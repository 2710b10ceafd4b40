#pragma once
// The publication tests' fixture: the real Experiments screen in the
// stand-in window, against the stand-in backend and stand-in services, with
// the card's drawn buttons and the side's dialogs pressed as a person does.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "suporte/como_pessoa.h"
#include "../app/apoio_app.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "mini/cliente.h"
#include "publicador/ambiente_publicador.h"
#include "suporte/app_telas_falso.h"
#include "suporte/espera.h"
#include "suporte/mini_falso.h"
#include "sync/publicador.h"
#include "telas/experimentos/publicacao_nucleo.h"
#include "telas/experimentos/publicacao_tela.h"
#include "telas/experimentos/tela_experimentos.h"
#include "experimentos_tela/tela_experimentos_teste.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"

namespace te = veltramond::telas::experimentos;
namespace pc = veltramond::telas::experimentos::publicacao;
namespace ger = veltramond::dados::gerenciador;
namespace pub = veltramond::sync::publicador;
namespace utils = veltramond::telas::comum::utils;
using veltramond::base::i18n::t;
using J = nlohmann::ordered_json;
using vt_teste::esperar_ate;

namespace {

QString tq(const std::string& s) { return QString::fromStdString(s); }

// The screen in the stand-in window, the suite's one.
class TelaPub : public vt_teste::AmbientePublicador {
protected:
    static void SetUpTestSuite()
    {
        app = new vt_teste::AppTelasFalso();
        app->show();
    }
    // The pointer is cleared so that nothing can reach the deleted window through it.
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    static inline vt_teste::AppTelasFalso* app = nullptr;

    void SetUp() override
    {
        // The base goes first because the tables below are added to `back`, which it provides.
        AmbientePublicador::SetUp();
        back.tabela("maquinas_ativas", {"machine_id"});
        back.tabela("maquinas_registradas", {"machine_id"});
        veltramond::base::i18n::carregar("pt");
        // Deleting a study puts it in the bin, so the bin is emptied second. In the other order
        // the studies deleted here would still be there when the test starts.
        for (const char* amb : {"aula", "pesquisa"}) {
            for (const auto& e : ger::listar(amb)) ger::excluir(amb, e["id"]);
            for (const auto& e : ger::listar_lixeira(amb)) ger::excluir_permanente(amb, e["id"]);
        }
        // abrir sizes the screen from these two. They are set again each time because the window
        // is shared and an earlier test may have changed them.
        app->sw_ = 1920;
        app->sh_ = 1080;
        app->sessao()["perfil"] = "professor";
        app->sessao()["ambiente"] = "aula";
        app->sessao()["eh_responsavel"] = false;
        // The group is the one indexar writes, so seeded rows belong to this session's
        // institution.
        app->sessao()["vinculo"] = {{"instituicao", "G1"}};
        // No real lab sync cycle in these tests: the driver is a stand-in.
        auto& s = pc::servicos();
        s.sincronizar_em_background = [this](const std::string&, const std::string&, const std::string&) { ++ciclos; };
        // Copies the result while holding `m`. A test that sets `resultado` while the screen is
        // open should hold it too. Until one is set, the answer is nullopt.
        s.obter_resultado = [this]() -> std::optional<std::pair<int, int>> {
            std::lock_guard trava(m);
            return resultado;
        };
        s.k1_disponivel = [] { return true; };
        dialogos.clear();
        // Each dialog request is answered here and its message kept in order, so a test can check
        // `dialogos` for what would have been shown.
        utils::_responder_dialogos([this](const utils::PedidoDialogo& p) {
            dialogos.push_back(p.msg.toStdString());
            return std::string();
        });
    }
    void TearDown() override
    {
        delete tela_.data();
        vt_app_teste::esvaziar_fila();
        utils::_responder_dialogos(nullptr);
        pc::restaurar_servicos();
        app->sessao().erase("vinculo");
        AmbientePublicador::TearDown();
    }

    te::TelaExperimentos* abrir()
    {
        tela_ = new te::TelaExperimentos(app);
        tela_->resize(app->sw_, app->sh_);
        tela_->show();
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(vt_teste::mostrar(tela_->window()));
        // Waits until the list has a real width and has finished loading, so its cards can be read
        // and pressed. The outcome is not checked: after five seconds the screen is returned as it
        // is.
        vt_app_teste::esperar_ate(
            [this] { return tela_->lista()->_vista()->viewport()->width() > 10 && !tela_->lista_carregando(); },
            std::chrono::seconds(5));
        return tela_;
    }
    J semear(const std::string& nome, const std::string& amb = "aula")
    {
        J e = ger::criar(amb, nome);
        return e;
    }
    void indexar(const std::string& uuid, const std::string& status = "ativo_visivel")
    {
        // Dated 2020, so the indexed version is older than a study semear creates now.
        back.inserir(pub::_IDX_TABLE, {{"uuid", uuid},
                                       {"grupo", "G1"},
                                       {"ambiente", "aula"},
                                       {"status", status},
                                       {"modificado_em", "2020-01-01T00:00:00+00:00"}});
    }
    std::string status_no_index(const std::string& uuid)
    {
        // The first row with this uuid decides. No row and a row without a status both give an
        // empty string.
        for (const auto& l : back.linhas(pub::_IDX_TABLE))
            if (l.value("uuid", "") == uuid) return l.value("status", "");
        return "";
    }
    const veltramond::telas::experimentos::BotaoCard* botao(const std::string& id, const std::string& chave)
    {
        // The pointer refers to an element of the list's specs, so use it before the cards are
        // rebuilt. Null means no such card or no such button on it.
        for (const auto& s : tela_->lista()->specs())
            if (s.exp_id == id)
                for (const auto& b : s.botoes)
                    if (b.chave == chave) return &b;
        return nullptr;
    }
    // The card button's text as drawn now (changed in place or redrawn).
    std::string texto_botao(const std::string& id, const std::string& chave)
    {
        const auto& bs = tela_->lista()->botoes();
        const auto it = bs.find({id, chave});
        // Empty when that button is not drawn, so a test expecting absence can compare with an
        // empty string.
        return it == bs.end() ? std::string() : it->second->txt->text().toStdString();
    }
    // A click on the card's drawn button, on the shown canvas.
    void clicar_botao(const std::string& id, const std::string& chave)
    {
        const auto& bs = tela_->lista()->botoes();
        const auto it = bs.find({id, chave});
        ASSERT_NE(it, bs.end()) << chave;
        auto* vista = tela_->lista()->_vista();
        // Scrolls the button into view first, because the press goes to a point on the visible
        // canvas. A failed ASSERT here ends only this helper, and the test carries on.
        vista->ensureVisible(it->second->txt->sceneBoundingRect(), 0, 0);
        ASSERT_TRUE(vt_teste::premir_item(vista, it->second->txt));
    }
    // A button of the side's dialogs pressed by its name, once it is on screen.
    void premir(const char* nome)
    {
        // The button is looked up afresh on each try, as the dialog may not exist yet. The window
        // handle is null until the native window is made, hence the check before isExposed.
        ASSERT_TRUE(esperar_ate([&] {
            auto* b = achar<QPushButton>(nome);
            return b && b->isVisible() && b->window()->windowHandle() && b->window()->windowHandle()->isExposed();
        })) << nome;
        ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(nome)));
    }
    template <typename T>
    T* achar(const char* nome)
    {
        // Searches the screen's descendants at any depth, so a dialog is found only if it is
        // parented under the screen. Gives null when nothing of that type and name exists.
        return tela_->findChild<T*>(QString::fromLatin1(nome));
    }
    // One study ("um", of campus C1) on the stand-in Mini, which the program
    // now talks to, and a researcher in the research environment.
    std::string estudo_no_mini(vt_teste::MiniFalso& mini)
    {
        veltramond::mini::_definir_mini_url_para_testes(mini.url());
        mini.campus("C1", "Norte");
        const std::string estudo = mini.criar("C1", "um", "Estudo Um");
        // SetUp puts professor and aula back for the next test.
        app->sessao()["perfil"] = "pesquisador";
        app->sessao()["ambiente"] = "pesquisa";
        return estudo;
    }

    // Becomes null by itself when the screen is destroyed, even if the test closes it.
    QPointer<te::TelaExperimentos> tela_;
    // Counts the sync cycles asked for. Atomic, so the count holds whichever thread asks.
    std::atomic<int> ciclos{0};
    std::mutex m;
    std::optional<std::pair<int, int>> resultado;
    std::vector<std::string> dialogos;
};

}  // namespace
