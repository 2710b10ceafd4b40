// Translation: loading, fall-backs, placeholders, and the shipped files.
#include "base/i18n.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>

#include "base/_base.h"
#include "auxiliar.h"
#include "base/config_store.h"
#include "suporte/locale_virgula.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;
namespace i18n = veltramond::base::i18n;
using i18n::Campo;
using i18n::t;
using nlohmann::json;

namespace {

// Points PASTA_APP at a folder of made-up language files.
class I18n : public ::testing::Test {
protected:
    // Every test gets its own new resource folder with a Portuguese and an English file. The data
    // folder's "dados" is cleared here and again in TearDown, so nothing kept there by one test
    // reaches the next.
    void SetUp() override
    {
        recursos = vt_teste::nova_pasta("rec");
        appdir = std::make_unique<vt_fund::Env>("APPDIR", recursos.string());
        fs::remove_all(veltramond::base::PASTA_DADOS() / "dados");
        // The two files differ on purpose: "x.n" exists only in Portuguese, to show what a missing
        // key gives in English, and no "es" file is written, which a later test of a language
        // without a file counts on.
        idioma("pt", R"({"comum.voltar": "Voltar", "selecao.ola": "Olá, {nome}!", "x.n": "{n:d} de {total}"})");
        idioma("en", R"({"comum.voltar": "Back", "selecao.ola": "Hello, {nome}!"})");
    }
    void TearDown() override { fs::remove_all(veltramond::base::PASTA_DADOS() / "dados"); }
    // Changes only the file on disk. Tests call it again halfway through to tell a table already
    // in memory from one read afresh.
    void idioma(const std::string& cod, const std::string& texto)
    {
        vt_fund::escrever(recursos / "dados" / "idiomas" / (cod + ".json"), texto);
    }
    fs::path recursos;
    std::unique_ptr<vt_fund::Env> appdir;
};

}  // namespace

TEST_F(I18n, TraduzCaiNaChaveEPreencheCampos)
{
    i18n::carregar("en");
    EXPECT_EQ(i18n::idioma_atual(), "en");
    EXPECT_EQ(t("comum.voltar"), "Back");
    EXPECT_EQ(t("x.n"), "x.n");  // no per-key fall-back to Portuguese
    EXPECT_EQ(t("selecao.ola", {{"nome", "P01"}}), "Hello, P01!");
    // A field without a value leaves the whole text as written, braces included, rather than a
    // half-filled one. The next line gets the same result when values are given but none has the
    // right name.
    EXPECT_EQ(t("selecao.ola"), "Hello, {nome}!");
    EXPECT_EQ(t("selecao.ola", {{"outro", 1}}), "Hello, {nome}!");
    EXPECT_EQ(t("nao.existe", {{"n", 1}}), "nao.existe");
    EXPECT_EQ(i18n::tq("comum.voltar"), QStringLiteral("Back"));
}

TEST_F(I18n, IdiomaGuardadoEFallbacks)
{
    veltramond::base::config_store::atualizar({{"idioma", "en"}});
    i18n::carregar("");
    EXPECT_EQ(i18n::idioma_atual(), "en");

    // Only offered codes become file names; anything else is Portuguese.
    for (const char* cod : {"fr", "../../etc/passwd", "EN"}) {
        // The "fr" file really exists, so falling back to Portuguese shows that the code was
        // refused, not that a file was lacking. "EN" shows that case counts.
        idioma("fr", R"({"comum.voltar": "Retour"})");
        veltramond::base::config_store::atualizar({{"idioma", cod}});
        i18n::carregar();
        // Only the first pass moves from English to Portuguese; the other two already start from
        // Portuguese.
        EXPECT_EQ(i18n::idioma_atual(), "pt") << cod;
        EXPECT_EQ(t("comum.voltar"), "Voltar");
    }

    fs::remove(recursos / "dados" / "idiomas" / "en.json");
    i18n::carregar("en");
    EXPECT_EQ(i18n::idioma_atual(), "pt");

    i18n::definir_idioma("es");  // stored, file missing: Portuguese shown
    // The stored choice and the language shown are separate: "es" stays stored while Portuguese is
    // shown. A code that is not offered, "xx" below, does not replace it.
    EXPECT_EQ(veltramond::base::config_store::obter("idioma"), "es");
    EXPECT_EQ(i18n::idioma_atual(), "pt");
    i18n::definir_idioma("xx");
    EXPECT_EQ(veltramond::base::config_store::obter("idioma"), "es");
}

TEST_F(I18n, TabelaVaziaTentaDeNovoACadaChamada)
{
    idioma("pt", "{}");
    i18n::carregar("pt");
    EXPECT_EQ(t("comum.voltar"), "comum.voltar");
    idioma("pt", "\xef\xbb\xbf{\"comum.voltar\": \"Voltar\"}");  // a byte-order mark is unparsable
    EXPECT_EQ(t("comum.voltar"), "comum.voltar");
    // No carregar follows this write: the lookup itself reads the file again, because the table
    // was still empty.
    idioma("pt", R"({"comum.voltar": "Voltar"})");
    EXPECT_EQ(t("comum.voltar"), "Voltar");
}

// A table read ahead serves only the next load of the same file, once.
TEST_F(I18n, AdiantadaServeSoAProximaCargaDoMesmoArquivo)
{
    veltramond::base::config_store::atualizar({{"idioma", "pt"}});
    i18n::adiantar();
    // Rewritten after the read-ahead, so the text tells the two sources apart: "Voltar" would come
    // from the copy in memory, "Voltar de novo" from the disk.
    idioma("pt", R"({"comum.voltar": "Voltar de novo"})");
    i18n::carregar("en");  // another file: read as it is, and the one read ahead dropped
    EXPECT_EQ(t("comum.voltar"), "Back");
    i18n::carregar("pt");
    EXPECT_EQ(t("comum.voltar"), "Voltar de novo");

    i18n::adiantar();
    // The disk now says "Terceira", so getting "Voltar de novo" from the next load proves that it
    // used the copy read ahead.
    idioma("pt", R"({"comum.voltar": "Terceira"})");
    i18n::carregar();  // the stored language: what was read ahead
    EXPECT_EQ(i18n::idioma_atual(), "pt");
    EXPECT_EQ(t("comum.voltar"), "Voltar de novo");
    i18n::carregar("pt");  // used once
    EXPECT_EQ(t("comum.voltar"), "Terceira");
}

// What a language file gives: what the whole document would, with every
// fault of the text leaving no table at all.
TEST_F(I18n, TabelaComoODocumentoDaria)
{
    // Balanced and well-formed, but 200 arrays deep: the nesting alone costs the table its
    // otherwise good "k".
    const std::string fundo = std::string(200, '[') + std::string(200, ']');
    // With a repeated key the last value decides, even when it is not text: "a" then 1 leaves "k"
    // absent, while 1 then "a" gives "a". A "k" inside a nested object or list never counts.
    const struct {
        std::string texto;
        const char* esperado;  // t("k"); "k" when the key is absent
    } casos[] = {
        {R"({"k": "a"}  )"
         "\n",
         "a"},
        {R"({"k": "\u00e9\n"})", "\xc3\xa9\n"},
        {R"({"k": "a", "k": "b"})", "b"},
        {R"({"k": "a", "k": 1})", "k"},
        {R"({"k": 1, "k": "a"})", "a"},
        {R"({"k": "a", "k": {"x": "y"}})", "k"},
        {R"({"o": {"k": "dentro"}})", "k"},
        {R"({"o": {"k": "dentro"}, "k": "fora"})", "fora"},
        {R"({"l": ["x", {"k": "y"}], "k": "a", "m": [[]]})", "a"},
        {R"({"k": null})", "k"},
        {R"(["k", "a"])", "k"},
        {R"("k")", "k"},
        {R"({"k": "a"} {})", "k"},
        {R"({"k": "a",})", "k"},
        {R"({"k": "a", "n": 1e400})", "k"},
        {R"({"k": "a", "d": )" + fundo + "}", "k"},
        {std::string(R"({"k": "a"})") + '\0', "k"},
        {"", "k"},
    };
    for (const auto& c : casos) {
        idioma("pt", c.texto);
        i18n::carregar("pt");
        // A lookup that finds nothing returns its key, so "k" stands both for an absent key and
        // for a rejected file.
        EXPECT_EQ(t("k"), c.esperado) << c.texto;
    }
}

struct CasoFormato {
    const char* modelo;
    std::vector<Campo> campos;
    // Empty when the model must be refused as a whole; no partly filled text is returned.
    std::optional<std::string> esperado;
};

class Formatar : public ::testing::TestWithParam<CasoFormato> {};

TEST_P(Formatar, Caso)
{
    EXPECT_EQ(i18n::formatar(GetParam().modelo, GetParam().campos), GetParam().esperado);
    // The same text under the users' decimal-comma locale.
    vt_teste::LocaleVirgula virgula;
    VT_EXIGIR_LOCALE_VIRGULA();
    // The decimal sign must not follow the locale: 2.345 with .2f has to stay "2.35", not "2,35".
    EXPECT_EQ(i18n::formatar(GetParam().modelo, GetParam().campos), GetParam().esperado);
}

// Widths and precisions count characters, not bytes: "ção" takes five bytes in UTF-8 but three
// characters, so a width of 6 adds three spaces and .2 keeps "çã". Centring 42 in 5 leaves three
// spaces, the odd one on the right. An integer is accepted by .1f (7 gives "7.0"), but 1.5 is
// refused by d.
INSTANTIATE_TEST_SUITE_P(
    Tabela, Formatar,
    ::testing::Values(
        CasoFormato{"{a} e {b}", {{"a", "x"}, {"b", 3}}, "x e 3"},
        CasoFormato{"{{literal}} {a}", {{"a", 1}}, "{literal} 1"},
        CasoFormato{"{v:.2f}|{v:.0f}|{n:.1f}", {{"v", 2.345}, {"n", 7}}, "2.35|2|7.0"},
        CasoFormato{"{n:d}|{n:>4}|{n:<4}|{n:^5}|{n:04d}|{n:+d}", {{"n", 42}}, "42|  42|42  | 42  |0042|+42"},
        CasoFormato{"{g:,}|{p:.1%}|{f}", {{"g", 1234567}, {"p", 0.256}, {"f", 2.0}}, "1,234,567|25.6%|2.0"},
        CasoFormato{"{v:.2e}|{v:g}|{v:.3G}|{v:,.1f}|{i:F}",
                    {{"v", 1234.5}, {"i", std::numeric_limits<double>::infinity()}},
                    "1.23e+03|1234.5|1.23E+03|1,234.5|INF"},
        CasoFormato{"{s:s}|{s:>6}|{s:.2}|{s:*<5}", {{"s", "ção"}}, "ção|   ção|çã|ção**"},
        CasoFormato{"{b} {z}", {{"b", true}, {"z", nullptr}}, "True None"},
        CasoFormato{"{falta}", {{"a", 1}}, std::nullopt}, CasoFormato{"{a", {{"a", 1}}, std::nullopt},
        CasoFormato{"a}", {{"a", 1}}, std::nullopt}, CasoFormato{"{0} {}", {{"a", 1}}, std::nullopt},
        CasoFormato{"{a:d}", {{"a", "texto"}}, std::nullopt}, CasoFormato{"{a:d}", {{"a", 1.5}}, std::nullopt},
        CasoFormato{"{a:q}", {{"a", 1}}, std::nullopt}));

// The shipped language files: same keys, and per key the same placeholders.
TEST(ArquivosDeIdioma, MesmasChavesEMesmosCampos)
{
    const fs::path pasta = vt_teste::pasta_bin() / "dados" / "idiomas";
    std::map<std::string, json> arquivos;
    for (const char* cod : {"pt", "en", "es"}) {
        const std::string bruto = vt_fund::ler(pasta / (std::string(cod) + ".json"));
        ASSERT_FALSE(bruto.empty()) << cod;
        // Checked before parsing because the JSON library skips a byte-order mark, so the file
        // would pass here although i18n gets no table from it.
        ASSERT_NE(bruto.rfind("\xef\xbb\xbf", 0), 0u) << cod << " starts with a byte-order mark";
        arquivos[cod] = json::parse(bruto);
        ASSERT_TRUE(arquivos[cod].is_object());
    }
    // Group 1 holds the name alone, so "{n:d}" and "{n}" count as the same field.
    const std::regex campo(R"(\{([A-Za-z_][A-Za-z0-9_]*)(:[^{}]*)?\})");
    auto campos = [&](const std::string& s) {
        std::multiset<std::string> r;
        // Literal braces are written doubled and are not fields.
        std::string sem_literais = std::regex_replace(s, std::regex(R"(\{\{|\}\})"), "");
        for (std::sregex_iterator it(sem_literais.begin(), sem_literais.end(), campo), fim; it != fim; ++it)
            r.insert((*it)[1].str());
        // Repeats are dropped: a translation may use a field more often than the Portuguese text
        // does.
        return std::set<std::string>(r.begin(), r.end());
    };
    const json& pt = arquivos["pt"];
    for (const char* outro : {"en", "es"}) {
        const json& o = arquivos[outro];
        for (auto it = pt.begin(); it != pt.end(); ++it) {
            // Must stop the test here: reading a missing key of a const json object with [] is
            // undefined.
            ASSERT_TRUE(o.contains(it.key())) << outro << " lacks " << it.key();
            EXPECT_EQ(campos(it.value().get<std::string>()), campos(o[it.key()].get<std::string>()))
                << outro << " " << it.key();
            EXPECT_FALSE(o[it.key()].get<std::string>().empty()) << outro << " " << it.key();
        }
        // The reverse check. With both directions held against Portuguese, English and Spanish
        // also agree with each other.
        for (auto it = o.begin(); it != o.end(); ++it) EXPECT_TRUE(pt.contains(it.key())) << "pt lacks " << it.key();
    }
    // Every text formats with its own fields filled (no stray braces).
    for (const auto& [cod, arq] : arquivos)
        for (auto it = arq.begin(); it != arq.end(); ++it) {
            std::vector<Campo> vals;
            // The integer 1 suits both d and the decimal formats, so one value can fill numeric
            // fields of either kind.
            for (const auto& n : campos(it.value().get<std::string>())) vals.push_back({n, 1});
            EXPECT_TRUE(i18n::formatar(it.value().get<std::string>(), vals).has_value()) << cod << " " << it.key();
        }
}
