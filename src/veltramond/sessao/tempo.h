#pragma once
// The session's sense of time: a monotonic clock and one-shot timers, behind
// one interface so that tests run whole sessions in simulated time.

#include <cstdint>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

class QObject;
class QTimer;

namespace veltramond::sessao {

using IdTimer = std::uint64_t;  // 0 stands for "no timer"

// The time slice of the calling thread, as the real clock asks the kernel for
// it while the thread has session timers. Every request goes through `pedir`,
// so that a test can see what was asked whatever the kernel makes of it.
namespace fatia_do_fio {
inline constexpr std::uint64_t CURTA_NS = 500'000;
// Asks for a slice of `ns` for the calling thread; 0 gives the kernel's default back.
void pedir(std::uint64_t ns);
// Puts `novo` in place of the kernel request (nullptr: the kernel again); returns the one before.
using Pedido = void (*)(std::uint64_t ns);
Pedido trocar(Pedido novo);
}  // namespace fatia_do_fio

// What should wait until the deadlines due now have all run. Starting a
// sound player puts a new process on the processors for some milliseconds:
// asked for at a point, it would hold the deadlines due at the same instant
// (the second's row, the end of a display) off a busy or single processor.
// While a real clock runs its due deadlines on this thread, `agendar` keeps
// `f` until that run is over, then runs it, in the order asked; anywhere
// else (simulated time included) `f` runs at once.
namespace apos_os_devidos {
bool em_curso();
void agendar(std::function<void()> f);
}  // namespace apos_os_devidos

class Tempo {
public:
    virtual ~Tempo() = default;
    // Monotonic nanoseconds (the `_monotonic` seam); never the calendar. Whole
    // numbers, so that differences of readings are exact.
    virtual std::int64_t agora_ns() = 0;
    // The same reading in seconds.
    double agora() { return static_cast<double>(agora_ns()) / 1e9; }
    // One-shot timer after `ms` milliseconds; returns its id (never 0).
    virtual IdTimer armar(int ms, std::function<void()> funcao) = 0;
    // Cancels a pending timer; an id that already ran or is unknown is ignored.
    virtual void cancelar(IdTimer id) = 0;
    // One-shot timer for a clock deadline `segundos` ahead. By default the
    // delay in whole milliseconds rounded up (at least 1); a real clock may do
    // better. A deadline already past (`segundos` <= 0, a step re-armed by a
    // late one) keeps its place: it runs after the overdue timers due before
    // it and before those due after it.
    virtual IdTimer armar_em(double segundos, std::function<void()> funcao);
    // Runs now, in deadline order, every timer whose deadline has passed: what
    // comes from outside the clock (a press) goes after the steps it is later than.
    virtual void rodar_devidos() { rodar_devidos_ate(agora_ns()); }
    // The same for the timers due by the reading `ns` (not later than now):
    // a press that waited goes after the steps due before its own instant
    // and before those due after it.
    virtual void rodar_devidos_ate(std::int64_t /*ns*/) {}
    // The latest deadline among the timers run so far, or the reading at
    // which one ran when that came first; 0: none ran. Nothing can be put
    // back before it: what those timers did stands.
    std::int64_t ultimo_devido_ns() const { return _ultimo_devido; }
    // The earliest deadline among the pending timers; none: no timer pending
    // (the default, for a clock that cannot tell).
    virtual std::optional<std::int64_t> proximo_devido_ns() { return std::nullopt; }
    // One-shot timer for what only decorates the screen (animations, pulses,
    // blinks): no precision asked. By default an ordinary timer.
    virtual IdTimer armar_cosmetico(int ms, std::function<void()> funcao) { return armar(ms, std::move(funcao)); }

protected:
    // A timer of deadline `devido_ns` is about to run (its deadline, or the reading when it ran early).
    void ao_disparar(std::int64_t devido_ns) { _ultimo_devido = std::max(_ultimo_devido, devido_ns); }

private:
    std::int64_t _ultimo_devido = 0;
};

// The instants of input events on the session's clock. The window system
// stamps each event in milliseconds of a clock of its own (32 bits on X11,
// a counter of its own in a test's simulated input): the smallest gap seen
// between an event's stamp and its arrival is taken for no wait at all, so
// that an event handed over late (the interface thread was held) goes back
// by as long as it waited. That gap may grow by a tenth of a millisecond a
// second, so that a stamp clock a little slower than this one (a display
// served by another machine) does not put events ever further back.
// Events may arrive out of order: a 32-bit stamp is read as the nearest to
// the latest one seen, so that one a little older than it (just before a
// wrap of that clock, or not) stays a little older, and one that wrapped
// around goes on from it.
class InstanteDaEntrada {
public:
    // The reading at which the event stamped `carimbo_ms` happened, given the
    // reading `chegada_ns` at its arrival; never later than its arrival.
    std::int64_t instante_ns(std::uint64_t carimbo_ms, std::int64_t chegada_ns);

private:
    std::optional<std::int64_t> _atraso_minimo;  // arrival - stamp, ns
    std::int64_t _chegada_anterior = 0;
    std::optional<std::int64_t> _ultimo_carimbo;  // the latest stamp seen, its wraps counted in
    bool _largo = false;                          // a stamp beyond 32 bits came: a wider counter, never wrapped
};

// Real time: steady clock. The session's timers go by absolute deadlines to
// the nanosecond, never by the event loop's millisecond rounding, and nothing
// spins: on Linux a kernel timer descriptor set to the earliest deadline wakes
// the owner's thread itself; elsewhere a thread of this clock sleeps to each
// deadline and hands the call to the owner's thread ahead of its ordinary
// events. Cosmetic timers are plain coarse toolkit timers. The owner of this
// object (the screen) destroys it, and with it every pending timer.
class TempoQt final : public Tempo {
public:
    explicit TempoQt(QObject* dono);
    ~TempoQt() override;
    std::int64_t agora_ns() override;
    IdTimer armar(int ms, std::function<void()> funcao) override;
    // To the nanosecond rather than to the millisecond above.
    IdTimer armar_em(double segundos, std::function<void()> funcao) override;
    // Coarse; one that falls due less than RESGUARDO_NS before a session
    // timer's deadline waits until just after it, so that its work and the
    // painting it causes do not hold that timer back.
    IdTimer armar_cosmetico(int ms, std::function<void()> funcao) override;
    static constexpr std::int64_t RESGUARDO_NS = 8'000'000;
    // A deadline due this soon after a round of due ones is run in that round.
    static constexpr std::int64_t JUNTO_NS = 300'000;
    // A round that comes this late (the thread was held) first lets the event
    // loop hand over the input that waited with it.
    static constexpr std::int64_t CEDE_NS = 20'000'000;
    // How long such a round waits for that input when another thread hands it over.
    static constexpr int ESPERA_ENTRADA_MS = 10;
    void cancelar(IdTimer id) override;
    void rodar_devidos() override;
    // Runs no deadline later than `ns`, and waits for none just ahead.
    void rodar_devidos_ate(std::int64_t ns) override;
    std::optional<std::int64_t> proximo_devido_ns() override;
    std::size_t pendentes() const { return _precisos.size() + _cosmeticos.size(); }

    struct Despertador;
    class Receptor;

private:
    IdTimer _armar_ate(std::int64_t devido_ns, std::function<void()> funcao);
    void _disparar(IdTimer id, std::int64_t devido_ns);
    void _iniciar_despertador();
    void _parar_despertador();
    void _agendar(std::int64_t devido_ns, IdTimer id);
    void _desagendar(IdTimer id);
    // The descriptor's deadline came: what is due runs (by `limite`, when
    // given: no later deadline, and no wait for one just ahead).
    void _acordar(std::optional<std::int64_t> limite = std::nullopt);
    void _ao_despertar();              // the descriptor's notice
    bool _adiada = false;              // a late round waits for the input handed over before it
    std::int64_t _proximo_prazo_ns();  // earliest pending deadline; 0: none
    QObject* _dono;
    std::shared_ptr<bool> _vivo;  // gone with the clock, even inside one of its callbacks
    IdTimer _proximo = 1;
    std::unordered_map<IdTimer, std::function<void()>> _precisos;
    std::unordered_map<IdTimer, QTimer*> _cosmeticos;
    Receptor* _receptor = nullptr;
    std::unique_ptr<Despertador> _despertador;
};

// Simulated time for tests and scripted runs: nothing happens until the test
// advances the clock; due timers then run in due order with the clock set to
// their due time (plus the configured lateness), or left where a hold
// (`bloquear`) put it.
class TempoSimulado final : public Tempo {
public:
    std::int64_t agora_ns() override { return _ns; }
    IdTimer armar(int ms, std::function<void()> funcao) override;
    // A deadline ahead as the default does; one already past at its own instant, with no lateness added.
    IdTimer armar_em(double segundos, std::function<void()> funcao) override;
    void cancelar(IdTimer id) override;
    void rodar_devidos_ate(std::int64_t ns) override;
    std::optional<std::int64_t> proximo_devido_ns() override
    {
        return _fila.empty() ? std::nullopt : std::optional<std::int64_t>(_fila.begin()->first.first);
    }

    // Runs every timer due up to now + segundos, in order, then sets the clock there.
    void avancar(double segundos);
    // Moves the clock without running anything: a blocked event loop.
    void bloquear(double segundos);
    // Lateness (negative: earliness) in nanoseconds applied to each timer armed from now on.
    void definir_desvio(std::function<std::int64_t(int ms)> desvio) { _desvio = std::move(desvio); }
    std::size_t pendentes() const { return _fila.size(); }
    // Timers due at one same instant run in the order they were armed, or,
    // with `true`, the last armed first: what the engine records must not
    // depend on which of two timers of one deadline a clock runs first.
    void ultimo_armado_primeiro(bool sim) { _inverso = sim; }

private:
    bool _inverso = false;
    std::int64_t _ns = 1'000'000'000;  // start away from 0 so "no reading" is never confused with a reading
    IdTimer _proximo = 1;
    std::uint64_t _seq = 0;
    std::map<std::pair<std::int64_t, std::uint64_t>, std::pair<IdTimer, std::function<void()>>> _fila;
    std::unordered_map<IdTimer, std::pair<std::int64_t, std::uint64_t>> _chaves;
    std::function<std::int64_t(int)> _desvio;
    IdTimer _enfileirar(std::int64_t devido, std::function<void()> funcao);
};

}  // namespace veltramond::sessao
