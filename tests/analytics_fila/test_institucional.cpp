// The institution-wide decision against the stand-in backend: who counts as
// an institution, the mirror into the collector's keys, the write with its
// author, and the audit log.
#include "base/_base.h"
#include "analytics/institucional.h"
#include "rede/supabase_config.h"
#include "suporte/backend_falso.h"
#include "rede/http.h"

#include "apoio.h"

namespace col = veltramond::analytics::coletor;
namespace fila = veltramond::analytics::fila;
namespace inst = veltramond::analytics::institucional;
namespace cfg = veltramond::base::config_store;
namespace idm = veltramond::dados::identidade_maquina;
namespace sc = veltramond::rede::supabase_config;
using nlohmann::ordered_json;

namespace {

const std::string LER = "/rest/v1/rpc/obter_analytics_institucional";
const std::string DEFINIR = "/rest/v1/rpc/definir_analytics_institucional";
const std::string LOG = "/rest/v1/rpc/obter_analytics_log";

class Institucional : public vt_an::Limpo {
protected:
    void SetUp() override
    {
        Limpo::SetUp();
        veltramond::rede::http::_limitar_timeout_para_testes(1500);
        maquina_.backend(backend_.url());
        idm::_definir_responsavel_para_testes(
            std::optional<idm::Responsavel>(idm::Responsavel{"Profa. L\u00facia", "l@x.org"}));
        vinculo({{"plano_id", "p1"}});
    }
    void TearDown() override
    {
        idm::_definir_responsavel_para_testes(std::nullopt);
        veltramond::rede::http::_limitar_timeout_para_testes(0);
        Limpo::TearDown();
    }
    void vinculo(const nlohmann::json& v) { maquina_.vinculo(v); }
    // Answers `corpo` with `status` on `caminho`.
    void responder(const std::string& caminho, std::string corpo, int status = 200)
    {
        backend_.rota("POST", caminho, [corpo, status](const vt_teste::PedidoGravado&) {
            return vt_teste::RespostaFalsa::texto(corpo, status, "application/json");
        });
    }
    ordered_json chaves()
    {
        return {{"analytics", cfg::obter("analytics")}, {"consent", cfg::obter("analytics_consent_shown")}};
    }

    vt_teste::BackendFalso backend_;
};

TEST_F(Institucional, SemInstituicaoNadaEPerguntado)
{
    responder(LER, "true");
    responder(DEFINIR, "true");
    responder(LOG, "[{\"valor\": true}]");
    for (const nlohmann::json& v : {nlohmann::json(), nlohmann::json::array({1}), nlohmann::json{{"plano_id", ""}},
                                    nlohmann::json{{"instituicao", "X"}}}) {
        SCOPED_TRACE(v.dump());
        if (v.is_null())
            vt_teste::MaquinaVinculada::sem_vinculo();
        else
            vinculo(v);
        EXPECT_FALSE(inst::disponivel());
        EXPECT_FALSE(inst::obter_online().has_value());
        EXPECT_FALSE(inst::definir(true));
        EXPECT_TRUE(inst::log().empty());
        inst::sincronizar();
    }
    // A plan without a backend is no institution either.
    vinculo({{"plano_id", "p1"}});
    sc::_definir_para_testes("", "chave-publica");
    EXPECT_FALSE(inst::disponivel());
    EXPECT_FALSE(inst::definir(true));
    inst::sincronizar();

    EXPECT_TRUE(backend_.pedidos().empty());
    EXPECT_EQ(chaves(), (ordered_json{{"analytics", nullptr}, {"consent", nullptr}}));
}

TEST_F(Institucional, LeituraEEspelhadaNasDuasChaves)
{
    struct Caso {
        const char* corpo;
        int status;
        ordered_json analytics;  // null: unchanged from the value set before
    };
    for (const auto& c :
         {Caso{"true", 200, true}, Caso{"false", 200, false}, Caso{"null", 200, false}, Caso{"", 200, false},
          Caso{"1", 200, false}, Caso{"\"true\"", 200, false}, Caso{"[true]", 200, false},
          Caso{"{\"ok\":true}", 200, false}, Caso{"true", 500, nullptr}, Caso{"<html>", 200, nullptr}}) {
        SCOPED_TRACE(std::string(c.corpo) + " " + std::to_string(c.status));
        SetUp();
        cfg::atualizar({{"analytics", "antes"}});
        responder(LER, c.corpo, c.status);
        EXPECT_TRUE(inst::disponivel());
        inst::sincronizar();
        if (c.analytics.is_null()) {
            EXPECT_EQ(chaves(), (ordered_json{{"analytics", "antes"}, {"consent", nullptr}}));
        } else {
            EXPECT_EQ(chaves(), (ordered_json{{"analytics", c.analytics}, {"consent", true}}));
        }
        const auto p = backend_.pedidos_em(LER);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].corpo, "{\"p_plano_id\": \"p1\"}");
        EXPECT_EQ(p[0].cabecalho("apikey"), "chave-publica");
        EXPECT_EQ(p[0].cabecalho("Authorization"), "Bearer chave-publica");
        backend_.limpar_pedidos();
    }
}

TEST_F(Institucional, DecisaoEspelhadaLigaOColetor)
{
    responder(LER, "true");
    EXPECT_FALSE(col::analytics_ativo());
    inst::sincronizar();
    EXPECT_TRUE(col::analytics_ativo());
    EXPECT_TRUE(col::consent_mostrado());
    col::registrar("app_aberto");
    EXPECT_EQ(fila::ler_todos().size(), 1u);
}

TEST_F(Institucional, EscritaSoEspelhaQuandoOBackendConfirma)
{
    responder(DEFINIR, "true");
    EXPECT_TRUE(inst::definir(false));
    EXPECT_EQ(chaves(), (ordered_json{{"analytics", false}, {"consent", true}}));
    const auto p = backend_.pedidos_em(DEFINIR);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].json().dump(), nlohmann::ordered_json({{"p_plano_id", "p1"},
                                                          {"p_valor", false},
                                                          {"p_responsavel", "Profa. L\u00facia"},
                                                          {"p_hostname", p[0].json()["p_hostname"]}})
                                      .dump());

    for (const auto& [corpo, status] :
         std::vector<std::pair<std::string, int>>{{"", 200}, {"false", 200}, {"true", 403}}) {
        SCOPED_TRACE(corpo + " " + std::to_string(status));
        cfg::atualizar({{"analytics", false}, {"analytics_consent_shown", false}});
        responder(DEFINIR, corpo, status);
        EXPECT_FALSE(inst::definir(true));
        EXPECT_EQ(chaves(), (ordered_json{{"analytics", false}, {"consent", false}}));
    }
}

TEST_F(Institucional, AutorEONomeDoCacheSenaoOEmail)
{
    responder(DEFINIR, "true");
    struct Caso {
        std::optional<idm::Responsavel> r;
        const char* autor;
    };
    for (const auto& c : {Caso{idm::Responsavel{"", "l@x.org"}, "l@x.org"}, Caso{idm::Responsavel{"", ""}, ""},
                          Caso{std::nullopt, ""}}) {
        idm::_definir_responsavel_para_testes(std::optional<std::optional<idm::Responsavel>>(c.r));
        backend_.limpar_pedidos();
        EXPECT_TRUE(inst::definir(true));
        EXPECT_EQ(backend_.pedidos_em(DEFINIR).at(0).json()["p_responsavel"], c.autor);
    }
}

TEST_F(Institucional, LogDeAuditoria)
{
    const std::string linhas =
        R"([{"valor": true, "responsavel": "B", "hostname": "h2", "criado_em": "2026-02-01T10:00:00Z"},
                                   {"valor": false, "responsavel": "A", "hostname": "h1", "criado_em": "2026-01-01T10:00:00Z"}])";
    responder(LOG, linhas);
    const auto r = inst::log();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["responsavel"], "B");
    EXPECT_EQ(r[1]["hostname"], "h1");
    EXPECT_EQ(inst::log(1).size(), 2u) << "rows come back as the backend sent them";
    const auto p = backend_.pedidos_em(LOG);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].corpo,
              "{\"p_fingerprint\": \"0123456789abcdefffffffffffffffffffffffffffffffffffffffffffffffff\", "
              "\"p_plano_id\": \"p1\", \"p_limite\": 10}");
    EXPECT_EQ(p[1].json()["p_limite"], 1);

    for (const char* corpo : {"{\"valor\": true}", "null", ""}) {
        responder(LOG, corpo);
        EXPECT_TRUE(inst::log().empty()) << corpo;
    }
    backend_.falhar(LOG, vt_teste::Falha::erro_http, 500);
    EXPECT_TRUE(inst::log().empty());
}

}  // namespace
