// Timer registry, repeating loops and the sweep, on a hand-driven clock.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include "telas/comum/utils.h"

using namespace veltramond::telas::comum::utils;

// Drives one-shot and repeating timers with RelogioManual, whose avancar moves time by a given
// number of milliseconds and runs what falls due, so the expected instants are exact. Each test
// that uses the clock creates it before registering timers; the last one leaves it out and goes
// through Qt's event loop. Callbacks record into locals, which the checks compare after each step.
TEST(After, DisparaNaOrdemECancela)
{
    RelogioManual relogio;
    QWidget w;
    std::vector<int> ordem;
    after(&w, 50, [&] { ordem.push_back(2); });
    after(&w, 10, [&] { ordem.push_back(1); });
    const IdAfter c = after(&w, 20, [&] { ordem.push_back(99); });
    after(&w, 50, [&] { ordem.push_back(3); });
    EXPECT_TRUE(after_cancel(c));
    EXPECT_FALSE(after_cancel(c));
    relogio.avancar(49);
    EXPECT_EQ(ordem, (std::vector<int>{1}));
    // Both 50 ms timers fall due on this step; equal deadlines run in registration order, so 2
    // comes before 3.
    relogio.avancar(1);
    EXPECT_EQ(ordem, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(relogio.pendentes(), 0);
}

TEST(After, DonoDestruidoLevaSeusTimers)
{
    RelogioManual relogio;
    auto* w = new QWidget;
    bool rodou = false;
    const IdAfter id = after(w, 10, [&] { rodou = true; });
    delete w;
    // Deleting the owner already dropped the entry, so its id has nothing left to cancel.
    EXPECT_FALSE(after_cancel(id));
    relogio.avancar(100);
    EXPECT_FALSE(rodou);
}

TEST(AgendarRepetido, PrimeiroAposInicioDepoisACadaPeriodo)
{
    RelogioManual relogio;
    QWidget w;
    std::vector<long long> quando;
    agendar_repetido(
        &w, 80, [&] { quando.push_back(relogio.agora()); }, 200);
    // The first run is at 200, then every 80 ms; the one due exactly at 440 is included.
    relogio.avancar(440);
    EXPECT_EQ(quando, (std::vector<long long>{200, 280, 360, 440}));

    std::vector<long long> zero;
    QWidget w2;
    agendar_repetido(
        &w2, 30, [&] { zero.push_back(relogio.agora()); }, 0);
    relogio.avancar(0);
    EXPECT_EQ(zero, (std::vector<long long>{440}));
}

TEST(AgendarRepetido, PararDentroDoTiqueDuasVezesEAposDestruir)
{
    RelogioManual relogio;
    auto* w = new QWidget;
    int n = 0;
    std::function<void()> parar;
    parar = agendar_repetido(w, 10, [&] {
        // Stopping from inside the tick must also prevent the next one from being armed, so n
        // stays at 2.
        if (++n == 2) parar();
    });
    relogio.avancar(100);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(afters_pendentes(w), 0);
    parar();
    delete w;
    parar();  // harmless after the widget is gone
}

TEST(AgendarRepetido, DestruirOWidgetParaOsLacos)
{
    RelogioManual relogio;
    auto* w = new QWidget;
    int a = 0, b = 0;
    agendar_repetido(w, 10, [&] { ++a; });
    agendar_repetido(w, 15, [&] { ++b; });
    // With no initial delay given, the first tick comes after one full period: 10, 20, 30 for a
    // and 15, 30 for b.
    relogio.avancar(30);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    delete w;
    relogio.avancar(100);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(relogio.pendentes(), 0);
}

TEST(AgendarRepetido, ErroNoTerceiroTiqueEncerraEReportaUmaVez)
{
    RelogioManual relogio;
    int erros = 0;
    definir_tratador_de_erros([&] { ++erros; });
    QWidget w;
    int n = 0;
    auto parar = agendar_repetido(&w, 10, [&] {
        // The throw ends the loop: 100 ms had room for ten ticks, but n stops at 3.
        if (++n == 3) throw std::runtime_error("falhou");
    });
    relogio.avancar(100);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(erros, 1);
    EXPECT_EQ(afters_pendentes(&w), 0);
    parar();
    // The handler refers to the local erros, so it is replaced before that goes out of scope.
    definir_tratador_de_erros({});
}

TEST(CancelarAfters, SoOsDaTelaEDescendentes)
{
    RelogioManual relogio;
    QWidget janela;
    auto* tela = new QWidget(&janela);
    auto* filho = new QWidget(tela);
    int disparos = 0;
    after(tela, 10, [&] { ++disparos; });
    after(filho, 0, [&] { ++disparos; });
    after(filho, 500, [&] { ++disparos; });
    bool da_janela = false;
    after(&janela, 10, [&] { da_janela = true; });
    // One timer on tela and two on filho make 3; the parent window's timer is left alone.
    EXPECT_EQ(cancelar_afters_pendentes(tela), 3);
    EXPECT_EQ(cancelar_afters_pendentes(tela), 0);
    // A null widget matches nothing, rather than everything: the window's timer still fires below.
    EXPECT_EQ(cancelar_afters_pendentes(nullptr), 0);
    relogio.avancar(1000);
    EXPECT_EQ(disparos, 0);
    EXPECT_TRUE(da_janela);
}

TEST(AfterReal, QTimerDisparaNoLacoDeEventos)
{
    // Without the manual clock the registry uses real single-shot timers;
    // a zero delay fires on the next pass of the event loop.
    QWidget w;
    bool rodou = false;
    after(
        &w, 0, [&] { rodou = true; }, Qt::PreciseTimer);
    EXPECT_EQ(afters_pendentes(&w), 1);
    // The pass limit makes a timer that never fires fail the test instead of hanging it.
    for (int i = 0; i < 100 && !rodou; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(rodou);
    EXPECT_EQ(afters_pendentes(&w), 0);
}
