// Analyzer: reading one-hour sessions, the nine analyses for one participant
// and averaged over 1,000, and drawing each chart kind at 1200x800.
#include "core/analises.h"
#include "core/dados.h"
#include "core/linhas_rapidas.h"
#include "graficos/graficos.h"
#include "sessao_gerada.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;
using namespace analisador;

namespace {

constexpr int SEGUNDOS = 3600;
constexpr int SESSOES = 1000;

// One session of an hour in the main program's layout: three phases of
// 20 minutes, three figures and six padding columns, U where defined.
std::string sessao_csv(unsigned semente)
{
    std::mt19937 rnd(semente);
    std::string t = "\xEF\xBB\xBFTitulo,Bench\r\nParticipante,P" + std::to_string(semente) +
                    "\r\nData,01/12/2026\r\nTipo_de_registro,acumulada\r\n";
    t += ",Fase,Esquema,Parametro_esquema\r\nConfiguracao,1,CRF,—\r\n,2,VR,media=3\r\n,3,EXT,3min\r\n\r\n";
    t += "Respostas durante exibicao das figuras\r\n";
    t += "Tempo_em_segundos,Fase,Cliques_Gato.jpg,Cliques_Casa.jpg,Cliques_Sol.jpg,Cliques_fig4,Cliques_fig5,"
         "Cliques_fig6,Cliques_fig7,Cliques_fig8,Cliques_fig9,Pontos,Progresso,Reforco_condicionado,"
         "Quantidade_Figuras,Figura_alvo,LAG_apresentado,LAG_apresentado_acumulado,U_imprevisibilidade,"
         "Cliques_vazia_exibicao,Modo_posicao_grade,Grade_pos1,Grade_pos2,Grade_pos3,Grade_pos4,Grade_pos5,"
         "Grade_pos6,Grade_pos7,Grade_pos8,Grade_pos9\r\n";
    long c[3] = {0, 0, 0};
    long pontos = 0;
    long lag_acum = 0;
    char buf[512];
    for (int s = 1; s <= SEGUNDOS; ++s) {
        const int fase = 1 + (s - 1) / 1200;
        const int n = static_cast<int>(rnd() % 3);
        for (int k = 0; k < n; ++k) {
            ++c[rnd() % 3];
            if (fase != 3 && rnd() % 3 == 0) ++pontos;
        }
        const int lag = static_cast<int>(rnd() % 4);
        lag_acum += lag;
        const long total = c[0] + c[1] + c[2];
        std::string u;
        if (total >= 20) {
            double h = 0;
            for (const long v : c)
                if (v > 0) {
                    const double p = static_cast<double>(v) / static_cast<double>(total);
                    h -= p * std::log2(p);
                }
            std::snprintf(buf, sizeof buf, "%.4f", h / std::log2(3.0));
            u = buf;
        }
        std::snprintf(buf, sizeof buf,
                      "%d,%d,%ld,%ld,%ld,0,0,0,0,0,0,%ld,%ld/3,%s,3,—,%d,%ld,%s,0,Fixa,Gato.jpg,Casa.jpg,Sol.jpg,"
                      "vazio,vazio,vazio,vazio,vazio,vazio\r\n",
                      s, fase, c[0], c[1], c[2], pontos, pontos % 3, fase == 3 ? "Sim" : "Nao", lag, lag_acum,
                      u.c_str());
        t += buf;
    }
    t += "\r\n\r\n\r\n\r\n\r\nRespostas durante tela vazia\r\nFase,Total,Cliques\r\n";
    return t;
}

const fs::path& arquivo_sessao()
{
    static const fs::path p = [] {
        const fs::path pasta = fs::temp_directory_path() / "va_bench";
        fs::create_directories(pasta);
        const fs::path arq = pasta / "sessao_1h.csv";
        // Other builds' copies of this program share the folder and may be
        // reading the file: it is replaced whole, never seen half written.
        const fs::path novo = pasta / ("sessao_1h.csv." + std::to_string(std::random_device{}()));
        std::ofstream(novo, std::ios::binary) << sessao_csv(1);
        fs::rename(novo, arq);
        return arq;
    }();
    return p;
}

const std::vector<analisador::core::DadosParticipante>& sessoes()
{
    static const std::vector<analisador::core::DadosParticipante> lista = [] {
        std::vector<analisador::core::DadosParticipante> r;
        r.reserve(SESSOES);
        const auto base = analisador::core::parse_csv(arquivo_sessao());
        for (int i = 0; i < SESSOES; ++i) {
            // Distinct sessions: each from its own text, so the averages see different data.
            if (i < 20)
                r.push_back(*analisador::core::parse_csv_bytes(sessao_csv(static_cast<unsigned>(i + 1)), "s.csv"));
            else
                r.push_back(r[static_cast<std::size_t>(i % 20)]);
        }
        (void)base;
        return r;
    }();
    return lista;
}

// The same bytes read from the page cache: the floor that parsing is measured against.
void ler_bytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::string b(static_cast<std::size_t>(fs::file_size(p)), '\0');
    f.read(b.data(), static_cast<std::streamsize>(b.size()));
    benchmark::DoNotOptimize(b.data());
}

double cpu_da_thread_s()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The floor beside the figure: reading the same bytes, 200 times before the
// figure's own loop (inside it, its buffers would change what the parse
// finds in the allocator), as wall and CPU time per read, and the figure's
// CPU time per iteration over the floor's.
struct PisoLeitura {
    double wall_s = 0.0;
    double cpu_s = 0.0;
    double cpu_inicio = 0.0;

    explicit PisoLeitura(const fs::path& p) : PisoLeitura(std::vector<fs::path>{p}) {}
    explicit PisoLeitura(const std::vector<fs::path>& arquivos)
    {
        constexpr int N = 200;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_da_thread_s();
        for (int i = 0; i < N; ++i)
            for (const auto& p : arquivos) ler_bytes(p);
        cpu_s = (cpu_da_thread_s() - c0) / N;
        wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / N;
        cpu_inicio = cpu_da_thread_s();
    }
    void publicar(benchmark::State& st) const
    {
        const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
        publicar(st, (cpu_da_thread_s() - cpu_inicio) / n);
    }
    // With the figure's CPU time per iteration measured by the caller.
    void publicar(benchmark::State& st, double cpu_por_iteracao) const
    {
        st.counters["piso_ms"] = 1000.0 * wall_s;
        st.counters["piso_cpu_ms"] = 1000.0 * cpu_s;
        st.counters["cpu_por_piso"] = cpu_s > 0 ? cpu_por_iteracao / cpu_s : 0.0;
    }
};

// This thread's minor page faults and system CPU time so far.
struct UsoDaThread {
    long faltas = 0;
    double sistema_s = 0.0;
};
UsoDaThread uso_da_thread()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_minflt, static_cast<double>(u.ru_stime.tv_sec) + 1e-6 * static_cast<double>(u.ru_stime.tv_usec)};
}

double mediana(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    const auto meio = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), meio, v.end());
    if (v.size() % 2 == 1) return *meio;
    return 0.5 * (*meio + *std::max_element(v.begin(), meio));
}

double p90_sobre_p10(std::vector<double> v)
{
    if (v.size() < 2) return 0.0;
    std::sort(v.begin(), v.end());
    const auto em = [&v](double q) { return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)]; };
    return em(0.1) > 0 ? em(0.9) / em(0.1) : 0.0;
}

// The floor and the figure measured in turns within the figure's own run: a
// block of floor reads, a block of passes, another block of floor reads, and
// so on, ending with floor reads. Each block of passes over the mean of the
// floor blocks either side of it is one pair's ratio, and the median of the
// pairs is cpu_por_piso_pares. The speed of a shared virtual machine drifts
// by tens of percent within a minute: a floor taken once before the loop
// carries its own moment's speed into the ratio, a pair sees the same
// seconds on both sides. That cancels only what slows both kinds alike; the
// counters say how far each kind's blocks moved (on a loaded virtual
// machine the passes can move far more than the floor). The first pass and
// the first read of each block are not counted: they warm the caches for
// their own kind of work. The floor's buffers are freed before each block
// of passes, as the passes free theirs, so that both find the allocator as
// a run of passes alone leaves it.
class PisoEmPares {
public:
    static constexpr int PASSAGENS = 9;  // a block of passes, the first not counted
    static constexpr int LEITURAS = 41;  // a block of floor reads, the first not counted

    PisoEmPares(const std::vector<fs::path>& arquivos, benchmark::IterationCount previstas) : arquivos_(arquivos)
    {
        const auto blocos = static_cast<std::size_t>(previstas / PASSAGENS + 2);
        pisos_.reserve(blocos);
        passagens_.reserve(blocos);
        faltas_piso_.reserve(blocos);
    }

    // Around each pass of the figure's loop; between blocks of passes the
    // benchmark's timing is paused for the floor's block.
    void antes(benchmark::State& st)
    {
        if (no_bloco_ == 0) {
            st.PauseTiming();
            bloco_de_piso();
            st.ResumeTiming();
        }
        uso0_ = uso_da_thread();
        cpu0_ = cpu_da_thread_s();
    }
    void depois()
    {
        const double cpu = cpu_da_thread_s() - cpu0_;
        const UsoDaThread uso = uso_da_thread();
        cpu_total_ += cpu;
        if (no_bloco_ == 0) {
            cpu_primeiras_ += cpu;
            ++primeiras_;
        } else {
            cpu_bloco_ += cpu;
            cpu_bloco_total_ += cpu;
            faltas_passagens_ += uso.faltas - uso0_.faltas;
            sistema_passagens_ += uso.sistema_s - uso0_.sistema_s;
            ++passagens_contadas_;
        }
        if (++no_bloco_ == PASSAGENS) {
            passagens_.push_back(cpu_bloco_ / (PASSAGENS - 1));
            cpu_bloco_ = 0.0;
            no_bloco_ = 0;
        }
    }

    // The figure's CPU time per pass, all passes counted (without the floor's
    // blocks): what the floor measured before the loop is set against.
    double cpu_por_passagem(benchmark::State& st) const
    {
        return cpu_total_ / static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    }

    // The last floor block (out of the timing: the loop has ended), then the
    // pairs' counters. A last block of passes cut short is not a pair.
    void publicar(benchmark::State& st)
    {
        if (no_bloco_ == 0) bloco_de_piso();
        std::vector<double> razoes;
        for (std::size_t j = 0; j < passagens_.size() && j + 1 < pisos_.size(); ++j) {
            const double piso = 0.5 * (pisos_[j] + pisos_[j + 1]);
            if (piso > 0) razoes.push_back(passagens_[j] / piso);
        }
        st.counters["cpu_por_piso_pares"] = mediana(razoes);
        // Their mean beside it: contended stretches make slow blocks, so
        // the median sits a little under the mean the old counter takes.
        if (!razoes.empty())
            st.counters["cpu_por_piso_pares_media"] = std::accumulate(razoes.begin(), razoes.end(), 0.0) /
                                                      static_cast<double>(razoes.size());
        st.counters["pares"] = static_cast<double>(razoes.size());
        if (!razoes.empty()) {
            const auto [menor, maior] = std::minmax_element(razoes.begin(), razoes.end());
            st.counters["pares_min"] = *menor;
            st.counters["pares_max"] = *maior;
        }
        st.counters["piso_pares_cpu_ms"] = 1000.0 * mediana(pisos_);
        // How far each kind's blocks move within the run (their 90th
        // percentile over their 10th): a ratio of pairs only cancels what
        // moves both kinds alike.
        st.counters["piso_p90_p10"] = p90_sobre_p10(pisos_);
        st.counters["passagens_p90_p10"] = p90_sobre_p10(passagens_);
        // What the first pass after a floor block costs over the others:
        // the warm-up the pairs leave out.
        if (primeiras_ > 0 && passagens_contadas_ > 0 && cpu_bloco_total_ > 0)
            st.counters["primeira_sobre_outras"] = (cpu_primeiras_ / static_cast<double>(primeiras_)) /
                                                   (cpu_bloco_total_ / static_cast<double>(passagens_contadas_));
        // Minor page faults per pass and per floor read: fresh memory the
        // allocator hands out costs a fault a page.
        if (passagens_contadas_ > 0)
            st.counters["faltas_passagem"] = static_cast<double>(faltas_passagens_) / passagens_contadas_;
        if (!faltas_piso_.empty()) st.counters["faltas_piso"] = mediana(faltas_piso_);
        // The share of each kind's CPU time spent in the system (the file's
        // bytes copied out of the page cache, for both).
        if (cpu_bloco_total_ > 0) st.counters["sistema_passagem"] = sistema_passagens_ / cpu_bloco_total_;
        if (cpu_piso_total_ > 0) st.counters["sistema_piso"] = sistema_piso_ / cpu_piso_total_;
    }

private:
    void bloco_de_piso()
    {
        for (const auto& p : arquivos_) ler_bytes(p);
        const UsoDaThread u0 = uso_da_thread();
        const double c0 = cpu_da_thread_s();
        for (int i = 1; i < LEITURAS; ++i)
            for (const auto& p : arquivos_) ler_bytes(p);
        pisos_.push_back((cpu_da_thread_s() - c0) / (LEITURAS - 1));
        const UsoDaThread u1 = uso_da_thread();
        faltas_piso_.push_back(static_cast<double>(u1.faltas - u0.faltas) / (LEITURAS - 1));
        sistema_piso_ += u1.sistema_s - u0.sistema_s;
        cpu_piso_total_ += pisos_.back() * (LEITURAS - 1);
    }

    const std::vector<fs::path>& arquivos_;
    std::vector<double> pisos_;      // CPU time per read of all the files, block by block
    std::vector<double> passagens_;  // CPU time per pass, block by block
    std::vector<double> faltas_piso_;
    int no_bloco_ = 0;
    double cpu0_ = 0.0;
    double cpu_bloco_ = 0.0;
    double cpu_total_ = 0.0;
    UsoDaThread uso0_;
    long faltas_passagens_ = 0;
    double sistema_passagens_ = 0.0;
    double sistema_piso_ = 0.0;
    double cpu_bloco_total_ = 0.0;  // of the passes counted
    double cpu_piso_total_ = 0.0;   // of the floor reads counted
    double cpu_primeiras_ = 0.0;    // of each block's first pass
    long primeiras_ = 0;
    long passagens_contadas_ = 0;
};

void BM_LerBytes(benchmark::State& st)
{
    const auto& p = arquivo_sessao();
    for (auto _ : st) ler_bytes(p);
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(fs::file_size(p)));
}
BENCHMARK(BM_LerBytes)->Unit(benchmark::kMillisecond);

void BM_ParseCsv(benchmark::State& st)
{
    const auto& p = arquivo_sessao();
    const PisoLeitura piso(p);
    for (auto _ : st) {
        auto d = analisador::core::parse_csv(p);
        benchmark::DoNotOptimize(d);
    }
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(fs::file_size(p)));
    piso.publicar(st);
}
BENCHMARK(BM_ParseCsv)->Unit(benchmark::kMillisecond);

// Files as the session program writes them: 1, 3, 6 and 9 figures, each
// recorded as running totals and as counts per second. One iteration reads
// them all; the floor reads the same files' bytes.
const std::vector<fs::path>& mistura()
{
    static const std::vector<fs::path> lista = [] {
        const fs::path pasta = fs::temp_directory_path() / "va_bench";
        fs::create_directories(pasta);
        std::vector<fs::path> r;
        unsigned semente = 1;
        for (const int figuras : {1, 3, 6, 9})
            for (const bool absoluta : {false, true}) {
                const fs::path arq = pasta /
                                     ("mistura_" + std::to_string(figuras) + (absoluta ? "_abs" : "_acum") + ".csv");
                const fs::path novo = pasta / (arq.filename().string() + "." + std::to_string(std::random_device{}()));
                std::ofstream(novo, std::ios::binary)
                    << va_bench::sessao_de_uma_hora(semente, "P" + std::to_string(semente), figuras, absoluta);
                ++semente;
                fs::rename(novo, arq);
                r.push_back(arq);
            }
        return r;
    }();
    return lista;
}

// Reads the whole mix with `ler` on every pass, beside the floor of reading
// its bytes, measured both ways (once before the loop, and in turns with the
// passes); every file of the mix must give a whole record.
template <class Ler>
void medir_mistura(benchmark::State& st, Ler ler)
{
    const auto& arquivos = mistura();
    std::int64_t bytes = 0;
    for (const auto& p : arquivos) {
        const auto r = analisador::core::ler_csv(p);
        if (!r.dados || r.incompleto) {
            st.SkipWithError("a file of the mix gives no whole record");
            return;
        }
        bytes += static_cast<std::int64_t>(fs::file_size(p));
    }
    const PisoLeitura piso(arquivos);
    PisoEmPares pares(arquivos, st.max_iterations);
    for (auto _ : st) {
        pares.antes(st);
        for (const auto& p : arquivos) {
            auto d = ler(p);
            benchmark::DoNotOptimize(d);
        }
        pares.depois();
    }
    st.SetBytesProcessed(st.iterations() * bytes);
    piso.publicar(st, pares.cpu_por_passagem(st));
    pares.publicar(st);
}

void BM_ParseMistura(benchmark::State& st)
{
    medir_mistura(st, [](const fs::path& p) { return analisador::core::parse_csv(p); });
}
BENCHMARK(BM_ParseMistura)->Unit(benchmark::kMillisecond);

// The same mix with the quick row loop's plain build, the one a processor
// without AVX2 runs (on such a processor, the same as BM_ParseMistura).
void BM_ParseMisturaBasica(benchmark::State& st)
{
    analisador::core::_escolher_varredura(analisador::core::CaminhoVarredura::basico);
    medir_mistura(st, [](const fs::path& p) { return analisador::core::parse_csv(p); });
    analisador::core::_escolher_varredura(analisador::core::CaminhoVarredura::automatico);
}
BENCHMARK(BM_ParseMisturaBasica)->Unit(benchmark::kMillisecond);

// The same mix with every data row through the general CSV split (the
// reader before its quick row loop), beside the same floor: the quick
// loop's gain in one run, whatever the machine.
void BM_ParseMisturaGeral(benchmark::State& st)
{
    medir_mistura(st, [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::string b(static_cast<std::size_t>(fs::file_size(p)), '\0');
        f.read(b.data(), static_cast<std::streamsize>(b.size()));
        return analisador::core::_ler_csv_bytes_geral(b, p);
    });
}
BENCHMARK(BM_ParseMisturaGeral)->Unit(benchmark::kMillisecond);

// Spearman's rank correlation of two series of the same length.
double correlacao_de_postos(const std::vector<double>& a, const std::vector<double>& b)
{
    const auto postos = [](const std::vector<double>& v) {
        std::vector<std::size_t> ordem(v.size());
        std::iota(ordem.begin(), ordem.end(), std::size_t{0});
        std::sort(ordem.begin(), ordem.end(), [&v](std::size_t x, std::size_t y) { return v[x] < v[y]; });
        std::vector<double> r(v.size());
        for (std::size_t i = 0; i < ordem.size(); ++i) r[ordem[i]] = static_cast<double>(i);
        return r;
    };
    const std::vector<double> ra = postos(a);
    const std::vector<double> rb = postos(b);
    const double meio = 0.5 * static_cast<double>(a.size() - 1);
    double s = 0.0, sa = 0.0, sb = 0.0;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        s += (ra[i] - meio) * (rb[i] - meio);
        sa += (ra[i] - meio) * (ra[i] - meio);
        sb += (rb[i] - meio) * (rb[i] - meio);
    }
    return sa > 0 && sb > 0 ? s / std::sqrt(sa * sb) : 0.0;
}

// What a shared machine's noise does to kinds of work other than the parse,
// in the same seconds: blocks of about the same length in turns, the mix's
// parse and its floor beside the mix parsed from memory (no file read), a
// short session (its first 300 rows) parsed from memory until it has read
// as many bytes (its data stays in the core's own caches), an arithmetic
// loop that touches no memory, and a copy of the mix's size within memory.
// For each kind: its median block, how far its blocks move (p90 over p10)
// and how its slow blocks go with the parse's (rank correlation). A kind
// whose data stays in the core's caches and moves as far as the parse says
// the parse's working set is not what the noise hits.
void BM_ParseMisturaSondas(benchmark::State& st)
{
    const auto& arquivos = mistura();
    std::vector<std::string> textos;
    std::size_t bytes = 0;
    for (const auto& p : arquivos) {
        std::ifstream f(p, std::ios::binary);
        textos.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        bytes += textos.back().size();
    }
    const std::string& modelo = textos[2];
    std::size_t corte = modelo.find("Tempo_em_segundos");
    for (int i = 0; i <= 300 && corte != std::string::npos; ++i) corte = modelo.find('\n', corte) + 1;
    const std::size_t cauda = modelo.find("\r\n\r\n\r\n\r\n\r\nRespostas durante tela vazia");
    if (corte == std::string::npos || cauda == std::string::npos ||
        !analisador::core::parse_csv_bytes(modelo.substr(0, corte) + modelo.substr(cauda), "c.csv")) {
        st.SkipWithError("the short session gives no record");
        return;
    }
    const std::string curta = modelo.substr(0, corte) + modelo.substr(cauda);
    const auto vezes_curta = static_cast<int>(bytes / curta.size());
    std::vector<char> origem(bytes, 'x');
    std::vector<char> destino(bytes);
    struct Sonda {
        const char* nome;
        std::function<void()> fazer;
        std::vector<double> blocos;
    };
    std::vector<Sonda> sondas = {
        {"parse",
         [&] {
             for (const auto& p : arquivos) benchmark::DoNotOptimize(analisador::core::parse_csv(p));
         },
         {}},
        {"piso_x4",
         [&] {
             for (int k = 0; k < 4; ++k)
                 for (const auto& p : arquivos) ler_bytes(p);
         },
         {}},
        {"parse_memoria",
         [&] {
             for (const auto& t : textos) benchmark::DoNotOptimize(analisador::core::ler_csv_bytes(t, "m.csv"));
         },
         {}},
        {"curta_memoria",
         [&] {
             for (int k = 0; k < vezes_curta; ++k)
                 benchmark::DoNotOptimize(analisador::core::ler_csv_bytes(curta, "c.csv"));
         },
         {}},
        {"aritmetica",
         [] {
             std::uint64_t a = 1, b = 2, c = 3, d = 4;
             for (int k = 0; k < 1'500'000; ++k) {
                 a = a * 3 + b;
                 b ^= a >> 3;
                 c += d ^ a;
                 d = (d << 1) ^ c;
             }
             benchmark::DoNotOptimize(a + b + c + d);
         },
         {}},
        {"copia_x4",
         [&] {
             for (int k = 0; k < 4; ++k) {
                 std::memcpy(destino.data(), origem.data(), origem.size());
                 benchmark::DoNotOptimize(destino.data());
             }
         },
         {}},
    };
    for (auto& s : sondas) s.fazer();  // warm
    for (auto _ : st)
        for (auto& s : sondas) {
            const double c0 = cpu_da_thread_s();
            s.fazer();
            s.blocos.push_back(cpu_da_thread_s() - c0);
        }
    for (const auto& s : sondas) {
        const std::string n = s.nome;
        st.counters[n + "_ms"] = 1000.0 * mediana(s.blocos);
        st.counters[n + "_p90_p10"] = p90_sobre_p10(s.blocos);
        if (&s != &sondas.front()) st.counters[n + "_rho"] = correlacao_de_postos(s.blocos, sondas.front().blocos);
    }
}
BENCHMARK(BM_ParseMisturaSondas)->Unit(benchmark::kMillisecond)->MinTime(10.0);

void BM_ParseCsv1000Sessoes(benchmark::State& st)
{
    const auto& p = arquivo_sessao();
    for (auto _ : st)
        for (int i = 0; i < SESSOES; ++i) {
            auto d = analisador::core::parse_csv(p);
            benchmark::DoNotOptimize(d);
        }
    st.SetBytesProcessed(st.iterations() * SESSOES * static_cast<int64_t>(fs::file_size(p)));
}
BENCHMARK(BM_ParseCsv1000Sessoes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The nine analyses the analyzer draws for one participant.
void nove_analises(const analisador::core::DadosParticipante& d)
{
    benchmark::DoNotOptimize(analisador::core::analise_frequencia_individual(d));
    benchmark::DoNotOptimize(analisador::core::analise_lag_individual(d));
    benchmark::DoNotOptimize(analisador::core::analise_u_individual(d));
    benchmark::DoNotOptimize(analisador::core::analise_distribuicao_individual(d));
    benchmark::DoNotOptimize(analisador::core::_calcular_transicoes(d));
    benchmark::DoNotOptimize(analisador::core::analise_acumulado_por_fase_individual(d));
    benchmark::DoNotOptimize(analisador::core::analise_u_por_fase_individual(d));
    benchmark::DoNotOptimize(analisador::core::analise_lag_u_individual(d));
    benchmark::DoNotOptimize(analisador::core::analise_taxa_u_individual(d));
}

void BM_NoveAnalisesIndividuais(benchmark::State& st)
{
    const auto& d = sessoes().front();
    for (auto _ : st) {
        nove_analises(d);
    }
}
BENCHMARK(BM_NoveAnalisesIndividuais)->Unit(benchmark::kMillisecond);

// What opening one file in the analyzer costs: read and parse it, then the
// nine analyses of that participant. The floor is reading the bytes.
void BM_ParseMaisNoveAnalises(benchmark::State& st)
{
    const auto& p = arquivo_sessao();
    const PisoLeitura piso(p);
    for (auto _ : st) {
        const auto d = analisador::core::parse_csv(p);
        if (!d) {
            st.SkipWithError("parse failed");
            break;
        }
        nove_analises(*d);
    }
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(fs::file_size(p)));
    piso.publicar(st);
}
BENCHMARK(BM_ParseMaisNoveAnalises)->Unit(benchmark::kMillisecond);

void BM_NoveAnalisesIndividuais1000(benchmark::State& st)
{
    const auto& l = sessoes();
    for (auto _ : st)
        for (const auto& d : l) {
            nove_analises(d);
        }
}
BENCHMARK(BM_NoveAnalisesIndividuais1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NoveAnalisesMedia1000(benchmark::State& st)
{
    const auto& l = sessoes();
    for (auto _ : st) {
        benchmark::DoNotOptimize(analisador::core::analise_frequencia_media(l));
        benchmark::DoNotOptimize(analisador::core::analise_lag_media(l));
        benchmark::DoNotOptimize(analisador::core::analise_u_media(l));
        benchmark::DoNotOptimize(analisador::core::analise_distribuicao_media(l));
        benchmark::DoNotOptimize(analisador::core::analise_transicoes_media(l));
        benchmark::DoNotOptimize(analisador::core::analise_acumulado_por_fase_media(l));
        benchmark::DoNotOptimize(analisador::core::analise_u_por_fase_media(l));
        benchmark::DoNotOptimize(analisador::core::analise_lag_u_media(l));
        benchmark::DoNotOptimize(analisador::core::analise_taxa_u_media(l));
    }
}
BENCHMARK(BM_NoveAnalisesMedia1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ------------------------------------------------------------ charts

QApplication& aplicacao()
{
    static int argc = 1;
    static char nome[] = "bench_analisador";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        // The first drawing loads the fonts; keep that out of the timings.
        analisador::graficos::Figura aquecimento;
        aquecimento.resize(1200, 800);
        analisador::graficos::gerar_grafico_individual(sessoes().front(), &aquecimento);
        (void)analisador::graficos::imagem_da_figura(&aquecimento);
        return a;
    }();
    return *app;
}

using Construtor = std::function<void(analisador::graficos::Figura*)>;

// Each chart kind built and drawn at 1200x800 (the floor: drawing it alone),
// then built, drawn and written as PNG through the export path; the figure is
// the export, the counters set both side by side. A kind that only restyles
// another also names the plainest drawing of the same data (`simples`),
// exported the same way out of the timing: piso_com_png_ms.
void BM_Grafico(benchmark::State& st, Construtor construir, Construtor simples = nullptr,
                QSize tamanho = QSize(1200, 800), double dpi = analisador::graficos::PIXELS_POR_POLEGADA)
{
    aplicacao();
    analisador::graficos::Figura fig;
    fig.resize(tamanho);
    // This run's own file: other builds of this program share the folder, and
    // a file written over by another run in between would give its size.
    static const std::string nome_png = "grafico." + std::to_string(std::random_device{}()) + ".png";
    const fs::path png = fs::temp_directory_path() / "va_bench" / nome_png;
    fs::create_directories(png.parent_path());
    double desenho_s = 0.0;
    double exportar_s = 0.0;
    double simples_s = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        auto t0 = std::chrono::steady_clock::now();
        if (simples) {
            simples(&fig);
            if (analisador::graficos::exportar_figura(&fig, png, dpi, true)) st.SkipWithError("export failed");
            simples_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            t0 = std::chrono::steady_clock::now();
        }
        construir(&fig);
        const QImage img = analisador::graficos::imagem_da_figura(&fig);
        benchmark::DoNotOptimize(img.constBits());
        desenho_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        st.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        construir(&fig);
        if (analisador::graficos::exportar_figura(&fig, png, dpi, true)) st.SkipWithError("export failed");
        exportar_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    st.counters["desenho_ms"] = 1000.0 * desenho_s / n;
    st.counters["com_png_ms"] = 1000.0 * exportar_s / n;
    st.counters["png_ms"] = 1000.0 * (exportar_s - desenho_s) / n;
    st.counters["com_png_por_desenho"] = desenho_s > 0 ? exportar_s / desenho_s : 0.0;
    st.counters["png_kb"] = static_cast<double>(fs::file_size(png)) / 1024.0;
    std::error_code ignorado;
    fs::remove(png, ignorado);
    if (simples) {
        st.counters["piso_com_png_ms"] = 1000.0 * simples_s / n;
        st.counters["com_png_por_piso"] = simples_s > 0 ? exportar_s / simples_s : 0.0;
    }
}

const analisador::core::DadosParticipante& um() { return sessoes().front(); }
// Averages are drawn from what the analyses produce; 20 distinct hour-long sessions.
const std::vector<analisador::core::DadosParticipante>& vinte()
{
    static const std::vector<analisador::core::DadosParticipante> l(sessoes().begin(), sessoes().begin() + 20);
    return l;
}

}  // namespace

namespace g = analisador::graficos;
BENCHMARK_CAPTURE(BM_Grafico, frequencia, [](g::Figura* f) {
    g::gerar_grafico_individual(um(), f);
})->Unit(benchmark::kMillisecond);
// The monochrome profile against the plainest drawing of the same data: the default colours, no dashes nor marks.
BENCHMARK_CAPTURE(
    BM_Grafico, frequencia_mono,
    [](g::Figura* f) { g::gerar_grafico_individual(um(), f, "absoluta", "monocromatico"); },
    [](g::Figura* f) { g::gerar_grafico_individual(um(), f, "absoluta", "padrao"); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, frequencia_media, [](g::Figura* f) {
    g::gerar_grafico_media(vinte(), f);
})->Unit(benchmark::kMillisecond);
// As the window draws it: the average summed once while the files are read,
// each draw and export only from it (the line above pays the average each time).
BENCHMARK_CAPTURE(BM_Grafico, frequencia_media_calculada, [](g::Figura* f) {
    static const analisador::core::Frequencia media = analisador::core::analise_frequencia_media(vinte());
    g::gerar_grafico_media(vinte().front(), media, vinte().size(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, lag, [](g::Figura* f) {
    g::gerar_grafico_lag_individual(um(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, lag_media, [](g::Figura* f) {
    g::gerar_grafico_lag_media(vinte(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, u, [](g::Figura* f) {
    g::gerar_grafico_u_individual(um(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, u_media, [](g::Figura* f) {
    g::gerar_grafico_u_media(vinte(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, distribuicao, [](g::Figura* f) {
    g::gerar_grafico_distribuicao_individual(um(), f, "monocromatico");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, distribuicao_media, [](g::Figura* f) {
    g::gerar_grafico_distribuicao_media(vinte(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, transicoes, [](g::Figura* f) {
    g::gerar_grafico_transicoes_individual(um(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, transicoes_media, [](g::Figura* f) {
    g::gerar_grafico_transicoes_media(vinte(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, acumulado_por_fase, [](g::Figura* f) {
    g::gerar_grafico_acumulado_por_fase_individual(um(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, acumulado_por_fase_media, [](g::Figura* f) {
    g::gerar_grafico_acumulado_por_fase_media(vinte(), f);
})->Unit(benchmark::kMillisecond);
// Averaged once when the chart is asked for; a change of profile redraws from it.
BENCHMARK_CAPTURE(BM_Grafico, acumulado_por_fase_media_calculada, [](g::Figura* f) {
    static const std::vector<analisador::core::PainelFase> paineis =
        analisador::core::analise_acumulado_por_fase_media(vinte());
    g::gerar_grafico_acumulado_por_fase_media(vinte().front(), paineis, vinte().size(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, u_por_fase, [](g::Figura* f) {
    g::gerar_grafico_u_por_fase_individual(um(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, u_por_fase_media, [](g::Figura* f) {
    g::gerar_grafico_u_por_fase_media(vinte(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, lag_u, [](g::Figura* f) {
    g::gerar_grafico_lag_u_individual(um(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, lag_u_media, [](g::Figura* f) {
    g::gerar_grafico_lag_u_media(vinte(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, taxa_u, [](g::Figura* f) {
    g::gerar_grafico_taxa_u_individual(um(), f);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Grafico, taxa_u_media, [](g::Figura* f) {
    g::gerar_grafico_taxa_u_media(vinte(), f);
})->Unit(benchmark::kMillisecond);

// Every chart that takes a colour profile, in the monochrome profile (its
// dashes, marks and hatches are the costly drawing), against the plainest
// drawing of the same data (the default colours) exported the same way; the
// averages as the window draws them, from the numbers summed once.
namespace {
const analisador::core::Frequencia& media_freq()
{
    static const analisador::core::Frequencia m = analisador::core::analise_frequencia_media(vinte());
    return m;
}
const std::vector<analisador::core::PainelFase>& media_paineis()
{
    static const std::vector<analisador::core::PainelFase> p =
        analisador::core::analise_acumulado_por_fase_media(vinte());
    return p;
}
const analisador::core::Distribuicao& media_dist()
{
    static const analisador::core::Distribuicao d = analisador::core::analise_distribuicao_media(vinte());
    return d;
}
Construtor em_perfil(void (*desenhar)(g::Figura*, std::string_view), std::string_view perfil)
{
    return [desenhar, perfil](g::Figura* f) { desenhar(f, perfil); };
}
void registrar_monocromaticos()
{
    struct Tipo {
        const char* nome;
        void (*desenhar)(g::Figura*, std::string_view);
    };
    static const Tipo tipos[] = {
        {"frequencia_acumulada_mono",
         [](g::Figura* f, std::string_view p) { g::gerar_grafico_individual(um(), f, "acumulada", p); }},
        {"frequencia_media_mono_calculada",
         [](g::Figura* f, std::string_view p) {
             g::gerar_grafico_media(vinte().front(), media_freq(), vinte().size(), f, "acumulada", p);
         }},
        {"frequencia_media_absoluta_mono_calculada",
         [](g::Figura* f, std::string_view p) {
             static const analisador::core::Frequencia m =
                 analisador::core::analise_frequencia_media(vinte(), "absoluta");
             g::gerar_grafico_media(vinte().front(), m, vinte().size(), f, "absoluta", p);
         }},
        {"distribuicao_mono",
         [](g::Figura* f, std::string_view p) { g::gerar_grafico_distribuicao_individual(um(), f, p); }},
        {"distribuicao_media_mono_calculada",
         [](g::Figura* f, std::string_view p) {
             g::gerar_grafico_distribuicao_media(vinte().front(), media_dist(), vinte().size(), f, p);
         }},
        {"acumulado_por_fase_mono",
         [](g::Figura* f, std::string_view p) { g::gerar_grafico_acumulado_por_fase_individual(um(), f, p); }},
        {"acumulado_por_fase_media_mono_calculada",
         [](g::Figura* f, std::string_view p) {
             g::gerar_grafico_acumulado_por_fase_media(vinte().front(), media_paineis(), vinte().size(), f, p);
         }},
    };
    // Also as "Salvar gráfico…" writes them from a 1920x1080 window: its
    // canvas (1582x1014) at 150 dots per inch.
    for (const Tipo& t : tipos) {
        benchmark::RegisterBenchmark((std::string("BM_Grafico/") + t.nome).c_str(), BM_Grafico,
                                     em_perfil(t.desenhar, "monocromatico"), em_perfil(t.desenhar, "padrao"),
                                     QSize(1200, 800), g::PIXELS_POR_POLEGADA)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Grafico/") + t.nome + "/janela_150dpi").c_str(), BM_Grafico,
                                     em_perfil(t.desenhar, "monocromatico"), em_perfil(t.desenhar, "padrao"),
                                     QSize(1582, 1014), 150.0)
            ->Unit(benchmark::kMillisecond);
    }
}
const bool monocromaticos_registrados = (registrar_monocromaticos(), true);
}  // namespace
