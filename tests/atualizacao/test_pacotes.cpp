// Content packages: the installed register, the catalogue query and the
// installation and removal of picture and experiment packages.
#include <zip.h>

#include <cstdlib>
#include <random>

#include <QCryptographicHash>

#include "base/_base.h"
#include "apoio.h"
#include "atualizacao/pacotes.h"
#include "base/i18n.h"
#include "dados/gerenciador.h"
#include "suporte/pasta_temporaria.h"

namespace pc = veltramond::atualizacao::pacotes;
namespace gr = veltramond::dados::gerenciador;
namespace base = veltramond::base;
using namespace vt_atu;
using veltramond::base::i18n::t;

namespace {

// One entry for zip_de. A name ending in '/' becomes a directory entry and its data is ignored;
// link stores the entry as a symbolic link whose data is the link target.
struct Entrada {
    std::string nome, dados;
    bool link = false;
};

// Writes the archive to a new folder and returns its bytes, so the result can be served over HTTP
// or nested as the data of another entry. Names are stored just as given, which lets tests pack
// paths such as "../../fora.gif".
std::string zip_de(const std::vector<Entrada>& entradas)
{
    const fs::path p = vt_teste::nova_pasta("zip") / "p.zip";
    int erro = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    for (const auto& e : entradas) {
        // back() needs a non-empty name, so each entry must have one.
        if (e.nome.back() == '/') {
            zip_dir_add(z, e.nome.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last argument 0 leaves the buffer owned by the caller. libzip reads it only when the
        // archive is closed, so entradas has to stay alive and unchanged until zip_close.
        zip_source_t* s = zip_source_buffer(z, e.dados.data(), e.dados.size(), 0);
        const zip_int64_t i = zip_file_add(z, e.nome.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // On Unix the file mode sits in the upper 16 bits of the external attributes. 0120777 is
        // the symbolic link type with permissions 777; without it the entry would be an ordinary
        // file holding a path as text.
        if (e.link)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    // The archive reaches the disk here, so reading p any earlier would not give the finished zip.
    zip_close(z);
    return ler(p);
}

// Returns the bytes of a minimal experiment archive with one phase, made by the manager's own
// export so that the import under test gets its real format.
std::string vltmd(const std::string& nome)
{
    const fs::path p = vt_teste::nova_pasta("exp") / "e.vltmd";
    gr::exportar({{"id", "x"}, {"nome", nome}, {"fases", json::array({{{"esquema", "CRF"}}})}}, p);
    return ler(p);
}

// Keeps the order of the listing, which the tests compare exactly. An experiment without a name
// shows up as an empty string rather than being dropped.
std::vector<std::string> nomes_em(const std::string& ambiente)
{
    std::vector<std::string> r;
    for (const auto& e : gr::listar(ambiente)) r.push_back(e.value("nome", ""));
    return r;
}

// Gives each test an empty register, store and picture pool, plus a local server that plays both
// the file host and the catalogue. The helpers turn the asynchronous calls into blocking ones, so
// a test can check files and register as soon as they return.
class Pacotes : public ::testing::Test {
protected:
    Pacotes()
    {
        // Temporary files of this test only, so parallel test runs do not mix.
        const char* antes = std::getenv("TMPDIR");
        // Copied into a string because the pointer from getenv may stop being valid after setenv.
        // Unset and empty are both kept as "", and the destructor then unsets the variable.
        tmpdir_antes = antes ? antes : "";
        ::setenv("TMPDIR", vt_teste::nova_pasta("tmp").c_str(), 1);
        gr::_reiniciar_para_testes();
        std::error_code ec;
        fs::remove(pc::_INSTALADOS_PATH(), ec);
        fs::remove_all(gr::PASTA_DADOS(), ec);
        fs::remove_all(figuras, ec);
        // The captured part of the path is the key into arquivos. Names that were never served
        // answer 404, which the failure test uses for its missing package. The handler runs on a
        // server thread, hence the lock.
        srv.s().Get(R"(/arq/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard t(m);
            const auto it = arquivos.find(req.matches[1]);
            if (it == arquivos.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        // Replies with whatever status and body the test has set, and keeps the full request
        // target and the authorization header so that the query itself can be checked.
        srv.s().Get("/rest/v1/pacotes_conteudo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard t(m);
            alvo = req.target;
            auth = req.get_header_value("Authorization");
            res.status = status;
            res.set_content(catalogo, "application/json");
        });
    }
    ~Pacotes() override
    {
        if (tmpdir_antes.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", tmpdir_antes.c_str(), 1);
    }
    // Takes the same lock as the download handler, since the server may be reading the map.
    // Serving a name again replaces its content.
    void servir(const std::string& nome, std::string dados)
    {
        std::lock_guard t(m);
        arquivos[nome] = std::move(dados);
    }
    // Blocks until the catalogue callback has delivered one list, then until the workers are done,
    // because the callback refers to the local r. If nothing arrives, the expectations only record
    // a failure and at(0) throws, which ends the test.
    std::vector<json> catalogar(const std::string& ambiente)
    {
        Caixa<std::vector<json>> r;
        pc::verificar_async([&](const std::vector<json>& l) { r.por(l); }, ambiente);
        EXPECT_TRUE(r.esperar(1));
        EXPECT_TRUE(pc::_aguardar_trabalhos_para_testes(std::chrono::seconds(30)));
        return r.itens().at(0);
    }
    // What one installation reported: the progress messages in order, then the final result and
    // its text.
    struct Fim {
        std::vector<std::string> progresso;
        bool ok = false;
        std::string texto;
    };
    // Runs one installation to its end. It always passes "aula" as the environment, so tests that
    // see "pesquisa" filled show that the package record decides, not this argument.
    Fim instalar(const json& pacote)
    {
        Caixa<std::pair<bool, std::string>> fim;
        Fim f;
        std::mutex mp;
        pc::instalar(
            pacote, "aula",
            [&](const std::string& s) {
                // The callback may run on a worker thread, so the vector is guarded by a mutex
                // local to this call.
                std::lock_guard t(mp);
                f.progresso.push_back(s);
            },
            [&](bool ok, const std::string& s) {
                fim.por({ok, s});
            });
        EXPECT_TRUE(fim.esperar(1));
        // The worker holds the callbacks over `f` and `mp` until its count is down.
        EXPECT_TRUE(pc::_aguardar_trabalhos_para_testes(std::chrono::seconds(30)));
        std::tie(f.ok, f.texto) = fim.itens().at(0);
        return f;
    }
    // Looks only in the temporary folder, which the constructor pointed at a directory of this
    // test's own. An empty result therefore means that this test left no package file behind.
    std::vector<std::string> temporarios()
    {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().rfind("veltramond_pacote_", 0) == 0) r.push_back(e.path().string());
        return r;
    }

    std::string tmpdir_antes;
    Servidor srv;
    // Guards what the server handlers share with the test: arquivos, catalogo, status, alvo and
    // auth.
    std::mutex m;
    std::map<std::string, std::string> arquivos;
    std::string catalogo = "[]", alvo, auth;
    int status = 200;
    // Set before the constructor body runs, which already uses it to clear the pool. The picture
    // test asserts that it equals the manager's own picture folder.
    fs::path figuras = base::PASTA_DADOS() / "figuras";
};

TEST_F(Pacotes, ChaveERegistro)
{
    // The key is id, "-v" and version. Numbers and strings are both accepted, so id 7 with version
    // 2 gives "7-v2"; if either field is absent the call throws.
    EXPECT_EQ(pc::_chave({{"id", 7}, {"versao", 2}}), "7-v2");
    EXPECT_EQ(pc::_chave({{"id", "abc"}, {"versao", "1.0"}}), "abc-v1.0");
    EXPECT_THROW(pc::_chave({{"id", 7}}), std::invalid_argument);
    EXPECT_THROW(pc::_chave({{"versao", 7}}), std::invalid_argument);

    EXPECT_EQ(pc::_ler_instalados(), json::object());
    pc::_gravar_instalado("7-v1", {{"tipo", "figuras"}, {"nome", "Á"}, {"arquivos", {"a"}}});
    // Writing an existing key replaces the whole entry, so "Á" and its file list are gone
    // afterwards. Removing an unknown key on the next line must leave the register as it is.
    pc::_gravar_instalado("7-v1", {{"tipo", "misto"}, {"nome", "B"}, {"arquivos", json::array()}});
    pc::_remover_instalado("nao-existe");
    EXPECT_EQ(pc::_ler_instalados(), json({{"7-v1", {{"tipo", "misto"}, {"nome", "B"}, {"arquivos", json::array()}}}}));
    EXPECT_EQ(pc::_chaves_instaladas(), std::set<std::string>{"7-v1"});

    // The register may also hold a plain list of keys. Each one is read as an entry of type
    // "desconhecido", named after its key and with no files, so nothing is deleted on its behalf.
    escrever(pc::_INSTALADOS_PATH(), R"({"instalados": ["7-v1", "8-v3"]})");
    EXPECT_EQ(pc::_ler_instalados()["8-v3"],
              json({{"tipo", "desconhecido"}, {"nome", "8-v3"}, {"arquivos", json::array()}}));
}

TEST_F(Pacotes, RegistroDanificadoEPostoDeLadoAntesDeGravar)
{
    // Read as empty, but never overwritten: the next write moves it aside.
    // A NUL byte once hid the tail after it; a value nested 70,000 deep
    // overflowed the stack when it was copied.
    std::string fundo;
    for (int i = 0; i < 70000; ++i) fundo += "[";
    fundo += std::string(70000, ']');
    // Five kinds of damage: text that is not JSON, a value of the wrong type, invalid UTF-8, bytes
    // after a NUL and extreme nesting. The explicit length of the fourth string keeps the NUL and
    // what follows it; a plain literal would end there.
    for (const std::string& danificado :
         {std::string("nao e json"), std::string(R"({"instalados": 5})"),
          std::string("{\"instalados\": {\"7-v1\": \"\xff\"}}"),
          std::string("{\"instalados\": {}}\0{\"8-v1\": {}}", 30), "{\"instalados\": {\"7-v1\": " + fundo + "}}"}) {
        SCOPED_TRACE(danificado.substr(0, 40));
        fs::create_directories(pc::_INSTALADOS_PATH().parent_path());
        // Drops the copies set aside by the previous pass, because the check below expects exactly
        // one, the copy of the current content.
        for (const auto& e : fs::directory_iterator(pc::_INSTALADOS_PATH().parent_path()))
            if (e.path().filename().string().find(".corrompido-") != std::string::npos) fs::remove(e.path());
        escrever(pc::_INSTALADOS_PATH(), danificado);
        EXPECT_EQ(pc::_ler_instalados(), json::object());
        pc::_gravar_instalado("1-v1", json::object());
        EXPECT_EQ(pc::_chaves_instaladas(), std::set<std::string>{"1-v1"});
        std::vector<std::string> postos_de_lado;
        for (const auto& e : fs::directory_iterator(pc::_INSTALADOS_PATH().parent_path()))
            if (e.path().filename().string().rfind("pacotes_instalados.json.corrompido-", 0) == 0)
                postos_de_lado.push_back(ler(e.path()));
        // The copy set aside must match byte for byte, including the part after a NUL, so nothing
        // of the damaged register is lost.
        EXPECT_EQ(postos_de_lado, std::vector<std::string>{danificado});
    }
}

TEST_F(Pacotes, CatalogoFiltraAmbienteEInstalados)
{
    catalogo = R"([{"id":7,"nome":"A","versao":1,"ambiente":"aula"},
                   {"id":7,"nome":"A","versao":2,"ambiente":"aula"},
                   {"id":9,"nome":"B","versao":"1","ambiente":"ambos"}])";
    // Only the exact version counts as installed: recording "7-v1" hides the first row, while
    // version 2 of the same id is still offered. Two of the three rows remain.
    pc::_gravar_instalado("7-v1", json::object());
    auto l = catalogar("aula");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0]["versao"], 2);
    EXPECT_EQ(l[1]["id"], 9);
    EXPECT_EQ(alvo,
              "/rest/v1/pacotes_conteudo?ativo=eq.true&ambiente=in.(ambos,aula)"
              "&select=id,nome,descricao,url,tipo,versao,ambiente&order=id");
    EXPECT_EQ(auth, "Bearer chave-publica");
    // "ambos" and an unknown environment both send the query without an environment filter.
    for (const char* a : {"ambos", "outro"}) {
        catalogar(a);
        EXPECT_EQ(alvo,
                  "/rest/v1/pacotes_conteudo?ativo=eq.true&select=id,nome,descricao,url,tipo,versao,ambiente&order=id");
    }
}

TEST_F(Pacotes, CatalogoFalhoEVazio)
{
    struct Caso {
        int status;
        std::string corpo;
    };
    // Any failure gives an empty list, never a partial one. The 500 is refused although its body
    // is valid JSON, and in the last two cases one bad record (no version, or not an object)
    // discards the good one before it.
    for (const auto& c : std::vector<Caso>{{500, "[]"},
                                           {200, "nao json"},
                                           {200, R"({"id":1})"},
                                           {200, R"([{"id":1,"versao":1},{"id":2}])"},
                                           {200, R"([{"id":1,"versao":1}, 3])"}}) {
        status = c.status;
        catalogo = c.corpo;
        EXPECT_TRUE(catalogar("aula").empty()) << c.corpo;
    }
    // The configured address now points away from the fixture's server, so this case covers a
    // failed connection. The callback must still arrive, with an empty list.
    veltramond::rede::supabase_config::_definir_para_testes("https://127.0.0.1:1", "k");
    EXPECT_TRUE(catalogar("aula").empty());
}

TEST_F(Pacotes, FigurasAchatadasComLimitesEDesinstalacao)
{
    ASSERT_EQ(figuras, gr::PASTA_FIGURAS()) << "the store and the packages share one picture pool";
    fs::create_directories(figuras);
    escrever(figuras / "Casa.JPG", "antiga");
    const fs::path alheio = vt_teste::nova_pasta("alheio") / "alheio.png";
    escrever(alheio, "intocado");
    // A picture of the user that is really a link to a file outside the pool. Writing "y.png"
    // through it would change that outside file, which is why its content is checked later.
    fs::create_symlink(alheio, figuras / "y.png");
    // Folders are dropped from entry names: a/x.png and b/x.png both land on x.png, and
    // ../../fora.gif becomes fora.gif inside the pool. The text file, the directory and the
    // symbolic link are skipped; Casa.JPG and y.png meet names that are already taken.
    servir("fig.zip", zip_de({{"a/x.png", "X1"},
                              {"b/x.png", "X2"},
                              {"Fotos/Casa.JPG", "CASA"},
                              {"leia.txt", "t"},
                              {"pasta/", ""},
                              {"../../fora.gif", "GIF"},
                              {"y.png", "Y"},
                              {"link.png", "/etc/passwd", true}}));
    const json pacote = {
        {"id", 3}, {"versao", 1}, {"nome", "Fotos"}, {"tipo", "figuras"}, {"url", srv.url("/arq/fig.zip")}};
    const auto f = instalar(pacote);
    EXPECT_TRUE(f.ok) << f.texto;
    EXPECT_EQ(f.texto, "\"Fotos\" instalado com sucesso.");
    EXPECT_EQ(f.progresso, (std::vector<std::string>{"Baixando...", "Instalando..."}));
    EXPECT_EQ(ler(figuras / "x.png"), "X2") << "a later entry replaces what the package itself wrote";
    EXPECT_EQ(ler(figuras / "fora.gif"), "GIF");
    EXPECT_FALSE(fs::exists(figuras / "link.png"));
    EXPECT_FALSE(fs::exists(figuras / "leia.txt"));
    // The user's pictures of the same names stay, and are not recorded.
    EXPECT_EQ(ler(figuras / "Casa.JPG"), "antiga");
    EXPECT_TRUE(fs::is_symlink(figuras / "y.png"));
    EXPECT_EQ(ler(alheio), "intocado");
    const json entrada = pc::_ler_instalados()["3-v1"];
    EXPECT_EQ(entrada["tipo"], "figuras");
    EXPECT_EQ(entrada["nome"], "Fotos");
    const std::string X = (figuras / "x.png").string();
    // Each write is recorded, so x.png appears twice. Casa.JPG and y.png are absent, and this is
    // what keeps the removal from deleting the user's pictures.
    EXPECT_EQ(entrada["arquivos"], json({X, X, (figuras / "fora.gif").string()}));
    EXPECT_TRUE(temporarios().empty());
    for (const auto& e : fs::directory_iterator(figuras))
        EXPECT_EQ(e.path().filename().string().find("veltramond_pacote_"), std::string::npos) << e.path();

    fs::remove(figuras / "fora.gif");  // deleted by hand: counted nowhere
    // The pair counts files removed and files refused. Of the three recorded paths the first x.png
    // is deleted; the repeated x.png and fora.gif no longer exist and count in neither number.
    EXPECT_EQ(pc::desinstalar("3-v1"), std::make_pair(1, 0));
    EXPECT_FALSE(fs::exists(figuras / "x.png"));
    EXPECT_EQ(ler(figuras / "Casa.JPG"), "antiga");
    EXPECT_TRUE(pc::_ler_instalados().empty());
    EXPECT_EQ(pc::desinstalar("nada"), std::make_pair(0, 0));
}

TEST_F(Pacotes, DesinstalacaoSoApagaDentroDaPastaDeFiguras)
{
    fs::create_directories(figuras);
    const fs::path fora = vt_teste::nova_pasta("fora");
    escrever(fora / "documento.png", "do usuario");
    fs::create_directory_symlink(fora, figuras / "atalho");
    escrever(figuras / "propria.png", "p");
    fs::create_directories(figuras / "sub");
    // Stands for a register edited by hand. Its eight items are a path outside the pool, one that
    // climbs out with "..", one that leaves through a linked folder, a relative name, the pool
    // itself, a subfolder, a number, and one real picture of the pool.
    pc::_gravar_instalado("9-v1", {{"tipo", "figuras"},
                                   {"nome", "Editado"},
                                   {"arquivos",
                                    {(fora / "documento.png").string(), (figuras / ".." / "fora.png").string(),
                                     (figuras / "atalho" / "documento.png").string(), "documento.png", figuras.string(),
                                     (figuras / "sub").string(), 7, (figuras / "propria.png").string()}}});
    escrever(base::PASTA_DADOS() / "fora.png", "tambem do usuario");
    // Only propria.png is removed and the other seven items are refused. The entry still leaves
    // the register, as the last check shows.
    EXPECT_EQ(pc::desinstalar("9-v1"), std::make_pair(1, 7));
    EXPECT_EQ(ler(fora / "documento.png"), "do usuario");
    EXPECT_EQ(ler(base::PASTA_DADOS() / "fora.png"), "tambem do usuario");
    EXPECT_TRUE(fs::is_directory(figuras / "sub"));
    EXPECT_FALSE(fs::exists(figuras / "propria.png"));
    EXPECT_TRUE(pc::_ler_instalados().empty());
}

TEST_F(Pacotes, Sha256DoCatalogoConfereODownload)
{
    const std::string zip = zip_de({{"h.png", "H"}});
    servir("h.zip", zip);
    const std::string certo =
        QCryptographicHash::hash(QByteArray::fromStdString(zip), QCryptographicHash::Sha256).toHex().toStdString();
    std::string maiusculo = certo;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (auto& ch : maiusculo) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    struct Caso {
        json sha;
        bool ok;
    };
    // A wrong digest, one that is too short and one that is not a string all refuse the package;
    // upper-case hex is accepted. The accepted case must come last, because it leaves h.png and
    // the "4-v1" entry behind, and the refused cases expect neither.
    for (const auto& c : std::vector<Caso>{
             {json(std::string(64, '0')), false}, {json("abc"), false}, {json(7), false}, {json(maiusculo), true}}) {
        SCOPED_TRACE(c.sha.dump());
        const auto f = instalar(
            {{"id", 4}, {"versao", 1}, {"tipo", "figuras"}, {"sha256", c.sha}, {"url", srv.url("/arq/h.zip")}});
        EXPECT_EQ(f.ok, c.ok) << f.texto;
        EXPECT_EQ(fs::exists(figuras / "h.png"), c.ok);
        EXPECT_EQ(pc::_chaves_instaladas().count("4-v1"), c.ok ? 1u : 0u);
        if (!c.ok) {
            EXPECT_EQ(f.texto, "Erro ao instalar: " + t("pacotes.erro_sha256"));
        }
    }
    EXPECT_TRUE(temporarios().empty());
}

TEST_F(Pacotes, UmOrcamentoParaOPacoteEOsArquivosAninhados)
{
    // Two archives of ~40 KiB of pictures each: either fits the budget on
    // its own, the two together do not.
    auto exp_com_figura = [this](const std::string& nome) {
        // Random bytes do not compress, so the archive stays about as large as its picture and the
        // byte budgets below are predictable. The fixed seed makes every run the same.
        std::string ruido(40 * 1024, '\0');
        std::mt19937 g(7);
        for (auto& c : ruido) c = static_cast<char>(g());
        const fs::path figura = figuras / (nome + ".png");
        // The picture has to exist in the pool for the export to pack it. The loop below empties
        // the pool before each case, so any picture found afterwards came from the import.
        escrever(figura, ruido);
        const fs::path p = vt_teste::nova_pasta("exp_" + nome) / "e.vltmd";
        gr::exportar({{"id", "x"}, {"nome", nome}, {"fases", json::array({{{"estimulos", {figura.string()}}}})}}, p);
        return ler(p);
    };
    const fs::path pacote = vt_teste::nova_pasta("orc") / "p.zip";
    escrever(pacote, zip_de({{"A.vltmd", exp_com_figura("A")}, {"B.vltmd", exp_com_figura("B")}}));

    // A refusal takes back what the installation had already imported (the
    // first archive and its picture), and says which budget ran out.
    struct Caso {
        // An empty motivo means that the installation must succeed; otherwise it is the text
        // expected in the error.
        std::uint64_t bytes, entradas;
        std::vector<std::string> importados;
        std::string motivo;
    };
    // Packed and unpacked content draw on the same budget. In the second case A.vltmd takes 40
    // KiB, its picture another 40 and B.vltmd 40 more, which is 120 KiB before any overhead, so
    // the limit is hit at B.vltmd. The third case has bytes to spare and stops on its 4 entries.
    for (const auto& c : std::vector<Caso>{{1u << 20, 100, {"A", "B"}, ""},
                                           {120 * 1024, 100, {}, "limite total de conteudo esgotado: B.vltmd"},
                                           {1u << 20, 4, {}, "limite de entradas do pacote esgotado"}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + "/" + std::to_string(c.entradas));
        gr::_reiniciar_para_testes();
        std::error_code ec;
        fs::remove_all(gr::PASTA_DADOS(), ec);
        fs::remove_all(figuras, ec);
        veltramond::dados::zip_extracao::Orcamento orc(c.bytes, c.entradas);
        if (c.motivo.empty()) {
            EXPECT_EQ(pc::_instalar_vltmds(pacote, "aula", &orc), c.importados);
        } else {
            try {
                pc::_instalar_vltmds(pacote, "aula", &orc);
                ADD_FAILURE() << "accepted";
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find(c.motivo), std::string::npos) << e.what();
                // The message must name the shared budget that ran out, not blame the size of a
                // single entry.
                EXPECT_EQ(std::string(e.what()).find("entrada grande demais"), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(nomes_em("aula"), c.importados);
        std::vector<std::string> no_acervo;
        // With an error code, a missing folder gives an empty iteration instead of an exception; a
        // refused installation may leave no pool at all.
        for (const auto& e : fs::recursive_directory_iterator(figuras, ec)) no_acervo.push_back(e.path().filename());
        // Each archive carries one picture, so the pool holds as many files as there are imported
        // experiments: two or none.
        EXPECT_EQ(no_acervo.size(), c.importados.size()) << "pictures of a refused installation stayed";
        EXPECT_TRUE(temporarios().empty());
    }
}

// What a refused installation had written is gone, and the user is told
// which limit refused it; a picture package refused half-way keeps none of
// its pictures and none of the user's is touched.
TEST_F(Pacotes, InstalacaoRecusadaNaoDeixaNada)
{
    fs::create_directories(figuras);
    escrever(figuras / "minha.png", "do usuario");
    const fs::path pacote = vt_teste::nova_pasta("recusa") / "p.zip";
    escrever(pacote, zip_de({{"a.png", std::string(4000, 'a')},
                             {"sub/b.png", std::string(4000, 'b')},
                             {"minha.png", "outra"},
                             {"c.png", std::string(4000, 'c')}}));
    // a.png and b.png use 8000 of the 9000 bytes. c.png needs 4000 more and is refused, whether or
    // not the 5 bytes of minha.png were counted, so two pictures are already written when the
    // failure comes.
    veltramond::dados::zip_extracao::Orcamento orc(9000, 100);
    try {
        pc::_instalar_figuras(pacote, figuras, &orc);
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("limite total de conteudo esgotado: c.png"), std::string::npos)
            << e.what();
    }
    std::vector<std::string> no_acervo;
    for (const auto& e : fs::directory_iterator(figuras)) no_acervo.push_back(e.path().filename());
    // a.png and b.png were taken back, while the user's picture that shares a name with an entry
    // survives with its content.
    EXPECT_EQ(no_acervo, std::vector<std::string>{"minha.png"});
    EXPECT_EQ(ler(figuras / "minha.png"), "do usuario");
}

TEST_F(Pacotes, ExperimentosEmAmbosOsAmbientes)
{
    servir("exps.zip",
           zip_de({{"a/Um.vltmd", vltmd("Um")}, {"Dois.vltmd", vltmd("Dois")}, {"Tres.VLTMD", vltmd("Tres")}}));
    const json pacote = {
        {"id", 5}, {"versao", 1}, {"nome", "Kit"}, {"tipo", "experimentos"}, {"url", srv.url("/arq/exps.zip")}};
    auto f = instalar(pacote);
    ASSERT_TRUE(f.ok) << f.texto;
    EXPECT_EQ(nomes_em("aula"), (std::vector<std::string>{"Um", "Dois"}));
    EXPECT_EQ(nomes_em("pesquisa"), (std::vector<std::string>{"Um", "Dois"}));
    // Stops the test before the [0] lookups below, which need a non-empty list.
    ASSERT_FALSE(gr::listar("aula").empty());
    ASSERT_FALSE(gr::listar("pesquisa").empty());
    // Each environment gets its own copy with its own id, so a change to one does not reach the
    // other.
    EXPECT_NE(gr::listar("aula")[0]["id"], gr::listar("pesquisa")[0]["id"]);
    // For this type the names are recorded once per environment: two experiments in two
    // environments give four items.
    EXPECT_EQ(pc::_ler_instalados()["5-v1"]["arquivos"], json({"Um", "Dois", "Um", "Dois"}));

    // Again: new copies, the entry replaced.
    f = instalar(pacote);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(nomes_em("aula").size(), 4u);
    // The recorded items are experiment names, not picture paths, so the removal deletes nothing,
    // refuses nothing and only drops the entry.
    EXPECT_EQ(pc::desinstalar("5-v1"), std::make_pair(0, 0));
    EXPECT_EQ(nomes_em("aula").size(), 4u) << "experiments stay in the store";
    EXPECT_TRUE(temporarios().empty());
}

TEST_F(Pacotes, MistoEAmbienteDoRegistro)
{
    servir("um.vltmd", vltmd("Sozinho"));
    servir("varios.zip", zip_de({{"X.vltmd", vltmd("X")}}));
    // No type: one archive; no environment: both, its name recorded once.
    auto f = instalar({{"id", 1}, {"versao", 1}, {"url", srv.url("/arq/um.vltmd")}});
    ASSERT_TRUE(f.ok) << f.texto;
    // A record without a name is still installed; the message just quotes an empty name.
    EXPECT_EQ(f.texto, "\"\" instalado com sucesso.");
    EXPECT_EQ(pc::_ler_instalados()["1-v1"], json({{"tipo", "misto"}, {"nome", ""}, {"arquivos", {"Sozinho"}}}));
    EXPECT_EQ(nomes_em("pesquisa"), std::vector<std::string>{"Sozinho"});
    // A "misto" file of archives behaves as experiments; the record's environment rules.
    f = instalar(
        {{"id", 2}, {"versao", 1}, {"tipo", "misto"}, {"ambiente", "pesquisa"}, {"url", srv.url("/arq/varios.zip")}});
    ASSERT_TRUE(f.ok) << f.texto;
    // The helper passes "aula", yet X arrives only in "pesquisa", because the environment in the
    // record wins.
    EXPECT_EQ(nomes_em("pesquisa"), (std::vector<std::string>{"Sozinho", "X"}));
    EXPECT_EQ(nomes_em("aula"), std::vector<std::string>{"Sozinho"});
}

TEST_F(Pacotes, FalhasNaoGravamORegistroNemDeixamTemporarios)
{
    // The third archive is not a zip, so the import fails with two experiments already stored and
    // a fourth still to come.
    servir("tres.zip",
           zip_de(
               {{"1.vltmd", vltmd("A")}, {"2.vltmd", vltmd("B")}, {"3.vltmd", "nao e zip"}, {"4.vltmd", vltmd("D")}}));
    servir("texto.zip", "isto nao e um zip");
    struct Caso {
        json pacote;
        std::string trecho;
    };
    // An empty trecho is found in any text, so the first case checks only the common prefix. The
    // last two expect an address error, one for a plain http URL and one for a record with no URL.
    const std::vector<Caso> casos = {
        {{{"id", 1}, {"versao", 1}, {"tipo", "experimentos"}, {"ambiente", "aula"}, {"url", srv.url("/arq/tres.zip")}},
         ""},
        {{{"id", 2}, {"versao", 1}, {"tipo", "figuras"}, {"url", srv.url("/arq/texto.zip")}},
         t("pacotes.erro_zip_invalido")},
        {{{"id", 3}, {"versao", 1}, {"tipo", "figuras"}, {"url", srv.url("/arq/nao-ha.zip")}},
         veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::nao_encontrado)},
        {{{"id", 4}, {"versao", 1}, {"tipo", "figuras"}, {"url", "http://127.0.0.1:1/x.zip"}},
         t("pacotes.erro_endereco")},
        {{{"id", 5}, {"versao", 1}, {"tipo", "figuras"}}, t("pacotes.erro_endereco")},
    };
    for (const auto& c : casos) {
        const auto f = instalar(c.pacote);
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.texto.rfind("Erro ao instalar: ", 0), 0u) << f.texto;
        EXPECT_NE(f.texto.find(c.trecho), std::string::npos) << f.texto;
    }
    // The two archives imported before the bad one were taken back.
    EXPECT_TRUE(nomes_em("aula").empty());
    EXPECT_TRUE(pc::_ler_instalados().empty());
    EXPECT_TRUE(temporarios().empty());
    // A record without a key fails at the end, after the import: taken back too.
    servir("ok.vltmd", vltmd("K"));
    // Without a version the key cannot be built, and that shows only when the register is written.
    // No environment is given either, so the import went to both and both must end up empty.
    const auto f = instalar({{"id", 9}, {"url", srv.url("/arq/ok.vltmd")}});
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(nomes_em("aula").empty());
    EXPECT_TRUE(nomes_em("pesquisa").empty());
}

TEST_F(Pacotes, ArquivoDeExperimento)
{
    const fs::path p = vt_teste::nova_pasta("e");
    escrever(p / "um.vltmd", vltmd("A"));
    // An experimento.json inside a folder does not make the zip an experiment archive. A file that
    // is not a zip and a path that does not exist must give false as well, without throwing.
    escrever(p / "aninhado.zip", zip_de({{"d/experimento.json", "{}"}}));
    escrever(p / "texto", "x");
    EXPECT_TRUE(pc::_e_vltmd(p / "um.vltmd"));
    EXPECT_FALSE(pc::_e_vltmd(p / "aninhado.zip"));
    EXPECT_FALSE(pc::_e_vltmd(p / "texto"));
    EXPECT_FALSE(pc::_e_vltmd(p / "nao-existe"));
}

}  // namespace
