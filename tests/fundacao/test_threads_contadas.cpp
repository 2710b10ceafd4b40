// Counted worker threads: a wait comes back when the last counted thread
// ends, because its end is signalled, not when the wait's limit runs out.
#include "base/threads_contadas.h"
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
