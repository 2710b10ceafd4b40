#pragma once
// A counted thread that the system refuses to start, through each layer that
// counts it: the caller hears of the refusal (where it can), the wait comes
// back at once, and the next thread is counted and waited for as before.
// Otherwise every later wait of that module would run to its limit.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/threads_contadas.h"
#include "suporte/espera.h"

namespace vt_teste::recusa {

using Corpo = std::function<void()>;
using Iniciar = std::function<void(Corpo)>;

struct Caso {
    const char* nome;
    Iniciar recusada;  // a start the system refuses
    Iniciar iniciar;
    std::function<bool(std::chrono::milliseconds)> aguardar;
    bool avisa;  // the refusal reaches the caller
};

// `iniciar` with the system refusing the next thread.
inline Iniciar recusada(Iniciar iniciar)
{
    return [iniciar](Corpo c) {
        struct Fim {
            ~Fim() { veltramond::base::_recusar_threads_para_testes(0); }
        } fim;
        veltramond::base::_recusar_threads_para_testes(1);
        iniciar(std::move(c));
    };
}

inline void conferir(const std::vector<Caso>& casos)
{
    using namespace std::chrono_literals;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(c.aguardar(ESPERA_MAXIMA)) << "an earlier thread still runs";
        auto correu = std::make_shared<std::atomic<bool>>(false);
        bool avisado = false;
        try {
            c.recusada([correu] { *correu = true; });
        } catch (const std::exception&) {
            avisado = true;
        }
        EXPECT_EQ(avisado, c.avisa);
        EXPECT_FALSE(*correu);
        EXPECT_TRUE(c.aguardar(0ms)) << "the refused thread stayed counted";

        auto soltar = std::make_shared<Sinal>();
        c.iniciar([soltar, correu] {
            soltar->esperar(60s);
            *correu = true;
        });
        EXPECT_FALSE(c.aguardar(0ms)) << "the next thread was not counted";
        soltar->soltar();
        EXPECT_TRUE(c.aguardar(ESPERA_MAXIMA));
        EXPECT_TRUE(*correu);
    }
}

}  // namespace vt_teste::recusa
