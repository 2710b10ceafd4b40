/*
 * Averages participant records one at a time: adicionar folds a record into running sums, and
 * resultado divides them without changing them, so more records can follow. Time series are
 * resampled on whole seconds and kept as a sum per second plus a tail sum for every later second,
 * which lets records of different lengths mix before the final length is known. Per-phase averages
 * take their list of phases from the first record, and later records add to those phases alone.
 * Means divide by the records that had a value, except for transitions and reinforcer rates, which
 * divide by all records. Apart from the lag average, asking for a result before any record was
 * added throws std::invalid_argument.
 */
#include "core/media_em_fluxo.h"

#include "core/medidas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace analisador::core {

// Keeps two rules: soma[k] is the sum of every added record at second k, and cauda is that sum at
// any second past the end of soma. With {1, 2} ending in 2 and then {3, 4, 5} ending in 5, soma
// becomes {4, 6, 7}, the 7 being the old cauda 2 plus 5, and cauda becomes 7.
void MediaFrequenciaEmFluxo::somar(Soma& s, const std::vector<double>& grade, double ultimo)
{
    // Point by point the additions are those of the whole-list mean, in the
    // same order: a grid point past a record's end takes its last value.
    const std::size_t antes = s.soma.size();
    if (s.n == 0) {
        s.soma = grade;
        s.cauda = ultimo;
    } else {
        const std::size_t comum = std::min(antes, grade.size());
        for (std::size_t k = 0; k < comum; ++k) s.soma[k] += grade[k];
        for (std::size_t k = comum; k < antes; ++k) s.soma[k] += ultimo;
        // The new points need the tail of the earlier records alone, so cauda may take this
        // record's last value after this loop and not before.
        for (std::size_t k = antes; k < grade.size(); ++k) s.soma.push_back(s.cauda + grade[k]);
        s.cauda += ultimo;
    }
    ++s.n;
}

// A figure's sum counts the records that have a series for it, while n_ and t_max_ cover every
// record, even one without times.
void MediaFrequenciaEmFluxo::adicionar(const DadosParticipante& d)
{
    const std::int64_t maior = d.tempo_s.empty() ? 0 : *std::max_element(d.tempo_s.begin(), d.tempo_s.end());
    // The first record sets the maximum outright, so the initial 0 of t_max_ does not take part in
    // the comparison.
    t_max_ = n_ == 0 ? maior : std::max(t_max_, maior);
    ++n_;
    // The first record's figures as they are, then each new name once.
    const bool primeiro = n_ == 1;
    for (const auto& nome : d.figuras)
        if (primeiro || std::none_of(figuras_.begin(), figuras_.end(), [&](const Soma& s) { return s.nome == nome; }))
            figuras_.push_back({nome, {}, 0.0, 0});
    // Checked before interpolar_grade allocates anything, since each figure may need a grid of
    // t_max_ + 1 points.
    exigir_pontos(figuras_.size(), t_max_);
    if (d.tempo_s.empty()) return;
    std::vector<std::pair<double, double>> pares;
    std::vector<double> xs;
    std::vector<double> ys;
    for (auto& s : figuras_) {
        const auto it = d.cliques.find(s.nome);
        if (it == d.cliques.end()) continue;
        // Ticks beyond the shorter of the two lists have no pair and are dropped.
        const std::size_t n = std::min(d.tempo_s.size(), it->second.size());
        if (n == 0) continue;
        pares.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            pares[k] = {static_cast<double>(d.tempo_s[k]), static_cast<double>(it->second[k])};
        // interpolar_grade walks the times forward and needs them ascending. Pairs compare by time
        // and then by value, so of two clicks counts at the same time the larger comes last.
        if (!std::is_sorted(pares.begin(), pares.end())) std::sort(pares.begin(), pares.end());
        xs.resize(n);
        ys.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            xs[k] = pares[k].first;
            ys[k] = pares[k].second;
        }
        // The grid reaches the record's own last second, and no paired time is later than that, so
        // ys.back() is the value at every second after it.
        somar(s, interpolar_grade(xs, ys, maior), ys.back());
    }
}

// The absolute mode takes differences of the finished mean, so the sums stay cumulative whatever
// mode is asked for.
Frequencia MediaFrequenciaEmFluxo::resultado(std::string_view modo) const
{
    if (n_ == 0) throw std::invalid_argument("lista de participantes vazia");
    Frequencia f;
    const auto tempo_min = grade_em_minutos(t_max_);
    for (std::size_t i = 0; i < figuras_.size(); ++i) {
        const Soma& s = figuras_[i];
        // A figure for which no record had a usable series gets no line, but the others keep their
        // index i in figuras_.
        if (s.n == 0) continue;
        // Starts with the tail sum at every second and then overwrites the front with the summed
        // points; seconds that no grid reached keep the tail.
        std::vector<double> media(tempo_min.size(), s.cauda);
        std::copy_n(s.soma.begin(), std::min(s.soma.size(), media.size()), media.begin());
        for (auto& v : media) v /= static_cast<double>(s.n);
        if (modo_absoluto(modo)) media = _para_absoluta(media);
        f.linhas.push_back({i, s.nome, tempo_min, std::move(media)});
    }
    return f;
}

namespace {

// Takes the maximum and not the last entry, so the times need not be in order.
std::int64_t ultimo_segundo(const DadosParticipante& d)
{
    return d.tempo_s.empty() ? 0 : *std::max_element(d.tempo_s.begin(), d.tempo_s.end());
}

// (tick time, value) of the ticks that have a value, in tick order.
template <typename T>
void pontos_com_valor(const std::vector<std::int64_t>& tempo_s, const std::vector<std::optional<T>>& valores,
                      std::vector<double>& xs, std::vector<double>& ys)
{
    // Callers reuse the same two buffers for different columns, so what an earlier call left must
    // go first.
    xs.clear();
    ys.clear();
    const std::size_t n = std::min(tempo_s.size(), valores.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (valores[i]) {
            xs.push_back(static_cast<double>(tempo_s[i]));
            ys.push_back(static_cast<double>(*valores[i]));
        }
    }
}

// interpolar_grade(xs, ys, T) holds ys' last value at every second past both
// the first and the last sample point, whatever T is: the grid is made up to
// there, and the rest is that value.
std::pair<std::vector<double>, double> grade_e_valor_final(const std::vector<double>& xs, const std::vector<double>& ys)
{
    // A last time of 12.4 gives a grid of seconds 0 to 13, and second 13 already has the held
    // value. A time below zero is clamped to -1, which gives an empty grid and leaves everything
    // to the held value.
    const std::size_t n = std::min(xs.size(), ys.size());
    if (n == 0) return {{}, 0.0};  // a grid of zeros however long
    const double ate = std::ceil(std::max(xs[0], xs[n - 1]));
    // Past 2^53 no grid fits in memory anyway; the bound only keeps the cast defined.
    const auto fim = static_cast<std::int64_t>(std::clamp(ate, -1.0, 9007199254740992.0));
    return {interpolar_grade(xs, ys, fim), ys[n - 1]};
}

constexpr const char* LISTA_VAZIA = "lista de participantes vazia";

}  // namespace

// Keeps soma_ as the sum per second and cauda_ as the sum at all later seconds. With {1, 4} held
// at 4 and then {2} held at 3, soma_ is {3, 7} and cauda_ is 7, so media(2) gives {1.5, 3.5, 3.5}.
void SomaEmGrade::somar(const std::vector<double>& grade, double ultimo)
{
    const std::size_t antes = soma_.size();
    if (n_ == 0) {
        soma_ = grade;
        cauda_ = ultimo;
    } else {
        const std::size_t comum = std::min(antes, grade.size());
        for (std::size_t k = 0; k < comum; ++k) soma_[k] += grade[k];
        for (std::size_t k = comum; k < antes; ++k) soma_[k] += ultimo;
        // Reads cauda_ while it still holds the earlier records alone.
        for (std::size_t k = antes; k < grade.size(); ++k) soma_.push_back(cauda_ + grade[k]);
        cauda_ += ultimo;
    }
    ++n_;
}

void SomaEmGrade::somar_pontos(const std::vector<double>& xs, const std::vector<double>& ys)
{
    const auto [grade, ultimo] = grade_e_valor_final(xs, ys);
    somar(grade, ultimo);
}

// Any t_max is accepted: a shorter one cuts the summed grid, a longer one is filled from cauda_,
// and a negative one gives an empty list.
std::vector<double> SomaEmGrade::media(std::int64_t t_max) const
{
    if (n_ == 0) return {};
    std::vector<double> m(static_cast<std::size_t>(std::max<std::int64_t>(t_max, -1) + 1), cauda_);
    std::copy_n(soma_.begin(), std::min(soma_.size(), m.size()), m.begin());
    for (auto& v : m) v /= static_cast<double>(n_);
    return m;
}

// A record without any lag value is passed over whole, so it changes neither the count nor the
// length of the chart.
void MediaLagEmFluxo::adicionar(const DadosParticipante& d)
{
    if (!_tem_lag(d)) return;
    const std::int64_t maior = ultimo_segundo(d);
    t_max_ = t_max_ ? std::max(*t_max_, maior) : maior;
    std::vector<double> xs;
    std::vector<double> ys;
    pontos_com_valor(d.tempo_s, d.lag_apresentado, xs, ys);
    if (!xs.empty()) soma_.somar_pontos(xs, ys);
}

SerieTempo MediaLagEmFluxo::resultado() const
{
    SerieTempo s;
    // An unset t_max_ means that no record had lag, which a plain 0 could not tell from a record
    // ending at second 0.
    if (!t_max_) return s;
    s.n_series = soma_.n();
    if (soma_.n() > 0)
        s.linha = LinhaSerie{0, "Média LAG (N=" + std::to_string(soma_.n()) + ")", grade_em_minutos(*t_max_),
                             soma_.media(*t_max_)};
    return s;
}

// A record is counted in n_ before its U is looked at, so resultado can tell when some record gave
// none.
void MediaUEmFluxo::adicionar(const DadosParticipante& d)
{
    if (n_++ == 0) n_figs_ = static_cast<std::int64_t>(d.figuras.size());
    std::vector<double> xs;
    std::vector<double> ys;
    const bool do_arquivo = _tem_u(d);
    if (do_arquivo) {
        pontos_com_valor(d.tempo_s, d.u_imprevisibilidade, xs, ys);
    } else {
        const auto calc = u_recalculado(d);
        // Leaves before t_max_ is touched: a record whose U cannot be computed at any tick does
        // not lengthen the chart.
        if (std::none_of(calc.begin(), calc.end(), [](const auto& v) { return v.has_value(); })) return;
        pontos_com_valor(d.tempo_s, calc, xs, ys);
    }
    const std::int64_t maior = ultimo_segundo(d);
    t_max_ = t_max_ ? std::max(*t_max_, maior) : maior;
    if (xs.empty()) return;
    // Floating-point sums depend on the order of the additions, so recomputed grids are stored
    // here and added after those read from files.
    if (do_arquivo)
        do_arquivo_.somar_pontos(xs, ys);
    else
        recalculados_.push_back(grade_e_valor_final(xs, ys));
}

SerieTempo MediaUEmFluxo::resultado() const
{
    if (n_ == 0) throw std::invalid_argument(LISTA_VAZIA);
    SerieTempo s;
    s.n_figs_alerta = n_figs_;
    if (!t_max_) return s;
    // Works on a copy, so a second call does not add the stored grids twice.
    SomaEmGrade soma = do_arquivo_;
    for (const auto& [grade, ultimo] : recalculados_) soma.somar(grade, ultimo);
    s.n_series = soma.n();
    if (soma.n() > 0) {
        s.linha = LinhaSerie{0, "Média U (N=" + std::to_string(soma.n()) + ")", grade_em_minutos(*t_max_),
                             soma.media(*t_max_)};
        // Set when at least one record contributed no U; with 5 records and 4 series it is true.
        s.alerta_u = soma.n() < n_;
    }
    return s;
}

// The first record fixes the rows (figures) and columns (phases). A cell's divisor n_fase_ grows
// when tem reports a share, so records lacking the phase do not pull its mean down.
void MediaDistribuicaoEmFluxo::adicionar(const DadosParticipante& d)
{
    if (n_++ == 0) {
        r_.fases = _fases_unicas(d);
        r_.figuras = d.figuras;
        soma_.assign(r_.figuras.size(), std::vector<double>(r_.fases.size(), 0.0));
        n_fase_.assign(r_.figuras.size(), std::vector<std::size_t>(r_.fases.size(), 0));
    }
    const auto cpf = _cliques_por_fase(d);
    for (std::size_t j = 0; j < r_.figuras.size(); ++j) {
        for (std::size_t k = 0; k < r_.fases.size(); ++k) {
            bool tem = false;
            const double v = _fatia_da_fase(cpf, r_.fases[k], r_.figuras[j], tem);
            if (tem) {
                soma_[j][k] += v;
                ++n_fase_[j][k];
            }
        }
    }
}

Distribuicao MediaDistribuicaoEmFluxo::resultado() const
{
    if (n_ == 0) throw std::invalid_argument(LISTA_VAZIA);
    Distribuicao r = r_;
    for (std::size_t j = 0; j < r.figuras.size(); ++j) {
        std::vector<double> alturas;
        for (std::size_t k = 0; k < r.fases.size(); ++k)
            alturas.push_back(n_fase_[j][k] > 0 ? soma_[j][k] / static_cast<double>(n_fase_[j][k]) : 0.0);
        r.alturas.push_back(std::move(alturas));
    }
    return r;
}

// Cells are added by position, so figure j of one record is matched with figure j of the next.
void MediaTransicoesEmFluxo::adicionar(const DadosParticipante& d)
{
    const Matriz m = _calcular_transicoes(d, fase_);
    if (n_ == 0) {
        soma_ = m;
    } else {
        // Thrown before soma_ or n_ changes, so a rejected record leaves the average as it was.
        if (m.n != soma_.n) throw std::runtime_error("Os participantes da média não têm o mesmo número de figuras.");
        for (std::size_t k = 0; k < m.v.size(); ++k) soma_.v[k] += m.v[k];
    }
    ++n_;
}

Matriz MediaTransicoesEmFluxo::resultado() const
{
    if (n_ == 0) throw std::invalid_argument(LISTA_VAZIA);
    Matriz m = soma_;
    for (auto& v : m.v) v /= static_cast<double>(n_);
    return m;
}

// Works in two passes: the first collects this record's points and the chart size they would lead
// to, and the second adds them once the size has been accepted.
void MediaAcumuladoPorFaseEmFluxo::adicionar(const DadosParticipante& d)
{
    if (n_++ == 0) {
        figuras_ = d.figuras;
        for (const auto fase : _fases_unicas(d))
            fases_.push_back({fase, std::vector<SomaEmGrade>(figuras_.size()), 0.0, false});
    }
    // The panels share one chart: their grids, each as long as its phase's
    // longest stretch so far, count together, before any of them grows.
    std::vector<PontosFase> pontos;
    pontos.reserve(fases_.size());
    std::int64_t grade = 0;
    for (const auto& f : fases_) {
        pontos.push_back(_pontos_da_fase(d, f.fase, figuras_));
        const auto& p = pontos.back();
        // The length this phase would have with this record in it. A phase not met so far has no
        // length of its own, hence the test of algum before f.t_max is compared.
        const double t = p.xs.empty() ? f.t_max : f.algum ? std::max(f.t_max, p.xs.back()) : p.xs.back();
        if (f.algum || !p.xs.empty()) grade += static_cast<std::int64_t>(t) + 1;
    }
    // exigir_pontos takes a last second and adds one to it. Two phases ending at seconds 99 and 49
    // make 150 points, passed on as 149.
    exigir_pontos(figuras_.size(), grade - 1);
    for (std::size_t k = 0; k < fases_.size(); ++k) {
        auto& f = fases_[k];
        const auto& p = pontos[k];
        // A record without this phase adds nothing to its sums, so the phase's mean divides by the
        // records that went through it.
        if (p.xs.empty()) continue;
        f.t_max = f.algum ? std::max(f.t_max, p.xs.back()) : p.xs.back();
        f.algum = true;
        for (std::size_t j = 0; j < figuras_.size(); ++j) f.figuras[j].somar_pontos(p.xs, p.ys[j]);
    }
}

std::vector<PainelFase> MediaAcumuladoPorFaseEmFluxo::resultado() const
{
    if (n_ == 0) throw std::invalid_argument(LISTA_VAZIA);
    std::vector<PainelFase> r;
    for (const auto& f : fases_) {
        // The cast drops the fraction: a longest stretch of 12.4 s is drawn on seconds 0 to 12.
        const auto t_max = static_cast<std::int64_t>(f.t_max);
        PainelFase painel{f.fase, {}};
        const auto grade = grade_em_minutos(t_max);
        for (std::size_t j = 0; j < figuras_.size(); ++j)
            painel.linhas.push_back({j, figuras_[j], grade, f.figuras[j].media(t_max)});
        r.push_back(std::move(painel));
    }
    return r;
}

void MediaUPorFaseEmFluxo::adicionar(const DadosParticipante& d)
{
    if (n_++ == 0) {
        fases_ = _fases_unicas(d);
        soma_.assign(fases_.size(), 0.0);
        n_fase_.assign(fases_.size(), 0);
    }
    const auto u = _u_por_fase(d);
    for (std::size_t k = 0; k < fases_.size(); ++k) {
        const auto* v = buscar_fase(u, fases_[k]);
        // Two cases are skipped here: the phase is not in this record, or it is there but has no
        // U.
        if (v && *v) {
            soma_[k] += **v;
            ++n_fase_[k];
        }
    }
}

ValoresPorFase MediaUPorFaseEmFluxo::resultado() const
{
    if (n_ == 0) throw std::invalid_argument(LISTA_VAZIA);
    ValoresPorFase r;
    r.fases = fases_;
    // NaN marks a phase for which no record gave a U, which keeps valores in step with fases.
    for (std::size_t k = 0; k < fases_.size(); ++k)
        r.valores.push_back(n_fase_[k] > 0 ? soma_[k] / static_cast<double>(n_fase_[k]) : NaN);
    return r;
}

// The length counts every record, even one with neither lag nor U, so both lines are drawn on one
// shared grid.
void MediaLagUEmFluxo::adicionar(const DadosParticipante& d)
{
    const std::int64_t maior = ultimo_segundo(d);
    t_max_ = n_++ == 0 ? maior : std::max(t_max_, maior);
    std::vector<double> xs;
    std::vector<double> ys;
    if (_tem_lag(d)) {
        pontos_com_valor(d.tempo_s, d.lag_apresentado, xs, ys);
        if (!xs.empty()) lags_.somar_pontos(xs, ys);
    }
    if (_tem_u(d))
        pontos_com_valor(d.tempo_s, d.u_imprevisibilidade, xs, ys);
    else
        pontos_com_valor(d.tempo_s, u_recalculado(d), xs, ys);
    if (!xs.empty()) us_.somar_pontos(xs, ys);
}

LagU MediaLagUEmFluxo::resultado() const
{
    if (n_ == 0) throw std::invalid_argument(LISTA_VAZIA);
    LagU r;
    const auto grade = grade_em_minutos(t_max_);
    if (lags_.n() > 0) r.lag = LinhaSerie{0, "LAG médio", grade, lags_.media(t_max_)};
    if (us_.n() > 0) r.u = LinhaSerie{1, "U médio", grade, us_.media(t_max_)};
    return r;
}

// Rate and U are counted differently: a record lacking a phase counts as rate 0, but is left out
// of the U mean. With rate 6 and U 0.8 in one record and the phase missing in the other, the
// result is rate 3 and U 0.8.
void MediaTaxaUEmFluxo::adicionar(const DadosParticipante& d)
{
    if (n_++ == 0) {
        fases_ = _fases_unicas(d);
        soma_taxa_.assign(fases_.size(), 0.0);
        soma_u_.assign(fases_.size(), 0.0);
        n_u_.assign(fases_.size(), 0);
    }
    const auto taxas = _taxa_reforcos_por_fase(d);
    const auto us = _u_por_fase(d);
    for (std::size_t k = 0; k < fases_.size(); ++k) {
        if (const auto* v = buscar_fase(taxas, fases_[k])) soma_taxa_[k] += *v;
        const auto* u = buscar_fase(us, fases_[k]);
        if (u && *u) {
            soma_u_[k] += **u;
            ++n_u_[k];
        }
    }
}

TaxaU MediaTaxaUEmFluxo::resultado() const
{
    if (n_ == 0) throw std::invalid_argument(LISTA_VAZIA);
    TaxaU r;
    r.fases = fases_;
    for (std::size_t k = 0; k < fases_.size(); ++k) {
        r.taxa.push_back(soma_taxa_[k] / static_cast<double>(n_));
        r.u.push_back(n_u_[k] > 0 ? soma_u_[k] / static_cast<double>(n_u_[k]) : NaN);
    }
    return r;
}

}  // namespace analisador::core
