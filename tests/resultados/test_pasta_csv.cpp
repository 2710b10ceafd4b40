// The results folder's cascade, the stored choice and the first-run rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <filesystem>
#include <set>

#include "base/_base.h"
#include "base/config_store.h"
#include "base/io_atomico.h"
#include "dados/csv_recuperacao.h"
#include "dados/pasta_csv.h"
#include "suporte/somente_leitura.h"
#include "resultados/auxiliar.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;
namespace pc = veltramond::dados::pasta_csv;
using veltramond::base::texto_caminho;

namespace {

// The ini file lives beside the program; with APPIMAGE set that place is a
// folder of the temporary home, so each test can write its own ini.
class PastaCsv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("APPIMAGE", "/tmp/Veltramond.AppImage", 1);
        veltramond::base::_reiniciar_para_testes();
        pc::_reiniciar_para_testes();
        std::error_code ec;
        fs::remove(ini(), ec);
        veltramond::base::config_store::atualizar({{"pasta_csv", ""}});
        programdata_ = vt_teste::nova_pasta("programdata");
        env_pd_.emplace("PROGRAMDATA", texto_caminho(programdata_));
        antes_ = conteudo();
    }
    void TearDown() override
    {
        // The home and the data folder are the whole binary's: what the
        // cascade made there (a results folder, a probed choice) would
        // answer the next test's cascade.
        std::error_code ec;
        for (const fs::path& p : conteudo())
            if (!antes_.count(p) && antes_.count(p.parent_path())) fs::remove_all(p, ec);
        fs::remove(ini(), ec);
        env_pd_.reset();
        ::unsetenv("APPIMAGE");
        veltramond::base::_reiniciar_para_testes();
        pc::_reiniciar_para_testes();
    }
    static fs::path ini() { return veltramond::base::PASTA_BASE() / "veltramond.ini"; }
    static void escrever_ini(const std::string& texto) { vt_res::escrever(ini(), texto); }
    // A folder that refuses writes even to root: its "parent" is a file.
    static std::string recusa()
    {
        const fs::path f = vt_teste::nova_pasta("bloqueio") / "arquivo";
        vt_res::escrever(f, "x");
        return texto_caminho(f / "sub");
    }

    // Every path under the home and the data folder, the folders themselves included.
    static std::set<fs::path> conteudo()
    {
        std::set<fs::path> r;
        for (const fs::path& raiz : {fs::path(std::getenv("HOME")), veltramond::base::PASTA_DADOS()}) {
            r.insert(raiz);
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(raiz, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                r.insert(it->path());
        }
        return r;
    }

    fs::path programdata_;
    std::optional<vt_res::Env> env_pd_;
    std::set<fs::path> antes_;
};

TEST_F(PastaCsv, SemIniNemEscolhaUsaDocumentosEPerguntaNaPrimeiraVez)
{
    EXPECT_EQ(pc::resolver(), pc::_normalizar(pc::documentos() + "/Resultados_Veltramond"));
    EXPECT_EQ(pc::origem(), "padrao");
    EXPECT_FALSE(pc::travada());
    EXPECT_TRUE(pc::precisa_perguntar());
    EXPECT_TRUE(fs::is_directory(pc::resolver()));
    EXPECT_NE(vt_res::log_atual().find("pasta efetiva = " + pc::resolver() + "  (origem: padrao)"), std::string::npos);
}

TEST_F(PastaCsv, IniVazioEscolheProgramDataForaDoPerfil)
{
    escrever_ini("");
    const std::string esperado = texto_caminho(programdata_ / "Veltramond" / "Resultados");
    EXPECT_EQ(pc::resolver(), esperado);
    EXPECT_EQ(pc::origem(), "programdata");
    EXPECT_FALSE(pc::precisa_perguntar());
    EXPECT_NE(vt_res::log_atual().find("padrao institucional: " + esperado + " (via programdata)"), std::string::npos);
}

TEST_F(PastaCsv, PastaDadosDoIniVemAntesDoProgramDataSalvoDentroDeUmPerfil)
{
    const fs::path dados = vt_teste::nova_pasta("ti");
    escrever_ini("pasta_dados=" + texto_caminho(dados) + "\n");
    EXPECT_EQ(pc::resolver(), texto_caminho(dados / "Resultados"));
    EXPECT_EQ(pc::origem(), "ini_dados");

    // The same kind of folder inside a user profile is skipped.
    pc::_reiniciar_para_testes();
    const fs::path perfil = vt_teste::nova_pasta("raiz") / "Users" / "lab";
    fs::create_directories(perfil);
    escrever_ini("pasta_dados=" + texto_caminho(perfil) + "\n");
    EXPECT_EQ(pc::origem(), "programdata");
}

TEST_F(PastaCsv, PastaCsvDoIniTravaMesmoDentroDeUmPerfil)
{
    const fs::path p = vt_teste::nova_pasta("raiz") / "Users" / "lab" / "R";
    escrever_ini("pasta_csv=" + texto_caminho(p) + "\n");
    EXPECT_EQ(pc::resolver(), texto_caminho(p));
    EXPECT_EQ(pc::origem(), "ini");
    EXPECT_TRUE(pc::travada());
}

TEST_F(PastaCsv, PastaDoIniQueRecusaEscritaEIgnoradaComUmaLinhaDeLog)
{
    const std::string ruim = recusa();
    escrever_ini("pasta_csv=" + ruim + "\n");
    EXPECT_EQ(pc::origem(), "programdata");
    EXPECT_FALSE(pc::travada());
    EXPECT_NE(vt_res::log_atual().find("veltramond.ini pede '" + ruim + "', que RECUSOU escrita — ignorado"),
              std::string::npos);
}

TEST_F(PastaCsv, EscolhaGuardadaExpandeVariaveisERecusaCaiParaOPadrao)
{
    veltramond::base::config_store::atualizar({{"pasta_csv", "$HOME/Escolhida"}});
    EXPECT_EQ(pc::resolver(), pc::_normalizar(std::string(std::getenv("HOME")) + "/Escolhida"));
    EXPECT_EQ(pc::origem(), "config");
    EXPECT_FALSE(pc::precisa_perguntar());  // a choice counts also without an ini

    pc::_reiniciar_para_testes();
    const std::string ruim = recusa();
    veltramond::base::config_store::atualizar({{"pasta_csv", ruim}});
    EXPECT_EQ(pc::origem(), "padrao");
    EXPECT_NE(vt_res::log_atual().find("config.json pede '" + ruim + "', que RECUSOU escrita"), std::string::npos);
}

TEST_F(PastaCsv, CascataQueFalhaInteiraEntregaOPadraoSemSonda)
{
    // Every level refuses, and even the last fallback cannot be created.
    escrever_ini("");
    env_pd_.emplace("PROGRAMDATA", recusa());
    vt_res::escrever(veltramond::base::PASTA_DADOS() / "Resultados", "arquivo no lugar da pasta");
    vt_res::escrever(fs::path(pc::documentos()) / "Resultados_Veltramond", "idem");

    EXPECT_EQ(pc::origem(), "padrao");
    EXPECT_EQ(pc::resolver(), pc::_normalizar(pc::_padrao_domestico()));
    const std::string log = vt_res::log_atual();
    EXPECT_NE(log.find("NENHUM candidato institucional aceitou escrita"), std::string::npos);
    EXPECT_NE(log.find("falha ao resolver ("), std::string::npos);
    std::error_code ec;
    fs::remove(veltramond::base::PASTA_DADOS() / "Resultados", ec);
    fs::remove(fs::path(pc::documentos()) / "Resultados_Veltramond", ec);
}

TEST_F(PastaCsv, DefinirGuardaAFormaQueSegueOPerfilEPassaAValerNaHora)
{
    const std::string home = pc::_normalizar(std::getenv("HOME"));
    struct Caso {
        std::string pasta, guardado;
    } casos[] = {
        {home + "/Documents/R", "$HOME/Documents/R"},
        {home, "$HOME"},
        {home + "2/R", home + "2/R"},
        {"/opt/R", "/opt/R"},
    };
    for (const auto& c : casos) EXPECT_EQ(pc::_forma_guardada(c.pasta), c.guardado) << c.pasta;

    const fs::path escolhida = fs::path(home) / "Documents" / "R";
    ASSERT_TRUE(pc::definir(texto_caminho(escolhida) + "/"));
    EXPECT_EQ(veltramond::base::config_store::obter("pasta_csv"), "$HOME/Documents/R");
    EXPECT_EQ(pc::resolver(), texto_caminho(escolhida));
    EXPECT_EQ(pc::origem(), "config");
    EXPECT_FALSE(pc::travada());
}

TEST_F(PastaCsv, DefinirUmaPastaQueRecusaEscritaNaoMudaNada)
{
    const std::string antes = pc::resolver();
    EXPECT_FALSE(pc::definir(recusa()));
    EXPECT_FALSE(pc::definir(""));
    EXPECT_EQ(pc::resolver(), antes);
    EXPECT_EQ(veltramond::base::config_store::obter("pasta_csv"), "");
}

TEST_F(PastaCsv, DefinirInformaQuandoAEscolhaNaoPodeSerGuardada)
{
    // config.json's folder replaced by a file: the store cannot write.
    const fs::path cfg_dir = veltramond::base::config_store::caminho_config().parent_path();
    const fs::path reserva = fs::path(cfg_dir).concat(".reserva");
    fs::rename(cfg_dir, reserva);
    vt_res::escrever(cfg_dir, "bloqueio");
    const bool ok = pc::definir(texto_caminho(vt_teste::nova_pasta("escolha")));
    fs::remove(cfg_dir);
    fs::rename(reserva, cfg_dir);
    EXPECT_FALSE(ok);
    EXPECT_EQ(pc::origem(), "padrao");
}

TEST(PastaCsvRegras, TesteDePerfilEDeEscrita)
{
    struct Caso {
        const char* caminho;
        bool volatil;
    } casos[] = {{"", false},
                 {"C:\\Users", false},
                 {"D:\\Users\\lab", true},
                 {"d:/USERS/x", true},
                 {"C:\\ProgramData\\Veltramond", false},
                 {"/home/ana/dados", true},
                 {"/srv/dados", false}};
    for (const auto& c : casos) EXPECT_EQ(pc::_volatil(c.caminho), c.volatil) << c.caminho;

    // Whatever this machine has mounted: existing folders, in order.
    const auto drives = pc::drives_removiveis();
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    for (const auto& d : drives) EXPECT_TRUE(fs::is_directory(d)) << d;

    EXPECT_FALSE(pc::_gravavel(""));
    const fs::path p = vt_teste::nova_pasta("sonda") / "nova" / "funda";
    EXPECT_TRUE(pc::_gravavel(texto_caminho(p)));
    EXPECT_FALSE(fs::exists(p / ".escrita"));
}

// The folder asked for refuses at the run's first look (full, read-only,
// gone): the results go to the next folder of the cascade, the refusal is
// kept for the staff (which folder, why), the refusing folder keeps
// nothing (no probe file, not even a folder the probe made), and a folder
// the person then chooses clears it.
TEST_F(PastaCsv, PastaPedidaQueRecusaFicaDitaENadaDeixaNela)
{
    namespace io = veltramond::base::io_atomico;
    const fs::path raiz = vt_teste::nova_pasta("pedida");
    struct Caso {
        const char* nome;
        std::function<std::optional<vt_teste::SomenteLeitura>(const fs::path&)> preparar;
        const char* motivo;
        bool existia;
    };
    const Caso casos[] = {
        {"full",
         [](const fs::path& p) {
             fs::create_directories(p);
             io::_simular_falha(
                 io::Falha{io::Etapa::escrita, 0, ENOSPC, [p](const fs::path& a) { return a.parent_path() == p; }});
             return std::optional<vt_teste::SomenteLeitura>();
         },
         "execucao.motivo_disco_cheio", true},
        {"full, folder still to make",
         [](const fs::path& p) {
             io::_simular_falha(
                 io::Falha{io::Etapa::escrita, 0, ENOSPC, [p](const fs::path& a) { return a.parent_path() == p; }});
             return std::optional<vt_teste::SomenteLeitura>();
         },
         "execucao.motivo_disco_cheio", false},
        {"read-only",
         [](const fs::path& p) {
             fs::create_directories(p);
             return std::optional<vt_teste::SomenteLeitura>(std::in_place, p);
         },
         "execucao.motivo_somente_leitura", true},
        {"gone",
         [](const fs::path& p) {
             vt_res::escrever(p.parent_path(), "not a folder");
             return std::optional<vt_teste::SomenteLeitura>();
         },
         "execucao.motivo_pasta_ausente", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pc::_reiniciar_para_testes();
        const fs::path pedida = raiz / c.nome / "Resultados";
        veltramond::base::config_store::atualizar({{"pasta_csv", texto_caminho(pedida)}});
        {
            auto guarda = c.preparar(pedida);
            EXPECT_EQ(pc::origem(), "padrao");
            io::_simular_falha(std::nullopt);
        }
        const auto recusas = pc::recusadas();
        ASSERT_FALSE(recusas.empty());
        const auto recusa = recusas.begin();
        EXPECT_EQ(fs::path(recusa->pasta), pedida);
        EXPECT_EQ(veltramond::dados::csv_recuperacao::motivo(recusa->erro), c.motivo);
        // A folder that was there is left empty; one the probe made is gone again.
        if (c.existia) {
            EXPECT_TRUE(fs::is_directory(pedida) && fs::is_empty(pedida));
        } else {
            EXPECT_FALSE(fs::exists(pedida));
        }
    }
    // A choice that works clears the refusal.
    EXPECT_TRUE(pc::definir(texto_caminho(vt_teste::nova_pasta("nova"))));
    EXPECT_TRUE(pc::recusadas().empty());
    // The folder asked for is the one in use: nothing to tell.
    pc::_reiniciar_para_testes();
    EXPECT_TRUE(pc::recusadas().empty());
}

// Folders asked for that refuse, over the layouts a machine has: each is
// kept once, however the choice names it. The first start's Confirm stores
// the default folder itself as the choice, so the cascade asks for it twice;
// a link to it, or its path with a trailing separator, is the same folder.
// The folder then used in its place is never among them.
TEST_F(PastaCsv, CadaPastaPedidaQueRecusaEGuardadaUmaVez)
{
    const std::string padrao = pc::_padrao_domestico();
    const fs::path raiz = vt_teste::nova_pasta("layouts");
    const std::string outra = recusa();
    struct Caso {
        const char* nome;
        std::string escolha;  // config.json's pasta_csv
        bool padrao_recusa;
        std::vector<std::string> esperadas;  // by the file system's path
    };
    const Caso casos[] = {
        {"choice is the default", padrao, true, {padrao}},
        {"choice is another folder, the default refuses too", outra, true, {outra, padrao}},
        {"choice is another folder, the default takes it", outra, false, {outra}},
        {"no choice", "", true, {padrao}},
        {"choice is a link to the default", texto_caminho(raiz / "atalho"), true, {padrao}},
        {"choice is the default with a trailing separator", padrao + "/", true, {padrao}},
    };
    std::error_code ec;
    fs::create_symlink(padrao, raiz / "atalho", ec);
    ASSERT_FALSE(ec) << ec.message();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pc::_reiniciar_para_testes();
        fs::remove_all(padrao, ec);
        // Something that is not a folder where the default should be: it refuses even root.
        if (c.padrao_recusa) vt_res::escrever(padrao, "not a folder");
        veltramond::base::config_store::atualizar({{"pasta_csv", c.escolha}});
        const std::string em_uso = pc::resolver();
        const auto recusas = pc::recusadas();
        std::vector<std::string> vistas;
        for (const auto& r : recusas) {
            const fs::path real = fs::weakly_canonical(r.pasta, ec);
            vistas.push_back(texto_caminho(real));
            EXPECT_FALSE(pc::mesma_pasta(r.pasta, em_uso)) << r.pasta << " is the folder in use";
        }
        std::vector<std::string> esperadas;
        for (const auto& e : c.esperadas) esperadas.push_back(texto_caminho(fs::weakly_canonical(e, ec)));
        EXPECT_EQ(vistas, esperadas);
        fs::remove_all(padrao, ec);
    }
}

// The comparison behind it, by itself: links, "." and "..", a trailing
// separator, a folder not made yet; different folders stay different.
TEST_F(PastaCsv, MesmaPastaPeloCaminhoReal)
{
    const fs::path raiz = vt_teste::nova_pasta("mesma");
    fs::create_directories(raiz / "real");
    std::error_code ec;
    fs::create_symlink(raiz / "real", raiz / "atalho", ec);
    ASSERT_FALSE(ec);
    const std::string r = texto_caminho(raiz / "real");
    struct Caso {
        std::string a, b;
        bool mesma;
    } casos[] = {
        {r, r, true},
        {r, r + "/", true},
        {r, texto_caminho(raiz / "atalho"), true},
        {r, texto_caminho(raiz / "atalho") + "/", true},
        {r, texto_caminho(raiz / "x" / ".." / "real"), true},
        {texto_caminho(raiz / "ainda_nao" / "sub"), texto_caminho(raiz / "ainda_nao" / "sub") + "/", true},
        {texto_caminho(raiz / "atalho" / "nova"), texto_caminho(raiz / "real" / "nova"), true},
        {r, texto_caminho(raiz / "outra"), false},
        {r, texto_caminho(raiz / "real" / "sub"), false},
        {r, "", false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(pc::mesma_pasta(c.a, c.b), c.mesma) << c.a << " / " << c.b;
        EXPECT_EQ(pc::mesma_pasta(c.b, c.a), c.mesma) << c.b << " / " << c.a;
    }
}

}  // namespace
