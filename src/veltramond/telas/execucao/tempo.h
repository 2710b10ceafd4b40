#pragma once
// The session's sense of time: a monotonic clock and one-shot timers, behind
// one interface so that tests run whole sessions in simulated time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

class QObject;
class QTimer;

namespace veltramond::telas::execucao {

using IdTimer = std::uint64_t;  // 0 stands for "no timer"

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
    // delay in whole milliseconds rounded up (at least 1); a real clock may do better.
    virtual IdTimer armar_em(double segundos, std::function<void()> funcao);
};

// Real time: steady clock and precise single-shot QTimers; the owner of this
// object (the screen) destroys it, and with it every pending timer.
class TempoQt final : public Tempo {
public:
    explicit TempoQt(QObject* dono);
    ~TempoQt() override;
    std::int64_t agora_ns() override;
    IdTimer armar(int ms, std::function<void()> funcao) override;
    // To the microsecond rather than to the millisecond above.
    IdTimer armar_em(double segundos, std::function<void()> funcao) override;
    void cancelar(IdTimer id) override;
    std::size_t pendentes() const { return timers_.size(); }

private:
    IdTimer armar_ate(double devido, int ms_acordar, std::function<void()> funcao);
    QObject* dono_;
    IdTimer proximo_ = 1;
    std::unordered_map<IdTimer, QTimer*> timers_;
};

// Simulated time for tests and scripted runs: nothing happens until the test
// advances the clock; due timers then run in due order with the clock set to
// their due time (plus the configured lateness).
class TempoSimulado final : public Tempo {
public:
    std::int64_t agora_ns() override { return ns_; }
    IdTimer armar(int ms, std::function<void()> funcao) override;
    void cancelar(IdTimer id) override;

    // Runs every timer due up to now + segundos, in order, then sets the clock there.
    void avancar(double segundos);
    // Moves the clock without running anything: a blocked event loop.
    void bloquear(double segundos);
    // Lateness (negative: earliness) in nanoseconds applied to each timer armed from now on.
    void definir_desvio(std::function<std::int64_t(int ms)> desvio) { desvio_ = std::move(desvio); }
    std::size_t pendentes() const { return fila_.size(); }

private:
    std::int64_t ns_ = 1'000'000'000;  // start away from 0 so "no reading" is never confused with a reading
    IdTimer proximo_ = 1;
    std::uint64_t seq_ = 0;
    std::map<std::pair<std::int64_t, std::uint64_t>, std::pair<IdTimer, std::function<void()>>> fila_;
    std::unordered_map<IdTimer, std::pair<std::int64_t, std::uint64_t>> chaves_;
    std::function<std::int64_t(int)> desvio_;
};

}  // namespace veltramond::telas::execucao
