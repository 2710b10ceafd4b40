// A scripted session in real time under the offscreen platform: how late the
// engine's timers fire against their due time, and the CPU used meanwhile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include "dados/gerenciador.h"
#include "telas/tela_execucao.h"

using namespace veltramond::telas;
using namespace veltramond::telas::execucao;
using Json = nlohmann::ordered_json;

namespace {

struct AppBanco : AppSessao {
    QWidget janela_;
    Json sessao_ = Json::object();
    bool encerrou = false;
    AppBanco() { janela_.resize(1920, 1080); }
    QWidget* janela() override { return &janela_; }
    Json& sessao() override { return sessao_; }
    int sw() override { return 1920; }
    int sh() override { return 1080; }
    std::string modo_atual() override { return "tela_cheia"; }
    void navegar(const std::string&, const Json&) override { encerrou = true; }
    void bind_escape(std::function<void()>) override {}
};

// Real time, with the lateness of every timer recorded.
class TempoMedido final : public Tempo {
public:
    explicit TempoMedido(QObject* dono) : real_(dono) {}
    std::int64_t agora_ns() override { return real_.agora_ns(); }
    IdTimer armar(int ms, std::function<void()> f) override {
        const double devido = real_.agora() + ms / 1000.0;
        return real_.armar(ms, [this, devido, ms, f = std::move(f)]() {
            atrasos_ms.push_back((real_.agora() - devido) * 1000.0);
            if (ms >= 900) atrasos_tick_ms.push_back(atrasos_ms.back());
            if (std::getenv("VT_BANCO_DETALHE") && atrasos_ms.back() > 5.0) std::fprintf(stderr, "atraso %.1f ms (timer de %d ms)\n", atrasos_ms.back(), ms);
            f();
        });
    }
    IdTimer armar_em(double seg, std::function<void()> f) override {
        const double devido = real_.agora() + seg;
        const int ms = static_cast<int>(seg * 1000.0);
        return real_.armar_em(seg, [this, devido, ms, f = std::move(f)]() {
            atrasos_ms.push_back((real_.agora() - devido) * 1000.0);
            if (ms >= 900) atrasos_tick_ms.push_back(atrasos_ms.back());
            f();
        });
    }
    void cancelar(IdTimer id) override { real_.cancelar(id); }
    std::vector<double> atrasos_ms;
    std::vector<double> atrasos_tick_ms;  // the per-second ticks (delays of about a second)

private:
    TempoQt real_;
};

// The session screen with the moments of its visible events recorded against their due time.
class TelaMedida final : public TelaExecucao {
public:
    using TelaExecucao::TelaExecucao;
    std::vector<double> oculta_ms, exibida_ms, ponto_auto_ms;
    void ocultar_celulas() override {
        auto& m = motor();
        // A display ends on a whole second of grid time: the overshoot is the lateness.
        const double r = m._relogio_grade();
        if (!m._fase_encerrada) oculta_ms.push_back((r - std::floor(r + 1e-6)) * 1000.0);
        t_oculta_ = tempo().agora();
        TelaExecucao::ocultar_celulas();
    }
    void exibir_celulas(const std::vector<std::optional<std::string>>& pos, const std::set<std::string>& c) override {
        if (t_oculta_ > 0 && !motor()._fase_encerrada) {
            const double x = 1.0;  // empty screens of 1 s in the scripted experiment
            const double d = (tempo().agora() - t_oculta_ - x) * 1000.0;
            if (d > -1.0 && d < 500.0) exibida_ms.push_back(d);
        }
        t_oculta_ = 0;
        TelaExecucao::exibir_celulas(pos, c);
    }
    void ponto(long long p, std::optional<int> f, std::optional<int> m1, bool automatico) override {
        auto& m = motor();
        if (automatico && !m._st.lista.empty()) {
            const double devido = m._st.inicio + m._st.valor_anterior();
            ponto_auto_ms.push_back((m._relogio_grade() - devido) * 1000.0);
        }
        TelaExecucao::ponto(p, f, m1, automatico);
    }

private:
    double t_oculta_ = 0;
};

double percentil(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::min<double>(v.size() - 1, p * (v.size() - 1) + 0.5));
    return v[i];
}

double cpu_s() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Json experimento() {
    const auto pasta = veltramond::dados::gerenciador::PASTA_FIGURAS() / "banco";
    std::filesystem::create_directories(pasta);
    Json estim = Json::array();
    const QColor cores[] = {Qt::blue, Qt::red, Qt::darkGreen, Qt::darkYellow};
    for (int i = 0; i < 4; ++i) {
        QImage img(245, 165, QImage::Format_RGB888);
        img.fill(cores[i]);
        const auto c = pasta / ("f" + std::to_string(i) + ".jpg");
        img.save(QString::fromStdString(c.string()), "JPG");
        estim.push_back(c.string());
    }
    auto fase = [&](Json extra) {
        Json f = {{"estimulos", estim}, {"n_segundos", "3"}, {"x_segundos", "1"},
                  {"reforco_condicionado", {{"espiral", true}, {"brilho", true}, {"mais1", true}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it) f[it.key()] = it.value();
        return f;
    };
    return Json{{"nome", "banco"},
                {"fases", {fase({{"esquema", "CRF"}, {"criterio_reforcos", "12"}}),
                           fase({{"esquema", "FT"}, {"params", {{"ft_segundos", "1"}}}, {"criterio_reforcos", "5"}}),
                           fase({{"esquema", "VT"}, {"params", {{"vt_lista", "1,2"}}}, {"criterio_reforcos", "4"}, {"x_segundos", "0"}}),
                           fase({{"esquema", "FI"}, {"params", {{"fi_segundos", "1"}}}, {"criterio_reforcos", "4"}}),
                           fase({{"esquema", "EXT"}, {"params", {{"ext_inatividade", "1"}}}, {"criterio_tempo_min", "0"}}),
                           fase({{"esquema", "DRL"}, {"params", {{"drl_segundos", "1"}}}, {"criterio_reforcos", "3"}})}},
                {"registro", {{"frequencia", "absoluta"}, {"por_minuto", true}}}};
}

void BM_SessaoEmTempoReal(benchmark::State& state) {
    for (auto _ : state) {
        auto app = std::make_shared<AppBanco>();
        app->sessao_ = Json{{"perfil", "participante"}, {"experimento", experimento()}, {"pre_teste", true}};
        auto t = std::make_unique<TempoMedido>(&app->janela_);
        TempoMedido* tempo = t.get();
        auto* tela = new TelaMedida(app, std::move(t));
        tela->setGeometry(0, 0, 1920, 1080);
        app->janela_.show();
        // A participant clicking about four times a second, mostly on the target.
        std::mt19937 g(7);
        QTimer cliques;
        cliques.setTimerType(Qt::PreciseTimer);
        QObject::connect(&cliques, &QTimer::timeout, [&]() {
            auto& m = tela->motor();
            if (!m._grade_vis || m._encerrado) return;
            int alvo = -1;
            for (std::size_t i = 0; i < m._posicoes.size(); ++i)
                if (m._posicoes[i] && (!m._alvo_nome || *m._posicoes[i] == *m._alvo_nome || g() % 4 == 0)) alvo = static_cast<int>(i);
            if (alvo >= 0) tela->_btns[static_cast<std::size_t>(alvo)]->click();
            cliques.setInterval(150 + static_cast<int>(g() % 200));
        });
        cliques.start(250);
        QEventLoop laco;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&]() {
            if (app->encerrou || tela->motor()._encerrado) laco.quit();
        });
        vigia.start(50);
        QTimer::singleShot(120000, &laco, &QEventLoop::quit);
        QElapsedTimer relogio;
        relogio.start();
        const double cpu0 = cpu_s();
        laco.exec();
        const double parede = relogio.elapsed() / 1000.0, cpu = cpu_s() - cpu0;
        cliques.stop();
        // The same screen waiting with nothing to do: an idle EXT phase.
        state.counters["atraso_mediana_ms"] = percentil(tempo->atrasos_ms, 0.5);
        state.counters["atraso_p99_ms"] = percentil(tempo->atrasos_ms, 0.99);
        state.counters["atraso_max_ms"] = percentil(tempo->atrasos_ms, 1.0);
        state.counters["timers"] = static_cast<double>(tempo->atrasos_ms.size());
        state.counters["tick_seg_mediana_ms"] = percentil(tempo->atrasos_tick_ms, 0.5);
        state.counters["tick_seg_p99_ms"] = percentil(tempo->atrasos_tick_ms, 0.99);
        state.counters["grade_oculta_mediana_ms"] = percentil(tela->oculta_ms, 0.5);
        state.counters["grade_oculta_p99_ms"] = percentil(tela->oculta_ms, 0.99);
        state.counters["grade_exibida_mediana_ms"] = percentil(tela->exibida_ms, 0.5);
        state.counters["grade_exibida_p99_ms"] = percentil(tela->exibida_ms, 0.99);
        state.counters["ponto_ft_vt_mediana_ms"] = percentil(tela->ponto_auto_ms, 0.5);
        state.counters["ponto_ft_vt_p99_ms"] = percentil(tela->ponto_auto_ms, 0.99);
        state.counters["cpu_pct_sessao"] = 100.0 * cpu / std::max(parede, 1e-9);
        state.counters["segundos"] = parede;
        state.counters["linhas_p1"] = static_cast<double>(tela->motor().linhas_p1.size());
        delete tela;
    }
}

void BM_EsperaOciosa(benchmark::State& state) {
    for (auto _ : state) {
        auto app = std::make_shared<AppBanco>();
        Json exp = experimento();
        exp["fases"] = Json::array({exp["fases"][4]});
        exp["fases"][0]["criterio_tempo_min"] = "";
        exp["fases"][0]["params"]["ext_inatividade"] = "";
        app->sessao_ = Json{{"perfil", "participante"}, {"experimento", exp}};
        auto t = std::make_unique<TempoMedido>(&app->janela_);
        TempoMedido* tempo = t.get();
        auto* tela = new TelaExecucao(app, std::move(t));
        tela->setGeometry(0, 0, 1920, 1080);
        app->janela_.show();
        QEventLoop laco;
        QTimer::singleShot(10000, &laco, &QEventLoop::quit);
        const double cpu0 = cpu_s();
        QElapsedTimer relogio;
        relogio.start();
        laco.exec();
        state.counters["cpu_pct_espera"] = 100.0 * (cpu_s() - cpu0) / (relogio.elapsed() / 1000.0);
        state.counters["atraso_mediana_ms"] = percentil(tempo->atrasos_ms, 0.5);
        state.counters["atraso_p99_ms"] = percentil(tempo->atrasos_ms, 0.99);
        delete tela;
    }
}

BENCHMARK(BM_SessaoEmTempoReal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_EsperaOciosa)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Never the real home: every folder of the program under a fresh temporary one.
    const auto base = std::filesystem::temp_directory_path() / ("veltramond-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base);
    for (const char* v : {"HOME", "LOCALAPPDATA", "APPDATA", "PROGRAMDATA", "USERPROFILE", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        setenv(v, base.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return 0;
}
