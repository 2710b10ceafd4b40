#pragma once
// The Settings screen's cards against the stand-in backend, on a window
// given by `Base` (the stand-in window, or the real one for the dialogs
// that several screens and the window open): the settings and stand-ins
// each test starts from, the screen opened from the Experiments screen.

#include <chrono>
#include <string>
#include <vector>

#include <QPointer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "atualizacao/instalador.h"
#include "atualizacao/verificar.h"
#include "base/config_store.h"
#include "base/i18n.h"
#include "rede/http.h"
#include "suporte/backend_falso.h"
#include "suporte/maquina_vinculada.h"
#include "suporte/tamanho_da_tela.h"
#include "telas/comum/utils.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "telas/configuracoes/trabalho.h"
#include "telas/seguranca/card_seguranca.h"
#include "../app/apoio_app.h"
#include "suporte/como_pessoa.h"

namespace vt_teste::cartoes {

namespace cf = veltramond::telas::configuracoes;
namespace cs = veltramond::base::config_store;
using ojson = nlohmann::ordered_json;
using vt_teste::definir_tamanho;

template <class Base>
class FixtureCartoes : public Base {
protected:
    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        definir_tamanho(this->app, 1920, 1080);
        veltramond::rede::http::_limitar_timeout_para_testes(1500);
        maquina_.backend(backend_.url()).fingerprint();
        veltramond::atualizacao::verificar::_definir_versao_para_testes("2.1.4");
        veltramond::telas::comum::utils::_responder_dialogos(
            [this](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                dialogos_.push_back(p.msg.toStdString());
                return std::string("ok");
            });
        vt_teste::MaquinaVinculada::sem_vinculo();
        cs::atualizar({{"sync_dados_sessao", nullptr},
                       {"email_aluno_ativo", true},
                       {"update_automatico", nullptr},
                       {"sync_aviso_shown_tecnico", true}});
        // No version check of its own unless a test asks for it.
        backend_.rota("GET", "/rest/v1/config_sistema",
                      [](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::json(ojson::array()); });
        this->app->sessao()["perfil"] = "tecnico";
        this->app->sessao()["eh_responsavel"] = false;
        this->app->sessao()["vinculo"] = ojson::object();
    }
    void TearDown() override
    {
        delete tela_.data();
        // The cards' workers and downloads end before the stand-ins and the
        // settings they use are taken away; their answers then land on nothing.
        EXPECT_TRUE(cf::_aguardar_threads_para_testes(std::chrono::seconds(30)));
        EXPECT_TRUE(veltramond::telas::seguranca::_aguardar_threads_para_testes(std::chrono::seconds(30)));
        EXPECT_TRUE(veltramond::atualizacao::instalador::_aguardar_downloads_para_testes(std::chrono::seconds(30)));
        vt_app_teste::esvaziar_fila();
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        veltramond::telas::configuracoes::TelaTecnico::confirmar_update_fn = nullptr;
        veltramond::telas::configuracoes::TelaTecnico::instalar_fn = nullptr;
        maquina_.desfazer();
        veltramond::atualizacao::verificar::_definir_versao_para_testes("");
    }

    void vinculo(const ojson& v) { maquina_.vinculo(v); }
    void rpc(const std::string& nome, ojson resposta)
    {
        backend_.rpc(nome, [resposta](const ojson&) { return resposta; });
    }
    veltramond::telas::configuracoes::TelaTecnico* abrir()
    {
        tela_ = new veltramond::telas::configuracoes::TelaTecnico(this->app, ojson{{"origem", "experimentos"}});
        tela_->show();
        EXPECT_TRUE(vt_teste::mostrar(this->app));
        return tela_.data();
    }

    vt_teste::BackendFalso backend_;
    vt_teste::MaquinaVinculada maquina_;
    QPointer<veltramond::telas::configuracoes::TelaTecnico> tela_;
    std::vector<std::string> dialogos_;
};

}  // namespace vt_teste::cartoes
