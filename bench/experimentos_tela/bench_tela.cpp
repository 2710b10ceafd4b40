// The Experiments screen over one environment of N experiments (ten phases
// of nine pictures each, ~15 KB a record as stored): time from the click that
// opens it to the list drawn at its real width (and, as tela_ms, to the
// screen in view and answering, the longest of three); the longest the
// interface thread went without turning its event loop (the click's own turn
// and the half second after the list is drawn included, or until the banner
// of news since the last visit is drawn when it comes later; bloqueio_lista_ms
// counts only from the screen in view on, which is what the list costs); and
// the process's resident memory once it is open. Anchors in the same run: the
// empty screen (N = 0), and the same store read alone, the first time (what
// any screen listing it pays, beside its floors) and again (the program's
// kept listing). primeira_ms and primeira_bloqueio_ms are the first of the
// process's openings alone, the store not yet read by any screen: what a lab
// sees the first time on the day.
// Memory grows only within one process: run one size per process for its
// resident figure (--benchmark_filter='BM_AbrirTela/1000/').
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "telas/comum/em_fundo.h"
#include "telas/experimentos/tela_experimentos.h"
#include "experimentos_tela/tela_experimentos_teste.h"
#include "suporte/experimento_tipico.h"
#include "suporte/janela_de_banco.h"
#include "suporte/piso_leitura.h"
#include "telas/janela/veltramond_app.h"

namespace fs = std::filesystem;
namespace ger = veltramond::dados::gerenciador;
namespace te = veltramond::telas::experimentos;
using J = nlohmann::ordered_json;

namespace {

// With VT_BENCH_TURNOS=<ms> set, the interface thread's events while the
// screen opens are noted (the outermost and the one inside it: when, how
// long, what, to whom, the thread's page faults, the heap's size), and an
// opening whose longest gap between beats passes <ms> prints each gap over a
// quarter of that with what ran in it. The gaps are the figures' own: each
// wait counts from its start.
class RastroDeTurnos {
public:
    struct Nota {
        std::int64_t ini_ns, fim_ns;
        int tipo, nivel;
        const char* classe;
        long minflt;
        std::size_t heap;
    };
    static RastroDeTurnos* instancia()
    {
        static RastroDeTurnos* r = []() -> RastroDeTurnos* {
            const char* v = std::getenv("VT_BENCH_TURNOS");
            return v ? new RastroDeTurnos(std::atof(v)) : nullptr;
        }();
        return r;
    }
    void comecar(const char* rotulo)
    {
        _notas.clear();
        _notas.reserve(1 << 16);
        _batidas.clear();
        _batidas.reserve(1 << 14);
        _rotulo = rotulo;
        _relogio.start();
        _ativo = true;
    }
    void batida()
    {
        if (_ativo) _batidas.push_back(_relogio.nsecsElapsed());
    }
    bool notify(QApplication* app, QObject* o, QEvent* e)
    {
        if (!_ativo || _nivel > 1) {
            ++_nivel;
            const bool r = app->QApplication::notify(o, e);
            --_nivel;
            return r;
        }
        const std::size_t i = _notas.size();
        if (i >= _notas.capacity()) return app->QApplication::notify(o, e);
        _notas.push_back({_relogio.nsecsElapsed(), 0, static_cast<int>(e->type()), _nivel, o->metaObject()->className(),
                          falhas(), 0});
        ++_nivel;
        const bool r = app->QApplication::notify(o, e);
        --_nivel;
        auto& n = _notas[i];
        n.fim_ns = _relogio.nsecsElapsed();
        n.minflt = falhas() - n.minflt;
        if (n.nivel == 0) n.heap = mallinfo2().arena;
        return r;
    }
    void terminar()
    {
        _ativo = false;
        double maior = 0;
        for (std::size_t i = 0; i + 1 < _batidas.size(); ++i)
            maior = std::max(maior, (_batidas[i + 1] - _batidas[i]) / 1e6);
        std::fprintf(stderr, "TURNOS %s maior=%.2f ms\n", _rotulo, maior);
        if (maior < _limite_ms) return;
        // Every gap of over a quarter of the limit, with what ran in it.
        for (std::size_t i = 0; i + 1 < _batidas.size(); ++i) {
            const std::int64_t de = _batidas[i], ate = _batidas[i + 1];
            if ((ate - de) / 1e6 < _limite_ms / 4) continue;
            std::fprintf(stderr, " gap t=%.2f %.2f ms\n", de / 1e6, (ate - de) / 1e6);
            for (const auto& n : _notas) {
                if (n.fim_ns < de || n.ini_ns > ate || n.fim_ns - n.ini_ns < 300000) continue;
                std::fprintf(stderr, "  %*s t=%.3f dur=%.3f tipo=%d %s minflt=%ld heap=%.1fM\n", n.nivel * 2, "",
                             n.ini_ns / 1e6, (n.fim_ns - n.ini_ns) / 1e6, n.tipo, n.classe, n.minflt,
                             n.heap / 1048576.0);
            }
        }
    }

private:
    explicit RastroDeTurnos(double limite) : _limite_ms(limite) {}
    static long falhas()
    {
        rusage ru{};
        getrusage(RUSAGE_THREAD, &ru);
        return ru.ru_minflt + ru.ru_majflt;
    }
    double _limite_ms;
    bool _ativo = false;
    int _nivel = 0;
    const char* _rotulo = "";
    QElapsedTimer _relogio;
    std::vector<Nota> _notas;
    std::vector<std::int64_t> _batidas;
};

class AplicacaoRastreada : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* o, QEvent* e) override
    {
        if (auto* r = RastroDeTurnos::instancia()) return r->notify(this, o, e);
        return QApplication::notify(o, e);
    }
};

// A folder of this process's own: runs side by side must not share a store.
// Never freed, so that it is still there for the removal at exit.
const fs::path& base_do_processo()
{
    static const fs::path* base = [] {
        std::string modelo = (fs::temp_directory_path() / "vt_bench_experimentos_tela_XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        auto* p = new fs::path(modelo);
        // Registered before the window exists, so it runs after the window is gone.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(base_do_processo(), ec);
        });
        return p;
    }();
    return *base;
}

veltramond::telas::janela::VeltramondApp& janela()
{
    static char nome[] = "bench_experimentos_tela";
    return vt_bench::janela_de_banco<AplicacaoRastreada>(base_do_processo(), nome, true);
}

// Names zero-padded, so that their order by name is their order by number.
J experimento_tipico(int n)
{
    char nome[32];
    std::snprintf(nome, sizeof nome, "Experimento %05d", n);
    return vt_bench::experimento_tipico(n, nome);
}

// The store of `n` experiments, written once per size in a process.
void loja(int n)
{
    static int feita = -1;
    janela();
    if (feita == n) return;
    feita = n;
    fs::create_directories(ger::PASTA_FIGURAS() / "animais");
    for (int f = 0; f < 9; ++f) {
        const fs::path p = ger::PASTA_FIGURAS() / "animais" / ("figura_" + std::to_string(f) + ".jpg");
        if (!fs::exists(p)) std::ofstream(p, std::ios::binary) << std::string(1000, 'x');
    }
    J lista = J::array();
    // Written out of order: the screen sorts them.
    for (int i = 0; i < n; ++i) lista.push_back(ger::_exp_para_relativo(experimento_tipico((i * 7919) % n)));
    ger::_salvar(ger::_caminho("aula"), lista);
    // What making the store took is given back: the resident figures are the screen's and the listing's.
    lista = J();
    malloc_trim(0);
}

double rss_mb()
{
    std::ifstream in("/proc/self/status");
    std::string linha;
    while (std::getline(in, linha))
        if (linha.rfind("VmRSS:", 0) == 0) return std::stod(linha.substr(6)) / 1024.0;
    return 0;
}

struct Medida {
    double ms = 0;
    double maior_pausa_ms = 0;
    // The interface thread's own processor time in its longest-running gap:
    // what the screen spent there, whatever else ran on the core.
    double maior_pausa_cpu_ms = 0;
};

double cpu_fio_ms()
{
    timespec c{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
    return c.tv_sec * 1e3 + c.tv_nsec / 1e6;
}

// Turns the event loop until `pronto`, noting the longest gap between turns.
Medida rodar_ate(const std::function<bool()>& pronto, int limite_ms = 120000)
{
    QElapsedTimer total, volta;
    total.start();
    volta.start();
    Medida m;
    // A beat every millisecond; between beats the loop sleeps, so a worker
    // on the same core gets it as it would in the program.
    QTimer batida;
    batida.setTimerType(Qt::PreciseTimer);
    batida.setInterval(1);
    double cpu_volta = cpu_fio_ms();
    QObject::connect(&batida, &QTimer::timeout, [&] {
        m.maior_pausa_ms = std::max(m.maior_pausa_ms, volta.nsecsElapsed() / 1e6);
        const double agora = cpu_fio_ms();
        m.maior_pausa_cpu_ms = std::max(m.maior_pausa_cpu_ms, agora - cpu_volta);
        cpu_volta = agora;
        volta.restart();
        if (auto* r = RastroDeTurnos::instancia()) r->batida();
    });
    batida.start();
    // Each wait measures its gaps from its own start, as the trace does.
    if (auto* r = RastroDeTurnos::instancia()) r->batida();
    while (!pronto() && total.elapsed() < limite_ms) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    m.maior_pausa_ms = std::max(m.maior_pausa_ms, volta.nsecsElapsed() / 1e6);
    m.maior_pausa_cpu_ms = std::max(m.maior_pausa_cpu_ms, cpu_fio_ms() - cpu_volta);
    m.ms = total.nsecsElapsed() / 1e6;
    return m;
}

te::TelaExperimentos* tela_atual() { return qobject_cast<te::TelaExperimentos*>(janela()._frame_atual.data()); }

// Drawn at the width it shows at: the first card spans the canvas.
bool lista_pronta(std::size_t n)
{
    auto* t = tela_atual();
    if (!t || !t->isVisible() || t->lista_carregando() || t->lista()->specs().size() != n) return false;
    if (n == 0) return true;
    const auto& f = t->lista()->faixas();
    if (f.empty() || !f.front().card) return false;
    return std::abs(f.front().card->boundingRect().width() + 16 - t->lista()->_vista()->viewport()->width()) <= 3;
}

void abrir(benchmark::State& state, bool primeira_leitura)
{
    const int n = static_cast<int>(state.range(0));
    loja(n);
    ger::listar("aula");
    double pausa = 0, pausa_cpu = 0, pausa_lista = 0, tela = 0, desenhados = 0, primeira = 0, primeira_pausa = 0;
    bool na_primeira = true;
    for (auto _ : state) {
        janela().navegar("perfil");
        rodar_ate([] { return tela_atual() == nullptr; });
        rodar_ate([] { return false; }, 300);
        if (primeira_leitura) {
            ger::_reiniciar_para_testes();
            // What the listing just dropped is gathered back now, not in the
            // click's turn: a program opening the screen has no such list to free.
            malloc_trim(0);
        }
        bool feita = false;
        if (auto* r = RastroDeTurnos::instancia()) r->comecar(primeira_leitura ? "primeira_leitura" : "abrir");
        // As a click would: the call is a turn of the loop.
        QTimer::singleShot(0, &janela(), [&feita] {
            janela().navegar("experimentos");
            feita = true;
        });
        // The screen in view (answering, its list maybe still to come), then the list.
        const auto aberta = rodar_ate([&] { return feita && tela_atual() && tela_atual()->isVisible(); });
        const auto usavel = rodar_ate([&] { return lista_pronta(static_cast<std::size_t>(n)); });
        // What the screen still does right after (a late redraw, banners).
        auto cauda = rodar_ate([] { return false; }, 500);
        // The banner of what arrived since the last visit comes half a second
        // after its count, and the count lands around the tail's end: waited
        // for, so that every opening that shows it has its paint measured.
        if (auto* t = tela_atual(); t && ver(t).n_novos_construcao() > 0 &&
                                    !t->findChild<QFrame*>(QStringLiteral("banner_sync"))->isVisible()) {
            const auto ate_banner = rodar_ate(
                [] {
                    return !tela_atual() ||
                           tela_atual()->findChild<QFrame*>(QStringLiteral("banner_sync"))->isVisible();
                },
                3000);
            const auto depois = rodar_ate([] { return false; }, 100);
            cauda.maior_pausa_ms = std::max({cauda.maior_pausa_ms, ate_banner.maior_pausa_ms, depois.maior_pausa_ms});
            cauda.maior_pausa_cpu_ms =
                std::max({cauda.maior_pausa_cpu_ms, ate_banner.maior_pausa_cpu_ms, depois.maior_pausa_cpu_ms});
        }
        if (auto* r = RastroDeTurnos::instancia()) r->terminar();
        state.SetIterationTime((aberta.ms + usavel.ms) / 1000.0);
        if (na_primeira) {
            // The process's first opening: the figure a lab sees on the day.
            primeira = aberta.ms + usavel.ms;
            primeira_pausa = std::max({aberta.maior_pausa_ms, usavel.maior_pausa_ms, cauda.maior_pausa_ms});
            na_primeira = false;
        }
        pausa = std::max({pausa, aberta.maior_pausa_ms, usavel.maior_pausa_ms, cauda.maior_pausa_ms});
        pausa_cpu =
            std::max({pausa_cpu, aberta.maior_pausa_cpu_ms, usavel.maior_pausa_cpu_ms, cauda.maior_pausa_cpu_ms});
        pausa_lista = std::max({pausa_lista, usavel.maior_pausa_ms, cauda.maior_pausa_ms});
        tela = std::max(tela, aberta.ms);
        if (auto* t = tela_atual()) desenhados = t->lista()->cards_desenhados();
    }
    state.counters["maior_bloqueio_ms"] = pausa;
    state.counters["maior_bloqueio_cpu_ms"] = pausa_cpu;
    state.counters["tela_ms"] = tela;
    // The longest block once the screen is in view: what the list itself costs.
    state.counters["bloqueio_lista_ms"] = pausa_lista;
    state.counters["rss_mb"] = rss_mb();
    state.counters["primeira_ms"] = primeira;
    state.counters["primeira_bloqueio_ms"] = primeira_pausa;
    state.counters["cards_desenhados"] = desenhados;
    state.counters["bytes_loja"] = n ? static_cast<double>(fs::file_size(ger::_caminho("aula"))) : 0.0;
}

void BM_AbrirTela(benchmark::State& state) { abrir(state, false); }
BENCHMARK(BM_AbrirTela)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000);

// The store is read for the first time by the screen itself.
void BM_AbrirTelaPrimeiraLeitura(benchmark::State& state) { abrir(state, true); }
BENCHMARK(BM_AbrirTelaPrimeiraLeitura)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000);

// A redraw after a sync that wrote the store (a lock changed, as a cycle
// writes it; the kept listing is then out of date): the longest the
// interface thread went without turning its loop, from the completion's turn
// to the cards redrawn and the half second after. Floor in the same run
// (/1): the same redraw made whole in the completion's turn. Anchor (/2): the
// staged redraw when the store was read again before the completion.
void BM_RedesenhoAposSync(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool num_turno = state.range(1) == 1;
    const bool ja_lida = state.range(1) == 2;
    loja(n);
    ger::listar("aula");
    janela().navegar("perfil");
    rodar_ate([] { return tela_atual() == nullptr; });
    janela().navegar("experimentos");
    rodar_ate([&] { return lista_pronta(static_cast<std::size_t>(n)); });
    // Past the screen's own delayed checks (updates, packages), which are not the redraw's.
    rodar_ate([] { return false; }, 4500);
    auto* t = tela_atual();
    const std::string id = t->lista()->specs().front().exp_id;
    bool travado = false;
    double pausa = 0, guardada = 0;
    for (auto _ : state) {
        travado = !travado;
        ger::set_travado("aula", id, travado);
        if (ja_lida) ger::listar("aula");
        guardada += ger::listagem_guardada("aula") ? 1 : 0;
        bool feita = false;
        QTimer::singleShot(0, t, [&] {
            if (num_turno)
                ver(t).renderizar_lista();
            else
                ver(t).on_sync_concluido(0, 0);
            feita = true;
        });
        const auto redesenho = rodar_ate(
            [&] { return feita && !t->redesenho_em_curso() && veltramond::telas::comum::trabalhos_em_curso() == 0; });
        const auto cauda = rodar_ate([] { return false; }, 500);
        state.SetIterationTime(redesenho.ms / 1000.0);
        pausa = std::max({pausa, redesenho.maior_pausa_ms, cauda.maior_pausa_ms});
    }
    state.counters["bloqueio_redesenho_ms"] = pausa;
    // 0 but for /2: the write leaves no listing held ready.
    state.counters["listagem_pronta"] = guardada;
}
BENCHMARK(BM_RedesenhoAposSync)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2});

// Anchor: the same store read alone, the first time and from the kept listing.
void BM_AncoraLerLoja(benchmark::State& state)
{
    loja(static_cast<int>(state.range(0)));
    const double antes = rss_mb();
    vt_bench::PisoDeLeitura piso;
    double gasto = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ger::_reiniciar_para_testes();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(ger::listar("aula"));
        gasto += t.nsecsElapsed() / 1e9;
    }
    state.counters["rss_mb"] = rss_mb();
    piso.medir(ger::_caminho("aula"), 3);
    piso.relatar(state, gasto, static_cast<double>(state.iterations()));
    state.counters["rss_antes_mb"] = antes;
}
BENCHMARK(BM_AncoraLerLoja)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);

void BM_AncoraListagemGuardada(benchmark::State& state)
{
    loja(static_cast<int>(state.range(0)));
    ger::listar("aula");
    for (auto _ : state) benchmark::DoNotOptimize(ger::listar("aula"));
}
BENCHMARK(BM_AncoraListagemGuardada)->Unit(benchmark::kMillisecond)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);

}  // namespace
