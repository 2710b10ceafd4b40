/*
 * Checks the schedule catalogue and the functions that turn what is typed in its fields into
 * numbers, times and lists of values. Most tests walk a table of inputs and expected results, with
 * a trace naming the case that failed. The generator's output is random, so its tests read the
 * text back into numbers and check its mean and range instead of exact values. The tests share no
 * state, and each generator test seeds its own engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>
#include <sstream>

#include "fases/catalogo.h"
#include "fases/valores.h"

namespace fa = veltramond::fases;
using json = fa::json;

namespace {

// Every schedule with its parameters in stored order and proposed values.
TEST(Catalogo, OnzeEsquemasComSeusParametros)
{
    // Position counts here: entry i is compared with ESQUEMAS[i]. The defaults are JSON strings,
    // so a stored number 3 would dump differently from "3" and fail.
    const std::vector<std::pair<std::string, json>> esperado{
        {"CRF", json::object()},
        {"LAG", {{"lag_n", "1"}}},
        {"FR", {{"fr_valor", "3"}}},
        {"VR", {{"vr_media", "3"}, {"vr_lista", "1,2,3,4,5"}, {"vr_amplitude", "2"}}},
        {"FI", {{"fi_segundos", "5"}}},
        {"VI", {{"vi_media", "5"}, {"vi_lista", "3,4,5,6,7"}, {"vi_amplitude", "2"}}},
        {"FT", {{"ft_segundos", "5"}}},
        {"VT", {{"vt_media", "5"}, {"vt_lista", "3,4,5,6,7"}, {"vt_amplitude", "2"}}},
        {"DRL", {{"drl_segundos", "4"}}},
        {"DRH", {{"drh_janela", "4"}, {"drh_respostas", "3"}}},
        {"EXT", {{"ext_inatividade", "2"}}},
    };
    // Stops the test on a mismatch, because the loop below indexes ESQUEMAS by this table's
    // length.
    ASSERT_EQ(fa::ESQUEMAS.size(), esperado.size());
    std::set<std::string> chaves_vistas;
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        SCOPED_TRACE(esperado[i].first);
        EXPECT_EQ(fa::ESQUEMAS[i], esperado[i].first);
        EXPECT_TRUE(fa::esquema_valido(esperado[i].first));
        const json p = fa::params_padrao(esperado[i].first);
        EXPECT_EQ(p.dump(), esperado[i].second.dump());  // order matters too
        // The set outlives each turn of the loop, so a parameter key used by two schedules makes
        // insert return false.
        for (auto it = p.begin(); it != p.end(); ++it) EXPECT_TRUE(chaves_vistas.insert(it.key()).second);
    }
    // Names are matched by exact case: "EXT" is valid, "Ext" is not.
    EXPECT_FALSE(fa::esquema_valido("Ext"));
    EXPECT_FALSE(fa::esquema_valido(""));
    EXPECT_TRUE(fa::params_padrao("XYZ").empty());
    EXPECT_EQ(fa::ESQUEMAS_TEMPO, (std::set<std::string, std::less<>>{"FI", "VI", "FT", "VT"}));
    EXPECT_EQ(fa::media_padrao_gerador("VR"), 3);
    EXPECT_EQ(fa::media_padrao_gerador("VI"), 5);
    EXPECT_EQ(fa::media_padrao_gerador("VT"), 5);
}

TEST(Catalogo, TiposDosParametros)
{
    using T = fa::TipoParametro;
    auto tipo = [](const char* esq, std::size_t i) { return fa::parametros_do_esquema(esq).at(i).tipo; };
    EXPECT_EQ(tipo("LAG", 0), T::escolha_lag);
    EXPECT_EQ(tipo("VR", 0), T::numero);
    EXPECT_EQ(tipo("VR", 1), T::lista);
    EXPECT_EQ(tipo("VR", 2), T::amplitude);
    EXPECT_EQ(tipo("EXT", 0), T::inatividade);
    EXPECT_EQ(fa::parametros_do_esquema("DRH").at(0).unidade, "segundos");
    EXPECT_EQ(fa::parametros_do_esquema("DRH").at(1).unidade, "respostas");
}

struct CasoParse {
    json texto;
    long long esperado;
};

TEST(ParseInt, TruncaOuDaOPadrao)
{
    // 99 is the fallback passed below, and no readable entry yields it. Fractions are cut toward
    // zero, so "-2.7" gives -2, and ".5" gives a real 0 rather than the fallback. "1e400" exceeds
    // a double's range and falls back like "nan"; a decimal comma is refused.
    const std::vector<CasoParse> casos{
        {"3", 3},     {" 7 ", 7},     {"4.9", 4},          {"-2.7", -2}, {"1e2", 100}, {"+5", 5},
        {"abc", 99},  {"", 99},       {"1e400", 99},       {"nan", 99},  {"inf", 99},  {"3,5", 99},
        {json(6), 6}, {json(7.9), 7}, {json(nullptr), 99}, {"--1", 99},  {".5", 0},    {"5.", 5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.dump());
        EXPECT_EQ(fa::_parse_int(c.texto, 99), c.esperado);
    }
}

TEST(TempoDosCampos, MinutosESegundos)
{
    EXPECT_EQ(fa::tempo_de_campos("1", "30"), 90);
    EXPECT_EQ(fa::tempo_de_campos("", ""), 0);
    EXPECT_EQ(fa::tempo_de_campos("", "12"), 12);
    EXPECT_EQ(fa::tempo_de_campos("1", "a"), 0);  // one bad field spoils the pair
    // A fraction is refused here, whereas _parse_int cuts "4.9" to 4.
    EXPECT_EQ(fa::tempo_de_campos("1.5", "0"), 0);
    EXPECT_EQ(fa::tempo_de_campos(" 2 ", " 5 "), 125);
    const auto t = fa::campos_de_tempo(json(90));
    EXPECT_EQ(t.minutos, 1);
    EXPECT_EQ(t.segundos, 30);
    EXPECT_EQ(fa::campos_de_tempo(json("abc")).minutos, 0);
}

// stoll throws on an empty or non-numeric item, so "3,,4" fails the test. It skips leading spaces,
// which is why the caller looks for them in the raw text.
std::vector<long long> valores(const std::string& s)
{
    std::vector<long long> r;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) r.push_back(std::stoll(item));
    return r;
}

struct CasoGerador {
    long long media, amplitude, lo, hi;
};

// The list keeps the exact mean and stays within the range, whatever the draw.
TEST(GeradorDeValores, MediaExataDentroDaFaixa)
{
    // The low end is media - amplitude but at least 1: 3 with 5 gives 1 to 8. Mean 1 with
    // amplitude 4 leaves only ones, since any larger value would need one below 1 to balance it.
    const std::vector<CasoGerador> casos{
        {5, 2, 3, 7}, {3, 5, 1, 8}, {1, 4, 1, 1}, {6, 0, 6, 6}, {10, 9, 1, 19}, {2, 1, 1, 3},
    };
    std::mt19937_64 rng(12345);
    for (const auto& c : casos) {
        for (int rep = 0; rep < 200; ++rep) {
            const std::string s = fa::_gerar_valores(c.media, c.amplitude, rng);
            ASSERT_EQ(s.find(' '), std::string::npos) << s;
            const auto v = valores(s);
            ASSERT_GE(v.size(), 4u) << s;
            ASSERT_LE(v.size(), 7u) << s;
            // Comparing sums avoids a division that would drop the remainder: four values of mean
            // 5 must add up to exactly 20.
            EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0LL), c.media * static_cast<long long>(v.size())) << s;
            for (long long x : v) {
                EXPECT_GE(x, c.lo) << s;
                EXPECT_LE(x, c.hi) << s;
            }
        }
    }
}

TEST(GeradorDeValores, CamposIlegiveisUsamOsPadroes)
{
    std::mt19937_64 rng(7);
    struct Caso {
        const char* media;
        const char* amplitude;
        int padrao;
        long long m, lo, hi;
    };
    // m is the mean expected once the fields are read. "-4" becomes 1, which forces every value to
    // 1 despite the amplitude of 3; "1e400" takes the fallback 3, and amplitude 1 then gives 2 to
    // 4.
    const std::vector<Caso> casos{
        {"abc", "", 5, 5, 3, 7},     // fallback mean, amplitude 2
        {"7.9", "0", 3, 7, 7, 7},    // mean truncated
        {"-4", "3", 3, 1, 1, 1},     // mean raised to 1
        {"4", "-3", 3, 4, 4, 4},     // amplitude raised to 0
        {"1e400", "1", 3, 3, 2, 4},  // not finite: fallback mean
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.media) + "/" + c.amplitude);
        const auto v = valores(fa::gerar_lista_dos_campos(c.media, c.amplitude, c.padrao, rng));
        EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0LL), c.m * static_cast<long long>(v.size()));
        for (long long x : v) {
            EXPECT_GE(x, c.lo);
            EXPECT_LE(x, c.hi);
        }
    }
}

}  // namespace
