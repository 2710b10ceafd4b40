// Shared summary texts: the zero-knowledge lines and the reinforcement column.
#include "telas/comum/utils_resumos.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include "auxiliar.h"
#include "suporte/pasta_temporaria.h"
#include "base/i18n.h"

namespace i18n = veltramond::base::i18n;
using namespace veltramond::telas::comum::utils;
using nlohmann::ordered_json;

namespace {
class Resumos : public ::testing::Test {
protected:
    // Writes a small language file under a temporary APPDIR, so the expected strings below depend
    // on these short templates and not on the program's real wording. The variable and the file
    // must both be in place before carregar("pt") reads them.
    void SetUp() override
    {
        const auto rec = vt_teste::nova_pasta("rec");
        appdir = std::make_unique<vt_fund::Env>("APPDIR", rec.string());
        vt_fund::escrever(rec / "dados" / "idiomas" / "pt.json", R"({
          "zk.maquinas_ok": "ok {total}", "zk.maquinas_faltando": "falta {n}/{total}: {nomes}",
          "zk.mais_n": "+{n}", "zk.pesquisas_ok": "pok {total}", "zk.pesquisas_faltando": "pfalta {n}/{total}",
          "zk.maquinas_ok_singular": "ok uma", "zk.pesquisas_ok_singular": "pok uma",
          "zk.maquinas_faltando_singular": "falta a unica: {nomes}", "zk.pesquisas_faltando_singular": "pfalta a unica",
          "experimentos.resumo_rc": "RC:", "experimentos.resumo_rc_espiral": "espiral",
          "experimentos.resumo_rc_brilho": "brilho", "experimentos.resumo_rc_som_singular": "{k} som",
          "experimentos.resumo_rc_som_plural": "{k} sons"})");
        i18n::carregar("pt");
    }
    std::unique_ptr<vt_fund::Env> appdir;
};

// Builds n entries named pc0, pc1 and so on, so the expected lines show which entries were listed
// and in what order.
ordered_json maquinas(int n)
{
    ordered_json l = ordered_json::array();
    for (int i = 0; i < n; ++i) l.push_back({{"hostname", "pc" + std::to_string(i)}, {"ultimo_acesso", ""}});
    return l;
}

// Counts code points, not bytes: the dash in the empty column takes three bytes in UTF-8 but one
// position, so size() would give 2 too many.
size_t pontos(const std::string& s) { return static_cast<size_t>(QString::fromStdString(s).toUcs4().size()); }
}  // namespace

TEST_F(Resumos, LinhasZk)
{
    struct Caso {
        ordered_json status;
        std::vector<std::string> linhas;
        bool problema;
    };
    // An absent total gives no line, and an absent done count is taken as 0. The missing number is
    // total minus done, not the list's length: 10 - 7 gives 3/10 though two names are listed.
    // Having 4 of 3 counts as complete. At most three names appear and the rest become "+n", so
    // five listed give "+2". An empty or absent hostname shows as "?". Singular texts go by a
    // total of 1.
    const std::vector<Caso> casos{
        {ordered_json::object(), {}, false},
        {{{"maquinas_total", 3}, {"maquinas_com_k1", 4}}, {"ok 3"}, false},
        {{{"maquinas_total", 5}, {"maquinas_com_k1", 2}, {"maquinas_faltando", maquinas(3)}},
         {"falta 3/5: pc0, pc1, pc2"},
         true},
        {{{"maquinas_total", 9}, {"maquinas_com_k1", 4}, {"maquinas_faltando", maquinas(5)}},
         {"falta 5/9: pc0, pc1, pc2 +2"},
         true},
        {{{"maquinas_total", 10}, {"maquinas_com_k1", 7}, {"maquinas_faltando", maquinas(2)}},
         {"falta 3/10: pc0, pc1"},
         true},
        {{{"maquinas_total", 2}, {"maquinas_faltando", {{{"hostname", ""}}, ordered_json::object()}}},
         {"falta 2/2: ?, ?"},
         true},
        {{{"maquinas_total", 1}, {"maquinas_com_k1", 1}, {"pesquisas_total", 4}, {"pesquisas_protegidas", 1}},
         {"ok uma", "pfalta 3/4"},
         true},
        {{{"pesquisas_total", 2}, {"pesquisas_protegidas", 2}}, {"pok 2"}, false},
        {{{"pesquisas_total", 1}, {"pesquisas_protegidas", 1}}, {"pok uma"}, false},
        {{{"maquinas_total", 1}, {"maquinas_faltando", maquinas(1)}, {"pesquisas_total", 1}},
         {"falta a unica: pc0", "pfalta a unica"},
         true},
    };
    // The two functions must agree: a status is a problem as soon as one line reports something
    // missing, even when the other line is fine.
    for (const auto& c : casos) {
        EXPECT_EQ(linhas_status_zk(c.status), c.linhas) << c.status.dump();
        EXPECT_EQ(zk_tem_problema(c.status), c.problema) << c.status.dump();
    }
}

TEST_F(Resumos, ColunaDeLarguraFixa)
{
    // The default list has two sounds. The column shows how many entries the list has, not their
    // values: {1, 4} reads "2 sons" and {3} reads "1 som".
    auto fase = [](const char* esquema, bool esp, bool som, bool bri, bool mais1,
                   ordered_json lista = ordered_json{1, 4}) {
        return ordered_json{{"esquema", esquema},
                            {"reforco_condicionado",
                             {{"espiral", esp}, {"som", som}, {"sons", lista}, {"brilho", bri}, {"mais1", mais1}}}};
    };
    const std::string tudo = coluna_reforco_condicionado(fase("CRF", true, true, true, true));
    const std::string nada = coluna_reforco_condicionado(fase("CRF", false, false, false, false));
    const std::string sons = coluna_reforco_condicionado(fase("CRF", false, true, false, false));
    const std::string ext = coluna_reforco_condicionado(fase("EXT", true, false, true, true));
    const std::string um_som = coluna_reforco_condicionado(fase("CRF", false, true, false, false, ordered_json{3}));
    // The full row is 29 positions: 4 for "RC: ", 7 for espiral, 6 for brilho, 2 for "+1", 7 for
    // the sounds and 3 separating spaces.
    EXPECT_EQ(tudo, "RC: espiral brilho +1 2 sons ");  // padded to "15 sons"
    // "RC: " and the dash make 5 positions, so 24 spaces follow.
    EXPECT_EQ(nada, "RC: \u2014" + std::string(pontos(tudo) - 5, ' '));
    // A part that is off leaves blanks of its own width, so the sounds stay in the same place. The
    // four spaces are the blank "+1" with a separator on either side.
    EXPECT_EQ(sons, "RC: " + std::string(7, ' ') + " " + std::string(6, ' ') + "    2 sons ");
    EXPECT_EQ(um_som, "RC: " + std::string(7, ' ') + " " + std::string(6, ' ') + "    1 som  ");
    EXPECT_EQ(ext, "RC: espiral brilho    " + std::string(7, ' '));  // no "+1" in extinction
    // Compared in code points, since the row with the dash has more bytes than its width.
    for (const auto& s : {nada, sons, um_som, ext}) EXPECT_EQ(pontos(s), pontos(tudo));
}

// Needs no fixture: the function returns a translation key, not a text, so no language has to be
// loaded. An empty error falls back to the generic key.
TEST(ResumosEmail, ChaveDoErro)
{
    EXPECT_EQ(_chave_erro_email("timed out"), "execucao.email_erro_demorou");
    EXPECT_EQ(_chave_erro_email(""), "execucao.email_erro_generico");
}
