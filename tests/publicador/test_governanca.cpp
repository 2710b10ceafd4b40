// Governance of published experiments: the sync API first, the backend only
// when the API gave no decision, never after a refusal.

#include <gtest/gtest.h>

#include "rede/supabase_config.h"
#include "publicador/ambiente_publicador.h"
#include "instituicao/api.h"
#include "sync/publicador.h"
#include "suporte/respostas_json.h"

namespace pub = veltramond::sync::publicador;
namespace api = veltramond::instituicao::api;
namespace cfg = veltramond::rede::supabase_config;
using vt_teste::Falha;
using vt_teste::RespostaApi;
using Json = nlohmann::ordered_json;

namespace {

// The fixture seeds one visible, unlocked row of group G1. Each test then judges a governance call
// by its boolean, by that row afterwards and by which of the two fake servers was asked. The API
// stays off until a test calls ligar_api().
class Governanca : public vt_teste::AmbientePublicador {
protected:
    void SetUp() override
    {
        AmbientePublicador::SetUp();
        back.inserir(pub::_IDX_TABLE, {{"uuid", "exp-0001-x"},
                                       {"grupo", "G1"},
                                       {"ambiente", "aula"},
                                       {"status", "ativo_visivel"},
                                       {"travado", false}});
    }
    // Reads the table afresh on each call, so an expectation after an update sees the new values;
    // at() throws if the table is empty.
    Json linha() const { return back.linhas(pub::_IDX_TABLE).at(0); }
};

TEST_F(Governanca, ApiDesligadaVaiDiretoSemLog)
{
    EXPECT_TRUE(pub::atualizar_status_index("exp-0001-x", "G1", "lixeira"));
    EXPECT_EQ(linha()["status"], "lixeira");
    // 25 characters are 19 of date and time plus 6 of offset, as in 2026-03-01T12:00:00+00:00.
    EXPECT_EQ(linha()["status_em"].get<std::string>().size(), 25u);
    EXPECT_TRUE(pub::atualizar_travado_index("exp-0001-x", "G1", true));
    EXPECT_EQ(linha()["travado"], true);
    const auto patch = back.pedidos_em(std::string("/rest/v1/") + pub::_IDX_TABLE);
    // Has to stop the test on an empty list, because patch.back() below would be undefined.
    ASSERT_FALSE(patch.empty());
    EXPECT_EQ(patch.back().cabecalho("Prefer"), "return=minimal");
    EXPECT_EQ(patch.back().cabecalho("apikey"), "chave-pub");
    EXPECT_TRUE(linhas_log().empty());
    EXPECT_EQ(api.pedidos().size(), 0u);
}

TEST_F(Governanca, DecisaoDaApiEhFinal)
{
    ligar_api();
    struct Caso {
        RespostaApi resposta;
        bool resultado;
        // A fragment expected in the log, also used to label a failing case. An "ok" of false
        // returns false and still logs "status OK (API)", so that text marks an answer received,
        // not an action applied.
        const char* linha_log;
    } casos[] = {
        {RespostaApi::json({{"ok", true}}), true, "status OK (API) uuid=exp-0001"},
        {RespostaApi::json({{"ok", false}}), false, "status OK (API) uuid=exp-0001"},
        {RespostaApi::json(nullptr), true, "status OK (API)"},
        {RespostaApi::json(Json::object()), true, "status OK (API)"},
        {RespostaApi::json({{"outro", 1}}), true, "status OK (API)"},
        {RespostaApi::detalhe(403, "proibido"), false, "status exp-0001: servidor recusou (HTTP 403"},
    };
    for (const auto& c : casos) {
        api.enfileirar("/experimento/exp-0001-x/status", c.resposta);
        // Cleared in each round so that the zero below counts this call alone.
        back.limpar_pedidos();
        EXPECT_EQ(pub::atualizar_status_index("exp-0001-x", "G1", "ativo_oculto"), c.resultado) << c.linha_log;
        EXPECT_TRUE(log_contem(c.linha_log)) << c.linha_log;
        EXPECT_EQ(pedidos_backend("/rest/v1/"), 0u) << c.linha_log;  // no direct write after a decision
    }
    // Even the answers that returned true leave the seeded status: with the API in charge the
    // client makes no write of its own.
    EXPECT_EQ(linha()["status"], "ativo_visivel");
    const auto enviados = api.pedidos_em("/experimento/exp-0001-x/status");
    ASSERT_FALSE(enviados.empty());
    // The uuid travels in the path, so the body carries the new status and nothing else.
    EXPECT_EQ(Json::parse(enviados.front().corpo), (Json{{"novo_status", "ativo_oculto"}}));
}

// The action is applied on a true, on an "ok" that is true, and on what the
// service sends for "done" with nothing to add (no body, an object without
// "ok"); every other answer is a refusal: an "ok" of "true", 1, [true] or
// {"v":true}, a bare "true", 1 or [true].
TEST_F(Governanca, SoOTrueDaApiDaAAcaoPorAplicada)
{
    ligar_api();
    std::vector<Json> respostas;
    // Each value is tried as the whole body and as the value of "ok". The two can differ: a bare
    // null is applied, while {"ok":null} is refused.
    for (const Json& r : vt_teste::respostas_de_todo_tipo()) {
        respostas.push_back(r);
        respostas.push_back(Json{{"ok", r}});
    }
    for (const Json& r : respostas) {
        SCOPED_TRACE(r.dump());
        // Comparison with Json(true) is strict about type, so 1 and "true" do not match.
        // contains() must come before r["ok"], since reading a missing key of a const object is
        // undefined.
        const bool aplicada = r.is_null() || r == Json(true) ||
                              (r.is_object() && (!r.contains("ok") || r["ok"] == Json(true)));
        api.enfileirar("/experimento/exp-0001-x/status", RespostaApi::json(r));
        back.limpar_pedidos();
        EXPECT_EQ(pub::atualizar_status_index("exp-0001-x", "G1", "ativo_oculto"), aplicada);
        EXPECT_EQ(pedidos_backend("/rest/v1/"), 0u);
    }
}

TEST_F(Governanca, SemDecisaoDaApiCaiNoBackend)
{
    ligar_api();
    api.padrao("/experimento/exp-0001-x/travado", RespostaApi::detalhe(503, "fora"));
    // A 503 is no decision, unlike the 403 above, so the call goes on to the backend and returns
    // the result of that write.
    EXPECT_TRUE(pub::atualizar_travado_index("exp-0001-x", "G1", true));
    // The log line is matched in two pieces because the reason between the parentheses is not
    // fixed here.
    EXPECT_TRUE(log_contem("travado exp-0001: VPS indisponivel ("));
    EXPECT_TRUE(log_contem(") — caminho antigo"));
    EXPECT_EQ(linha()["travado"], true);
}

TEST_F(Governanca, GrupoDoTokenDiferenteUsaOGrupoLocal)
{
    ligar_api("OUTRO");
    api::maquinas();  // opens the session, which names group OUTRO
    // Stops here if the session does not name OUTRO, because the mismatch under test would not
    // exist.
    ASSERT_EQ(api::grupo_do_token(), "OUTRO");
    api.limpar();
    EXPECT_TRUE(pub::atualizar_status_index("exp-0001-x", "G1", "ativo_oculto"));
    EXPECT_TRUE(log_contem("status exp-0001: grupo do token (OUTRO) != grupo local (G1) — usando o caminho antigo"));
    EXPECT_EQ(api.contar("/experimento/exp-0001-x/status"), 0u);
    EXPECT_EQ(linha()["status"], "ativo_oculto");
}

TEST_F(Governanca, BackendRecusandoDaFalso)
{
    back.falhar("/rest/v1/", Falha::erro_http, 401);
    EXPECT_FALSE(pub::atualizar_status_index("exp-0001-x", "G1", "lixeira"));
    EXPECT_FALSE(pub::atualizar_travado_index("exp-0001-x", "G1", true));
    // A failed listing gives an empty list, not an exception.
    EXPECT_TRUE(pub::listar_index("G1", "aula").empty());
    // The 401 is removed first, so the next false comes from the empty settings.
    back.restaurar();
    cfg::_definir_para_testes("", "");
    back.limpar_pedidos();
    EXPECT_FALSE(pub::atualizar_status_index("exp-0001-x", "G1", "lixeira"));  // no backend, API off
    EXPECT_TRUE(back.pedidos().empty());
}

TEST_F(Governanca, VisibilidadePorCampus)
{
    Json ultimo_corpo;
    Json resposta = true;
    // Both locals are captured by reference: the test reads the last body and changes the answer
    // without registering the call again.
    back.rpc("definir_visibilidade_campus", [&](const Json& corpo) {
        ultimo_corpo = corpo;
        return resposta;
    });
    // No campus: nothing is asked of anybody.
    EXPECT_FALSE(pub::definir_visibilidade_campus("exp-0001-x", "G1", "", false));
    EXPECT_TRUE(back.pedidos().empty());

    EXPECT_TRUE(pub::definir_visibilidade_campus("exp-0001-x", "G1", "7", false));
    EXPECT_EQ(ultimo_corpo,
              (Json{{"p_uuid", "exp-0001-x"}, {"p_grupo", "G1"}, {"p_campus_id", "7"}, {"p_visivel", false}}));
    // On the direct path only a JSON true means applied. Null and {} are refused here, although
    // the sync API may send them for "done".
    for (const Json& r : {Json(false), Json(nullptr), Json(1), Json::object()}) {
        resposta = r;
        EXPECT_FALSE(pub::definir_visibilidade_campus("exp-0001-x", "G1", "7", true)) << r.dump();
    }
    // Through the API the campus is never sent: the service uses the session's.
    ligar_api();
    // The backend call would still answer {} from the last round, which counts as false, so this
    // true can only come from the API.
    EXPECT_TRUE(pub::definir_visibilidade_campus("exp-0001-x", "G1", "7", true));
    const auto enviados = api.pedidos_em("/experimento/exp-0001-x/visibilidade_campus");
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(Json::parse(enviados[0].corpo), (Json{{"visivel", true}}));
    EXPECT_TRUE(linhas_log().size() == 1u);
}

TEST_F(Governanca, ListagemDeixaDeForaOsDeletados)
{
    // Row b matches group and ambiente and is left out for its status; c misses on ambiente and d
    // on group.
    back.inserir(pub::_IDX_TABLE, {{"uuid", "b"}, {"grupo", "G1"}, {"ambiente", "aula"}, {"status", "deletado"}});
    back.inserir(pub::_IDX_TABLE, {{"uuid", "c"}, {"grupo", "G1"}, {"ambiente", "pesquisa"}, {"status", "lixeira"}});
    back.inserir(pub::_IDX_TABLE, {{"uuid", "d"}, {"grupo", "G2"}, {"ambiente", "aula"}, {"status", "lixeira"}});
    const Json lista = pub::listar_index("G1", "aula");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0]["uuid"], "exp-0001-x");
    EXPECT_EQ(lista[0]["travado"], false);  // every column

    back.limpar_pedidos();
    // An empty group returns an empty list without a request.
    EXPECT_TRUE(pub::listar_index("", "aula").empty());
    EXPECT_TRUE(back.pedidos().empty());
}

}  // namespace
