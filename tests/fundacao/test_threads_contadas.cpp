// Counted worker threads: a wait comes back when the last counted thread
// ends, because its end is signalled, not when the wait's limit runs out.
#include "base/threads_contadas.h"
#include "base/memoria_livre.h"
#include "recusa_de_thread.h"
#include "suporte/espera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

using vt_teste::Sinal;

TEST(ThreadsContadas, EsperaVoltaQuandoAUltimaTermina)
{
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        // Never destroyed: after a failure the waiter left behind still uses it.
        auto* contadas = new veltramond::base::ThreadsContadas();
        auto soltar = std::make_shared<Sinal>(), esperando = std::make_shared<Sinal>(),
             voltou = std::make_shared<Sinal>();
        for (int i = 0; i < 2; ++i) contadas->iniciar([soltar] { soltar->esperar(60s); });
        EXPECT_FALSE(contadas->aguardar(0ms));
        // The waiter's limit is far beyond the test's own bound below.
        auto resultado = std::make_shared<std::atomic<bool>>(false);
        std::thread([contadas, esperando, voltou, resultado] {
            esperando->soltar();
            *resultado = contadas->aguardar(1h);
            voltou->soltar();
        }).detach();
        ASSERT_TRUE(esperando->esperar(10s));
        soltar->soltar();
        ASSERT_TRUE(voltou->esperar(10s)) << "the wait did not come back when the last thread ended";
        EXPECT_TRUE(*resultado);
        EXPECT_TRUE(contadas->aguardar(0ms));
    }
}

// The memory trim runs after what frees the memory, on a counted thread: a
// destructor's caller can wait until both are done.
TEST(ThreadsContadas, DevolucaoDeMemoriaContaAteTerminar)
{
    auto solta = std::make_shared<Sinal>();
    auto antes_feito = std::make_shared<std::atomic<bool>>(false);
    veltramond::base::devolver_memoria_livre([solta, antes_feito] {
        solta->esperar();
        *antes_feito = true;
    });
    EXPECT_FALSE(veltramond::base::_aguardar_devolucoes_para_testes(0ms));
    solta->soltar();
    ASSERT_TRUE(veltramond::base::_aguardar_devolucoes_para_testes(30s));
    EXPECT_TRUE(*antes_feito);
}

// A thread the system refuses to start is not left counted by a set of its
// own or by the memory trim (the screens' workers: test_em_fundo.cpp).
TEST(ThreadsContadas, ThreadRecusadaNaoFicaContada)
{
    using vt_teste::recusa::Corpo;
    auto* propria = new veltramond::base::ThreadsContadas();  // never destroyed, as a module's
    const auto da_propria = [propria](Corpo c) { propria->iniciar(std::move(c)); };
    const auto da_propria_aguardar = [propria](std::chrono::milliseconds l) { return propria->aguardar(l); };
    const auto trim = [](Corpo c) { veltramond::base::devolver_memoria_livre(std::move(c)); };
    vt_teste::recusa::conferir({
        {"a counted set", vt_teste::recusa::recusada(da_propria), da_propria, da_propria_aguardar, true},
        {"a counted set's own launcher",
         [propria](Corpo c) { propria->contar([](Corpo) { throw std::runtime_error("no thread"); }, std::move(c)); },
         da_propria, da_propria_aguardar, true},
        // Called from destructors: it says nothing, and the memory stays where it is.
        {"the memory trim", vt_teste::recusa::recusada(trim), trim, veltramond::base::_aguardar_devolucoes_para_testes,
         false},
    });
}
