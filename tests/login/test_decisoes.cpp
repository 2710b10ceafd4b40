// The institution-wide decisions read in the background at start-up (cloud
// session data, student e-mail, automatic update): each read counts until its
// answer is in the cached key, so a caller waits for the key, not for time.
#include <chrono>
#include <functional>
#include <memory>

#include "dados/decisao_institucional.h"
#include "dados/email_institucional.h"
#include "dados/sync_sessao.h"
#include "dados/update_auto.h"
#include "instituicao/ambiente.h"
#include "suporte/backend_falso.h"
#include "suporte/espera.h"

namespace di = veltramond::dados::decisao_institucional;
using namespace vt_teste;
using J = nlohmann::ordered_json;

namespace {

class Decisoes : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        usar_backend(backend_.url());
        gravar_vinculo({{"instituicao", "UFX"}, {"campus_id", "c1"}, {"plano_id", "plano-1"}});
    }
    BackendFalso backend_;
};

}  // namespace

TEST_F(Decisoes, LeituraEmSegundoPlanoContaAteAChaveEstarGravada)
{
    const struct {
        const char* nome;
        const char* procedimento;
        const char* chave;
        // The fallback given to ler_flag, and the value expected while the answer is still on its
        // way.
        bool antes;
        std::function<void()> sincronizar_async;
    } casos[] = {
        {"dados da sessao", "obter_sync_sessao", "sync_dados_sessao", false,
         veltramond::dados::sync_sessao::sincronizar_async},
        {"e-mail", "obter_email_institucional", "email_aluno_ativo", true,
         veltramond::dados::email_institucional::sincronizar_async},
        {"atualizacao", "obter_update_automatico", "update_automatico", false,
         veltramond::dados::update_auto::sincronizar_async},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The handler shares ownership of both signals, so they stay alive for it even if an
        // ASSERT leaves the loop early.
        auto chegou = std::make_shared<Sinal>();
        auto solta = std::make_shared<Sinal>();
        // The opposite of the fallback: for the e-mail flag the fallback is true, so the backend
        // answers false. A final match therefore cannot come from the fallback.
        const bool resposta = !c.antes;
        backend_.rpc(c.procedimento, [chegou, solta, resposta](const J&) {
            // Announces the read, then blocks until the test lets go, which freezes it between
            // request and answer.
            chegou->soltar();
            solta->esperar();
            return J(resposta);
        });
        c.sincronizar_async();
        EXPECT_TRUE(chegou->esperar()) << "no read came";
        // A wait of zero only polls: false means a read is still counted.
        EXPECT_FALSE(di::_aguardar_leituras_para_testes(std::chrono::milliseconds(0))) << "the read is not counted";
        EXPECT_EQ(di::ler_flag(c.chave, c.antes), c.antes);
        solta->soltar();
        // Once this returns true the key must already hold the answer, so the next line reads it
        // with no further wait.
        ASSERT_TRUE(di::_aguardar_leituras_para_testes(std::chrono::seconds(30)));
        EXPECT_EQ(di::ler_flag(c.chave, c.antes), resposta);
    }
}
