// Experiment archives: export (tree layout) and the two readers.
#include <algorithm>
#include <cstdint>
#include <sstream>

#include "dados/zip_extracao.h"

#include "experimentos/auxiliar.h"
#include "suporte/zip_danificado.h"

using namespace teste_exp;

namespace {

// Test fixture that adds to LojaLimpa a scratch folder for archives, a listing of the picture pool
// and a sample experiment. The archives live in the scratch folder, apart from pool and store, so
// a test can empty those two and still import what it exported.
class Arquivo : public LojaLimpa {
protected:
    // Filled when the fixture object is built, which GoogleTest does anew per test, so the folder
    // exists again after the previous test's TearDown deleted it.
    fs::path pasta = vt_teste_pasta();
    static fs::path vt_teste_pasta()
    {
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share this path one after another, so TearDown has to empty it.
        const fs::path p = fs::temp_directory_path() / ("vt-vltmd-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(pasta, ec);
    }

    // Returns paths relative to the pool, so a test can compare the whole pool with a literal
    // list. An empty pool gives an empty vector.
    std::vector<fs::path> arquivos_do_pool()
    {
        std::vector<fs::path> r;
        // is_directory() follows links while the recursive walk does not enter them, so a link to
        // a folder is neither listed nor searched.
        for (const auto& e : fs::recursive_directory_iterator(gr::PASTA_FIGURAS()))
            if (!e.is_directory()) r.push_back(e.path().lexically_relative(gr::PASTA_FIGURAS()));
        // Directory iteration has no defined order; the equality checks need a fixed one.
        std::sort(r.begin(), r.end());
        return r;
    }

    // Builds a record with one stimulus of each kind: in a sub-folder, at the pool's root, missing
    // from disk, and outside the pool. The other phases bring a mixed-case "Ext", a foreign
    // pasta_figuras and a phase without stimuli. Calling it also writes the picture files, so it
    // has to run before the export that packs them.
    json experimento()
    {
        const fs::path gato = figura("animais/gato.jpg", "GATO");
        const fs::path fundo = figura("fundo.png", "FUNDO");
        // Sits beside the pool, which is why its exported name climbs out of it:
        // "../fotos/fora.jpg".
        const fs::path fora = gr::PASTA_FIGURAS().parent_path() / "fotos" / "fora.jpg";
        escrever(fora, "FORA");
        return {{"id", "orig"},
                {"nome", "Exp"},
                {"travado", true},
                {"fases",
                 json::array({{{"esquema", "FR"},
                               {"estimulos", {s(gato), s(fundo), s(gr::PASTA_FIGURAS() / "sumiu.jpg"), s(fora)}},
                               {"figura_fixa", s(gato)},
                               {"posicoes_estimulos", {s(gato), nullptr}}},
                              {{"esquema", "Ext"}, {"estimulos", {s(gato)}}, {"pasta_figuras", "/x"}},
                              {{"esquema", "CRF"}}})}};
    }
};

TEST_F(Arquivo, ExportarLayoutDeArvore)
{
    const json exp = experimento();
    const fs::path saida = pasta / "exp.vltmd";
    escrever(saida, std::string(100000, 'x'));  // an older, bigger file is replaced completely
    gr::exportar(exp, saida);

    // gato.jpg is used in two phases but packed once. The missing picture and the one outside the
    // pool get no entry, although their names stay in the record.
    EXPECT_EQ(nomes_zip(saida),
              (std::vector<std::string>{"experimento.json", "figuras/animais/gato.jpg", "figuras/fundo.png"}));
    const json lido = gr::ler_vltmd(saida);
    EXPECT_EQ(lido["id"], "orig");
    EXPECT_EQ(lido["travado"], true);
    const json& f0 = lido["fases"][0];
    // Stimuli become paths relative to the pool, with "/" between folders, whether or not the file
    // was packed.
    EXPECT_EQ(f0["estimulos"], json({"animais/gato.jpg", "fundo.png", "sumiu.jpg", "../fotos/fora.jpg"}));
    EXPECT_EQ(f0["pasta_figuras"], "figuras");
    EXPECT_EQ(f0["figura_fixa"], exp["fases"][0]["figura_fixa"]);  // the exporting machine's path
    // The record went in with "Ext"; the scheme comes back in capitals.
    EXPECT_EQ(lido["fases"][1]["esquema"], "EXT");
    // This phase had neither key, so both were filled in between the export and the read.
    EXPECT_EQ(lido["fases"][2]["estimulos"], json::array());
    EXPECT_EQ(lido["fases"][2]["pasta_figuras"], "figuras");
    EXPECT_TRUE(gr::e_arquivo_vltmd(saida));

    // The JSON entry keeps non-ASCII text as UTF-8 with an indent of 2.
    json acentuado = exp;
    // Works on a copy, and the second export goes over the first archive, so the raw entry read
    // below is the new one.
    acentuado["nome"] = "Ação";
    gr::exportar(acentuado, saida);
    int erro = 0;
    zip_t* z = zip_open(saida.c_str(), ZIP_RDONLY, &erro);
    ASSERT_NE(z, nullptr);
    zip_file_t* f = zip_fopen(z, "experimento.json", 0);
    std::string texto(4096, '\0');
    // Cuts the buffer to the count zip_fread returns, so the padding zeros do not stay in the
    // text. A record over 4096 bytes would be read only in part.
    texto.resize(static_cast<std::size_t>(zip_fread(f, texto.data(), texto.size())));
    zip_fclose(f);
    zip_stat_t st;
    zip_stat(z, "figuras/fundo.png", 0, &st);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    // Releases the archive without writing anything back, which suits a handle opened read-only.
    zip_discard(z);
    EXPECT_NE(texto.find("\"nome\": \"Ação\""), std::string::npos);
    // rfind with position 0 tests a prefix: it can match only at the start. This also pins "id" as
    // the first key, where alphabetical order would put "fases" ahead of it.
    EXPECT_EQ(texto.rfind("{\n  \"id\"", 0), 0u);
}

// A good export comes first, then one that must throw onto the same path. The bytes kept in
// between show that the earlier archive is not touched until the new one is complete.
TEST_F(Arquivo, ExportarQueFalhaNaoEstragaOArquivoAnterior)
{
    const fs::path saida = pasta / "exp.vltmd";
    gr::exportar(experimento(), saida);
    const std::string bom = ler(saida);
    json ruim = experimento();
    // The bytes 0xff and 0xfe never occur in UTF-8, so serialising the record fails.
    ruim["descricao"] = std::string("\xff\xfe invalido");  // cannot be written as UTF-8 JSON
    EXPECT_THROW(gr::exportar(ruim, saida), gr::ErroGerenciador);
    EXPECT_EQ(ler(saida), bom);
    // The folder may hold just the archive; an entry under another name fails the comparison.
    for (const auto& e : fs::directory_iterator(pasta)) EXPECT_EQ(e.path(), saida);  // no temporary left behind
}

// Exports, empties the pool and store, then imports. What is found afterwards can therefore come
// only from the archive.
TEST_F(Arquivo, IdaEVoltaEmOutraMaquina)
{
    const json exp = experimento();
    const fs::path saida = pasta / "exp.vltmd";
    gr::exportar(exp, saida);
    SetUp();  // the other machine: empty pool and store
    // This folder lies outside the pool and is removed separately. Otherwise the later check that
    // the import did not create it would prove nothing.
    fs::remove_all(gr::PASTA_FIGURAS().parent_path() / "fotos");

    const json r = gr::importar(saida, "pesquisa");
    EXPECT_EQ(arquivos_do_pool(), (std::vector<fs::path>{"animais/gato.jpg", "fundo.png"}));
    EXPECT_EQ(ler(gr::PASTA_FIGURAS() / "animais" / "gato.jpg"), "GATO");
    EXPECT_FALSE(fs::exists(gr::PASTA_FIGURAS().parent_path() / "fotos"));
    // No id is passed to this import, so the record gets a new one in place of the archive's
    // "orig".
    EXPECT_NE(r["id"], "orig");
    EXPECT_EQ(r["travado"], true);
    const json& f0 = r["fases"][0];
    // The relative "animais/gato.jpg" from the archive is joined to this machine's pool, giving a
    // full path again.
    EXPECT_EQ(f0["estimulos"][0], s(gr::PASTA_FIGURAS() / "animais" / "gato.jpg"));
    EXPECT_EQ(f0["pasta_figuras"], s(gr::PASTA_FIGURAS()));
    EXPECT_EQ(r["fases"][1]["esquema"], "EXT");

    const json lista = gr::listar("pesquisa");
    ASSERT_EQ(lista.size(), 1u);
    // The listing, read back from the store, gives this picture as a path in the current pool. The
    // archive carried it as the exporter's full path, not as a relative name.
    EXPECT_EQ(lista[0]["fases"][0]["figura_fixa"], s(gr::PASTA_FIGURAS() / "animais" / "gato.jpg"));
    EXPECT_EQ(lista[0]["fases"][0]["posicoes_estimulos"][0], s(gr::PASTA_FIGURAS() / "animais" / "gato.jpg"));
    // An imported experiment does not count as created here, even though its id was made during
    // the import.
    EXPECT_FALSE(gr::obter_ids_criados_aqui().count(r["id"].get<std::string>()));
}

// Accents, and a ":" inside a name (legal on Linux, not a drive).
TEST_F(Arquivo, NomesAcentuadosEComDoisPontosSobrevivemAIdaEVolta)
{
    const fs::path foto = figura("pássaros/garça açaí.jpg", "GARCA");
    const fs::path hora = figura("foto 12:30.png", "HORA");
    const fs::path saida = pasta / "acentos.vltmd";
    gr::exportar(json{{"nome", "Ação"}, {"fases", json::array({{{"estimulos", {s(foto), s(hora)}}}})}}, saida);
    // The names are compared in archive order, not sorted: the record first, then the pictures in
    // the order of the stimuli.
    EXPECT_EQ(nomes_zip(saida), (std::vector<std::string>{"experimento.json", "figuras/pássaros/garça açaí.jpg",
                                                          "figuras/foto 12:30.png"}));
    // Clears the pool, so the two reads below find the pictures only if the import wrote them back
    // under exactly the same names.
    SetUp();
    const json r = gr::importar(saida, "aula");
    EXPECT_EQ(ler(foto), "GARCA");
    EXPECT_EQ(ler(hora), "HORA");
    EXPECT_EQ(r["fases"][0]["estimulos"], json({s(foto), s(hora)}));
    EXPECT_EQ(r["nome"], "Ação");
}

// Here the pictures lie directly under figuras/ and the stimuli are bare file names, while the
// other picture fields still hold full paths from two other machines, one with backslashes and a
// drive letter.
TEST_F(Arquivo, LayoutPlanoDoPublicador)
{
    const json registro = {{"id", "pub"},
                           {"nome", "Plano"},
                           {"fases", json::array({{{"esquema", "FR"},
                                                   {"estimulos", {"gato.jpg", "ação.png"}},
                                                   {"figura_fixa", "C:\\lab\\figuras\\animais\\gato.jpg"},
                                                   {"posicoes_estimulos", {"/home/x/figuras/animais/gato.jpg", ""}},
                                                   {"pasta_figuras", "figuras"}}})}};
    const fs::path arq = pasta / "plano.vltmd";
    criar_zip(arq, {{"experimento.json", registro.dump()}, {"figuras/gato.jpg", "G"}, {"figuras/ação.png", "A"}});
    // Passing the id explicitly keeps "pub"; without it the import would give the record a new
    // one.
    const json r = gr::importar(arq, "aula", std::string("pub"));
    EXPECT_EQ(arquivos_do_pool(), (std::vector<fs::path>{"ação.png", "gato.jpg"}));
    EXPECT_EQ(r["id"], "pub");
    EXPECT_EQ(r["fases"][0]["estimulos"],
              json({s(gr::PASTA_FIGURAS() / "gato.jpg"), s(gr::PASTA_FIGURAS() / "ação.png")}));
    // The grid cell points into a sub-folder that does not exist here; the
    // listing meets its picture through the stimuli's file names.
    ASSERT_FALSE(gr::listar("aula").empty());
    const json fase = gr::listar("aula")[0]["fases"][0];
    // "animais/gato.jpg" is not in this pool, so the cell is matched by its last part, "gato.jpg",
    // to the first stimulus.
    EXPECT_EQ(fase["posicoes_estimulos"][0], s(gr::PASTA_FIGURAS() / "gato.jpg"));
    // This field is treated differently from the cell: the part after "figuras" is kept with its
    // sub-folder, the backslashes become "/", and the result is put under the local pool although
    // no such file exists there.
    EXPECT_EQ(fase["figura_fixa"], s(gr::PASTA_FIGURAS() / "animais" / "gato.jpg"));
}

// A name clash is not an error: the import goes through and the file already in the pool keeps its
// content.
TEST_F(Arquivo, ArquivoLocalNuncaESobrescrito)
{
    figura("gato.jpg", "LOCAL");
    const fs::path arq = pasta / "a.vltmd";
    // The picture entry comes before the record here, so the import may not rely on the record
    // being the first entry.
    criar_zip(arq, {{"figuras/gato.jpg", "DO ARQUIVO"},
                    {"experimento.json", R"({"nome":"N","fases":[{"estimulos":["gato.jpg"]}]})"}});
    gr::importar(arq, "aula");
    EXPECT_EQ(ler(gr::PASTA_FIGURAS() / "gato.jpg"), "LOCAL");
}

// An archive is outside input: nothing it names may land outside the pool.
TEST_F(Arquivo, ArquivoHostilNaoEscreveForaDoPool)
{
    const fs::path fora = pasta / "fora";
    fs::create_directories(fora);
    // A link inside the pool that leads out of it. A name such as "atalho/escapou8.txt" has no
    // ".." and looks harmless, yet would be written into the linked folder.
    fs::create_symlink(fora, gr::PASTA_FIGURAS() / "atalho");
    const std::string j = R"({"nome":"Hostil","fases":[{"estimulos":["ok.jpg"]}]})";
    const fs::path arq = pasta / "hostil.vltmd";
    // The entries climb with "..", use backslashes, start at a root, name a drive or go through
    // the link. For example, "sub/../../escapou2.txt" enters one folder and leaves two, ending
    // beside the pool. One entry bears the link's own name, one has no name after the prefix, and
    // one lies outside figuras/.
    criar_zip(arq, {{"experimento.json", j},
                    {"figuras/../escapou1.txt", "x"},
                    {"figuras/sub/../../escapou2.txt", "x"},
                    {"figuras/..\\escapou3.txt", "x"},
                    {"figuras//etc/escapou4.txt", "x"},
                    {"figuras/\\escapou5.txt", "x"},
                    {"figuras/C:/escapou6.txt", "x"},
                    {"figuras/c:escapou7.txt", "x"},
                    {"figuras/atalho/escapou8.txt", "x"},
                    {"figuras/atalho", "x"},
                    {"figuras/", ""},
                    {"outros/ignorado.txt", "x"},
                    {"figuras/ok.jpg", "OK"}});
    // Refused entries are skipped rather than failing the import, so the good picture and the
    // record still arrive.
    const json r = gr::importar(arq, "aula");
    EXPECT_EQ(r["nome"], "Hostil");
    EXPECT_EQ(ler(gr::PASTA_FIGURAS() / "ok.jpg"), "OK");
    EXPECT_TRUE(fs::is_empty(fora));
    // The entry named exactly "figuras/atalho" must not replace the link with a file.
    EXPECT_TRUE(fs::is_symlink(gr::PASTA_FIGURAS() / "atalho"));
    EXPECT_EQ(arquivos_do_pool(), (std::vector<fs::path>{"ok.jpg"}));
    for (const auto& e : fs::recursive_directory_iterator(gr::_RAIZ_DADOS()))
        EXPECT_EQ(e.path().filename().string().find("escapou"), std::string::npos) << e.path();
}

TEST_F(Arquivo, TamanhoAcimaDoLimiteRecusaAntesDeExtrair)
{
    const fs::path arq = pasta / "grande.vltmd";
    // The small picture comes before the oversized one, so extracting in order would already have
    // written a.jpg. The empty pool below shows that the declared sizes are checked first.
    criar_zip(arq, {{"experimento.json", R"({"nome":"G"})"},
                    {"figuras/a.jpg", "A"},
                    {"figuras/enorme.bmp", std::string(gr::LIMITE_FIGURA_BYTES + 1, '\0')}});
    try {
        gr::importar(arq, "aula");
        FAIL();
    } catch (const gr::ErroGerenciador& e) {
        EXPECT_EQ(e.chave(), "gerenciador.erro_vltmd_grande");
    }
    EXPECT_TRUE(arquivos_do_pool().empty());
    EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
}

// Writes `tamanho` as the uncompressed size of entry `nome` in both its local
// header and its central directory record: an archive that claims less than
// its entry expands to.
void declarar_tamanho(const fs::path& arq, const std::string& nome, std::uint32_t tamanho)
{
    // The whole archive is held in memory, patched in place without changing its length, and
    // written back at the end. Offsets inside the archive therefore stay valid.
    std::string b = ler(arq);
    int trocados = 0;
    // Zip stores numbers with the low byte first: 10 becomes the bytes 0a 00 00 00.
    const auto gravar = [&](std::size_t pos) {
        for (int k = 0; k < 4; ++k)
            b[pos + static_cast<std::size_t>(k)] = static_cast<char>((tamanho >> (8 * k)) & 0xff);
        ++trocados;
    };
    // The casts through unsigned char matter: a byte of 0x80 or more could otherwise be
    // sign-extended and spoil the length.
    const auto u16 = [&](std::size_t pos) {
        return static_cast<std::size_t>(static_cast<unsigned char>(b[pos])) |
               static_cast<std::size_t>(static_cast<unsigned char>(b[pos + 1])) << 8;
    };
    // In a local header the size is at byte 22, the name's length at 26 and the name at 30.
    // Comparing the length as well keeps a longer name with the same beginning from matching.
    for (std::size_t p = b.find("PK\x03\x04"); p != std::string::npos; p = b.find("PK\x03\x04", p + 4))
        if (b.compare(p + 30, nome.size(), nome) == 0 && u16(p + 26) == nome.size()) gravar(p + 22);
    // The central directory record holds the same fields at bytes 24, 28 and 46.
    for (std::size_t p = b.find("PK\x01\x02"); p != std::string::npos; p = b.find("PK\x01\x02", p + 4))
        if (b.compare(p + 46, nome.size(), nome) == 0 && u16(p + 28) == nome.size()) gravar(p + 24);
    // Expects one patch in each place. On any other count the helper returns before writing, and
    // the archive on disk stays as it was.
    ASSERT_EQ(trocados, 2) << "entry " << nome << " not found in both places";
    escrever(arq, b);
}

// The reader counts what an entry really expands to, not what its header
// claims: an entry declaring 10 bytes that expands past its limit is refused
// once the limit is passed, and nothing beyond the limit reaches the output.
TEST_F(Arquivo, EntradaQueDeclaraPoucoEExpandeAlemDoLimiteERecusada)
{
    namespace zx = veltramond::dados::zip_extracao;
    struct Caso {
        const char* nome;
        std::size_t real;
        bool aceita;
    };
    const std::uint64_t limite = 100000;
    // With a limit of 100000, the cases are 90000 bytes below it, 100001 just one byte over, and
    // 5000000 far over. All three claim 10.
    for (const Caso& c : {Caso{"dentro_do_limite", 90000, true}, Caso{"alem_do_limite", 100001, false},
                          Caso{"muito_alem", 5000000, false}}) {
        SCOPED_TRACE(c.nome);
        const fs::path arq = pasta / (std::string(c.nome) + ".zip");
        const std::string conteudo(c.real, 'a');
        criar_zip(arq, {{"bomba.bmp", conteudo}});
        declarar_tamanho(arq, "bomba.bmp", 10);
        int erro = 0;
        zip_t* z = zip_open(arq.c_str(), ZIP_RDONLY, &erro);
        ASSERT_NE(z, nullptr);
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
        ASSERT_EQ(st.size, 10u) << "the archive must claim 10 bytes";
        // A total of 1 GiB is far above the largest case, so the entry's own limit is what
        // decides.
        zx::Orcamento orc(1ull << 30, 10);
        std::ostringstream saida;
        if (c.aceita) {
            EXPECT_NO_THROW(zx::copiar_entrada(z, 0, saida, limite, orc));
            EXPECT_EQ(saida.str(), conteudo) << "the library hands over more than the header claims";
        } else {
            EXPECT_THROW(zx::copiar_entrada(z, 0, saida, limite, orc), zx::ErroLimite);
            // Part of the entry may already be in the output when the exception comes, so the
            // check is on the amount, not on emptiness.
            EXPECT_LE(saida.str().size(), limite);
        }
        zip_discard(z);
    }

    // Through the importer: a figure claiming 10 bytes that expands past the
    // figure limit leaves nothing in the pool nor in the store.
    const fs::path arq = pasta / "bomba.vltmd";
    // Unlike the archive with an honest oversized header, this one passes a check of declared
    // sizes and has to be stopped while it is being expanded.
    criar_zip(arq, {{"experimento.json", R"({"nome":"B"})"},
                    {"figuras/bomba.bmp", std::string(gr::LIMITE_FIGURA_BYTES + 1, 'a')}});
    declarar_tamanho(arq, "figuras/bomba.bmp", 10);
    try {
        gr::importar(arq, "aula");
        FAIL() << "imported";
    } catch (const gr::ErroGerenciador& e) {
        EXPECT_EQ(e.chave(), "gerenciador.erro_vltmd_grande");
    }
    EXPECT_TRUE(arquivos_do_pool().empty());
    EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
}

// An entry whose data fails its CRC check is refused, whether it is copied
// out (a picture, a package's file) or read whole (the record), stored or
// compressed; the same archive undamaged is read.
TEST_F(Arquivo, EntradaQueFalhaNoCrcERecusada)
{
    namespace zx = veltramond::dados::zip_extracao;
    const std::string json_texto = R"({"nome":"C","fases":[{"estimulos":["a.bmp"]}]})";
    const std::string figura_bytes = std::string(4000, 'f') + "fim";
    // Two storage methods times three states give six rounds; the empty name stands for the
    // undamaged archive.
    for (const bool comprimida : {false, true}) {
        for (const char* danificada : {"", "figuras/a.bmp", "experimento.json"}) {
            SCOPED_TRACE(std::string(comprimida ? "comprimida " : "guardada ") + danificada);
            const fs::path arq = pasta / "crc.vltmd";
            {
                int erro = 0;
                // The rounds share one file name, so the previous round's archive has to be
                // truncated.
                zip_t* z = zip_open(arq.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
                ASSERT_NE(z, nullptr);
                for (const auto& [nome, dados] :
                     {std::pair<std::string, const std::string*>{"experimento.json", &json_texto},
                      {"figuras/a.bmp", &figura_bytes}}) {
                    // The last argument, 0, leaves the buffer with the caller, and libzip reads it
                    // only in zip_close. Both strings must therefore outlive that call.
                    const zip_int64_t i =
                        zip_file_add(z, nome.c_str(), zip_source_buffer(z, dados->data(), dados->size(), 0), 0);
                    ASSERT_GE(i, 0);
                    zip_set_file_compression(z, static_cast<zip_uint64_t>(i),
                                             comprimida ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
                }
                // Closing is what writes the file, so it must come before the damage is done to
                // the archive on disk.
                ASSERT_EQ(zip_close(z), 0);
            }
            const bool intacto = std::string(danificada).empty();
            if (!intacto) vt_teste::danificar_crc(arq, danificada);

            int erro = 0;
            zip_t* z = zip_open(arq.c_str(), ZIP_RDONLY, &erro);
            ASSERT_NE(z, nullptr);
            const zip_int64_t i = zip_name_locate(z, intacto ? "figuras/a.bmp" : danificada, 0);
            ASSERT_GE(i, 0);
            zx::Orcamento orc(1ull << 30, 10);
            std::ostringstream saida;
            if (intacto) {
                // The limit of 1 MiB and the 1 GiB total are well above both entries, so a refusal
                // in the other branch cannot come from size.
                EXPECT_NO_THROW(zx::copiar_entrada(z, static_cast<zip_uint64_t>(i), saida, 1ull << 20, orc));
            } else {
                EXPECT_THROW(zx::copiar_entrada(z, static_cast<zip_uint64_t>(i), saida, 1ull << 20, orc),
                             std::runtime_error);
            }
            zip_discard(z);

            if (intacto) {
                EXPECT_EQ(gr::importar(arq, "aula")["nome"], "C");
                EXPECT_EQ(ler(gr::PASTA_FIGURAS() / "a.bmp"), figura_bytes);
                // The picture and the list are deleted again, because the damaged rounds that
                // follow expect to find neither.
                fs::remove(gr::PASTA_FIGURAS() / "a.bmp");
                fs::remove(gr::_caminho("aula"));
                continue;
            }
            EXPECT_THROW(gr::importar(arq, "aula"), gr::ErroGerenciador);
            // Damage to either entry refuses the whole import: a bad picture keeps the sound
            // record out of the store too.
            EXPECT_TRUE(arquivos_do_pool().empty());
            EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
            if (std::string(danificada) == "experimento.json") {
                EXPECT_THROW(gr::ler_vltmd(arq), gr::ErroGerenciador);
            }
        }
    }
}

TEST_F(Arquivo, OrcamentoCompartilhadoEntreImportacoes)
{
    // Each archive fits a budget on its own; one budget for both does not.
    const fs::path a = pasta / "a.vltmd", b = pasta / "b.vltmd";
    criar_zip(a, {{"experimento.json", R"({"nome":"A"})"}, {"figuras/a.bmp", std::string(3000, 'a')}});
    criar_zip(b, {{"experimento.json", R"({"nome":"B"})"}, {"figuras/b.bmp", std::string(3000, 'b')}});
    // The first picture takes 3000 of the 5000 bytes, leaving at most 2000 for the second archive,
    // whose picture needs 3000.
    veltramond::dados::zip_extracao::Orcamento orc(5000, 100);
    // The budget is passed by pointer, so what this import uses up is still counted in the next
    // one.
    EXPECT_EQ(gr::importar(a, "aula", std::nullopt, {}, &orc)["nome"], "A");
    try {
        gr::importar(b, "aula", std::nullopt, {}, &orc);
        FAIL();
    } catch (const gr::ErroGerenciador& e) {
        EXPECT_EQ(e.chave(), "gerenciador.erro_vltmd_grande");
    }
    // The refused import adds nothing and does not undo the one before it.
    EXPECT_EQ(arquivos_do_pool(), (std::vector<fs::path>{"a.bmp"}));
    EXPECT_EQ(gr::listar("aula").size(), 1u);
}

TEST_F(Arquivo, ArquivosInvalidosFalhamAntesDeTudo)
{
    // Each case also packs a picture, so an empty pool shows the record is judged before anything
    // is extracted. In the case with a zero byte, the text before it is valid JSON, so a reader
    // that stopped there would accept it. The large integer is 2^65, while the largest unsigned
    // 64-bit value is 2^64 - 1.
    const std::vector<std::pair<const char*, std::vector<std::pair<std::string, std::string>>>> casos = {
        {"sem_json", {{"figuras/a.jpg", "A"}}},
        {"json_invalido", {{"experimento.json", "{\"nome\": "}, {"figuras/a.jpg", "A"}}},
        {"json_nao_objeto", {{"experimento.json", "[1,2]"}, {"figuras/a.jpg", "A"}}},
        // Copying this value once overflowed the stack.
        {"aninhado_demais",
         {{"experimento.json", "{\"nome\":" + std::string(70000, '[') + std::string(70000, ']') + "}"},
          {"figuras/a.jpg", "A"}}},
        {"resto_apos_nulo",
         {{"experimento.json", std::string(R"({"nome":"N"})") + '\0' + R"({"x":1})"}, {"figuras/a.jpg", "A"}}},
        // Stored back it would become floating point.
        {"inteiro_de_65_bits",
         {{"experimento.json", R"({"nome":"N","semente":36893488147419103232})"}, {"figuras/a.jpg", "A"}}},
    };
    for (const auto& [nome, entradas] : casos) {
        SCOPED_TRACE(nome);
        const fs::path arq = pasta / (std::string(nome) + ".vltmd");
        criar_zip(arq, entradas);
        // Reading alone and importing must refuse the same records.
        EXPECT_THROW(gr::ler_vltmd(arq), gr::ErroGerenciador);
        EXPECT_THROW(gr::importar(arq, "aula"), gr::ErroGerenciador);
        EXPECT_TRUE(arquivos_do_pool().empty());
        EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
    }
    escrever(pasta / "texto.vltmd", "isto nao e um zip");
    EXPECT_THROW(gr::importar(pasta / "texto.vltmd", "aula"), gr::ErroGerenciador);
    EXPECT_FALSE(gr::e_arquivo_vltmd(pasta / "texto.vltmd"));
    EXPECT_THROW(gr::ler_vltmd(pasta / "nao_existe.vltmd"), gr::ErroGerenciador);
    // Relies on the archive the loop left in the folder: a real zip file without the record is not
    // recognised either.
    EXPECT_FALSE(gr::e_arquivo_vltmd(pasta / "sem_json.vltmd"));
}

// Reading still tidies the record, as the scheme in capitals shows, but leaves pool and store
// untouched.
TEST_F(Arquivo, LerVltmdNaoTocaEmNada)
{
    const fs::path arq = pasta / "a.vltmd";
    criar_zip(arq, {{"experimento.json", R"({"id":"x","fases":[{"esquema":"Ext"}]})"}, {"figuras/a.jpg", "A"}});
    const json r = gr::ler_vltmd(arq);
    EXPECT_EQ(r["fases"][0]["esquema"], "EXT");
    EXPECT_TRUE(arquivos_do_pool().empty());
    EXPECT_FALSE(fs::exists(gr::_caminho("aula")));
}

// One import into a list of five records: the id asked for, the ids that must not be replaced, and
// the list size and position expected afterwards.
struct CasoId {
    const char* nome;
    // No value and an empty string are separate cases with the same expected result: a new id and
    // an appended record.
    std::optional<std::string> exp_id;
    std::set<std::string> protegidos;
    std::size_t tamanho;
    int posicao_substituida;  // -1: appended
};

class RegraDeId : public Arquivo, public ::testing::WithParamInterface<CasoId> {};

TEST_P(RegraDeId, DecideIdentificadorELugar)
{
    const auto& c = GetParam();
    // The archive's record shares its name with "d", at index 3, while its own id matches none of
    // the five. "c" carries an extra key to show whether old content survives a replacement.
    escrever(gr::_caminho("aula"), R"([{"id":"a","nome":"A"},{"id":"b","nome":"B"},{"id":"c","nome":"C","velho":1},
                                        {"id":"d","nome":"Mesmo"},{"id":"e","nome":"E"}])");
    const fs::path arq = pasta / "i.vltmd";
    criar_zip(arq, {{"experimento.json", R"({"id":"do_arquivo","nome":"Mesmo","novo":true})"}});
    const json r = gr::importar(arq, "aula", c.exp_id, c.protegidos);
    const json lista = ler_json(gr::_caminho("aula"));
    ASSERT_EQ(lista.size(), c.tamanho);
    if (c.posicao_substituida >= 0) {
        EXPECT_EQ(lista[static_cast<std::size_t>(c.posicao_substituida)], r);
        // The stored record is replaced whole, not merged, so the extra key of "c" must be gone.
        EXPECT_FALSE(lista[static_cast<std::size_t>(c.posicao_substituida)].contains("velho"));
    } else {
        EXPECT_EQ(lista.back(), r);
    }
    // A given id wins even when the record replaced had another one. Otherwise the new id has 36
    // characters and is not the archive's.
    if (c.exp_id && !c.exp_id->empty())
        EXPECT_EQ(r["id"], *c.exp_id);
    else
        EXPECT_TRUE(r["id"] != "do_arquivo" && r["id"].get<std::string>().size() == 36);
}

// Id "c" exists, so index 2 is replaced although the name matches "d". Id "z" is unknown, so the
// name decides: "d" at index 3 is replaced if free, giving 5 records, while a protected "d" stays
// and the import is appended as the sixth. Without an id the name is not used and the record is
// appended.
INSTANTIATE_TEST_SUITE_P(Importar, RegraDeId,
                         ::testing::Values(CasoId{"id_da_terceira", std::string("c"), {}, 5, 2},
                                           CasoId{"nome_igual_protegido", std::string("z"), {"d"}, 6, -1},
                                           CasoId{"nome_igual_livre", std::string("z"), {"a"}, 5, 3},
                                           CasoId{"sem_id", std::nullopt, {}, 6, -1},
                                           CasoId{"id_vazio", std::string(""), {}, 6, -1}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Arquivo, ListaIlegivelNaoESubstituidaPelaImportacao)
{
    // A folder where the list file belongs makes the list unreadable, whatever user runs the
    // tests.
    fs::create_directories(gr::_caminho("aula"));
    const fs::path arq = pasta / "a.vltmd";
    criar_zip(arq, {{"experimento.json", R"({"nome":"N"})"}});
    // The import has to report the failure instead of taking the unreadable list for an empty one
    // and writing a new list over it.
    EXPECT_THROW(gr::importar(arq, "aula"), gr::ErroGerenciador);
    EXPECT_TRUE(fs::is_directory(gr::_caminho("aula")));
}

}  // namespace
