#include "telas/execucao/tempo.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <QObject>
#include <QTimer>

namespace veltramond::telas::execucao {

TempoQt::TempoQt(QObject* dono) : dono_(dono) {}

TempoQt::~TempoQt() {
    // deleteLater: the clock may go away from inside one of its own timers' callbacks.
    for (auto& [id, timer] : timers_) {
        timer->stop();
        timer->deleteLater();
    }
}

std::int64_t TempoQt::agora_ns() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

IdTimer TempoQt::armar(int ms, std::function<void()> funcao) {
    if (ms < 0) ms = 0;
    return armar_ate(agora() + ms / 1000.0, ms > 2 ? ms - 2 : 0, std::move(funcao));
}

IdTimer TempoQt::armar_em(double segundos, std::function<void()> funcao) {
    if (!(segundos > 0)) segundos = 0;
    const int ms = static_cast<int>(segundos * 1000.0);
    return armar_ate(agora() + segundos, ms > 2 ? ms - 2 : 0, std::move(funcao));
}

IdTimer TempoQt::armar_ate(double devido, int ms_acordar, std::function<void()> funcao) {
    const IdTimer id = proximo_++;
    // Not a child of the screen: a timer must never be deleted while its own callback runs.
    auto* timer = new QTimer();
    if (dono_) timer->moveToThread(dono_->thread());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The event loop wakes with millisecond granularity and usually a little
    // late: wake two milliseconds early and wait out the rest (at most ~2 ms) here.
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, devido, f = std::move(funcao)]() {
        timers_.erase(id);
        timer->deleteLater();
        while (agora() < devido && devido - agora() < 0.004) {
        }
        f();
    });
    timers_.emplace(id, timer);
    timer->start(ms_acordar);
    return id;
}

void TempoQt::cancelar(IdTimer id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

IdTimer Tempo::armar_em(double segundos, std::function<void()> funcao) {
    const double ms = std::ceil(segundos * 1000.0 - 0.000001);
    return armar(ms >= 1.0 ? (ms > 2e9 ? 2'000'000'000 : static_cast<int>(ms)) : 1, std::move(funcao));
}

IdTimer TempoSimulado::armar(int ms, std::function<void()> funcao) {
    const IdTimer id = proximo_++;
    std::int64_t devido = ns_ + static_cast<std::int64_t>(ms < 0 ? 0 : ms) * 1'000'000;
    if (desvio_) devido += desvio_(ms);
    if (devido < ns_) devido = ns_;
    const auto chave = std::make_pair(devido, seq_++);
    fila_.emplace(chave, std::make_pair(id, std::move(funcao)));
    chaves_.emplace(id, chave);
    return id;
}

void TempoSimulado::cancelar(IdTimer id) {
    auto it = chaves_.find(id);
    if (it == chaves_.end()) return;
    fila_.erase(it->second);
    chaves_.erase(it);
}

void TempoSimulado::avancar(double segundos) {
    const std::int64_t fim = ns_ + static_cast<std::int64_t>(segundos * 1e9 + (segundos >= 0 ? 0.5 : -0.5));
    while (!fila_.empty() && fila_.begin()->first.first <= fim) {
        auto no = fila_.extract(fila_.begin());
        chaves_.erase(no.mapped().first);
        if (no.key().first > ns_) ns_ = no.key().first;
        no.mapped().second();
    }
    if (fim > ns_) ns_ = fim;
}

void TempoSimulado::bloquear(double segundos) {
    ns_ += static_cast<std::int64_t>(segundos * 1e9 + 0.5);
}

}  // namespace veltramond::telas::execucao
