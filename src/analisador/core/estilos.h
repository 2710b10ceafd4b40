#pragma once

// Colour profiles of the charts and the extra line and bar styles of the
// monochrome profile, which is the only one that changes more than colour.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace analisador::core {

using Paleta = std::array<std::string_view, 9>;

extern const Paleta CORES;
extern const Paleta CORES_DICROMACIA;
extern const Paleta CORES_MONOCROMATICO;

// Profile name to palette, in the order the profiles are offered.
struct PerfilCores {
    std::string_view nome;
    const Paleta* paleta;
};
extern const std::array<PerfilCores, 5> CORES_PERFIS;

// Dash pattern: offset, then on/off lengths in points at line width 1.
struct Tracejado {
    double offset = 0.0;
    std::vector<double> sequencia;  // empty: solid line
};
extern const std::array<Tracejado, 9> _TRACEJADOS;
extern const std::array<char, 9> _MARCADORES;  // o s ^ D v P X * h
extern const std::array<std::string_view, 9> _HATCHES;

// Extra options of one line; every field absent means "no option".
struct EstiloLinha {
    std::optional<Tracejado> linestyle;
    std::optional<char> marker;
    std::optional<double> markersize;
    std::optional<std::string_view> markeredgecolor;  // "none": no outline
    std::optional<int> markevery;
    bool vazio() const { return !linestyle && !marker && !markersize && !markeredgecolor && !markevery; }
};

struct EstiloBarra {
    std::optional<std::string_view> hatch;
    std::optional<std::string_view> edgecolor;
    std::optional<double> linewidth;
    bool vazio() const { return !hatch && !edgecolor && !linewidth; }
};

// The palette of a profile; an unknown name gives the default palette.
const Paleta& cores_do_perfil(std::string_view perfil = "padrao");
EstiloLinha estilo_linha(std::string_view perfil, std::size_t i, std::size_t n_pontos = 0);
EstiloBarra estilo_barra(std::string_view perfil, std::size_t i);

}  // namespace analisador::core
