// How long the session's pictures take to be ready: the picture ratio read
// through the helper, and a phase's batch of nine pictures from the
// pre-loader (the batch answered and its first picture taken, then the
// whole batch taken), through the picture helper, against the same through libvips in
// this process as the program did before the helper. The helper starts once
// a session, for the ratio; the batches follow on the same helper. Floor: the same pictures decoded by a plain call in
// this process, with libvips already loaded.
//
// The in-process figures for the first session (libvips opened in this
// process then) are taken once, before anything else opened libvips here:
// run the whole program, not one benchmark of it, for them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "sessao/figura.h"
#include "sessao/figuras_ajudante.h"
#include "sessao/pre_carga.h"

namespace ex = veltramond::sessao;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int LADO = 226;  // a cell's picture on a 1920 x 1080 screen

const std::vector<std::string>& figuras()
{
    static const std::vector<std::string> r = [] {
        const fs::path pasta = fs::temp_directory_path() / ("vt_bench_pre_carga_" + std::to_string(::getpid()));
        fs::create_directories(pasta);
        std::vector<std::string> v;
        for (int i = 0; i < 9; ++i) {
            QImage img(400, 400, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor::fromHsv(i * 40, 200, 220));
            p.drawEllipse(40 + i * 5, 40, 320 - i * 10, 320);
            p.end();
            const fs::path c = pasta / ("figura_" + std::to_string(i) + ".png");
            img.save(QString::fromStdString(c.string()), "PNG");
            v.push_back(c.string());
        }
        return v;
    }();
    return r;
}

// The batch asked for and waited for here: the pre-loader never waits itself.
void preparar_e_esperar(ex::PreCarga& pre, const std::vector<std::string>& f)
{
    auto feito = std::make_shared<std::promise<void>>();
    auto fim = feito->get_future();
    pre.preparar(f, LADO, LADO, [feito] { feito->set_value(); });
    fim.wait();
}

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void usar_ajudante(bool sim)
{
    ex::ajudante_figuras::definir_programa(sim ? fs::path(VT_BIN_DIR) / "veltramond-figuras" : fs::path());
}

// The screen's opening: the ratio from the first picture, then the first
// phase's batch on the pre-loader, taken picture by picture as the phase
// start takes them. Manual time: until the first picture is in hand.
void abertura(benchmark::State& state, bool ajudante)
{
    usar_ajudante(ajudante);
    const auto& f = figuras();
    double tamanho_ms = 0, lote_ms = 0;
    for (auto _ : state) {
        ex::PreCarga pre;
        const auto t0 = Relogio::now();
        const auto tam = pre.tamanho(f[0]);
        const auto t1 = Relogio::now();
        preparar_e_esperar(pre, f);
        const auto primeira = pre.tomar(f[0], LADO, LADO);
        const auto t2 = Relogio::now();
        for (std::size_t i = 1; i < f.size(); ++i) benchmark::DoNotOptimize(pre.tomar(f[i], LADO, LADO));
        const auto t3 = Relogio::now();
        if (!tam || !primeira) {
            state.SkipWithError("figura nao lida");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        tamanho_ms += ms(t1 - t0);
        lote_ms += ms(t3 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tamanho_ms"] = tamanho_ms / n;
    state.counters["lote_ms"] = lote_ms / n;
}

// A later phase's batch: the session's helper (or libvips here) already at work.
void lote(benchmark::State& state, bool ajudante)
{
    usar_ajudante(ajudante);
    const auto& f = figuras();
    double lote_ms = 0;
    ex::PreCarga pre;
    if (!pre.tamanho(f[0])) {
        state.SkipWithError("figura nao lida");
        return;
    }
    for (auto _ : state) {
        const auto t0 = Relogio::now();
        preparar_e_esperar(pre, f);
        const auto primeira = pre.tomar(f[0], LADO, LADO);
        const auto t1 = Relogio::now();
        for (std::size_t i = 1; i < f.size(); ++i) benchmark::DoNotOptimize(pre.tomar(f[i], LADO, LADO));
        const auto t2 = Relogio::now();
        if (!primeira) {
            state.SkipWithError("figura nao lida");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        lote_ms += ms(t2 - t0);
    }
    state.counters["lote_ms"] = lote_ms / static_cast<double>(state.iterations());
}

void BM_AberturaNoProcessoPrimeiraSessao(benchmark::State& state) { abertura(state, false); }
void BM_AberturaComAjudante(benchmark::State& state) { abertura(state, true); }
void BM_AberturaNoProcessoSessoesSeguintes(benchmark::State& state) { abertura(state, false); }
void BM_LoteComAjudante(benchmark::State& state) { lote(state, true); }
void BM_LoteNoProcesso(benchmark::State& state) { lote(state, false); }

// Floor: the first picture and the batch decoded here by a plain call, libvips loaded.
void BM_PisoChamadaDireta(benchmark::State& state)
{
    const auto& f = figuras();
    double lote_ms = 0;
    for (auto _ : state) {
        const auto t0 = Relogio::now();
        const auto primeira = ex::carregar_redimensionada(f[0], LADO, LADO);
        const auto t1 = Relogio::now();
        for (std::size_t i = 1; i < f.size(); ++i)
            benchmark::DoNotOptimize(ex::carregar_redimensionada(f[i], LADO, LADO));
        const auto t2 = Relogio::now();
        if (!primeira) {
            state.SkipWithError("figura nao lida");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        lote_ms += ms(t2 - t0);
    }
    state.counters["lote_ms"] = lote_ms / static_cast<double>(state.iterations());
}

}  // namespace

// In this order: the first one is the only one that opens libvips in this process.
BENCHMARK(BM_AberturaNoProcessoPrimeiraSessao)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AberturaComAjudante)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoteComAjudante)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AberturaNoProcessoSessoesSeguintes)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoteNoProcesso)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoChamadaDireta)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (!figuras().empty()) fs::remove_all(fs::path(figuras()[0]).parent_path(), ec);
    return 0;
}
