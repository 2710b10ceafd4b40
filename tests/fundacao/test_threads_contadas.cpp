// Counted worker threads: a wait comes back when the last counted thread
// ends, because its end is signalled, not when the wait's limit runs out.
#include "base/threads_contadas.h"
#include "base/memoria_livre.h"
#include "suporte/espera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

using vt_teste::Sinal;

TEST(ThreadsContadas, EsperaVoltaQuandoAUltimaTermina)
{
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        // Never destroyed: after a failure the waiter left behind still uses it.
        auto* contadas = new veltramond::base::ThreadsContadas();
        auto soltar = std::make_shared<Sinal>(), esperando = std::make_shared<Sinal>(), voltou = std::make_shared<Sinal>();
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
