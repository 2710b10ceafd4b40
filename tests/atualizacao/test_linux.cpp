// The Linux image swap: what is logged, when the script is written and
// started, and what the script does (run here with a stand-in `sleep`).
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "apoio.h"
#include "suporte/pasta_temporaria.h"
#include "telas/i18n.h"

namespace ins = veltramond::atualizacao::instalador;
using veltramond::telas::i18n::t;
using namespace vt_atu;

namespace {

std::string imagem(const std::string& marca)
{
    std::string s = std::string("\x7f" "ELF") + std::string(4, '\1') + "AI" + std::string(1, '\2');
    return s + std::string(5, '\0') + marca;
}

class TrocaLinux : public ::testing::Test {
protected:
    TrocaLinux()
    {
        ins::_definir_pasta_temp_para_testes(temp);
        ins::Plataforma p;
        p.iniciar_bash = [this](const std::string& script) -> long long {
            if (falhar_bash) throw std::runtime_error("sem bash");
            scripts.push_back(script);
            return 4242;
        };
        ins::_definir_plataforma_para_testes(p);
        ::unsetenv("APPIMAGE");
    }
    ~TrocaLinux() override
    {
        ins::_definir_pasta_temp_para_testes({});
        ins::_definir_plataforma_para_testes({});
        ::unsetenv("APPIMAGE");
    }
    struct Saida {
        bool ok;
        std::vector<std::string> erros, infos;
    };
    Saida aplicar(const fs::path& novo, bool com_callbacks = true)
    {
        Saida s{};
        if (com_callbacks)
            s.ok = ins::aplicar_linux(
                novo.string(), [&](const std::string& e) { s.erros.push_back(e); },
                [&](const std::string& i) { s.infos.push_back(i); });
        else
            s.ok = ins::aplicar_linux(novo.string());
        return s;
    }
    // The swap log without the time stamps.
    std::vector<std::string> log()
    {
        std::vector<std::string> r;
        std::istringstream in(ler(temp / "veltramond_update.log"));
        for (std::string l; std::getline(in, l);) r.push_back(l.substr(l.find("] ") + 2));
        return r;
    }
    // Runs the written script as the system would, with `sleep` as a no-op.
    void rodar_script()
    {
        const fs::path bin = pasta / "bin";
        escrever(bin / "sleep", "#!/bin/sh\nexit 0\n");
        fs::permissions(bin / "sleep", fs::perms::owner_all);
        // Bounded: a script that waits for something that never comes fails the test.
        const std::string cmd = "timeout 60 env PATH='" + bin.string() + "':\"$PATH\" bash '" + scripts.at(0) +
                                "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    fs::path pasta = vt_teste::nova_pasta("linux");
    fs::path temp = pasta / "tmp";
    std::vector<std::string> scripts;
    bool falhar_bash = false;
    bool criado = fs::create_directories(temp);
};

TEST_F(TrocaLinux, SemAppImageMostraAInstrucaoManual)
{
    const fs::path novo = pasta / "novo.AppImage";
    escrever(novo, imagem("novo"));
    for (const char* valor : {static_cast<const char*>(nullptr), "", "/nao/existe.AppImage"}) {
        if (valor)
            ::setenv("APPIMAGE", valor, 1);
        else
            ::unsetenv("APPIMAGE");
        const auto s = aplicar(novo);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.erros.empty());
        ASSERT_EQ(s.infos.size(), 1u);
        EXPECT_EQ(s.infos[0], t("atualizacao.linux_manual", {{"caminho", novo.string()},
                                                             {"log", (temp / "veltramond_update.log").string()}}));
    }
    EXPECT_FALSE(aplicar(novo, false).ok);
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 1) << "only the log";
    EXPECT_EQ(fs::status(novo).permissions() & fs::perms::owner_exec, fs::perms::none);
    const auto l = log();
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(l[0], "=== Iniciando update Linux ===");
    EXPECT_EQ(l[1], "new_appimage = " + novo.string());
    EXPECT_EQ(l[2], "exists       = True");
    EXPECT_EQ(l[3], "size         = " + std::to_string(imagem("novo").size()) + " bytes");
    EXPECT_EQ(l[4], "APPIMAGE env = ''");
    EXPECT_EQ(l[5], "current exists = N/A");
    EXPECT_EQ(l[6], "AVISO: APPIMAGE n\u00e3o definido ou n\u00e3o existe \u2014 exibindo instru\u00e7\u00e3o manual");
}

TEST_F(TrocaLinux, TrocaComCaminhosDificeis)
{
    const fs::path dificil = pasta / "a b \"c\" $HOME `x` \\d";
    const fs::path atual = dificil / "Veltramond.AppImage";
    const fs::path novo = dificil / "novo $(id).AppImage";
    escrever(atual, "#!/bin/sh\nexit 0\n");
    escrever(novo, imagem("novo"));
    ::setenv("APPIMAGE", atual.c_str(), 1);

    const auto s = aplicar(novo);
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(s.erros.empty());
    EXPECT_EQ(s.infos, std::vector<std::string>{t("atualizacao.linux_em_andamento",
                                                  {{"log", (temp / "veltramond_update.log").string()}})});
    const fs::path script = temp / "veltramond_update.sh";
    ASSERT_EQ(scripts, std::vector<std::string>{script.string()});
    EXPECT_EQ(fs::status(script).permissions(), static_cast<fs::perms>(0755));
    EXPECT_NE(fs::status(novo).permissions() & fs::perms::others_exec, fs::perms::none);
    const std::string texto = ler(script);
    EXPECT_EQ(texto.rfind("#!/bin/bash\nLOG=\"", 0), 0u);
    EXPECT_NE(texto.find("\nsleep 3\n"), std::string::npos);
    EXPECT_EQ(texto.back(), '\n');
    auto l = log();
    EXPECT_EQ(l[6], "chmod no novo AppImage: OK");
    EXPECT_EQ(l[7], "Script criado: " + script.string());
    EXPECT_EQ(l[8], "bash lan\u00e7ado (PID=4242) \u2014 encerrando app");

    rodar_script();
    EXPECT_EQ(ler(atual), imagem("novo"));
    EXPECT_FALSE(fs::exists(novo));
    EXPECT_NE(fs::status(atual).permissions() & fs::perms::owner_exec, fs::perms::none);
    l = log();
    const std::vector<std::string> fim(l.end() - 6, l.end());
    EXPECT_EQ(fim[0], "Script iniciado");
    EXPECT_EQ(fim[1], "Aguardou 3s, iniciando substitui\u00e7\u00e3o");
    EXPECT_EQ(fim[2], "mv OK");
    EXPECT_EQ(fim[3], "chmod OK");
    EXPECT_EQ(fim[4], "Relan\u00e7ando app...");
    EXPECT_EQ(fim[5].rfind("Lan\u00e7amento enviado (PID=", 0), 0u);
}

TEST_F(TrocaLinux, ImagemNovaAusenteMantemOProgramaAtual)
{
    const fs::path atual = pasta / "Veltramond.AppImage";
    escrever(atual, "#!/bin/sh\nexit 0\n");
    ::setenv("APPIMAGE", atual.c_str(), 1);
    const auto s = aplicar(pasta / "sumiu.AppImage", false);
    EXPECT_TRUE(s.ok);
    auto l = log();
    EXPECT_EQ(l[2], "exists       = False");
    EXPECT_EQ(l[3], "size         = N/A bytes");
    EXPECT_EQ(l[6].rfind("ERRO chmod: ", 0), 0u);
    rodar_script();
    EXPECT_EQ(ler(atual), "#!/bin/sh\nexit 0\n");
    EXPECT_FALSE(fs::exists(pasta / "Veltramond.AppImage.novo"));
    l = log();
    EXPECT_NE(std::find(l.begin(), l.end(), "ERRO mv"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "chmod OK"), l.end());
}

TEST_F(TrocaLinux, FalhasAntesDeIniciar)
{
    const fs::path atual = pasta / "Veltramond.AppImage";
    escrever(atual, "programa");
    ::setenv("APPIMAGE", atual.c_str(), 1);
    const fs::path novo = pasta / "novo.AppImage";
    const std::string log_txt = (temp / "veltramond_update.log").string();

    // Not an application image: nothing changes.
    escrever(novo, "<html>erro do servidor</html>");
    auto s = aplicar(novo);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.erros, std::vector<std::string>{t("atualizacao.linux_imagem_invalida",
                                                  {{"caminho", novo.string()}, {"log", log_txt}})});
    EXPECT_FALSE(fs::exists(temp / "veltramond_update.sh"));

    // The shell cannot be started.
    escrever(novo, imagem("novo"));
    falhar_bash = true;
    s = aplicar(novo);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.erros, std::vector<std::string>{t("atualizacao.linux_erro_exec", {{"erro", "sem bash"}, {"log", log_txt}})});
    EXPECT_EQ(log().back(), "ERRO ao lan\u00e7ar bash: sem bash");

    // The temporary folder cannot be written.
    falhar_bash = false;
    const fs::path bloqueada = pasta / "arquivo";
    escrever(bloqueada, "x");
    ins::_definir_pasta_temp_para_testes(bloqueada);
    s = aplicar(novo);
    EXPECT_FALSE(s.ok);
    ASSERT_EQ(s.erros.size(), 1u);
    EXPECT_EQ(s.erros[0].rfind(t("atualizacao.linux_erro_script", {{"erro", ""}, {"log", ""}}).substr(0, 20), 0), 0u);
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(ler(atual), "programa");
}

TEST_F(TrocaLinux, UmLinkNoLugarDoScriptEDoLogNaoESeguido)
{
    const fs::path atual = pasta / "Veltramond.AppImage";
    escrever(atual, "programa");
    ::setenv("APPIMAGE", atual.c_str(), 1);
    const fs::path alheio = pasta / "alheio.txt";
    escrever(alheio, "intocado");
    fs::create_symlink(alheio, temp / "veltramond_update.sh");
    escrever(pasta / "novo.AppImage", imagem("n"));
    EXPECT_TRUE(aplicar(pasta / "novo.AppImage").ok);
    EXPECT_EQ(ler(alheio), "intocado");
    EXPECT_FALSE(fs::is_symlink(temp / "veltramond_update.sh"));

    fs::remove(temp / "veltramond_update.log");
    fs::create_symlink(alheio, temp / "veltramond_update.log");
    aplicar(pasta / "novo.AppImage");
    EXPECT_EQ(ler(alheio), "intocado");
}

}  // namespace
