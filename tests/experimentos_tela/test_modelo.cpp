// Card texts and card buttons of the Experiments screen, without widgets.
#include <cstdlib>
#include <ctime>

#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "base/i18n.h"
#include "base/json_entrada.h"
#include "telas/experimentos/tela_experimentos_modelo.h"

namespace ex = veltramond::telas::experimentos;
using veltramond::base::i18n::t;
using J = nlohmann::ordered_json;

namespace {

class Modelo : public ::testing::Test {
protected:
    // The expected texts are built with `t`, which reads the language loaded last. Loading
    // Portuguese before each test also undoes a language left behind by a test that stopped early.
    void SetUp() override { veltramond::base::i18n::carregar("pt"); }
};

// The button texts in card order, so one comparison checks which buttons there are, their wording
// and their sequence.
std::vector<std::string> textos(const ex::SpecCard& s)
{
    std::vector<std::string> v;
    for (const auto& b : s.botoes) v.push_back(b.texto);
    return v;
}

}  // namespace

// Minutes are the largest unit: 3661 is 61 whole minutes (3660) and 1 second, giving "61m01s",
// with the seconds padded to two digits and left out when zero.
TEST_F(Modelo, DuracoesSeguemAsRegrasDeMinutos)
{
    // A number loses its fraction (59.9 gives 59), while text must hold a whole number: " 7 " is
    // trimmed and read, "2.5" gives 0s. Values outside the signed 64-bit range, such as 1e21 or
    // the largest unsigned one, give 0s instead of overflowing. Negative zero shows no sign.
    const std::vector<std::pair<J, std::string>> casos = {
        {0, "0s"},       {59, "59s"},      {60, "1min"},
        {61, "1m01s"},   {90, "1m30s"},    {600, "10min"},
        {3600, "60min"}, {3661, "61m01s"}, {59.9, "59s"},
        {"90", "1m30s"}, {" 7 ", "7s"},    {"2.5", "0s"},
        {"", "0s"},      {nullptr, "0s"},  {-5, "-5s"},
        {1e21, "0s"},    {-1e21, "0s"},    {J(18446744073709551615ULL), "0s"},
        {-0.0, "0s"}};
    for (const auto& [v, esperado] : casos) EXPECT_EQ(ex::_fmt_seg(v), esperado) << v.dump();
}

// A missing parameter shows as "?" instead of failing. For EXT, a missing or blank inactivity time
// means no limit and shows as infinity. Names are matched by case, so "fr" comes back as it is,
// without its value.
TEST_F(Modelo, EsquemasComParametrosAusentes)
{
    const std::vector<std::tuple<std::string, J, std::string>> casos = {
        {"FR", J::object(), "FR?"},
        {"FR", {{"fr_valor", 5}}, "FR5"},
        {"VI", {{"vi_media", 2.5}}, "VI2.5s"},
        {"DRH", {{"drh_respostas", 10}}, "DRH10/?s"},
        {"EXT", {{"ext_inatividade", 2}}, "EXT(2min)"},
        {"EXT", {{"ext_inatividade", " "}}, "EXT(\u221E)"},
        {"EXT", J::object(), "EXT(\u221E)"},
        {"LAG", J::object(), "LAG"},
        {"fr", {{"fr_valor", 5}}, "fr"},
    };
    for (const auto& [e, p, esperado] : casos) EXPECT_EQ(ex::_resumir_esquema(e, p), esperado);
}

// The whole row is compared, spaces included, because the columns line up only when each field
// keeps its width.
TEST_F(Modelo, LinhaDeFaseMontaColunasECortaOAlvo)
{
    const J fase = {{"esquema", "FR"},
                    {"params", {{"fr_valor", 5}}},
                    {"criterio_reforcos", " 20 "},
                    {"criterio_tempo_min", 10},
                    {"num_figuras", 4},
                    {"n_segundos", 90},
                    {"x_segundos", 0},
                    {"figura_alvo", "Fixa"},
                    {"figura_fixa", "figuras/animais/gato_preto_sentado_no_sofa.jpg"},
                    {"tipo_entre_fases", "S\u00F3 texto"}};
    const std::string criterios = "20" + t("experimentos.resumo_ref") + "/10" + t("experimentos.resumo_min");
    // The target is reduced to its file name before the cut, so the folders do not use up the
    // column.
    std::string alvo = t("editor.figura_alvo_fixa") + ":gato_preto_sentado_no_sofa.jpg";
    // Counted in code points, not UTF-8 bytes: a byte count would come out too high for accented
    // text and could cut a letter in half.
    const QList<uint> cps = QString::fromStdString(alvo).toUcs4();
    // 21 code points and the ellipsis make 22, the width of the target column. The file name with
    // its colon is already 31 long, so the cut happens whatever the translated label is.
    alvo = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), 21).toStdString() + "\u2026";
    // Fills with spaces on the right, again by code points: "1m30s/0s" has 8, so a width of 14
    // adds 6. The test of k against n comes first because the unsigned n - k would wrap to a huge
    // count for a longer text.
    auto pad = [](std::string s, size_t n) {
        const auto k = static_cast<size_t>(QString::fromStdString(s).toUcs4().size());
        return k >= n ? s : s + std::string(n - k, ' ');
    };
    const std::string esperado = "F03  FR5         " + t("experimentos.resumo_enc") + " " + pad(criterios, 14) +
                                 "   4 " + t("experimentos.resumo_fig") + "  " + t("experimentos.resumo_exib") + " " +
                                 pad("1m30s/0s", 14) + "  " + t("experimentos.resumo_alvo") + " " + pad(alvo, 22) +
                                 "  " + t("experimentos.resumo_fim") + " " + t("editor.tipo_entre_fases_so_texto");
    EXPECT_EQ(ex::_resumir_fase(3, fase), esperado);

    // Extinction never shows a reinforcer criterion; no criteria gives a dash.
    const std::string ext = ex::_resumir_fase(10, {{"esquema", "EXT"}, {"criterio_reforcos", 10}});
    // `rfind` from position 0 can only match at the start, so this checks the prefix. The phase
    // number 10 fills the two digits that 3 needed a zero for.
    EXPECT_EQ(ext.rfind("F10  EXT(\u221E)", 0), 0u);
    EXPECT_NE(ext.find(t("experimentos.resumo_enc") + " \u2014 "), std::string::npos);
    // An option without a translation key shows as stored; a fixed target without figure shows ":—".
    const std::string velho = ex::_resumir_fase(1, {{"figura_alvo", "Antiga"}, {"tipo_entre_fases", "Legado"}});
    EXPECT_NE(velho.find("Antiga"), std::string::npos);
    EXPECT_NE(velho.find(" Legado"), std::string::npos);
    EXPECT_NE(ex::_resumir_fase(1, {{"figura_alvo", "Fixa"}}).find(t("editor.figura_alvo_fixa") + ":\u2014"),
              std::string::npos);
    // Malformed records do not fail.
    EXPECT_NO_THROW(ex::_resumir_fase(1, {{"params", 3}, {"esquema", 5}, {"num_figuras", J::array()}}));
}

// One line for the record, then one for each phase, so two empty phases give three. A "fases" that
// is not a list counts as having none.
TEST_F(Modelo, ResumoTemLinhaDeRegistroEUmaPorFase)
{
    EXPECT_EQ(ex::_linhas_resumo({{"nome", "a"}}).size(), 1u);
    EXPECT_EQ(ex::_linhas_resumo({{"fases", J::array({J::object(), J::object()})}}).size(), 3u);
    EXPECT_EQ(ex::_linhas_resumo({{"fases", "nao lista"}}).size(), 1u);
}

// The zone is fixed so the results do not depend on the machine. In the POSIX form the sign is
// reversed: "<-03>3" is three hours behind UTC.
TEST_F(Modelo, HorasDoServidorEmHoraLocal)
{
    const char* antes = std::getenv("TZ");
    // Copied at once, since the pointer from `getenv` may no longer hold the old value after
    // `setenv`.
    const std::string guardado = antes ? antes : "";
    ::setenv("TZ", "<-03>3", 1);
    ::tzset();
    // Four spellings of one instant; those without a zone are read as UTC. 01:30 minus three hours
    // is 22:30 of the day before, so the short date has to change day as well as hour.
    for (const char* s :
         {"2025-03-02T01:30:00+00:00", "2025-03-02T01:30:00Z", "2025-03-02T01:30:00", "2025-03-02 01:30:00"}) {
        EXPECT_EQ(ex::_fmt_data_curta(s), "01/03 22:30") << s;
        EXPECT_EQ(ex::_data_local_curta(s), "2025-03-01") << s;
    }
    // A bare date is midnight UTC, hence 21:00 on the last day of February, 2025 not being a leap
    // year.
    EXPECT_EQ(ex::_fmt_data_curta("2025-03-01"), "28/02 21:00");
    EXPECT_EQ(ex::_data_local_curta("2025-03-01"), "2025-02-28");
    EXPECT_EQ(ex::_fmt_data_curta(""), "");
    EXPECT_EQ(ex::_data_local_curta(""), "");
    // The two functions differ on text that is no date: the first gives nothing, the second keeps
    // the text, cut to its date part when a time follows. Month 13 is refused, not rolled over
    // into the next year.
    EXPECT_EQ(ex::_fmt_data_curta("ontem"), "");
    EXPECT_EQ(ex::_data_local_curta("ontem"), "ontem");
    EXPECT_EQ(ex::_fmt_data_curta("2025-13-45T00:00:00"), "");
    EXPECT_EQ(ex::_data_local_curta("2025-13-45T00:00:00"), "2025-13-45");
    EXPECT_EQ(ex::_fmt_data_curta(42), "");
    // A variable that was not set is removed again, not left defined, and `tzset` makes the C
    // library take up the change for the tests that follow.
    if (antes)
        ::setenv("TZ", guardado.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    // Compared as instants: 01:30 at -03:00 is 04:30 UTC, later than 03:00 UTC, although the texts
    // would sort the other way round.
    EXPECT_GT(*ex::_parse_utc("2025-03-02T01:30:00-03:00"), *ex::_parse_utc("2025-03-02T03:00:00+00:00"));
    EXPECT_FALSE(ex::_parse_utc("x").has_value());
    EXPECT_FALSE(ex::_parse_utc(5).has_value());
}

// "Criado em" on a card reads day/month/year and time, whichever of the two
// stored forms the record carries.
TEST_F(Modelo, CriadoEmNoCartaoEmFormaLocal)
{
    // Same fixed zone as in the test of server times, three hours behind UTC, put back at the end.
    const char* antes = std::getenv("TZ");
    const std::string guardado = antes ? antes : "";
    ::setenv("TZ", "<-03>3", 1);
    ::tzset();
    // Unlike the short dates above, a time without a zone is not shifted here. Only a stamp with a
    // zone is converted: 12:00 UTC reads 09:00, and 12:00 at -03:00 stays 12:00 with its fraction
    // dropped. An impossible date is shown as stored, an absent one as a dash.
    const std::pair<J, std::string> casos[] = {
        {"2026-01-15T12:00:00+00:00", "15/01/2026 09:00"},  // the example experiments' stamp
        {"2026-01-15T12:00:00Z", "15/01/2026 09:00"},
        {"2026-01-15T12:00:00.250-03:00", "15/01/2026 12:00"},
        {"2026-01-15 08:05:00", "15/01/2026 08:05"},  // no zone: already local
        {"2026-01-15", "15/01/2026"},
        {"16/12/2026 10:24", "16/12/2026 10:24"},  // the editor's own form, as stored
        {"16/12/2026", "16/12/2026"},              // a copy's date
        {"2026-13-45T00:00:00", "2026-13-45T00:00:00"},
        {"", "\u2014"},
        {nullptr, "\u2014"},
    };
    // No action is set and no button is pressed: the text of a card must not depend on its
    // callbacks.
    ex::ContextoCard ctx;
    const ex::AcoesCard acoes;
    for (const auto& [valor, esperado] : casos) {
        EXPECT_EQ(ex::_fmt_criado_em(valor), esperado) << valor.dump();
        // The same value goes through a whole card too, to show that the summary uses this form
        // and not the stored one.
        const auto card = ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"criado_em", valor}}, 1, ctx, acoes);
        EXPECT_NE(card.resumo.find(esperado), std::string::npos) << card.resumo;
    }
    if (antes)
        ::setenv("TZ", guardado.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// The key is the display name, or the plain name without one, compared without regard to case. It
// is not trimmed: the spaces before "Zeta" sort ahead of letters and put 5 first. "gamma" and
// "Gamma" are equal, so 2 and 4 keep their order.
TEST_F(Modelo, OrdemPorNomeExibidoEstavel)
{
    std::vector<J> itens = {{{"id", "1"}, {"nome", "x"}, {"nome_exibido", "beta"}},
                            {{"id", "2"}, {"nome", "gamma"}},
                            {{"id", "3"}, {"nome", "y"}, {"nome_exibido", "Alpha"}},
                            {{"id", "4"}, {"nome", "Gamma"}},
                            {{"id", "5"}, {"nome", "z"}, {"nome_exibido", "  Zeta  "}}};
    std::vector<std::string> ids;
    for (const auto& e : ex::ordenar_para_lista(itens)) ids.push_back(e["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"5", "3", "1", "2", "4"}));
}

// A record's totals as a file may write them, read from its text: past 64
// bits the card shows the end of the range, a fraction loses it, a total
// written as text is read as its digits, and what is no number is 0.
TEST_F(Modelo, TotaisDoCartaoForaDaFaixa)
{
    // The signed 64-bit range ends at 9223372036854775807, so the value one higher is already held
    // at that end, and -1e21 at the lower one. Contrast the durations, where such values become 0.
    const std::pair<const char*, const char*> casos[] = {
        {"25", "25"},
        {"1e21", "9223372036854775807"},
        {"-1e21", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775807"},
        {"-0", "0"},
        {"-0.0", "0"},
        {"2.9", "2"},
        {"1.7976931348623157e308", "9223372036854775807"},
        {R"("30")", "30"},
        {"true", "0"},
        {"null", "0"},
    };
    ex::ContextoCard ctx;
    ctx.perfil = "tecnico";
    for (const auto& [texto, n] : casos) {
        SCOPED_TRACE(texto);
        // Parsed from text so each number gets the JSON kind a file would give it, floating,
        // signed or unsigned, which a C++ literal would settle beforehand.
        const J valor = veltramond::base::json_entrada::ler<J>(texto);
        ASSERT_FALSE(valor.is_discarded());
        // One value serves as both the time and the reinforcer total, and both flags are false so
        // the exact numbers are shown.
        const auto card = ex::_spec_card({{"id", "a"},
                                          {"nome", "n"},
                                          {"tempo_total_indefinido", false},
                                          {"tempo_total_min", valor},
                                          {"reforcos_indefinido", false},
                                          {"reforcos_total", valor}},
                                         1, ctx, {});
        const std::string ref = std::string(n) == "1" ? "experimentos.reforcos_n_singular" : "experimentos.reforcos_n";
        EXPECT_EQ(card.resumo, t("experimentos.resumo_plural", {{"criado_em", "\u2014"},
                                                                {"n_fases", "0"},
                                                                {"tempo", t("experimentos.tempo_min", {{"n", n}})},
                                                                {"ref", t(ref, {{"n", n}})}}));
    }
}

// Texts of a card in turn: the title and totals, then the warnings, where several conditions can
// hold together and one has to win.
TEST_F(Modelo, TituloResumoEAvisos)
{
    ex::ContextoCard ctx;
    ctx.perfil = "tecnico";
    const ex::AcoesCard acoes;
    auto card = ex::_spec_card({{"id", "a"},
                                {"nome", "n"},
                                {"nome_exibido", "  Alpha  "},
                                {"fases", J::array({J::object()})},
                                {"tempo_total_min", 12}},
                               1, ctx, acoes);
    // The display name is trimmed and joined to the plain name. No flag says whether the time is
    // open, and that counts as open: 12 reads "12 or more". With no reinforcer data the summary
    // calls them variable.
    EXPECT_EQ(card.titulo, "Alpha  \u2014  n");
    EXPECT_EQ(card.resumo,
              t("experimentos.resumo_singular", {{"criado_em", "\u2014"},
                                                 {"n_fases", "1"},
                                                 {"tempo", t("experimentos.tempo_min_ou_mais", {{"n", "12"}})},
                                                 {"ref", t("experimentos.reforcos_variaveis")}}));
    card = ex::_spec_card(
        {{"id", "a"}, {"nome", "n"}, {"tempo_total_indefinido", false}, {"criado_em", "01/02/2025 10:00"}}, 1, ctx,
        acoes);
    // Without a display name the title has no dash. The flag is now false, so a missing total is
    // an exact 0.
    EXPECT_EQ(card.titulo, "n");
    EXPECT_EQ(card.resumo, t("experimentos.resumo_plural", {{"criado_em", "01/02/2025 10:00"},
                                                            {"n_fases", "0"},
                                                            {"tempo", t("experimentos.tempo_min", {{"n", "0"}})},
                                                            {"ref", t("experimentos.reforcos_variaveis")}}));

    // Warnings of a published experiment, by missing machines.
    std::map<std::string, J> status;
    // The context keeps only the address of the map. Entries changed later in this test are seen
    // by the next card without setting it again, and the map must live as long as the context is
    // used.
    ctx.status_pub = &status;
    ctx.status_pub_carregado = true;
    ctx.perfil = "professor";
    // At most three machines are named and the rest are counted: 5 missing give three names and "2
    // more", 4 need the singular for 1, and 3 leave no remainder to mention.
    const std::vector<std::pair<int, std::string>> faltas = {
        {5, "m0, m1, m2" + t("experimentos.mais_outra_plural", {{"n", "2"}})},
        {4, "m0, m1, m2" + t("experimentos.mais_outra_singular", {{"n", "1"}})},
        {3, "m0, m1, m2"}};
    for (const auto& [n, lista] : faltas) {
        J falt = J::array();
        for (int i = 0; i < n; ++i) falt.push_back("m" + std::to_string(i));
        status["a"] = {{"status", "amarelo"}, {"faltando", falt}, {"publicado_em", "2025-03-02T00:00:00Z"}};
        // Modified the day before publication, so the stronger warning about later changes stays
        // out of the way.
        card = ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"modificado_em", "2025-03-01T00:00:00Z"}}, 1, ctx, acoes);
        ASSERT_TRUE(card.aviso.has_value());
        EXPECT_EQ(*card.aviso,
                  t("experimentos.aviso_faltando_receber", {{"n", std::to_string(n)}, {"lista", lista}}));  // 3 or more
        EXPECT_EQ(card.botoes[2].texto, t("experimentos.aguardando_maquinas", {{"n", std::to_string(n)}}));
    }
    // Yellow without a list of machines: there is nothing to name, so the general waiting text is
    // used.
    status["a"] = {{"status", "amarelo"}, {"publicado_em", "2025-03-02T00:00:00Z"}};
    card = ex::_spec_card({{"id", "a"}, {"nome", "n"}}, 1, ctx, acoes);
    EXPECT_EQ(card.aviso, t("experimentos.aviso_aguardando_download"));
    // Modified after publication wins over yellow, with the orange button.
    card = ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"modificado_em", "2025-03-03T00:00:00Z"}}, 1, ctx, acoes);
    // Modified on the 3rd, published on the 2nd. The warning, the button's text and its colour
    // have to change together.
    EXPECT_EQ(card.aviso, t("experimentos.aviso_modificado_apos_pub"));
    EXPECT_EQ(card.botoes[2].texto, t("experimentos.atualizar_lab"));
    EXPECT_EQ(card.botoes[2].fg, "#e65100");
    EXPECT_NE(card.datas.find("  \u00B7  Pub: "), std::string::npos);
}

// "Pub:" is when the experiment was published, not when the published
// version was last edited; whether the local record is newer than what was
// published is still read from the published version.
TEST_F(Modelo, DataDePublicacaoNoCartao)
{
    ex::ContextoCard ctx;
    ctx.perfil = "professor";
    ctx.status_pub_carregado = true;
    std::map<std::string, J> status;
    ctx.status_pub = &status;
    const ex::AcoesCard acoes;
    const std::string versao = "2025-03-02T08:00:00Z", publicado = "2025-03-05T15:30:00+00:00";
    // Three dates are told apart: the version's, the publication's and the local edit's. In the
    // second case the edit of the 3rd is later than the version of the 2nd but earlier than the
    // publication of the 5th, and an update must still be offered. An edit equal to the version's
    // time is not newer.
    const struct {
        J entrada;
        std::string modificado_em, pub;
        bool atualizar;
    } casos[] = {
        {{{"publicado_em", versao}, {"status_em", publicado}}, versao, ex::_fmt_data_curta(publicado), false},
        {{{"publicado_em", versao}, {"status_em", publicado}},
         "2025-03-03T00:00:00Z",
         ex::_fmt_data_curta(publicado),
         true},
        // A row written before the publication time was kept: the version's time.
        {{{"publicado_em", versao}}, versao, ex::_fmt_data_curta(versao), false},
        {{{"publicado_em", versao}, {"status_em", "nao data"}}, versao, ex::_fmt_data_curta(versao), false},
    };
    for (const auto& c : casos) {
        // The entry is replaced whole, so a publication time from the case before cannot remain in
        // it.
        status["a"] = c.entrada;
        status["a"]["status"] = "verde";
        const auto card =
            ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"modificado_em", c.modificado_em}}, 1, ctx, acoes);
        EXPECT_EQ(card.datas, "Mod: " + ex::_fmt_data_curta(c.modificado_em) + "  \u00B7  Pub: " + c.pub)
            << c.entrada.dump();
        // Compares two truth values, so an update button that appears without cause fails just as
        // a missing one does.
        EXPECT_EQ(card.botoes[2].texto == t("experimentos.atualizar_lab"), c.atualizar) << c.entrada.dump();
    }
    // Guards the cases themselves: if both times were formatted alike, the checks above could not
    // tell which one the card used.
    EXPECT_NE(ex::_fmt_data_curta(publicado), ex::_fmt_data_curta(versao));
}

// Counts of one read in the singular, in every language: the card's
// reinforcer count (exact and "or more") and the missing-machine warning.
TEST_F(Modelo, UmNoSingularEmCadaLingua)
{
    struct Caso {
        const char* lingua;
        const char* um;
        const char* um_ou_mais;
        const char* dois;
        const char* uma_maquina;
    };
    const Caso casos[] = {
        {"pt", "1 reforço", "1 reforço ou mais", "2 reforços", "⚠ 1 máquina ainda"},
        {"en", "1 reinforcer", "1 reinforcer or more", "2 reinforcers", "⚠ 1 machine still"},
        {"es", "1 refuerzo", "1 refuerzo o más", "2 refuerzos", "⚠ 1 máquina aún"},
    };
    ex::ContextoCard ctx;
    ctx.perfil = "professor";
    const ex::AcoesCard acoes;
    std::map<std::string, J> status;
    // Tests how a text ends; the reinforcer count is the last part of the summary. The size is
    // checked first, as the unsigned subtraction would wrap for a shorter text.
    const auto fim_em = [](const std::string& texto, const std::string& fim) {
        return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lingua);
        veltramond::base::i18n::carregar(c.lingua);
        // The context is shared by the three languages, so the map set at the end of the previous
        // pass is taken out again; a card can be built with no map.
        ctx.status_pub = nullptr;
        auto card = ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"reforcos_indefinido", false}, {"reforcos_total", 1}},
                                   1, ctx, acoes);
        EXPECT_TRUE(fim_em(card.resumo, c.um)) << card.resumo;
        // The number decides between singular and plural even when the count is open, so 1 keeps
        // the singular before "or more".
        card = ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"reforcos_indefinido", true}, {"reforcos_total", 1}}, 1,
                              ctx, acoes);
        EXPECT_TRUE(fim_em(card.resumo, c.um_ou_mais)) << card.resumo;
        card = ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"reforcos_indefinido", false}, {"reforcos_total", 2}}, 1,
                              ctx, acoes);
        EXPECT_TRUE(fim_em(card.resumo, c.dois)) << card.resumo;

        status["a"] = {{"status", "amarelo"}, {"faltando", J::array({"m0"})}, {"publicado_em", "2025-03-02T00:00:00Z"}};
        ctx.status_pub = &status;
        ctx.status_pub_carregado = true;
        card = ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"modificado_em", "2025-03-01T00:00:00Z"}}, 1, ctx, acoes);
        ASSERT_TRUE(card.aviso.has_value());
        // Only the start is compared, because the machine's name and the rest of the sentence
        // follow.
        EXPECT_EQ(card.aviso->rfind(c.uma_maquina, 0), 0u) << *card.aviso;
    }
    veltramond::base::i18n::carregar("pt");
}

// One context is changed step by step from profile to profile, so each block builds on the
// settings left by the one before. Profile, lock, loaded status and trash mode together decide the
// buttons.
TEST_F(Modelo, BotoesPorPerfilTravaEModo)
{
    ex::ContextoCard ctx;
    std::map<std::string, bool> expandido;
    ctx.resumo_expandido = &expandido;
    std::vector<std::string> chamadas;
    // Each action writes down its name and the id it got, so a press shows both which action ran
    // and on which record.
    ex::AcoesCard acoes;
    acoes.editar = [&](const J& e) { chamadas.push_back("editar:" + e["id"].get<std::string>()); };
    acoes.excluir = [&](const std::string& id) { chamadas.push_back("excluir:" + id); };
    acoes.restaurar = [&](const std::string& id) { chamadas.push_back("restaurar:" + id); };
    const J travado = {{"id", "t"}, {"nome", "n"}, {"travado", true}};

    ctx.perfil = "tecnico";
    auto card = ex::_spec_card(travado, 1, ctx, acoes);
    EXPECT_EQ(textos(card),
              (std::vector<std::string>{"\U0001F512 " + t("experimentos.travado_btn"), t("experimentos.testar"),
                                        t("experimentos.disponivel_aluno"), t("experimentos.duplicar"),
                                        t("experimentos.exportar_outro"), "\u25BC " + t("experimentos.resumo")}));
    // On a locked record the technician's first button shows the lock, yet pressing it still calls
    // the edit action with that record.
    card.botoes[0].cb();
    EXPECT_EQ(chamadas, (std::vector<std::string>{"editar:t"}));
    EXPECT_FALSE(card.badge.has_value());

    // A professor waits for the publication status; the loading buttons do nothing.
    ctx.perfil = "professor";
    card = ex::_spec_card({{"id", "a"}, {"nome", "n"}, {"disponivel", false}}, 1, ctx, acoes);
    ASSERT_GE(card.botoes.size(), 4u);
    // The status has not been marked as loaded yet, so the buttons that depend on it show that
    // they are checking. Deletion does not wait for it and stays last.
    EXPECT_EQ(card.botoes[2].texto, t("experimentos.verificando_lab"));
    EXPECT_EQ(card.botoes[3].texto, t("experimentos.escopo_verificando"));
    EXPECT_EQ(card.botoes.back().texto, t("experimentos.excluir"));
    card.botoes.back().cb();
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(chamadas.back(), "excluir:a");

    // The Responsible Professor researcher in research gets all ten buttons.
    ctx.perfil = "pesquisador";
    ctx.ambiente = "pesquisa";
    ctx.eh_responsavel = true;
    ctx.status_pub_carregado = true;
    expandido["t"] = true;
    card = ex::_spec_card(travado, 1, ctx, acoes);
    // Checked with ASSERT because the lines below index up to 8, which a shorter list would not
    // have.
    ASSERT_EQ(card.botoes.size(), 10u);
    // The record is still locked, but this profile gets the normal edit button, with the lock as a
    // button of its own.
    EXPECT_EQ(card.botoes[0].texto, t("experimentos.editar"));
    EXPECT_EQ(card.botoes[1].chave, "travar");
    EXPECT_EQ(card.botoes[7].chave, "mini");
    EXPECT_EQ(card.botoes[8].fg, "#1e4d2b");
    ASSERT_TRUE(card.fases.has_value());
    // Expanded under its id, the card carries its summary lines; the record has no phases, so only
    // the record's line is there.
    EXPECT_EQ(card.fases->size(), 1u);

    // Trash cards: two buttons, no badge, no phases.
    ctx.modo_lixeira = true;
    // Trash mode overrides the rest: the profile, the loaded status and the expanded entry are all
    // still set from above.
    card = ex::_spec_card(travado, 0, ctx, acoes);
    EXPECT_EQ(textos(card), (std::vector<std::string>{t("experimentos.restaurar"), t("experimentos.excluir_perm")}));
    EXPECT_FALSE(card.fases.has_value());
    ASSERT_EQ(card.botoes.size(), 2u);
    card.botoes[0].cb();
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(chamadas.back(), "restaurar:t");
}

// Campus ids arrive as numbers or as text and have to match across both, as 7 and "7" do here.
TEST_F(Modelo, VisibilidadeNoCampusEBadges)
{
    // The name, once trimmed, is treated as no name at all in the check below, while the id is
    // kept as text.
    const J vinc = {{"campus_id", 7}, {"campus_nome", "Norte"}};
    EXPECT_EQ(ex::_campus_atual({{"campus_nome", " \u00FAnico "}, {"campus_id", "3"}}),
              std::make_pair(std::string("3"), std::string("")));
    // A record hidden by its server status is hidden even without a campus. The list of hiding
    // campuses may be an array or the JSON text of one. With no campus of its own, or with a list
    // that cannot be read, the experiment stays visible.
    const std::vector<std::tuple<J, J, bool>> casos = {
        {J::object(), vinc, true},
        {{{"srv_status", "ativo_oculto"}}, J::object(), false},
        {{{"oculto_campi", "[3, 7]"}}, vinc, false},
        {{{"oculto_campi", J::array({"7"})}}, vinc, false},
        {{{"oculto_campi", "[3, 7]"}}, J::object(), true},
        {{{"oculto_campi", "nao json"}}, vinc, true},
    };
    for (const auto& [st, v, esperado] : casos) EXPECT_EQ(ex::_visivel_neste_campus(&st, v), esperado) << st.dump();

    // A refused authorization puts a badge on the professor's card, and the same record shows none
    // to the responsible one.
    std::map<std::string, J> status = {{"a", {{"autorizacao", "recusada"}}}};
    ex::ContextoCard ctx;
    ctx.perfil = "professor";
    ctx.status_pub = &status;
    ctx.status_pub_carregado = true;
    const ex::AcoesCard acoes;
    auto card = ex::_spec_card({{"id", "a"}, {"nome", "n"}}, 1, ctx, acoes);
    ASSERT_TRUE(card.badge.has_value());
    EXPECT_EQ(card.badge->second, "#7c2d2f");
    ctx.eh_responsavel = true;
    EXPECT_FALSE(ex::_spec_card({{"id", "a"}, {"nome", "n"}}, 1, ctx, acoes).badge.has_value());
}

// Every button of a card acts on the one record it was built over, never on
// a copy per button (a card's buttons once held several copies of a large
// record each), and the order by positions is the order of the records.
TEST_F(Modelo, BotoesDoCardRecebemORegistroCompartilhado)
{
    ex::ContextoCard ctx;
    ctx.perfil = "tecnico";
    // Addresses, not values: a copy of the record would compare equal and go unnoticed.
    std::vector<const J*> vistos;
    auto anotar = [&vistos](const J& e) { vistos.push_back(&e); };
    ex::AcoesCard acoes;
    acoes.editar = anotar;
    acoes.pre_teste = anotar;
    acoes.duplicar = anotar;
    acoes.exportar = anotar;
    acoes.toggle_disponivel = anotar;
    const auto registro = std::make_shared<const J>(J{{"id", "a"}, {"nome", "n"}, {"fases", J::array()}});
    const auto card = ex::_spec_card(registro, 1, ctx, acoes);
    // Every button is pressed, also those that get no record. Of the six a technician has, the
    // summary button is the one outside the five counted below.
    for (const auto& b : card.botoes) b.cb();
    ASSERT_EQ(vistos.size(), 5u) << "buttons that get the record";
    for (const J* e : vistos) EXPECT_EQ(e, registro.get());

    std::vector<J> itens = {{{"nome", "c"}}, {{"nome", "A"}}, {{"nome", "b"}}, {{"nome", "a"}}};
    std::vector<const J*> ponteiros;
    // The pointers lead into the vector's own storage, so it must not grow or be reordered while
    // they are in use.
    for (const auto& e : itens) ponteiros.push_back(&e);
    // Positions in the given list, not sorted records: "A" at 1 and "a" at 3 are equal without
    // case and keep their order, then "b" at 2 and "c" at 0.
    EXPECT_EQ(ex::ordem_para_lista(ponteiros), (std::vector<std::size_t>{1, 3, 2, 0}));
}
