/*
 * Runs the import of bundled example pictures and experiments on real folders and zip archives in
 * a temporary directory, with an in-memory store behind it. The helpers lay out the examples
 * folder, importar_exemplos reads it and reaches the store through callbacks, and the tests
 * compare its result with the picture pool and the store's lists. A true result means something
 * was imported and may be marked as done; false leaves the import open for another start. The
 * callbacks point into the fake store, so that object has to outlive the call.
 */
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "arranque/arranque_exemplos.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/zip_danificado.h"

namespace ar = veltramond::arranque;
namespace fs = std::filesystem;
using J = nlohmann::ordered_json;

namespace {

void criar_zip(const fs::path& destino, const std::vector<std::pair<std::string, std::string>>& entradas)
{
    int erro = 0;
    zip_t* z = zip_open(destino.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_NE(z, nullptr);
    for (const auto& [nome, dados] : entradas) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it in zip_close, so
        // the strings in entradas must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, dados.data(), dados.size(), 0);
        ASSERT_GE(zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive reaches the disk here; adding entries before this only queues them.
    ASSERT_EQ(zip_close(z), 0);
}

std::string ler(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The store, as far as the import sees it: archives are JSON text files
// named .vltmd here; "quebrado" in the name makes one unreadable.
struct LojaFalsa {
    std::map<std::string, J> listas{{"aula", J::array()}, {"pesquisa", J::array()}};
    std::set<std::pair<std::string, std::string>> travados;
    bool falha_trava = false;

    ar::LojaExemplos loja()
    {
        ar::LojaExemplos l;
        // Returns a copy, so a list the import took earlier does not grow with what it installs
        // later.
        l.listar = [this](const std::string& a) { return listas[a]; };
        l.ler_vltmd = [](const fs::path& p) {
            if (p.filename().string().find("quebrado") != std::string::npos) throw std::runtime_error("nao e zip");
            return J::parse(ler(p));
        };
        l.importar = [this](const fs::path& p, const std::string& a, const std::string& id) {
            J r = J::parse(ler(p));
            // The size is read before the push: with one record in the list, an empty id becomes
            // "novo-1".
            r["id"] = id.empty() ? "novo-" + std::to_string(listas[a].size()) : id;
            listas[a].push_back(r);
            return r;
        };
        // The flag's value is not recorded, only the environment and id of a call that did not
        // throw.
        l.set_travado = [this](const std::string& a, const std::string& id, bool) {
            if (falha_trava) throw std::runtime_error("trava");
            travados.insert({a, id});
        };
        return l;
    }
};

void exemplo(const fs::path& pasta, const std::string& arquivo, const J& reg)
{
    fs::create_directories(pasta);
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // helper returns.
    std::ofstream(pasta / arquivo) << reg.dump();
}

}  // namespace

// The extension matches in any letter case. A name that is nothing but ".png" has no extension,
// and a trailing slash marks a folder entry, so neither is a picture.
TEST(Exemplos, ExtensoesDeFigura)
{
    EXPECT_TRUE(ar::eh_figura("fotos/Casa.JPG"));
    EXPECT_TRUE(ar::eh_figura("a.webp"));
    EXPECT_FALSE(ar::eh_figura("leiame.txt"));
    EXPECT_FALSE(ar::eh_figura(".png"));
    EXPECT_FALSE(ar::eh_figura("pasta.png/"));
}

// Folders inside the zip are dropped, so a/y.png and b/y.png compete for y.png and the first one
// wins. A file already in the pool wins over the zip.
TEST(Exemplos, FigurasAchatadasSemSobrescrever)
{
    const fs::path raiz = vt_teste::nova_pasta();
    const fs::path ex = raiz / "exemplos";
    const fs::path figuras = raiz / "dados" / "figuras";
    fs::create_directories(ex);
    fs::create_directories(figuras);
    std::ofstream(figuras / "x.png") << "do usuario";
    criar_zip(ex / "figuras.zip", {{"fotos/Casa.JPG", "casa"},
                                   {"leiame.txt", "nao"},
                                   {"a/y.png", "primeiro"},
                                   {"b/y.png", "segundo"},
                                   {"x.png", "do zip"}});
    LojaFalsa lf;
    int marcas = 0;
    EXPECT_TRUE(ar::importar_exemplos(J::object(), ex, figuras, lf.loja(), [&] { ++marcas; }));
    // Two pictures were written, yet the mark callback runs once for the whole import.
    EXPECT_EQ(marcas, 1);
    EXPECT_EQ(ler(figuras / "Casa.JPG"), "casa");
    EXPECT_EQ(ler(figuras / "y.png"), "primeiro");
    EXPECT_EQ(ler(figuras / "x.png"), "do usuario");
    EXPECT_FALSE(fs::exists(figuras / "leiame.txt"));
}

// Names are unique per environment only: "fr" is installed in both aula and pesquisa. Of the files
// in aula, e1 and e2 go in, while e3 and e4 lose to names in use.
TEST(Exemplos, ExperimentosPorAmbienteComTravaENomesEmUso)
{
    const fs::path raiz = vt_teste::nova_pasta();
    const fs::path ex = raiz / "exemplos";
    // The upper-case extension is accepted as well.
    exemplo(ex / "aula", "Exemplo.VLTMD", {{"id", "e1"}, {"nome", "fr"}, {"nome_exibido", "Aula 1 - FR"}});
    exemplo(ex / "aula", "b.vltmd", {{"id", "e2"}, {"nome", "demo"}, {"nome_exibido", "Demonstracao FR"}});
    exemplo(ex / "aula", "c.vltmd", {{"id", "e3"}, {"nome", "demo"}});  // same name: skipped
    exemplo(ex / "aula", "d.vltmd", {{"id", "e4"}, {"nome", "meu"}});   // already in the store
    exemplo(ex / "aula", "exemplo.zip", {{"id", "e5"}, {"nome", "zip"}});
    // The content is valid JSON; the file name alone makes the fake reader throw. The import
    // passes over this file and still returns true.
    exemplo(ex / "aula", "e_quebrado.vltmd", J::object());
    exemplo(ex / "pesquisa", "p.vltmd", {{"id", "p1"}, {"nome", "fr"}, {"nome_exibido", "Pesquisa VR"}});
    LojaFalsa lf;
    lf.listas["aula"].push_back({{"id", "u1"}, {"nome", "meu"}});
    EXPECT_TRUE(ar::importar_exemplos(J::object(), ex, raiz / "figuras", lf.loja(), nullptr));

    std::vector<std::string> ids;
    for (const auto& e : lf.listas["aula"]) ids.push_back(e["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"u1", "e1", "e2"}));
    ASSERT_EQ(lf.listas["pesquisa"].size(), 1u);
    // e2 is missing here: an installed example is not necessarily locked.
    EXPECT_EQ(lf.travados, (std::set<std::pair<std::string, std::string>>{{"aula", "e1"}, {"pesquisa", "p1"}}));
}

TEST(Exemplos, JaImportadosOuNadaAImportar)
{
    const fs::path raiz = vt_teste::nova_pasta();
    LojaFalsa lf;
    // The mark set: nothing is read and the pool is not even created.
    EXPECT_FALSE(ar::importar_exemplos(J{{"exemplos_importados", true}}, raiz / "exemplos", raiz / "figuras", lf.loja(),
                                       nullptr));
    EXPECT_FALSE(fs::exists(raiz / "figuras"));
    // No pictures and every example already there: no mark.
    exemplo(raiz / "exemplos" / "aula", "a.vltmd", {{"id", "e1"}, {"nome", "meu"}});
    // The ids differ, e1 against u1, so it is the equal name that makes the example count as
    // present.
    lf.listas["aula"].push_back({{"id", "u1"}, {"nome", "meu"}});
    EXPECT_FALSE(ar::importar_exemplos(J::object(), raiz / "exemplos", raiz / "figuras", lf.loja(), nullptr));
}

// An exception from the lock does not leave the import. It turns the result into false even though
// the record is already in the store.
TEST(Exemplos, FalhaAoTravarNaoContaComoImportado)
{
    const fs::path raiz = vt_teste::nova_pasta();
    exemplo(raiz / "exemplos" / "pesquisa", "a.vltmd", {{"id", "p1"}, {"nome", "x"}});
    LojaFalsa lf;
    lf.falha_trava = true;
    EXPECT_FALSE(ar::importar_exemplos(J::object(), raiz / "exemplos", raiz / "figuras", lf.loja(), nullptr));
    EXPECT_EQ(lf.listas["pesquisa"].size(), 1u);  // installed, but unlocked
}

// Unlike an unreadable experiment, which is skipped, a broken picture archive ends the import with
// an exception.
TEST(Exemplos, ZipDeFigurasDanificadoInterrompe)
{
    const fs::path raiz = vt_teste::nova_pasta();
    fs::create_directories(raiz / "exemplos");
    std::ofstream(raiz / "exemplos" / "figuras.zip") << "isto nao e zip";
    LojaFalsa lf;
    EXPECT_THROW(ar::importar_exemplos(J::object(), raiz / "exemplos", raiz / "figuras", lf.loja(), nullptr),
                 std::exception);
}

// A picture whose data fails its CRC check stops the import before it is
// written: the pool gets no damaged copy.
TEST(Exemplos, FiguraQueFalhaNoCrcInterrompeSemSerGravada)
{
    const fs::path raiz = vt_teste::nova_pasta();
    const fs::path ex = raiz / "exemplos";
    const fs::path figuras = raiz / "figuras";
    fs::create_directories(ex);
    fs::create_directories(figuras);
    // The good picture comes first, so the test also shows that what was written before the
    // failure stays in the pool.
    criar_zip(ex / "figuras.zip", {{"a.png", "primeira figura"}, {"b.png", "segunda figura"}});
    vt_teste::danificar_crc(ex / "figuras.zip", "b.png");
    LojaFalsa lf;
    EXPECT_THROW(ar::importar_exemplos(J::object(), ex, figuras, lf.loja(), nullptr), std::exception);
    EXPECT_EQ(ler(figuras / "a.png"), "primeira figura");
    EXPECT_FALSE(fs::exists(figuras / "b.png"));
}
