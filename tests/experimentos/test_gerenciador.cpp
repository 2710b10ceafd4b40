// Experiment store and lifecycle operations.
#include <atomic>
#include <functional>
#include <limits>
#include <regex>
#include <set>
#include <thread>

#include <unistd.h>

#include "experimentos/auxiliar.h"
#include "suporte/espera.h"

using namespace teste_exp;

namespace {

// Adds nothing to LojaLimpa; it gives these tests a suite name of their own while they keep the
// same reset.
class Loja : public LojaLimpa {};

// Finds the set-aside copies of a list file by name: rfind with position 0 matches only at the
// start, so the name must begin with the list's own file name plus ".corrompido-". The directory
// order is unspecified, so callers use the count, or the one element when the count is 1.
std::vector<fs::path> quarentenas(const fs::path& arquivo)
{
    std::vector<fs::path> r;
    // directory_iterator throws on a folder that does not exist, and a store that has written
    // nothing may have none.
    if (!fs::exists(arquivo.parent_path())) return r;
    for (const auto& e : fs::directory_iterator(arquivo.parent_path()))
        if (e.path().filename().string().rfind(arquivo.filename().string() + ".corrompido-", 0) == 0)
            r.push_back(e.path());
    return r;
}

// Reading must leave the disk as it was: neither listing may create the active file or the trash
// file.
TEST_F(Loja, ListarSemArquivoNaoCriaNada)
{
    EXPECT_TRUE(gr::listar("aula").empty());
    EXPECT_TRUE(gr::listar_lixeira("aula").empty());
    EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
    EXPECT_FALSE(fs::exists(gr::_caminho("aula", true)));
    EXPECT_EQ(gr::_caminho("pesquisa", true), gr::PASTA_DADOS() / "lixeira_pesquisa.json");
    // The picture pool lies beside the data folder, not inside it. Stored paths that leave the
    // pool through "../" depend on where it lies.
    EXPECT_EQ(gr::PASTA_FIGURAS().parent_path(), gr::PASTA_DADOS().parent_path());
}

// Damaged content is set aside under a unique name and the store starts over.
TEST_F(Loja, ArquivoDanificadoVaiParaQuarentena)
{
    // Some of these texts fail to parse, while the object and the number 42 are valid JSON that is
    // not a list. Both kinds must end in quarantine, so a successful parse alone does not make a
    // file acceptable.
    const std::vector<std::pair<const char*, std::string>> danos = {
        {"truncado", "[{\"id\": \"a\", \"nome\": \"X\"}, {\"id\": "},
        {"utf8_invalido", std::string("[{\"id\": \"a\", \"nome\": \"\xff\xfe\"}]")},
        {"objeto_em_vez_de_lista", "{\"id\": \"a\"}"},
        {"numero", "42"},
        // A NUL ended the parse and the next write dropped what followed it.
        {"resto_apos_nulo", std::string("[{\"id\": \"a\"}]") + '\0' + "{\"id\": \"b\"}]"},
        {"aninhado_demais", "[{\"id\": \"a\", \"x\": " + std::string(70000, '[') + std::string(70000, ']') + "}]"},
    };
    for (const auto& [nome, conteudo] : danos) {
        SCOPED_TRACE(nome);
        // Resets again for each damage, since the fixture does so only once per test. Otherwise
        // the second case would find the first one's quarantine file and the count of 1 would
        // fail.
        SetUp();
        const fs::path arq = gr::_caminho("aula");
        escrever(arq, conteudo);
        EXPECT_TRUE(gr::listar("aula").empty());
        EXPECT_FALSE(fs::exists(arq));
        const auto q = quarentenas(arq);
        ASSERT_EQ(q.size(), 1u);
        // The expected name is the list's file name, the marker, a number with exactly six
        // decimals, and the id of this process.
        EXPECT_TRUE(
            std::regex_match(q[0].filename().string(), std::regex(R"(experimentos_aula\.json\.corrompido-\d+\.\d{6}-)" +
                                                                  std::to_string(::getpid()))));
        // The whole content is compared, including the bytes after the NUL, which a C string
        // comparison would stop at.
        EXPECT_EQ(ler(q[0]), conteudo);

        // With the damaged file moved away, the next write begins a list that holds just the new
        // record, and the set-aside copy stays where it is.
        const json novo = gr::criar("aula", "Novo");
        const json lista = ler_json(arq);
        ASSERT_EQ(lista.size(), 1u);
        EXPECT_EQ(lista[0]["id"], novo["id"]);
        EXPECT_TRUE(fs::exists(q[0]));
    }
}

// The first listing moves the file away, so the second write creates a new one at the same path.
// Both moves can fall close together in one process, and the second must still find a name that is
// not taken.
TEST_F(Loja, DuasQuarentenasSeguidasNaoSeSobrepoem)
{
    const fs::path arq = gr::_caminho("aula");
    escrever(arq, "[");
    gr::listar("aula");
    escrever(arq, "[[");
    gr::listar("aula");
    EXPECT_EQ(quarentenas(arq).size(), 2u);
}

// A list that exists but cannot be read is not damage: it stays, and no write
// may replace it with a list that lacks its records.
TEST_F(Loja, ListaIlegivelRecusaEscritas)
{
    const fs::path arq = gr::_caminho("aula");
    // A directory cannot be read as a file even by root, so this part works where the permission
    // check further down has to be skipped.
    fs::create_directories(arq);  // something at the path that cannot be read as a file
    EXPECT_TRUE(gr::listar("aula").empty());
    try {
        gr::criar("aula", "X");
        FAIL() << "criar wrote over an unreadable list";
    } catch (const gr::ErroGerenciador& e) {
        EXPECT_EQ(e.chave(), "gerenciador.erro_lista_ilegivel");
    }
    EXPECT_THROW(gr::salvar("aula", json{{"id", "a"}, {"nome", "A"}}), gr::ErroGerenciador);
    EXPECT_THROW(gr::set_disponivel("aula", "a", false), gr::ErroGerenciador);
    EXPECT_TRUE(fs::is_directory(arq));
    EXPECT_TRUE(quarentenas(arq).empty());
    // The refused creation must not leave its id among those recorded as created here, since no
    // record with that id was written.
    EXPECT_TRUE(gr::obter_ids_criados_aqui().empty());

    if (::geteuid() != 0) {  // permissions mean nothing to root
        // The directory is still empty, so a plain remove takes it away and frees the path for a
        // real list.
        fs::remove(arq);
        gr::criar("aula", "Guardado");
        fs::permissions(arq, fs::perms::none);
        EXPECT_THROW(gr::criar("aula", "Outro"), gr::ErroGerenciador);
        // Access comes back before the file is read again. A count of 1 then shows both that
        // "Guardado" survived and that "Outro" was not added.
        fs::permissions(arq, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ler_json(arq).size(), 1u);
    }
}

TEST_F(Loja, CriarDaQuatroChavesNoFimDaLista)
{
    gr::criar("aula", "Primeiro");
    const json r = gr::criar("aula", "Segundo");
    ASSERT_EQ(r.size(), 4u);
    // The pattern is that of a version 4 UUID: the third group starts with 4 and the fourth with
    // 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(r["id"].get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(r["nome"], "Segundo");
    EXPECT_TRUE(std::regex_match(r["criado_em"].get<std::string>(), std::regex(R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2})")));
    EXPECT_EQ(r["fases"], json::array());
    const json lista = ler_json(gr::_caminho("aula"));
    ASSERT_EQ(lista.size(), 2u);
    // The returned record can be compared directly with the stored one because its phase list is
    // empty, so there are no picture paths that would differ between the two forms.
    EXPECT_EQ(lista[1], r);
    EXPECT_TRUE(gr::obter_ids_criados_aqui().count(r["id"].get<std::string>()));
}

// A save replaces values key by key at the top level. A key that was not sent keeps its stored
// value, while a sent one replaces the old value whole: the two stored phases FR and VI give way
// to the single CRF, they are not joined with it.
TEST_F(Loja, SalvarMesclaSobreOGuardado)
{
    escrever(gr::_caminho("aula"), R"([
      {"id": "a", "nome": "A", "disponivel": false, "travado": true, "chave_nova": {"x": 1},
       "fases": [{"esquema": "FR"}, {"esquema": "VI"}], "criado_em": "01/02/2026 10:00"},
      {"id": "b", "nome": "B"}])");
    const json enviado = {{"id", "a"}, {"nome", "A2"}, {"fases", json::array({{{"esquema", "CRF"}}})}};
    gr::salvar("aula", enviado);
    const json lista = ler_json(gr::_caminho("aula"));
    ASSERT_EQ(lista.size(), 2u);
    const json& a = lista[0];
    EXPECT_EQ(a["nome"], "A2");
    EXPECT_EQ(a["disponivel"], false);
    EXPECT_EQ(a["travado"], true);
    EXPECT_EQ(a["chave_nova"], json({{"x", 1}}));
    EXPECT_EQ(a["criado_em"], "01/02/2026 10:00");
    ASSERT_EQ(a["fases"].size(), 1u);
    EXPECT_EQ(a["fases"][0]["estimulos"], json::array());  // every phase gets the list
    EXPECT_TRUE(std::regex_match(a["modificado_em"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\+00:00)")));
    EXPECT_EQ(lista[1], json({{"id", "b"}, {"nome", "B"}}));
    // Top-level key order: stored keys first, new ones after.
    EXPECT_EQ(a.begin().key(), "id");
    // The object keeps insertion order, so the element before end() is the key added last. The
    // stamp lands there because the stored record had none.
    EXPECT_EQ((--a.end()).key(), "modificado_em");
}

TEST_F(Loja, SalvarIdNovoAcrescentaEIdAusenteERecusado)
{
    gr::criar("aula", "A");
    gr::salvar("aula", json{{"id", "novo"}, {"nome", "N"}});
    json lista = ler_json(gr::_caminho("aula"));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[1]["id"], "novo");
    // A record that arrives through salvar gets a modification stamp but no creation date; criar
    // is what writes criado_em.
    EXPECT_FALSE(lista[1].contains("criado_em"));
    EXPECT_TRUE(lista[1].contains("modificado_em"));

    const std::string antes = ler(gr::_caminho("aula"));
    // Four ways to have no usable id: no key, an empty text, a number, and a value that is not an
    // object at all. They share one error key.
    for (const json& sem_id : {json{{"nome", "X"}}, json{{"id", ""}}, json{{"id", 7}}, json::array()}) {
        try {
            gr::salvar("aula", sem_id);
            ADD_FAILURE() << sem_id.dump();
        } catch (const gr::ErroGerenciador& e) {
            EXPECT_EQ(e.chave(), "gerenciador.erro_sem_id");
        }
        // Comparing the bytes also catches a rewrite of the same records in another layout, which
        // comparing parsed lists would miss.
        EXPECT_EQ(ler(gr::_caminho("aula")), antes);
    }
    // Even on an empty store nothing is written.
    fs::remove(gr::_caminho("pesquisa"));
    EXPECT_THROW(gr::salvar("pesquisa", json{{"nome", "X"}}), gr::ErroGerenciador);
    EXPECT_FALSE(fs::exists(gr::_caminho("pesquisa")));
}

TEST_F(Loja, CaminhosRelativosNoArquivoAbsolutosNaMao)
{
    const fs::path gato = figura("animais/gato.jpg");
    const json exp = {{"id", "a"},
                      {"nome", "A"},
                      {"fases", json::array({{{"esquema", "FR"},
                                              {"estimulos", {s(gato), s(gr::PASTA_FIGURAS() / "fundo.png")}},
                                              {"figura_fixa", s(gato)},
                                              {"posicoes_estimulos", {s(gato), "", nullptr}},
                                              {"pasta_figuras", "/em/outro/lugar"}}})}};
    const json copia_do_chamador = exp;
    gr::salvar("aula", exp);
    EXPECT_EQ(exp, copia_do_chamador);

    const json fase_gravada = ler_json(gr::_caminho("aula"))[0]["fases"][0];
    // Paths under the pool lose the pool's prefix on their way to the file, so the list stays
    // valid when the pool lies elsewhere. The empty cell and the null are written as they came.
    EXPECT_EQ(fase_gravada["estimulos"], json({"animais/gato.jpg", "fundo.png"}));
    EXPECT_EQ(fase_gravada["figura_fixa"], "animais/gato.jpg");
    EXPECT_EQ(fase_gravada["posicoes_estimulos"], json({"animais/gato.jpg", "", nullptr}));
    EXPECT_EQ(fase_gravada["pasta_figuras"], "/em/outro/lugar");

    json listado = gr::listar("aula");
    const json& fase = listado[0]["fases"][0];
    EXPECT_EQ(fase["estimulos"][0], s(gato));
    EXPECT_EQ(fase["figura_fixa"], s(gato));
    // An empty cell is "" in the file but null in the listing, so a reader of listed records tests
    // a single form of emptiness.
    EXPECT_EQ(fase["posicoes_estimulos"], json({s(gato), nullptr, nullptr}));

    // The change is made to the caller's copy. Listing again must still say "A", or an edit that
    // was not saved would leak into what the store hands to others.
    listado[0]["nome"] = "mudado";
    ASSERT_FALSE(gr::listar("aula").empty());
    EXPECT_EQ(gr::listar("aula")[0]["nome"], "A");
}

TEST_F(Loja, Rel)
{
    const std::string pool = s(gr::PASTA_FIGURAS());
    EXPECT_EQ(gr::_rel(pool + "/animais/gato.jpg"), "animais/gato.jpg");
    // A path outside the pool is not refused: it is stored with "../" steps from the pool.
    // Relative texts and the empty text pass through unchanged.
    EXPECT_EQ(gr::_rel(s(gr::PASTA_FIGURAS().parent_path() / "fotos" / "x.jpg")), "../fotos/x.jpg");
    EXPECT_EQ(gr::_rel("gato.jpg"), "gato.jpg");
    EXPECT_EQ(gr::_rel("animais/gato.jpg"), "animais/gato.jpg");
    EXPECT_EQ(gr::_rel(""), "");
}

// Paths under the pool, in normal form or not, and near misses: the stored
// text is what the lexical relative path of the normal forms gives.
TEST_F(Loja, RelIgualAoCaminhoLexicoEmCadaForma)
{
    const std::string pool = s(gr::PASTA_FIGURAS());
    const std::string pai = s(gr::PASTA_FIGURAS().parent_path());
    // The near misses matter most here. "figurasx" and "figuras.jpg" begin with the pool's text
    // without lying in it, so a prefix test has to include the separator. "..." is an ordinary
    // name, not a parent step, and a backslash is stored as a slash.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {pool + "/gato.jpg", "gato.jpg"},
        {pool + "/animais/gato.jpg", "animais/gato.jpg"},
        {pool + "/a/b/c/gato.jpg", "a/b/c/gato.jpg"},
        {pool + "//animais/gato.jpg", "animais/gato.jpg"},
        {pool + "/animais//gato.jpg", "animais/gato.jpg"},
        {pool + "/./animais/gato.jpg", "animais/gato.jpg"},
        {pool + "/animais/./gato.jpg", "animais/gato.jpg"},
        {pool + "/animais/../gato.jpg", "gato.jpg"},
        {pool + "/../fotos/gato.jpg", "../fotos/gato.jpg"},
        {pool + "/animais/", "animais/"},
        {pool + "/animais/.", "animais/"},
        {pool + "/..", "../"},
        {pool + "x/gato.jpg", "../figurasx/gato.jpg"},
        {pool + ".jpg", "../figuras.jpg"},
        {pool + "/.hidden.jpg", ".hidden.jpg"},
        {pool + "/...", "..."},
        {pool + "/a\\b.jpg", "a/b.jpg"},
        {pai + "/gato.jpg", "../gato.jpg"},
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(gr::_rel(entrada), esperado) << entrada;
}

TEST_F(Loja, AbsReenraizaQualquerAbsolutoNoPoolLocal)
{
    const fs::path pool = gr::PASTA_FIGURAS();
    // The part after the last folder called figuras, in any letter case, is kept and put under the
    // local pool: "/a/figuras/b/figuras/gato.jpg" gives gato.jpg. An absolute path without such a
    // folder keeps only its file name, as "D:/x/gato.jpg" does, and a relative one is simply
    // joined to the pool.
    const std::vector<std::pair<std::string, fs::path>> casos = {
        {R"(C:\Users\lab\dados\figuras\animais\gato.jpg)", pool / "animais" / "gato.jpg"},
        {"D:/x/gato.jpg", pool / "gato.jpg"},
        {"/home/lab/Figuras/gato.jpg", pool / "gato.jpg"},
        {"/a/figuras/b/figuras/gato.jpg", pool / "gato.jpg"},
        {"/outra/maquina/figuras/animais/gato.jpg", pool / "animais" / "gato.jpg"},
        {"animais/gato.jpg", pool / "animais" / "gato.jpg"},
        {"gato.jpg", pool / "gato.jpg"},
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(gr::_abs(entrada), s(esperado)) << entrada;
    EXPECT_EQ(gr::_abs(""), "");
}

TEST_F(Loja, CelulaDaGradeReligadaPeloNomeDoEstimulo)
{
    // The cell names sumiu/gato.jpg, which does not exist. Its file name equals that of the
    // stimulus outra/Gato.JPG when case is ignored, so the cell takes that path. Nothing matches
    // cao.jpg, so that cell keeps its own folder although the picture is missing.
    const fs::path real = figura("outra/Gato.JPG");
    escrever(gr::_caminho("aula"),
             json::array({{{"id", "a"},
                           {"fases",
                            {{{"estimulos", {"outra/Gato.JPG"}},
                              {"posicoes_estimulos", {"sumiu/gato.jpg", "sumiu/cao.jpg", ""}}}}}}})
                 .dump());
    // Guards the index 0 that follows: a listing that came back empty fails here with a clear
    // message instead of being indexed.
    ASSERT_FALSE(gr::listar("aula").empty());
    const json fase = gr::listar("aula")[0]["fases"][0];
    EXPECT_EQ(fase["posicoes_estimulos"][0], s(real));
    EXPECT_EQ(fase["posicoes_estimulos"][1], s(gr::PASTA_FIGURAS() / "sumiu" / "cao.jpg"));
    EXPECT_TRUE(fase["posicoes_estimulos"][2].is_null());
}

TEST_F(Loja, AliasDeEsquemaResolvidoNaSaidaNaoNoArquivo)
{
    // Only the exact spelling "Ext" is an alias. The lower-case "ext" is left alone, which shows
    // that the lookup respects case.
    escrever(gr::_caminho("aula"), R"([{"id":"a","fases":[{"esquema":"Ext"},{"esquema":"ext"},{"esquema":"EXT"}]}])");
    json l = gr::listar("aula");
    EXPECT_EQ(l[0]["fases"][0]["esquema"], "EXT");
    EXPECT_EQ(l[0]["fases"][1]["esquema"], "ext");
    EXPECT_EQ(ler_json(gr::_caminho("aula"))[0]["fases"][0]["esquema"], "Ext");
    // Listing changes nothing on disk, but saving a listed record stores its converted form, so
    // the alias leaves the file at that moment.
    gr::salvar("aula", l[0]);
    EXPECT_EQ(ler_json(gr::_caminho("aula"))[0]["fases"][0]["esquema"], "EXT");
}

TEST_F(Loja, ModificadoEmAtualLeAtivaDepoisLixeira)
{
    // The record without an id must be stepped over rather than stop the search. "c" exists
    // without a stamp and "zz" does not exist, and both give nullopt, so the caller cannot tell
    // these two cases apart.
    escrever(gr::_caminho("aula"), R"([{"nome":"sem id"},{"id":"a","modificado_em":"A"},{"id":"c"}])");
    escrever(gr::_caminho("aula", true), R"([{"id":"b","modificado_em":"B"}])");
    EXPECT_EQ(gr::modificado_em_atual("aula", "a"), "A");
    EXPECT_EQ(gr::modificado_em_atual("aula", "b"), "B");
    EXPECT_EQ(gr::modificado_em_atual("aula", "c"), std::nullopt);
    EXPECT_EQ(gr::modificado_em_atual("aula", "zz"), std::nullopt);
}

// ---------------------------------------------------------------- lifecycle

TEST_F(Loja, LixeiraERestauracao)
{
    // Two records share the id "a" on purpose. Deleting takes both out of the active list, but
    // only the first goes to the trash, which leaves one record in each.
    escrever(gr::_caminho("aula"), R"([
      {"id":"a","nome":"A","disponivel":false,"travado":true,"modificado_em":"M"},
      {"id":"b","nome":"B"},
      {"id":"a","nome":"A duplicado"}])");
    gr::excluir("aula", "a");
    json ativa = ler_json(gr::_caminho("aula"));
    json lixeira = ler_json(gr::_caminho("aula", true));
    ASSERT_EQ(ativa.size(), 1u);
    ASSERT_EQ(lixeira.size(), 1u);
    EXPECT_EQ(lixeira[0]["nome"], "A");
    EXPECT_TRUE(std::regex_match(lixeira[0]["_excluido_em"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\+00:00)")));
    ASSERT_FALSE(gr::listar_lixeira("aula").empty());
    EXPECT_EQ(gr::listar_lixeira("aula")[0]["id"], "a");

    // The restored record goes to the end of the active list, after "b", with its flags and
    // modification stamp unchanged. Its deletion stamp stays on it too, so that key does not mean
    // that a record is in the trash now.
    gr::restaurar("aula", "a");
    ativa = ler_json(gr::_caminho("aula"));
    ASSERT_EQ(ativa.size(), 2u);
    EXPECT_EQ(ativa[1]["id"], "a");
    EXPECT_EQ(ativa[1]["disponivel"], false);
    EXPECT_EQ(ativa[1]["travado"], true);
    EXPECT_EQ(ativa[1]["modificado_em"], "M");
    EXPECT_TRUE(ativa[1].contains("_excluido_em"));
    // The emptied trash remains as a file that holds an empty list; it is not removed.
    EXPECT_EQ(ler_json(gr::_caminho("aula", true)), json::array());
}

TEST_F(Loja, IdAusenteNaoEscreveNada)
{
    escrever(gr::_caminho("aula", true), R"([{"id":"so_na_lixeira"}])");
    // Deleting looks only in the active list. An id that is only in the trash counts as unknown,
    // and no active file is created for it.
    gr::excluir("aula", "so_na_lixeira");
    EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
    EXPECT_EQ(ler_json(gr::_caminho("aula", true)).size(), 1u);
    gr::restaurar("aula", "nenhum");
    EXPECT_FALSE(fs::exists(gr::_caminho("aula")));

    escrever(gr::_caminho("aula"), R"([{"id":"a","disponivel":true}])");
    gr::set_disponivel("aula", "nenhum", false);
    EXPECT_EQ(ler_json(gr::_caminho("aula")), json::parse(R"([{"id":"a","disponivel":true}])"));
    gr::set_disponivel("aula", "a", false);
    EXPECT_EQ(ler_json(gr::_caminho("aula"))[0]["disponivel"], false);
}

// The destination list is written first: when the second write fails the
// record is in both lists, never lost.
TEST_F(Loja, FalhaEntreAsDuasEscritasDuplicaNaoPerde)
{
    escrever(gr::_caminho("aula"), R"([{"id":"a","nome":"A"}])");
    // The blocked name is the list's path plus ".tmp" and this process's id. A directory there
    // makes the write of that one list fail and leaves the other list writable, so the operation
    // stops exactly between its two writes.
    const fs::path bloqueio = fs::path(gr::_caminho("aula")).concat(".tmp" + std::to_string(::getpid()));
    fs::create_directories(bloqueio);  // the writer's temporary name is taken: the active list cannot be written
    EXPECT_THROW(gr::excluir("aula", "a"), gr::ErroGerenciador);
    fs::remove_all(bloqueio);
    // The trash was written and the active list was not, so the record is found once in each.
    EXPECT_EQ(ler_json(gr::_caminho("aula")).size(), 1u);
    EXPECT_EQ(ler_json(gr::_caminho("aula", true)).size(), 1u);

    // Restore: the trash cannot be written after the active list was.
    escrever(gr::_caminho("pesquisa", true), R"([{"id":"b","nome":"B"}])");
    // Here it is the trash that gets blocked, because restoring writes the active list first. The
    // outcome is the same: one record in each list.
    const fs::path bloqueio2 = fs::path(gr::_caminho("pesquisa", true)).concat(".tmp" + std::to_string(::getpid()));
    fs::create_directories(bloqueio2);
    EXPECT_THROW(gr::restaurar("pesquisa", "b"), gr::ErroGerenciador);
    fs::remove_all(bloqueio2);
    EXPECT_EQ(ler_json(gr::_caminho("pesquisa")).size(), 1u);
    EXPECT_EQ(ler_json(gr::_caminho("pesquisa", true)).size(), 1u);
}

TEST_F(Loja, ExcluirPermanenteDeixaAsFiguras)
{
    const fs::path gato = figura("gato.jpg");
    escrever(gr::_caminho("aula", true), R"([{"id":"a","fases":[{"estimulos":["gato.jpg"]}]},{"id":"b"}])");
    // Only the record leaves the trash; the picture it named stays in the pool, where other
    // records may use it too. An unknown id leaves the list unchanged.
    gr::excluir_permanente("aula", "a");
    EXPECT_EQ(ler_json(gr::_caminho("aula", true)), json::parse(R"([{"id":"b"}])"));
    EXPECT_TRUE(fs::exists(gato));
    gr::excluir_permanente("aula", "nenhum");
    EXPECT_EQ(ler_json(gr::_caminho("aula", true)).size(), 1u);
}

TEST_F(Loja, DuplicarCriaCopiaDestravadaComDataSo)
{
    const fs::path gato = figura("animais/gato.jpg");
    const json origem = {{"id", "a"},
                         {"nome", "Exp"},
                         {"travado", true},
                         {"disponivel", false},
                         {"fases", json::array({{{"estimulos", {s(gato)}}}})}};
    // The source is the record passed in, not one looked up by id, so it works although the store
    // holds no "a" and the aula file does not exist afterwards either. Copying twice gives the
    // same name twice: only the id tells the copies apart.
    const json c1 = gr::duplicar(origem, "pesquisa");
    const json c2 = gr::duplicar(origem, "pesquisa");
    EXPECT_NE(c1["id"], c2["id"]);
    EXPECT_NE(c1["id"], "a");
    EXPECT_EQ(c1["nome"], "Exp (cópia)");
    EXPECT_EQ(c2["nome"], "Exp (cópia)");
    EXPECT_EQ(c1["travado"], false);
    EXPECT_EQ(c1["disponivel"], false);
    EXPECT_TRUE(std::regex_match(c1["criado_em"].get<std::string>(), std::regex(R"(\d{2}/\d{2}/\d{4})")));
    // The returned copy carries absolute paths, as a listed record does, while the file checked
    // below holds the relative ones.
    EXPECT_EQ(c1["fases"][0]["estimulos"][0], s(gato));
    const json lista = ler_json(gr::_caminho("pesquisa"));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0]["fases"][0]["estimulos"][0], "animais/gato.jpg");
    EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
    // Unlike criar, duplicating does not add the new id to the ids recorded as created here.
    EXPECT_FALSE(gr::obter_ids_criados_aqui().count(c1["id"].get<std::string>()));

    EXPECT_THROW(gr::duplicar(json{{"id", "x"}}, "aula"), gr::ErroGerenciador);
    EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
}

TEST_F(Loja, NomeExisteComparaTextoExatoSoNaAtiva)
{
    escrever(gr::_caminho("aula"), R"([{"id":"a","nome":"Exp Ação"},{"id":"b"}])");
    escrever(gr::_caminho("aula", true), R"([{"id":"c","nome":"Lixo"}])");
    EXPECT_TRUE(gr::nome_existe("aula", "Exp Ação"));
    // Case, a trailing space, accents and the trash each make a difference. The empty text checks
    // that the stored record without a name does not count as one with an empty name.
    for (const char* nao : {"exp ação", "Exp Ação ", "Exp Acao", "Lixo", ""})
        EXPECT_FALSE(gr::nome_existe("aula", nao)) << nao;
    EXPECT_FALSE(gr::nome_existe("pesquisa", "Exp Ação"));
}

}  // namespace

namespace {

// Parsed lists are reused only while the file is the one they came from.
TEST_F(Loja, ArquivoMudadoPorForaEReLido)
{
    escrever(gr::_caminho("aula"), R"([{"id":"a","nome":"AAAA"}])");
    ASSERT_FALSE(gr::listar("aula").empty());
    EXPECT_EQ(gr::listar("aula")[0]["nome"], "AAAA");
    // Same size, new file put in place by a rename.
    const fs::path outro = fs::path(gr::_caminho("aula")).concat(".novo");
    // The two texts have the same length, so the file size cannot reveal the change; the store has
    // to notice the replaced file by something else.
    escrever(outro, R"([{"id":"a","nome":"BBBB"}])");
    fs::rename(outro, gr::_caminho("aula"));
    ASSERT_FALSE(gr::listar("aula").empty());
    EXPECT_EQ(gr::listar("aula")[0]["nome"], "BBBB");
    // The replacing record has no stamp, so nullopt is the right answer here. The in-place edit
    // that follows adds one, and this lookup must see it too.
    EXPECT_EQ(gr::modificado_em_atual("aula", "a"), std::nullopt);
    // Edited in place.
    escrever(gr::_caminho("aula"), R"([{"id":"a","nome":"C","modificado_em":"M"}])");
    ASSERT_FALSE(gr::listar("aula").empty());
    EXPECT_EQ(gr::listar("aula")[0]["nome"], "C");
    EXPECT_EQ(gr::modificado_em_atual("aula", "a"), "M");
    fs::remove(gr::_caminho("aula"));
    EXPECT_TRUE(gr::listar("aula").empty());
}

// The listing held ready is handed only while listing again would give the
// same without reading or converting anything; it never waits on the store.
TEST_F(Loja, ListagemGuardadaSoQuandoNadaPrecisaSerLido)
{
    const fs::path arq = gr::_caminho("aula");
    EXPECT_TRUE(gr::listagem_guardada("aula").has_value()) << "no file: the empty listing";
    EXPECT_TRUE(gr::listagem_guardada("aula")->empty());
    figura("a/gato.jpg");
    escrever(arq,
             R"([{"id":"a","nome":"A","fases":[{"estimulos":["a/gato.jpg"],"posicoes_estimulos":["b/gato.jpg"]}]}])");
    // The file exists but has not been parsed yet, so answering would require reading it.
    EXPECT_FALSE(gr::listagem_guardada("aula")) << "never read";
    const gr::Lista lida = gr::listar("aula");
    ASSERT_TRUE(gr::listagem_guardada("aula"));
    // Comparing addresses shows that both listings share one set of records; equal contents would
    // not prove it.
    EXPECT_EQ(&gr::listagem_guardada("aula")->registros(), &lida.registros()) << "the same snapshot, not a copy";

    // One way to make the kept listing stale. The loop checks that a listing is ready, applies
    // mudar, checks that it is no longer offered, and then that listing again makes an equal one
    // available.
    struct Caso {
        const char* nome;
        std::function<void()> mudar;
    };
    const std::vector<Caso> casos = {
        {"gravado pela loja (ainda nao convertido)", [] { gr::criar("aula", "B"); }},
        {"mudado por fora", [&] { escrever(arq, R"([{"id":"a","nome":"Z"}])"); }},
        {"a figura de uma celula apareceu",
         [&] {
             escrever(arq,
                      R"([{"id":"a","fases":[{"estimulos":["a/gato.jpg"],"posicoes_estimulos":["b/gato.jpg"]}]}])");
             // The record converted: its cell was met with the stimulus, the picture being missing.
             EXPECT_EQ(gr::listar("aula")[0]["fases"][0]["posicoes_estimulos"][0], gr::_abs("a/gato.jpg"));
             // The list file is untouched at this point. The listing is stale all the same,
             // because its cell was linked to a/gato.jpg only while b/gato.jpg was missing.
             figura("b/gato.jpg");
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gr::listar("aula");
        ASSERT_TRUE(gr::listagem_guardada("aula"));
        c.mudar();
        EXPECT_FALSE(gr::listagem_guardada("aula"));
        const gr::Lista nova = gr::listar("aula");
        ASSERT_TRUE(gr::listagem_guardada("aula"));
        EXPECT_EQ(gr::listagem_guardada("aula")->registros(), nova.registros());
    }

    // Held by another thread (a reader in the middle of a parse): none, at once.
    vt_teste::Sinal segurando, soltar;
    // The mutex is recursive, so holding it on this thread would not block the call under test;
    // another thread has to own it.
    std::thread outro([&] {
        std::lock_guard<std::recursive_mutex> g(gr::_lock());
        segurando.soltar();
        soltar.esperar();
    });
    // Waits until the other thread really owns the lock. Without this the check could run first
    // and find a listing.
    EXPECT_TRUE(segurando.esperar());
    EXPECT_FALSE(gr::listagem_guardada("aula"));
    soltar.soltar();
    // After the join the lock is certainly released, so the last check cannot fail because of
    // timing.
    outro.join();
    EXPECT_TRUE(gr::listagem_guardada("aula"));
}

// A grid cell re-linked because its picture was missing is listed with its
// own path once the picture appears.
TEST_F(Loja, CelulaReavaliadaQuandoAFiguraAparece)
{
    figura("outra/gato.jpg");
    escrever(gr::_caminho("aula"),
             R"([{"id":"a","fases":[{"estimulos":["outra/gato.jpg"],"posicoes_estimulos":["sub/gato.jpg"]}]}])");
    ASSERT_FALSE(gr::listar("aula").empty());
    EXPECT_EQ(gr::listar("aula")[0]["fases"][0]["posicoes_estimulos"][0],
              s(gr::PASTA_FIGURAS() / "outra" / "gato.jpg"));
    // A listing taken now is kept across the change. The store must build new records for the next
    // listing rather than alter these in place, or a reader halfway through would see them change.
    const gr::Lista antes = gr::listar("aula");
    figura("sub/gato.jpg");
    ASSERT_FALSE(gr::listar("aula").empty());
    EXPECT_EQ(gr::listar("aula")[0]["fases"][0]["posicoes_estimulos"][0], s(gr::PASTA_FIGURAS() / "sub" / "gato.jpg"));
    // A snapshot taken earlier does not change.
    EXPECT_EQ(antes[0]["fases"][0]["posicoes_estimulos"][0], s(gr::PASTA_FIGURAS() / "outra" / "gato.jpg"));
}

}  // namespace

namespace {

// Writers on several threads (interface, start-up import, lab sync) never
// lose each other's records, and readers never see a record in both lists.
TEST_F(Loja, EscritoresConcorrentesNaoPerdemRegistros)
{
    // Each of the 3 threads creates 25 records and deletes those with i = 0, 5, 10, 15 and 20.
    // That leaves 20 active and 5 in the trash per thread, so 60 and 15 in total.
    constexpr int POR_THREAD = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < POR_THREAD; ++i) {
                const json r = gr::criar("aula", "T" + std::to_string(t) + "-" + std::to_string(i));
                if (i % 5 == 0) gr::excluir("aula", r["id"].get<std::string>());
            }
        });
    std::atomic<bool> fim{false};
    std::atomic<int> vistos_em_dobro{0};
    std::thread leitor([&] {
        while (!fim) {
            // Holding the lock across both listings gives one consistent view. Without it, a
            // record deleted between the two calls would be seen active first and then in the
            // trash, and be counted as a double. The recursive lock lets this thread take it again
            // inside those calls.
            std::lock_guard<std::recursive_mutex> g(gr::_lock());
            const auto ativa = gr::listar("aula");
            const auto lixeira = gr::listar_lixeira("aula");
            std::set<std::string> ids;
            for (const auto& r : ativa) ids.insert(r["id"].get<std::string>());
            for (const auto& r : lixeira)
                if (ids.count(r["id"].get<std::string>())) ++vistos_em_dobro;
        }
    });
    // The writers are joined before fim is set, so the reader keeps looking for as long as they
    // work. The totals are checked only once no thread is left.
    for (auto& th : threads) th.join();
    fim = true;
    leitor.join();
    EXPECT_EQ(gr::listar("aula").size(), 3u * (POR_THREAD - POR_THREAD / 5));
    EXPECT_EQ(gr::listar_lixeira("aula").size(), 3u * (POR_THREAD / 5));
    EXPECT_EQ(ler_json(gr::_caminho("aula")).size(), gr::listar("aula").size());
    EXPECT_EQ(vistos_em_dobro, 0);
    // Deleted records still count here: all 75 ids created stay recorded.
    EXPECT_EQ(gr::obter_ids_criados_aqui().size(), 3u * POR_THREAD);
}

}  // namespace

namespace {

// The bytes of a store file are those of a full serialisation of the list,
// also when later writes reuse the texts of records that did not change.
TEST_F(Loja, EscritasSeguidasGravamOsBytesDaSerializacaoCompleta)
{
    // The values are ones whose text is easily changed on the way: the largest unsigned 64-bit
    // number, 0.1, 1e300, minus zero, quotes, a control character and letters outside ASCII.
    json lista = json::parse(R"([
        {"id": "a", "nome": "Ação 🐢", "n": 5, "x": 0.1, "grande": 18446744073709551615, "neg": -7,
         "fases": [{"esquema": "FR", "params": {}, "estimulos": []}, {"vazio": null, "ok": true}]},
        {"id": "b", "texto": "aspas \" barra \\ linha\n tab\t ctrl \u0001", "real": 1e300, "zero": -0.0},
        {"id": "c", "p": 1, "q": 1}
    ])");
    const fs::path arq = gr::_caminho("aula");
    auto conferir = [&](const char* passo) {
        SCOPED_TRACE(passo);
        gr::_salvar(arq, lista);
        EXPECT_EQ(ler(arq), lista.dump(2, ' ', false));
    };
    conferir("first write");
    conferir("same list again");
    // 5 and 5.0 compare equal in this JSON library. Deciding by equality that the record is
    // unchanged would leave "5" in the file where "5.0" is due.
    lista[0]["n"] = 5.0;  // equal as a number, written differently
    conferir("integer to real");
    lista[2] = json::parse(R"({"id": "c", "q": 1, "p": 1})");  // same keys and values, other order
    conferir("key order");
    lista[1]["texto"] = "aspas";
    // The copy at the end makes two records with equal text. The next step changes only the first
    // of them, so a kept text must not be shared by both after that.
    lista.push_back(lista[0]);
    conferir("changed text and a duplicate record");
    lista[0]["fases"][0]["estimulos"].push_back("animais/gato.jpg");
    conferir("nested change in one of two equal records");
    // Removing one record and putting another in front shifts the positions of the rest, so a text
    // kept by position alone would be written for the wrong record.
    lista.erase(1);
    lista.insert(lista.begin(), json::object());
    conferir("record removed, empty record first");
    lista = json::array();
    conferir("empty list");
    lista.push_back(json{{"id", "d"}});
    conferir("one record");
}

}  // namespace

namespace {

// Store writes keep the texts of the records they did not touch. After every
// kind of change, and after the file was rewritten behind the store's back,
// each list file holds the bytes of a full serialisation of what it should
// hold: the changed record changed, every other one as it was.
TEST_F(Loja, CadaOperacaoGravaOsBytesDaSerializacaoCompleta)
{
    const fs::path ativa = gr::_caminho("aula");
    const fs::path lixeira = gr::_caminho("aula", true);
    // These two lists are a model of the files, in the form the files use. Each step applies the
    // same change to the store and to the model, and conferir then compares the bytes, so a
    // mistake shows at the step that made it.
    json esperado = json::array();
    json esperado_lixeira = json::array();
    auto conferir = [&](const char* passo) {
        SCOPED_TRACE(passo);
        EXPECT_EQ(ler(ativa), esperado.dump(2, ' ', false));
        // The trash file does not exist until the first deletion, so the steps before that compare
        // the active list only.
        if (fs::exists(lixeira)) {
            EXPECT_EQ(ler(lixeira), esperado_lixeira.dump(2, ' ', false));
        }
    };
    for (const char* nome : {"Ação 🐢", "aspas \" barra \\ linha\n", "C"}) esperado.push_back(gr::criar("aula", nome));
    const std::string id0 = esperado[0]["id"], id1 = esperado[1]["id"], id2 = esperado[2]["id"];
    conferir("created");

    json b = esperado[1];
    b["nome"] = "B2";
    b["fases"] = json::array({{{"esquema", "FR"}, {"estimulos", {s(figura("animais/gato.jpg"))}}, {"x", 0.1}}});
    gr::salvar("aula", b);
    esperado[1]["nome"] = "B2";
    esperado[1]["fases"] = json::array({{{"esquema", "FR"}, {"estimulos", {"animais/gato.jpg"}}, {"x", 0.1}}});
    // The stamp depends on the clock, so it is taken from the file itself; the comparison still
    // covers its position and everything around it.
    esperado[1]["modificado_em"] = ler_json(ativa)[1]["modificado_em"];
    conferir("saved");

    gr::set_disponivel("aula", id0, false);
    esperado[0]["disponivel"] = false;
    conferir("hidden");
    gr::set_travado("aula", id2, true);
    esperado[2]["travado"] = true;
    conferir("locked");

    gr::excluir("aula", id1);
    // The record is copied to the trash model before it is erased from the active one. After the
    // erase, index 1 is the record with id2, which the following steps rely on.
    esperado_lixeira.push_back(esperado[1]);
    esperado_lixeira[0]["_excluido_em"] = ler_json(lixeira)[0]["_excluido_em"];
    esperado.erase(1);
    conferir("moved to the trash");

    // Rewritten by another hand, on one line: nothing kept may come back.
    esperado[0]["nome"] = "Editado fora";
    // dump() without arguments writes everything on one line. The next store write has to pick up
    // the edited name and also bring every record back to the indented layout, including the one
    // it did not change.
    escrever(ativa, esperado.dump());
    gr::set_disponivel("aula", id2, false);
    esperado[1]["disponivel"] = false;
    conferir("written after an outside change");

    const fs::path arq = fs::path(gr::PASTA_DADOS()).parent_path() / "entrada.vltmd";
    criar_zip(arq,
              {{"experimento.json", R"({"nome": "Importado", "fases": [{"esquema": "Ext", "estimulos": ["g.jpg"]}]})"},
               {"figuras/g.jpg", "JPEG"}});
    // The returned record goes into the model as it is, so importar answers in the file's form,
    // with relative paths. duplicar answers with absolute ones, which is why its copy is converted
    // before it is added.
    esperado[0] = gr::importar(arq, "aula", id0);
    conferir("imported over a record");
    esperado.push_back(gr::importar(arq, "aula"));
    conferir("imported as a new record");

    gr::restaurar("aula", id1);
    // The trash model's record is moved with its deletion stamp, since restoring leaves that key
    // in place.
    esperado.push_back(esperado_lixeira[0]);
    esperado_lixeira.erase(0);
    conferir("restored");

    const json copia = gr::duplicar(gr::listar("aula")[1], "aula");
    esperado.push_back(gr::_exp_para_relativo(copia));
    conferir("duplicated");

    // Deleting for good works on the trash, so the copy has to be moved there first. It is the
    // last active record, which is why the model drops its last element.
    gr::excluir("aula", copia["id"]);
    gr::excluir_permanente("aula", copia["id"]);
    esperado.erase(esperado.size() - 1);
    conferir("deleted for good");
    EXPECT_EQ(ler(lixeira), "[]");
}

}  // namespace

namespace {

// A save merges only what the stored record does not already hold and keeps
// the texts of the members it left alone. Each change of a handed-out record
// (pictures as absolute paths) must leave in the file exactly what merging
// the whole record, made relative, gives: the record changed where it
// changed, typed as given, and the file the bytes of a full serialisation.
TEST_F(Loja, SalvarDeNovoGravaOQueAMesclaCompletaDaria)
{
    const fs::path gato = figura("animais/gato.jpg"), cao = figura("animais/cao.jpg"), fundo = figura("fundo.png");
    const json fase = {{"esquema", "FR"},
                       {"estimulos", {s(gato), s(cao)}},
                       {"figura_fixa", s(fundo)},
                       {"posicoes_estimulos", {s(gato), "", nullptr}},
                       {"params", {{"n", 5}, {"x", 0.0}}}};
    // The two phases start out equal, so a change to one of them also checks that the other keeps
    // its own text. Record "b" is never edited and must come through every save unchanged.
    gr::salvar("aula", json{{"id", "a"}, {"nome", "Ação 🐢"}, {"n", 1}, {"fases", json::array({fase, fase})}});
    gr::salvar("aula", json{{"id", "b"}, {"nome", "B"}});
    const fs::path arq = gr::_caminho("aula");

    using Mudanca = std::function<void(json&)>;
    // The cases run in this order on one file, each starting from what the previous one left, so
    // moving one can change what a later one tests. Several pick values that the JSON library
    // finds equal though their texts differ: 5 and 5.0, 0.0 and -0.0, and 18446744073709551615 and
    // -1, which match once the unsigned number is cast to a signed one.
    const std::vector<std::pair<const char*, Mudanca>> casos = {
        {"nothing changed", [](json&) {}},
        {"nothing changed, again", [](json&) {}},
        {"a picture swapped", [&](json& r) { r["fases"][1]["estimulos"][0] = s(fundo); }},
        {"a picture handed in relative", [](json& r) { r["fases"][0]["estimulos"][1] = "animais/cao.jpg"; }},
        {"a picture outside the pool", [](json& r) { r["fases"][0]["estimulos"][1] = "/outro/lugar/x.png"; }},
        {"fixed picture emptied", [](json& r) { r["fases"][0]["figura_fixa"] = ""; }},
        {"fixed picture back", [&](json& r) { r["fases"][0]["figura_fixa"] = s(gato); }},
        {"fixed picture null", [](json& r) { r["fases"][0]["figura_fixa"] = nullptr; }},
        {"grid cell emptied", [](json& r) { r["fases"][0]["posicoes_estimulos"][0] = ""; }},
        {"grid cell filled", [&](json& r) { r["fases"][0]["posicoes_estimulos"][2] = s(cao); }},
        {"list of pictures left out", [](json& r) { r["fases"][1].erase("estimulos"); }},
        {"list of pictures left out, again", [](json& r) { r["fases"][1].erase("estimulos"); }},
        {"list of pictures not a list", [](json& r) { r["fases"][0]["estimulos"] = "gato"; }},
        {"integer to real in a phase", [](json& r) { r["fases"][1]["params"]["n"] = 5.0; }},
        {"zero to minus zero in a phase", [](json& r) { r["fases"][1]["params"]["x"] = -0.0; }},
        {"phase keys in another order",
         [](json& r) {
             // Rebuilds the phase by inserting its keys in another order. The values stay the
             // same, so only the order can cause a difference in the file.
             json outra = json::object();
             for (const char* k : {"params", "esquema", "posicoes_estimulos", "figura_fixa", "estimulos"})
                 if (r["fases"][1].contains(k)) outra[k] = r["fases"][1][k];
             r["fases"][1] = outra;
         }},
        {"a phase that is not an object", [](json& r) { r["fases"].push_back(7); }},
        {"a phase added", [&](json& r) { r["fases"].push_back(fase); }},
        {"a phase removed", [](json& r) { r["fases"].erase(0); }},
        {"phases not a list", [](json& r) { r["fases"] = "nenhuma"; }},
        {"phases a list again", [&](json& r) { r["fases"] = json::array({fase}); }},
        {"signed whole number for a stored one", [](json& r) { r["fases"][0]["params"]["n"] = json(std::int64_t{5}); }},
        {"negative whole number", [](json& r) { r["fases"][0]["params"]["n"] = json(std::int64_t{-5}); }},
        {"unsigned whole number past the signed ones",
         [](json& r) { r["fases"][0]["params"]["n"] = json(std::uint64_t{18446744073709551615u}); }},
        {"minus one after it", [](json& r) { r["fases"][0]["params"]["n"] = json(std::int64_t{-1}); }},
        {"integer to real at the top", [](json& r) { r["n"] = 1.0; }},
        {"name with quotes and a line break", [](json& r) { r["nome"] = "aspas \" linha\n"; }},
        {"a new key",
         [](json& r) {
             r["chave_nova"] = {{"x", 1}};
         }},
        {"a key left out stays", [](json& r) { r.erase("chave_nova"); }},
    };
    for (const auto& [nome, mudar] : casos) {
        SCOPED_TRACE(nome);
        const json antes = ler_json(arq);
        // Takes a copy of the record in its listed form, so mudar edits absolute paths as a caller
        // would, while the expected text is built from the file's relative ones.
        json r = gr::listar("aula")[0];
        mudar(r);
        gr::salvar("aula", r);
        json esperado = antes;
        const json conv = gr::_exp_para_relativo(r);
        // This is the plain merge that the store's shorter route must match: each key of the
        // converted record overwrites or extends the stored one. A key missing from the record is
        // not visited and so stays, as the last case checks.
        for (auto it = conv.begin(); it != conv.end(); ++it) esperado[0][it.key()] = it.value();
        esperado[0]["modificado_em"] = ler_json(arq)[0]["modificado_em"];
        EXPECT_EQ(ler(arq), esperado.dump(2, ' ', false));
    }

    // A value JSON cannot hold refuses the save and leaves the file alone.
    const std::string antes = ler(arq);
    json r = gr::listar("aula")[0];
    // The library's dump would write a NaN as null without complaint, so the store has to find it
    // and refuse; otherwise the value would be lost silently.
    r["fases"][0]["params"]["x"] = std::numeric_limits<double>::quiet_NaN();
    try {
        gr::salvar("aula", r);
        ADD_FAILURE() << "saved a NaN";
    } catch (const gr::ErroGerenciador& e) {
        EXPECT_EQ(e.chave(), "gerenciador.erro_gravar");
    }
    EXPECT_EQ(ler(arq), antes);
    // A later write to the same record shows that the refused save left nothing behind in memory.
    // Had the NaN record been kept, its contents would reach the file now.
    gr::set_disponivel("aula", "a", false);
    json esperado = json::parse(antes);
    esperado[0]["disponivel"] = false;
    EXPECT_EQ(ler(arq), esperado.dump(2, ' ', false));
}

}  // namespace
