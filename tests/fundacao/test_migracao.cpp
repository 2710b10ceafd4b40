// Data-folder migration: copy what is missing, never overwrite, log counts.
#include "dados/migracao.h"

#include <gtest/gtest.h>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "auxiliar.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;
using namespace veltramond::dados::migracao;
namespace base = veltramond::base;

namespace {

// A whole machine in temporary folders: home (installation under an
// application image), local app data, old roaming folder, factory resources.
class Migracao : public ::testing::Test {
protected:
    // Points the environment at the temporary tree but leaves the base folders uncomputed. The
    // tests that run preparar() call _reiniciar_para_testes() themselves, once their source files
    // are in place, and take paths from base after that.
    void SetUp() override
    {
        raiz = vt_teste::nova_pasta("mig");
        for (const char* p : {"home", "lad", "roam", "fab"}) fs::create_directories(raiz / p);
        envs.push_back(std::make_unique<vt_fund::Env>("HOME", (raiz / "home").string()));
        envs.push_back(std::make_unique<vt_fund::Env>("APPIMAGE", "/x.AppImage"));
        envs.push_back(std::make_unique<vt_fund::Env>("LOCALAPPDATA", (raiz / "lad").string()));
        envs.push_back(std::make_unique<vt_fund::Env>("APPDATA", (raiz / "roam").string()));
        envs.push_back(std::make_unique<vt_fund::Env>("APPDIR", (raiz / "fab").string()));
        instalacao = raiz / "home" / ".local" / "share" / "Veltramond";
        fs::create_directories(instalacao);
    }
    // Pops from the back so the Env objects die in reverse order of creation; the order in which
    // clear() destroys a vector's elements is not specified.
    void TearDown() override
    {
        while (!envs.empty()) envs.pop_back();
    }
    // Flushes before reading, so a line just logged is in the text. The file accumulates: a later
    // call in the same test still returns the earlier lines, so a search cannot tell which
    // preparar() wrote a match.
    std::string log() const
    {
        base::log_esvaziar();
        return vt_fund::ler(base::PASTA_LOG() / "veltramond.log");
    }
    // Counts occurrences of the tag, not line breaks. The search resumes at p + 1, so the same
    // match is not found twice and the loop ends at npos.
    size_t linhas_migracao() const
    {
        const std::string s = log();
        size_t n = 0;
        for (size_t p = s.find("[MIGRACAO]"); p != std::string::npos; p = s.find("[MIGRACAO]", p + 1)) ++n;
        return n;
    }
    fs::path raiz, instalacao;
    std::vector<std::unique_ptr<vt_fund::Env>> envs;
};

}  // namespace

TEST_F(Migracao, InstalacaoAntigaSemSobrescreverNemRecursos)
{
    // This name also gets a user version below; the differing contents show which one survived.
    vt_fund::escrever(instalacao / "dados" / "config.json", "antigo");
    vt_fund::escrever(instalacao / "dados" / "experimentos_aula.json", "[]");
    vt_fund::escrever(instalacao / "dados" / "sub" / "x.json", "x");
    for (const char* n : {"idiomas", "fontes", "_backup_dev"}) vt_fund::escrever(instalacao / "dados" / n / "a", "a");
    vt_fund::escrever(instalacao / "figuras" / "a" / "b.png", "png");
    fs::create_directories(instalacao / "instrucoes" / "vazia" / "mais");
    // Base folders are recomputed (the installation folder differs from the data folder).
    base::_reiniciar_para_testes();
    // With equal folders source and destination would be the same, and the write below would
    // replace the installation's own config.json.
    ASSERT_NE(base::PASTA_DADOS(), base::PASTA_BASE());
    const fs::path dados = base::PASTA_DADOS();
    // Written after the reset, because the path comes from it, and before preparar(), so that the
    // copy meets an existing file.
    vt_fund::escrever(dados / "dados" / "config.json", "do usuario");

    preparar();
    EXPECT_EQ(vt_fund::ler(dados / "dados" / "config.json"), "do usuario");
    EXPECT_EQ(vt_fund::ler(dados / "dados" / "sub" / "x.json"), "x");
    EXPECT_TRUE(fs::exists(dados / "dados" / "experimentos_aula.json"));
    EXPECT_TRUE(fs::exists(dados / "figuras" / "a" / "b.png"));
    for (const char* n : {"idiomas", "fontes", "_backup_dev"}) EXPECT_FALSE(fs::exists(dados / "dados" / n)) << n;
    EXPECT_FALSE(fs::exists(dados / "instrucoes"));                 // only empty folders: nothing made
    EXPECT_TRUE(fs::exists(instalacao / "dados" / "config.json"));  // sources stay
    // The 3 are experimentos_aula.json, sub/x.json and figuras/a/b.png. config.json already
    // existed, the three resource folders are skipped, and empty folders add nothing to the count.
    EXPECT_NE(log().find("[MIGRACAO] 3 arquivo(s) vieram da instalacao antiga (" + base::PASTA_BASE().string() + ")"),
              std::string::npos);
    // The roaming and factory folders are empty here, so the total equals the installation's
    // count. The newline in the pattern makes the path match to its end.
    EXPECT_NE(log().find("[MIGRACAO] total: 3 arquivo(s) preparados em " + dados.string() + "\n"), std::string::npos);

    // Compares counts instead of looking for an absent message, since the first run's lines are
    // still in the log.
    const size_t antes = linhas_migracao();
    preparar();  // nothing missing: nothing copied, nothing logged
    EXPECT_EQ(linhas_migracao(), antes);
}

TEST_F(Migracao, RoamingVenceAPastaDaMaquinaQuandoOsDadosMudaram)
{
    // The ini moves the data folder to "ti", so the usual machine folder under "lad" becomes one
    // more old source. It has to exist before the reset that reads it.
    vt_fund::escrever(instalacao / "veltramond.ini", "pasta_dados=" + (raiz / "ti").string() + "\n");
    // The same key goes in both old folders with different contents: "R" for roaming, "M" for
    // machine. The copied byte tells which source won.
    vt_fund::escrever(raiz / "roam" / "Veltramond" / "inst_key.bin", "R");
    vt_fund::escrever(raiz / "lad" / "Veltramond" / "inst_key.bin", "M");
    vt_fund::escrever(raiz / "lad" / "Veltramond" / "maquina_id.json", "M");
    vt_fund::escrever(raiz / "lad" / "Veltramond" / "figuras_protegidas" / "a" / "f.png", "F");
    vt_fund::escrever(raiz / "lad" / "Veltramond" / "outro.txt", "nao e da maquina");
    base::_reiniciar_para_testes();
    ASSERT_EQ(base::PASTA_LOCAL(), raiz / "ti");

    preparar();
    EXPECT_EQ(vt_fund::ler(raiz / "ti" / "inst_key.bin"), "R");
    EXPECT_EQ(vt_fund::ler(raiz / "ti" / "maquina_id.json"), "M");
    EXPECT_EQ(vt_fund::ler(raiz / "ti" / "figuras_protegidas" / "a" / "f.png"), "F");
    // The machine folder is not copied wholesale: a file outside the known names stays behind.
    EXPECT_FALSE(fs::exists(raiz / "ti" / "outro.txt"));
    EXPECT_EQ(vt_fund::ler(raiz / "lad" / "Veltramond" / "inst_key.bin"), "M");
    EXPECT_NE(log().find("[MIGRACAO] inst_key.bin migrada do Roaming para a pasta de dados"), std::string::npos);
    EXPECT_NE(log().find("[MIGRACAO] 1 arquivo(s) vieram do Roaming ("), std::string::npos);
    // The 2 are maquina_id.json and figuras_protegidas/a/f.png: files inside a folder count one by
    // one. inst_key.bin is not counted, because the roaming copy had already filled its place.
    EXPECT_NE(log().find("[MIGRACAO] 2 arquivo(s) vieram de " + (raiz / "lad" / "Veltramond").string()),
              std::string::npos);
    EXPECT_EQ(log().find("recuperada de %LOCALAPPDATA%"), std::string::npos);  // its key was not the one copied
}

TEST_F(Migracao, ChavesESenhasCopiadasFicamSoParaOUsuario)
{
    // Old folders wrote everything readable by every account.
    const fs::path roam = raiz / "roam" / "Veltramond";
    for (const char* n : {"inst_key.bin", "matricula_zk.bin", "responsavel_cache.json", "vinculo.json"})
        vt_fund::escrever(roam / n, n);
    vt_fund::escrever(instalacao / "dados" / "senhas.json", "{}");
    vt_fund::escrever(instalacao / "dados" / "config.json", "{}");
    // Sets the modes explicitly so the result does not depend on the umask of the test run.
    // Folders keep their execute bit, which the walk needs to go on into them.
    for (const auto& e : fs::recursive_directory_iterator(raiz))
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
    base::_reiniciar_para_testes();
    const fs::path local = base::PASTA_LOCAL();
    // The checks below want 0700 on the local folder and 0755 on the installation folder, which
    // one shared folder could not satisfy.
    ASSERT_NE(local, base::PASTA_BASE());

    preparar();
    // symlink_status does not follow links, so a link left in place of a copy would show its own
    // mode and not its target's. The mask drops everything but the permission bits.
    const auto modo = [](const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::mask; };
    for (const char* n : {"inst_key.bin", "matricula_zk.bin", "responsavel_cache.json"}) {
        EXPECT_EQ(vt_fund::ler(local / n), n);
        // The source is 0644, so a copy that merely inherited its mode would fail here.
        EXPECT_EQ(modo(local / n), fs::perms(0600)) << n;
        EXPECT_EQ(modo(roam / n), fs::perms(0644)) << "the old copy is not touched: " << n;
    }
    EXPECT_EQ(modo(base::PASTA_DADOS() / "dados" / "senhas.json"), fs::perms(0600));
    // The control case: copied in the same run from the same folder, yet it keeps the source's
    // mode.
    EXPECT_EQ(modo(local / "vinculo.json"), fs::perms(0644)) << "only files that hold secrets";
    EXPECT_EQ(modo(base::PASTA_DADOS() / "dados" / "config.json"), fs::perms(0644));
    EXPECT_EQ(modo(local), fs::perms(0700));
    EXPECT_EQ(modo(base::PASTA_DADOS() / "dados"), fs::perms(0700));
    EXPECT_EQ(modo(base::PASTA_BASE()), fs::perms(0755)) << "the installation folder keeps its mode";
}

TEST_F(Migracao, FabricaSoPreencheOQueFalta)
{
    vt_fund::escrever(raiz / "fab" / "figuras" / "f1.png", "fabrica");
    vt_fund::escrever(raiz / "fab" / "figuras" / "f2.png", "fabrica");
    vt_fund::escrever(raiz / "fab" / "instrucoes" / "i.txt", "fabrica");
    base::_reiniciar_para_testes();
    const fs::path dados = base::PASTA_DADOS();
    vt_fund::escrever(dados / "figuras" / "f1.png", "do usuario");
    preparar();
    EXPECT_EQ(vt_fund::ler(dados / "figuras" / "f1.png"), "do usuario");
    EXPECT_EQ(vt_fund::ler(dados / "figuras" / "f2.png"), "fabrica");
    // The 2 are f2.png and i.txt; f1.png was already in the user's folder.
    EXPECT_NE(log().find("[MIGRACAO] 2 arquivo(s) de fabrica semeados de " + (raiz / "fab").string()),
              std::string::npos);
    // What is missing is judged by what is on disk at each run, not by a record of earlier copies,
    // so a deletion does not last.
    fs::remove(dados / "figuras" / "f2.png");
    preparar();  // a factory figure the user removed comes back
    EXPECT_TRUE(fs::exists(dados / "figuras" / "f2.png"));
}

// The return value is the number of files copied. The same path on both sides, an absent source
// and a folder standing at the destination each give 0 without throwing.
TEST_F(Migracao, CopiarSeAusenteCasosDeBorda)
{
    const fs::path d = raiz / "copias";
    vt_fund::escrever(d / "a.txt", "a");
    EXPECT_EQ(_copiar_se_ausente(d / "a.txt", d / "a.txt"), 0);
    EXPECT_EQ(_copiar_se_ausente(d / "nao", d / "b.txt"), 0);
    fs::create_directories(d / "pasta");
    EXPECT_EQ(_copiar_se_ausente(d / "a.txt", d / "pasta"), 0);  // a folder is in the way
    // The parent folder "novo" does not exist yet; the copy creates it and keeps the source's
    // modification time.
    EXPECT_EQ(_copiar_se_ausente(d / "a.txt", d / "novo" / "a.txt"), 1);
    EXPECT_EQ(fs::last_write_time(d / "a.txt"), fs::last_write_time(d / "novo" / "a.txt"));

    // A file that cannot be read ends the walk; what was copied stays.
    fs::create_directories(d / "arvore");
    // The link's target is not created, so opening it for the copy fails.
    fs::create_symlink(d / "sumiu", d / "arvore" / "quebrado");
    vt_fund::escrever(d / "arvore" / "ok.txt", "ok");
    // Directory order is unspecified: the walk may meet the link before or after ok.txt, so n may
    // be 0 or 1. The test therefore compares n with what is on disk instead of a fixed number.
    const int n = _copiar_se_ausente(d / "arvore", d / "destino");
    int presentes = 0;
    // If the walk fails at once the destination may not exist, and directory_iterator would throw
    // on it.
    if (fs::exists(d / "destino"))
        presentes = static_cast<int>(std::distance(fs::directory_iterator(d / "destino"), {}));
    EXPECT_EQ(n, presentes);
    // The message names the root of the tree being copied, not the entry that failed.
    EXPECT_NE(log().find("[MIGRACAO] falha copiando " + (d / "arvore").string() + " -> "), std::string::npos);
}
