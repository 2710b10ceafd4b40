// The screens' worker hand-back: the result reaches a target that still
// exists and never one that was destroyed while the job ran; an error in the
// job is recorded under the worker's name and the program goes on; the count
// of running workers comes back to zero.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "analytics/crash.h"
#include "telas/comum/em_fundo.h"
#include "recusa_de_thread.h"
#include "suporte/espera.h"

namespace comum = veltramond::telas::comum;
namespace crash = veltramond::analytics::crash;
using namespace std::chrono_literals;

namespace {

// The crashes recorded meanwhile, by worker name.
class Registro {
public:
    Registro()
    {
        crash::_definir_envio_evento(
            [this](const std::string&, const std::string& m, const std::string&, const std::string* th) {
                std::lock_guard t(mutex_);
                threads_.push_back(th ? *th : std::string("?"));
                mensagens_.push_back(m);
            });
    }
    ~Registro() { crash::_definir_envio_evento(nullptr); }
    std::vector<std::string> threads()
    {
        std::lock_guard t(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> threads_, mensagens_;
};

struct Caso {
    const char* nome;
    bool alvo_destruido;  // before the job ends
    bool lanca;
    bool com_falha;
    int fim_esperado;  // -1: fim not called
    bool falha_esperada;
};

class EmFundo : public ::testing::TestWithParam<Caso> {};

TEST_P(EmFundo, EntregaSoAoAlvoVivoEContaAteZero)
{
    const Caso c = GetParam();
    Registro registro;
    auto alvo = std::make_unique<QObject>();
    vt_teste::Sinal trinco;
    int fim = -1;
    bool falha = false;

    auto trabalho = [&trinco, lanca = c.lanca] {
        if (!trinco.esperar()) return -2;
        if (lanca) throw std::runtime_error("sem rede");
        return 42;
    };
    auto ao_fim = [&fim](int r) { fim = r; };
    if (c.com_falha)
        comum::em_fundo(alvo.get(), "teste-fundo", trabalho, ao_fim, [&falha] { falha = true; });
    else
        comum::em_fundo(alvo.get(), "teste-fundo", trabalho, ao_fim);

    EXPECT_EQ(comum::trabalhos_em_curso(), 1);
    if (c.alvo_destruido) alvo.reset();
    trinco.soltar();
    ASSERT_TRUE(comum::aguardar_trabalhos(10s));
    EXPECT_EQ(comum::trabalhos_em_curso(), 0);
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(fim, c.fim_esperado);
    EXPECT_EQ(falha, c.falha_esperada);
    const auto threads = registro.threads();
    if (c.lanca) {
        ASSERT_EQ(threads.size(), 1u);
        EXPECT_EQ(threads[0], "teste-fundo");
    } else {
        EXPECT_TRUE(threads.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, EmFundo,
                         ::testing::Values(Caso{"vivo", false, false, false, 42, false},
                                           Caso{"vivo_com_falha_dada", false, false, true, 42, false},
                                           Caso{"vivo_erro_com_falha", false, true, true, -1, true},
                                           Caso{"vivo_erro_sem_falha", false, true, false, -1, false},
                                           Caso{"destruido", true, false, false, -1, false},
                                           Caso{"destruido_erro_com_falha", true, true, true, -1, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

// A job that returns nothing calls fim without an argument; several workers
// are counted together and the count only comes back to zero when the last
// one has posted its result.
TEST(EmFundoContagem, VariosTrabalhosContadosAteOUltimo)
{
    QObject alvo;
    vt_teste::Sinal primeiro, segundo;
    int fins = 0;
    comum::em_fundo(
        &alvo, "teste-a", [&] { primeiro.esperar(); }, [&] { ++fins; });
    comum::em_fundo(
        &alvo, "teste-b", [&] { segundo.esperar(); }, [&] { ++fins; });
    EXPECT_EQ(comum::trabalhos_em_curso(), 2);

    primeiro.soltar();
    const auto ate = std::chrono::steady_clock::now() + vt_teste::ESPERA_MAXIMA;
    while (comum::trabalhos_em_curso() == 2 && std::chrono::steady_clock::now() < ate) std::this_thread::yield();
    EXPECT_EQ(comum::trabalhos_em_curso(), 1);  // the second is still held

    segundo.soltar();
    ASSERT_TRUE(comum::aguardar_trabalhos(10s));
    EXPECT_EQ(fins, 0);  // delivered from the event loop, not from the worker
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fins, 2);
}

// What fim throws goes to the handler of callback errors; the event loop and
// the next delivery go on.
TEST(EmFundoContagem, ErroNoFimNaoDerrubaOLaco)
{
    QObject alvo;
    int entregues = 0;
    comum::em_fundo(
        &alvo, "teste-c", [] { return 1; }, [](int) { throw std::runtime_error("falhou na tela"); });
    comum::em_fundo(
        &alvo, "teste-d", [] { return 2; }, [&](int r) { entregues += r; });
    ASSERT_TRUE(comum::aguardar_trabalhos(10s));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(entregues, 2);
}

// A worker the system refuses to start is counted neither by the screens'
// count nor by the crash recorder's named threads under it.
TEST(EmFundoContagem, TrabalhadorRecusadoNaoFicaContado)
{
    using vt_teste::recusa::Corpo;
    const auto nomeada = [](Corpo c) { crash::iniciar_thread("teste-recusa", std::move(c)); };
    const auto de_tela = [](Corpo c) { comum::em_trabalhador("teste-recusa", std::move(c)); };
    vt_teste::recusa::conferir({
        {"a named thread", vt_teste::recusa::recusada(nomeada), nomeada, crash::_aguardar_threads_para_testes, true},
        {"a screen's worker", vt_teste::recusa::recusada(de_tela), de_tela,
         [](std::chrono::milliseconds l) {
             return comum::aguardar_trabalhos(l) && crash::_aguardar_threads_para_testes(l);
         },
         true},
    });
}

}  // namespace
