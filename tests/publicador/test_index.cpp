// Addressing of the published-experiment index and the time-stamp rules that
// decide whether a copy is of the published version.

#include <regex>

#include <gtest/gtest.h>

#include "rede/supabase_config.h"
#include "sync/publicador.h"

namespace pub = veltramond::sync::publicador;
namespace cfg = veltramond::rede::supabase_config;

namespace {

// One pair of time stamps with the expected answer, shared by the two comparison tests below.
struct CasoTs {
    const char* a;
    const char* b;
    // Means "same instant" in MesmoInstante, but "a is newer than b" in LocalMaisNovo.
    bool mesmo;
};

TEST(PublicadorIndex, MesmoInstante)
{
    // Stamps with offsets are compared as instants: 09:00:00-03:00 is 12:00:00 in UTC and equals
    // 12:00:00Z. An empty text equals nothing, not even another empty text.
    const CasoTs casos[] = {
        {"", "", false},
        {"", "2026-03-01T12:00:00+00:00", false},
        {"2026-03-01T12:00:00+00:00", "", false},
        {"nao-e-data", "nao-e-data", true},  // equal texts need no parsing
        {"nao-e-data", "outra-coisa", false},
        {"2026-03-01T12:00:00Z", "2026-03-01T12:00:00+00:00", true},
        {"2026-03-01T12:00:00Z", "2026-03-01T09:00:00-03:00", true},
        {"2026-03-01T09:00:00-03:00", "2026-03-01T12:00:00.000000+00:00", true},
        {"2026-03-01T12:00:00Z", "2026-03-01T12:00:00.000000+00:00", true},
        {"2026-03-01T12:00:00", "2026-03-01T12:00:00+00:00", false},  // no offset never equals one
        {"2026-03-01T12:00:00", "2026-03-01T12:00:00.000", true},
        {"2026-03-01T12:00:01+00:00", "2026-03-01T12:00:00+00:00", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(pub::_same_ts(c.a, c.b), c.mesmo) << c.a << " | " << c.b;
        // Equality must not depend on the order of the arguments, so each pair is also tried
        // swapped.
        EXPECT_EQ(pub::_same_ts(c.b, c.a), c.mesmo) << c.b << " | " << c.a;
    }
}

TEST(PublicadorIndex, LocalMaisNovo)
{
    // Here 10:00:01-02:00 is 12:00:01 in UTC, one second after b, hence newer. Equal instants and
    // stamps that are empty or cannot be parsed all give false.
    const CasoTs casos[] = {
        {"2026-03-01T12:00:01", "2026-03-01T12:00:00+00:00", true},  // no offset read as UTC
        {"2026-03-01T12:00:00", "2026-03-01T12:00:00+00:00", false},
        {"2026-03-01T11:59:59+00:00", "2026-03-01T12:00:00+00:00", false},
        {"2026-03-01T10:00:01-02:00", "2026-03-01T12:00:00Z", true},
        {"lixo", "2026-03-01T12:00:00+00:00", false},
        {"2026-03-01T12:00:01+00:00", "lixo", false},
        {"", "2026-03-01T12:00:00+00:00", false},
        {"2026-03-01T12:00:00+00:00", "2026-03-01T12:00:00+00:00", false},
    };
    for (const auto& c : casos) EXPECT_EQ(pub::_local_mais_novo(c.a, c.b), c.mesmo) << c.a << " | " << c.b;
}

TEST(PublicadorIndex, CabecalhosEEnderecos)
{
    cfg::_definir_para_testes("", "");
    // Without a base address only the path and the query remain.
    EXPECT_EQ(pub::_idx_url("?uuid=eq.1"), "/rest/v1/experimentos_index?uuid=eq.1");

    cfg::_definir_para_testes("https://b.example", "k");
    auto h = pub::_headers();
    EXPECT_EQ(h, (veltramond::rede::http::Cabecalhos{{"apikey", "k"}, {"Authorization", "Bearer k"}}));
    h["X"] = "mudado";
    EXPECT_EQ(pub::_headers().size(), 2u);  // a new map each call
    // Extra headers are merged into the two standard ones, 2 + 1 = 3; an extra with a standard
    // name replaces that value, as the next line shows.
    EXPECT_EQ(pub::_headers({{"Content-Type", "application/json"}}).size(), 3u);
    EXPECT_EQ(pub::_headers({{"apikey", "outra"}}).at("apikey"), "outra");

    EXPECT_EQ(pub::_STORAGE(), "https://b.example/storage/v1/object/experimentos-lab");
    EXPECT_EQ(pub::_ack_url(), "https://b.example/rest/v1/experimentos_acks");
    // Data values are percent-encoded, "/" kept.
    EXPECT_EQ(pub::_filtro_linha("a b&c", "g/1"), "?uuid=eq.a%20b%26c&grupo=eq.g/1");
    // The settings are shared state outside the test, so they are emptied again at the end.
    cfg::_definir_para_testes("", "");
}

TEST(PublicadorIndex, CarimboEHash)
{
    const std::string agora = pub::_now_iso();
    EXPECT_EQ(agora.size(), 25u);
    EXPECT_TRUE(std::regex_match(agora, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00)"))) << agora;
    // The well-known SHA-256 test value for "abc", in lower-case hexadecimal.
    EXPECT_EQ(pub::_sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
