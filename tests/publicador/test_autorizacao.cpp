// Requests for institution-wide publication, their approval, refusal and lapse.

#include <gtest/gtest.h>

#include "publicador/ambiente_publicador.h"
#include "sync/publicador.h"

namespace pub = veltramond::sync::publicador;
using vt_teste::Falha;
using Json = nlohmann::ordered_json;

namespace {

// 2026-04-01T00:00:00Z
constexpr long long AGORA = 1775001600;

class Autorizacao : public vt_teste::AmbientePublicador {
protected:
    void SetUp() override
    {
        AmbientePublicador::SetUp();
        pub::_definir_relogio_para_testes([] { return AGORA; });
    }
    void TearDown() override
    {
        pub::_definir_relogio_para_testes(nullptr);
        AmbientePublicador::TearDown();
    }
    void linha(const std::string& uuid, const std::string& amb, const std::string& em)
    {
        back.inserir(pub::_IDX_TABLE, {{"uuid", uuid},
                                       {"grupo", "G1"},
                                       {"ambiente", amb},
                                       {"nome", uuid},
                                       {"status", "ativo_visivel"},
                                       {"scope", "campus"},
                                       {"autorizacao", "pendente"},
                                       {"solicitado_por", "Norte"},
                                       {"solicitado_em", em},
                                       {"modificado_em", em}});
    }
    Json row(const std::string& uuid) const
    {
        for (const auto& l : back.linhas(pub::_IDX_TABLE))
            if (l["uuid"] == uuid) return l;
        return {};
    }
};

TEST_F(Autorizacao, Expiracao)
{
    const std::pair<const char*, bool> casos[] = {
        {"2026-03-02T00:00:00+00:00", true},  // exactly 30 days
        {"2026-03-02T00:00:01Z", false},      // 29 days 23:59:59
        {"2026-03-01T21:00:00-03:00", true},
        {"2026-01-01T00:00:00", false},  // no offset: never
        {"", false},
        {"ontem", false},
    };
    for (const auto& [em, esperado] : casos) EXPECT_EQ(pub::_autorizacao_expirada(em), esperado) << em;
}

TEST_F(Autorizacao, PendentesMarcaAsVencidasEMantemAOrdem)
{
    linha("velha", "aula", "2026-02-01T00:00:00+00:00");
    linha("a", "aula", "2026-03-10T00:00:00+00:00");
    linha("b", "pesquisa", "2026-03-20T00:00:00+00:00");
    const Json lista = pub::listar_pendentes("G1");
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0]["uuid"], "a");
    EXPECT_EQ(lista[1]["ambiente"], "pesquisa");
    EXPECT_EQ(lista[0].size(), 6u);
    EXPECT_EQ(row("velha")["autorizacao"], "expirada");
    EXPECT_EQ(row("velha")["scope"], "campus");

    back.limpar_pedidos();
    EXPECT_TRUE(pub::listar_pendentes("").empty());
    EXPECT_TRUE(back.pedidos().empty());
}

TEST_F(Autorizacao, MarcaQueFalhaAindaDeixaDeFora)
{
    linha("velha", "aula", "2026-02-01T00:00:00+00:00");
    std::string rota = "/rest/v1/";
    rota.append(pub::_IDX_TABLE);
    back.rota("PATCH", rota, [](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::json({}, 500); });
    EXPECT_TRUE(pub::listar_pendentes("G1").empty());
    EXPECT_EQ(row("velha")["autorizacao"], "pendente");
}

TEST_F(Autorizacao, PedidoAprovacaoERecusaDiretos)
{
    linha("x", "aula", "2026-03-10T00:00:00+00:00");
    back.inserir(pub::_ACK_TABLE, {{"uuid", "x"}, {"grupo", "G1"}, {"machine_id", "m"}, {"modificado_em", "v"}});
    EXPECT_TRUE(pub::solicitar_autorizacao("x", "G1", ""));
    EXPECT_EQ(row("x")["solicitado_por"], "");
    EXPECT_EQ(row("x")["solicitado_em"].get<std::string>().size(), 25u);
    EXPECT_TRUE(pub::recusar_autorizacao("x", "G1"));
    EXPECT_EQ(row("x")["autorizacao"], "recusada");
    EXPECT_EQ(row("x")["scope"], "campus");

    back.limpar_pedidos();
    EXPECT_TRUE(pub::aprovar_escopo_all("x", "G1"));
    const auto pedidos = back.pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].metodo, "PATCH");
    EXPECT_EQ(pedidos[1].metodo, "DELETE");
    EXPECT_EQ(row("x")["scope"], "all");
    EXPECT_EQ(row("x")["travado"], true);
    EXPECT_TRUE(back.linhas(pub::_ACK_TABLE).empty());

    // The row write fails: the acknowledgements are not touched.
    back.falhar("/rest/v1/experimentos_index", Falha::erro_http, 403);
    back.limpar_pedidos();
    EXPECT_FALSE(pub::aprovar_escopo_all("x", "G1"));
    EXPECT_EQ(back.pedidos().size(), 1u);
}

TEST_F(Autorizacao, MarcaDeExpiracaoNuncaPelaApi)
{
    ligar_api();
    linha("x", "aula", "2026-02-01T00:00:00+00:00");
    EXPECT_TRUE(pub::recusar_marcar_expirada("x", "G1"));
    EXPECT_TRUE(api.pedidos().empty());
    EXPECT_TRUE(pub::aprovar_escopo_all("x", "G1"));  // through the API
    EXPECT_EQ(api.contar("/experimento/x/aprovar_escopo_all"), 1u);
}

}  // namespace
