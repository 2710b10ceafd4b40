/*
 * Computes the measures that the analyses share from one participant's record: clicks, reinforcer
 * rate, lag and U per phase, transitions between figures, resampled series, and the texts and
 * phase marks of the charts. Click and point columns are running totals, so events are found as
 * positive differences between neighbouring ticks. Per-phase results list the phases in the order
 * _fases_unicas gives, which lets results from the same record be matched. Integer sums and
 * differences of counts and times stop at the limits of the 64-bit type and do not wrap.
 */
#include "core/medidas.h"

#include "core/u.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace analisador::core {

namespace {

// Lives as long as the program, so serie_de can return a reference to it for a figure without
// clicks.
const std::vector<std::int64_t> SERIE_VAZIA;

// The reference points into d or to the shared empty list, so it must not outlive d.
const std::vector<std::int64_t>& serie_de(const DadosParticipante& d, const std::string& nome)
{
    const auto it = d.cliques.find(nome);
    return it == d.cliques.end() ? SERIE_VAZIA : it->second;
}

// Position of each phase in the order of first appearance, per tick.
std::vector<std::size_t> indice_de_fase_por_tick(const DadosParticipante& d,
                                                 const std::vector<std::int64_t>& fases_unicas)
{
    // fases_unicas must hold every phase of d, or pos.at throws. Within a run of equal phases the
    // previous index is reused, which spares a lookup per tick.
    std::unordered_map<std::int64_t, std::size_t> pos;
    for (std::size_t k = 0; k < fases_unicas.size(); ++k) pos.emplace(fases_unicas[k], k);
    std::vector<std::size_t> idx(d.fases.size());
    for (std::size_t i = 0; i < d.fases.size(); ++i)
        idx[i] = (i > 0 && d.fases[i] == d.fases[i - 1]) ? idx[i - 1] : pos.at(d.fases[i]);
    return idx;
}

// Changes the bytes a to z alone and does not depend on the locale; the bytes of accented UTF-8
// letters pass through unchanged.
std::string ascii_maiusculo(std::string_view s)
{
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string ascii_minusculo(std::string_view s)
{
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

}  // namespace

std::int64_t soma_saturada(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    // An addition can overflow only when both numbers have the same sign, so the sign of b tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

std::int64_t diferenca_saturada(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    // Subtracting a negative b can only overflow upwards and a positive one downwards, so the
    // limits are chosen the other way round from the addition.
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

// The events at tick t of a running total. For {2, 2, 5} it gives 2, 0 and 3: the first value
// counts in full, and a tick past the end gives 0. A total that falls gives a negative number,
// which callers filter out.
std::int64_t incremento(const std::vector<std::int64_t>& serie, std::size_t t)
{
    if (t == 0) return serie.empty() ? 0 : serie[0];
    return t < serie.size() ? diferenca_saturada(serie[t], serie[t - 1]) : 0;
}

// Order of first appearance, not numeric order: {2, 2, 1, 2} gives {2, 1}.
std::vector<std::int64_t> _fases_unicas(const DadosParticipante& d)
{
    std::vector<std::int64_t> r;
    for (std::size_t i = 0; i < d.fases.size(); ++i) {
        // Most ticks repeat the phase before them, so the search through r is left to the ticks
        // where the phase changes.
        if (i > 0 && d.fases[i] == d.fases[i - 1]) continue;
        if (std::find(r.begin(), r.end(), d.fases[i]) == r.end()) r.push_back(d.fases[i]);
    }
    return r;
}

// Both ends of a stretch are inclusive. For phases {1, 1, 2, 1}, phase 1 has the stretches (0, 1)
// and (3, 3).
std::vector<std::pair<std::size_t, std::size_t>> trechos_da_fase(const DadosParticipante& d, std::int64_t fase)
{
    std::vector<std::pair<std::size_t, std::size_t>> r;
    // Callers index the times by these ticks: a tick without a time (a record
    // built by hand; the reader keeps both in step) is in no stretch.
    const std::size_t n = std::min(d.fases.size(), d.tempo_s.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (d.fases[i] != fase) continue;
        if (!r.empty() && r.back().second + 1 == i)
            r.back().second = i;
        else
            r.emplace_back(i, i);
    }
    return r;
}

// Each click is credited to the phase of the tick where the total rose, and every phase gets an
// entry for every name, zero included.
PorFase<TotaisFiguras> _cliques_por_fase(const DadosParticipante& d)
{
    const auto fases = _fases_unicas(d);
    // One total per distinct name, in the order of the figures.
    std::vector<std::string> nomes;
    for (const auto& f : d.figuras)
        if (std::find(nomes.begin(), nomes.end(), f) == nomes.end()) nomes.push_back(f);
    std::vector<std::vector<std::int64_t>> totais(fases.size(), std::vector<std::int64_t>(nomes.size(), 0));
    const auto idx_fase = indice_de_fase_por_tick(d, fases);
    for (std::size_t j = 0; j < d.figuras.size(); ++j) {
        const auto& serie = serie_de(d, d.figuras[j]);
        const auto jn = static_cast<std::size_t>(std::find(nomes.begin(), nomes.end(), d.figuras[j]) - nomes.begin());
        for (std::size_t i = 0; i < d.fases.size(); ++i) {
            const std::int64_t inc = incremento(serie, i);
            // A fall in the total is skipped and counting goes on from the lower value: {3, 5, 0,
            // 2} counts 3 + 2 + 2 = 7.
            if (inc > 0) totais[idx_fase[i]][jn] = soma_saturada(totais[idx_fase[i]][jn], inc);
        }
    }
    PorFase<TotaisFiguras> r;
    for (std::size_t k = 0; k < fases.size(); ++k) {
        TotaisFiguras t;
        for (std::size_t j = 0; j < nomes.size(); ++j) t.emplace_back(nomes[j], totais[k][j]);
        r.emplace_back(fases[k], std::move(t));
    }
    return r;
}

PorFase<double> _taxa_reforcos_por_fase(const DadosParticipante& d)
{
    // Reinforcers per minute: the points earned in the phase over the time
    // spent in it. A phase that comes back counts only its own stretches.
    const auto fases = _fases_unicas(d);
    const auto idx_fase = indice_de_fase_por_tick(d, fases);
    std::vector<std::int64_t> reforcos(fases.size(), 0);
    // Starting from 0 makes the first recorded value count as points earned.
    std::int64_t ultimo = 0;
    for (std::size_t i = 0; i < d.pontos.size() && i < d.fases.size(); ++i) {
        // A tick without a value leaves ultimo alone, so points gained over a gap go to the phase
        // of the next tick that has one.
        if (!d.pontos[i]) continue;
        const std::int64_t inc = diferenca_saturada(*d.pontos[i], ultimo);
        ultimo = *d.pontos[i];
        if (inc > 0) reforcos[idx_fase[i]] = soma_saturada(reforcos[idx_fase[i]], inc);
    }
    PorFase<double> r;
    for (std::size_t k = 0; k < fases.size(); ++k) {
        std::int64_t duracao_s = 0;
        for (const auto& [ini, fim] : trechos_da_fase(d, fases[k])) {
            // A tick closes the interval that began at the tick before it, so a stretch starts at
            // the previous tick's time. With times {10, 20, 30, 40} and phases {1, 1, 2, 1}, phase
            // 1 lasts 20 + 10 = 30 s and phase 2 lasts 10 s; 6 points in phase 1 then give 12 per
            // minute.
            const std::int64_t inicio = ini == 0 ? 0 : d.tempo_s[ini - 1];
            duracao_s = soma_saturada(duracao_s, diferenca_saturada(d.tempo_s[fim], inicio));
        }
        // A phase with no measurable duration gets rate 0, which avoids the division by zero.
        const double v = duracao_s > 0 ? static_cast<double>(reforcos[k]) / static_cast<double>(duracao_s) * 60.0 : 0.0;
        r.emplace_back(fases[k], v);
    }
    return r;
}

// Chooses the source phase by phase: the mean of the U values recorded in the phase if there are
// any, otherwise a U computed from the phase's click totals.
PorFase<std::optional<double>> _u_por_fase(const DadosParticipante& d)
{
    const auto fases = _fases_unicas(d);
    std::optional<PorFase<TotaisFiguras>> cliques;
    PorFase<std::optional<double>> r;
    for (const auto fase : fases) {
        double soma = 0.0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < d.fases.size() && i < d.u_imprevisibilidade.size(); ++i) {
            if (d.fases[i] == fase && d.u_imprevisibilidade[i]) {
                soma += *d.u_imprevisibilidade[i];
                ++n;
            }
        }
        if (n > 0) {
            r.emplace_back(fase, soma / static_cast<double>(n));
            continue;
        }
        // The totals are computed for the first phase that needs them and reused for the others.
        if (!cliques) cliques = _cliques_por_fase(d);
        // The pointer can be used without a test because _cliques_por_fase lists the same phases
        // as the loop.
        const auto* totais = buscar_fase(*cliques, fase);
        std::vector<std::int64_t> lista;
        // Rebuilds the list with one entry per figure of the record, since the totals hold one per
        // distinct name.
        for (const auto& nome : d.figuras) {
            std::int64_t v = 0;
            for (const auto& [n2, t] : *totais)
                if (n2 == nome) v = t;
            lista.push_back(v);
        }
        r.emplace_back(fase, _calcular_u(lista, static_cast<std::int64_t>(d.figuras.size())));
    }
    return r;
}

// Averages over the ticks that have a lag; a phase without any stays in the result with no value.
PorFase<std::optional<double>> _lag_por_fase(const DadosParticipante& d)
{
    PorFase<std::optional<double>> r;
    for (const auto fase : _fases_unicas(d)) {
        double soma = 0.0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < d.fases.size() && i < d.lag_apresentado.size(); ++i) {
            if (d.fases[i] == fase && d.lag_apresentado[i]) {
                soma += static_cast<double>(*d.lag_apresentado[i]);
                ++n;
            }
        }
        r.emplace_back(fase, n > 0 ? std::optional<double>(soma / static_cast<double>(n)) : std::nullopt);
    }
    return r;
}

// The row is the figure clicked before and the column the one clicked next. Choices A, none, B, B
// add one to (A, B) and one to (B, B): a tick without a click does not break the chain. With no
// phase given, transitions across phase changes count too.
Matriz _calcular_transicoes(const DadosParticipante& d, std::optional<std::int64_t> fase)
{
    Matriz m;
    m.n = d.figuras.size();
    m.v.assign(m.n * m.n, 0.0);
    // Looked up once here, so the loop over ticks needs no search by name.
    std::vector<const std::vector<std::int64_t>*> series;
    for (const auto& nome : d.figuras) series.push_back(&serie_de(d, nome));
    constexpr std::size_t NENHUMA = static_cast<std::size_t>(-1);
    std::size_t ultima = NENHUMA;
    for (std::size_t t = 0; t < d.fases.size(); ++t) {
        if (fase && d.fases[t] != *fase) {
            // Forgets the last figure outside the chosen phase, so two stretches of that phase are
            // not joined by a transition that did not happen in it.
            ultima = NENHUMA;
            continue;
        }
        std::size_t escolhida = NENHUMA;
        // A tick yields at most one choice: if several totals rose, the first figure in the
        // record's order wins.
        for (std::size_t j = 0; j < series.size(); ++j) {
            if (incremento(*series[j], t) > 0) {
                escolhida = j;
                break;
            }
        }
        if (escolhida == NENHUMA) continue;
        if (ultima != NENHUMA) m(ultima, escolhida) += 1.0;
        ultima = escolhida;
    }
    return m;
}

// Linear interpolation at seconds 0 to t_max, holding the first value before the first sample and
// the last value after the last one. xs must be ascending, as j moves forward only. With xs {0,
// 10} and ys {0, 5}, second 4 gives 0 + 4 * 5 / 10 = 2. No samples give zeros, and a negative
// t_max an empty list.
std::vector<double> interpolar_grade(const std::vector<double>& xs, const std::vector<double>& ys, std::int64_t t_max)
{
    const std::size_t n = std::min(xs.size(), ys.size());
    std::vector<double> r(static_cast<std::size_t>(std::max<std::int64_t>(t_max, -1) + 1));
    if (n == 0) return r;
    std::size_t j = 0;
    for (std::size_t g = 0; g < r.size(); ++g) {
        const double x = static_cast<double>(g);
        if (x <= xs[0]) {
            r[g] = ys[0];
            continue;
        }
        if (x >= xs[n - 1]) {
            r[g] = ys[n - 1];
            continue;
        }
        while (j + 1 < n && xs[j + 1] <= x) ++j;
        // Index j + 1 exists here: x is below the last sample, so the search stopped before
        // reaching it.
        const double dx = xs[j + 1] - xs[j];
        r[g] = dx > 0 ? ys[j] + (x - xs[j]) * (ys[j + 1] - ys[j]) / dx : ys[j];
    }
    return r;
}

// The limit is on all series together, each with t_max + 1 points. A negative t_max counts as one
// point, and no series at all passes.
void exigir_pontos(std::size_t series, std::int64_t t_max)
{
    const auto maximo = static_cast<std::uint64_t>(PONTOS_MAXIMOS_GRAFICO);
    const std::uint64_t pontos = t_max < 0 ? 1 : static_cast<std::uint64_t>(t_max) + 1;
    // Dividing the limit avoids a product that could overflow, and gives the same answer: under a
    // limit of 1000, 3 series may have 333 points each, and 334 would throw.
    if (series > 0 && pontos > maximo / series) throw GraficoGrandeDemais();
}

std::vector<double> em_minutos(const std::vector<std::int64_t>& tempo_s)
{
    std::vector<double> r(tempo_s.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<double>(tempo_s[i]) / 60.0;
    return r;
}

// Has the same length as interpolar_grade for the same t_max, so the two can be paired as x and y.
std::vector<double> grade_em_minutos(std::int64_t t_max)
{
    std::vector<double> r(static_cast<std::size_t>(std::max<std::int64_t>(t_max, -1) + 1));
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<double>(i) / 60.0;
    return r;
}

// Undoes the accumulation: {2, 5, 5} becomes {2, 3, 0}. The first value is kept, so the result has
// the length of the input.
std::vector<double> _para_absoluta(const std::vector<double>& serie)
{
    std::vector<double> r(serie.size());
    for (std::size_t i = 0; i < serie.size(); ++i) r[i] = i == 0 ? serie[0] : serie[i] - serie[i - 1];
    return r;
}

// NaN holds the place of a tick without a value, so the series stays aligned with its times.
std::vector<double> _serie_com_nan(const std::vector<std::optional<double>>& valores)
{
    std::vector<double> r(valores.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = valores[i] ? *valores[i] : NaN;
    return r;
}

std::vector<double> _serie_com_nan(const std::vector<std::optional<std::int64_t>>& valores)
{
    std::vector<double> r(valores.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = valores[i] ? static_cast<double>(*valores[i]) : NaN;
    return r;
}

// Looks for a value and not for the column: a list full of empty entries counts as no lag.
bool _tem_lag(const DadosParticipante& d)
{
    return std::any_of(d.lag_apresentado.begin(), d.lag_apresentado.end(), [](const auto& v) { return v.has_value(); });
}

// Decides whether the stream averages use the recorded U or call u_recalculado.
bool _tem_u(const DadosParticipante& d)
{
    return std::any_of(d.u_imprevisibilidade.begin(), d.u_imprevisibilidade.end(),
                       [](const auto& v) { return v.has_value(); });
}

// U at each tick from the running totals up to that tick, so it covers the session so far and not
// one phase.
std::vector<std::optional<double>> u_recalculado(const DadosParticipante& d)
{
    const auto n_figs = static_cast<std::int64_t>(d.figuras.size());
    std::vector<const std::vector<std::int64_t>*> series;
    // A figure without a series is left out of the list but still counts in n_figs.
    for (const auto& nome : d.figuras)
        if (const auto it = d.cliques.find(nome); it != d.cliques.end()) series.push_back(&it->second);
    std::vector<std::optional<double>> r(d.tempo_s.size());
    std::vector<std::int64_t> lista(series.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        // A series that has ended counts as 0 at the remaining ticks.
        for (std::size_t j = 0; j < series.size(); ++j) lista[j] = i < series[j]->size() ? (*series[j])[i] : 0;
        r[i] = _calcular_u(lista, n_figs);
    }
    return r;
}

// Needs tempo_min to be at least as long as fases, since ticks of one index the other. With times
// {0, 1, 2, 3, 4} and phases {1, 1, 2, 2, 2}, the labels sit at 1 and 3 and the dividing line at
// 2.
MarcasFases calcular_marcas_fases(const std::vector<double>& tempo_min, const std::vector<std::int64_t>& fases,
                                  const std::map<std::int64_t, std::string>& esquemas,
                                  const std::map<std::int64_t, std::string>& ref_cond)
{
    MarcasFases m;
    if (tempo_min.empty() || fases.empty()) return m;
    std::vector<std::size_t> mudancas;
    for (std::size_t k = 1; k < fases.size(); ++k)
        if (fases[k] != fases[k - 1]) mudancas.push_back(k);
    // Holds one entry more than nums, so limites[j + 1] exists for every label. A phase that comes
    // back gets a label for each of its runs.
    std::vector<std::size_t> limites{0};
    limites.insert(limites.end(), mudancas.begin(), mudancas.end());
    limites.push_back(tempo_min.size() - 1);
    std::vector<std::int64_t> nums{fases[0]};
    for (const auto k : mudancas) nums.push_back(fases[k]);

    for (std::size_t j = 0; j < nums.size(); ++j) {
        RotuloFase r;
        r.x_mid = (tempo_min[limites[j]] + tempo_min[limites[j + 1]]) / 2.0;
        r.fase = nums[j];
        if (!esquemas.empty()) {
            const auto it = esquemas.find(nums[j]);
            r.esquema = it == esquemas.end() ? std::string() : it->second;
            // The mark is read for the scheme EXT in any letter case, and a phase missing from
            // ref_cond leaves it false.
            if (!ref_cond.empty() && ascii_maiusculo(r.esquema) == "EXT") {
                const auto rc = ref_cond.find(nums[j]);
                r.ref_cond = rc != ref_cond.end() && ascii_minusculo(rc->second) == "sim";
            }
        }
        m.rotulos.push_back(std::move(r));
    }
    for (const auto k : mudancas) m.linhas.push_back(tempo_min[k]);
    return m;
}

// An exact match, case included; every other text is treated as the cumulative mode.
bool modo_absoluto(std::string_view modo) { return modo == "absoluta"; }

std::string _ylabel_freq(std::string_view modo)
{
    return modo_absoluto(modo) ? "Frequência absoluta de respostas (por segundo)" : "Frequência acumulada de respostas";
}

// Distinct codes in order of phase number, the last joined with "e": codes A, B, A, C give "A, B e
// C". Phases with an empty code are passed over.
std::string _esquemas_str(const std::map<std::int64_t, std::string>& esquemas)
{
    std::vector<std::string> codigos;
    for (const auto& [fase, cod] : esquemas)
        if (!cod.empty() && std::find(codigos.begin(), codigos.end(), cod) == codigos.end()) codigos.push_back(cod);
    if (codigos.empty()) return "—";
    if (codigos.size() == 1) return codigos[0];
    std::string r;
    for (std::size_t i = 0; i + 1 < codigos.size(); ++i) {
        if (i > 0) r += ", ";
        r += codigos[i];
    }
    return r + " e " + codigos.back();
}

// A positive n gives the title of an average and leaves sujeito unused; zero or less gives the
// title of one participant.
std::string texto_titulo_acumulado(const DadosParticipante& d, std::string_view sujeito, std::int64_t n,
                                   std::string_view modo)
{
    const std::size_t n_figs = d.figuras.size();
    const std::int64_t n_fases = d.fases.empty() ? 1 : *std::max_element(d.fases.begin(), d.fases.end());
    const std::string s_figs = n_figs != 1 ? "s" : "";
    const std::string s_fases = n_fases != 1 ? "s" : "";
    std::string part;
    if (n > 0)
        part = "média de " + std::to_string(n) + " participantes (" + d.titulo + ")";
    else
        part = "do participante " + std::string(sujeito) + " (" + d.titulo + ")";
    return "Figura 1: " + _ylabel_freq(modo) + ", " + part + ",\nem " + std::to_string(n_figs) + " figura" + s_figs +
           " diferente" + s_figs + ", em " + std::to_string(n_fases) + " fase" + s_fases +
           ", passando pelos esquemas de reforços " + _esquemas_str(d.esquemas) + ".";
}

std::string texto_legenda_inferior(std::string_view sujeito, std::string_view titulo, std::string_view extra,
                                   std::string_view eixo_x)
{
    std::string r = "Eixo X: " + std::string(eixo_x) + "  |  Sujeito: " + std::string(sujeito) +
                    "  |  Experimento: " + std::string(titulo);
    if (!extra.empty()) r += "  |  " + std::string(extra);
    return r;
}

// The minimum comes from _min_resp_u, so the warning follows the rule used there for the number of
// figures.
std::string texto_alerta_u(std::int64_t n_figs_modal)
{
    return "⚠  Respostas insuficientes para cálculo do U (mínimo: " + std::to_string(_min_resp_u(n_figs_modal)) +
           " respostas para " + std::to_string(n_figs_modal) + " figuras)";
}

std::string texto_media_n(std::size_t n) { return "Média (N=" + std::to_string(n) + ")"; }

std::string formatar_1f(double v)
{
    // Not printf: under a decimal-comma locale it writes "1,5".
    char buf[400];
    // The buffer holds the longest case: a sign, 309 digits, the point and one decimal. If the
    // conversion failed, the result would be an empty string.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

}  // namespace analisador::core
