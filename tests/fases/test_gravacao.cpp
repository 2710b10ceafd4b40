/*
 * Takes an experiment along the editor's saving path: the check made before saving, the totals,
 * the composed record, the write to the store and the record used for a trial run. The store tests
 * work on the real store, which the tests share, so they compare counts before and after or look
 * records up by id instead of expecting an empty list. Tests that compare message texts load
 * Portuguese first, since the expected texts are looked up in the language loaded at that moment.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "dados/gerenciador.h"
#include "fases/gravacao.h"
#include "base/i18n.h"

namespace fa = veltramond::fases;
namespace ger = veltramond::dados::gerenciador;
using json = fa::json;

namespace {

std::vector<std::string> chaves_gravadas(const json& obj)
{
    std::vector<std::string> r;
    for (auto it = obj.begin(); it != obj.end(); ++it) r.push_back(it.key());
    return r;
}

// Builds a phase with just the keys the totals read. Composing and saving do not validate, so such
// a partial phase is enough here. The criteria are texts, as the form stores them.
json fase(const char* esquema, const char* tempo, const char* reforcos)
{
    return json{{"esquema", esquema}, {"criterio_tempo_min", tempo}, {"criterio_reforcos", reforcos}};
}

// Adds one per match, so a result of 2 would reveal that saving again created a second record
// instead of updating the first.
int quantos_com_id(const std::string& ambiente, const json& id)
{
    int n = 0;
    for (const auto& e : ger::listar(ambiente)) n += e["id"] == id;
    return n;
}

TEST(VerificacaoAntesDeGravar, NomeEmBrancoNaoColetaAsFases)
{
    namespace i18n = veltramond::base::i18n;
    i18n::carregar("pt");
    int coletas = 0;
    // Makes a collector that counts its calls. The phases are captured by copy because the
    // parameter is gone once this lambda returns; the counter is captured by reference so that the
    // test sees it change.
    auto coletar = [&](json fases) {
        return [&coletas, fases]() {
            ++coletas;
            return fases;
        };
    };
    // Blanks and tabs alone count as no name. The name is checked first, and a refusal there must
    // not run the collector.
    auto v = fa::verificar_antes_de_gravar("  \t", coletar(json::array()));
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.texto_erro, i18n::t("editor.erro_nome"));
    EXPECT_EQ(coletas, 0);

    // Two faulty phases: one bulleted line each, in phase order.
    const json ruim = json{{"esquema", "FR"}, {"n_segundos", "x"}};
    // The unreadable time ends each phase's checks, so these phases give one message apiece
    // although they lack nearly every other key. The collector runs once for the whole list, not
    // once per phase.
    v = fa::verificar_antes_de_gravar("Nome", coletar(json::array({ruim, ruim})));
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(coletas, 1);
    EXPECT_EQ(v.texto_erro, "\u2022 " + i18n::t("editor.erro_tempo_invalido", {{"n", 1}}) + "\n\u2022 " +
                                i18n::t("editor.erro_tempo_invalido", {{"n", 2}}));

    v = fa::verificar_antes_de_gravar("Nome", coletar(json::array()));
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.texto_erro, "");
}

TEST(Totais, SomamSoOsInteiros)
{
    // Times add up to 5 + 3 + 2 = 10 and reinforcements to 10 + 4 = 14, with surrounding blanks
    // ignored. The second value of the pair says whether some phase had no usable number; the
    // empty criterion of EXT does not set it.
    const json fases = json::array({fase("FR", "5", "10"), fase("FR", " 3 ", " 4 "), fase("EXT", "2", "")});
    EXPECT_EQ(fa::_calcular_tempo_total(fases), std::make_pair(10LL, false));
    EXPECT_EQ(fa::_calcular_total_reforcos(fases), std::make_pair(14LL, false));  // EXT has none to count

    // An empty text, a fraction and an absent key add nothing and mark the total as undefined. Of
    // the reinforcements only the 7 counts, so the sum is 7 and still flagged.
    const json faltando = json::array({fase("FR", "", "2.5"), fase("VR", "2.5", "7"), json{{"esquema", "FI"}}});
    EXPECT_EQ(fa::_calcular_tempo_total(faltando), std::make_pair(0LL, true));
    EXPECT_EQ(fa::_calcular_total_reforcos(faltando), std::make_pair(7LL, true));
}

TEST(ComposicaoDoRegistro, DezChavesAparadas)
{
    fa::TextosExperimento t{"  Nome  ", " Mostrado ", "Descricao\n\n", " Leia ",
                            json{{"frequencia", "acumulada"}, {"por_minuto", false}}};
    const json r = fa::compor_registro(t, json::array({fase("FR", "5", "10")}));
    EXPECT_EQ(chaves_gravadas(r),
              (std::vector<std::string>{"nome", "nome_exibido", "descricao", "instrucoes", "registro", "fases",
                                        "tempo_total_min", "tempo_total_indefinido", "reforcos_total",
                                        "reforcos_indefinido"}));
    EXPECT_EQ(r["nome"], "Nome");
    EXPECT_EQ(r["nome_exibido"], "Mostrado");
    EXPECT_EQ(r["descricao"], "Descricao");  // trailing newlines are not stored
    EXPECT_EQ(r["instrucoes"], "Leia");
    // The phase holds the text "5", but the total is stored as a number.
    EXPECT_EQ(r["tempo_total_min"], 5);
    EXPECT_EQ(r["reforcos_total"], 10);
}

// A new experiment saved twice is one stored record, created then updated.
TEST(GravacaoNoArmazem, NovoDepoisAtualiza)
{
    fa::TextosExperimento t;
    t.nome = "Novo";
    // Other tests leave records in the same store, so only the difference matters.
    const std::size_t antes = ger::listar("aula").size();
    // Passing no experiment means it was never saved. The id and the creation stamp come back in
    // the result, and the second save needs them to find the same record.
    const auto r1 = fa::gravar_no_armazem("aula", std::nullopt, fa::compor_registro(t, json::array()));
    ASSERT_TRUE(r1.ok) << r1.erro;
    ASSERT_TRUE(r1.experimento["id"].is_string());
    ASSERT_TRUE(r1.experimento["criado_em"].is_string());

    t.nome = "Novo renomeado";
    const auto r2 = fa::gravar_no_armazem("aula", r1.experimento, fa::compor_registro(t, json::array()));
    ASSERT_TRUE(r2.ok) << r2.erro;
    EXPECT_EQ(r2.experimento["id"], r1.experimento["id"]);
    EXPECT_EQ(r2.experimento["criado_em"], r1.experimento["criado_em"]);
    EXPECT_EQ(ger::listar("aula").size(), antes + 1);
    EXPECT_EQ(quantos_com_id("aula", r1.experimento["id"]), 1);
}

// Keys the editor does not send keep what is on disk; its own copy keeps its own.
TEST(GravacaoNoArmazem, ChavesNaoEnviadasFicamComoNoDisco)
{
    // Three versions of one record take part: the one created, the one on disk with disponivel
    // false and travado true, and the editor's older copy with disponivel true. The composed
    // record has none of the keys that differ, so each side must keep its own values.
    json criado = ger::criar("pesquisa", "Travado");
    json no_disco = criado;
    no_disco["disponivel"] = false;
    no_disco["travado"] = true;
    ger::salvar("pesquisa", no_disco);

    json copia_do_editor = criado;
    copia_do_editor["disponivel"] = true;
    copia_do_editor["modificado_em"] = "antigo";
    fa::TextosExperimento t;
    t.nome = "Travado";
    const auto r = fa::gravar_no_armazem("pesquisa", copia_do_editor, fa::compor_registro(t, json::array()));
    ASSERT_TRUE(r.ok) << r.erro;
    for (const auto& e : ger::listar("pesquisa")) {
        if (e["id"] != criado["id"]) continue;
        EXPECT_EQ(e["disponivel"], false);
        EXPECT_EQ(e["travado"], true);
    }
    EXPECT_EQ(r.experimento["disponivel"], true);
    EXPECT_EQ(r.experimento["modificado_em"], "antigo");  // the store's stamp is not copied back
}

// A file that cannot be opened gives an empty text, which makes the searches in the caller fail
// instead of throwing.
std::string ler(const std::filesystem::path& p)
{
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A failing store leaves the stored record as it was, says why in the log,
// and tells the user the failure's kind, never its raw words.
TEST(GravacaoNoArmazem, FalhaDoArmazemNaoMudaODisco)
{
    namespace i18n = veltramond::base::i18n;
    i18n::carregar("pt");
    json copia = ger::criar("aula", "Sem data");
    struct Caso {
        std::function<void()> lancar;
        std::string esperado;
        const char* bruto;
    };
    // A general exception gives the unexpected-error text, a full disk gives its own text, and the
    // store's own error gives the text of the key it carries. The last member is a fragment of the
    // raw words, which must reach the log but not the user. Portuguese must be loaded before this
    // table, because the expected texts are looked up while it is built.
    const Caso casos[] = {
        {[] { throw std::runtime_error("zip_close: Write error"); }, i18n::t("comum.erro_inesperado"), "zip_close"},
        {[] { throw std::filesystem::filesystem_error("rename", std::error_code(ENOSPC, std::system_category())); },
         i18n::t("comum.erro_sem_espaco"), "No space left"},
        {[] { throw ger::ErroGerenciador("gerenciador.erro_gravar", "EIO"); }, i18n::t("gerenciador.erro_gravar"),
         "EIO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        // Only the save function is replaced; the rest is the standard store. The replacement
        // refers to the current case, so it must not outlive this pass of the loop.
        fa::Armazem armazem = fa::armazem_padrao();
        armazem.salvar = [&c](const std::string&, const json&) { c.lancar(); };
        fa::TextosExperimento t;
        t.nome = "Outro nome";
        const auto r = fa::gravar_no_armazem("aula", copia, fa::compor_registro(t, json::array()), armazem);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.erro, c.esperado);
        EXPECT_EQ(r.erro.find(c.bruto), std::string::npos);
        for (const auto& e : ger::listar("aula"))
            if (e["id"] == copia["id"]) {
                EXPECT_EQ(e["nome"], "Sem data");
            }
        // Pending lines have to reach the file before it is read.
        veltramond::base::log_esvaziar();
        const std::string log = ler(veltramond::base::PASTA_LOG() / "veltramond.log");
        EXPECT_NE(log.find("falha ao salvar experimento em "), std::string::npos);
        EXPECT_NE(log.find(c.bruto), std::string::npos) << "the raw words stay in the log";
    }
}

TEST(PreTeste, NuncaGravadoTemIdNulo)
{
    fa::TextosExperimento t;
    t.nome = " Ensaio ";
    const json fases = json::array({fase("FR", "5", "10")});
    const std::size_t antes = ger::listar("aula").size();
    const json r = fa::registro_pre_teste(std::nullopt, t, fases);
    // The keys must exist with a null value, not be left out. Presence is tested first because
    // indexing an absent key of a const json object is undefined.
    EXPECT_TRUE(r.contains("id") && r["id"].is_null());
    EXPECT_TRUE(r.contains("criado_em") && r["criado_em"].is_null());
    // With no opened copy there are no totals to carry over, and the trial run does not compute
    // them.
    EXPECT_FALSE(r.contains("tempo_total_min"));
    EXPECT_EQ(r["nome"], "Ensaio");
    EXPECT_EQ(r["fases"], fases);
    EXPECT_EQ(ger::listar("aula").size(), antes);
}

// The pre-test runs the edits but carries the totals of the copy as opened.
TEST(PreTeste, GuardaTotaisDaCopia)
{
    // The copy says 7 minutes while the edited phase lasts 50. The result must still say 7, next
    // to the new name and phases.
    const json copia = json{{"id", "abc"},          {"nome", "Antigo"}, {"criado_em", "01/01/2026 10:00"},
                            {"tempo_total_min", 7}, {"travado", true},  {"fases", json::array()}};
    fa::TextosExperimento t;
    t.nome = "Editado";
    const json fases = json::array({fase("FR", "50", "10")});
    const json r = fa::registro_pre_teste(copia, t, fases);
    EXPECT_EQ(r["id"], "abc");
    EXPECT_EQ(r["criado_em"], "01/01/2026 10:00");
    EXPECT_EQ(r["tempo_total_min"], 7);
    EXPECT_EQ(r["travado"], true);
    EXPECT_EQ(r["nome"], "Editado");
    EXPECT_EQ(r["fases"], fases);
}

}  // namespace
