/*
 * Checks how an experiment's registro entry becomes a frequency mode and a per-minute flag, when
 * the absolute mode is let through, and which titles go with each mode. The gate test changes an
 * environment variable shared by the whole process, so it clears it before its last check.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "dados/registro.h"

namespace rg = veltramond::dados::registro;
using json = rg::json;

namespace {

struct CasoRegistro {
    const char* nome;
    const char* exp;
    const char* frequencia;
    bool por_minuto;
};

class TabelaRegistro : public ::testing::TestWithParam<CasoRegistro> {};

TEST_P(TabelaRegistro, ModoEfetivo)
{
    const auto& c = GetParam();
    const json exp = c.exp[0] ? json::parse(c.exp) : json();
    const auto [freq, minuto] = rg::config_registro(exp);
    EXPECT_EQ(freq, c.frequencia);
    EXPECT_EQ(minuto, c.por_minuto);
}

// Only the exact text "absoluta" selects that mode; other spellings fall back to "acumulada". The
// minute flag goes by truthiness instead: 1 and "sim" are true, "" is false. A registro that is
// not an object is ignored whole.
INSTANTIATE_TEST_SUITE_P(
    Registro, TabelaRegistro,
    ::testing::Values(CasoRegistro{"sem_registro", R"({})", "acumulada", false},
                      CasoRegistro{"nulo", "", "acumulada", false},
                      CasoRegistro{"absoluta_por_minuto", R"({"registro":{"frequencia":"absoluta","por_minuto":true}})",
                                   "absoluta", true},
                      CasoRegistro{"maiuscula", R"({"registro":{"frequencia":"Absoluta"}})", "acumulada", false},
                      CasoRegistro{"desconhecida", R"({"registro":{"frequencia":"relativa","por_minuto":1}})",
                                   "acumulada", true},
                      CasoRegistro{"registro_texto", R"({"registro":"absoluta"})", "acumulada", false},
                      CasoRegistro{"registro_lista", R"({"registro":["absoluta",true]})", "acumulada", false},
                      CasoRegistro{"por_minuto_vazio", R"({"registro":{"por_minuto":""}})", "acumulada", false},
                      CasoRegistro{"por_minuto_texto", R"({"registro":{"por_minuto":"sim"}})", "acumulada", true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Registro, PortaFechadaFazAbsolutaCorrerComoAcumulada)
{
    const json exp = json::parse(R"({"registro":{"frequencia":"absoluta","por_minuto":true}})");
    // A closed gate replaces only the frequency; the minute flag stays true.
    EXPECT_EQ(rg::_config_registro(exp, false), std::make_pair(std::string("acumulada"), true));

    ::unsetenv("VELTRAMOND_REGISTRO_ABSOLUTA");
    // With false as first argument, opening takes both the variable set to "1" and a probe that
    // returns true. Here the variable is missing.
    EXPECT_FALSE(rg::_absoluta_liberada(false, [] { return true; }));
    ::setenv("VELTRAMOND_REGISTRO_ABSOLUTA", "1", 1);
    EXPECT_FALSE(rg::_absoluta_liberada(false, [] { return false; }));  // packaged build
    EXPECT_TRUE(rg::_absoluta_liberada(false, [] { return true; }));
    // A probe that throws counts as closed and the exception does not escape. The explicit bool is
    // needed because a lambda that only throws would deduce void.
    EXPECT_FALSE(rg::_absoluta_liberada(false, []() -> bool { throw std::runtime_error("x"); }));
    ::setenv("VELTRAMOND_REGISTRO_ABSOLUTA", "yes", 1);
    // "yes" does not open the gate, although the probe agrees.
    EXPECT_FALSE(rg::_absoluta_liberada(false, [] { return true; }));
    ::unsetenv("VELTRAMOND_REGISTRO_ABSOLUTA");
    EXPECT_TRUE(rg::absoluta_liberada());
}

TEST(Registro, TitulosContemAsPalavrasQueOAnalisadorProcura)
{
    for (const auto& tabela : {rg::TITULO_SEGUNDO, rg::TITULO_MINUTO}) {
        // Exactly two entries, so adding a mode means revisiting these checks.
        ASSERT_EQ(tabela.size(), 2u);
        EXPECT_NE(tabela.at("acumulada"), tabela.at("absoluta"));
        for (const auto& [f, titulo] : tabela) EXPECT_NE(titulo.find("exibicao das figuras"), std::string::npos) << f;
    }
    // The accumulated title carries no parenthesis.
    EXPECT_EQ(rg::TITULO_SEGUNDO.at("acumulada").find('('), std::string::npos);
    EXPECT_EQ(rg::CAB_CLIQUES_TELA_VAZIA.at("absoluta"), "Cliques_durante_tela_vazia_no_segundo");
}

}  // namespace
