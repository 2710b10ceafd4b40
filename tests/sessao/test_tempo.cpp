// The real clock's timers: order, cancelling, never early, and a clock that
// goes away from inside one of its own callbacks.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "telas/execucao/tempo.h"

using namespace veltramond::telas::execucao;

namespace {

// Runs the event loop until `pronto` or `limite_ms`.
template <class F>
void rodar_ate(F pronto, int limite_ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < limite_ms) {
        QEventLoop laco;
        QTimer::singleShot(5, &laco, &QEventLoop::quit);
        laco.exec();
    }
}

TEST(TempoReal, OrdemCancelamentoENuncaAntesDoPrazo) {
    QObject dono;
    TempoQt t(&dono);
    std::vector<std::string> ordem;
    std::vector<std::int64_t> adiantados;
    auto marcar = [&](const char* nome, std::int64_t devido) {
        return [&, nome, devido]() {
            ordem.push_back(nome);
            if (t.agora_ns() < devido) adiantados.push_back(devido - t.agora_ns());
        };
    };
    const std::int64_t t0 = t.agora_ns();
    t.armar(30, marcar("a", t0 + 30'000'000));
    t.armar_em(0.0105, marcar("b", t0 + 10'500'000));
    const IdTimer c = t.armar(20, marcar("c", t0 + 20'000'000));
    t.armar_cosmetico(15, marcar("cosmetico", t0));  // coarse: order against the others not promised
    const IdTimer d = t.armar_cosmetico(5, marcar("d", t0));
    t.cancelar(c);
    t.cancelar(d);
    t.cancelar(12345);  // unknown: ignored
    // Each cancelled one was due before a later one of its own kind that has
    // run ("c" before "a", "d" before "cosmetico"): by then it stayed silent.
    rodar_ate([&] { return ordem.size() >= 3; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ordem.size(), 3u);
    std::erase(ordem, std::string("cosmetico"));
    EXPECT_EQ(ordem, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(adiantados.empty());
    EXPECT_EQ(t.pendentes(), 0u);
}

TEST(TempoReal, RelogioDestruidoNoProprioCallback) {
    QObject dono;
    auto* t = new TempoQt(&dono);
    int rodados = 0;
    t->armar(1, [&]() {
        ++rodados;
        delete t;
    });
    t->armar(40, [&]() { ++rodados; });
    t->armar_cosmetico(40, [&]() { ++rodados; });
    // Later timers of both kinds on a clock that lives on: by the time they
    // have run, the dead clock's ones were long due.
    TempoQt outro(&dono);
    bool preciso = false, cosmetico = false;
    outro.armar(80, [&]() { preciso = true; });
    outro.armar_cosmetico(80, [&]() { cosmetico = true; });
    rodar_ate([&] { return preciso && cosmetico; });
    ASSERT_TRUE(preciso && cosmetico);
    EXPECT_EQ(rodados, 1);
}

}  // namespace
