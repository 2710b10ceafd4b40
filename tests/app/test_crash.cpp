#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/_base.h"
#include "base/despejo_memoria.h"
#include "base/log_arquivo.h"
#include "analytics/crash.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"

extern char** environ;

namespace crash = veltramond::analytics::crash;

namespace {

std::string ler_log()
{
    veltramond::base::log_esvaziar();
    std::ifstream in(veltramond::base::PASTA_LOG() / "veltramond.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

crash::Quadro proprio(const std::string& f) { return {"/work/app/bin/Veltramond", 0, f, {}}; }
crash::Quadro biblioteca(const std::string& f) { return {"/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6", 0, f, {}}; }

struct Evento {
    std::string tipo, mensagem, traceback, thread;
    bool tem_thread = false;
};

class Crash : public ::testing::Test {
protected:
    void SetUp() override
    {
        crash::_definir_envio_evento(
            [this](const std::string& t, const std::string& m, const std::string& tb, const std::string* th) {
                std::lock_guard trava(mutex);
                Evento e{t, m, tb, th ? *th : std::string(), th != nullptr};
                eventos.push_back(e);
                if (aviso) aviso->set_value();
            });
    }
    void TearDown() override { crash::_definir_envio_evento(nullptr); }
    std::mutex mutex;
    std::vector<Evento> eventos;
    std::promise<void>* aviso = nullptr;
};

}  // namespace

TEST(CrashRastro, CompactoEscolheOsUltimosQuadrosProprios)
{
    crash::Pilha tb = {proprio("main"),
                       proprio("a"),
                       proprio("b"),
                       proprio("c"),
                       proprio("d"),
                       biblioteca("QWidget::event"),
                       biblioteca("QObject::deleteLater")};
    const std::string r = crash::_tb_util(tb, 3);
    EXPECT_EQ(r,
              "File \"/work/app/bin/Veltramond\", in b | File \"/work/app/bin/Veltramond\", in c | "
              "File \"/work/app/bin/Veltramond\", in d | "
              "File \"/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6\", in QObject::deleteLater");
}

TEST(CrashRastro, SoBibliotecaDaUmQuadroEVazioDaVazio)
{
    EXPECT_EQ(crash::_tb_util({biblioteca("x"), biblioteca("y")}),
              "File \"/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6\", in y");
    EXPECT_EQ(crash::_tb_util({}), "");
    // An own innermost frame is not repeated.
    EXPECT_EQ(crash::_tb_util({proprio("a")}), "File \"/work/app/bin/Veltramond\", in a");
}

TEST(CrashRastro, CortadoEm600Caracteres)
{
    crash::Pilha tb;
    for (int i = 0; i < 30; ++i) tb.push_back(proprio(std::string(300, 'f')));
    EXPECT_EQ(crash::_tb_util(tb).size(), 600u);
}

TEST(CrashRastro, NomeDoTipoSemNamespace)
{
    EXPECT_EQ(crash::nome_tipo(std::runtime_error("x")), "runtime_error");
    EXPECT_EQ(crash::nome_tipo(std::out_of_range("x")), "out_of_range");
}

TEST_F(Crash, EntradaNoLogEEventoComMensagemCortada)
{
    const std::string longa(1000, 'z');
    crash::_registrar_crash("ValueError", longa, {proprio("um"), proprio("dois")});
    const std::string log = ler_log();
    EXPECT_NE(log.find("[CRASH] ValueError: " + longa + "\n  File \"/work/app/bin/Veltramond\", in um\n"),
              std::string::npos);
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].mensagem.size(), 300u);
    EXPECT_FALSE(eventos[0].tem_thread);
    EXPECT_EQ(eventos[0].tipo, "ValueError");
}

TEST_F(Crash, EventoSaiSemCaminhosNemNomes)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string valor = std::string("nao abriu '") + home + "/Documentos/Maria Silva.csv' nem /srv/lab/x.json";
    crash::_registrar_crash("runtime_error", valor, {proprio("um"), proprio("dois")});
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].mensagem, "nao abriu '<caminho>' nem <caminho>");
    EXPECT_EQ(eventos[0].traceback, "File \"<caminho>\", in um | File \"<caminho>\", in dois");
    // The machine's own log keeps the whole text for whoever looks into it.
    EXPECT_NE(ler_log().find(valor), std::string::npos);
}

TEST_F(Crash, SemRastroTerminaNaQuebraDeLinha)
{
    crash::_registrar_crash("", "sem pilha", {});
    EXPECT_NE(ler_log().find("[CRASH] Unknown: sem pilha\n"), std::string::npos);
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].traceback, "");
}

TEST_F(Crash, ExcecaoDeThreadERegistradaEOProcessoSegue)
{
    std::promise<void> p;
    aviso = &p;
    crash::iniciar_thread("arranque", [] { throw std::logic_error("falhou no worker"); });
    ASSERT_EQ(p.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The thread is done with the promise before it goes.
    EXPECT_TRUE(crash::_aguardar_threads_para_testes(std::chrono::seconds(30)));
    aviso = nullptr;
    std::lock_guard trava(mutex);
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_TRUE(eventos[0].tem_thread);
    EXPECT_EQ(eventos[0].thread, "arranque");
    EXPECT_EQ(eventos[0].tipo, "logic_error");
    // The stack is the one of the throw, taken before the exception was caught.
    const std::string log = ler_log();
    const auto pos = log.find("[CRASH] [thread=arranque] logic_error: falhou no worker\n  File \"");
    ASSERT_NE(pos, std::string::npos);
    EXPECT_NE(log.find("teste_app", pos), std::string::npos);
    EXPECT_FALSE(eventos[0].traceback.empty());
}

// A named thread counts from its start until its body has returned, so that
// whoever must outlive it can wait for it with a limit.
TEST_F(Crash, ThreadNomeadaContaAteTerminar)
{
    auto solta = std::make_shared<vt_teste::Sinal>();
    crash::iniciar_thread("segura", [solta] { solta->esperar(); });
    EXPECT_FALSE(crash::_aguardar_threads_para_testes(std::chrono::milliseconds(0)));
    solta->soltar();
    EXPECT_TRUE(crash::_aguardar_threads_para_testes(std::chrono::seconds(30)));
}

// ---------------------------------------------------------------------------
// A process that ends on a fault, an abort or an exception nobody caught,
// while its log's thread is held by a disk that does not answer: the lines
// still queued are in the file all the same, in their order. The process is
// this test program again, running the child test below alone.

namespace {

struct FimAbrupto {
    const char* caso;
    int sinal;
    const char* tambem;  // a further text the file holds ("" for none)
};

std::ostream& operator<<(std::ostream& o, const FimAbrupto& c) { return o << c.caso; }

class FimAbruptoDoProcesso : public ::testing::TestWithParam<FimAbrupto> {};

// Runs this test program again with only `teste` and the variables `mais`;
// its status, or nullopt when it did not end in time.
std::optional<int> rodar_filho(const std::string& teste, const std::vector<std::string>& mais)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), mais.begin(), mais.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filtro = "--gtest_filter=" + teste;
    char* argv[] = {exe.data(), filtro.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return std::nullopt;
    int estado = 0;
    const bool fim = vt_teste::esperar_ate("the child's end", [&] { return ::waitpid(pid, &estado, WNOHANG) == pid; });
    if (!fim) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &estado, 0);
        return std::nullopt;
    }
    return estado;
}

}  // namespace

TEST_P(FimAbruptoDoProcesso, LinhasNaFilaChegamAoDisco)
{
    const FimAbrupto& c = GetParam();
    const std::filesystem::path pasta = vt_teste::nova_pasta(std::string("fim_") + c.caso);
    const auto estado = rodar_filho("FimAbruptoFilho.Filho", {std::string("VT_FIM_ABRUPTO=") + c.caso,
                                                              "VT_FIM_ABRUPTO_PASTA=" + pasta.string()});
    ASSERT_TRUE(estado.has_value());
    ASSERT_TRUE(WIFSIGNALED(*estado)) << "status " << *estado;
    EXPECT_EQ(WTERMSIG(*estado), c.sinal);

    std::ifstream in(pasta / "Veltramond" / "veltramond.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    size_t p = log.find("[INFO] segura o disco\n");
    ASSERT_NE(p, std::string::npos) << log;
    for (int i = 0; i < 10; ++i) {
        const size_t q = log.find("[INFO] na fila " + std::to_string(i) + "\n", p);
        ASSERT_NE(q, std::string::npos) << "line " << i << " lost:\n" << log;
        p = q;
    }
    if (*c.tambem) {
        EXPECT_NE(log.find(c.tambem, p), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, FimAbruptoDoProcesso,
                         ::testing::Values(FimAbrupto{"segv", SIGSEGV, ""}, FimAbrupto{"acesso_invalido", SIGSEGV, ""},
                                           FimAbrupto{"bus", SIGBUS, ""}, FimAbrupto{"fpe", SIGFPE, ""},
                                           FimAbrupto{"ill", SIGILL, ""}, FimAbrupto{"abort", SIGABRT, ""},
                                           FimAbrupto{"excecao", SIGABRT,
                                                      "[CRASH] [thread=?] runtime_error: sem dono"}),
                         [](const auto& info) { return std::string(info.param.caso); });

// The child of the test above (skipped when run on its own).
TEST(FimAbruptoFilho, Filho)
{
    const char* caso = std::getenv("VT_FIM_ABRUPTO");
    const char* pasta = std::getenv("VT_FIM_ABRUPTO_PASTA");
    if (caso == nullptr || pasta == nullptr) GTEST_SKIP() << "the child of FimAbruptoDoProcesso";
    veltramond::base::despejo_memoria::desligar();  // an end on purpose leaves no core
    ::setenv("LOCALAPPDATA", pasta, 1);
    veltramond::base::_reiniciar_para_testes();
    crash::instalar();
    veltramond::base::_log_arquivo("INFO", "primeira");
    ASSERT_TRUE(veltramond::base::log_esvaziar());
    vt_teste::Sinal no_disco, nunca;
    veltramond::base::_sincronizar_log_com([&](int) {
        no_disco.soltar();
        nunca.esperar();
        return 0;
    });
    veltramond::base::_log_arquivo("INFO", "segura o disco");
    ASSERT_TRUE(no_disco.esperar());
    for (int i = 0; i < 10; ++i) veltramond::base::_log_arquivo("INFO", "na fila " + std::to_string(i));
    const std::string c = caso;
    if (c == "segv") ::raise(SIGSEGV);
    if (c == "acesso_invalido") {
        volatile std::uintptr_t nenhum = 0;  // a real fault, not a signal sent
        *reinterpret_cast<volatile int*>(nenhum) = 1;
    }
    if (c == "bus") ::raise(SIGBUS);
    if (c == "fpe") ::raise(SIGFPE);
    if (c == "ill") ::raise(SIGILL);
    if (c == "abort") std::abort();
    if (c == "excecao") {
        std::thread t([] { throw std::runtime_error("sem dono"); });
        t.join();
    }
    FAIL() << "still running after " << c;
}

// ---------------------------------------------------------------------------
// Core files: none from a run of a build for installing, whatever the
// environment says; a build for development keeps them only when asked.

TEST(DespejoDeMemoria, MantidoSoNoBuildDeDesenvolvimentoQuandoPedido)
{
    namespace dm = veltramond::base::despejo_memoria;
    struct Caso {
        bool desenvolvimento;
        const char* pedido;
        bool mantido;
    };
    const Caso casos[] = {
        {true, "1", true},    {true, nullptr, false}, {true, "0", false},  {true, "", false},
        {true, "sim", false}, {true, "1 ", false},    {false, "1", false}, {false, nullptr, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.desenvolvimento ? "development build, " : "build for installing, ") +
                     (c.pedido ? c.pedido : "(unset)"));
        EXPECT_EQ(dm::mantido(c.desenvolvimento, c.pedido), c.mantido);
    }
}

// A child raises its core limit as far as it may, takes the program's first
// step and looks at itself and at a shell it starts.
TEST(DespejoDeMemoria, ProcessoEOQueEleIniciaFicamSemCore)
{
    rlimit aqui{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &aqui), 0);
    if (aqui.rlim_max == 0) GTEST_SKIP() << "this machine allows no core at all";
    for (const char* pedido : {"", "VELTRAMOND_CORE_DEV=1"}) {
        SCOPED_TRACE(*pedido ? pedido : "nothing asked");
        std::vector<std::string> mais = {"VT_SEM_CORE_FILHO=1"};
        if (*pedido) mais.emplace_back(pedido);
        const auto estado = rodar_filho("DespejoDeMemoriaFilho.Filho", mais);
        ASSERT_TRUE(estado.has_value());
        EXPECT_TRUE(WIFEXITED(*estado) && WEXITSTATUS(*estado) == 0) << "status " << *estado;
    }
}

// The child of the test above (skipped when run on its own).
TEST(DespejoDeMemoriaFilho, Filho)
{
    if (std::getenv("VT_SEM_CORE_FILHO") == nullptr) GTEST_SKIP() << "the child of DespejoDeMemoria";
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &antes), 0);
    antes.rlim_cur = antes.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &antes), 0);
    ASSERT_EQ(::prctl(PR_GET_DUMPABLE), 1);

    veltramond::base::despejo_memoria::aplicar();
#ifdef VT_DESENVOLVIMENTO
    const char* pedido = std::getenv("VELTRAMOND_CORE_DEV");
    const bool desligado = !(pedido != nullptr && std::string(pedido) == "1");
#else
    const bool desligado = true;
#endif
    rlimit depois{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &depois), 0);
    EXPECT_EQ(depois.rlim_cur == 0 && depois.rlim_max == 0, desligado);
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), desligado ? 0 : 1);
    // A program it starts inherits the limit.
    FILE* sh = ::popen("ulimit -c; ulimit -H -c", "r");
    ASSERT_NE(sh, nullptr);
    char buf[128] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, sh);
    ::pclose(sh);
    EXPECT_EQ(std::string(buf, n) == "0\n0\n", desligado) << std::string(buf, n);
}
