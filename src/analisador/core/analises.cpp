/*
 * Turns participants' session records into the numbers behind the charts: lines over time,
 * per-phase bars and a transition matrix. The functions for one record work on its own ticks; the
 * averages first bring the records to something comparable, a common time grid up to the longest
 * record or a list of phases taken from the first one. Series on a grid go through
 * interpolar_grade and are summed in MediaGrade, while per-phase values are looked up with
 * buscar_fase and averaged directly. Nothing is kept between calls, and results are built from the
 * records passed in, which stay unchanged. How a missing value counts, as zero or as left out,
 * differs between the averages and decides their divisor.
 */
#include "core/analises.h"

#include "core/u.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace analisador::core {

namespace {

std::int64_t maior_tempo(const DadosParticipante& d)
{
    // The maximum is searched for, not read from the last tick, because a record's times may be
    // out of order. A record with no ticks gives 0, so it never lengthens a grid.
    return d.tempo_s.empty() ? 0 : *std::max_element(d.tempo_s.begin(), d.tempo_s.end());
}

// Pairs (tick time, value) of the ticks that have a value, in tick order,
// resampled on the grid; nothing when no tick has a value.
template <typename T>
std::optional<std::vector<double>> reamostrar(const std::vector<std::int64_t>& tempo_s,
                                              const std::vector<std::optional<T>>& valores, std::int64_t t_max)
{
    std::vector<double> xs;
    std::vector<double> ys;
    // The two vectors may differ in length; only ticks present in both are read.
    const std::size_t n = std::min(tempo_s.size(), valores.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (valores[i]) {
            xs.push_back(static_cast<double>(tempo_s[i]));
            ys.push_back(static_cast<double>(*valores[i]));
        }
    }
    // With no points there is nothing to interpolate, so the caller gets no series and leaves the
    // record out of its average and its N.
    if (xs.empty()) return std::nullopt;
    return interpolar_grade(xs, ys, t_max);
}

std::vector<double> como_reais(const std::vector<std::int64_t>& v) { return {v.begin(), v.end()}; }

// The click series of a figure, or null when the record has none under that name. The pointer
// looks into `d.cliques`, so it holds only while the record is alive and that map is unchanged.
const std::vector<std::int64_t>* serie_de(const DadosParticipante& d, const std::string& nome)
{
    const auto it = d.cliques.find(nome);
    return it == d.cliques.end() ? nullptr : &it->second;
}

}  // namespace

// Joins the separate stretches of one phase into a continuous run, as if nothing had happened
// between them. Times 10, 20, 30, 40, 50 with the phase at indices 1–2 and 4 give xs 10, 20, 30;
// cumulative clicks 3, 5, 8, 9, 12 give 2, 5, 8. There is one entry in `ys` per name, in the order
// of `nomes`, each as long as `xs`. A phase with no stretch leaves them all empty.
PontosFase _pontos_da_fase(const DadosParticipante& d, std::int64_t fase, const std::vector<std::string>& nomes)
{
    PontosFase p;
    p.ys.resize(nomes.size());
    std::vector<const std::vector<std::int64_t>*> series;
    for (const auto& nome : nomes) series.push_back(serie_de(d, nome));
    double deslocamento_t = 0.0;
    std::vector<double> deslocamento_c(nomes.size(), 0.0);
    for (const auto& [ini, fim] : trechos_da_fase(d, fase)) {
        // Time counts from the tick before the stretch, so the interval leading to its first tick
        // belongs to the phase. A stretch that opens the record counts from 0.
        const double t0 = ini == 0 ? 0.0 : static_cast<double>(d.tempo_s[ini - 1]);
        for (std::size_t i = ini; i <= fim; ++i)
            p.xs.push_back(deslocamento_t + static_cast<double>(d.tempo_s[i]) - t0);
        for (std::size_t j = 0; j < nomes.size(); ++j) {
            const auto* s = series[j];
            const std::size_t tam = s ? s->size() : 0;
            // The series are cumulative over the whole record: subtracting the count just before
            // the stretch leaves only the clicks made inside it.
            const double base = (ini > 0 && ini <= tam) ? static_cast<double>((*s)[ini - 1]) : 0.0;
            for (std::size_t i = ini; i <= fim; ++i) {
                // A figure without a series has `tam` 0 and gets zeros, which keeps its line the
                // same length as `xs`.
                const double v = i < tam ? static_cast<double>((*s)[i]) - base : 0.0;
                p.ys[j].push_back(deslocamento_c[j] + v);
            }
            // The next stretch goes on from the height reached here. `back()` needs at least one
            // point, which the inclusive range from `ini` to `fim` gives as long as `fim` is not
            // below `ini`.
            deslocamento_c[j] = p.ys[j].back();
        }
        // Updated only after all figures are done with the stretch; the next one starts at the
        // time where this one ended.
        deslocamento_t = p.xs.back();
    }
    return p;
}

namespace {

std::vector<double> em_minutos(const std::vector<double>& segundos)
{
    std::vector<double> r(segundos.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = segundos[i] / 60.0;
    return r;
}

// Two kinds of absence end in NaN: a null pointer, when the phase was not found, and an empty
// optional, when it was found without a value. NaN keeps "no value" apart from a real 0.
double valor_ou_nan(const std::optional<double>* v) { return v && *v ? **v : NaN; }

// The element-wise mean of series on one grid, summed as they come: however
// many records enter an average, it holds one grid, not one per record.
class MediaGrade {
public:
    // The first series is taken over whole and sets the length; later ones are added point by
    // point over the common length. The divisor is one for the whole grid, so series should come
    // resampled to the same `t_max`, as the callers here do.
    void push_back(std::vector<double> s)
    {
        if (n_ == 0)
            soma_ = std::move(s);
        else
            for (std::size_t i = 0; i < soma_.size() && i < s.size(); ++i) soma_[i] += s[i];
        ++n_;
    }
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    // With nothing added the sum is empty, the loop does not run and the result is an empty
    // vector, with no division by zero.
    std::vector<double> media() const
    {
        std::vector<double> m = soma_;
        for (auto& v : m) v /= static_cast<double>(n_);
        return m;
    }

private:
    std::vector<double> soma_;
    std::size_t n_ = 0;
};

}  // namespace

Frequencia analise_frequencia_individual(const DadosParticipante& d, std::string_view modo)
{
    Frequencia f;
    const auto tempo_min = em_minutos(d.tempo_s);
    for (std::size_t i = 0; i < d.figuras.size(); ++i) {
        const auto* s = serie_de(d, d.figuras[i]);
        // A line needs one y per x, so a figure with no series, or with one of another length, is
        // skipped. The stored index stays the figure's position in the record, so the lines that
        // follow a skipped one keep their own numbers.
        if (!s || s->size() != tempo_min.size()) continue;
        auto y = como_reais(*s);
        if (modo_absoluto(modo)) y = _para_absoluta(y);
        f.linhas.push_back({i, d.figuras[i], tempo_min, std::move(y)});
    }
    return f;
}

// Averages clicks per figure over the records that have that figure: with three records, two of
// them showing 10 and 20 at a grid point, the mean is 15, not 10. An empty list throws.
Frequencia analise_frequencia_media(const std::vector<DadosParticipante>& lista, std::string_view modo)
{
    Frequencia f;
    if (lista.empty()) throw std::invalid_argument("lista de participantes vazia");
    std::int64_t t_max = 0;
    bool primeiro = true;
    for (const auto& d : lista) {
        const std::int64_t m = maior_tempo(d);
        t_max = primeiro ? m : std::max(t_max, m);
        primeiro = false;
    }
    const auto tempo_min_c = grade_em_minutos(t_max);

    // The union of the figures in order of first appearance: the first record's order, then the
    // names that only later records bring. A line's index is its position in this list.
    std::vector<std::string> vistas = lista.front().figuras;
    for (std::size_t r = 1; r < lista.size(); ++r)
        for (const auto& nome : lista[r].figuras)
            if (std::find(vistas.begin(), vistas.end(), nome) == vistas.end()) vistas.push_back(nome);
    exigir_pontos(vistas.size(), t_max);

    // A record's times are written in order: taken as they are, they are
    // what sorting the (time, clicks) pairs gives, so only out-of-order
    // records pay for the sort.
    std::vector<char> crescente(lista.size(), 0);
    for (std::size_t r = 0; r < lista.size(); ++r) {
        const auto& t = lista[r].tempo_s;
        // Strictly increasing is required: `greater_equal` also catches equal neighbours. Repeated
        // times must go through the sort because pairs order ties by clicks, so (2, 7), (2, 5)
        // becomes (2, 5), (2, 7).
        crescente[r] = std::adjacent_find(t.begin(), t.end(), std::greater_equal<>()) == t.end();
    }
    std::vector<std::pair<double, double>> pares;
    std::vector<double> xs;
    std::vector<double> ys;
    for (std::size_t i = 0; i < vistas.size(); ++i) {
        MediaGrade series;
        for (std::size_t r = 0; r < lista.size(); ++r) {
            const auto& d = lista[r];
            const auto* s = serie_de(d, vistas[i]);
            if (!s || d.tempo_s.empty()) continue;
            const std::size_t n = std::min(d.tempo_s.size(), s->size());
            if (n == 0) continue;
            // The buffers are reused from record to record; resizing to `n` drops what a longer
            // record left behind, and every position is then overwritten.
            xs.resize(n);
            ys.resize(n);
            if (crescente[r]) {
                for (std::size_t k = 0; k < n; ++k) {
                    xs[k] = static_cast<double>(d.tempo_s[k]);
                    ys[k] = static_cast<double>((*s)[k]);
                }
            } else {
                pares.resize(n);
                for (std::size_t k = 0; k < n; ++k)
                    pares[k] = {static_cast<double>(d.tempo_s[k]), static_cast<double>((*s)[k])};
                std::sort(pares.begin(), pares.end());
                for (std::size_t k = 0; k < n; ++k) {
                    xs[k] = pares[k].first;
                    ys[k] = pares[k].second;
                }
            }
            series.push_back(interpolar_grade(xs, ys, t_max));
        }
        if (series.empty()) continue;
        auto media = series.media();
        // The average is made on the cumulative series and only then converted, so the conversion
        // runs once per figure and not once per record.
        if (modo_absoluto(modo)) media = _para_absoluta(media);
        f.linhas.push_back({i, vistas[i], tempo_min_c, std::move(media)});
    }
    return f;
}

SerieTempo analise_lag_individual(const DadosParticipante& d)
{
    SerieTempo s;
    if (_tem_lag(d))
        s.linha = LinhaSerie{0, "LAG apresentado", em_minutos(d.tempo_s), _serie_com_nan(d.lag_apresentado)};
    return s;
}

// Unlike the other averages here, an empty list does not throw: it gives a result without a line,
// as does a list where no record has LAG.
SerieTempo analise_lag_media(const std::vector<DadosParticipante>& lista)
{
    SerieTempo s;
    std::vector<const DadosParticipante*> validos;
    for (const auto& d : lista)
        if (_tem_lag(d)) validos.push_back(&d);
    if (validos.empty()) return s;
    // Only records with LAG set the length of the grid; a longer record without it does not
    // stretch the chart.
    std::int64_t t_max = maior_tempo(*validos.front());
    for (const auto* d : validos) t_max = std::max(t_max, maior_tempo(*d));
    MediaGrade series;
    for (const auto* d : validos)
        if (auto r = reamostrar(d->tempo_s, d->lag_apresentado, t_max)) series.push_back(std::move(*r));
    // Counts the series that were really resampled, which may be fewer than `validos`; the N in
    // the label is the same number.
    s.n_series = series.size();
    if (!series.empty())
        s.linha = LinhaSerie{0, "Média LAG (N=" + std::to_string(series.size()) + ")", grade_em_minutos(t_max),
                             series.media()};
    return s;
}

SerieTempo analise_u_individual(const DadosParticipante& d)
{
    SerieTempo s;
    s.n_figs_alerta = static_cast<std::int64_t>(d.figuras.size());
    const auto& fonte = _tem_u(d) ? d.u_imprevisibilidade : u_recalculado(d);
    // The two questions are separate: a record with U at some ticks and not at others gets both
    // the line and the alert. An empty source gets neither.
    const bool algum = std::any_of(fonte.begin(), fonte.end(), [](const auto& v) { return v.has_value(); });
    const bool falta = std::any_of(fonte.begin(), fonte.end(), [](const auto& v) { return !v.has_value(); });
    if (algum) s.linha = LinhaSerie{0, "U", em_minutos(d.tempo_s), _serie_com_nan(fonte)};
    s.alerta_u = falta;
    return s;
}

SerieTempo analise_u_media(const std::vector<DadosParticipante>& lista)
{
    SerieTempo s;
    if (lista.empty()) throw std::invalid_argument("lista de participantes vazia");
    s.n_figs_alerta = static_cast<std::int64_t>(lista.front().figuras.size());
    // Records with U in the file first, then those whose U was recomputed.
    std::vector<std::pair<const DadosParticipante*, std::vector<std::optional<double>>>> validos;
    for (const auto& d : lista)
        if (_tem_u(d)) validos.emplace_back(&d, d.u_imprevisibilidade);
    for (const auto& d : lista) {
        if (_tem_u(d)) continue;
        auto calc = u_recalculado(d);
        // A recomputed U with no value at any tick is dropped here, before `t_max` is taken, so
        // that its record does not lengthen the grid.
        if (std::any_of(calc.begin(), calc.end(), [](const auto& v) { return v.has_value(); }))
            validos.emplace_back(&d, std::move(calc));
    }
    if (validos.empty()) return s;
    std::int64_t t_max = maior_tempo(*validos.front().first);
    for (const auto& [d, u] : validos) t_max = std::max(t_max, maior_tempo(*d));
    MediaGrade series;
    for (const auto& [d, u] : validos)
        if (auto r = reamostrar(d->tempo_s, u, t_max)) series.push_back(std::move(*r));
    s.n_series = series.size();
    if (!series.empty()) {
        s.linha =
            LinhaSerie{0, "Média U (N=" + std::to_string(series.size()) + ")", grade_em_minutos(t_max), series.media()};
        // The alert tells that the mean stands for fewer records than were chosen: 4 series out of
        // 5 records set it.
        s.alerta_u = series.size() < lista.size();
    }
    return s;
}

// The figure's percentage of the phase's clicks: totals of 30 and 10 give 75 for the first.
// `tem_fase` separates a phase missing from the record from one that has it but with no clicks,
// since both return 0.
double _fatia_da_fase(const PorFase<TotaisFiguras>& cpf, std::int64_t fase, const std::string& nome, bool& tem_fase)
{
    const auto* totais = buscar_fase(cpf, fase);
    tem_fase = totais != nullptr;
    if (!totais) return 0.0;
    // Totals near the 64-bit limit add up beyond it: the share is taken in doubles.
    double total = 0.0;
    double da_figura = 0.0;
    for (const auto& [n, v] : *totais) {
        total += static_cast<double>(v);
        if (n == nome) da_figura = static_cast<double>(v);
    }
    return total > 0 ? da_figura / total * 100.0 : 0.0;
}

// `alturas` is indexed by figure, then by phase, in the orders of `figuras` and `fases`. A phase
// without totals gives a bar of 0.
Distribuicao analise_distribuicao_individual(const DadosParticipante& d)
{
    Distribuicao r;
    r.fases = _fases_unicas(d);
    r.figuras = d.figuras;
    const auto cpf = _cliques_por_fase(d);
    for (const auto& nome : d.figuras) {
        std::vector<double> alturas;
        for (const auto fase : r.fases) {
            bool tem = false;
            alturas.push_back(_fatia_da_fase(cpf, fase, nome, tem));
        }
        r.alturas.push_back(std::move(alturas));
    }
    return r;
}

// Averages the records' percentages, not their pooled clicks, so every record that has the phase
// weighs the same: 1 of 2 clicks and 90 of 100 give (50 + 90) / 2 = 70. Phases and figures are
// those of the first record; what only others have does not appear.
Distribuicao analise_distribuicao_media(const std::vector<DadosParticipante>& lista)
{
    if (lista.empty()) throw std::invalid_argument("lista de participantes vazia");
    const auto& ref = lista.front();
    Distribuicao r;
    r.fases = _fases_unicas(ref);
    r.figuras = ref.figuras;
    std::vector<PorFase<TotaisFiguras>> todos;
    for (const auto& d : lista) todos.push_back(_cliques_por_fase(d));
    for (const auto& nome : ref.figuras) {
        std::vector<double> alturas;
        for (const auto fase : r.fases) {
            double soma = 0.0;
            std::size_t n = 0;
            for (const auto& cpf : todos) {
                bool tem = false;
                const double v = _fatia_da_fase(cpf, fase, nome, tem);
                // A record without the phase stays out of the divisor; one that has the phase
                // without clicks enters as 0.
                if (tem) {
                    soma += v;
                    ++n;
                }
            }
            alturas.push_back(n > 0 ? soma / static_cast<double>(n) : 0.0);
        }
        r.alturas.push_back(std::move(alturas));
    }
    return r;
}

Matriz analise_transicoes_media(const std::vector<DadosParticipante>& lista, std::optional<std::int64_t> fase)
{
    if (lista.empty()) throw std::invalid_argument("lista de participantes vazia");
    Matriz soma;
    bool primeiro = true;
    for (const auto& d : lista) {
        const Matriz m = _calcular_transicoes(d, fase);
        if (primeiro) {
            soma = m;
            primeiro = false;
            continue;
        }
        // Cells are added by position, so matrices of different sizes cannot be summed; this
        // throws before any cell of the odd one is added.
        if (m.n != soma.n) throw std::runtime_error("Os participantes da média não têm o mesmo número de figuras.");
        for (std::size_t k = 0; k < m.v.size(); ++k) soma.v[k] += m.v[k];
    }
    // Every record has contributed one matrix by now, so the divisor is the size of the list,
    // which is not zero after the check at the top.
    for (auto& v : soma.v) v /= static_cast<double>(lista.size());
    return soma;
}

std::vector<PainelFase> analise_acumulado_por_fase_individual(const DadosParticipante& d)
{
    std::vector<PainelFase> r;
    for (const auto fase : _fases_unicas(d)) {
        const auto p = _pontos_da_fase(d, fase, d.figuras);
        PainelFase painel{fase, {}};
        const auto x = em_minutos(p.xs);
        for (std::size_t j = 0; j < d.figuras.size(); ++j) painel.linhas.push_back({j, d.figuras[j], x, p.ys[j]});
        r.push_back(std::move(painel));
    }
    return r;
}

// One panel per phase of the first record, each with its own grid as long as the longest run of
// that phase. Series are asked for with the first record's figures, so a record lacking one of
// them enters that mean as zeros, unlike in analise_frequencia_media.
std::vector<PainelFase> analise_acumulado_por_fase_media(const std::vector<DadosParticipante>& lista)
{
    if (lista.empty()) throw std::invalid_argument("lista de participantes vazia");
    const auto& ref = lista.front();
    std::vector<PainelFase> r;
    std::int64_t pontos_antes = 0;  // grid points of the panels already made
    for (const auto fase : _fases_unicas(ref)) {
        std::vector<PontosFase> pontos;
        double t_max = 0.0;
        for (const auto& d : lista) {
            auto p = _pontos_da_fase(d, fase, ref.figuras);
            // A record that never went through this phase has no points to interpolate and stays
            // out of the mean.
            if (p.xs.empty()) continue;
            t_max = pontos.empty() ? p.xs.back() : std::max(t_max, p.xs.back());
            pontos.push_back(std::move(p));
        }
        const auto t_max_i = static_cast<std::int64_t>(t_max);
        // The panels share one chart: their grids count together.
        exigir_pontos(ref.figuras.size(), pontos_antes + t_max_i);
        // A grid from 0 to `t_max_i` has one point more than its seconds. After a panel of 120 s
        // this holds 121, and a second one of 60 s is checked with 181.
        pontos_antes += t_max_i + 1;
        PainelFase painel{fase, {}};
        const auto grade = grade_em_minutos(t_max_i);
        for (std::size_t j = 0; j < ref.figuras.size(); ++j) {
            MediaGrade series;
            for (const auto& p : pontos) series.push_back(interpolar_grade(p.xs, p.ys[j], t_max_i));
            painel.linhas.push_back({j, ref.figuras[j], grade, series.media()});
        }
        r.push_back(std::move(painel));
    }
    return r;
}

ValoresPorFase analise_u_por_fase_individual(const DadosParticipante& d)
{
    ValoresPorFase r;
    r.fases = _fases_unicas(d);
    const auto u = _u_por_fase(d);
    for (const auto fase : r.fases) r.valores.push_back(valor_ou_nan(buscar_fase(u, fase)));
    return r;
}

ValoresPorFase analise_u_por_fase_media(const std::vector<DadosParticipante>& lista)
{
    if (lista.empty()) throw std::invalid_argument("lista de participantes vazia");
    ValoresPorFase r;
    r.fases = _fases_unicas(lista.front());
    std::vector<PorFase<std::optional<double>>> todos;
    for (const auto& d : lista) todos.push_back(_u_por_fase(d));
    for (const auto fase : r.fases) {
        double soma = 0.0;
        std::size_t n = 0;
        for (const auto& u : todos) {
            const auto* v = buscar_fase(u, fase);
            // The first test is for a phase the record lacks, the second for a phase without U.
            // Both stay out of the sum and the divisor: 0.8, none and 0.4 give 0.6.
            if (v && *v) {
                soma += **v;
                ++n;
            }
        }
        r.valores.push_back(n > 0 ? soma / static_cast<double>(n) : NaN);
    }
    return r;
}

LagU analise_lag_u_individual(const DadosParticipante& d)
{
    LagU r;
    const auto x = em_minutos(d.tempo_s);
    r.lag = LinhaSerie{0, "LAG apresentado", x, _serie_com_nan(d.lag_apresentado)};
    r.u = LinhaSerie{1, "U", x, _serie_com_nan(_tem_u(d) ? d.u_imprevisibilidade : u_recalculado(d))};
    return r;
}

LagU analise_lag_u_media(const std::vector<DadosParticipante>& lista)
{
    if (lista.empty()) throw std::invalid_argument("lista de participantes vazia");
    LagU r;
    // The grid covers all the records, with or without LAG, because both lines share it.
    std::int64_t t_max = maior_tempo(lista.front());
    for (const auto& d : lista) t_max = std::max(t_max, maior_tempo(d));
    const auto grade = grade_em_minutos(t_max);
    MediaGrade lags;
    for (const auto& d : lista)
        if (_tem_lag(d))
            if (auto s = reamostrar(d.tempo_s, d.lag_apresentado, t_max)) lags.push_back(std::move(*s));
    if (!lags.empty()) r.lag = LinhaSerie{0, "LAG médio", grade, lags.media()};
    MediaGrade us;
    for (const auto& d : lista) {
        const auto fonte = _tem_u(d) ? d.u_imprevisibilidade : u_recalculado(d);
        // A record whose U has no value at any tick gives no series and so does not count in the
        // mean.
        if (auto s = reamostrar(d.tempo_s, fonte, t_max)) us.push_back(std::move(*s));
    }
    if (!us.empty()) r.u = LinhaSerie{1, "U médio", grade, us.media()};
    return r;
}

TaxaU analise_taxa_u_individual(const DadosParticipante& d)
{
    TaxaU r;
    r.fases = _fases_unicas(d);
    const auto taxas = _taxa_reforcos_por_fase(d);
    const auto us = _u_por_fase(d);
    for (const auto fase : r.fases) {
        const auto* t = buscar_fase(taxas, fase);
        r.taxa.push_back(t ? *t : 0.0);
        r.u.push_back(valor_ou_nan(buscar_fase(us, fase)));
    }
    return r;
}

// The two means treat absence differently. A record without the phase counts as a rate of 0, the
// value analise_taxa_u_individual gives it, but is left out of the mean of U. Rates 6 and 3 with a
// third record lacking the phase give 3, not 4.5.
TaxaU analise_taxa_u_media(const std::vector<DadosParticipante>& lista)
{
    if (lista.empty()) throw std::invalid_argument("lista de participantes vazia");
    TaxaU r;
    r.fases = _fases_unicas(lista.front());
    std::vector<PorFase<double>> taxas;
    std::vector<PorFase<std::optional<double>>> us;
    for (const auto& d : lista) {
        taxas.push_back(_taxa_reforcos_por_fase(d));
        us.push_back(_u_por_fase(d));
    }
    for (const auto fase : r.fases) {
        double soma_t = 0.0;
        for (const auto& t : taxas)
            if (const auto* v = buscar_fase(t, fase)) soma_t += *v;
        r.taxa.push_back(soma_t / static_cast<double>(lista.size()));
        double soma_u = 0.0;
        std::size_t n_u = 0;
        for (const auto& u : us) {
            const auto* v = buscar_fase(u, fase);
            if (v && *v) {
                soma_u += **v;
                ++n_u;
            }
        }
        // With no record having U in this phase the result is NaN, which also avoids dividing by
        // zero.
        r.u.push_back(n_u > 0 ? soma_u / static_cast<double>(n_u) : NaN);
    }
    return r;
}

}  // namespace analisador::core
