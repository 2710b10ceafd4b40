#pragma once

// The averaged frequency built one record at a time: a folder of thousands of
// sessions is averaged without holding them all. Fed in list order, it gives
// the same numbers as analise_frequencia_media over the whole list.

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

}  // namespace analisador::core
