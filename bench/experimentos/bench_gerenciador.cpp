// The store as a busy lab machine has it: 1,000 experiments of 10 phases in
// one environment, each phase with 9 pictures; archives with 9 pictures.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <latch>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "base/_base.h"
#include "dados/gerenciador.h"
#include "base/io_atomico.h"
#include "suporte/experimento_tipico.h"
#include "suporte/piso_leitura.h"

namespace fs = std::filesystem;
namespace gr = veltramond::dados::gerenciador;
using json = gr::json;

namespace {

constexpr int EXPERIMENTOS = 1000;

fs::path g_raiz;

// Once per process: a private data folder holding the big store and the pictures.
void preparar()
{
    static bool feito = false;
    if (feito) return;
    feito = true;
    std::string modelo = (fs::temp_directory_path() / "vt-bench-XXXXXX").string();
    g_raiz = ::mkdtemp(modelo.data());
    for (const char* v : {"HOME", "USERPROFILE", "LOCALAPPDATA", "APPDATA", "PROGRAMDATA"}) {
        fs::create_directories(g_raiz / v);
        ::setenv(v, (g_raiz / v).c_str(), 1);
    }
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_raiz, ec);
    });
    veltramond::base::_reiniciar_para_testes();
    gr::_reiniciar_para_testes();

    std::mt19937 rng(42);
    fs::create_directories(gr::PASTA_FIGURAS() / "animais");
    for (int f = 0; f < vt_bench::FIGURAS_TIPICAS; ++f) {
        std::string bytes(15000, '\0');
        for (auto& c : bytes) c = static_cast<char>(rng());
        std::ofstream(vt_bench::figura_tipica(f), std::ios::binary) << bytes;
    }
    json lista = json::array();
    for (int n = 0; n < EXPERIMENTOS; ++n)
        lista.push_back(gr::_exp_para_relativo(vt_bench::experimento_tipico(n, "Experimento " + std::to_string(n))));
    gr::_salvar(gr::_caminho("aula"), lista);
    gr::listar("aula");  // a running program has read its store before
}

void BM_listar(benchmark::State& st)
{
    preparar();
    for (auto _ : st) {
        auto l = gr::listar("aula");
        benchmark::DoNotOptimize(l);
    }
    st.counters["bytes_do_arquivo"] = static_cast<double>(fs::file_size(gr::_caminho("aula")));
}
BENCHMARK(BM_listar)->Unit(benchmark::kMillisecond);

// The first listing after the program starts (or after the file changed
// behind it), over stores of 10 to 3,000 experiments, beside its floors.
std::string loja_de(int n)
{
    const std::string ambiente = "escala" + std::to_string(n);
    if (!fs::exists(gr::_caminho(ambiente))) {
        json lista = json::array();
        for (int i = 0; i < n; ++i)
            lista.push_back(
                gr::_exp_para_relativo(vt_bench::experimento_tipico(i, "Experimento " + std::to_string(i))));
        gr::_salvar(gr::_caminho(ambiente), lista);
    }
    return ambiente;
}

double relogio_s()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_listar_primeira_vez(benchmark::State& st)
{
    preparar();
    const std::string ambiente = loja_de(static_cast<int>(st.range(0)));
    vt_bench::PisoDeLeitura piso;
    double gasto = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        gr::_reiniciar_para_testes();
        st.ResumeTiming();
        const double t0 = relogio_s();
        auto l = gr::listar(ambiente);
        gasto += relogio_s() - t0;
        benchmark::DoNotOptimize(l);
    }
    piso.medir(gr::_caminho(ambiente), static_cast<int>(std::min<benchmark::IterationCount>(st.iterations(), 5)));
    piso.relatar(st, gasto, static_cast<double>(st.iterations()));
    st.counters["bytes_do_arquivo"] = static_cast<double>(fs::file_size(gr::_caminho(ambiente)));
}
BENCHMARK(BM_listar_primeira_vez)->Unit(benchmark::kMillisecond)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);

// The same first listing on a worker's first read, as a screen's worker makes
// it: each iteration on a thread of its own, which stays until the end, so
// that each gets a heap of its own that has never grown (a thread that has
// ended hands its heap to the next one). Anchor in the same run, iteration by
// iteration: the same listing on this thread (principal_ms).
void BM_listar_primeira_vez_no_trabalhador(benchmark::State& st)
{
    preparar();
    const std::string ambiente = loja_de(static_cast<int>(st.range(0)));
    std::vector<std::jthread> parados;
    std::latch fim(1);
    double gasto = 0.0, principal = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        gr::_reiniciar_para_testes();
        const double p0 = relogio_s();
        benchmark::DoNotOptimize(gr::listar(ambiente));
        principal += relogio_s() - p0;
        gr::_reiniciar_para_testes();
        st.ResumeTiming();
        std::latch lida(1);
        double t = 0.0;
        parados.emplace_back([&] {
            const double t0 = relogio_s();
            {
                auto l = gr::listar(ambiente);
                t = relogio_s() - t0;
                benchmark::DoNotOptimize(l);
            }
            lida.count_down();
            fim.wait();
        });
        lida.wait();
        st.SetIterationTime(t);
        gasto += t;
    }
    fim.count_down();
    parados.clear();
    const double n = static_cast<double>(st.iterations());
    st.counters["trabalhador_ms"] = 1000.0 * gasto / n;
    st.counters["principal_ms"] = 1000.0 * principal / n;
    st.counters["trabalhador_por_principal"] = principal > 0 ? gasto / principal : 0.0;
}
BENCHMARK(BM_listar_primeira_vez_no_trabalhador)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Arg(1000)
    ->Arg(3000);

// The handed-out form of a whole stored list already read (what a caller
// that walks every record of a listing pays, once per list read), beside
// its floor in the same run: a plain copy of the same list (copia_ms). The form rewrites every picture's
// path and so makes longer texts than a copy; beyond that it should cost no
// more than one.
void BM_forma_entregue(benchmark::State& st)
{
    preparar();
    double conversao = 0.0, copia = 0.0;
    for (auto _ : st) {
        gr::_reiniciar_para_testes();
        const json lida = gr::_carregar(gr::_caminho("aula"));
        double t0 = relogio_s();
        {
            const json c = lida;
            benchmark::DoNotOptimize(&c);
            copia += relogio_s() - t0;
        }
        t0 = relogio_s();
        {
            auto l = gr::listar("aula");
            benchmark::DoNotOptimize(&l.registros());
            const double t = relogio_s() - t0;
            conversao += t;
            st.SetIterationTime(t);
        }
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["entregue_ms"] = 1000.0 * conversao / n;
    st.counters["copia_ms"] = 1000.0 * copia / n;
    st.counters["entregue_por_copia"] = copia > 0 ? conversao / copia : 0.0;
}
BENCHMARK(BM_forma_entregue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of a store write: the same bytes written and fsynced through the
// atomic writer, timed outside the benchmark's own clock, once per iteration.
struct Piso {
    std::string bytes;
    fs::path destino;
    double segundos = 0.0;
    void medir()
    {
        const auto t0 = std::chrono::steady_clock::now();
        veltramond::base::io_atomico::escrever_atomico(destino, bytes);
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    void relatar(benchmark::State& st, double cpu_s) const
    {
        const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
        st.counters["piso_ms"] = 1000.0 * segundos / n;
        st.counters["tempo_por_piso"] = segundos > 0 ? cpu_s / segundos : 0.0;
    }
};

Piso piso_da_loja()
{
    std::ifstream f(gr::_caminho("aula"), std::ios::binary);
    return Piso{std::string(std::istreambuf_iterator<char>(f), {}), g_raiz / "piso.json"};
}

void BM_salvar(benchmark::State& st)
{
    preparar();
    json exp = gr::listar("aula")[500];
    gr::salvar("aula", exp);  // the program has written its store before
    Piso piso = piso_da_loja();
    double gasto = 0.0;
    for (auto _ : st) {
        const double t0 = relogio_s();
        gr::salvar("aula", exp);
        gasto += relogio_s() - t0;
        st.PauseTiming();
        piso.medir();
        st.ResumeTiming();
    }
    piso.relatar(st, gasto);
}
BENCHMARK(BM_salvar)->Unit(benchmark::kMillisecond);

// One save into stores of 10 to 3,000 experiments, beside two floors timed in
// the same iteration: the same bytes through one open, write and fsync of a
// file (the plainest durable write: vezes_escrita_fsync), and through the
// atomic writer the store uses (temporary, fsync, rename, fsync of the
// folder: vezes_escritor). Beside them, how long after the save its replaced
// file took to be let go (solto_depois_ms), off the save's own time.
// `mudar` makes the record saved in each iteration (none: the same record).
void salvar_por_tamanho(benchmark::State& st, void (*mudar)(json& exp, benchmark::IterationCount volta))
{
    preparar();
    const std::string ambiente = loja_de(static_cast<int>(st.range(0)));
    json exp = gr::listar(ambiente)[static_cast<std::size_t>(st.range(0) / 2)];
    gr::salvar(ambiente, exp);  // the program has written its store before
    std::ifstream f(gr::_caminho(ambiente), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(f), {});
    const fs::path simples = g_raiz / "piso_simples.json", atomico = g_raiz / "piso_atomico.json";
    double gasto = 0.0, piso_simples = 0.0, piso_atomico = 0.0, adiado = 0.0;
    // The replaced file's blocks are freed after a write returns: each write
    // and floor starts once that is done, not beside it.
    namespace io = veltramond::base::io_atomico;
    io::_esperar_fechamentos();
    benchmark::IterationCount volta = 0;
    for (auto _ : st) {
        if (mudar) {
            st.PauseTiming();
            mudar(exp, volta++);
            st.ResumeTiming();
        }
        double t0 = relogio_s();
        gr::salvar(ambiente, exp);
        gasto += relogio_s() - t0;
        st.PauseTiming();
        t0 = relogio_s();
        io::_esperar_fechamentos();
        adiado += relogio_s() - t0;
        t0 = relogio_s();
        const int fd = ::open(simples.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
            st.SkipWithError("floor write failed");
        if (fd >= 0) ::close(fd);
        piso_simples += relogio_s() - t0;
        t0 = relogio_s();
        io::escrever_atomico(atomico, bytes);
        piso_atomico += relogio_s() - t0;
        io::_esperar_fechamentos();
        st.ResumeTiming();
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    st.counters["salvar_ms"] = 1000.0 * gasto / n;
    st.counters["piso_escrita_fsync_ms"] = 1000.0 * piso_simples / n;
    st.counters["piso_escritor_ms"] = 1000.0 * piso_atomico / n;
    st.counters["vezes_escrita_fsync"] = piso_simples > 0 ? gasto / piso_simples : 0.0;
    st.counters["vezes_escritor"] = piso_atomico > 0 ? gasto / piso_atomico : 0.0;
    st.counters["solto_depois_ms"] = 1000.0 * adiado / n;
    st.counters["bytes_do_arquivo"] = static_cast<double>(bytes.size());
}
void BM_salvar_por_tamanho(benchmark::State& st) { salvar_por_tamanho(st, nullptr); }
BENCHMARK(BM_salvar_por_tamanho)->Unit(benchmark::kMillisecond)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000);

// The same with a picture of the record's first phase changed on each save,
// as an edit of one phase brings it: its phases are written anew.
void BM_salvar_fase_mudada_por_tamanho(benchmark::State& st)
{
    salvar_por_tamanho(st, [](json& exp, benchmark::IterationCount volta) {
        exp["fases"][0]["estimulos"][0] =
            vt_bench::figura_tipica(static_cast<int>(volta % vt_bench::FIGURAS_TIPICAS)).string();
    });
}
BENCHMARK(BM_salvar_fase_mudada_por_tamanho)->Unit(benchmark::kMillisecond)->Arg(10)->Arg(100)->Arg(1000);

// The same save while a listing of the list is held (the Experiments screen
// open on it): the held listing keeps the stored records it shows, so the
// save works on a copy of the list instead of taking it over.
void BM_salvar_com_listagem_em_uso(benchmark::State& st)
{
    preparar();
    json exp = gr::listar("aula")[500];
    gr::salvar("aula", exp);
    Piso piso = piso_da_loja();
    double gasto = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        // The screen lets its listing go on a worker: freed outside the timing.
        std::optional<gr::Lista> mostrada = gr::listar("aula");
        st.ResumeTiming();
        const double t0 = relogio_s();
        gr::salvar("aula", exp);
        gasto += relogio_s() - t0;
        st.PauseTiming();
        mostrada.reset();
        piso.medir();
        st.ResumeTiming();
    }
    piso.relatar(st, gasto);
}
BENCHMARK(BM_salvar_com_listagem_em_uso)->Unit(benchmark::kMillisecond);

void BM_exportar_9_figuras(benchmark::State& st)
{
    preparar();
    const json exp = gr::listar("aula")[0];
    const fs::path saida = g_raiz / "exp.vltmd";
    for (auto _ : st) gr::exportar(exp, saida);
    st.counters["bytes_do_arquivo"] = static_cast<double>(fs::file_size(saida));
}
BENCHMARK(BM_exportar_9_figuras)->Unit(benchmark::kMillisecond);

// The lab sync's import: the record replaces its own earlier version in the
// 1,000-experiment list, and the pictures are already in the pool.
void BM_importar_9_figuras(benchmark::State& st)
{
    preparar();
    const fs::path arq = g_raiz / "importar.vltmd";
    gr::exportar(gr::listar("aula")[1], arq);
    const std::string id = "00000000-0000-4000-8000-100000000001";
    (void)gr::importar(arq, "aula", id);
    Piso piso = piso_da_loja();
    double gasto = 0.0;
    for (auto _ : st) {
        const double t0 = relogio_s();
        json r = gr::importar(arq, "aula", id);
        benchmark::DoNotOptimize(r);
        gasto += relogio_s() - t0;
        st.PauseTiming();
        piso.medir();
        st.ResumeTiming();
    }
    piso.relatar(st, gasto);
}
BENCHMARK(BM_importar_9_figuras)->Unit(benchmark::kMillisecond);

// Import onto an empty pool: every picture is extracted.
void BM_importar_extraindo_9_figuras(benchmark::State& st)
{
    preparar();
    const fs::path arq = g_raiz / "importar.vltmd";
    gr::exportar(gr::listar("aula")[1], arq);
    const std::string id = "00000000-0000-4000-8000-100000000001";
    const fs::path guardadas = g_raiz / "figuras_guardadas";
    if (!fs::exists(guardadas)) fs::copy(gr::PASTA_FIGURAS(), guardadas, fs::copy_options::recursive);
    for (auto _ : st) {
        st.PauseTiming();
        fs::remove_all(gr::PASTA_FIGURAS() / "animais");
        st.ResumeTiming();
        json r = gr::importar(arq, "aula", id);
        benchmark::DoNotOptimize(r);
    }
    fs::remove_all(gr::PASTA_FIGURAS());
    fs::copy(guardadas, gr::PASTA_FIGURAS(), fs::copy_options::recursive);
}
BENCHMARK(BM_importar_extraindo_9_figuras)->Unit(benchmark::kMillisecond);

void BM_ler_vltmd(benchmark::State& st)
{
    preparar();
    const fs::path arq = g_raiz / "ler.vltmd";
    gr::exportar(gr::listar("aula")[2], arq);
    for (auto _ : st) {
        json r = gr::ler_vltmd(arq);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ler_vltmd)->Unit(benchmark::kMillisecond);

}  // namespace
