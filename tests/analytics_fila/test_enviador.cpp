// The sender against the stand-in backend: one request for the whole queue,
// removal only of what the backend confirmed, silence on every failure.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "analytics/enviador.h"
#include "rede/supabase_config.h"
#include "suporte/backend_falso.h"
#include "suporte/espera.h"
#include "rede/http.h"

#include "apoio.h"

namespace col = veltramond::analytics::coletor;
namespace fila = veltramond::analytics::fila;
namespace env = veltramond::analytics::enviador;
namespace sc = veltramond::rede::supabase_config;
using nlohmann::ordered_json;

namespace {

constexpr const char* CAMINHO = "/rest/v1/eventos_uso";

class Enviador : public vt_an::Limpo {
protected:
    void SetUp() override
    {
        Limpo::SetUp();
        veltramond::rede::http::_limitar_timeout_para_testes(1500);
        sc::_definir_para_testes(backend_.url(), "chave-publica");
        backend_.tabela("eventos_uso");
        col::definir_ativo(true);
    }
    void TearDown() override
    {
        sc::_definir_para_testes("", "");
        veltramond::rede::http::_limitar_timeout_para_testes(0);
        Limpo::TearDown();
    }
    std::string log_atual()
    {
        veltramond::base::log_esvaziar();
        return vt_an::ler(veltramond::base::PASTA_LOG() / "veltramond.log");
    }

    vt_teste::BackendFalso backend_;
};

TEST_F(Enviador, UmPedidoComAFilaInteiraERemoveSoOConfirmado)
{
    fila::registrar({{"evento", "a"}, {"dados", {{"nome", "Jos\u00e9 \xf0\x9f\x98\x80"}}}});
    fila::registrar({{"evento", "b"}, {"dados", ordered_json::object()}});
    // Stored before the identifier existed: posted unchanged.
    {
        const std::string antigo = "{\"evento\": \"c\", \"versao\": \"2.0.0\"}\n";
        vt_an::escrever(fila::ARQUIVO_FILA(), vt_an::fila_bytes() + antigo);
    }
    backend_.rota("POST", CAMINHO, [](const vt_teste::PedidoGravado&) {
        fila::registrar({{"evento", "d"}});  // arrives while the request is under way
        return vt_teste::RespostaFalsa::texto("", 201);
    });

    env::_enviar();

    const auto pedidos = backend_.pedidos_em(CAMINHO);
    ASSERT_EQ(pedidos.size(), 1u);
    const auto& p = pedidos[0];
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.cabecalho("apikey"), "chave-publica");
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-publica");
    EXPECT_EQ(p.cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(p.cabecalho("Prefer"), "return=minimal");
    EXPECT_EQ(p.corpo,
              "[{\"evento\": \"a\", \"dados\": {\"nome\": \"Jos\\u00e9 \\ud83d\\ude00\"}}, "
              "{\"evento\": \"b\", \"dados\": {}}, {\"evento\": \"c\", \"versao\": \"2.0.0\"}]");
    EXPECT_EQ(p.corpo.find("_fila_id"), std::string::npos);

    const auto resto = fila::ler_todos();
    ASSERT_EQ(resto.size(), 1u);
    EXPECT_EQ(resto[0]["evento"], "d");
}

// tentar_envio sends on a thread of its own that counts until the queue is
// settled: once the count is down, what was confirmed is gone.
TEST_F(Enviador, EnvioEmSegundoPlanoContaAteAFilaAssentar)
{
    fila::registrar({{"evento", "a"}});
    auto chegou = std::make_shared<vt_teste::Sinal>();
    auto solta = std::make_shared<vt_teste::Sinal>();
    backend_.rota("POST", CAMINHO, [chegou, solta](const vt_teste::PedidoGravado&) {
        chegou->soltar();
        solta->esperar();
        return vt_teste::RespostaFalsa::texto("", 201);
    });

    env::tentar_envio();
    const bool em_curso = chegou->esperar();
    EXPECT_TRUE(em_curso) << "no request came";
    EXPECT_FALSE(env::_aguardar_envios_para_testes(std::chrono::milliseconds(0))) << "the send is not counted";
    EXPECT_EQ(fila::ler_todos().size(), 1u);
    solta->soltar();
    ASSERT_TRUE(env::_aguardar_envios_para_testes(std::chrono::seconds(30)));
    EXPECT_TRUE(fila::ler_todos().empty());
}

TEST_F(Enviador, SemPedidoQuandoNaoHaOQueOuComoEnviar)
{
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
    };
    const std::vector<Caso> casos = {
        {"fila vazia", [] {}},
        {"analytics desligado",
         [] {
             fila::registrar({{"evento", "a"}});
             col::definir_ativo(false);
         }},
        {"chave vazia",
         [this] {
             fila::registrar({{"evento", "a"}});
             sc::_definir_para_testes(backend_.url(), "");
         }},
        {"sem backend",
         [] {
             fila::registrar({{"evento", "a"}});
             sc::_definir_para_testes("", "chave-publica");
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        c.preparar();
        const std::string antes = vt_an::fila_bytes();
        env::_enviar();
        EXPECT_TRUE(backend_.pedidos().empty());
        EXPECT_EQ(vt_an::fila_bytes(), antes);
        backend_.limpar_pedidos();
    }
}

// A line that is JSON but no event (a bare number, a list) is skipped like a
// line that is not JSON: the events around it go out and are removed, where
// it once held the whole queue back until the line cap pushed it out.
TEST_F(Enviador, LinhaQueNaoEEventoNaoSeguraAFila)
{
    fila::registrar({{"evento", "a"}});
    vt_an::escrever(fila::ARQUIVO_FILA(), vt_an::fila_bytes() + "42\n[\"x\"]\n");
    fila::registrar({{"evento", "b"}});
    backend_.rota("POST", CAMINHO,
                  [](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::texto("", 201); });

    env::_enviar();

    const auto pedidos = backend_.pedidos_em(CAMINHO);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].corpo, "[{\"evento\": \"a\"}, {\"evento\": \"b\"}]");
    EXPECT_TRUE(fila::ler_todos().empty());
}

TEST_F(Enviador, FalhaDeixaAFilaComoEstavaESemLinhaNoLog)
{
    struct Caso {
        const char* nome;
        vt_teste::Falha falha;
        int status;
    };
    for (const auto& c : {Caso{"401", vt_teste::Falha::erro_http, 401}, Caso{"500", vt_teste::Falha::erro_http, 500},
                          Caso{"tempo esgotado", vt_teste::Falha::sem_resposta, 0}}) {
        SCOPED_TRACE(c.nome);
        fila::registrar({{"evento", "a"}});
        const std::string antes = vt_an::fila_bytes(), log_antes = log_atual();
        backend_.falhar(CAMINHO, c.falha, c.status, 1);
        env::_enviar();
        EXPECT_EQ(backend_.contar(CAMINHO), 1u);
        EXPECT_EQ(vt_an::fila_bytes(), antes);
        EXPECT_EQ(log_atual(), log_antes);
        backend_.limpar_pedidos();
    }
    // A success other than 200 or 201 confirms nothing.
    backend_.rota("POST", CAMINHO,
                  [](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::texto("", 202); });
    const std::string antes = vt_an::fila_bytes();
    env::_enviar();
    EXPECT_EQ(vt_an::fila_bytes(), antes);

    // The next send that is confirmed posts them all.
    backend_.rota("POST", CAMINHO,
                  [](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::texto("", 200); });
    env::_enviar();
    EXPECT_FALSE(vt_an::fila_existe());
}

TEST_F(Enviador, DoisEnviosJuntosPostamOsMesmosEventosENadaSobra)
{
    for (const char* e : {"a", "b", "c"}) fila::registrar({{"evento", e}});
    // Hold each request until both have arrived, so both read the same queue.
    std::mutex m;
    std::condition_variable cv;
    int chegados = 0;
    backend_.rota("POST", CAMINHO, [&](const vt_teste::PedidoGravado&) {
        std::unique_lock trava(m);
        ++chegados;
        cv.notify_all();
        cv.wait_for(trava, std::chrono::seconds(10), [&] { return chegados >= 2; });
        return vt_teste::RespostaFalsa::texto("", 201);
    });
    std::thread t1(env::_enviar), t2(env::_enviar);
    t1.join();
    t2.join();
    const auto pedidos = backend_.pedidos_em(CAMINHO);
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].json().size(), 3u);
    EXPECT_EQ(pedidos[0].corpo, pedidos[1].corpo);
    EXPECT_FALSE(vt_an::fila_existe());
}

TEST_F(Enviador, TabelaDoBackendRecebeOsRegistrosDoColetor)
{
    col::registrar("app_aberto", {{"resolucao", "1920x1080"}, {"idioma", "pt"}});
    col::registrar("crash", {{"tipo", "Erro"}, {"mensagem", "falhou"}});
    env::_enviar();
    const auto linhas = backend_.linhas("eventos_uso");
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0]["evento"], "app_aberto");
    EXPECT_EQ(linhas[1]["dados"]["mensagem"], "falhou");
    EXPECT_FALSE(linhas[0].contains("_fila_id"));
    EXPECT_FALSE(vt_an::fila_existe());
}

}  // namespace
