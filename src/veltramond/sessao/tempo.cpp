#include "sessao/tempo.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#if defined(__linux__)
#include <sched.h>
#include <time.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QThread>

#include <QSocketNotifier>
#endif

namespace veltramond::sessao {

namespace {

std::int64_t agora_monotonico()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

QEvent::Type tipo_evento_timer()
{
    static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
    return tipo;
}

struct EventoTimer final : QEvent {
    explicit EventoTimer(IdTimer i) : QEvent(tipo_evento_timer()), id(i) {}
    IdTimer id;
};

// The real clocks' runs of due deadlines on this thread (nested when a
// callback runs an event loop), and what waits for the outermost to end.
thread_local int t_lotes = 0;
thread_local std::vector<std::function<void()>> t_depois;

struct Lote {
    Lote() { ++t_lotes; }
    ~Lote()
    {
        if (t_lotes > 1) {
            --t_lotes;
            return;
        }
        // Still "in a run" while the waiting work runs: what it asks for in turn goes after it.
        while (!t_depois.empty()) {
            std::vector<std::function<void()>> agora;
            agora.swap(t_depois);
            for (auto& f : agora) {
                try {
                    f();
                } catch (...) {
                }
            }
        }
        t_lotes = 0;
    }
    Lote(const Lote&) = delete;
    Lote& operator=(const Lote&) = delete;
};

}  // namespace

bool apos_os_devidos::em_curso() { return t_lotes > 0; }

void apos_os_devidos::agendar(std::function<void()> f)
{
    if (!f) return;
    if (t_lotes > 0) {
        t_depois.push_back(std::move(f));
        return;
    }
    f();
}

#if defined(__linux__)

namespace {

// While a clock has session timers, its thread asks the kernel for short
// time slices (fatia_do_fio::CURTA_NS). On a busy machine a thread woken at a deadline waits
// for a processor as long as the kernel lets the running task finish its
// slice and the woken one pay back the processor time it ran ahead of the
// others, both bounded by the woken thread's own slice: with the default
// one (about 3 ms) that wait reached several milliseconds under load.

// Clocks of this thread holding the short slice; the last one gives it back.
thread_local int t_relogios_com_fatia = 0;

// The kernel's `struct sched_attr` (its first version; the C library has
// no wrapper, and the kernel header clashes with <sched.h>).
struct AtributosEscalonamento {
    std::uint32_t size;
    std::uint32_t politica;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t prioridade;
    std::uint64_t fatia_ns;  // sched_runtime: the slice, for ordinary threads
    std::uint64_t prazo;
    std::uint64_t periodo;
};

// 0 gives the thread the kernel's default slice back. Kernels without
// per-thread slices ignore the value; the thread's policy and nice stay.
// Threads started meanwhile (workers) get the default slice, not this one.
// The reset-on-fork mark stays on the thread once set: without privileges
// the kernel refuses a request that clears it, and the slice would then
// never be given back.
void pedir_ao_kernel(std::uint64_t ns)
{
    constexpr std::uint64_t SO_ESTE_FIO = 0x01;  // SCHED_FLAG_RESET_ON_FORK
    AtributosEscalonamento a{};
    if (::syscall(SYS_sched_getattr, 0, &a, sizeof a, 0) != 0 || a.politica != SCHED_OTHER) return;
    a.size = sizeof a;
    a.flags = SO_ESTE_FIO;
    a.fatia_ns = ns;
    (void)::syscall(SYS_sched_setattr, 0, &a, 0);
}

// A test's stand-in for the kernel request; none: the kernel.
std::atomic<fatia_do_fio::Pedido> pedido_substituto{nullptr};

}  // namespace

void fatia_do_fio::pedir(std::uint64_t ns)
{
    if (const Pedido p = pedido_substituto.load()) {
        p(ns);
        return;
    }
    pedir_ao_kernel(ns);
}

fatia_do_fio::Pedido fatia_do_fio::trocar(Pedido novo) { return pedido_substituto.exchange(novo); }

// A timer descriptor of the kernel set to the earliest deadline (absolute,
// monotonic), watched by the owner's event loop: the owner's thread itself is
// woken at the deadline, as a thread sleeping to it would be, with no second
// thread to wake first. Used on the owner's thread only.
struct TempoQt::Despertador {
    int fd = -1;
    QSocketNotifier* notificador = nullptr;
    std::multimap<std::int64_t, IdTimer> fila;
    std::unordered_map<IdTimer, std::multimap<std::int64_t, IdTimer>::iterator> onde;
    std::int64_t armado = 0;   // the deadline the descriptor is set to; 0: none
    bool fatia_curta = false;  // this clock holds its thread's short slice
    std::thread::id fio_da_fatia;

    void rearmar()
    {
        const std::int64_t alvo = fila.empty() ? 0 : fila.begin()->first;
        if (alvo == armado) return;
        armado = alvo;
        itimerspec v{};  // all zero: disarmed
        if (alvo > 0) {
            v.it_value.tv_sec = static_cast<time_t>(alvo / 1'000'000'000);
            v.it_value.tv_nsec = static_cast<long>(alvo % 1'000'000'000);
        }
        ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &v, nullptr);
    }
};

void TempoQt::_iniciar_despertador()
{
    auto d = std::make_unique<Despertador>();
    d->fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (d->fd < 0) return;  // no descriptor left: the waking thread below
    d->notificador = new QSocketNotifier(static_cast<qintptr>(d->fd), QSocketNotifier::Read);
    if (_dono) d->notificador->moveToThread(_dono->thread());
    QObject::connect(d->notificador, &QSocketNotifier::activated, d->notificador, [this]() { _ao_despertar(); });
    if (!_dono || _dono->thread() == QThread::currentThread()) {
        d->fatia_curta = true;
        d->fio_da_fatia = std::this_thread::get_id();
        if (t_relogios_com_fatia++ == 0) fatia_do_fio::pedir(fatia_do_fio::CURTA_NS);
    }
    _despertador = std::move(d);
}

// A round that comes late (the thread was held: a slow paint, a dialog's
// loop, a busy machine) first lets the event loop hand over what waited with
// it: the window system's input is dispatched after this descriptor's notice
// in the same turn of the loop, and a press made during the hold goes by its
// own instant, running itself the steps due before it (Tempo::rodar_devidos_ate).
// When the whole program was held (stopped, swapped out), the window system's
// reader thread went on with this one and hands that input over a moment
// after this notice: the round waits ESPERA_ENTRADA_MS for it. Its steps go by
// their own instants, so the wait changes nothing they record.
void TempoQt::_ao_despertar()
{
    auto& d = *_despertador;
    if (!_adiada && !d.fila.empty() && agora_ns() - d.fila.begin()->first > CEDE_NS) {
        std::uint64_t vezes = 0;
        (void)!::read(d.fd, &vezes, sizeof vezes);
        d.armado = 0;  // expired: set again by the round, or by a press's own run
        _adiada = true;
        const std::weak_ptr<bool> vivo = _vivo;
        QTimer::singleShot(ESPERA_ENTRADA_MS, Qt::PreciseTimer, d.notificador, [this, vivo]() {
            if (vivo.expired()) return;
            _adiada = false;
            if (_despertador) _acordar();
        });
        return;
    }
    _acordar();
}

void TempoQt::_acordar(std::optional<std::int64_t> limite)
{
    auto& d = *_despertador;
    if (!limite) {
        std::uint64_t vezes = 0;
        (void)!::read(d.fd, &vezes, sizeof vezes);
        d.armado = 0;  // expired: set again below
    }
    // What was due when the round began, earliest first, one at a time: a
    // timer that a callback arms for a deadline already past (a late step
    // re-arming the next) takes its place among them, ahead of later ones.
    // One armed for now or later waits for the next round, so that input gets
    // its turn in between.
    //
    // A deadline armed before the round and due within JUNTO_NS of its end
    // (the second's row a few microseconds after a point) joins it: the
    // thread sleeps to it rather than returning to the event loop, where it
    // would wait for the painting that the round's calls asked for.
    const std::int64_t agora = limite ? std::min(*limite, agora_ns()) : agora_ns();
    const IdTimer primeiro_da_rodada = _proximo;  // ids from here on were armed during the round
    const std::weak_ptr<bool> vivo = _vivo;
    const Lote lote;
    while (!d.fila.empty()) {
        const auto [devido, id] = *d.fila.begin();
        if (devido > agora) {
            if (limite || id >= primeiro_da_rodada) break;
            std::int64_t falta = devido - agora_ns();
            if (falta > JUNTO_NS) break;
            const timespec ate{static_cast<time_t>(devido / 1'000'000'000), static_cast<long>(devido % 1'000'000'000)};
            while (falta > 0 && ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ate, nullptr) == EINTR)
                falta = devido - agora_ns();
        }
        d.onde.erase(id);
        d.fila.erase(d.fila.begin());
        _disparar(id, std::min(devido, agora_ns()));
        if (vivo.expired()) return;  // the clock went away inside a callback
    }
    d.rearmar();
}

void TempoQt::_parar_despertador()
{
    if (!_despertador) return;
    if (_despertador->notificador) {
        // The descriptor leaves the event loop before it is closed; the
        // notifier may be the sender of the running callback: deleted later.
        _despertador->notificador->setEnabled(false);
        _despertador->notificador->deleteLater();
    }
    if (_despertador->fd >= 0) ::close(_despertador->fd);
    // Given back on the thread that asked for it (the counter is that thread's).
    if (_despertador->fatia_curta && _despertador->fio_da_fatia == std::this_thread::get_id() &&
        --t_relogios_com_fatia == 0)
        fatia_do_fio::pedir(0);
    _despertador.reset();
}

void TempoQt::_agendar(std::int64_t devido, IdTimer id)
{
    auto it = _despertador->fila.emplace(devido, id);
    _despertador->onde.emplace(id, it);
    _despertador->rearmar();
}

void TempoQt::rodar_devidos()
{
    if (_despertador) _acordar();
}

void TempoQt::rodar_devidos_ate(std::int64_t ns)
{
    if (_despertador) _acordar(ns);
}

std::int64_t TempoQt::_proximo_prazo_ns()
{
    if (!_despertador || _despertador->fila.empty()) return 0;
    return _despertador->fila.begin()->first;
}

void TempoQt::_desagendar(IdTimer id)
{
    auto it = _despertador->onde.find(id);
    if (it == _despertador->onde.end()) return;
    _despertador->fila.erase(it->second);
    _despertador->onde.erase(it);
    _despertador->rearmar();
}

#else

void fatia_do_fio::pedir(std::uint64_t) {}

fatia_do_fio::Pedido fatia_do_fio::trocar(Pedido) { return nullptr; }

// The waking thread: deadlines in order, a sleep to the earliest one, and a
// post to the owner's thread when it is reached.
struct TempoQt::Despertador {
    std::mutex trava;
    std::condition_variable sinal;
    std::multimap<std::int64_t, IdTimer> fila;
    std::unordered_map<IdTimer, std::multimap<std::int64_t, IdTimer>::iterator> onde;
    bool parar = false;
    QObject* destino = nullptr;
    std::thread fio;

    void laco()
    {
        std::unique_lock<std::mutex> lk(trava);
        while (!parar) {
            if (fila.empty()) {
                sinal.wait(lk);
                continue;
            }
            const auto primeiro = fila.begin();
            const std::int64_t devido = primeiro->first;
            if (agora_monotonico() < devido) {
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

void TempoQt::_iniciar_despertador()
{
    _despertador = std::make_unique<Despertador>();
    _despertador->destino = _receptor;
    _despertador->fio = std::thread([d = _despertador.get()]() { d->laco(); });
}

void TempoQt::_acordar(std::optional<std::int64_t>) {}

void TempoQt::_ao_despertar() {}

void TempoQt::rodar_devidos() {}

void TempoQt::rodar_devidos_ate(std::int64_t) {}

void TempoQt::_parar_despertador()
{
    if (!_despertador) return;
    {
        std::lock_guard<std::mutex> g(_despertador->trava);
        _despertador->parar = true;
    }
    _despertador->sinal.notify_one();
    _despertador->fio.join();
    _despertador.reset();
}

void TempoQt::_agendar(std::int64_t devido, IdTimer id)
{
    bool primeiro;
    {
        std::lock_guard<std::mutex> g(_despertador->trava);
        auto it = _despertador->fila.emplace(devido, id);
        _despertador->onde.emplace(id, it);
        primeiro = it == _despertador->fila.begin();
    }
    // Only a new earliest deadline changes how long the thread sleeps.
    if (primeiro) _despertador->sinal.notify_one();
}

std::int64_t TempoQt::_proximo_prazo_ns()
{
    if (!_despertador) return 0;
    std::lock_guard<std::mutex> g(_despertador->trava);
    return _despertador->fila.empty() ? 0 : _despertador->fila.begin()->first;
}

void TempoQt::_desagendar(IdTimer id)
{
    std::lock_guard<std::mutex> g(_despertador->trava);
    auto it = _despertador->onde.find(id);
    if (it == _despertador->onde.end()) return;
    _despertador->fila.erase(it->second);
    _despertador->onde.erase(it);
}

#endif

class TempoQt::Receptor final : public QObject {
public:
    TempoQt* tempo = nullptr;
    bool event(QEvent* e) override
    {
        if (e->type() != tipo_evento_timer()) return QObject::event(e);
        if (tempo) tempo->_disparar(static_cast<EventoTimer*>(e)->id, tempo->agora_ns());
        return true;
    }
};

TempoQt::TempoQt(QObject* dono) : _dono(dono), _vivo(std::make_shared<bool>(true))
{
    _receptor = new Receptor();
    _receptor->tempo = this;
    if (_dono) _receptor->moveToThread(_dono->thread());
}

TempoQt::~TempoQt()
{
    _vivo.reset();
    _parar_despertador();
    // deleteLater: the clock may go away from inside one of its own timers'
    // callbacks; calls already posted die with the receiver.
    _receptor->tempo = nullptr;
    _receptor->deleteLater();
    for (auto& [id, timer] : _cosmeticos) {
        timer->stop();
        timer->deleteLater();
    }
}

std::int64_t TempoQt::agora_ns() { return agora_monotonico(); }

IdTimer TempoQt::armar(int ms, std::function<void()> funcao)
{
    if (ms < 0) ms = 0;
    return _armar_ate(agora_ns() + static_cast<std::int64_t>(ms) * 1'000'000, std::move(funcao));
}

IdTimer TempoQt::armar_em(double segundos, std::function<void()> funcao)
{
    // A deadline already past keeps its own instant, so that it runs in its place among the overdue ones.
    if (!(segundos > -1e6)) segundos = -1e6;
    if (segundos > 1e9) segundos = 1e9;
    return _armar_ate(agora_ns() + static_cast<std::int64_t>(std::ceil(segundos * 1e9)), std::move(funcao));
}

IdTimer TempoQt::_armar_ate(std::int64_t devido, std::function<void()> funcao)
{
    if (!_despertador) _iniciar_despertador();
    const IdTimer id = _proximo++;
    _precisos.emplace(id, std::move(funcao));
    if (_despertador) {
        _agendar(devido, id);
    } else {
        // No waking thread nor descriptor to be had: a toolkit timer to the millisecond.
        auto* timer = new QTimer();
        if (_dono) timer->moveToThread(_dono->thread());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(_receptor, &QObject::destroyed, timer, &QObject::deleteLater);
        QObject::connect(timer, &QTimer::timeout, _receptor, [r = _receptor, id, timer]() {
            timer->deleteLater();
            if (r->tempo) r->tempo->_disparar(id, r->tempo->agora_ns());
        });
        const std::int64_t falta = devido - agora_ns();
        timer->start(static_cast<int>(std::clamp<std::int64_t>((falta + 999'999) / 1'000'000, 0, 2'000'000'000)));
    }
    return id;
}

void TempoQt::_disparar(IdTimer id, std::int64_t devido)
{
    auto it = _precisos.find(id);
    if (it == _precisos.end()) return;  // cancelled after it was posted
    auto f = std::move(it->second);
    _precisos.erase(it);
    ao_disparar(devido);
    const Lote lote;
    f();
}

IdTimer TempoQt::armar_cosmetico(int ms, std::function<void()> funcao)
{
    const IdTimer id = _proximo++;
    // Not a child of the screen: a timer must never be deleted while its own callback runs.
    auto* timer = new QTimer();
    if (_dono) timer->moveToThread(_dono->thread());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, id, timer, adiado = false, f = std::move(funcao)]() mutable {
                         // Decoration gives way to the session: what would run (and be painted)
                         // in the last moments before a deadline runs just after it, once.
                         const std::int64_t proximo = _proximo_prazo_ns(), falta = proximo - agora_ns();
                         if (!adiado && proximo != 0 && falta > 0 && falta <= RESGUARDO_NS) {
                             adiado = true;
                             timer->start(static_cast<int>(falta / 1'000'000) + 1);
                             return;
                         }
                         if (proximo != 0 && falta <= 0 && !_adiada) {
                             // A deadline reached but not yet run goes first.
                             const std::weak_ptr<bool> vivo = _vivo;
                             rodar_devidos();
                             if (vivo.expired()) return;
                         }
                         _cosmeticos.erase(id);
                         timer->deleteLater();
                         f();
                     });
    _cosmeticos.emplace(id, timer);
    timer->start(ms < 0 ? 0 : ms);
    return id;
}

void TempoQt::cancelar(IdTimer id)
{
    if (_precisos.erase(id)) {
        if (_despertador) _desagendar(id);
        return;
    }
    auto it = _cosmeticos.find(id);
    if (it == _cosmeticos.end()) return;
    it->second->stop();
    it->second->deleteLater();
    _cosmeticos.erase(it);
}

std::optional<std::int64_t> TempoQt::proximo_devido_ns()
{
    const std::int64_t p = _proximo_prazo_ns();
    return p == 0 ? std::nullopt : std::optional<std::int64_t>(p);
}

std::int64_t InstanteDaEntrada::instante_ns(std::uint64_t carimbo_ms, std::int64_t chegada_ns)
{
    constexpr std::uint64_t VOLTA = std::uint64_t{1} << 32;
    if (carimbo_ms >= VOLTA) _largo = true;
    std::int64_t carimbo = static_cast<std::int64_t>(carimbo_ms);
    if (!_largo && _ultimo_carimbo) {
        // The step from the latest stamp taken the short way round the 32-bit clock.
        const auto passo = static_cast<std::int32_t>(static_cast<std::uint32_t>(carimbo_ms) -
                                                     static_cast<std::uint32_t>(*_ultimo_carimbo));
        carimbo = *_ultimo_carimbo + passo;
    }
    _ultimo_carimbo = _ultimo_carimbo ? std::max(*_ultimo_carimbo, carimbo) : carimbo;
    const std::int64_t carimbo_ns = carimbo * 1'000'000;
    const std::int64_t atraso = chegada_ns - carimbo_ns;
    if (!_atraso_minimo || atraso < *_atraso_minimo)
        _atraso_minimo = atraso;
    else
        *_atraso_minimo =
            std::min(atraso, *_atraso_minimo + std::max<std::int64_t>(chegada_ns - _chegada_anterior, 0) / 10'000);
    _chegada_anterior = chegada_ns;
    return std::min(carimbo_ns + *_atraso_minimo, chegada_ns);
}

IdTimer Tempo::armar_em(double segundos, std::function<void()> funcao)
{
    const double ms = std::ceil(segundos * 1000.0 - 0.000001);
    return armar(ms >= 1.0 ? (ms > 2e9 ? 2'000'000'000 : static_cast<int>(ms)) : 1, std::move(funcao));
}

IdTimer TempoSimulado::armar(int ms, std::function<void()> funcao)
{
    std::int64_t devido = _ns + static_cast<std::int64_t>(ms < 0 ? 0 : ms) * 1'000'000;
    if (_desvio) devido += _desvio(ms);
    return _enfileirar(std::max(devido, _ns), std::move(funcao));
}

IdTimer TempoSimulado::armar_em(double segundos, std::function<void()> funcao)
{
    if (segundos > 0) return Tempo::armar_em(segundos, std::move(funcao));
    return _enfileirar(_ns + std::llround(std::max(segundos, -1e6) * 1e9), std::move(funcao));
}

IdTimer TempoSimulado::_enfileirar(std::int64_t devido, std::function<void()> funcao)
{
    const IdTimer id = _proximo++;
    const std::uint64_t ordem = _seq++;
    const auto chave = std::make_pair(devido, _inverso ? ~ordem : ordem);
    _fila.emplace(chave, std::make_pair(id, std::move(funcao)));
    _chaves.emplace(id, chave);
    return id;
}

void TempoSimulado::cancelar(IdTimer id)
{
    auto it = _chaves.find(id);
    if (it == _chaves.end()) return;
    _fila.erase(it->second);
    _chaves.erase(it);
}

void TempoSimulado::avancar(double segundos)
{
    const std::int64_t fim = _ns + static_cast<std::int64_t>(segundos * 1e9 + (segundos >= 0 ? 0.5 : -0.5));
    rodar_devidos_ate(fim);
    if (fim > _ns) _ns = fim;
}

void TempoSimulado::rodar_devidos_ate(std::int64_t fim)
{
    while (!_fila.empty() && _fila.begin()->first.first <= fim) {
        auto no = _fila.extract(_fila.begin());
        _chaves.erase(no.mapped().first);
        if (no.key().first > _ns) _ns = no.key().first;
        ao_disparar(no.key().first);
        no.mapped().second();
    }
}

void TempoSimulado::bloquear(double segundos) { _ns += static_cast<std::int64_t>(segundos * 1e9 + 0.5); }

}  // namespace veltramond::sessao
