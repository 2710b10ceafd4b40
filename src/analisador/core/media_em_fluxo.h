#pragma once

// The averages built one record at a time: a folder of thousands of sessions
// is averaged without holding them all. Each keeps per record only what its
// analysis needs; fed in list order, each gives the same numbers, bit for bit,
// as its whole-list function in analises.h.

#include "core/analises.h"
#include "core/dados.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analisador::core {

class MediaFrequenciaEmFluxo {
public:
    void adicionar(const DadosParticipante& d);
    // Records added so far.
    std::size_t n() const { return n_; }
    // The average of the records added, as analise_frequencia_media gives it;
    // throws std::invalid_argument when none was added.
    Frequencia resultado(std::string_view modo = "acumulada") const;

private:
    // One figure's sum on the grid from 0 to the longest record seen, and
    // the sum of the records' last values, which every longer grid point
    // of a shorter record repeats.
    struct Soma {
        std::string nome;
        std::vector<double> soma;
        double cauda = 0.0;
        std::size_t n = 0;
    };
    void somar(Soma& s, const std::vector<double>& grade, double ultimo);

    std::vector<Soma> figuras_;  // in order of first appearance
    std::int64_t t_max_ = 0;
    std::size_t n_ = 0;
};

// The point-by-point sum of series resampled on the whole seconds 0..T when
// T is known only at the end: each record brings its grid up to where its
// value stops changing, and that last value, which it holds from there on.
// The sums are made in the order the records came, as summing the full
// grids would make them.
class SomaEmGrade {
public:
    void somar(const std::vector<double>& grade, double ultimo);
    // interpolar_grade(xs, ys, T) for any T, as a grid and its held value.
    void somar_pontos(const std::vector<double>& xs, const std::vector<double>& ys);
    std::size_t n() const { return n_; }
    // The mean on 0..t_max; empty when nothing was summed.
    std::vector<double> media(std::int64_t t_max) const;

private:
    std::vector<double> soma_;
    double cauda_ = 0.0;
    std::size_t n_ = 0;
};

// analise_lag_media
class MediaLagEmFluxo {
public:
    void adicionar(const DadosParticipante& d);
    SerieTempo resultado() const;

private:
    SomaEmGrade soma_;
    std::optional<std::int64_t> t_max_;
};

// analise_u_media. The records with U in the file come first in its sums:
// the grids of those whose U is recomputed wait for the end (none do when
// every file has its U column).
class MediaUEmFluxo {
public:
    void adicionar(const DadosParticipante& d);
    SerieTempo resultado() const;

private:
    SomaEmGrade do_arquivo_;
    std::vector<std::pair<std::vector<double>, double>> recalculados_;
    std::optional<std::int64_t> t_max_;
    std::int64_t n_figs_ = 0;
    std::size_t n_ = 0;
};

// analise_distribuicao_media: per figure and phase of the first record, the
// sum of the shares and how many records have that phase.
class MediaDistribuicaoEmFluxo {
public:
    void adicionar(const DadosParticipante& d);
    Distribuicao resultado() const;

private:
    Distribuicao r_;
    std::vector<std::vector<double>> soma_;
    std::vector<std::vector<std::size_t>> n_fase_;
    std::size_t n_ = 0;
};

// analise_transicoes_media; adicionar throws as the whole-list function does
// for a record with another number of figures.
class MediaTransicoesEmFluxo {
public:
    explicit MediaTransicoesEmFluxo(std::optional<std::int64_t> fase = std::nullopt) : fase_(fase) {}
    void adicionar(const DadosParticipante& d);
    Matriz resultado() const;

private:
    std::optional<std::int64_t> fase_;
    Matriz soma_;
    std::size_t n_ = 0;
};

// analise_acumulado_por_fase_media: per phase of the first record, one sum
// per figure and the longest stretch.
class MediaAcumuladoPorFaseEmFluxo {
public:
    void adicionar(const DadosParticipante& d);
    std::vector<PainelFase> resultado() const;

private:
    struct Fase {
        std::int64_t fase = 0;
        std::vector<SomaEmGrade> figuras;
        double t_max = 0.0;
        bool algum = false;
    };
    std::vector<std::string> figuras_;
    std::vector<Fase> fases_;
    std::size_t n_ = 0;
};

// analise_u_por_fase_media
class MediaUPorFaseEmFluxo {
public:
    void adicionar(const DadosParticipante& d);
    ValoresPorFase resultado() const;

private:
    std::vector<std::int64_t> fases_;
    std::vector<double> soma_;
    std::vector<std::size_t> n_fase_;
    std::size_t n_ = 0;
};

// analise_lag_u_media
class MediaLagUEmFluxo {
public:
    void adicionar(const DadosParticipante& d);
    LagU resultado() const;

private:
    SomaEmGrade lags_;
    SomaEmGrade us_;
    std::int64_t t_max_ = 0;
    std::size_t n_ = 0;
};

// analise_taxa_u_media
class MediaTaxaUEmFluxo {
public:
    void adicionar(const DadosParticipante& d);
    TaxaU resultado() const;

private:
    std::vector<std::int64_t> fases_;
    std::vector<double> soma_taxa_;
    std::vector<double> soma_u_;
    std::vector<std::size_t> n_u_;
    std::size_t n_ = 0;
};

}  // namespace analisador::core
