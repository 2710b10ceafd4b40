#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/_base.h"
#include "analytics/crash.h"
#include "suporte/espera.h"

namespace crash = veltramond::analytics::crash;

namespace {

std::string ler_log()
{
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
        crash::_definir_envio_evento([this](const std::string& t, const std::string& m, const std::string& tb,
                                            const std::string* th) {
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
    crash::Pilha tb = {proprio("main"), proprio("a"), proprio("b"), proprio("c"), proprio("d"),
                       biblioteca("QWidget::event"), biblioteca("QObject::deleteLater")};
    const std::string r = crash::_tb_util(tb, 3);
    EXPECT_EQ(r, "File \"/work/app/bin/Veltramond\", in b | File \"/work/app/bin/Veltramond\", in c | "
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
