#include "core/media_em_fluxo.h"

#include "core/medidas.h"

#include <algorithm>
#include <stdexcept>

namespace analisador::core {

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
        for (std::size_t k = 0; k < comum; ++k)
            s.soma[k] += grade[k];
        for (std::size_t k = comum; k < antes; ++k)
            s.soma[k] += ultimo;
        for (std::size_t k = antes; k < grade.size(); ++k)
            s.soma.push_back(s.cauda + grade[k]);
        s.cauda += ultimo;
    }
    ++s.n;
}

void MediaFrequenciaEmFluxo::adicionar(const DadosParticipante& d)
{
    const std::int64_t maior = d.tempo_s.empty() ? 0 : *std::max_element(d.tempo_s.begin(), d.tempo_s.end());
    t_max_ = n_ == 0 ? maior : std::max(t_max_, maior);
    ++n_;
    // The first record's figures as they are, then each new name once.
    const bool primeiro = n_ == 1;
    for (const auto& nome : d.figuras)
        if (primeiro || std::none_of(figuras_.begin(), figuras_.end(), [&](const Soma& s) { return s.nome == nome; }))
            figuras_.push_back({nome, {}, 0.0, 0});
    if (d.tempo_s.empty())
        return;
    std::vector<std::pair<double, double>> pares;
    std::vector<double> xs;
    std::vector<double> ys;
    for (auto& s : figuras_) {
        const auto it = d.cliques.find(s.nome);
        if (it == d.cliques.end())
            continue;
        const std::size_t n = std::min(d.tempo_s.size(), it->second.size());
        if (n == 0)
            continue;
        pares.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            pares[k] = {static_cast<double>(d.tempo_s[k]), static_cast<double>(it->second[k])};
        if (!std::is_sorted(pares.begin(), pares.end()))
            std::sort(pares.begin(), pares.end());
        xs.resize(n);
        ys.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            xs[k] = pares[k].first;
            ys[k] = pares[k].second;
        }
        somar(s, interpolar_grade(xs, ys, maior), ys.back());
    }
}

Frequencia MediaFrequenciaEmFluxo::resultado(std::string_view modo) const
{
    if (n_ == 0)
        throw std::invalid_argument("lista de participantes vazia");
    Frequencia f;
    const auto tempo_min = grade_em_minutos(t_max_);
    for (std::size_t i = 0; i < figuras_.size(); ++i) {
        const Soma& s = figuras_[i];
        if (s.n == 0)
            continue;
        std::vector<double> media(tempo_min.size(), s.cauda);
        std::copy_n(s.soma.begin(), std::min(s.soma.size(), media.size()), media.begin());
        for (auto& v : media)
            v /= static_cast<double>(s.n);
        if (modo_absoluto(modo))
            media = _para_absoluta(media);
        f.linhas.push_back({i, s.nome, tempo_min, std::move(media)});
    }
    return f;
}

}  // namespace analisador::core
