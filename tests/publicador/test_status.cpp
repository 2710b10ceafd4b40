// Delivery status: which expected machines still lack the published version.

#include <gtest/gtest.h>

#include "publicador/ambiente_publicador.h"
#include "sync/publicador.h"

namespace pub = veltramond::sync::publicador;
using Json = nlohmann::ordered_json;

namespace {

// The version of each row made by publicado(). An acknowledgement counts as delivery only if it
// names this same instant.
const std::string MODIFICADO_EM = "2026-03-01T12:00:00+00:00";

class StatusEntrega : public vt_teste::AmbientePublicador {
protected:
    void SetUp() override
    {
        AmbientePublicador::SetUp();
        back.tabela("maquinas_ativas", {"machine_id"});
        back.tabela("maquinas_registradas", {"machine_id"});
    }
    // campus_id is a Json so that a machine without a campus can be stored with null. The access
    // date lies far ahead, so the age of the last access cannot drop the machine.
    void ativa(const std::string& mid, const std::string& host, const Json& campus_id, const std::string& campus_nome)
    {
        back.inserir("maquinas_ativas", {{"machine_id", mid},
                                         {"hostname", host},
                                         {"fingerprint", "G1"},
                                         {"campus_id", campus_id},
                                         {"campus_nome", campus_nome},
                                         {"ultimo_acesso", "2999-01-01"}});
    }
    void ack(const std::string& uuid, const std::string& mid, const std::string& v)
    {
        back.inserir(pub::_ACK_TABLE, {{"uuid", uuid}, {"grupo", "G1"}, {"machine_id", mid}, {"modificado_em", v}});
    }
    void publicado(const std::string& uuid, Json extra = Json::object())
    {
        Json l{{"uuid", uuid},
               {"grupo", "G1"},
               {"ambiente", "aula"},
               {"status", "ativo_visivel"},
               {"modificado_em", MODIFICADO_EM}};
        // Keys in extra replace the defaults or are added to them: {"status", "lixeira"} takes the
        // place of ativo_visivel, while "scope" is new.
        l.update(extra);
        back.inserir(pub::_IDX_TABLE, l);
    }
};

TEST_F(StatusEntrega, NadaPublicadoNaoLeMaquinas)
{
    publicado("t", {{"status", "lixeira"}});
    // A row in the trash is not awaited by any machine, so the result is empty and the other
    // tables need not be read.
    EXPECT_EQ(pub::status_publicados("G1", "aula"), Json::object());
    EXPECT_EQ(back.contar("/rest/v1/maquinas_ativas"), 0u);
    EXPECT_EQ(back.contar("/rest/v1/experimentos_acks"), 0u);
    // A single experiment without a status gives null, not an empty object.
    EXPECT_TRUE(pub::status_de_experimento("G1", "aula", "t").is_null());
    EXPECT_EQ(pub::status_publicados("", "aula"), Json::object());
}

TEST_F(StatusEntrega, RotulosVersaoEEscopo)
{
    ativa("m1", "LAB-01", "A", "Norte");
    ativa("m1b", "LAB-01", "A", "Norte");  // same computer, another identifier
    ativa("m2", "LAB-01", nullptr, "");
    ativa("m3", "LAB-10", "B", "Sul");
    // The spaces around the campus name are trimmed in the label, which becomes "LAB-2 (Norte)".
    ativa("m4", "LAB-2", "A", " Norte ");
    publicado("e", {{"autorizacao", "pendente"}, {"oculto_campi", nullptr}});
    // Nobody acknowledges c. m1 and m1b share host and campus and appear as one label; m3 belongs
    // to campus B and is not expected.
    publicado("c", {{"scope", "campus"}, {"campus_id", "A"}, {"status_em", "2026-03-04T09:00:00+00:00"}});
    ack("e", "m1b", "2026-03-01T12:00:00Z");      // same instant, other spelling
    ack("e", "m3", "2026-02-01T12:00:00+00:00");  // previous version only
    const Json r = pub::status_publicados("G1", "aula");
    ASSERT_EQ(r.size(), 2u);
    const Json& e = r["e"];
    EXPECT_EQ(e["status"], "amarelo");
    // The acknowledgement of m1b also covers m1. m2 has no campus, so its label is the bare host,
    // and m3 holds only the old version. The order is textual, so LAB-10 precedes LAB-2.
    EXPECT_EQ(e["faltando"], Json::array({"LAB-01", "LAB-10 (Sul)", "LAB-2 (Norte)"}));
    // The row has no scope, and the result fills in "all". In the same way a null oculto_campi
    // becomes an empty list and a missing status_em an empty text.
    EXPECT_EQ(e["scope"], "all");
    EXPECT_EQ(e["autorizacao"], "pendente");
    EXPECT_EQ(e["oculto_campi"], Json::array());
    EXPECT_EQ(e["publicado_em"], MODIFICADO_EM);
    EXPECT_EQ(e["status_em"], "");
    EXPECT_EQ(r["c"]["status_em"], "2026-03-04T09:00:00+00:00");
    // Campus scope: machines of campus A and those without a campus.
    EXPECT_EQ(r["c"]["faltando"], Json::array({"LAB-01", "LAB-01 (Norte)", "LAB-2 (Norte)"}));
    EXPECT_TRUE(r["c"]["autorizacao"].is_null());
    EXPECT_EQ(pub::status_de_experimento("G1", "aula", "c"), r["c"]);
}

TEST_F(StatusEntrega, SemAtivasUsaRegistradasESemNenhumaEhVerde)
{
    publicado("e");
    // With no machine expected, none can be lacking the version, so the status is green.
    EXPECT_EQ(pub::status_publicados("G1", "aula")["e"]["status"], "verde");
    back.inserir("maquinas_registradas", {{"machine_id", "r1"}, {"hostname", "PC-9"}, {"instituicao", "G1"}});
    // With no active machines the registered ones are expected. PC-9 has acknowledged nothing, so
    // the status turns yellow.
    const Json r = pub::status_publicados("G1", "aula");
    EXPECT_EQ(r["e"]["status"], "amarelo");
    EXPECT_EQ(r["e"]["faltando"], Json::array({"PC-9"}));
}

}  // namespace
