// The picture gallery with a sub-folder of 1,000 pictures (JPEG and PNG,
// 1920×1080): first thumbnail on screen, all thumbnails on screen, a rebuild
// after a column change, and the longest the interface thread went without
// turning its event loop meanwhile, beside the same probe over an idle
// gallery window watched as long (the floor the machine's load alone gives),
// each with the interface thread's own processor time inside its longest
// pause and the count of pauses over a frame; the import of
// 100 pictures; and the libvips thumbnail floor over the same files.
// With VT_BENCH_LONGOS=1 every event that held the interface thread over
// 8 ms (or over 2 ms of processor time) is printed with its wall and
// processor time, and every pause over a frame with the time the thread
// waited for a processor, to tell the program's own work from the load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QElapsedTimer>
#include <QDateTime>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include "galerias/galerias_teste.h"
#include "telas/galerias/modulo.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/importacao.h"
#include "base/i18n.h"

namespace fs = std::filesystem;
namespace gl = veltramond::telas::galerias;

double piso_vips_ms_por_arquivo(const std::vector<std::string>& arquivos, int lado);

namespace {

const fs::path BASE = fs::temp_directory_path() / "vt_bench_galerias";

int g_prof = 0;
class AppMedida : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* o, QEvent* e) override
    {
        if (g_prof++ > 0 || !std::getenv("VT_BENCH_LONGOS")) {
            const bool r = QApplication::notify(o, e);
            --g_prof;
            return r;
        }
        QElapsedTimer t;
        t.start();
        timespec c0{}, c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        const int tipo = e->type();
        const char* cls = o->metaObject()->className();
        const bool r = QApplication::notify(o, e);
        const double ms = t.nsecsElapsed() / 1e6;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        const double cpu = (c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6;
        if (ms > 8 || cpu > 2)
            std::fprintf(stderr, "LONGO %.1f ms cpu %.1f tipo=%d %s em %lld\n", ms, cpu, tipo, cls,
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch() % 100000));
        --g_prof;
        return r;
    }
};

QApplication& app()
{
    static int argc = 1;
    static char nome[] = "bench_galerias";
    static char* argv[] = {nome, nullptr};
    static QApplication* a = [] {
        ::setenv("HOME", (BASE / "home").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("APPDIR", VT_BIN_DIR, 1);  // the language files, as installed
        auto* q = new AppMedida(argc, argv);
        veltramond::base::i18n::carregar("pt");
        return q;
    }();
    return *a;
}

// 100 distinct pictures copied to 1,000 names, half JPEG and half PNG; kept
// between runs.
std::vector<std::string> mil_figuras()
{
    app();
    const fs::path pasta = gl::PASTA_FIGURAS() / "mil";
    std::vector<std::string> r;
    fs::create_directories(pasta);
    for (int i = 0; i < 1000; ++i) {
        const bool jpeg = (i % 100) % 2 == 0;
        char nome[32];
        std::snprintf(nome, sizeof nome, "f%04d.%s", i, jpeg ? "jpg" : "png");
        const fs::path p = pasta / nome;
        if (!fs::exists(p)) {
            if (i < 100) {
                QImage img(1920, 1080, QImage::Format_RGB32);
                QPainter pt(&img);
                QLinearGradient g(0, 0, 1920, 1080);
                g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 220));
                g.setColorAt(1, QColor::fromHsv((i * 91) % 360, 180, 90));
                pt.fillRect(img.rect(), g);
                pt.setPen(Qt::white);
                pt.setFont(QFont(QStringLiteral("DejaVu Sans"), 200));
                pt.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
                pt.end();
                img.save(QString::fromStdString(p.string()), jpeg ? "JPEG" : "PNG", jpeg ? 90 : -1);
            } else {
                char fonte[32];
                std::snprintf(fonte, sizeof fonte, "f%04d.%s", i % 100, jpeg ? "jpg" : "png");
                fs::copy_file(pasta / fonte, p);
            }
        }
        r.push_back(p.string());
    }
    return r;
}

// Turns the event loop until `pronto`, noting the longest gap between turns.
struct Medida {
    double ms = 0;
    int pausas_acima_16ms = 0;
    double maior_pausa_ms = 0;
    // The interface thread's own processor time inside its longest-running
    // gap: what the program itself spent there, whatever the load.
    double maior_pausa_cpu_ms = 0;
};
// Time this thread waited for a processor while runnable (Linux schedstat).
double espera_fila_ms()
{
    FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f) return 0;
    unsigned long long rodando = 0, esperando = 0;
    const int lidos = std::fscanf(f, "%llu %llu", &rodando, &esperando);
    std::fclose(f);
    return lidos == 2 ? esperando / 1e6 : 0;
}
double cpu_thread_ms()
{
    timespec c{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
    return c.tv_sec * 1e3 + c.tv_nsec / 1e6;
}
Medida rodar_ate(const std::function<bool()>& pronto, int limite_ms = 120000)
{
    QElapsedTimer total, volta;
    total.start();
    volta.start();
    Medida m;
    double cpu_volta = cpu_thread_ms();
    const bool longos = std::getenv("VT_BENCH_LONGOS") != nullptr;
    double fila_volta = longos ? espera_fila_ms() : 0;
    // A beat every millisecond; between beats the loop sleeps, so that the
    // decoders on the same core get it as they would in the program.
    QTimer batida;
    batida.setTimerType(Qt::PreciseTimer);
    batida.setInterval(1);
    QObject::connect(&batida, &QTimer::timeout, [&] {
        const double pausa = volta.nsecsElapsed() / 1e6;
        const double agora = cpu_thread_ms();
        const double fila = longos ? espera_fila_ms() : 0;
        m.maior_pausa_ms = std::max(m.maior_pausa_ms, pausa);
        if (pausa > 16) ++m.pausas_acima_16ms;
        m.maior_pausa_cpu_ms = std::max(m.maior_pausa_cpu_ms, agora - cpu_volta);
        if (longos && pausa > 16)
            std::fprintf(stderr, "PAUSA %.1f ms cpu %.1f fila %.1f em %lld\n", pausa, agora - cpu_volta,
                         fila - fila_volta, static_cast<long long>(QDateTime::currentMSecsSinceEpoch() % 100000));
        fila_volta = longos ? espera_fila_ms() : 0;
        cpu_volta = cpu_thread_ms();
        volta.restart();
    });
    batida.start();
    while (!pronto() && total.elapsed() < limite_ms)
        app().processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m.maior_pausa_ms = std::max(m.maior_pausa_ms, volta.nsecsElapsed() / 1e6);
    m.ms = total.nsecsElapsed() / 1e6;
    return m;
}

// How long the last load took: the idle floor is watched as long, since the
// longest pause grows with the time watched on a loaded machine.
double g_duracao_carga_ms = 3000;

double cpu_processo_s()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void BM_GradeMilFiguras(benchmark::State& state)
{
    const auto arquivos = mil_figuras();
    for (auto _ : state) {
        gl::_CACHE_THUMBS().limpar();
        gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 1080, 1920, true, {}, gl::MapaUso{});
        g.resize(1800, 1000);
        g.show();
        rodar_ate([&] { return g.COLS_GRID != 3; }, 3000);  // the panel's own first column count
        QElapsedTimer t;
        t.start();
        if (std::getenv("VT_BENCH_LONGOS"))
            std::fprintf(stderr, "FASE carga em %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch() % 100000));
        double cpu0 = cpu_thread_ms();
        const double cpu_proc0 = cpu_processo_s();
        ver(&g).selecionar_subpasta("mil");
        const double chamada = t.nsecsElapsed() / 1e6;
        const double chamada_cpu = cpu_thread_ms() - cpu0;
        const auto primeira = rodar_ate([&] { return ver(&g).thumbs_na_tela() >= 1; });
        const auto todas =
            rodar_ate([&] { return ver(&g).thumbs_na_tela() >= 1000 && ver(&g).botoes_thumb().size() == 1000; });
        const double cpu_proc_carga = cpu_processo_s() - cpu_proc0;
        g_duracao_carga_ms = chamada + primeira.ms + todas.ms;
        g.COLS_GRID = g.COLS_GRID == 5 ? 6 : 5;
        if (std::getenv("VT_BENCH_LONGOS"))
            std::fprintf(stderr, "FASE colunas em %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch() % 100000));
        // Posted, as the column count recalculated after a resize comes in
        // from a timer: the call's own time is then one of the turns the
        // probe measures, not time before the probe starts.
        t.restart();
        bool refeita_chamada = false;
        double chamada_colunas = 0, chamada_colunas_cpu = 0;
        QTimer::singleShot(0, &g, [&] {
            QElapsedTimer tc;
            tc.start();
            const double c0 = cpu_thread_ms();
            ver(&g).atualizar_galeria();
            chamada_colunas = tc.nsecsElapsed() / 1e6;
            chamada_colunas_cpu = cpu_thread_ms() - c0;
            refeita_chamada = true;
        });
        const auto refeita = rodar_ate([&] { return refeita_chamada && ver(&g).botoes_thumb().size() == 1000; });
        const double colunas_ms = t.nsecsElapsed() / 1e6;
        // A little longer, for the deferred deletions and repaints it left.
        const auto depois = rodar_ate([] { return false; }, 300);
        state.SetIterationTime((chamada + primeira.ms + todas.ms) / 1000.0);
        state.counters["chamada_ms"] = chamada;
        state.counters["primeira_ms"] = chamada + primeira.ms;
        state.counters["todas_ms"] = chamada + primeira.ms + todas.ms;
        state.counters["pausa_max_carga_ms"] = std::max({chamada, primeira.maior_pausa_ms, todas.maior_pausa_ms});
        state.counters["pausa_max_carga_cpu_ms"] =
            std::max({chamada_cpu, primeira.maior_pausa_cpu_ms, todas.maior_pausa_cpu_ms});
        state.counters["pausas_16ms_carga"] = primeira.pausas_acima_16ms + todas.pausas_acima_16ms;
        state.counters["cpu_processo_carga_s"] = cpu_proc_carga;
        state.counters["colunas_ms"] = colunas_ms;
        // The call alone, which the pauses below contain.
        state.counters["chamada_colunas_ms"] = chamada_colunas;
        state.counters["chamada_colunas_cpu_ms"] = chamada_colunas_cpu;
        state.counters["pausa_max_colunas_cpu_ms"] = std::max(refeita.maior_pausa_cpu_ms, depois.maior_pausa_cpu_ms);
        state.counters["pausa_max_colunas_ms"] = std::max(refeita.maior_pausa_ms, depois.maior_pausa_ms);
    }
}
BENCHMARK(BM_GradeMilFiguras)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor for the pauses: the same probe over the same window showing an
// empty folder, for as long as the load above took (three seconds at least,
// a minute at most), with the machine as loaded as it is.
void BM_PisoPausaJanelaOciosa(benchmark::State& state)
{
    app();
    fs::create_directories(gl::PASTA_FIGURAS() / "vazia");
    for (auto _ : state) {
        gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 1080, 1920, true, {}, gl::MapaUso{});
        g.resize(1800, 1000);
        g.show();
        ver(&g).selecionar_subpasta("vazia");
        rodar_ate([] { return false; }, 500);
        const auto m =
            rodar_ate([] { return false; }, static_cast<int>(std::clamp(g_duracao_carga_ms, 3000.0, 60000.0)));
        state.SetIterationTime(m.ms / 1000.0);
        state.counters["pausas_16ms"] = m.pausas_acima_16ms;
        state.counters["pausa_max_ms"] = m.maior_pausa_ms;
        state.counters["pausa_max_cpu_ms"] = m.maior_pausa_cpu_ms;
    }
}
BENCHMARK(BM_PisoPausaJanelaOciosa)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Importar100(benchmark::State& state)
{
    auto todas = mil_figuras();
    std::vector<fs::path> origens;
    for (int i = 0; i < 100; ++i) origens.emplace_back(todas[static_cast<std::size_t>(i)]);
    for (auto _ : state) {
        const fs::path destino = BASE / "importadas";
        fs::remove_all(destino);
        std::atomic<bool> cancelar{false};
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = gl::importar_lote(origens, destino, 245, 165, {}, cancelar);
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(d.count());
        state.counters["ms_por_figura"] = d.count() * 1000 / 100;
        state.counters["importadas"] = r.importadas;
    }
}
BENCHMARK(BM_Importar100)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PisoVipsThumbnail(benchmark::State& state)
{
    const auto arquivos = mil_figuras();
    for (auto _ : state) {
        const double ms = piso_vips_ms_por_arquivo(arquivos, 169);
        state.SetIterationTime(ms * 1000 / 1000.0);
        state.counters["ms_por_arquivo"] = ms;
    }
}
BENCHMARK(BM_PisoVipsThumbnail)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
