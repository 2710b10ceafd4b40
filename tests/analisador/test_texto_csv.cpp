// The cell and row text under the session-file reader: numbers and decimals
// read from cells, the UTF-8 check and the row split (both against plain
// byte-by-byte versions over random texts, in each build of the block scan),
// quoted cells, blank lines and the limit on the cells a row keeps.
#include "core/linhas_rapidas.h"
#include "core/texto_csv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <random>

using namespace analisador::core;

namespace {

TEST(TextoCsv, NumerosDasCelulas)
{
    const struct {
        const char* texto;
        std::optional<double> numero;
    } casos[] = {
        {" 12.9 ", 12.9},
        {"-0.5", -0.5},
        {"+3", 3.0},
        {"1e3", 1000.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
        {"nan(1)", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(numero_da_celula(c.texto), c.numero) << c.texto;
    EXPECT_EQ(inteiro_da_celula("12.9"), 12);
    EXPECT_EQ(inteiro_da_celula("-0.5"), 0);
    EXPECT_FALSE(inteiro_da_celula("nan"));
    EXPECT_THROW(inteiro_da_celula("-inf"), ErroCsv);
    EXPECT_EQ(inteiro_da_celula("1e30"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(inteiro_da_celula("-1e300"), std::numeric_limits<std::int64_t>::min());

    const struct {
        const char* texto;
        std::optional<std::int64_t> valor;
    } decimais[] = {
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"-0", 0},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min()},
        {"2.0", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"--5", std::nullopt},
        {"+-6", std::nullopt},
        {"-+5", std::nullopt},
        {"++1", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : decimais) EXPECT_EQ(inteiro_decimal(c.texto), c.valor) << c.texto;
}

// Decimal cells are read without the general reader where that is exact:
// random decimal texts, up to 18 digits around the point, with and without a
// sign, must give the very same double (sign of zero included).
TEST(TextoCsv, DecimaisIguaisAoLeitorGeral)
{
    std::mt19937_64 rnd(32);
    for (int caso = 0; caso < 50000; ++caso) {
        std::string t;
        const auto sinal = rnd() % 4;
        if (sinal == 1) t += '-';
        if (sinal == 2) t += '+';
        const auto antes = rnd() % 10;
        const auto depois = rnd() % 10;
        for (std::uint64_t k = 0; k < antes; ++k) t += static_cast<char>('0' + rnd() % 10);
        t += '.';
        for (std::uint64_t k = 0; k < depois; ++k)
            t += static_cast<char>('0' + rnd() % (caso % 7 == 0 ? 1 : 10));  // zeros now and then
        std::optional<double> esperado;
        const std::string_view sem_sinal = std::string_view(t).substr(sinal == 1 || sinal == 2 ? 1 : 0);
        double v = 0.0;
        const auto [fim, ec] = std::from_chars(sem_sinal.data(), sem_sinal.data() + sem_sinal.size(), v);
        if (ec == std::errc() && fim == sem_sinal.data() + sem_sinal.size()) esperado = sinal == 1 ? -v : v;
        const auto lido = numero_da_celula(t);
        ASSERT_EQ(lido.has_value(), esperado.has_value()) << t;
        if (lido) {
            ASSERT_EQ(std::memcmp(&*lido, &*esperado, sizeof(double)), 0) << t << " " << *lido << " " << *esperado;
        }
    }
}

// The UTF-8 check done the plain way, one code point at a time.
void utf8_igual_ao_conferido();

bool utf8_simples(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80                 ? 1
                              : c >= 0xC2 && c <= 0xDF ? 2
                              : c >= 0xE0 && c <= 0xEF ? 3
                              : c >= 0xF0 && c <= 0xF4 ? 4
                                                       : 0;
        if (n == 0 || i + n > s.size()) return false;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        const char32_t menor[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < menor[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// Random texts of ASCII runs and whole, cut or malformed sequences, at every
// offset from the start: the check must agree with the plain one, in both
// of its builds (the 64-byte blocks read with SSE2 or with AVX2) where the
// processor runs both.
TEST(TextoCsv, Utf8IgualAoConferidoPontoAPonto)
{
    struct Volta {
        ~Volta() { _escolher_varredura(CaminhoVarredura::automatico); }
    } volta;
    for (const CaminhoVarredura caminho : {CaminhoVarredura::basico, CaminhoVarredura::avx2}) {
        if (_escolher_varredura(caminho) != caminho) continue;
        SCOPED_TRACE(caminho == CaminhoVarredura::avx2 ? "AVX2" : "basico");
        utf8_igual_ao_conferido();
    }
}

void utf8_igual_ao_conferido()
{
    std::mt19937 rnd(20261220);
    const std::string_view pedacos[] = {
        "a",
        "0123456789abcde",
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
        ",",
        "\r\n",
        "\xC3\xA9",
        "\xE2\x80\x94",
        "\xF0\x9F\x98\x80",
        "\xF4\x8F\xBF\xBF",
        "\xED\x9F\xBF",
        "\xEE\x80\x80",
        "\xC3",
        "\xE2\x80",
        "\xF0\x9F\x98",
        "\x80",
        "\xBF",
        "\xC0\xAF",
        "\xC1\xBF",
        "\xE0\x80\xAF",
        "\xE0\x9F\xBF",
        "\xED\xA0\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xFE",
        "\xFF",
    };
    int recusados = 0;
    for (int caso = 0; caso < 20000; ++caso) {
        std::string t;
        const auto n = rnd() % 12;
        // Mostly whole sequences, so that a bad byte often sits deep in a valid text.
        for (std::uint32_t k = 0; k < n; ++k) t += pedacos[rnd() % 4 == 0 ? rnd() % std::size(pedacos) : rnd() % 9];
        const bool esperado = utf8_simples(t);
        recusados += !esperado;
        ASSERT_EQ(utf8_valido(t), esperado) << testing::PrintToString(t);
        // The same text behind an ASCII run, so that its sequences straddle the check's 64-byte blocks.
        const std::string deslocado = std::string(1 + rnd() % 127, 'a') + t;
        ASSERT_EQ(utf8_valido(deslocado), esperado) << testing::PrintToString(deslocado);
    }
    EXPECT_GT(recusados, 2000);
    EXPECT_LT(recusados, 18000);
}

TEST(TextoCsv, CelulasEntreAspasELinhasVazias)
{
    LinhasCsv l("a,\"b,\"\"c\"\"\r\nd\",\r\n\r\n\"x\"y,z\n");
    ASSERT_TRUE(l.proxima());
    EXPECT_EQ(l.celulas(), (std::vector<std::string_view>{"a", "b,\"c\"\r\nd", ""}));
    ASSERT_TRUE(l.proxima());
    EXPECT_TRUE(l.celulas().empty());
    ASSERT_TRUE(l.proxima());
    EXPECT_EQ(l.celulas(), (std::vector<std::string_view>{"xy", "z"}));
    EXPECT_FALSE(l.proxima());
}

// The split done the plain way, byte by byte: the rows the reader must
// produce, or nothing where it must refuse the text.
std::optional<std::vector<std::vector<std::string>>> dividir_simples(std::string_view t)
{
    std::vector<std::vector<std::string>> linhas;
    std::size_t i = 0;
    const std::size_t n = t.size();
    const auto fim_de_celula = [](char c) { return c == ',' || c == '\n' || c == '\r'; };
    while (i < n) {
        std::vector<std::string> linha;
        if (t[i] == '\n' || t[i] == '\r') {
            // A CR is a line end only with its LF, or as the text's last byte (cut before the LF).
            if (t[i] == '\r' && i + 1 < n && t[i + 1] != '\n') return std::nullopt;
            i += t[i] == '\r' && i + 1 < n ? 2 : 1;
            linhas.push_back(linha);
            continue;
        }
        for (;;) {
            std::string cel;
            if (i < n && t[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= n) return std::nullopt;
                    if (t[i] == '"') {
                        if (i + 1 < n && t[i + 1] == '"') {
                            cel += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    cel += t[i++];
                }
                for (; i < n && !fim_de_celula(t[i]); ++i) {
                    if (t[i] == '"') return std::nullopt;
                    cel += t[i];
                }
            } else {
                for (; i < n && !fim_de_celula(t[i]); ++i) cel += t[i];
            }
            if (cel.size() > LinhasCsv::LIMITE_CELULA) return std::nullopt;
            linha.push_back(cel);
            if (i >= n) break;
            if (t[i] == ',') {
                ++i;
                continue;
            }
            if (t[i] == '\r' && i + 1 < n && t[i + 1] != '\n') return std::nullopt;
            i += t[i] == '\r' && i + 1 < n ? 2 : 1;
            break;
        }
        linhas.push_back(linha);
    }
    return linhas;
}

std::optional<std::vector<std::vector<std::string>>> dividir(std::string_view t)
{
    std::vector<std::vector<std::string>> linhas;
    try {
        LinhasCsv l(t);
        while (l.proxima()) linhas.emplace_back(l.celulas().begin(), l.celulas().end());
    } catch (const ErroCsv&) {
        return std::nullopt;
    }
    return linhas;
}

// The split reads the text 64 bytes at a time: random texts of separators,
// quotes and line ends, short and long cells across those blocks, must give
// the rows (or the refusal) of the plain byte-by-byte split.
// `pedacos` pieces drawn from `alfabeto`; one text in three may hold quotes,
// the others are quote-free, so that long runs of plain cells are common.
// A lone CR becomes CR LF three times in four.
template <std::size_t N>
std::string texto_sorteado(std::mt19937& rnd, const std::string_view (&alfabeto)[N], std::uint32_t pedacos)
{
    std::string t;
    const bool com_aspas = rnd() % 3 == 0;
    for (std::uint32_t k = 0; k < pedacos; ++k) {
        auto s = alfabeto[rnd() % N];
        if (!com_aspas && s.front() == '"') s = ",";
        if (s == "\r" && rnd() % 4 != 0) s = "\r\n";
        t += s;
    }
    return t;
}

TEST(TextoCsv, DivisaoIgualAdeByteAByteEmTextosAleatorios)
{
    std::mt19937 rnd(20261218);
    const std::string_view alfabeto[] = {
        "a", "7", ",", ",", "\"", "\"\"", "\r\n", "\n", "\r", " ", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
    int recusados = 0;
    for (int caso = 0; caso < 6000; ++caso) {
        const std::string t = texto_sorteado(rnd, alfabeto, rnd() % 60);
        const auto esperado = dividir_simples(t);
        recusados += !esperado;
        ASSERT_EQ(dividir(t), esperado) << testing::PrintToString(t);
    }
    EXPECT_GT(recusados, 100);
    EXPECT_LT(recusados, 5000);

    // A cell of exactly the limit passes, one byte more is refused, quoted or not.
    const std::string longa(LinhasCsv::LIMITE_CELULA, 'x');
    for (const std::string& t : {longa, "a," + longa + "x", "\"" + longa + "\"", "\"" + longa + "\"x,b"}) {
        const auto esperado = dividir_simples(t);
        EXPECT_EQ(dividir(t), esperado) << t.size();
    }
    EXPECT_TRUE(dividir_simples(longa));
    EXPECT_FALSE(dividir_simples("a," + longa + "x"));
}

}  // namespace

namespace {

// Rows split with a limit keep their first cells only, and the text is
// refused exactly where the split without a limit refuses it: the cells
// past the limit are still checked.
TEST(TextoCsv, LimiteDeCelulasGuardaAsPrimeirasEAindaConfereAsOutras)
{
    std::mt19937 rnd(20261219);
    const std::string_view alfabeto[] = {
        "a", "7", ",", ",", ",", "\"", "\"\"", "\r\n", "\n", "\r", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
    const auto dividir_com_limite = [](std::string_view t,
                                       std::size_t limite) -> std::optional<std::vector<std::vector<std::string>>> {
        std::vector<std::vector<std::string>> linhas;
        try {
            LinhasCsv l(t);
            while (l.proxima(limite)) linhas.emplace_back(l.celulas().begin(), l.celulas().end());
        } catch (const ErroCsv&) {
            return std::nullopt;
        }
        return linhas;
    };
    for (int caso = 0; caso < 6000; ++caso) {
        const std::string t = texto_sorteado(rnd, alfabeto, rnd() % 80);
        const std::size_t limite = 1 + rnd() % 4;
        auto esperado = dividir(t);
        if (esperado)
            for (auto& linha : *esperado)
                if (linha.size() > limite) linha.resize(limite);
        ASSERT_EQ(dividir_com_limite(t, limite), esperado) << limite << " " << testing::PrintToString(t);
    }
    // A long cell past the limit still refuses the text; one at the limit does not.
    const std::string longa(LinhasCsv::LIMITE_CELULA, 'x');
    EXPECT_FALSE(dividir_com_limite("a,b," + longa + "x\r\nc\r\n", 1));
    EXPECT_FALSE(dividir_com_limite("a,b,\"" + longa + "x\"\r\n", 1));
    EXPECT_EQ(dividir_com_limite("a,b," + longa + "\r\nc\r\n", 1),
              (std::vector<std::vector<std::string>>{{"a"}, {"c"}}));
}

}  // namespace
