#pragma once
// The Mini screen's tests against the stand-in Mini and backend, on a window
// given by `Base` (the stand-in window, or the real one for the tests of
// what the window does around the screen): the settings, the stand-ins, and
// ways to open the screen and find its cards, labels and buttons.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/_base.h"
#include "base/i18n.h"
#include "cripto/cripto.h"
#include "mini/cliente.h"
#include "rede/http.h"
#include "suporte/backend_falso.h"
#include "suporte/maquina_vinculada.h"
#include "suporte/como_pessoa.h"
#include "suporte/mini_falso.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/tamanho_da_tela.h"
#include "telas/comum/utils.h"
#include "telas/mini/tela_mini.h"
#include "mini/tela_mini_teste.h"

namespace vt_teste::mini_tela {

namespace fs = std::filesystem;
namespace cr = veltramond::cripto;
using J = nlohmann::ordered_json;
using veltramond::base::i18n::t;
using vt_app_teste::esperar_ate;
using V = veltramond::telas::mini::TelaMiniTeste;

using vt_teste::definir_tamanho;
using vt_teste::tamanho;

// Base must have app ready before SetUp runs, because neither SetUp nor TearDown here calls the
// one in Base.
template <class Base>
class FixtureTelaMini : public Base {
protected:
    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        veltramond::rede::http::_limitar_timeout_para_testes(3000);
        maquina_.backend(backend_.url(), "pk").fingerprint("fp-teste");
        veltramond::mini::_definir_mini_url_para_testes(falso_.url());
        // The K1 file is removed before and after each test, so no test starts with a key left by
        // another.
        fs::remove(cr::_caminho_k1());
        veltramond::telas::comum::utils::_responder_dialogos(
            [this](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                dialogos_.push_back(p.msg.toStdString());
                // The answer is read at each dialog, so a test can change resposta_ between two
                // questions.
                return std::string(resposta_);
            });
        veltramond::telas::mini::TelaMini::abrir_url_fn = [this](const std::string& u) { urls_.push_back(u); };
        veltramond::telas::mini::TelaMini::escolher_pasta_fn = [this](QWidget*, const std::string&) {
            return pasta_.string();
        };
        // The window's size is kept before it is changed, since TearDown restores it from here.
        tam_antes_ = tamanho(this->app);
        definir_tamanho(this->app, 1920, 1080);
        this->app->sessao()["perfil"] = "pesquisador";
        this->app->sessao()["vinculo"] = J{{"plano_id", 1}, {"campus_id", "7"}};
        falso_.campus("7", "Campus Centro", J{{"mini_pacotes_extra", 0}});
    }
    void TearDown() override
    {
        delete tela_.data();
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        definir_tamanho(this->app, tam_antes_.first, tam_antes_.second);
        veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
        maquina_.desfazer();
        fs::remove(cr::_caminho_k1());
    }

    veltramond::telas::mini::TelaMini* abrir()
    {
        tela_ = new veltramond::telas::mini::TelaMini(this->app);
        tela_->resize(tamanho(this->app).first, tamanho(this->app).second);
        tela_->show();
        EXPECT_TRUE(vt_teste::mostrar(this->app));
        // Loading ends in one of two ways, cards or the label for a campus with no research, so
        // either stops the wait. On a timeout the test is marked as failed but still gets the
        // screen.
        EXPECT_TRUE(esperar_ate([this] { return !cartoes().empty() || rotulo_com(t("mini.campus_sem_pesquisa")); },
                                std::chrono::seconds(10)));
        vt_app_teste::esvaziar_fila();  // widgets added to a shown layout appear one event later
        return tela_;
    }
    std::vector<QFrame*> cartoes(QWidget* em = nullptr) const
    {
        std::vector<QFrame*> r;
        // isHidden is true only for a card hidden itself, so cards under a parent not yet shown
        // still count; achar is stricter and wants the widget really visible.
        for (QFrame* f : (em ? em : V::scroll_p_cards(tela_))->findChildren<QFrame*>(QStringLiteral("cartao")))
            if (!f->isHidden()) r.push_back(f);
        return r;
    }
    QLabel* rotulo_com(const std::string& texto, QWidget* em = nullptr) const
    {
        for (QLabel* l : (em ? em : tela_.data())->findChildren<QLabel*>())
            if (l->text().toStdString() == texto && !l->isHidden()) return l;
        return nullptr;
    }
    template <class W>
    W* achar(const char* nome, QWidget* em = nullptr) const
    {
        // Visible only: a closed editor keeps its widgets until the next opening.
        for (W* w : (em ? em : tela_.data())->findChildren<W*>(QString::fromLatin1(nome)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void capturar(const char* nome)
    {
        const fs::path pasta = fs::path(veltramond::base::PASTA_APP()) / ".." / "capturas";
        fs::create_directories(pasta);
        // Pending events are handled first, so the picture shows the finished layout.
        vt_app_teste::esvaziar_fila();
        tela_->grab().save(QString::fromStdString((pasta / nome).string()));
    }

    static inline std::function<std::string(QWidget*, const std::string&)> escolher_padrao;  // the real folder chooser
    vt_teste::BackendFalso backend_;
    vt_teste::MaquinaVinculada maquina_;
    // Built from backend_, so it must stay declared after it: members are constructed in the order
    // of declaration.
    vt_teste::MiniFalso falso_{backend_};
    QPointer<veltramond::telas::mini::TelaMini> tela_;
    std::vector<std::string> dialogos_, urls_;
    const char* resposta_ = "sim";
    fs::path pasta_ = vt_teste::nova_pasta("destino");
    std::pair<int, int> tam_antes_;
};

}  // namespace vt_teste::mini_tela
