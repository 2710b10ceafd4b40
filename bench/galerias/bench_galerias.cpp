// The picture gallery with a sub-folder of 1,000 pictures (JPEG and PNG,
// 1920×1080): first thumbnail on screen, all thumbnails loaded, a rebuild
// after a column change, and the longest the interface thread went without
// turning its event loop meanwhile; the import of 100 pictures; and the
// libvips thumbnail floor over the same files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include "telas/editor/modulo.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/importacao.h"

namespace fs = std::filesystem;
namespace gl = veltramond::telas::galerias;
namespace ed = veltramond::telas::editor;

double piso_vips_ms_por_arquivo(const std::vector<std::string>& arquivos, int lado);

namespace {

const fs::path BASE = fs::temp_directory_path() / "vt_bench_galerias";

QApplication& app() {
    static int argc = 1;
    static char nome[] = "bench_galerias";
    static char* argv[] = {nome, nullptr};
    static QApplication* a = [] {
        ::setenv("HOME", (BASE / "home").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *a;
}

// 100 distinct pictures copied to 1,000 names, half JPEG and half PNG; kept
// between runs.
std::vector<std::string> mil_figuras() {
    app();
    const fs::path pasta = ed::PASTA_FIGURAS() / "mil";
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
    double maior_pausa_ms = 0;
};
Medida rodar_ate(const std::function<bool()>& pronto, int limite_ms = 120000) {
    QElapsedTimer total, volta;
    total.start();
    volta.start();
    Medida m;
    QTimer batida;
    batida.setInterval(0);
    QObject::connect(&batida, &QTimer::timeout, [&] {
        m.maior_pausa_ms = std::max(m.maior_pausa_ms, volta.nsecsElapsed() / 1e6);
        volta.restart();
    });
    batida.start();
    while (!pronto() && total.elapsed() < limite_ms) app().processEvents(QEventLoop::AllEvents, 5);
    m.ms = total.nsecsElapsed() / 1e6;
    return m;
}

void BM_GradeMilFiguras(benchmark::State& state) {
    const auto arquivos = mil_figuras();
    for (auto _ : state) {
        ed::_CACHE_THUMBS().limpar();
        gl::GaleriaEstimulos g(nullptr, {}, 13, 11, 36, 1080, 1920, true, {}, gl::MapaUso{});
        g.resize(1800, 1000);
        g.show();
        QElapsedTimer t;
        t.start();
        g._selecionar_subpasta("mil");
        const double chamada = t.nsecsElapsed() / 1e6;
        const auto primeira = rodar_ate([] { return ed::_CACHE_THUMBS().tamanho() >= 1; });
        const auto todas = rodar_ate([&] { return ed::_CACHE_THUMBS().tamanho() >= 1000 && g._botoes_thumb.size() == 1000; });
        g.COLS_GRID = g.COLS_GRID == 5 ? 6 : 5;
        t.restart();
        g._atualizar_galeria();
        const auto refeita = rodar_ate([&] { return g._botoes_thumb.size() == 1000; });
        state.SetIterationTime((chamada + primeira.ms + todas.ms) / 1000.0);
        state.counters["chamada_ms"] = chamada;
        state.counters["primeira_ms"] = chamada + primeira.ms;
        state.counters["todas_ms"] = chamada + primeira.ms + todas.ms;
        state.counters["pausa_max_carga_ms"] = std::max(primeira.maior_pausa_ms, todas.maior_pausa_ms);
        state.counters["colunas_ms"] = t.nsecsElapsed() / 1e6;
        state.counters["pausa_max_colunas_ms"] = refeita.maior_pausa_ms;
    }
}
BENCHMARK(BM_GradeMilFiguras)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Importar100(benchmark::State& state) {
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

void BM_PisoVipsThumbnail(benchmark::State& state) {
    const auto arquivos = mil_figuras();
    for (auto _ : state) {
        const double ms = piso_vips_ms_por_arquivo(arquivos, 169);
        state.SetIterationTime(ms * 1000 / 1000.0);
        state.counters["ms_por_arquivo"] = ms;
    }
}
BENCHMARK(BM_PisoVipsThumbnail)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
