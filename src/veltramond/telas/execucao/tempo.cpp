/*
 * Runs one-shot callbacks on a real clock or on a simulated one. On the real clock, a precise
 * timer leaves its callback in precisos_ and its deadline with a waking thread; that thread posts
 * only the id to receptor_, and disparar then runs the callback on the receiver's thread. Cosmetic
 * timers use coarse QTimers instead but draw ids from the same counter. The mutex covers the
 * deadline queue, not precisos_ or cosmeticos_, so arming, cancelling and firing belong on one
 * thread. The simulated clock keeps everything in an ordered map that avancar drains.
 */
#include "telas/execucao/tempo.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace veltramond::telas::execucao {

namespace {

// Reads the same steady_clock that the waking thread waits on, so a stored deadline converts
// directly into a wait_until time point.
std::int64_t agora_monotonico() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

QEvent::Type tipo_evento_timer() {
    static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
    return tipo;
}

// Carries the id and not the callback, so a timer cancelled after posting can still be recognised.
// Qt owns the event once it is posted.
struct EventoTimer final : QEvent {
    explicit EventoTimer(IdTimer i) : QEvent(tipo_evento_timer()), id(i) {}
    IdTimer id;
};

}  // namespace

// The waking thread: deadlines in order, a sleep to the earliest one, and a
// post to the owner's thread when it is reached.
struct TempoQt::Despertador {
    std::mutex trava;
    std::condition_variable sinal;
    // A multimap because two timers may share a deadline; equal keys keep the order in which they
    // were armed.
    std::multimap<std::int64_t, IdTimer> fila;
    // Finds a queue entry by id for cancelling. Multimap iterators stay valid while other entries
    // come and go.
    std::unordered_map<IdTimer, std::multimap<std::int64_t, IdTimer>::iterator> onde;
    bool parar = false;
    QObject* destino = nullptr;
    std::thread fio;

    void laco() {
        std::unique_lock<std::mutex> lk(trava);
        while (!parar) {
            if (fila.empty()) {
                sinal.wait(lk);
                continue;
            }
            const auto primeiro = fila.begin();
            const std::int64_t devido = primeiro->first;
            if (agora_monotonico() < devido) {
                // The wait releases the mutex, so the first entry may be cancelled or overtaken
                // meanwhile. The loop then starts over instead of reusing primeiro, which also
                // absorbs spurious wakeups.
                sinal.wait_until(lk, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(devido)));
                continue;
            }
            const IdTimer id = primeiro->second;
            onde.erase(id);
            fila.erase(primeiro);
            QCoreApplication::postEvent(destino, new EventoTimer(id), Qt::HighEventPriority);
        }
    }
};

class TempoQt::Receptor final : public QObject {
public:
    TempoQt* tempo = nullptr;
    bool event(QEvent* e) override {
        if (e->type() != tipo_evento_timer()) return QObject::event(e);
        if (tempo) tempo->disparar(static_cast<EventoTimer*>(e)->id);
        return true;
    }
};

TempoQt::TempoQt(QObject* dono) : dono_(dono) {
    receptor_ = new Receptor();
    receptor_->tempo = this;
    // The receiver has no parent, which moveToThread requires, and from here on its events run on
    // the owner's thread. Without an owner it stays on the constructing thread.
    if (dono_) receptor_->moveToThread(dono_->thread());
}

TempoQt::~TempoQt() {
    if (despertador_) {
        {
            std::lock_guard<std::mutex> g(despertador_->trava);
            // Set under the lock so the thread cannot miss it between testing parar and starting
            // to wait. The lock is released before the join, since laco needs it to leave its
            // wait, and the join comes before the receiver is given up so that no post can reach a
            // deleted object.
            despertador_->parar = true;
        }
        despertador_->sinal.notify_one();
        despertador_->fio.join();
    }
    // deleteLater: the clock may go away from inside one of its own timers'
    // callbacks; calls already posted die with the receiver.
    receptor_->tempo = nullptr;
    receptor_->deleteLater();
    for (auto& [id, timer] : cosmeticos_) {
        timer->stop();
        timer->deleteLater();
    }
}

std::int64_t TempoQt::agora_ns() { return agora_monotonico(); }

IdTimer TempoQt::armar(int ms, std::function<void()> funcao) {
    if (ms < 0) ms = 0;
    return armar_ate(agora_ns() + static_cast<std::int64_t>(ms) * 1'000'000, std::move(funcao));
}

IdTimer TempoQt::armar_em(double segundos, std::function<void()> funcao) {
    // Written as a negation so that NaN also becomes 0.
    if (!(segundos > 0)) segundos = 0;
    // Keeps the nanosecond count within 64 bits: 1e9 seconds is 1e18 ns, and the limit is about
    // 9.2e18.
    if (segundos > 1e9) segundos = 1e9;
    return armar_ate(agora_ns() + static_cast<std::int64_t>(std::ceil(segundos * 1e9)), std::move(funcao));
}

IdTimer TempoQt::armar_ate(std::int64_t devido, std::function<void()> funcao) {
    if (!despertador_) {
        despertador_ = std::make_unique<Despertador>();
        // Set before the thread starts, as laco reads it for every post.
        despertador_->destino = receptor_;
        despertador_->fio = std::thread([d = despertador_.get()]() { d->laco(); });
    }
    const IdTimer id = proximo_++;
    precisos_.emplace(id, std::move(funcao));
    bool primeiro;
    {
        std::lock_guard<std::mutex> g(despertador_->trava);
        auto it = despertador_->fila.emplace(devido, id);
        despertador_->onde.emplace(id, it);
        primeiro = it == despertador_->fila.begin();
    }
    // Only a new earliest deadline changes how long the thread sleeps.
    if (primeiro) despertador_->sinal.notify_one();
    return id;
}

void TempoQt::disparar(IdTimer id) {
    auto it = precisos_.find(id);
    if (it == precisos_.end()) return;  // cancelled after it was posted
    // The callback is moved out and its entry erased before the call, so it may arm timers, cancel
    // its own id or destroy this clock while it runs.
    auto f = std::move(it->second);
    precisos_.erase(it);
    f();
}

IdTimer TempoQt::armar_cosmetico(int ms, std::function<void()> funcao) {
    const IdTimer id = proximo_++;
    // Not a child of the screen: a timer must never be deleted while its own callback runs.
    auto* timer = new QTimer();
    if (dono_) timer->moveToThread(dono_->thread());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, f = std::move(funcao)]() {
        // Forgetting the id first keeps cancelar and the destructor away from this timer while f
        // runs. Nothing after f() touches the clock, which f may have destroyed.
        cosmeticos_.erase(id);
        timer->deleteLater();
        f();
    });
    cosmeticos_.emplace(id, timer);
    timer->start(ms < 0 ? 0 : ms);
    return id;
}

void TempoQt::cancelar(IdTimer id) {
    // An id lives in at most one of the two maps. If the deadline was already posted, onde no
    // longer has it, and removing the callback is what makes disparar ignore the event.
    if (precisos_.erase(id)) {
        std::lock_guard<std::mutex> g(despertador_->trava);
        auto it = despertador_->onde.find(id);
        if (it != despertador_->onde.end()) {
            despertador_->fila.erase(it->second);
            despertador_->onde.erase(it);
        }
        return;
    }
    auto it = cosmeticos_.find(id);
    if (it == cosmeticos_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    cosmeticos_.erase(it);
}

IdTimer Tempo::armar_em(double segundos, std::function<void()> funcao) {
    // The small subtraction absorbs floating-point noise, so a product just above 2 ms gives 2 and
    // not 3, while 2.1 ms still gives 3. Zero, negative and NaN delays give 1, and large ones are
    // capped to fit an int.
    const double ms = std::ceil(segundos * 1000.0 - 0.000001);
    return armar(ms >= 1.0 ? (ms > 2e9 ? 2'000'000'000 : static_cast<int>(ms)) : 1, std::move(funcao));
}

IdTimer TempoSimulado::armar(int ms, std::function<void()> funcao) {
    const IdTimer id = proximo_++;
    std::int64_t devido = ns_ + static_cast<std::int64_t>(ms < 0 ? 0 : ms) * 1'000'000;
    if (desvio_) devido += desvio_(ms);
    // A negative deviation may not put a timer in the past: 5 ms with a deviation of -6,000,000 ns
    // becomes due now.
    if (devido < ns_) devido = ns_;
    // The sequence number makes keys unique and runs timers with the same due time in arming
    // order.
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
        // Extracting the node keeps the callback alive outside the map, so it may arm or cancel
        // freely. The loop looks at the first entry again each time, so a timer armed by a
        // callback and due by fim runs in this same call.
        auto no = fila_.extract(fila_.begin());
        chaves_.erase(no.mapped().first);
        // The clock never moves back: a timer left overdue by bloquear runs at the current, later
        // time.
        if (no.key().first > ns_) ns_ = no.key().first;
        no.mapped().second();
    }
    if (fim > ns_) ns_ = fim;
}

void TempoSimulado::bloquear(double segundos) {
    ns_ += static_cast<std::int64_t>(segundos * 1e9 + 0.5);
}

}  // namespace veltramond::telas::execucao
