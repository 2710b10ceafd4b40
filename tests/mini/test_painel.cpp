// The panel tabs' requests against the stand-in Mini.
#include <gtest/gtest.h>

#include <set>

#include "base/i18n.h"
#include "mini/painel.h"
#include "suporte/backend_falso.h"
#include "suporte/mini_falso.h"
#include "rede/supabase_config.h"

namespace {

using namespace veltramond;
using veltramond::mini::Json;
using J = nlohmann::ordered_json;

class Painel : public ::testing::Test {
protected:
    void SetUp() override
    {
        veltramond::rede::supabase_config::_definir_para_testes(backend.url(), "pk");
        veltramond::mini::_definir_mini_url_para_testes(falso.url());
        id = falso.criar("7", "estudo", "Estudo");
        chave = falso.pesquisa(id).chave_painel;
    }
    void TearDown() override { veltramond::mini::_definir_mini_url_para_testes(std::nullopt); }

    // Reduces the request log to the panel calls of this study, in order, as method and remaining
    // path. The prefix "/p/estudo/painel/" has 17 characters, so a GET of
    // "/p/estudo/painel/sequencias" becomes "GET sequencias". The slug is fixed here: a study with
    // another slug would yield an empty list.
    std::vector<std::string> painel_pedidos() const
    {
        std::vector<std::string> r;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        for (const auto& p : falso.pedidos())
            if (p.caminho.rfind("/p/estudo/painel/", 0) == 0) r.push_back(p.metodo + " " + p.caminho.substr(17));
        return r;
    }

    // Order matters: falso is built on backend, so backend has to be declared first, which also
    // makes it the last of the two to be destroyed.
    vt_teste::BackendFalso backend;
    vt_teste::MiniFalso falso{backend};
    std::string id, chave;
};

TEST_F(Painel, SequenciasDepoisOsNomesDosExperimentos)
{
    // One experiment has a text id and a display name, the other a numeric id and only a plain
    // name. The numeric 2 has to come out as the text key "2" in the map of names.
    falso.alterar(id, [](vt_teste::PesquisaFalsa& s) {
        s.experimentos =
            J::array({J{{"id", "e1"}, {"nome_exibido", "Mem\u00f3ria"}}, J{{"id", 2}, {"nome", "Aten\u00e7\u00e3o"}}});
        s.sequencias = J::array({J{{"id", "s1"}, {"nome", "Bloco"}, {"experimentos", J::array({"e1", 2})}}});
    });
    // Drops what was logged before the read, so the final comparison sees the two requests of
    // ler_sequencias and nothing else.
    falso.limpar_pedidos();
    const veltramond::mini::Sequencias r = veltramond::mini::ler_sequencias("estudo", chave);
    EXPECT_EQ(r.seqs, falso.pesquisa(id).sequencias);
    EXPECT_EQ(r.nomes, (std::map<std::string, std::string>{{"e1", "Mem\u00f3ria"}, {"2", "Aten\u00e7\u00e3o"}}));
    EXPECT_EQ(painel_pedidos(), (std::vector<std::string>{"GET sequencias", "GET experimentos"}));
}

// The tab shows the failure's own text: it is in the loaded language, and
// the technical words stay in the detail for the log.
TEST_F(Painel, ExperimentoSemIdFalhaAAbaInteira)
{
    namespace i18n = veltramond::base::i18n;
    // The loop below loads three languages into shared state; the one found here is put back
    // afterwards.
    const std::string idioma = i18n::idioma_atual();
    // Nine failures are collected, three malformed entries in three languages. A set keeps
    // distinct texts only, so it ends with 3 when each language has its own wording.
    std::set<std::string> textos;
    for (const char* lang : {"pt", "en", "es"}) {
        i18n::carregar(lang);
        // Three ways of lacking an id: the key is absent, the key is null, and the entry is a bare
        // string instead of an object.
        for (const J& sem_id : {J{{"nome", "X"}}, J{{"id", nullptr}, {"nome", "X"}}, J("solto")}) {
            falso.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
                s.experimentos = J::array({J{{"id", "e1"}, {"nome", "A"}}, sem_id});
                s.sequencias = J::array({J{{"id", "s1"}, {"nome", "Bloco"}}});
            });
            try {
                veltramond::mini::ler_sequencias("estudo", chave);
                ADD_FAILURE() << "no error for " << sem_id;
            } catch (const veltramond::mini::ErroMini& e) {
                EXPECT_EQ(e.tipo(), veltramond::mini::TipoErro::outro) << sem_id;
                EXPECT_EQ(e.what(), i18n::t("mini.erro_experimento_sem_id")) << lang;
                // The comparison above would also hold if both sides were the bare key; this one
                // rules that out.
                EXPECT_NE(std::string(e.what()), "mini.erro_experimento_sem_id") << lang << ": no text for the key";
                EXPECT_STRNE(e.what(), "experimento sem id") << lang;
                EXPECT_EQ(e.detalhe(), "experimento sem id");
                textos.insert(e.what());
            }
        }
    }
    i18n::carregar(idioma);
    EXPECT_EQ(textos.size(), 3u) << "one text per language";
    // The sequences' own failure comes first, and nothing more is asked.
    falso.falhar("/p/estudo/painel/sequencias", vt_teste::Falha::erro_http, 500);
    falso.limpar_pedidos();
    try {
        veltramond::mini::ler_sequencias("estudo", chave);
        ADD_FAILURE() << "no error for a failed sequence list";
    } catch (const veltramond::mini::ErroMini& e) {
        EXPECT_EQ(e.tipo(), veltramond::mini::TipoErro::http);
    }
    // The experiments are missing from the log: the failed first request ended the read.
    EXPECT_EQ(painel_pedidos(), (std::vector<std::string>{"GET sequencias"}));
}

// A label is the display name, else the plain name, else the id as text. An experiment without an
// id key turns the labels of all the others into ids. An empty id is different: that entry is left
// out, yet the rest keep their names, as the third case shows with "e2" and "B".
TEST(OpcoesExperimentos, RotulosPeloNomeSoQuandoTodosTemId)
{
    using Opcoes = std::vector<std::pair<std::string, std::string>>;
    const struct {
        J exps;
        Opcoes esperado;
    } casos[] = {
        {J::array({J{{"id", "e1"}, {"nome_exibido", "Exibido"}, {"nome", "N"}}, J{{"id", "e2"}, {"nome", "N2"}},
                   J{{"id", 3}}}),
         {{"e1", "Exibido"}, {"e2", "N2"}, {"3", "3"}}},
        // One without id: the others by their ids, the one without left out.
        {J::array({J{{"id", "e1"}, {"nome", "A"}}, J{{"nome", "B"}}, J{{"id", "e3"}, {"nome", "C"}}}),
         {{"e1", "e1"}, {"e3", "e3"}}},
        {J::array({J{{"id", ""}, {"nome", "Vazio"}}, J{{"id", "e2"}, {"nome", "B"}}}), {{"e2", "B"}}},
        {J::array(), {}},
        {J::object(), {}},
        {J(), {}},
    };
    // The last three cases, an empty array, an object and a null, give an empty list rather than
    // an error.
    for (const auto& c : casos) EXPECT_EQ(veltramond::mini::opcoes_experimentos(c.exps), c.esperado) << c.exps;
}

TEST_F(Painel, BotoesDasAbas)
{
    veltramond::mini::adicionar_pesquisador("estudo", chave, "Ana", "ana@x", true);
    veltramond::mini::adicionar_pesquisador("estudo", chave, "Bia", "bia@x", false);
    J ps = falso.pesquisa(id).pesquisadores;
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0]["nome"], "Ana");
    EXPECT_EQ(ps[0]["email"], "ana@x");
    EXPECT_EQ(ps[0]["orientador"], true);
    EXPECT_FALSE(ps[1].contains("orientador")) << "an additional researcher sends no flag";
    EXPECT_EQ(veltramond::mini::ler_lista_painel("estudo", chave, "pesquisadores"), ps);
    veltramond::mini::remover_pesquisador("estudo", chave, ps[0]["id"].get<std::string>());
    ps = falso.pesquisa(id).pesquisadores;
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0]["nome"], "Bia");

    // The slash in "exp/2" travels in the request body and must arrive unchanged, unlike the ids
    // in paths further down.
    veltramond::mini::criar_sequencia("estudo", chave, "Bloco \u00fanico", {"e1", "exp/2"});
    J seqs = falso.pesquisa(id).sequencias;
    ASSERT_EQ(seqs.size(), 1u);
    EXPECT_EQ(seqs[0]["nome"], "Bloco \u00fanico");
    EXPECT_EQ(seqs[0]["experimentos"], J::array({"e1", "exp/2"}));
    const std::string sid = seqs[0]["id"];
    // The same call serves both directions: the first one leaves the sequence active, the second
    // inactive.
    veltramond::mini::alternar_sequencia("estudo", chave, sid);
    EXPECT_EQ(falso.pesquisa(id).sequencias[0]["ativa"], true);
    veltramond::mini::alternar_sequencia("estudo", chave, sid);
    EXPECT_EQ(falso.pesquisa(id).sequencias[0]["ativa"], false);
    veltramond::mini::excluir_sequencia("estudo", chave, sid);
    EXPECT_TRUE(falso.pesquisa(id).sequencias.empty());

    // Ids travel as one path segment each.
    falso.limpar_pedidos();
    // These ids belong to nothing the test created; only the logged paths count. Unescaped, the
    // slash in "s/1" would add a path segment and the question mark in "s?1" would start a query.
    veltramond::mini::remover_pesquisador("estudo", chave, "a/b c");
    veltramond::mini::alternar_sequencia("estudo", chave, "s/1");
    veltramond::mini::excluir_sequencia("estudo", chave, "s?1");
    EXPECT_EQ(painel_pedidos(), (std::vector<std::string>{"DELETE pesquisadores/a%2Fb%20c",
                                                          "POST sequencias/s%2F1/ativar", "DELETE sequencias/s%3F1"}));
    for (const auto& p : falso.pedidos()) EXPECT_EQ(p.cabecalho("X-Chave-Painel"), chave) << p.caminho;
}

}  // namespace
