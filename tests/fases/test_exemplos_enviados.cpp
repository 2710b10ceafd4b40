// The example experiments shipped with the program are records the editor
// itself stores: they pass its checks, its save composes the same keys, and
// rebuilding them through the editor's code gives the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dados/gerenciador.h"
#include "exemplos.h"
#include "suporte/pasta_temporaria.h"
#include "fases/catalogo.h"
#include "fases/gravacao.h"
#include "fases/validacao.h"
#include "base/i18n.h"

namespace fa = veltramond::fases;
namespace ger = veltramond::dados::gerenciador;
namespace fs = std::filesystem;
using json = fa::json;

namespace {

// Root of the shipped examples, fixed when the tests are compiled. The tests below expect the
// subfolders aula and pesquisa in it, plus figuras.zip, which holds the pictures the examples are
// built from.
const fs::path PASTA = VT_EXEMPLOS_DIR;

// Returns the keys in iteration order. The expected lists are not alphabetical, so comparing them
// as vectors checks the order as well as the set of keys, and relies on the json type keeping
// insertion order.
std::vector<std::string> chaves_do_exemplo(const json& obj)
{
    std::vector<std::string> r;
    for (auto it = obj.begin(); it != obj.end(); ++it) r.push_back(it.key());
    return r;
}

// Looks one level deep in the two environment folders and skips files with another extension.
// Directory iteration has no guaranteed order, so the sort keeps runs and their traces repeatable.
std::vector<fs::path> arquivos_enviados()
{
    std::vector<fs::path> r;
    for (const char* ambiente : {"aula", "pesquisa"})
        for (const auto& e : fs::directory_iterator(PASTA / ambiente))
            if (e.path().extension() == ".vltmd") r.push_back(e.path());
    std::sort(r.begin(), r.end());
    return r;
}

// Both "/f/c.jpg" and "c.jpg" give "c.jpg", which lets a fixed target be matched with the pictures
// whether it is held as a name or as a path.
std::string nome_de_arquivo(const std::string& caminho) { return fs::path(caminho).filename().string(); }

TEST(ExemplosEnviados, SaoRegistrosCompletosQueOEditorAceitaEGravaIguais)
{
    veltramond::base::i18n::carregar("pt");
    const auto arquivos = arquivos_enviados();
    // With no files the loop below would pass without checking anything. Adding or removing an
    // example means changing this number.
    ASSERT_EQ(arquivos.size(), 5u);
    // regex_match needs the whole text to fit, so seconds or a zone after the minutes would fail
    // here, while the modification stamp must carry both, with the offset written as +00:00.
    const std::regex criado(R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2})");
    const std::regex modificado(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\+00:00)");
    const std::set<std::string> tipos{"Sem texto", "Só texto", "Texto + caixa de resposta"};
    const std::vector<std::string> chaves_fase{"esquema",
                                               "n_segundos",
                                               "x_segundos",
                                               "criterio_reforcos",
                                               "criterio_tempo_min",
                                               "figura_alvo",
                                               "figura_fixa",
                                               "pasta_figuras",
                                               "estimulos",
                                               "num_figuras",
                                               "posicoes_estimulos",
                                               "modo_posicao",
                                               "params",
                                               "tipo_entre_fases",
                                               "texto_entre_fases",
                                               "reforco_condicionado"};

    for (const auto& arq : arquivos) {
        SCOPED_TRACE(arq.filename().string());
        const json exp = ger::ler_vltmd(arq);

        std::vector<std::string> erros;
        fa::_validar_fases(exp["fases"], erros);
        EXPECT_EQ(erros, std::vector<std::string>{});

        // A save of what the editor shows composes the keys the file holds, totals included.
        fa::TextosExperimento textos;
        textos.nome = exp["nome"].get<std::string>();
        textos.nome_exibido = exp["nome_exibido"].get<std::string>();
        textos.descricao = exp["descricao"].get<std::string>();
        textos.instrucoes = exp["instrucoes"].get<std::string>();
        textos.registro = exp["registro"];
        // The totals are computed again from the phases here, so a stored total that no longer
        // agrees with its phases fails in the next loop.
        const json composto = fa::compor_registro(textos, exp["fases"]);
        for (auto it = composto.begin(); it != composto.end(); ++it) EXPECT_EQ(exp[it.key()], it.value()) << it.key();
        auto esperadas = chaves_do_exemplo(composto);
        // The identifier and the two stamps are not part of the composed record; in a shipped file
        // they follow its keys, in this order.
        esperadas.insert(esperadas.end(), {"id", "criado_em", "modificado_em"});
        EXPECT_EQ(chaves_do_exemplo(exp), esperadas);
        EXPECT_TRUE(std::regex_match(exp["criado_em"].get<std::string>(), criado)) << exp["criado_em"];
        EXPECT_TRUE(std::regex_match(exp["modificado_em"].get<std::string>(), modificado)) << exp["modificado_em"];

        int n = 0;
        for (const auto& fase : exp["fases"]) {
            SCOPED_TRACE("fase " + std::to_string(++n));
            EXPECT_EQ(chaves_do_exemplo(fase), chaves_fase);
            EXPECT_EQ(fase["num_figuras"], fase["estimulos"].size());
            EXPECT_TRUE(tipos.count(fase["tipo_entre_fases"].get<std::string>())) << fase["tipo_entre_fases"];
            // A fixed picture only counts with the fixed target choice.
            if (!fase["figura_fixa"].get<std::string>().empty()) {
                EXPECT_EQ(fase["figura_alvo"], "Fixa");
            }
            std::vector<std::string> params;
            // The expected parameters come from the scheme's own list, so one left over from
            // another scheme fails just as an absent one does. EXT has one more, the mirror of its
            // reinforcement, placed last.
            for (const auto& p : fa::parametros_do_esquema(fase["esquema"].get<std::string>()))
                params.emplace_back(p.chave);
            if (fase["esquema"] == "EXT") params.push_back("ext_reforco_condicionado");
            EXPECT_EQ(chaves_do_exemplo(fase["params"]), params);
            ASSERT_EQ(fase["posicoes_estimulos"].size(), 9u);
            // Empty cells are null. Dropping them must leave the picture list in cell order: with
            // b in cell 2 and a in cell 6 the list is b, a.
            std::vector<std::string> nas_celulas;
            for (const auto& c : fase["posicoes_estimulos"])
                if (!c.is_null()) nas_celulas.push_back(c.get<std::string>());
            EXPECT_EQ(json(nas_celulas), fase["estimulos"]);
        }
    }
}

TEST(ExemplosEnviados, SaoOQueOCodigoDoEditorConstroiHoje)
{
    namespace ex = veltramond::exemplos;
    const auto gerados = ex::gravar_exemplos(ex::ler_figuras(PASTA / "figuras.zip"));
    // Equal counts, together with the name lookups below, also expose a shipped file that the
    // builder no longer produces.
    ASSERT_EQ(gerados.size(), arquivos_enviados().size());
    const fs::path saida = vt_teste::nova_pasta("exemplos");
    for (const auto& g : gerados) {
        const std::string nome = g.registro["nome"].get<std::string>() + ".vltmd";
        SCOPED_TRACE(g.ambiente + "/" + nome);
        ASSERT_TRUE(fs::exists(PASTA / g.ambiente / nome));
        // The fresh record is written and read back before the comparison, so both sides have
        // passed through the same reader and differ by content alone.
        ex::escrever_vltmd(g.registro, saida / nome);
        EXPECT_EQ(ger::ler_vltmd(PASTA / g.ambiente / nome), ger::ler_vltmd(saida / nome))
            << "the shipped examples are out of date: run scripts/gerar_exemplos.sh";
    }
}

TEST(ExemplosEnviados, InstaladosTrazemAsFigurasQueAsFasesUsam)
{
    // The pictures must come out of the archives themselves.
    fs::remove_all(ger::PASTA_FIGURAS());
    for (const auto& arq : arquivos_enviados()) {
        SCOPED_TRACE(arq.filename().string());
        const std::string ambiente = arq.parent_path().filename().string();
        // The returned record is the one to inspect: its picture paths must point to files that
        // now exist on disk. The environment is taken from the folder that holds the example.
        const json instalado = ger::importar(arq, ambiente);
        for (const auto& fase : instalado["fases"]) {
            std::set<std::string> nomes;
            for (const auto& e : fase["estimulos"]) {
                EXPECT_TRUE(fs::is_regular_file(e.get<std::string>())) << e;
                nomes.insert(nome_de_arquivo(e.get<std::string>()));
            }
            const std::string fixa = fase["figura_fixa"].get<std::string>();
            if (!fixa.empty()) {
                EXPECT_TRUE(nomes.count(nome_de_arquivo(fixa))) << fixa;
            }
        }
    }
}

}  // namespace
