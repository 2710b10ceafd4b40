// The experiment editor with a 10-phase experiment of 9 pictures per phase
// (1920×1080 JPEGs, none cached yet): time from asking for the screen to a
// usable form, the longest the interface thread went without turning its
// event loop once the loading cover was up, and the switch from one phase
// to the next. The floor is reading and parsing that record alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "arranque_servicos.h"
#include "dados/config_store.h"
#include "dados/gerenciador.h"
#include "telas/editor/fase_frame.h"
#include "telas/editor/modulo.h"
#include "telas/editor/tela_editor.h"
#include "telas/fases/registro.h"
#include "veltramond_app.h"

namespace fs = std::filesystem;
namespace ed = veltramond::telas::editor;
namespace ger = veltramond::dados::gerenciador;
using J = nlohmann::ordered_json;

namespace {

const fs::path BASE = fs::temp_directory_path() / "vt_bench_editor";

veltramond::VeltramondApp& janela()
{
    static int argc = 1;
    static char nome[] = "bench_editor";
    static char* argv[] = {nome, nullptr};
    static veltramond::VeltramondApp* a = [] {
        ::setenv("HOME", (BASE / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (BASE / "home" / ".local" / "share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (BASE / "home" / ".config").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
        veltramond::arranque::servicos::_modo_teste(true);
        veltramond::dados::config_store::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
        auto* app = new veltramond::VeltramondApp();
        QElapsedTimer t;
        t.start();
        while (!(app->_arranque.pronto.load() && app->_splash_viva() == nullptr) && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        app->sessao["perfil"] = "professor";
        app->sessao["ambiente"] = "aula";
        app->sessao["eh_responsavel"] = false;
        app->_sw = 1920;
        app->_sh = 1080;
        app->resize(1920, 1080);
        return app;
    }();
    return *a;
}

// Ten phases, nine distinct 1920×1080 pictures each; the pictures are kept
// between runs, the record is written beside them for the floor.
const J& experimento()
{
    static const J exp = [] {
        janela();
        const fs::path pasta = ger::PASTA_FIGURAS();
        fs::create_directories(pasta);
        J fases = J::array();
        for (int f = 0; f < 10; ++f) {
            veltramond::telas::fases::CamposFase c;
            c.esquema = f % 2 ? "VI" : "FR";
            c.params = f % 2 ? J{{"vi_lista", "1, 2, 3"}} : J{{"fr_valor", 3}};
            c.criterio_reforcos = "10";
            c.pasta_figuras = pasta.string();
            for (int i = 0; i < 9; ++i) {
                char nome[32];
                std::snprintf(nome, sizeof nome, "b%02d_%d.jpg", f, i);
                const fs::path p = pasta / nome;
                if (!fs::exists(p)) {
                    QImage img(1920, 1080, QImage::Format_RGB32);
                    QPainter pt(&img);
                    QLinearGradient g(0, 0, 1920, 1080);
                    g.setColorAt(0, QColor::fromHsv((f * 37 + i * 11) % 360, 200, 220));
                    g.setColorAt(1, QColor::fromHsv((f * 91 + i * 7) % 360, 180, 90));
                    pt.fillRect(img.rect(), g);
                    pt.end();
                    img.save(QString::fromStdString(p.string()), "JPEG", 90);
                }
                c.posicoes[static_cast<std::size_t>(i)] = p.string();
            }
            fases.push_back(veltramond::telas::fases::montar_registro(c));
        }
        J e = ger::criar("aula", "Bench editor");
        e["fases"] = fases;
        ger::salvar("aula", e);
        std::ofstream(BASE / "registro.json") << e.dump(2);
        return e;
    }();
    return exp;
}

struct Medida {
    double ms = 0;
    double maior_pausa_ms = 0;
};

// Turns the event loop until `pronto`, noting the longest gap between turns.
Medida rodar_ate(const std::function<bool()>& pronto, int limite_ms = 60000)
{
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
    while (!pronto() && total.elapsed() < limite_ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    m.ms = total.nsecsElapsed() / 1e6;
    return m;
}

ed::TelaEditor* editor_atual()
{
    return qobject_cast<ed::TelaEditor*>(janela()._frame_atual.data());
}

// Every one of the open phase's nine thumbnails is in the cache.
bool thumbs_prontas()
{
    return ed::_CACHE_THUMBS().tamanho() >= 9;
}

void BM_PisoLerRegistro(benchmark::State& state)
{
    experimento();
    for (auto _ : state) {
        std::ifstream in(BASE / "registro.json", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        J r = J::parse(ss.str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PisoLerRegistro)->Unit(benchmark::kMillisecond);

void BM_AbrirNoEditor(benchmark::State& state)
{
    const J& exp = experimento();
    double pausa = 0, com_figuras = 0;
    for (auto _ : state) {
        janela().navegar("perfil");
        rodar_ate([] { return editor_atual() == nullptr; });
        ed::_CACHE_THUMBS().limpar();
        QElapsedTimer t;
        t.start();
        janela().navegar("editor", {{"experimento", exp}});
        const double chamada = t.nsecsElapsed() / 1e6;
        // The cover is up from the constructor on; from here the interface must keep turning.
        const auto usavel = rodar_ate([] {
            auto* e = editor_atual();
            return e && e->_overlay_carga.isNull() && e->_form_fase;
        });
        const auto figuras = rodar_ate(thumbs_prontas);
        state.SetIterationTime((chamada + usavel.ms) / 1000.0);
        pausa = std::max({pausa, usavel.maior_pausa_ms, figuras.maior_pausa_ms});
        com_figuras = usavel.ms + figuras.ms + chamada;
    }
    state.counters["maior_bloqueio_ms"] = pausa;
    state.counters["ate_figuras_ms"] = com_figuras;
}
BENCHMARK(BM_AbrirNoEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TrocarDeFase(benchmark::State& state)
{
    const J& exp = experimento();
    janela().navegar("editor", {{"experimento", exp}});
    rodar_ate([] {
        auto* e = editor_atual();
        return e && e->_overlay_carga.isNull() && e->_form_fase;
    });
    int i = 0;
    double pausa = 0;
    for (auto _ : state) {
        ed::TelaEditor* e = editor_atual();
        if (!e) {
            state.SkipWithError("no editor");
            break;
        }
        ed::_CACHE_THUMBS().limpar();
        i = (i + 1) % 10;
        // As a click on the phase list would: from inside the event loop.
        QPointer<ed::FaseFrame> antes = e->_form_fase;
        QTimer::singleShot(0, e, [e, i] { e->_mudar_para_fase(i); });
        const auto m = rodar_ate([e, antes] { return e->_form_fase && e->_form_fase != antes; });
        state.SetIterationTime(m.ms / 1000.0);
        const auto figuras = rodar_ate(thumbs_prontas);
        pausa = std::max({pausa, m.maior_pausa_ms, figuras.maior_pausa_ms});
    }
    state.counters["maior_bloqueio_ms"] = pausa;
}
BENCHMARK(BM_TrocarDeFase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
