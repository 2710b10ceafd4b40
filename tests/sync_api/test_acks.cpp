// Delivery acknowledgements on the backend's table, against the shared
// stand-in backend.

#include <gtest/gtest.h>

#include "rede/supabase_config.h"
#include "suporte/backend_falso.h"
#include "sync/acks.h"
#include "instituicao/maquina.h"

namespace acks = veltramond::sync::acks;
namespace cfg = veltramond::rede::supabase_config;
using vt_teste::BackendFalso;
using vt_teste::Falha;

namespace {

constexpr const char* V = "2026-03-01T12:00:00+00:00";

// Gives each test its own backend and points the client at it. The configuration outlives the
// fixture, so TearDown blanks it; otherwise later tests would call a server that is gone.
class Acks : public ::testing::Test {
protected:
    void SetUp() override
    {
        back.tabela(acks::_ACK_TABLE, {"uuid", "grupo", "machine_id"});
        cfg::_definir_para_testes(back.url(), "chave-pub");
    }
    void TearDown() override { cfg::_definir_para_testes("", ""); }
    BackendFalso back;
};

// Instants are compared, not spellings: 09:00-03:00 is 12:00Z, and .500000 is .5. A time without
// an offset equals another without one but not the same clock time in UTC. Unreadable text matches
// only identical text, while empty or missing values match nothing. February 30 is not rolled over
// to March 2.
TEST(AcksVersao, MesmoInstante)
{
    struct Caso {
        std::optional<std::string> a, b;
        bool igual;
    } casos[] = {
        {"2026-03-01T12:00:00Z", "2026-03-01T12:00:00+00:00", true},
        {"2026-03-01T12:00:00Z", "2026-03-01T09:00:00-03:00", true},
        {"2026-03-01T12:00:00.500000+00:00", "2026-03-01T12:00:00.5Z", true},
        {"2026-03-01T12:00:00", "2026-03-01 12:00:00", true},
        {"2026-03-01T12:00:00", "2026-03-01T12:00:00Z", false},
        {"2026-03-01T12:00:00Z", "2026-03-01T12:00:01Z", false},
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"", "", false},
        {std::nullopt, "2026-03-01T12:00:00Z", false},
        {"2026-02-30T12:00:00Z", "2026-03-02T12:00:00Z", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(acks::_same_ts(c.a, c.b), c.igual) << c.a.value_or("-") << " / " << c.b.value_or("-");
}

TEST_F(Acks, RegistrarEVerificar)
{
    acks::_ack_registrar("e 1", "G", "2026-03-01T12:00:00Z", "m1");
    acks::_ack_registrar("e 1", "G", V, "m1");  // a repeat merges, no failure
    const auto linhas = back.linhas(acks::_ACK_TABLE);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0]["machine_id"], "m1");
    const auto p = back.pedidos().at(0);
    EXPECT_EQ(p.metodo, "POST");
    // Compared as exact text: field order is fixed and the timestamp goes out as the caller
    // spelled it.
    EXPECT_EQ(p.corpo, R"({"uuid":"e 1","grupo":"G","machine_id":"m1","modificado_em":"2026-03-01T12:00:00Z"})");
    EXPECT_EQ(p.cabecalho("apikey"), "chave-pub");
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-pub");
    EXPECT_EQ(p.cabecalho("Prefer"), "resolution=merge-duplicates,return=minimal");

    back.limpar_pedidos();
    // "outra" is no timestamp, yet this passes: _ack_verificar asks only whether the machine has a
    // row. _ack_verificar_versao also needs the same instant, so the missing offset and the later
    // month below both fail.
    EXPECT_TRUE(acks::_ack_verificar("e 1", "G", "outra", "m1"));
    EXPECT_TRUE(acks::_ack_verificar_versao("e 1", "G", "2026-03-01T12:00:00Z", "m1"));
    EXPECT_FALSE(acks::_ack_verificar_versao("e 1", "G", "2026-03-01T12:00:00", "m1"));
    EXPECT_FALSE(acks::_ack_verificar_versao("e 1", "G", "2026-04-01T12:00:00Z", "m1"));
    EXPECT_FALSE(acks::_ack_verificar("e 1", "G", V, "m2"));
    // The space in the uuid travels as %20, and each key column becomes its own eq filter.
    EXPECT_EQ(back.pedidos().at(0).consulta, "uuid=eq.e%201&grupo=eq.G&machine_id=eq.m1&select=machine_id");

    // Empty text is a machine of its own; no value is this machine.
    acks::_ack_registrar("e2", "G", V, "");
    acks::_ack_registrar("e3", "G", V);
    const auto todas = back.linhas(acks::_ACK_TABLE);
    EXPECT_EQ(todas[1]["machine_id"], "");
    EXPECT_EQ(todas[2]["machine_id"], veltramond::instituicao::maquina::obter_machine_id());
    // Leaving out the machine here picks the same id as when registering, so the row for e3 is
    // found.
    EXPECT_TRUE(acks::_ack_verificar("e3", "G", V));
}

TEST_F(Acks, HostnamesPorVersaoELimpeza)
{
    back.inserir(acks::_ACK_TABLE, {{"uuid", "e"}, {"grupo", "G"}, {"machine_id", "A"}, {"modificado_em", V}});
    back.inserir(acks::_ACK_TABLE,
                 {{"uuid", "e"}, {"grupo", "G"}, {"machine_id", "A2"}, {"modificado_em", "2026-03-01T12:00:00Z"}});
    back.inserir(acks::_ACK_TABLE, {{"uuid", "e"}, {"grupo", "G"}, {"machine_id", "B"}, {"modificado_em", V}});
    back.inserir(acks::_ACK_TABLE,
                 {{"uuid", "e"}, {"grupo", "G"}, {"machine_id", "C"}, {"modificado_em", "2025-01-01T00:00:00Z"}});
    back.inserir(acks::_ACK_TABLE, {{"uuid", "e"}, {"grupo", "H"}, {"machine_id", "D"}, {"modificado_em", V}});
    const std::map<std::string, std::string> host_de{{"A", "LAB-01"}, {"A2", "LAB-01"}, {"C", "LAB-03"}};
    // A and A2 share LAB-01 and collapse in the set, although A2 spells the version with Z. B has
    // no known host and appears under its id. C is left out for its older version and D for its
    // group.
    EXPECT_EQ(acks::_ack_hostnames("e", "G", V, host_de), (std::set<std::string>{"LAB-01", "B"}));

    // The four rows of group G go, whatever their version.
    EXPECT_TRUE(acks::_ack_limpar("e", "G"));
    EXPECT_EQ(back.linhas(acks::_ACK_TABLE).size(), 1u);  // the other group stays
    EXPECT_TRUE(acks::_ack_hostnames("e", "G", V, host_de).empty());
}

TEST_F(Acks, FalhasDaoOResultadoVazio)
{
    back.inserir(acks::_ACK_TABLE, {{"uuid", "e"}, {"grupo", "G"}, {"machine_id", "A"}, {"modificado_em", V}});
    // A refusal and a server error are treated alike: no exception, just false or an empty set.
    for (int status : {401, 500}) {
        back.falhar("", Falha::erro_http, status);
        EXPECT_FALSE(acks::_ack_limpar("e", "G"));
        EXPECT_TRUE(acks::_ack_hostnames("e", "G", V, {}).empty());
        EXPECT_FALSE(acks::_ack_verificar("e", "G", V, "A"));
        // Returns nothing to check; the single row counted at the end shows that Z was not stored.
        acks::_ack_registrar("e", "G", V, "Z");
        back.restaurar();
    }
    back.falhar("", Falha::lixo);
    // An unreadable reply also counts as not acknowledged rather than throwing.
    EXPECT_FALSE(acks::_ack_verificar_versao("e", "G", V, "A"));
    back.restaurar();

    // With the configuration blank, each call gives its empty result without sending a request,
    // and the row inserted at the start is still there.
    cfg::_definir_para_testes("", "");
    back.limpar_pedidos();
    acks::_ack_registrar("e", "G", V, "A");
    EXPECT_FALSE(acks::_ack_verificar("e", "G", V, "A"));
    EXPECT_FALSE(acks::_ack_verificar_versao("e", "G", V, "A"));
    EXPECT_TRUE(acks::_ack_hostnames("e", "G", V, {}).empty());
    EXPECT_FALSE(acks::_ack_limpar("e", "G"));
    EXPECT_TRUE(back.pedidos().empty());
    EXPECT_EQ(back.linhas(acks::_ACK_TABLE).size(), 1u);
}

}  // namespace
