// Analyzer on a large results folder: the window loading 10 to 3,000
// one-hour session files until its list is usable, a click on the list, and
// each averaged chart over as many. Each figure beside its floor:
// reading the same bytes, and a bare list view of as many rows (and, as an
// anchor, the files through the reader alone); peak resident memory of each
// step. The files are made once into a cache folder under the temporary
// folder and kept for later runs (VA_BENCH_ESCALA_MAX=10000 adds 10,000).
#include "janela/analisador.h"
#include "janela/leitura.h"
#include "janela/lista_linhas.h"

#include "sessao_gerada.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QStringListModel>
#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using relogio = std::chrono::steady_clock;

namespace {

constexpr int MAIOR = 10000;

int quantos_gerar()
{
    // 10,000 files (5.7 GB) only when asked for.
    const char* v = std::getenv("VA_BENCH_ESCALA_MAX");
    return v && std::string(v) == "10000" ? MAIOR : 3000;
}

// The cache folder's first `n` file paths, the files made when missing.
const std::vector<std::string>& arquivos()
{
    static const std::vector<std::string> lista = [] {
        const fs::path pasta = fs::temp_directory_path() / "va_bench" / "escala";
        fs::create_directories(pasta);
        std::vector<std::string> r;
        const int n = quantos_gerar();
        for (int i = 0; i < n; ++i) {
            char nome[64];
            std::snprintf(nome, sizeof nome, "P%05d_20260301_100000.csv", i);
            const fs::path p = pasta / nome;
            if (!fs::exists(p)) {
                // Written whole under another name first: a run stopped half way leaves no short file.
                const fs::path tmp = pasta / (std::string(nome) + ".parcial");
                std::ofstream(tmp, std::ios::binary)
                    << va_bench::sessao_de_uma_hora(static_cast<unsigned>(i + 1), "P" + std::to_string(i));
                fs::rename(tmp, p);
            }
            r.push_back(p.string());
        }
        return r;
    }();
    return lista;
}

QApplication& aplicacao()
{
    static int argc = 1;
    static char nome[] = "bench_analisador_escala";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

double mb_de_status(const char* campo)
{
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind(campo, 0) == 0) return std::stod(linha.substr(std::string(campo).size())) / 1024.0;
    return 0.0;
}

// The peak resident size starts again from the current one.
void zerar_pico() { std::ofstream("/proc/self/clear_refs") << "5"; }

double segundos_desde(relogio::time_point t0) { return std::chrono::duration<double>(relogio::now() - t0).count(); }

// Floor: the same files' bytes read one after the other.
double ler_bytes_s(std::size_t n)
{
    const auto t0 = relogio::now();
    std::string b;
    for (std::size_t i = 0; i < n; ++i) {
        std::ifstream f(arquivos()[i], std::ios::binary);
        b.resize(static_cast<std::size_t>(fs::file_size(arquivos()[i])));
        f.read(b.data(), static_cast<std::streamsize>(b.size()));
        benchmark::DoNotOptimize(b.data());
    }
    return segundos_desde(t0);
}

// Anchor: the same files through the reader alone, one after the other.
double ler_com_leitor_s(std::size_t n)
{
    const auto t0 = relogio::now();
    for (std::size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(analisador::janela::ler_sessao(arquivos()[i]));
    return segundos_desde(t0);
}

// Floor: a bare list view of `n` rows filled and drawn.
double lista_simples_s(std::size_t n)
{
    QListView v;
    v.resize(300, 130);
    v.setUniformItemSizes(true);
    v.show();
    QStringList linhas;
    for (std::size_t i = 0; i < n; ++i) linhas << QString::fromStdString(fs::path(arquivos()[i]).filename().string());
    const auto t0 = relogio::now();
    QStringListModel m(linhas);
    v.setModel(&m);
    v.viewport()->repaint();
    return segundos_desde(t0);
}

// Runs the event loop until the load has shown its files; `maior_pausa_s`,
// when given, gets the longest stretch the loop went without turning (a
// timer asks every millisecond), the end of the load included.
bool esperar_carga(analisador::janela::App& a, double* maior_pausa_s = nullptr)
{
    if (!a.carregando()) return true;
    QEventLoop laco;
    QObject::connect(&a, &analisador::janela::App::carga_concluida, &laco, &QEventLoop::quit);
    QTimer::singleShot(600000, &laco, [&] { laco.exit(1); });
    QTimer passo;
    auto ultimo = relogio::now();
    double maior = 0.0;
    QObject::connect(&passo, &QTimer::timeout, [&] {
        maior = std::max(maior, segundos_desde(ultimo));
        ultimo = relogio::now();
    });
    passo.start(1);
    const bool ok = laco.exec() == 0;
    maior = std::max(maior, segundos_desde(ultimo));
    if (maior_pausa_s) *maior_pausa_s = maior;
    return ok;
}

std::unique_ptr<analisador::janela::App> janela()
{
    aplicacao();
    auto a = std::make_unique<analisador::janela::App>();
    a->resize(1366, 768);
    a->show();
    QCoreApplication::processEvents();
    return a;
}

// The load started at t0 followed until its list is drawn: the iteration's
// time, and the loop's longest pause in `pausa`; false (the run marked)
// when the load did not end. A list short of its n rows marks the run too.
bool ate_a_lista_usavel(benchmark::State& st, analisador::janela::App& a, std::size_t n, relogio::time_point t0,
                        double& pausa)
{
    if (!esperar_carga(a, &pausa)) {
        st.SkipWithError("load did not end");
        return false;
    }
    a.lista_disp->viewport()->repaint();
    st.SetIterationTime(segundos_desde(t0));
    if (a.lista_disp->model()->rowCount() != static_cast<int>(n)) st.SkipWithError("rows missing");
    return true;
}

void BM_ListaUsavel(benchmark::State& st)
{
    const auto n = static_cast<std::size_t>(st.range(0));
    if (n > arquivos().size()) {
        st.SkipWithError("set VA_BENCH_ESCALA_MAX=10000 for 10,000 files");
        return;
    }
    const std::vector<std::string> caminhos(arquivos().begin(), arquivos().begin() + static_cast<long>(n));
    auto a = janela();
    double piso_bytes = 0.0;
    double piso_lista = 0.0;
    double pico = 0.0;
    double maior_pausa = 0.0;
    double leitor = 0.0;
    for (auto _ : st) {
        piso_bytes += ler_bytes_s(n);
        piso_lista += lista_simples_s(n);
        leitor += ler_com_leitor_s(n);
        zerar_pico();
        const auto t0 = relogio::now();
        a->_carregar_lista(caminhos, "/pasta");
        double pausa = 0.0;
        if (!ate_a_lista_usavel(st, *a, n, t0, pausa)) break;
        maior_pausa = std::max(maior_pausa, pausa);
        pico = std::max(pico, mb_de_status("VmHWM:"));
    }
    const double it = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    st.counters["piso_bytes_ms"] = 1000.0 * piso_bytes / it;
    st.counters["piso_lista_ms"] = 1000.0 * piso_lista / it;
    st.counters["leitor_so_ms"] = 1000.0 * leitor / it;
    st.counters["rss_pico_mb"] = pico;
    // The window answering during the load: its event loop's longest pause.
    st.counters["pausa_max_ms"] = 1000.0 * maior_pausa;
}
BENCHMARK(BM_ListaUsavel)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(MAIOR)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A folder of the first n files' names (hard links to the cache's files, so
// 10,000 cost no room: the names past the cache's count link to its files
// again), made once and kept.
std::string pasta_de(std::size_t n)
{
    const fs::path pasta = fs::temp_directory_path() / "va_bench" / ("pasta_" + std::to_string(n));
    fs::create_directories(pasta);
    for (std::size_t i = 0; i < n; ++i) {
        char nome[64];
        std::snprintf(nome, sizeof nome, "P%05zu_20260301_100000.csv", i);
        const fs::path p = pasta / nome;
        if (!fs::exists(p)) fs::create_hard_link(arquivos()[i % arquivos().size()], p);
    }
    return pasta.string();
}

// "Pasta automatica" on a folder of n files, from the click to the list
// usable: how long the call holds the window before it returns, and the
// window's longest pause from the click to the end (the call included), to
// hold against one frame (quadro_ms). Floor: the folder's listing alone,
// what the window used to do before the worker took over.
void BM_PastaNaJanela(benchmark::State& st)
{
    const auto n = static_cast<std::size_t>(st.range(0));
    const std::string pasta = pasta_de(n);
    auto a = janela();
    double chamada = 0.0;
    double maior_pausa = 0.0;
    double piso_listagem = 0.0;
    for (auto _ : st) {
        auto t0 = relogio::now();
        const auto lista = analisador::janela::listar_sessoes(pasta);
        piso_listagem += segundos_desde(t0);
        if (!lista || lista->size() != n) {
            st.SkipWithError("folder not listed");
            break;
        }
        t0 = relogio::now();
        a->_carregar_pasta(pasta);
        const double esta_chamada = segundos_desde(t0);
        double pausa = 0.0;
        if (!ate_a_lista_usavel(st, *a, n, t0, pausa)) break;
        chamada = std::max(chamada, esta_chamada);
        maior_pausa = std::max({maior_pausa, pausa, esta_chamada});
    }
    const double it = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    st.counters["chamada_max_ms"] = 1000.0 * chamada;
    st.counters["pausa_max_ms"] = 1000.0 * maior_pausa;
    st.counters["piso_listagem_ms"] = 1000.0 * piso_listagem / it;
    st.counters["quadro_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_PastaNaJanela)->Arg(3000)->Arg(MAIOR)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A click on a participant once the list holds n files.
void BM_CliqueNaLista(benchmark::State& st)
{
    const auto n = static_cast<std::size_t>(st.range(0));
    const std::vector<std::string> caminhos(arquivos().begin(), arquivos().begin() + static_cast<long>(n));
    auto a = janela();
    a->_carregar_lista(caminhos, "/pasta");
    if (!esperar_carga(*a)) {
        st.SkipWithError("load did not end");
        return;
    }
    int i = 0;
    for (auto _ : st) {
        emit a->lista_disp->linha_clicada(i++ % 4);
        a->lista_disp->viewport()->repaint();
    }
}
BENCHMARK(BM_CliqueNaLista)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// Runs the event loop until the averaged chart under way is drawn (or
// refused), with the loop's longest pause as esperar_carga takes it.
bool esperar_media(analisador::janela::App& a, double& maior_pausa_s)
{
    maior_pausa_s = 0.0;
    if (!a.calculando_media()) return true;
    QEventLoop laco;
    QObject::connect(&a, &analisador::janela::App::grafico_concluido, &laco, &QEventLoop::quit);
    QTimer::singleShot(600000, &laco, [&] { laco.exit(1); });
    QTimer passo;
    auto ultimo = relogio::now();
    QObject::connect(&passo, &QTimer::timeout, [&] {
        maior_pausa_s = std::max(maior_pausa_s, segundos_desde(ultimo));
        ultimo = relogio::now();
    });
    passo.start(1);
    const bool ok = laco.exec() == 0;
    maior_pausa_s = std::max(maior_pausa_s, segundos_desde(ultimo));
    return ok;
}

// Each averaged chart over the first n files, from the button to the drawn
// chart, read on the window's worker. `inteira`: the same chart the way every
// averaged chart but the frequency was made before, every record held at
// once and the chart built on the window's thread, for comparison. Beside
// it: the floor (the same bytes read one after the other), the peak resident
// size over the size before, and the window's longest pause.
void BM_Media(benchmark::State& st, const char* manipulador, bool inteira)
{
    const auto n = static_cast<std::size_t>(st.range(0));
    if (n > arquivos().size()) {
        st.SkipWithError("set VA_BENCH_ESCALA_MAX=10000 for 10,000 files");
        return;
    }
    auto a = janela();
    for (std::size_t i = 0; i < n; ++i)
        a->_para_media.push_back({fs::path(arquivos()[i]).filename().string(), arquivos()[i]});
    a->_renderizar_media();
    const analisador::janela::BotaoGrafico* botao = nullptr;
    for (const auto& b : analisador::janela::App::BOTOES_MEDIA())
        if (std::string_view(b.manipulador) == manipulador) botao = &b;
    double piso_bytes = 0.0;
    double pico = 0.0;
    double base = 0.0;
    double maior_pausa = 0.0;
    for (auto _ : st) {
        piso_bytes += ler_bytes_s(n);
        a->_ultimo_grafico.reset();
        // What an earlier run freed goes back to the system first, so that
        // the peak is this chart's own.
        malloc_trim(0);
        zerar_pico();
        base = mb_de_status("VmRSS:");
        const auto t0 = relogio::now();
        double pausa = 0.0;
        if (inteira) {
            const auto ini = relogio::now();
            // Every record of the list read with the window's own reader
            // and held at once.
            std::vector<analisador::core::DadosParticipante> lista;
            for (const auto& e : a->_para_media)
                if (auto lido = analisador::janela::ler_sessao(e.caminho); lido.dados)
                    lista.push_back(std::move(*lido.dados));
            if (lista.size() != a->_para_media.size()) {
                st.SkipWithError("files not read");
                break;
            }
            analisador::janela::OpcoesGrafico op;
            if (botao->com_modo) op.modo = "acumulada";
            if (botao->com_perfil) op.perfil = "padrao";
            a->_plotar(analisador::janela::construtor_por_nome(botao->construtor), std::move(lista), op);
            pausa = segundos_desde(ini);
        } else {
            a->disparar_grafico(manipulador);
            if (!esperar_media(*a, pausa)) {
                st.SkipWithError("average did not end");
                break;
            }
        }
        st.SetIterationTime(segundos_desde(t0));
        maior_pausa = std::max(maior_pausa, pausa);
        pico = std::max(pico, mb_de_status("VmHWM:"));
        if (!a->_ultimo_grafico) st.SkipWithError("no chart");
    }
    const double it = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    st.counters["piso_bytes_ms"] = 1000.0 * piso_bytes / it;
    st.counters["rss_antes_mb"] = base;
    st.counters["rss_pico_mb"] = pico;
    st.counters["pausa_max_ms"] = 1000.0 * maior_pausa;
}

void registrar_medias()
{
    for (const auto& b : analisador::janela::App::BOTOES_MEDIA()) {
        const std::string nome = std::string("BM_Media/") + (b.manipulador + 1);  // without the leading '_'
        benchmark::RegisterBenchmark((nome + "/em_fluxo").c_str(), BM_Media, b.manipulador, false)
            ->Arg(10)
            ->Arg(100)
            ->Arg(1000)
            ->Arg(3000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark((nome + "/lista_inteira").c_str(), BM_Media, b.manipulador, true)
            ->Arg(100)
            ->Arg(1000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}
const bool medias_registradas = (registrar_medias(), true);

}  // namespace
