// The results file of a one-hour session (3,600 per-second rows, 10 phases):
// composing it in memory, and composing plus the atomic write to disk.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "dados/csv_sessao.h"

using namespace veltramond::dados::csv_sessao;

namespace {

// Input for both benchmarks, filled completely by the constructor so that building it stays
// outside their timed loops. The row vectors live here and d only points at them, so the object
// has to stay in place while d is in use: a copy's d would still point at the source's vectors.
struct UmaHora {
    std::vector<Linha> p1, p2, p3, pmin, som;
    DadosSessaoCsv d;
    UmaHora()
    {
        Json fases = Json::array();
        // Odd phases of the loop are VR and even ones FI; each record carries the parameters of
        // both.
        for (int f = 0; f < 10; ++f)
            fases.push_back({{"esquema", f % 2 ? "VR" : "FI"},
                             {"params", {{"vr_media", 5}, {"fi_segundos", 10}}},
                             {"num_figuras", 6},
                             {"n_segundos", 5},
                             {"x_segundos", 2},
                             {"criterio_tempo_min", 6},
                             {"figura_alvo", "alvo.png"},
                             {"rc", {{"sons", {1, 4, 8}}}}});
        d.exp = {{"nome", "Experimento longo"}, {"fases", fases}};
        d.nome_part = "Participante de teste";
        d.inicio = QDateTime(QDate(2026, 3, 5), QTime(9, 0, 0));
        d.reg_por_min = true;
        d.com_som = true;
        d.hostname = "lab";
        d.versao = "2.1.4";
        for (int i = 0; i < 12; ++i) d.cliques_fig.emplace_back("figura_" + std::to_string(i) + ".png", 0);
        long long cliques = 0;
        for (int s = 1; s <= 3600; ++s) {
            // 360 seconds per phase: s = 360 is still phase 1, 361 starts phase 2 and 3600 ends
            // phase 10.
            const int fase = (s - 1) / 360 + 1;
            // Adds 1, 2, 0 in turn, so the running total reaches 3,600 at the last second.
            cliques += s % 3;
            Linha l{s, fase};
            for (int k = 0; k < 9; ++k) l.emplace_back(cliques / (k + 1));
            // With the two leading cells and the nine counts before, and the nine names after,
            // each row has 30 cells. One of these stays empty for the first 50 rows.
            l.insert(l.end(), {Json(cliques / 7), Json("VR:3/5"), Json("Sim"), Json(6), Json("alvo.png"), Json(2),
                               Json(s * 2), s > 50 ? Json(0.8123) : Json(""), Json(s / 10), Json("Sorteada")});
            for (int k = 0; k < 9; ++k)
                l.emplace_back(k % 3 ? Json("figura_" + std::to_string(k) + ".png") : Json("vazio"));
            p1.push_back(std::move(l));
            // One row per five seconds, 720 in all.
            if (s % 5 == 0) p2.push_back({fase, s / 5, cliques / 11});
            if (s % 60 == 0) {
                Linha m{(s % 360) / 60 + 1, fase, 60, s};
                for (int k = 0; k < 9; ++k) m.emplace_back(cliques / (k + 1));
                pmin.push_back(std::move(m));
            }
            // Numbered from 1 by the rows already there; 514 rows, the last at s = 3598.
            if (s % 7 == 0) som.push_back({static_cast<long long>(som.size() + 1), fase, s, "12.50", "ponto", 4, 70});
        }
        // The comma and the quotation marks make cells that a CSV has to quote.
        for (int f = 1; f <= 10; ++f) p3.push_back({f, "Texto da fase, com v\u00edrgula", "resposta \"entre aspas\""});
        d.linhas_p1 = &p1;
        d.linhas_p2 = &p2;
        d.linhas_p3 = &p3;
        d.linhas_pmin = &pmin;
        d.linhas_som = &som;
    }
};

void BM_ComporCsvUmaHora(benchmark::State& st)
{
    UmaHora h;
    const QDateTime fim(QDate(2026, 3, 5), QTime(10, 0, 0));
    std::size_t bytes = 0;
    for (auto _ : st) {
        // The string is freed at the end of each pass, so its release is timed too.
        const std::string csv = compor_csv(h.d, fim);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ComporCsvUmaHora)->Unit(benchmark::kMillisecond);

void BM_SalvarCsvUmaHora(benchmark::State& st)
{
    UmaHora h;
    // The process id keeps simultaneous runs out of each other's folder.
    const auto pasta = std::filesystem::temp_directory_path() / ("vt_bench_csv_" + std::to_string(::getpid()));
    QDateTime t(QDate(2026, 3, 5), QTime(10, 0, 0));
    for (auto _ : st) {
        const auto r = salvar_csv(h.d, pasta, t);
        benchmark::DoNotOptimize(r.caminho.data());
        // Each save gets its own end time, five seconds after the previous one.
        t = t.addSecs(5);
    }
    // Runs after the loop, so deleting the accumulated files is not timed.
    std::filesystem::remove_all(pasta);
}
BENCHMARK(BM_SalvarCsvUmaHora)->Unit(benchmark::kMillisecond);

}  // namespace
