// The real clock's timers: order, cancelling, never early, and a clock that
// goes away from inside one of its own callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "sessao/tempo.h"
#include "suporte/espera.h"

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#endif

using namespace veltramond::sessao;

namespace {

TEST(TempoReal, OrdemCancelamentoENuncaAntesDoPrazo)
{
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
    // Each deadline from the instant it is armed: a loaded machine may stall the test between two of them.
    const std::int64_t t0 = t.agora_ns();
    t.armar(30, marcar("a", t0 + 30'000'000));
    const std::int64_t tb = t.agora_ns();
    t.armar_em(0.0105, marcar("b", tb + 10'500'000));
    const IdTimer c = t.armar(20, marcar("c", t0 + 20'000'000));
    t.armar_cosmetico(15, marcar("cosmetico", t0));  // coarse: order against the others not promised
    const IdTimer d = t.armar_cosmetico(5, marcar("d", t0));
    t.cancelar(c);
    t.cancelar(d);
    t.cancelar(12345);  // unknown: ignored
    // Each cancelled one was due before a later one of its own kind that has
    // run ("c" before "a", "d" before "cosmetico"): by then it stayed silent.
    vt_teste::esperar_ate([&] { return ordem.size() >= 3; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ordem.size(), 3u);
    std::erase(ordem, std::string("cosmetico"));
    const std::vector<std::string> esperada = tb + 10'500'000 < t0 + 30'000'000 ? std::vector<std::string>{"b", "a"}
                                                                                : std::vector<std::string>{"a", "b"};
    EXPECT_EQ(ordem, esperada);
    EXPECT_TRUE(adiantados.empty());
    EXPECT_EQ(t.pendentes(), 0u);
}

// A decoration that falls due in the last moments before a session deadline
// runs after that deadline, so that its work does not hold the session back;
// with no deadline pending it runs on its own time. (Delays of 20 ms or less:
// the toolkit keeps those to the millisecond, longer coarse ones may come early.)
TEST(TempoReal, DecoracaoCedeAoPrazoDaSessao)
{
    QObject dono;
    TempoQt t(&dono);
    const std::int64_t prazo = t.agora_ns() + 15'000'000;
    std::int64_t rodou_prazo = 0, rodou_colada = 0, rodou_sozinha = 0;
    t.armar(15, [&]() { rodou_prazo = t.agora_ns(); });
    t.armar_cosmetico(13, [&]() { rodou_colada = t.agora_ns(); });  // 2 ms before the deadline
    vt_teste::esperar_ate([&] { return rodou_prazo && rodou_colada; });
    ASSERT_TRUE(rodou_prazo && rodou_colada);
    EXPECT_GE(rodou_colada, prazo);
    EXPECT_GE(rodou_colada, rodou_prazo);
    const std::int64_t t1 = t.agora_ns();
    t.armar_cosmetico(5, [&]() { rodou_sozinha = t.agora_ns(); });
    vt_teste::esperar_ate([&] { return rodou_sozinha != 0; });
    EXPECT_GE(rodou_sozinha, t1 + 4'000'000);
}

// Timers that fall due together run in the order of their deadlines; one armed
// already due from inside a callback still runs; a cancelled earliest
// deadline lets the next one through on time.
TEST(TempoReal, PrazosJuntosArmadosDentroECanceladoPrimeiro)
{
    QObject dono;
    TempoQt t(&dono);
    std::vector<std::string> ordem;
    const std::int64_t t0 = t.agora_ns();
    // Armed in this order, each deadline is at least as late as the one
    // before it however long the test thread waits for a processor in between.
    std::int64_t rodou_c = 0;
    t.armar(10, [&]() {
        ordem.push_back("c");
        rodou_c = t.agora_ns();
    });
    const IdTimer cedo = t.armar(5, [&]() { ordem.push_back("cancelado"); });
    t.cancelar(cedo);
    t.armar_em(0.020, [&]() {
        ordem.push_back("a");
        t.armar(0, [&]() { ordem.push_back("dentro"); });
    });
    t.armar_em(0.020, [&]() { ordem.push_back("b"); });
    vt_teste::esperar_ate([&] { return ordem.size() >= 4; });
    const auto pos = [&](const char* n) { return std::find(ordem.begin(), ordem.end(), n) - ordem.begin(); };
    ASSERT_EQ(ordem.size(), 4u);
    EXPECT_EQ(ordem.front(), "c");
    EXPECT_LT(pos("a"), pos("b"));
    EXPECT_LT(pos("a"), pos("dentro"));
    EXPECT_EQ(pos("cancelado"), 4);
    EXPECT_GE(rodou_c, t0 + 10'000'000);
    EXPECT_EQ(t.pendentes(), 0u);
}

// After a hold of the event loop, the overdue timers run in the order of
// their deadlines, and one that a late callback arms for a deadline already
// past takes its place among them, not after them: on the real clock and on
// the simulated one alike. One armed for now comes after them all.
TEST(TempoReal, AtrasadosEmOrdemDePrazoComOsRearmadosNoPassado)
{
    struct Relogio {
        const char* nome;
        std::function<void(Tempo&, std::int64_t)> segurar;  // holds the loop until that reading
        std::function<void(Tempo&)> soltar;                 // lets the overdue timers run
    };
    const std::vector<Relogio> relogios = {
        {"real",
         [](Tempo& t, std::int64_t ate) {
             while (t.agora_ns() < ate) {
             }
         },
         [](Tempo&) {}},
        {"simulated",
         [](Tempo& t, std::int64_t ate) {
             static_cast<TempoSimulado&>(t).bloquear(static_cast<double>(ate - t.agora_ns()) / 1e9);
         },
         [](Tempo& t) { static_cast<TempoSimulado&>(t).avancar(0.0); }},
    };
    for (const auto& r : relogios) {
        SCOPED_TRACE(r.nome);
        QObject dono;
        std::unique_ptr<Tempo> t;
        if (std::string(r.nome) == "real")
            t = std::make_unique<TempoQt>(&dono);
        else
            t = std::make_unique<TempoSimulado>();
        std::vector<std::string> ordem;
        const std::int64_t t0 = t->agora_ns();
        t->armar(5, [&]() {
            ordem.push_back("a");
            const double ate_c = static_cast<double>(t0 + 15'000'000 - t->agora_ns()) / 1e9;
            t->armar_em(ate_c, [&]() { ordem.push_back("c, re-armed in the past"); });
            t->armar_em(0.0, [&]() { ordem.push_back("d, armed for now"); });
        });
        t->armar(30, [&]() { ordem.push_back("b"); });
        r.segurar(*t, t0 + 60'000'000);
        r.soltar(*t);
        vt_teste::esperar_ate([&] { return ordem.size() >= 4; });
        EXPECT_EQ(ordem, (std::vector<std::string>{"a", "c, re-armed in the past", "b", "d, armed for now"}));
    }
}

// A deadline armed before a round and due within moments of it runs in that
// round (never before its time), ahead of whatever the round's calls left
// for the event loop; a later one waits for a round of its own, and so does
// one behind a timer armed during the round, which keeps the deadline order.
TEST(TempoReal, PrazoQuaseJuntoEntraNaRodada)
{
    for (const bool arma_na_rodada : {false, true}) {
        SCOPED_TRACE(arma_na_rodada ? "a timer armed for now in the round" : "nothing armed in the round");
        // A machine busy enough to hold this thread back past the later
        // timer's time makes that timer due in the round as well: such a try
        // shows nothing and is made again. One that holds it back past that
        // time before the first one's call arms its timer makes that timer's
        // deadline the later one: it then runs after, in deadline order (a
        // try where the later time fell within the arming shows nothing).
        bool visto = false;
        for (int tentativa = 0; tentativa < 5 && !visto; ++tentativa) {
            QObject dono;
            TempoQt t(&dono);
            std::vector<std::string> ordem;
            std::int64_t b_rodou = 0, armando = 0, armado = 0;
            const std::int64_t t0 = t.agora_ns();
            const std::int64_t da = t0 + 20'000'000, db = da + TempoQt::JUNTO_NS / 2;
            t.armar_em(static_cast<double>(da - t.agora_ns()) / 1e9, [&]() {
                ordem.push_back("a");
                if (!arma_na_rodada) return;
                armando = t.agora_ns();
                t.armar(0, [&]() { ordem.push_back("armado na rodada"); });
                armado = t.agora_ns();
            });
            t.armar_em(static_cast<double>(db - t.agora_ns()) / 1e9, [&]() {
                ordem.push_back("b");
                b_rodou = t.agora_ns();
            });
            t.armar(40, [&]() { ordem.push_back("depois"); });
            // The round begins as soon as the first is due, before the second is.
            while (t.agora_ns() < da) {
            }
            const std::int64_t inicio = t.agora_ns();
            t.rodar_devidos();
            const bool a_tempo = t.agora_ns() < t0 + 40'000'000;
            if (!a_tempo || inicio >= t0 + 40'000'000 || (arma_na_rodada && armando < db && armado >= db)) {
                const std::size_t todos = arma_na_rodada ? 4 : 3;
                ASSERT_TRUE(vt_teste::esperar_ate("the later ones", [&] { return ordem.size() >= todos; }));
                continue;
            }
            visto = true;
            if (!arma_na_rodada) {
                EXPECT_EQ(ordem, (std::vector<std::string>{"a", "b"}));
            }
            const std::size_t todos = arma_na_rodada ? 4 : 3;
            ASSERT_TRUE(vt_teste::esperar_ate("the later ones", [&] { return ordem.size() >= todos; }));
            EXPECT_GE(b_rodou, db);
            const std::vector<std::string> esperada =
                !arma_na_rodada ? std::vector<std::string>{"a", "b", "depois"}
                : armado < db   ? std::vector<std::string>{"a", "armado na rodada", "b", "depois"}
                                : std::vector<std::string>{"a", "b", "armado na rodada", "depois"};
            EXPECT_EQ(ordem, esperada);
        }
        EXPECT_TRUE(visto) << "the machine held this thread back past the later timer in every try";
    }
}

// Work kept for after the due deadlines (a sound player's start) runs once
// every deadline of the round has run, in the order asked, what it asks for
// in turn after it; outside a round, and on the simulated clock, at once.
TEST(TempoReal, TrabalhoDepoisDosDevidosEsperaOFimDaRodada)
{
    QObject dono;
    TempoQt t(&dono);
    std::vector<std::string> ordem;
    t.armar(5, [&]() {
        ordem.push_back("a");
        EXPECT_TRUE(apos_os_devidos::em_curso());
        apos_os_devidos::agendar([&]() {
            ordem.push_back("depois de a");
            apos_os_devidos::agendar([&]() { ordem.push_back("pedido por ele"); });
        });
    });
    t.armar(10, [&]() {
        ordem.push_back("b");
        apos_os_devidos::agendar([&]() { ordem.push_back("depois de b"); });
    });
    // Both overdue when the loop runs again: one round. Counted from the
    // second's arming, which a busy machine may have held back well past the
    // first's: the later deadline lies at most 10 ms after it.
    const std::int64_t armados = t.agora_ns();
    while (t.agora_ns() < armados + 10'000'000) {
    }
    ASSERT_TRUE(vt_teste::esperar_ate("the round", [&] { return ordem.size() >= 5; }));
    EXPECT_EQ(ordem, (std::vector<std::string>{"a", "b", "depois de a", "depois de b", "pedido por ele"}));
    EXPECT_FALSE(apos_os_devidos::em_curso());

    ordem.clear();
    apos_os_devidos::agendar([&]() { ordem.push_back("fora"); });
    TempoSimulado simulado;
    simulado.armar(1, [&]() {
        apos_os_devidos::agendar([&]() { ordem.push_back("simulado"); });
        ordem.push_back("depois de agendar");
    });
    simulado.avancar(0.01);
    EXPECT_EQ(ordem, (std::vector<std::string>{"fora", "simulado", "depois de agendar"}));
}

TEST(TempoReal, RelogioDestruidoNoProprioCallback)
{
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
    vt_teste::esperar_ate([&] { return preciso && cosmetico; });
    ASSERT_TRUE(preciso && cosmetico);
    EXPECT_EQ(rodados, 1);
}

#if defined(__linux__)
// A round of deadlines that comes more than CEDE_NS late (the thread was
// held) lets the input that waited with it in first, and then runs: after
// one, two and three such rounds in a row, each hold ending with input
// queued behind it. The input comes on a descriptor of its own that the
// event loop watches after the clock's, as the window system's events are
// handed over after the clock's notice in the same turn of the loop; or,
// as when the whole program was stopped and its window system's reader
// thread went on with this one, from another thread 2 ms after the hold.
// Each hold arms the round's deadline itself, so nothing can run before it ends.
TEST(TempoReal, RodadaAtrasadaDeixaPassarAntesAEntradaQueEsperou)
{
    static_assert(TempoQt::ESPERA_ENTRADA_MS >= 5, "the other thread's 2 ms must fall well inside the wait");
    for (const bool de_outro_fio : {false, true})
        for (const int rodadas : {1, 2, 3}) {
            SCOPED_TRACE(std::to_string(rodadas) + " late round(s)" +
                         (de_outro_fio ? ", input from another thread" : ""));
            std::vector<std::thread> leitores;
            QObject dono;
            TempoQt t(&dono);
            const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            ASSERT_GE(fd, 0);
            std::vector<std::string> ordem;
            std::unique_ptr<QSocketNotifier> entrada;
            int segurada = 0, entradas = 0;
            std::function<void()> segurar;
            segurar = [&] {
                const int n = ++segurada;
                const std::int64_t prazo = t.agora_ns() + 1'000'000;
                t.armar_em(0.001, [&, n] {
                    ordem.push_back("round " + std::to_string(n));
                    if (n < rodadas) QMetaObject::invokeMethod(&dono, segurar, Qt::QueuedConnection);
                });
                if (!entrada) {
                    entrada = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
                    QObject::connect(entrada.get(), &QSocketNotifier::activated, entrada.get(), [&] {
                        std::uint64_t v = 0;
                        (void)!::read(fd, &v, sizeof v);
                        ordem.push_back("input " + std::to_string(++entradas));
                    });
                }
                // Held past the deadline by more than the round's allowance; the
                // input comes meanwhile, or from the other thread after the hold.
                const std::int64_t fim = prazo + TempoQt::CEDE_NS + 10'000'000;
                const std::uint64_t um = 1;
                if (de_outro_fio) {
                    leitores.emplace_back([fd, fim, um, &t] {
                        while (t.agora_ns() < fim + 2'000'000) std::this_thread::yield();
                        (void)!::write(fd, &um, sizeof um);
                    });
                } else {
                    while (t.agora_ns() < prazo + TempoQt::CEDE_NS / 2) {
                    }
                    (void)!::write(fd, &um, sizeof um);
                }
                while (t.agora_ns() < fim) {
                }
            };
            segurar();
            const std::size_t todos = 2 * static_cast<std::size_t>(rodadas);
            EXPECT_TRUE(vt_teste::esperar_ate("every round and input", [&] { return ordem.size() >= todos; }));
            std::vector<std::string> esperada;
            for (int n = 1; n <= rodadas; ++n) {
                esperada.push_back("input " + std::to_string(n));
                esperada.push_back("round " + std::to_string(n));
            }
            EXPECT_EQ(ordem, esperada);
            for (auto& l : leitores) l.join();
            entrada.reset();
            ::close(fd);
        }
}

// The calling thread's time slice by the kernel's account (sched_attr's
// sched_runtime, the third 64-bit field after size, policy and flags).
std::uint64_t fatia_ns()
{
    struct {
        std::uint32_t size, politica;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t prioridade;
        std::uint64_t fatia, prazo, periodo;
    } a{};
    if (::syscall(SYS_sched_getattr, 0, &a, sizeof a, 0) != 0) return 0;
    return a.fatia;
}

// Keeps the right to change scheduling out of this thread's effective
// capabilities while it lives, as for a lab user who is not root: the kernel
// then refuses some scheduling requests that it grants to root.
class SemPrivilegioDeEscalonamento {
public:
    SemPrivilegioDeEscalonamento()
    {
        if (::syscall(SYS_capget, &cab_, antes_) != 0) return;
        __user_cap_data_struct sem[2];
        std::memcpy(sem, antes_, sizeof sem);
        sem[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        ok_ = ::syscall(SYS_capset, &cab_, sem) == 0;
    }
    ~SemPrivilegioDeEscalonamento()
    {
        if (ok_) (void)::syscall(SYS_capset, &cab_, antes_);
    }
    SemPrivilegioDeEscalonamento(const SemPrivilegioDeEscalonamento&) = delete;
    SemPrivilegioDeEscalonamento& operator=(const SemPrivilegioDeEscalonamento&) = delete;

private:
    __user_cap_header_struct cab_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct antes_[2]{};
    bool ok_ = false;
};

// Whether this machine gives a thread of an ordinary user a slice of its
// own, asked without the clock: on a thread of its own, so that this one
// keeps its slice.
bool maquina_da_fatia_propria()
{
    bool pode = false;
    std::thread([&] {
        struct {
            std::uint32_t size, politica;
            std::uint64_t flags;
            std::int32_t nice;
            std::uint32_t prioridade;
            std::uint64_t fatia, prazo, periodo;
        } a{};
        if (::syscall(SYS_sched_getattr, 0, &a, sizeof a, 0) != 0) return;
        const std::uint64_t antes = a.fatia;
        a.size = sizeof a;
        a.flags = 0x01;  // reset on fork, as an ordinary user may
        a.fatia = antes > 600'000 ? 500'000 : 2'000'000;
        if (::syscall(SYS_sched_setattr, 0, &a, 0) != 0) return;
        pode = fatia_ns() != antes;
    }).join();
    return pode;
}

// What the clock asks for, whatever the kernel does with it: the short slice
// when the first clock of the thread gets a timer, nothing more for a second
// one, the default back only when the last one goes; a clock without timers
// asks nothing.
std::vector<std::uint64_t> g_pedidos;
TEST(TempoReal, FatiaPedidaComOPrimeiroRelogioEDevolvidaComOUltimo)
{
    g_pedidos.clear();
    const auto antes = veltramond::sessao::fatia_do_fio::trocar([](std::uint64_t ns) { g_pedidos.push_back(ns); });
    {
        QObject dono;
        {
            TempoQt sem_timers(&dono);
        }
        EXPECT_TRUE(g_pedidos.empty());
        auto primeiro = std::make_unique<TempoQt>(&dono);
        primeiro->armar(1000, [] {});
        EXPECT_EQ(g_pedidos, (std::vector<std::uint64_t>{veltramond::sessao::fatia_do_fio::CURTA_NS}));
        {
            TempoQt segundo(&dono);
            segundo.armar(1000, [] {});
        }
        EXPECT_EQ(g_pedidos, (std::vector<std::uint64_t>{veltramond::sessao::fatia_do_fio::CURTA_NS}))
            << "given back while a clock still had a timer";
        primeiro.reset();
        EXPECT_EQ(g_pedidos, (std::vector<std::uint64_t>{veltramond::sessao::fatia_do_fio::CURTA_NS, 0}));
        // Again with the second clock outliving the first.
        g_pedidos.clear();
        auto a = std::make_unique<TempoQt>(&dono);
        auto b = std::make_unique<TempoQt>(&dono);
        a->armar(1000, [] {});
        b->armar(1000, [] {});
        a.reset();
        EXPECT_EQ(g_pedidos, (std::vector<std::uint64_t>{veltramond::sessao::fatia_do_fio::CURTA_NS}));
        b.reset();
        EXPECT_EQ(g_pedidos, (std::vector<std::uint64_t>{veltramond::sessao::fatia_do_fio::CURTA_NS, 0}));
    }
    veltramond::sessao::fatia_do_fio::trocar(antes);
}

// And the kernel's side, without privileges, as the program runs in a lab:
// while a clock of this thread has session timers the thread runs on the
// short slice, a thread started meanwhile keeps the default one, and the
// default comes back with the last clock. Skipped only where the kernel gives
// an ordinary thread no slice of its own (asked above without the clock).
TEST(TempoReal, FatiaCurtaEnquantoHaRelogio)
{
    SemPrivilegioDeEscalonamento sem_privilegio;
    if (!maquina_da_fatia_propria()) GTEST_SKIP() << "this kernel gives an ordinary thread no slice of its own";
    const std::uint64_t padrao = fatia_ns();
    ASSERT_NE(padrao, veltramond::sessao::fatia_do_fio::CURTA_NS) << "this thread already runs on the short slice";
    QObject dono;
    auto primeiro = std::make_unique<TempoQt>(&dono);
    primeiro->armar(1000, [] {});
    EXPECT_EQ(fatia_ns(), veltramond::sessao::fatia_do_fio::CURTA_NS);
    std::uint64_t do_outro_fio = 0;
    std::thread([&] { do_outro_fio = fatia_ns(); }).join();
    EXPECT_EQ(do_outro_fio, padrao);
    {
        TempoQt segundo(&dono);
        segundo.armar(1000, [] {});
        EXPECT_EQ(fatia_ns(), veltramond::sessao::fatia_do_fio::CURTA_NS);
    }
    EXPECT_EQ(fatia_ns(), veltramond::sessao::fatia_do_fio::CURTA_NS) << "the first clock still has its timer";
    primeiro.reset();
    EXPECT_EQ(fatia_ns(), padrao);
}
#endif

}  // namespace
