// The experiment editor (/0: ten plain FR and VI phases; /1: a lab's
// experiment, one phase of each schedule with every phase field in use and
// conditioned reinforcement with sounds; 9 pictures per phase, 1920×1080
// JPEGs, none cached yet): time from asking for the screen to a
// usable form, the longest the interface thread went without turning its
// event loop from the click on (the opening call is posted to the loop, as a
// click's handler runs), and the switch from one phase to the next. The call
// alone (chamada_ms) and the turn after it, the cover's first paint
// (pintura_cobertura_ms), are printed beside the longest block, which counts
// them both. The floors are reading and parsing that record alone, and the
// same probe over the open editor left idle (what the machine's load alone
// costs the interface thread).
// The editor builds a phase in parts, one per event-loop turn: the longest
// part and how many there were are printed beside the longest block, and
// with VT_BENCH_ETAPAS=1 every part's duration of the last run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QMetaEnum>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "suporte/janela_de_banco.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "telas/editor/fase_frame.h"
#include "telas/galerias/modulo.h"
#include "telas/editor/tela_editor.h"
#include "editor_tela/tela_editor_teste.h"
#include "dados/reforco.h"
#include "fases/catalogo.h"
#include "fases/registro.h"
#include "telas/janela/veltramond_app.h"

namespace fs = std::filesystem;
namespace ed = veltramond::telas::editor;
namespace gl = veltramond::telas::galerias;
namespace ger = veltramond::dados::gerenciador;
using J = nlohmann::ordered_json;

namespace {

// With VT_BENCH_ETAPAS=1: time spent per kind of event within each turn, to
// tell a long turn's building from its polishing, layout and painting.
std::map<int, double> g_por_evento;
int g_profundidade = 0;

class AppMedida : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* o, QEvent* e) override
    {
        if (g_profundidade++ > 0) {
            const bool r = QApplication::notify(o, e);
            --g_profundidade;
            return r;
        }
        QElapsedTimer t;
        t.start();
        const int tipo = e->type();
        const bool r = QApplication::notify(o, e);
        g_por_evento[tipo] += t.nsecsElapsed() / 1e6;
        --g_profundidade;
        return r;
    }
};

// By name: a repaint (UpdateRequest, 77) and a relayout (LayoutRequest, 76)
// are easily mistaken for each other by number.
std::string nome_evento(int tipo)
{
    const char* nome = QMetaEnum::fromType<QEvent::Type>().valueToKey(tipo);
    return nome ? std::string(nome) : "ev" + std::to_string(tipo);
}

const fs::path BASE = fs::temp_directory_path() / "vt_bench_editor";

veltramond::telas::janela::VeltramondApp& janela()
{
    static char nome[] = "bench_editor";
    return vt_bench::janela_de_banco<AppMedida>(BASE, nome, false);
}

// A distinct 1920×1080 JPEG in the pictures folder, made once and kept between runs.
std::string figura(const fs::path& pasta, int f, int i)
{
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
    return p.string();
}

// The record is written beside the pictures, for the floor.
J gravar(const char* nome, J fases, const char* arquivo)
{
    J e = ger::criar("aula", nome);
    e["fases"] = std::move(fases);
    ger::salvar("aula", e);
    std::ofstream(BASE / arquivo) << e.dump(2);
    return e;
}

// The window's pictures folder, made if missing.
fs::path pasta_de_figuras()
{
    janela();
    const fs::path pasta = ger::PASTA_FIGURAS();
    fs::create_directories(pasta);
    return pasta;
}

// Ten phases, nine distinct pictures each, plain FR and VI.
const J& experimento()
{
    static const J exp = [] {
        const fs::path pasta = pasta_de_figuras();
        J fases = J::array();
        for (int f = 0; f < 10; ++f) {
            veltramond::fases::CamposFase c;
            c.esquema = f % 2 ? "VI" : "FR";
            c.params = f % 2 ? J{{"vi_lista", "1, 2, 3"}} : J{{"fr_valor", 3}};
            c.criterio_reforcos = "10";
            c.pasta_figuras = pasta.string();
            for (int i = 0; i < 9; ++i) c.posicoes[static_cast<std::size_t>(i)] = figura(pasta, f, i);
            fases.push_back(veltramond::fases::montar_registro(c));
        }
        return gravar("Bench editor", std::move(fases), "registro.json");
    }();
    return exp;
}

// A lab's experiment: one phase of each of the eleven schedules with every
// parameter the schedule has (amplitudes included), minutes and seconds of
// display and empty screen, a time criterion, a fixed target picture on
// every other phase and fixed positions on every third, the texts between
// phases of both kinds, and a conditioned reinforcement with every aspect on
// and all its sounds; nine distinct pictures each.
const J& experimento_completo()
{
    static const J exp = [] {
        const fs::path pasta = pasta_de_figuras();
        J fases = J::array();
        J sons = J::array();
        for (int n : veltramond::dados::reforco::SONS) sons.push_back(n);
        int f = 0;
        for (const auto esquema : veltramond::fases::ESQUEMAS) {
            veltramond::fases::CamposFase c;
            c.esquema = std::string(esquema);
            c.params = veltramond::fases::params_padrao(esquema);
            c.n_minutos = "1";
            c.n_segundos = "30";
            c.x_minutos = "0";
            c.x_segundos = "2";
            c.criterio_reforcos = "20";
            c.criterio_tempo_min = "8";
            c.pasta_figuras = pasta.string();
            for (int i = 0; i < 9; ++i) c.posicoes[static_cast<std::size_t>(i)] = figura(pasta, 20 + f, i);
            if (f % 2) {
                c.figura_alvo = "Fixa";
                c.figura_fixa = *c.posicoes[4];
            }
            if (f % 3 == 0) c.modo_posicao = "Fixa";
            c.tipo_entre_fases = f % 3 == 1 ? "Só texto" : f % 3 == 2 ? "Texto + caixa de resposta" : "Sem texto";
            if (c.tipo_entre_fases != "Sem texto")
                c.texto_entre_fases = "Fase " + std::to_string(f + 1) + ": descanse um momento e responda.";
            J r = veltramond::fases::montar_registro(c);
            r["reforco_condicionado"] = {
                {"espiral", true}, {"som", true}, {"sons", sons}, {"brilho", true}, {"mais1", true}};
            veltramond::dados::reforco::espelhar_ext(r);
            fases.push_back(std::move(r));
            ++f;
        }
        return gravar("Bench editor completo", std::move(fases), "registro_completo.json");
    }();
    return exp;
}

// range(0): 0 the plain experiment, 1 the lab's.
const J& experimento_de(const benchmark::State& state)
{
    return state.range(0) == 1 ? experimento_completo() : experimento();
}

struct Medida {
    double ms = 0;
    double maior_pausa_ms = 0;
    // The interface thread's own processor time in its longest-running turn:
    // what the program spent there, whatever the machine's load.
    double maior_pausa_cpu_ms = 0;
    double primeira_ms = 0;  // the first turn after a posted call, when asked for
};

double cpu_thread_ms()
{
    timespec c{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
    return c.tv_sec * 1e3 + c.tv_nsec / 1e6;
}

ed::TelaEditor* editor_atual() { return qobject_cast<ed::TelaEditor*>(janela()._frame_atual.data()); }

// Turns the event loop until `pronto`, noting the longest gap between turns.
// With `chamada_feita`, set by a call posted to the loop, the turn after the
// one that ran the call is also noted apart: after a navigation it is the one
// that draws the new screen with its cover. Both count in the longest gap.
Medida rodar_ate(const std::function<bool()>& pronto, int limite_ms = 60000, const bool* chamada_feita = nullptr)
{
    QElapsedTimer total, volta;
    total.start();
    volta.start();
    Medida m;
    double cpu_volta = cpu_thread_ms();
    // A beat every millisecond; between beats the loop sleeps, so that a
    // worker on the same core gets it as it would in the program.
    QTimer batida;
    batida.setTimerType(Qt::PreciseTimer);
    batida.setInterval(1);
    const char* pedir = std::getenv("VT_BENCH_ETAPAS");
    const bool contar = pedir && std::string(pedir) == "1";
    // 0: the call has not run yet; 1: this gap held it; 2: the next is the first after it.
    int fase_chamada = 0;
    QObject::connect(&batida, &QTimer::timeout, [&] {
        const double pausa = volta.nsecsElapsed() / 1e6;
        const double agora = cpu_thread_ms();
        const double cpu = agora - cpu_volta;
        cpu_volta = agora;
        const char* qual = "turn";
        if (chamada_feita && fase_chamada < 3) {
            if (fase_chamada == 0 && *chamada_feita) {
                fase_chamada = 1;
                qual = "call's turn";
            } else if (fase_chamada == 1) {
                fase_chamada = 3;
                m.primeira_ms = pausa;
                qual = "first turn after the call";
            }
        }
        m.maior_pausa_ms = std::max(m.maior_pausa_ms, pausa);
        m.maior_pausa_cpu_ms = std::max(m.maior_pausa_cpu_ms, cpu);
        // Which part ran last before a long turn, to find what the turn spent its time on.
        if (contar && pausa > 5) {
            auto* e = editor_atual();
            std::fprintf(stderr, "  %s of %.1f ms (cpu %.1f) after part %zu:", qual, pausa, cpu,
                         e ? ver(e).etapas_ms().size() : 0);
            for (const auto& [tipo, ms] : g_por_evento)
                if (ms > 1) std::fprintf(stderr, " %s=%.1f", nome_evento(tipo).c_str(), ms);
            std::fprintf(stderr, "\n");
        }
        g_por_evento.clear();
        volta.restart();
    });
    batida.start();
    while (!pronto() && total.elapsed() < limite_ms) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    m.maior_pausa_ms = std::max(m.maior_pausa_ms, volta.nsecsElapsed() / 1e6);
    m.ms = total.nsecsElapsed() / 1e6;
    return m;
}

// An opening is complete when its last part has run and its cover is gone.
bool aberta(ed::TelaEditor* e)
{
    return e && ver(e).overlay_carga().isNull() && ver(e).form_fase() && !ver(e).fase_em_montagem();
}

double maior(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

void mostrar_etapas(const char* nome, const std::vector<double>& v)
{
    const char* pedir = std::getenv("VT_BENCH_ETAPAS");
    if (!pedir || std::string(pedir) != "1") return;
    std::fprintf(stderr, "%s parts (ms):", nome);
    for (double d : v) std::fprintf(stderr, " %.1f", d);
    std::fprintf(stderr, "\n");
}

// Every one of the open phase's nine thumbnails is in the cache.
bool thumbs_prontas() { return gl::_CACHE_THUMBS().tamanho() >= 9; }

void BM_PisoLerRegistro(benchmark::State& state)
{
    experimento_de(state);
    for (auto _ : state) {
        std::ifstream in(BASE / (state.range(0) == 1 ? "registro_completo.json" : "registro.json"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        J r = J::parse(ss.str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PisoLerRegistro)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

void BM_AbrirNoEditor(benchmark::State& state)
{
    const J& exp = experimento_de(state);
    double pausa = 0, pausa_cpu = 0, com_figuras = 0, maior_etapa = 0, etapas = 0, primeira = 0, maior_chamada = 0;
    std::vector<double> ultimas;
    for (auto _ : state) {
        janela().navegar("perfil");
        rodar_ate([] { return editor_atual() == nullptr; });
        // The screen before is on show and painted, as when a user clicks to
        // open: the window's own first exposure is not the editor's.
        rodar_ate([] { return false; }, 300);
        gl::_CACHE_THUMBS().limpar();
        // As a click would: the call is a turn of the loop, and its turn and
        // the cover's first paint count in the longest block like any other.
        double chamada = 0;
        bool feita = false;
        QTimer::singleShot(0, &janela(), [&] {
            QElapsedTimer t;
            t.start();
            janela().navegar("editor", {{"experimento", exp}});
            chamada = t.nsecsElapsed() / 1e6;
            feita = true;
        });
        const auto usavel = rodar_ate([&feita] { return feita && aberta(editor_atual()); }, 60000, &feita);
        maior_chamada = std::max(maior_chamada, chamada);
        primeira = std::max(primeira, usavel.primeira_ms);
        const auto figuras = rodar_ate(thumbs_prontas);
        state.SetIterationTime(usavel.ms / 1000.0);
        pausa = std::max({pausa, usavel.maior_pausa_ms, figuras.maior_pausa_ms});
        pausa_cpu = std::max({pausa_cpu, usavel.maior_pausa_cpu_ms, figuras.maior_pausa_cpu_ms});
        com_figuras = usavel.ms + figuras.ms;
        if (auto* e = editor_atual()) {
            maior_etapa = std::max(maior_etapa, maior(ver(e).etapas_ms()));
            etapas = static_cast<double>(ver(e).etapas_ms().size());
            ultimas = ver(e).etapas_ms();
        }
    }
    mostrar_etapas("open", ultimas);
    state.counters["maior_bloqueio_ms"] = pausa;
    state.counters["maior_bloqueio_cpu_ms"] = pausa_cpu;
    state.counters["pintura_cobertura_ms"] = primeira;
    state.counters["chamada_ms"] = maior_chamada;
    state.counters["maior_etapa_ms"] = maior_etapa;
    state.counters["etapas"] = etapas;
    state.counters["ate_figuras_ms"] = com_figuras;
}
BENCHMARK(BM_AbrirNoEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

void BM_TrocarDeFase(benchmark::State& state)
{
    const J& exp = experimento_de(state);
    const int fases = static_cast<int>(exp["fases"].size());
    janela().navegar("editor", {{"experimento", exp}});
    rodar_ate([] { return aberta(editor_atual()); });
    int i = 0;
    double pausa = 0, pausa_cpu = 0, maior_etapa = 0, etapas = 0;
    std::vector<double> ultimas, por_troca;
    for (auto _ : state) {
        ed::TelaEditor* e = editor_atual();
        if (!e) {
            state.SkipWithError("no editor");
            break;
        }
        gl::_CACHE_THUMBS().limpar();
        i = (i + 1) % fases;
        // As a click on the phase list would: from inside the event loop.
        QPointer<ed::FaseFrame> antes = ver(e).form_fase();
        QTimer::singleShot(0, e, [e, i] { ver(e).mudar_para_fase(i); });
        const auto m = rodar_ate([e, antes] { return ver(e).form_fase() != antes && aberta(e); });
        state.SetIterationTime(m.ms / 1000.0);
        const auto figuras = rodar_ate(thumbs_prontas);
        pausa = std::max({pausa, m.maior_pausa_ms, figuras.maior_pausa_ms});
        por_troca.push_back(std::max(m.maior_pausa_ms, figuras.maior_pausa_ms));
        pausa_cpu = std::max({pausa_cpu, m.maior_pausa_cpu_ms, figuras.maior_pausa_cpu_ms});
        maior_etapa = std::max(maior_etapa, maior(ver(e).etapas_ms()));
        etapas = static_cast<double>(ver(e).etapas_ms().size());
        ultimas = ver(e).etapas_ms();
    }
    mostrar_etapas("switch", ultimas);
    state.counters["maior_bloqueio_ms"] = pausa;
    if (!por_troca.empty()) {
        std::nth_element(por_troca.begin(), por_troca.begin() + static_cast<std::ptrdiff_t>(por_troca.size() / 2),
                         por_troca.end());
        state.counters["mediana_bloqueio_ms"] = por_troca[por_troca.size() / 2];
    }
    state.counters["maior_bloqueio_cpu_ms"] = pausa_cpu;
    state.counters["maior_etapa_ms"] = maior_etapa;
    state.counters["etapas"] = etapas;
}
BENCHMARK(BM_TrocarDeFase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25)->Arg(0)->Arg(1);

// The floor for the blocks above: the same probe over the open editor doing
// nothing, for three seconds, on the machine as loaded as it is.
void BM_PisoPausaEditorOcioso(benchmark::State& state)
{
    const J& exp = experimento_de(state);
    if (!aberta(editor_atual())) {
        janela().navegar("editor", {{"experimento", exp}});
        rodar_ate([] { return aberta(editor_atual()); });
    }
    rodar_ate(thumbs_prontas);
    rodar_ate([] { return false; }, 500);
    for (auto _ : state) {
        const auto m = rodar_ate([] { return false; }, 3000);
        state.SetIterationTime(m.ms / 1000.0);
        state.counters["maior_bloqueio_ms"] = m.maior_pausa_ms;
        state.counters["maior_bloqueio_cpu_ms"] = m.maior_pausa_cpu_ms;
    }
}
BENCHMARK(BM_PisoPausaEditorOcioso)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1);

}  // namespace
