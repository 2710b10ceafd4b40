/*
 * Builds a login screen whose services are lambdas over the fixture's own fields, so a test
 * changes a field such as estado_k1 or info_resp to change what the screen is told. Work the
 * screen passes to lancar runs at once, or waits in pendentes while segurar is true, until
 * entregar runs it. The helpers turn the event loop after acting, so results posted back to the
 * screen land before the test looks. SetUp makes the window before criar can put a screen in it,
 * and TearDown deletes the screen before the base fixture is taken down.
 */
#pragma once
// The login screen's tests share this: the stand-in window that keeps the
// navigations by name, the screenshots left in /tmp/login_capturas, and the
// fixture of a login screen over the stand-in backend and an institution.

#include <filesystem>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "dados/gerenciador_senhas.h"
#include "instituicao/ambiente.h"
#include "instituicao/responsavel_cache.h"
#include "login/senhas_falsas.h"
#include "suporte/relay_falso.h"
#include "suporte/texto_cabe.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/login/tela_login.h"
#include "login/vista_login.h"
#include "telas/comum/utils.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"
#include "suporte/respostas_json.h"

namespace vt_login_teste {

using namespace veltramond::telas::login;
using namespace vt_teste;
using Json = nlohmann::ordered_json;
using VL = veltramond::telas::login::TelaLoginTeste;
namespace g = veltramond::dados::gerenciador;
namespace rp = veltramond::instituicao::responsavel_cache;

// The stand-in window starting from this screen's session; navigations are
// also kept by name only.
class AppFalso : public vt_teste::AppTelasFalso {
public:
    AppFalso() { _sessao = Json{{"perfil", "professor"}, {"vinculo", Json::object()}}; }
    void navegar(const std::string& nome, const Json& kwargs = Json::object()) override
    {
        AppTelasFalso::navegar(nome, kwargs);
        destinos.push_back(nome);
    }
    std::vector<std::string> destinos;
};

inline void salvar_captura(QWidget* w, const QString& nome)
{
    const QString pasta = QStringLiteral("/tmp/login_capturas");
    // mkpath creates missing parents and also succeeds when the folder is already there, so
    // captures can come in any order.
    QDir().mkpath(pasta);
    QApplication::processEvents();  // pending layout of widgets shown just now
    w->grab().save(pasta + QStringLiteral("/") + nome + QStringLiteral(".png"));
}

class Login : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        // The language is global state, so it is set for each test; texts compared through tq are
        // then the Portuguese ones.
        veltramond::base::i18n::carregar("pt");
        _reiniciar_aviso_k1_para_testes();
        app = std::make_shared<AppFalso>();
        // These lambdas capture the fixture by pointer and record each call in its fields, so the
        // screen must not outlive the fixture.
        servicos.verificar_senha = [this](const std::string& p, const std::string& s) {
            verificados.push_back(p);
            return s == "certa";
        };
        servicos.verificar_senha_responsavel = [this](const std::string& s) {
            ++tentativas_resp;
            // "certa" passes here and in verificar_senha, while the two "resp" words pass only
            // here, which lets a test tell the two checks apart.
            return s == "resp" || s == "resp-fabrica" || s == "certa";
        };
        servicos.setup_k1_silencioso = [this](const std::string& gr, const std::string& fp) {
            matriculas.push_back(gr + "|" + fp);
            return estado_k1;
        };
        servicos.info_responsavel = [this] { return info_resp; };
        servicos.sincronizar_responsavel = [this] { ++sincronizacoes; };
        servicos.senha_padrao_staff = [] { return std::string("4321"); };
        servicos.senha_padrao_responsavel = [] { return std::string("resp-fabrica"); };
        // No thread is started: the job runs inside the caller or is queued. segurar is read at
        // launch, so setting it to false does not run what already waits; entregar does that.
        servicos.lancar = [this](std::function<void()> f) {
            if (segurar)
                pendentes.push_back(std::move(f));
            else
                f();
        };
        veltramond::telas::comum::utils::_responder_dialogos(
            [this](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                dialogos.push_back(p.msg);
                return std::string("ok");
            });
    }
    void TearDown() override
    {
        // tela is a QPointer, so it is null when the test has already deleted the screen, and
        // deleting null does nothing.
        delete tela.data();
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        AmbienteInstituicao::TearDown();
    }
    TelaLogin* criar(const std::string& perfil = "professor")
    {
        // An empty profile removes the key instead of storing an empty string, giving a session
        // with no profile at all.
        if (perfil.empty())
            app->sessao().erase("perfil");
        else
            app->sessao()["perfil"] = perfil;
        return mostrar_tela(new TelaLogin(app.get(), servicos));
    }
    // The screen as the window shows it, in front, with the keyboard in it.
    TelaLogin* mostrar_tela(TelaLogin* t)
    {
        tela = t;
        tela->resize(1920, 1080);
        tela->show();
        EXPECT_TRUE(mostrar(app.get()));
        return tela;
    }
    // The password typed and Confirmar pressed.
    void confirmar(const QString& senha)
    {
        tela->entry_senha->setText(senha);
        EXPECT_TRUE(premir(tela, "btn_confirmar"));
        // The check's hand-back, then the enrolment's.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void entregar()
    {
        // The queue is moved out first because a job may call lancar again. With segurar still
        // true that new job lands in the emptied pendentes and waits for the next entregar, and
        // the loop's vector is not changed under it.
        auto fs = std::move(pendentes);
        pendentes.clear();
        for (auto& f : fs) f();
        QApplication::processEvents();
    }

    std::shared_ptr<AppFalso> app;
    ServicosLogin servicos;
    QPointer<TelaLogin> tela;
    veltramond::telas::comum::utils::RelogioManual relogio;
    std::vector<std::string> verificados, matriculas;
    std::vector<QString> dialogos;
    std::vector<std::function<void()>> pendentes;
    bool segurar = false;
    int tentativas_resp = 0, sincronizacoes = 0;
    std::string estado_k1 = "ok";
    // Empty by default, meaning no Responsible Professor's record; a test fills it before the
    // screen asks.
    std::optional<Json> info_resp;
};

}  // namespace vt_login_teste
