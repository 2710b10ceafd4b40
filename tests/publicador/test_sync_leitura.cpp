// Opening read of a lab sync cycle and the confirmation of what it received.

#include <gtest/gtest.h>

#include "publicador/ambiente_publicador.h"
#include "instituicao/api.h"
#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"

namespace pub = veltramond::sync::publicador;
namespace sinc = veltramond::sync::sincronizador;
namespace api = veltramond::instituicao::api;
using vt_teste::RespostaApi;
using Json = nlohmann::ordered_json;

namespace {

// The moment used for every edit and acknowledgement here, except one row that spells the same
// instant with "Z" to show that both forms count as equal.
const std::string V = "2026-03-01T12:00:00+00:00";

// The tests share one starting state in the fake backend: experiment a is active and acknowledged
// by m1 at V, while d is deleted and has no acknowledgement. Until a test calls ligar_api, reads
// and confirmations take the REST path to that backend. The sync log is collected in memory so a
// test can also check which path was chosen and why.
class SyncLeitura : public vt_teste::AmbientePublicador {
protected:
    void SetUp() override
    {
        AmbientePublicador::SetUp();
        sinc::_definir_log_para_testes([this](const std::string& l) { sync_log.push_back(l); });
        back.tabela("maquinas_ativas", {"machine_id"});
        back.inserir(pub::_IDX_TABLE,
                     {{"uuid", "a"}, {"grupo", "G1"}, {"ambiente", "aula"}, {"status", "ativo_visivel"}});
        back.inserir(pub::_IDX_TABLE, {{"uuid", "d"}, {"grupo", "G1"}, {"ambiente", "aula"}, {"status", "deletado"}});
        back.inserir(pub::_ACK_TABLE, {{"uuid", "a"}, {"grupo", "G1"}, {"machine_id", "m1"}, {"modificado_em", V}});
    }
    void TearDown() override
    {
        // The log callback captures this, so it is taken out before the fixture goes away.
        sinc::_definir_log_para_testes(nullptr);
        AmbientePublicador::TearDown();
    }
    bool sync_contem(const std::string& trecho) const
    {
        for (const auto& l : sync_log)
            if (l.find(trecho) != std::string::npos) return true;
        return false;
    }
    // Registers an active machine of group G1. Several ids may share one host name, which the
    // storage clean-up test relies on. The last access lies so far ahead that no cut-off counted
    // back from today can drop the machine.
    void ativa(const std::string& mid, const std::string& host)
    {
        back.inserir("maquinas_ativas",
                     {{"machine_id", mid}, {"hostname", host}, {"fingerprint", "G1"}, {"ultimo_acesso", "2999-01-01"}});
    }
    std::vector<std::string> sync_log;
};

TEST_F(SyncLeitura, CaminhoRestLeIndiceEAcksEDeixaDelecoesParaDepois)
{
    const auto r = sinc::_obter_index("G1", "aula", "m1");
    ASSERT_EQ(r.index.size(), 1u);
    EXPECT_EQ(r.index[0]["uuid"], "a");
    EXPECT_EQ(r.acks_maquina, (std::map<std::string, std::string>{{"a", V}}));
    // No value means that deletions were not read, which differs from an empty list. The REST path
    // leaves them for _buscar_deletados, called next.
    EXPECT_FALSE(r.deletados.has_value());
    EXPECT_EQ(sinc::_buscar_deletados("G1", "aula"), std::vector<std::string>{"d"});
    // An empty machine id yields no acknowledgements, although the table holds one for m1.
    EXPECT_TRUE(sinc::_buscar_acks_maquina("G1", "").empty());
}

TEST_F(SyncLeitura, UmaLeituraPelaApi)
{
    ligar_api();
    // Item x exists in this answer and not in the backend, whose active row is a, so finding x
    // proves where the index came from.
    api.enfileirar("/index", RespostaApi::json({{"index", Json::array({{{"uuid", "x"}}})},
                                                {"acks", {{"x", V}}},
                                                {"deletados", Json::array()}}));
    const auto r = sinc::_obter_index("G1", "aula", "m1");
    EXPECT_EQ(r.index.size(), 1u);
    EXPECT_EQ(r.acks_maquina.at("x"), V);
    ASSERT_TRUE(r.deletados.has_value());  // an empty list counts as read
    EXPECT_TRUE(back.pedidos().empty());
    EXPECT_TRUE(sync_contem("index pelo VPS: 1 itens, 1 acks, 0 deletados"));
}

TEST_F(SyncLeitura, RespostaForaDoFormatoOuGrupoDiferenteUsaRest)
{
    ligar_api();
    // Three ways to break the format: acks as an array instead of an object, deletados absent, and
    // a bare array as the whole answer. No answer lists an item, so the single item expected below
    // can come only from the REST row a.
    for (const Json& resposta : {Json{{"index", Json::array()}, {"acks", Json::array()}, {"deletados", Json::array()}},
                                 Json{{"index", Json::array()}, {"acks", Json::object()}}, Json::array()}) {
        api.enfileirar("/index", RespostaApi::json(resposta));
        EXPECT_EQ(sinc::_obter_index("G1", "aula", "m1").index.size(), 1u) << resposta.dump();
    }
    EXPECT_TRUE(sync_contem("index: resposta do VPS fora do formato — caminho antigo"));

    // A token of another group must not feed this group's index. The cycle reads over REST instead
    // of failing.
    ligar_api("OUTRO");
    EXPECT_EQ(sinc::_obter_index("G1", "aula", "m1").index.size(), 1u);
    EXPECT_TRUE(sync_contem("index: grupo do token (OUTRO) != grupo local (G1) — ignorando o VPS neste ciclo"));
}

TEST_F(SyncLeitura, RecusaDaApiAbortaSemRest)
{
    ligar_api();
    api.enfileirar("/index", RespostaApi::detalhe(403, "nao"));
    // Unlike a malformed answer, an HTTP refusal is final for this read: it reaches the caller as
    // an exception and no REST request follows.
    EXPECT_THROW(sinc::_obter_index("G1", "aula", "m1"), api::ErroHTTP);
    EXPECT_TRUE(back.pedidos().empty());
}

TEST_F(SyncLeitura, LotePelaApiOuRecusado)
{
    ligar_api();
    const Json acks = Json::array({{{"uuid", "a"}, {"modificado_em", V}}});
    sinc::_registrar_acks_lote("G1", "m2", acks, Json::array());
    ASSERT_EQ(api.pedidos_em("/ack").size(), 1u);
    // The body holds the acknowledgements and nothing else; the group and machine id passed to the
    // call are not in it.
    EXPECT_EQ(Json::parse(api.pedidos_em("/ack")[0].corpo), (Json{{"acks", acks}}));
    api.enfileirar("/ack", RespostaApi::detalhe(409, "x"));
    // A refused batch is logged and the call returns normally, so a 409 does not end the cycle.
    sinc::_registrar_acks_lote("G1", "m2", acks, Json::array());
    EXPECT_TRUE(sync_contem("ack: servidor recusou o lote (HTTP 409"));
    EXPECT_TRUE(back.pedidos().empty());  // nothing went the REST way
    // Forgets the two earlier requests, so the count of zero below speaks for the empty batch
    // alone.
    api.limpar();
    sinc::_registrar_acks_lote("G1", "m2", Json::array(), Json::array());
    EXPECT_EQ(api.contar("/ack"), 0u);
}

TEST_F(SyncLeitura, LimpezaDoStorageSoComTodosOsHostsConfirmados)
{
    const Json acks = Json::array({{{"uuid", "a"}, {"modificado_em", V}}});
    const Json candidatos = Json::array({{{"uuid", "a"}, {"modificado_em", V}, {"storage_path", "G1/aula/a.vltmd"}}});
    // Counts storage requests since the start of the test, so it can't return to false once a
    // clean-up has happened. The negative checks therefore have to come first.
    auto limpou = [&] { return back.contar("/storage/v1/object/experimentos-lab") > 0; };

    // No active machine known: the object stays.
    sinc::_registrar_acks_lote("G1", "m2", acks, candidatos);
    EXPECT_FALSE(limpou());
    // LAB-01 under two ids, one acknowledged (m1), and LAB-02 (this machine, m2) just now.
    ativa("m1", "LAB-01");
    ativa("m1b", "LAB-01");
    ativa("m2", "LAB-02");
    // Confirmation is counted by host and not by id: LAB-01 is covered by m1 although m1b has
    // none, LAB-02 by the batch being sent, and LAB-03 is the one still open.
    ativa("m3", "LAB-03");
    sinc::_registrar_acks_lote("G1", "m2", acks, candidatos);
    EXPECT_FALSE(limpou());  // LAB-03 lacks it
    // With m3 the last host is covered. Its timestamp ends in "Z" where V ends in "+00:00", so a
    // plain text comparison would leave the object in storage.
    back.inserir(pub::_ACK_TABLE,
                 {{"uuid", "a"}, {"grupo", "G1"}, {"machine_id", "m3"}, {"modificado_em", "2026-03-01T12:00:00Z"}});
    sinc::_registrar_acks_lote("G1", "m2", acks, candidatos);
    EXPECT_TRUE(limpou());
    EXPECT_TRUE(back.linhas(pub::_IDX_TABLE)[0]["storage_path"].is_null());
}

}  // namespace
