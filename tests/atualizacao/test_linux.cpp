// The Linux image swap: what is logged, where the script and its log go,
// and what the script does when run (with real stand-in images).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "apoio.h"
#include "atualizacao/assinatura_imagem.h"
#include "suporte/chave_ed25519.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "base/i18n.h"

namespace ins = veltramond::atualizacao::instalador;
using veltramond::base::i18n::t;
using namespace vt_atu;

namespace {

// Marked as an application image (ELF, "AI\2" at offset 8) but not runnable.
std::string imagem(const std::string& marca)
{
    std::string s = std::string(
                        "\x7f"
                        "ELF") +
                    std::string(4, '\1') + "AI" + std::string(1, '\2');
    return s + std::string(5, '\0') + marca;
}

// A runnable image: a system program ending with `true` or `false`, marked
// as an application image (the marker bytes are padding to the loader).
std::string imagem_executavel(bool termina_bem)
{
    std::string s = ler(termina_bem ? "/usr/bin/true" : "/usr/bin/false");
    s[8] = 'A';
    s[9] = 'I';
    s[10] = 2;
    return s;
}

// A process id that no longer runs.
long long pid_encerrado()
{
    const pid_t p = ::fork();
    if (p == 0) ::_exit(0);
    ::waitpid(p, nullptr, 0);
    return p;
}

class TrocaLinux : public ::testing::Test {
protected:
    TrocaLinux()
    {
        ins::_definir_pasta_temp_para_testes(temp);
        ins::Plataforma p;
        p.iniciar_bash = [this](const std::string& script, const std::vector<std::string>& args) -> long long {
            if (falhar_bash) throw std::system_error(ENOENT, std::generic_category(), "posix_spawnp");
            scripts.push_back(script);
            argumentos = args;
            return 4242;
        };
        ins::_definir_plataforma_para_testes(p);
        ins::_definir_chave_publica_para_testes(chave.publica_base64());
        ::unsetenv("APPIMAGE");
    }
    ~TrocaLinux() override
    {
        ins::_definir_chave_publica_para_testes({});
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
    // A new image with the publisher's signature beside it.
    void escrever_assinada(const fs::path& p, const std::string& conteudo)
    {
        escrever(p, conteudo);
        escrever(fs::path(p).concat(".sig"), chave.assinar(conteudo));
    }
    // The folders the swaps made under the temporary folder.
    std::vector<fs::path> privadas()
    {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(temp))
            if (e.path().filename().string().rfind("veltramond_update.", 0) == 0 && e.is_directory())
                r.push_back(e.path());
        return r;
    }
    fs::path log_path()
    {
        const auto p = privadas();
        EXPECT_EQ(p.size(), 1u);
        return p.empty() ? fs::path() : p[0] / "veltramond_update.log";
    }
    // The swap log without the time stamps.
    std::vector<std::string> log()
    {
        std::vector<std::string> r;
        std::istringstream in(ler(log_path()));
        for (std::string l; std::getline(in, l);) r.push_back(l.substr(l.find("] ") + 2));
        return r;
    }
    // Runs the written script as the system would, watching process `pid`.
    int rodar_script(long long pid)
    {
        // Bounded: a script that waits for something that never comes fails the test.
        std::string cmd = "timeout 60 bash '" + scripts.at(0) + "'";
        auto args = argumentos;
        args.at(3) = std::to_string(pid);
        for (const auto& a : args) {
            std::string q;
            for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
            cmd += " '" + q + "'";
        }
        return std::system((cmd + " >/dev/null 2>&1").c_str());
    }

    vt_teste::ChaveEd25519 chave;
    fs::path pasta = vt_teste::nova_pasta("linux");
    fs::path temp = pasta / "tmp";
    std::vector<std::string> scripts;
    std::vector<std::string> argumentos;
    bool falhar_bash = false;
    bool criado = fs::create_directories(temp);
};

TEST_F(TrocaLinux, SemAppImageMostraAInstrucaoManual)
{
    const fs::path novo = pasta / "novo.AppImage";
    escrever(novo, imagem("novo"));
    for (const char* valor : {static_cast<const char*>(nullptr), "", "/nao/existe.AppImage"}) {
        fs::remove_all(temp);
        fs::create_directories(temp);
        if (valor)
            ::setenv("APPIMAGE", valor, 1);
        else
            ::unsetenv("APPIMAGE");
        const auto s = aplicar(novo);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.erros.empty());
        ASSERT_EQ(s.infos.size(), 1u);
        EXPECT_EQ(s.infos[0],
                  t("atualizacao.linux_manual", {{"caminho", novo.string()}, {"log", log_path().string()}}));
    }
    EXPECT_FALSE(aplicar(novo, false).ok);
    EXPECT_TRUE(scripts.empty());
    for (const auto& p : privadas())
        EXPECT_EQ(std::distance(fs::directory_iterator(p), fs::directory_iterator()), 1) << "only the log";
    EXPECT_EQ(fs::status(novo).permissions() & fs::perms::owner_exec, fs::perms::none);
    fs::remove_all(temp);
    fs::create_directories(temp);
    aplicar(novo);
    const auto l = log();
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(l[0], "=== Iniciando update Linux ===");
    EXPECT_EQ(l[1], "new_appimage = " + novo.string());
    EXPECT_EQ(l[2], "exists       = True");
    EXPECT_EQ(l[3], "size         = " + std::to_string(imagem("novo").size()) + " bytes");
    EXPECT_EQ(l[4], "APPIMAGE env = '/nao/existe.AppImage'");
    EXPECT_EQ(l[5], "current exists = False");
    EXPECT_EQ(l[6], "AVISO: APPIMAGE n\u00e3o definido ou n\u00e3o existe \u2014 exibindo instru\u00e7\u00e3o manual");
}

TEST_F(TrocaLinux, ScriptELogEmPastaPrivadaCaminhosComoArgumentos)
{
    // Names another user could have planted in the shared folder.
    const fs::path alheio = pasta / "alheio.txt";
    escrever(alheio, "intocado");
    fs::create_symlink(alheio, temp / "veltramond_update.sh");
    fs::create_symlink(alheio, temp / "veltramond_update.log");

    const fs::path dificil = pasta / "a b \"c\" $HOME `x` \\d";
    const fs::path atual = dificil / "Veltramond.AppImage";
    const fs::path novo = dificil / "novo $(id).AppImage";
    escrever(atual, "#!/bin/sh\nexit 0\n");
    escrever_assinada(novo, imagem_executavel(true));
    ::setenv("APPIMAGE", atual.c_str(), 1);

    const auto s = aplicar(novo);
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(s.erros.empty());
    ASSERT_EQ(privadas().size(), 1u);
    const fs::path priv = privadas()[0];
    EXPECT_EQ(fs::status(priv).permissions(), fs::perms::owner_all);
    const fs::path script = priv / "veltramond_update.sh";
    EXPECT_EQ(s.infos, std::vector<std::string>{
                           t("atualizacao.linux_em_andamento", {{"log", (priv / "veltramond_update.log").string()}})});
    ASSERT_EQ(scripts, std::vector<std::string>{script.string()});
    EXPECT_EQ(argumentos, (std::vector<std::string>{(priv / "veltramond_update.log").string(), novo.string(),
                                                    atual.string(), std::to_string(::getpid())}));
    const std::string texto = ler(script);
    EXPECT_EQ(texto.rfind("#!/bin/bash\n", 0), 0u);
    EXPECT_EQ(texto.find(dificil.string()), std::string::npos) << "paths travel as arguments only";
    ASSERT_FALSE(texto.empty());
    EXPECT_EQ(texto.back(), '\n');
    EXPECT_EQ(ler(alheio), "intocado");
    EXPECT_TRUE(fs::is_symlink(temp / "veltramond_update.sh"));
    auto l = log();
    EXPECT_EQ(l[6], "chmod no novo AppImage: OK");
    EXPECT_EQ(l[7], "Script criado: " + script.string());
    EXPECT_EQ(l[8], "bash lan\u00e7ado (PID=4242) \u2014 encerrando app");

    // A second swap gets a folder of its own.
    aplicar(novo);
    EXPECT_EQ(privadas().size(), 2u);
}

TEST_F(TrocaLinux, AnteriorFicaAteANovaIniciar)
{
    struct Caso {
        bool nova_inicia;
        std::vector<std::string> fim_do_log;
    };
    for (const auto& c : std::vector<Caso>{
             {true, {"Nova vers\u00e3o iniciada; imagem anterior removida"}},
             {false, {"ERRO: a nova vers\u00e3o n\u00e3o iniciou (c\u00f3digo 1)", "Imagem anterior restaurada"}}}) {
        SCOPED_TRACE(c.nova_inicia);
        fs::remove_all(temp);
        fs::create_directories(temp);
        scripts.clear();
        const fs::path atual = pasta / "Veltramond.AppImage";
        const fs::path novo = pasta / "updates" / "novo.AppImage";
        escrever(atual, "#!/bin/sh\nexit 0\n");
        fs::permissions(atual, fs::perms::owner_all);
        escrever_assinada(novo, imagem_executavel(c.nova_inicia));
        ::setenv("APPIMAGE", atual.c_str(), 1);
        ASSERT_TRUE(aplicar(novo, false).ok);
        ASSERT_EQ(rodar_script(pid_encerrado()), 0);

        EXPECT_EQ(ler(atual), c.nova_inicia ? imagem_executavel(true) : "#!/bin/sh\nexit 0\n");
        EXPECT_NE(fs::status(atual).permissions() & fs::perms::owner_exec, fs::perms::none);
        EXPECT_FALSE(fs::exists(pasta / "Veltramond.AppImage.anterior"));
        EXPECT_FALSE(fs::exists(pasta / "Veltramond.AppImage.novo"));
        EXPECT_EQ(fs::exists(novo), !c.nova_inicia) << "the download stays while it is the only good copy";
        auto l = log();
        ASSERT_GE(l.size(), 6 + c.fim_do_log.size());
        const auto inicio = std::find(l.begin(), l.end(), "Script iniciado");
        ASSERT_NE(inicio, l.end());
        EXPECT_NE(std::find(inicio, l.end(), "mv OK"), l.end());
        EXPECT_NE(std::find(inicio, l.end(), "chmod OK"), l.end());
        const std::vector<std::string> fim(l.end() - static_cast<long>(c.fim_do_log.size()) - (c.nova_inicia ? 0 : 1),
                                           l.end() - (c.nova_inicia ? 0 : 1));
        EXPECT_EQ(fim, c.fim_do_log);
    }
}

TEST_F(TrocaLinux, EsperaOProgramaTerminar)
{
    const fs::path atual = pasta / "Veltramond.AppImage";
    escrever(atual, "#!/bin/sh\nexit 0\n");
    const fs::path novo = pasta / "novo.AppImage";
    escrever_assinada(novo, imagem_executavel(true));
    ::setenv("APPIMAGE", atual.c_str(), 1);
    ASSERT_TRUE(aplicar(novo, false).ok);

    // The script looks for the program again after each pause of its own: a
    // `sleep` first on PATH counts those pauses, so the test knows the script
    // has found the program running, and kept waiting, without timing it.
    const fs::path bin = pasta / "bin";
    const fs::path pausas = pasta / "pausas";
    const std::string path_antes = std::getenv("PATH");
    fs::create_directories(bin);
    escrever(bin / "sleep",
             "#!/bin/sh\necho >> '" + pausas.string() + "'\nPATH='" + path_antes + "' exec sleep \"$@\"\n");
    fs::permissions(bin / "sleep", fs::perms::owner_all);
    ::setenv("PATH", (bin.string() + ":" + path_antes).c_str(), 1);
    const std::shared_ptr<void> repor_path(nullptr, [&](void*) { ::setenv("PATH", path_antes.c_str(), 1); });
    const auto contar_pausas = [&] {
        std::ifstream in(pausas);
        return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
    };

    // The "program" still running: a child that waits until it is killed.
    const pid_t programa = ::fork();
    if (programa == 0) {
        ::pause();
        ::_exit(0);
    }
    auto script = std::async(std::launch::async, [&] { return rodar_script(programa); });
    EXPECT_TRUE(
        vt_teste::esperar_ate("the script's second look at the running program", [&] { return contar_pausas() >= 2; }));
    EXPECT_EQ(script.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(ler(atual), "#!/bin/sh\nexit 0\n") << "nothing is replaced while the program runs";
    ::kill(programa, SIGKILL);
    ::waitpid(programa, nullptr, 0);
    ASSERT_EQ(script.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(script.get(), 0);
    EXPECT_EQ(ler(atual), imagem_executavel(true));
}

TEST_F(TrocaLinux, ImagemNovaAusenteMantemOProgramaAtual)
{
    const fs::path atual = pasta / "Veltramond.AppImage";
    escrever(atual, "#!/bin/sh\nexit 0\n");
    ::setenv("APPIMAGE", atual.c_str(), 1);
    const fs::path novo = pasta / "sumiu.AppImage";
    escrever_assinada(novo, imagem("novo"));
    ASSERT_TRUE(aplicar(novo, false).ok);
    // The download disappears before the script gets to it.
    fs::remove(novo);
    ASSERT_EQ(rodar_script(pid_encerrado()), 0);
    EXPECT_EQ(ler(atual), "#!/bin/sh\nexit 0\n");
    EXPECT_FALSE(fs::exists(pasta / "Veltramond.AppImage.novo"));
    EXPECT_FALSE(fs::exists(pasta / "Veltramond.AppImage.anterior"));
    const auto l = log();
    EXPECT_NE(std::find(l.begin(), l.end(), "ERRO mv"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "chmod OK"), l.end());
}

// Only an image signed by the configured key is swapped in; anything else is
// refused before a script exists, the download is discarded and the running
// image stays as it was.
TEST_F(TrocaLinux, SoImagemAssinadaPelaChaveConfiguradaEPostaNoLugar)
{
    const vt_teste::ChaveEd25519 outra;
    const std::string conteudo = imagem_executavel(true);
    struct Caso {
        const char* nome;
        std::string chave;                      // configured key (empty: none)
        std::optional<std::string> assinatura;  // the ".sig" beside the image (none: absent)
        std::string imagem;                     // what the image holds when checked
        bool aceita;
    };
    std::string adulterada = conteudo;
    adulterada[adulterada.size() / 2] ^= 0x01;
    const std::string boa = chave.assinar(conteudo);
    const std::vector<Caso> casos{
        {"assinada", chave.publica_base64(), boa, conteudo, true},
        {"sem chave", "", boa, conteudo, false},
        {"chave que nao e base64", "nao-e-base64!", boa, conteudo, false},
        {"chave curta", "AAAA", boa, conteudo, false},
        {"sem assinatura", chave.publica_base64(), std::nullopt, conteudo, false},
        {"assinatura truncada", chave.publica_base64(), boa.substr(0, 63), conteudo, false},
        {"assinatura em base64", chave.publica_base64(), QByteArray::fromStdString(boa).toBase64().toStdString(),
         conteudo, false},
        {"outra chave", outra.publica_base64(), boa, conteudo, false},
        {"imagem adulterada", chave.publica_base64(), boa, adulterada, false},
    };
    const fs::path atual = pasta / "Veltramond.AppImage";
    const fs::path novo = pasta / "updates" / "novo.AppImage";
    const fs::path sig = fs::path(novo).concat(".sig");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(temp);
        fs::create_directories(temp);
        fs::remove(sig);
        scripts.clear();
        escrever(atual, "programa");
        ::setenv("APPIMAGE", atual.c_str(), 1);
        escrever(novo, c.imagem);
        if (c.assinatura) escrever(sig, *c.assinatura);
        // An empty key in the hook falls back to the installation's setting,
        // which this test process does not have.
        ins::_definir_chave_publica_para_testes(c.chave);

        const auto s = aplicar(novo);
        EXPECT_EQ(s.ok, c.aceita);
        EXPECT_EQ(scripts.size(), c.aceita ? 1u : 0u);
        EXPECT_EQ(ler(atual), "programa");
        if (c.aceita) {
            EXPECT_TRUE(s.erros.empty());
            EXPECT_EQ(ler(novo), conteudo);
        } else {
            EXPECT_EQ(s.erros, std::vector<std::string>{
                                   t("atualizacao.linux_assinatura_invalida", {{"log", log_path().string()}})});
            EXPECT_FALSE(fs::exists(novo)) << "a refused image is not kept to be run by hand";
            EXPECT_FALSE(fs::exists(sig));
            EXPECT_FALSE(fs::exists(log_path().parent_path() / "veltramond_update.sh"));
            ASSERT_FALSE(log().empty());
            EXPECT_EQ(log().back().rfind("ERRO: ", 0), 0u);
        }
    }
}

TEST_F(TrocaLinux, FalhasAntesDeIniciar)
{
    const fs::path atual = pasta / "Veltramond.AppImage";
    escrever(atual, "programa");
    ::setenv("APPIMAGE", atual.c_str(), 1);
    const fs::path novo = pasta / "novo.AppImage";

    // Not an application image: nothing changes.
    escrever(novo, "<html>erro do servidor</html>");
    auto s = aplicar(novo);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.erros, std::vector<std::string>{t("atualizacao.linux_imagem_invalida",
                                                  {{"caminho", novo.string()}, {"log", log_path().string()}})});
    EXPECT_FALSE(fs::exists(log_path().parent_path() / "veltramond_update.sh"));

    // The shell cannot be started.
    fs::remove_all(temp);
    fs::create_directories(temp);
    escrever_assinada(novo, imagem("novo"));
    falhar_bash = true;
    s = aplicar(novo);
    EXPECT_FALSE(s.ok);
    // The person reads the kind of the failure; the system's words stay in the swap's log.
    EXPECT_EQ(s.erros,
              std::vector<std::string>{t("atualizacao.linux_erro_exec",
                                         {{"erro", t("comum.erro_nao_encontrado")}, {"log", log_path().string()}})});
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().back(), "ERRO ao lan\u00e7ar bash: " +
                                std::string(std::system_error(ENOENT, std::generic_category(), "posix_spawnp").what()));

    // The temporary folder cannot be written.
    falhar_bash = false;
    const fs::path bloqueada = pasta / "arquivo";
    escrever(bloqueada, "x");
    ins::_definir_pasta_temp_para_testes(bloqueada);
    s = aplicar(novo);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.erros,
              std::vector<std::string>{t("atualizacao.linux_erro_script",
                                         {{"erro", t("comum.erro_nao_e_pasta")}, {"log", bloqueada.string()}})});
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(ler(atual), "programa");
}

TEST_F(TrocaLinux, SemAdminQuandoAPastaDaImagemEGravavel)
{
    const fs::path livre = pasta / "livre";
    const fs::path travada = pasta / "travada";
    escrever(livre / "V.AppImage", imagem("v"));
    escrever(travada / "V.AppImage", imagem("v"));
    fs::permissions(travada, fs::perms::owner_read | fs::perms::owner_exec);
    struct Caso {
        const char* appimage;
        bool esperado;
    };
    const std::string l = (livre / "V.AppImage").string(), tr = (travada / "V.AppImage").string(),
                      sumiu = (livre / "sumiu.AppImage").string();
    for (const auto& c : std::vector<Caso>{{nullptr, false},
                                           {"", false},
                                           {sumiu.c_str(), false},
                                           {livre.c_str(), false},
                                           {l.c_str(), true},
                                           {tr.c_str(), ::geteuid() == 0}}) {
        if (c.appimage)
            ::setenv("APPIMAGE", c.appimage, 1);
        else
            ::unsetenv("APPIMAGE");
        EXPECT_EQ(ins::pode_instalar_sem_admin(), c.esperado) << (c.appimage ? c.appimage : "(unset)");
    }
    fs::permissions(travada, fs::perms::owner_all);
}

}  // namespace
