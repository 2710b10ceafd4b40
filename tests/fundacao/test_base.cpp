// Folder detection, the start-up diary and the installation ini file.
#include "base/_base.h"
#include "base/io_atomico.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "auxiliar.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;
using namespace veltramond::base;

namespace {

// A made-up environment around a temporary installation folder.
struct Cenario {
    // Members are initialised in declaration order, and the three folders and the HOME entry below
    // are all derived from this path. It has to stay first, and `home` has to stay above `vars`.
    fs::path raiz = vt_teste::nova_pasta("base");
    fs::path instalacao = raiz / "instalacao";
    fs::path home = raiz / "home";
    fs::path fontes = raiz / "checkout";
    std::map<std::string, std::string> vars{{"HOME", home.string()}};
    bool build_dev = false;

    // Creates only the three folders that a scenario always has. Tests add the rest themselves (an
    // ini, a `.git`, a mounted image), so a folder missing from disk is part of what they check.
    Cenario()
    {
        fs::create_directories(instalacao);
        fs::create_directories(home);
        fs::create_directories(fontes);
    }
    // Builds a snapshot: `vars` and `build_dev` are copied when this is called, so a test must set
    // them first. Files are different, because a test can rewrite the ini and see the change in
    // its next `_detectar` call.
    Ambiente ambiente() const
    {
        Ambiente a;
        auto copia = vars;
        // The lambda owns its copy of the map, so the returned object can outlive the scenario's
        // `vars`. A name that is absent gives nullopt, while an empty value is passed on as an
        // empty string; telling the two apart or treating them alike is left to `_detectar`.
        a.env = [copia](const char* n) -> std::optional<std::string> {
            auto it = copia.find(n);
            if (it == copia.end()) return std::nullopt;
            return it->second;
        };
        a.executavel = instalacao / "Veltramond";
        a.build_desenvolvimento = build_dev;
        a.fontes = fontes;
        return a;
    }
    // A path that can never be created: its parent is a regular file.
    fs::path bloqueado() const
    {
        // Creating a folder below a regular file fails for any user, even root, whereas a folder
        // made read-only through its permissions would still let root write.
        vt_fund::escrever(raiz / "arquivo", "x");
        return raiz / "arquivo" / "sub";
    }
};

// Starting `rfind` at position 0 allows a match only at the very beginning, so the rest of the
// string isn't searched. An empty prefix matches everything.
bool comeca(const std::string& s, const std::string& prefixo) { return s.rfind(prefixo, 0) == 0; }

}  // namespace

TEST(Pastas, ProducaoSemLocalappdataUsaPastaNaHome)
{
    Cenario c;
    c.vars["LOCALAPPDATA"] = "";  // empty counts as unset
    const Pastas p = _detectar(c.ambiente());
    EXPECT_EQ(p.base, c.instalacao);
    EXPECT_EQ(p.app, c.instalacao);
    EXPECT_EQ(p.dados, c.home / "Veltramond");
    EXPECT_EQ(p.local, p.dados);  // one writable folder in production
    EXPECT_EQ(p.log, c.home / "Veltramond");
    EXPECT_FALSE(p.desenvolvimento);
    // Guards the indexing below: with fewer than five entries, `size() - 5` would wrap around to a
    // huge index.
    ASSERT_GE(p.diario.size(), 8u);
    EXPECT_EQ(p.diario[0], "gravavel SIM  " + (c.home / "Veltramond").string());
    EXPECT_EQ(p.diario[1], "nivel 2: padrao do sistema");
    EXPECT_EQ(p.diario.back(), "PASTA_LOG   = " + p.log.string());
    // Counted from the end because the closing entries have a fixed layout, while the number of
    // probe and level entries before them varies with the route taken.
    EXPECT_EQ(p.diario[p.diario.size() - 5], "compilado   = True");
    EXPECT_FALSE(fs::exists(p.dados / ".escrita"));
}

TEST(Pastas, AppImageEAppdir)
{
    Cenario c;
    c.vars["APPIMAGE"] = "/tmp/Veltramond.AppImage";
    c.vars["APPDIR"] = (c.raiz / "montado").string();
    fs::create_directories(c.raiz / "montado");
    c.build_dev = true;  // never development under an image
    // A development build plus a `.git` folder is enough for development mode elsewhere in these
    // tests, so the image variables alone must account for the false result below.
    fs::create_directories(c.fontes / ".git");
    const Pastas p = _detectar(c.ambiente());
    EXPECT_EQ(p.base, c.home / ".local" / "share" / "Veltramond");
    EXPECT_EQ(p.app, c.raiz / "montado");
    EXPECT_FALSE(p.desenvolvimento);
}

TEST(Pastas, IniComPastaGravavelVenceEIniBloqueadoCaiParaNivel2)
{
    Cenario c;
    vt_fund::escrever(c.instalacao / "veltramond.ini", "pasta_dados=" + (c.raiz / "ti").string() + "\n");
    Pastas p = _detectar(c.ambiente());
    EXPECT_EQ(p.dados, c.raiz / "ti");
    // When the ini asks for a folder the diary opens with the request, then the result of the
    // write probe, then the level chosen. That is why the level is at index 2 here but at index 1
    // when there is no ini.
    EXPECT_EQ(p.diario[0], "veltramond.ini pede: " + (c.raiz / "ti").string());
    EXPECT_EQ(p.diario[2], "nivel 1: pasta configurada pela TI");
    EXPECT_EQ(p.log, c.home / "Veltramond");  // the log stays on the machine

    const fs::path ruim = c.bloqueado();
    // `escrever` truncates, so this replaces the first ini rather than adding a second
    // `pasta_dados` line to it.
    vt_fund::escrever(c.instalacao / "veltramond.ini", "pasta_dados=" + ruim.string() + "\n");
    p = _detectar(c.ambiente());
    // Only the prefix is compared, since the text in the parentheses is the reason for the failure
    // and may vary between systems.
    EXPECT_TRUE(comeca(p.diario[1], "gravavel NAO  " + ruim.string() + "  ("));
    EXPECT_EQ(p.dados, c.home / "Veltramond");
}

TEST(Pastas, NadaGravavelCaiNaInstalacaoENotaNivel3)
{
    Cenario c;
    // Blocks the machine folder under the home, which serves both data and log. Both then have to
    // fall back to the installation folder, and each fallback must leave its own note.
    c.vars["HOME"] = c.bloqueado().string();
    const Pastas p = _detectar(c.ambiente());
    EXPECT_EQ(p.dados, c.instalacao);
    EXPECT_EQ(p.log, c.instalacao);  // machine folder cannot be created
    // The notes are searched for anywhere in the diary, so this test doesn't depend on their
    // position or on the wording of the reason.
    bool achou_nivel3 = false, achou_log = false;
    for (const auto& n : p.diario) {
        achou_nivel3 |= comeca(n, "nivel 3: FALLBACK para a pasta de instalacao");
        achou_log |= comeca(n, "log: ") && n.find(" indisponivel (") != std::string::npos;
    }
    EXPECT_TRUE(achou_nivel3);
    EXPECT_TRUE(achou_log);
}

// The start-up probes of the data folder leave nothing behind in a folder
// that refused them: a full disk at IT's folder and at the machine's keeps
// neither the probe file nor the folders the probe made.
TEST(Pastas, SondasRecusadasNaoDeixamNada)
{
    namespace io = veltramond::base::io_atomico;
    Cenario c;
    const fs::path ti = c.raiz / "ti" / "dados";
    vt_fund::escrever(c.instalacao / "veltramond.ini", "pasta_dados=" + ti.string() + "\n");
    const fs::path maquina = c.home / "Veltramond";
    fs::create_directories(maquina);  // there already: only its probe could be left
    // Both passes share one scenario, so the checks at the end of the first also establish the
    // state the second starts from: no `ti` folder and an empty probe slot in `maquina`.
    for (const int erro : {ENOSPC, EROFS}) {
        SCOPED_TRACE(erro);
        // The filter matches files directly inside the two refused folders. A probe in the
        // installation folder still succeeds, which is what makes it the expected result.
        io::_simular_falha(io::Falha{io::Etapa::escrita, 0, erro, [&](const fs::path& a) {
                                         return a.parent_path() == ti || a.parent_path() == maquina;
                                     }});
        const Pastas p = _detectar(c.ambiente());
        // Cleared straight after detection: the simulated failure is set outside this scope, and
        // its filter holds references to the local paths `ti` and `maquina`.
        io::_simular_falha(std::nullopt);
        EXPECT_EQ(p.dados, c.instalacao);
        // Looks one level above the configured folder, as `ti/dados` needed two new folders and
        // both must be gone. `maquina` existed beforehand, so it must survive.
        EXPECT_FALSE(fs::exists(c.raiz / "ti"));
        EXPECT_FALSE(fs::exists(maquina / io::NOME_SONDA));
        EXPECT_TRUE(fs::exists(maquina));
        EXPECT_FALSE(fs::exists(c.instalacao / io::NOME_SONDA));
    }
}

TEST(Pastas, DesenvolvimentoPedeBuildEPastaGit)
{
    struct Caso {
        bool build_dev;
        int git;  // 0 none, 1 folder, 2 file
        bool esperado;
    };
    // The first three rows each break one condition: wrong build, no `.git`, `.git` as a file.
    // Only the last meets both. Each row gets a new `Cenario`, so no `.git` carries over.
    for (const Caso k : {Caso{false, 1, false}, Caso{true, 0, false}, Caso{true, 2, false}, Caso{true, 1, true}}) {
        Cenario c;
        c.build_dev = k.build_dev;
        if (k.git == 1) fs::create_directories(c.fontes / ".git");
        if (k.git == 2) vt_fund::escrever(c.fontes / ".git", "gitdir: x");
        const Pastas p = _detectar(c.ambiente());
        EXPECT_EQ(p.desenvolvimento, k.esperado) << k.build_dev << " " << k.git;
        if (k.esperado) {
            EXPECT_EQ(p.diario[0], "desenvolvimento: dados ficam no repositorio");
            EXPECT_EQ(p.dados, p.base);
            EXPECT_EQ(p.local, c.home / "Veltramond");  // keys never inside the tree
            EXPECT_NE(p.local, p.dados);
        }
    }
}

TEST(Pastas, NormalizarResolveLigacoesEFicaComOCaminhoQuandoFalha)
{
    const fs::path raiz = vt_teste::nova_pasta("norm");
    fs::create_directories(raiz / "real");
    fs::create_directory_symlink(raiz / "real", raiz / "atalho");
    // `canonical` is applied to the expected side too, because the temporary folder may itself be
    // reached through a link.
    EXPECT_EQ(_normalizar(raiz / "atalho" / ".." / "atalho"), fs::canonical(raiz / "real"));
    // Joining with an empty name leaves a trailing separator, which must be dropped even though
    // the path doesn't exist and can't be resolved.
    EXPECT_EQ(_normalizar(raiz / "nao_existe" / ""), raiz / "nao_existe");
}

TEST(Diario, AcrescentaNoLogComUmCarimbo)
{
    const fs::path pasta = vt_teste::nova_pasta("diario") / "log";
    vt_fund::escrever(pasta / "veltramond.log", "antes\n");
    _gravar_diario(pasta, {"a", "b", "c"});
    const std::string s = vt_fund::ler(pasta / "veltramond.log");
    // One old line plus three new ones. Being an ASSERT, it also stops the test before `substr`
    // could throw on a file that is too short.
    ASSERT_EQ(vt_fund::contar_linhas(s), 4u);
    // The old content `antes\n` takes 6 bytes, so the first stamp starts at offset 6 and is 19
    // characters long. It is read back from the file because the time isn't known in advance; the
    // next check then demands the same stamp on all three lines.
    const std::string carimbo = s.substr(6, 19);
    EXPECT_EQ(s.substr(6 + 19), " [CAMINHOS] a\n" + carimbo + " [CAMINHOS] b\n" + carimbo + " [CAMINHOS] c\n");
    _gravar_diario(vt_teste::nova_pasta("diario") / "novo", {"x"});  // creates folder and file
}

// ---- ini ------------------------------------------------------------------

struct CasoIni {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* nome;
    std::string bytes;
    std::map<std::string, std::string> esperado;
};

class Ini : public ::testing::TestWithParam<CasoIni> {};

TEST_P(Ini, Le)
{
    const fs::path pasta = vt_teste::nova_pasta("ini");
    vt_fund::escrever(pasta / "veltramond.ini", GetParam().bytes);
    EXPECT_EQ(_ler_ini(pasta), GetParam().esperado);
}

// Widens each character with a zero byte, so it is right for ASCII only: `a` becomes 61 00 with
// `le` and 00 61 without. The result contains zero bytes and must be kept as a `std::string`,
// never passed on as a C string.
std::string utf16(const std::string& ascii, bool le, bool bom)
{
    std::string s;
    if (bom) s += le ? std::string("\xff\xfe", 2) : std::string("\xfe\xff", 2);
    for (char c : ascii) {
        if (le) {
            s.push_back(c);
            s.push_back('\0');
        } else {
            s.push_back('\0');
            s.push_back(c);
        }
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Ini,
    ::testing::Values(
        CasoIni{
            "bom_utf8", "\xef\xbb\xbfpasta_dados=/d\r\npasta_csv=/c\n", {{"pasta_dados", "/d"}, {"pasta_csv", "/c"}}},
        CasoIni{"utf16le",
                utf16("pasta_dados=/d\r\nsync_api=1\r\n", true, true),
                {{"pasta_dados", "/d"}, {"sync_api", "1"}}},
        CasoIni{
            "utf16be", utf16("pasta_dados=/d\nsync_api=1", false, true), {{"pasta_dados", "/d"}, {"sync_api", "1"}}},
        CasoIni{"maiusculas_e_brancos", "  PASTA_DADOS = D:\\Dados  \n", {{"pasta_dados", "D:\\Dados"}}},
        CasoIni{"sem_valor_e_sem_igual", "pasta_csv=\n[secao]\n=x\n", {}},
        CasoIni{"comentarios", "   # pasta_dados=/x\npasta_csv=/c # nota   \n", {{"pasta_csv", "/c # nota"}}},
        CasoIni{"ponto_e_virgula_e_igual", ";k=v\nsync_api=a=b\n", {{";k", "v"}, {"sync_api", "a=b"}}},
        CasoIni{"repetida", "pasta_csv=/1\npasta_csv=/2\n", {{"pasta_csv", "/2"}}},
        CasoIni{"bytes_invalidos",
                "pasta_csv=/a\xff\xfe"
                "b\n",
                {{"pasta_csv", "/ab"}}},
        CasoIni{"variaveis",
                "a=$VT_TESTE_INI/x\nb=${VT_TESTE_INI}y\nc=$VT_NAO_DEFINIDA/z\n",
                {{"a", "/raiz/x"}, {"b", "/raizy"}, {"c", "$VT_NAO_DEFINIDA/z"}}}),
    [](const auto& info) { return std::string(info.param.nome); });

// The variable the table expands must exist before any case runs.
[[maybe_unused]] static const bool g_var_ini = (::setenv("VT_TESTE_INI", "/raiz", 1), true);

TEST(IniNotas, PastaConfiguradaAnotaSoQuandoHaChaves)
{
    const fs::path pasta = vt_teste::nova_pasta("ininota");
    // Shared by the three calls below and never cleared, so the final size of 1 also confirms that
    // the earlier calls added nothing.
    std::vector<std::string> d;
    EXPECT_EQ(_pasta_configurada(pasta, &d), "");
    EXPECT_TRUE(d.empty());  // no file
    vt_fund::escrever(pasta / "veltramond.ini", "# so comentario\n");
    EXPECT_EQ(_pasta_configurada(pasta, &d), "");
    EXPECT_TRUE(d.empty());
    vt_fund::escrever(pasta / "veltramond.ini", "pasta_csv=/c\n");
    EXPECT_EQ(_pasta_configurada(pasta, &d), "");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], "veltramond.ini encontrado, sem 'pasta_dados' utilizavel");
    // UTF-16 without a mark reads as UTF-8: no key matches.
    vt_fund::escrever(pasta / "veltramond.ini", utf16("pasta_dados=/d\n", true, false));
    // Every letter is followed by a zero byte here, so the key that is read can't equal the plain
    // name.
    EXPECT_EQ(_ler_ini(pasta).count("pasta_dados"), 0u);
    // The file has to go first, since a folder can't be created under a name already taken by a
    // file.
    fs::remove(pasta / "veltramond.ini");
    fs::create_directory(pasta / "veltramond.ini");  // a folder is not the file
    EXPECT_TRUE(_ler_ini(pasta).empty());
}

TEST(IniPublico, ValorEIniNaPastaDeInstalacao)
{
    // Under an application image the installation folder is in the
    // (temporary) home, where this test may write.
    vt_fund::Env imagem("APPIMAGE", "/x.AppImage");
    EXPECT_FALSE(tem_ini());
    EXPECT_EQ(valor_ini("pasta_csv"), "");
    vt_fund::escrever(PASTA_BASE() / "veltramond.ini", "Pasta_CSV = /resultados\n");
    EXPECT_TRUE(tem_ini());
    EXPECT_EQ(valor_ini("  PASTA_csv "), "/resultados");
    // The two-argument form returns an optional, so a missing key gives nullopt, where the
    // one-argument form gives an empty string.
    EXPECT_EQ(valor_ini("", "pasta_csv"), std::optional<std::string>("/resultados"));
    EXPECT_EQ(valor_ini("", "sync_api"), std::nullopt);
    // Must run while `imagem` is alive: its destructor recomputes the folders, and `PASTA_BASE()`
    // could then name another place, leaving this ini in the home that the test process shares.
    fs::remove(PASTA_BASE() / "veltramond.ini");
}

TEST(Constantes, PastasDoProcessoDeTeste)
{
    // Recomputes the folders so that the result doesn't depend on which tests ran earlier in this
    // process.
    _reiniciar_para_testes();
    EXPECT_EQ(PASTA_APP(), fs::canonical(vt_teste::pasta_bin()));
    EXPECT_EQ(PASTA_DADOS(), fs::canonical(vt_teste::home_temporaria() / "localappdata") / "Veltramond");
    EXPECT_EQ(PASTA_LOCAL(), PASTA_DADOS());
    EXPECT_FALSE(EM_DESENVOLVIMENTO());
    EXPECT_TRUE(fs::exists(PASTA_LOG() / "veltramond.log"));  // the diary was written
    EXPECT_NE(vt_fund::ler(PASTA_LOG() / "veltramond.log").find("[CAMINHOS] PASTA_DADOS = "), std::string::npos);
}
