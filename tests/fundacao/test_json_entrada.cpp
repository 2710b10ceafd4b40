// JSON from outside: one whole value, bounded nesting, no hidden tail.
#include "base/json_entrada.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using namespace veltramond::base::json_entrada;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {
std::string aninhado(std::size_t n, char abre, char fecha) { return std::string(n, abre) + std::string(n, fecha); }
}  // namespace

// Nesting far beyond the bound is refused before any value is built: copying
// such a value overflowed the stack. Runs on the test's own (default) stack.
TEST(JsonEntrada, AninhamentoProfundoERecusadoSemEstourarAPilha)
{
    std::string objetos;
    for (int i = 0; i < 70000; ++i) objetos += "{\"a\":";
    objetos += "1" + std::string(70000, '}');
    for (const std::string& texto : {aninhado(70000, '[', ']'), objetos}) {
        EXPECT_TRUE(ler<json>(texto).is_discarded());
        EXPECT_TRUE(ler<ordered_json>(texto).is_discarded());
        EXPECT_THROW(ler_ou_lancar<ordered_json>(texto), json::parse_error);
        EXPECT_EQ(examinar(texto).defeito, Defeito::profundo);
    }
    // The bound itself is accepted, one level more is not; brackets inside
    // texts (escaped quotes included) do not count.
    EXPECT_FALSE(ler<json>(aninhado(PROFUNDIDADE_MAXIMA, '[', ']')).is_discarded());
    EXPECT_TRUE(ler<json>(aninhado(PROFUNDIDADE_MAXIMA + 1, '[', ']')).is_discarded());
    const std::string em_texto = "[\"\\\"" + std::string(500, '[') + "\"]";
    EXPECT_EQ(ler<json>(em_texto), json::array({"\"" + std::string(500, '[')}));
}

TEST(JsonEntrada, OTextoInteiroEUmValor)
{
    struct Caso {
        std::string texto;
        bool valido;
    };
    const Caso casos[] = {
        {"{\"a\": [1, 2]}", true},
        {" \t\r\n[1] \n\t ", true},
        {std::string("[1]\0", 4), false},  // a NUL ended the parse before
        {std::string("[1]\0[2, 3]", 10), false},
        {std::string("[\"a\0b\"]", 7), false},
        {"[1] x", false},
        {"[1][2]", false},
        {"", false},
        {"[1", false},
        // Beyond a double: the parser's own error is of another type.
        {"1e400", false},
        {"[-1e400]", false},
        {"{\"a\": 2e308}", false},
        {"[1e308]", true},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(!ler<ordered_json>(c.texto).is_discarded(), c.valido) << c.texto.size();
        if (!c.valido) {
            EXPECT_THROW(ler_ou_lancar<json>(c.texto), json::parse_error) << c.texto;
            EXPECT_THROW(ler_ou_lancar<ordered_json>(c.texto), json::parse_error) << c.texto;
        }
    }
}

TEST(JsonEntrada, InteirosAlemDe64BitsSoSaoRecusadosQuandoPedido)
{
    const Opcoes recusar{PROFUNDIDADE_MAXIMA, true};
    struct Caso {
        const char* texto;
        bool recusado;
    };
    const Caso casos[] = {
        {"[18446744073709551615]", false},  // largest unsigned
        {"[18446744073709551616]", true},
        {"[-9223372036854775808]", false},  // smallest signed
        {"[-9223372036854775809]", true},
        {"{\"n\": 123456789012345678901234567890}", true},
        {"[1.8446744073709551616e19, 123456789012345678901234567890.5]", false},  // already floating point
        {"[\"123456789012345678901234567890\"]", false},                          // a text
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ler<json>(c.texto, recusar).is_discarded(), c.recusado) << c.texto;
        EXPECT_FALSE(ler<json>(c.texto).is_discarded()) << c.texto;
    }
}

// Every reader of a service's answer or of a record another program wrote asks
// this one question; the services mean the loose truth of their own language.
TEST(JsonEntrada, VerdadeDeCadaValor)
{
    struct Caso {
        const char* texto;
        bool esperado;
    };
    const Caso casos[] = {
        {"null", false},
        {"false", false},
        {"true", true},
        {"0", false},
        {"-0", false},
        {"0.0", false},
        {"-0.0", false},
        {"1", true},
        {"-1", true},
        {"0.5", true},
        {"1e-300", true},
        {"18446744073709551615", true},
        {"-9223372036854775808", true},
        {R"("")", false},
        {R"(" ")", true},
        {R"("0")", true},
        {R"("false")", true},
        {R"("true")", true},
        {"[]", false},
        {"[0]", true},
        {"[null]", true},
        {"{}", false},
        {R"({"ok":false})", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(verdadeiro(ler<json>(c.texto)), c.esperado);
        EXPECT_EQ(verdadeiro(ler<ordered_json>(c.texto)), c.esperado);
    }
    // A text that did not parse carries nothing true.
    const auto ruim = ler<json>("{");
    ASSERT_TRUE(ruim.is_discarded());
    EXPECT_FALSE(verdadeiro(ruim));
    // Values built in memory, not parsed: bytes and a float zero of either sign.
    EXPECT_FALSE(verdadeiro(json::binary({})));
    EXPECT_TRUE(verdadeiro(json::binary({0})));
    EXPECT_FALSE(verdadeiro(json(-0.0)));
    EXPECT_FALSE(verdadeiro(json(std::uint64_t{0})));
}

// A whole number from outside: each edge of the 64-bit range as written, a
// number past it (integer or exponent) both refused and held at the end of
// the range, fractions refused or cut, and the values that are no number.
// Each is also read against a place's own narrower range (0..1000).
TEST(JsonEntrada, InteiroDeForaNasBordasDaFaixa)
{
    constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
    constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
    using O = std::optional<std::int64_t>;
    struct Caso {
        const char* texto;
        O recusando;  // fora = recusar, fracao = recusar
        O saturando;  // fora = saturar, fracao = recusar
        O truncando;  // fora = recusar, fracao = truncar
        O em_0_1000;  // minimo 0, maximo 1000, saturar
    };
    const Caso casos[] = {
        {"0", 0, 0, 0, 0},
        {"-0", 0, 0, 0, 0},
        {"-0.0", 0, 0, 0, 0},
        {"42", 42, 42, 42, 42},
        {"-7", -7, -7, -7, 0},
        {"3.0", 3, 3, 3, 3},
        {"1e3", 1000, 1000, 1000, 1000},
        {"1E3", 1000, 1000, 1000, 1000},
        {"2.5", {}, {}, 2, {}},
        {"-2.5", {}, {}, -2, {}},
        {"1e-300", {}, {}, 0, {}},
        {"9223372036854775807", MAX, MAX, MAX, 1000},
        {"9223372036854775808", {}, MAX, {}, 1000},
        {"18446744073709551615", {}, MAX, {}, 1000},
        {"-9223372036854775808", MIN, MIN, MIN, 0},
        // Below -2^63 the parser keeps only a double: this one is -2^63 itself,
        // the next one down (-2^63 - 2048) is past the range.
        {"-9223372036854775809", MIN, MIN, MIN, 0},
        {"-9223372036854777856", {}, MIN, {}, 0},
        // 2^63 and past it as floating point: never converted.
        {"9.223372036854775807e18", {}, MAX, {}, 1000},
        {"-9.223372036854775808e18", MIN, MIN, MIN, 0},
        {"1e21", {}, MAX, {}, 1000},
        {"-1e21", {}, MIN, {}, 0},
        {"1.7976931348623157e308", {}, MAX, {}, 1000},
        {"-1.7976931348623157e308", {}, MIN, {}, 0},
        {"1001", 1001, 1001, 1001, 1000},
        {R"("5")", {}, {}, {}, {}},
        {R"("1e21")", {}, {}, {}, {}},
        {R"("")", {}, {}, {}, {}},
        {"true", {}, {}, {}, {}},
        {"false", {}, {}, {}, {}},
        {"null", {}, {}, {}, {}},
        {"[1]", {}, {}, {}, {}},
        {R"({"n":1})", {}, {}, {}, {}},
    };
    const RegraInteiro recusar{};
    const RegraInteiro saturar{.fora = ForaDaFaixa::saturar};
    const RegraInteiro truncar{.fracao = Fracao::truncar};
    const RegraInteiro faixa{.fora = ForaDaFaixa::saturar, .minimo = 0, .maximo = 1000};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const json v = ler<json>(c.texto);
        ASSERT_FALSE(v.is_discarded());
        EXPECT_EQ(inteiro(v, recusar), c.recusando);
        EXPECT_EQ(inteiro(v, saturar), c.saturando);
        EXPECT_EQ(inteiro(v, truncar), c.truncando);
        EXPECT_EQ(inteiro(v, faixa), c.em_0_1000);
        EXPECT_EQ(inteiro(ler<ordered_json>(c.texto), saturar), c.saturando);
    }
    // Values no parser makes, but a record built in memory may hold.
    for (const double d : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(inteiro(json(d), saturar), std::nullopt);
    EXPECT_EQ(inteiro(json(std::numeric_limits<double>::infinity()), saturar), MAX);
    EXPECT_EQ(inteiro(json(-std::numeric_limits<double>::infinity()), saturar), MIN);
    EXPECT_EQ(inteiro(json(std::numeric_limits<double>::infinity()), recusar), std::nullopt);
    EXPECT_EQ(inteiro(json::binary({1})), std::nullopt);
}

// An identifier is a text or a JSON integer in decimal; nothing else is one.
TEST(JsonEntrada, IdentificadorEhTextoOuInteiro)
{
    using O = std::optional<std::string>;
    const std::pair<const char*, O> casos[] = {
        {R"("abc-1")", "abc-1"},
        {R"("123")", "123"},
        {"123", "123"},
        {"0", "0"},
        {"-5", "-5"},
        {"9223372036854775807", "9223372036854775807"},
        {"18446744073709551615", "18446744073709551615"},
        {R"("")", {}},
        {"123.0", {}},
        {"1.5", {}},
        {"1e3", {}},
        {"true", {}},
        {"false", {}},
        {"null", {}},
        {"[123]", {}},
        {R"({"id":123})", {}},
    };
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(identificador(ler<json>(texto)), esperado);
        EXPECT_EQ(identificador(ler<ordered_json>(texto)), esperado);
    }
}
