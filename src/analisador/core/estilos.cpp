/*
 * Looks up a profile's palette by name and, for the monochrome profile alone, adds dashes, markers
 * and hatches that tell series apart without colour. The lookups only read constant tables, so
 * calls may come in any order.
 */
#include "core/estilos.h"

#include <algorithm>

namespace analisador::core {

const Paleta CORES = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                      "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};
const Paleta CORES_DICROMACIA = {"#ffc400", "#ffff8f", "#927759", "#b7e6ff", "#ce6d18",
                                 "#488495", "#5affc1", "#b49aff", "#c10bff"};
const Paleta CORES_MONOCROMATICO = {"#777777", "#868686", "#959595", "#a5a5a5", "#b5b5b5",
                                    "#c5c5c5", "#d5d5d5", "#e6e6e6", "#f6f6f6"};

// Three profiles point at one shared palette, so a change to it shows in all of them.
const std::array<PerfilCores, 5> CORES_PERFIS = {{
    {"padrao", &CORES},
    {"deuteranopia", &CORES_DICROMACIA},
    {"protanopia", &CORES_DICROMACIA},
    {"tritanopia", &CORES_DICROMACIA},
    {"monocromatico", &CORES_MONOCROMATICO},
}};

const std::array<Tracejado, 9> _TRACEJADOS = {{
    {0, {}},
    {0, {6, 2}},
    {0, {1, 2}},
    {0, {6, 2, 1, 2}},
    {0, {3, 1}},
    {0, {1, 1}},
    {0, {8, 2, 1, 2, 1, 2}},
    {0, {4, 2, 4, 2, 1, 2}},
    {0, {2, 3}},
}};

const std::array<char, 9> _MARCADORES = {'o', 's', '^', 'D', 'v', 'P', 'X', '*', 'h'};

const std::array<std::string_view, 9> _HATCHES = {"", "///", "...", "\\\\", "xxx", "|||", "---", "+++", "ooo"};

const Paleta& cores_do_perfil(std::string_view perfil)
{
    for (const auto& p : CORES_PERFIS)
        if (p.nome == perfil) return *p.paleta;
    return CORES;
}

EstiloLinha estilo_linha(std::string_view perfil, std::size_t i, std::size_t n_pontos)
{
    EstiloLinha e;
    if (perfil != "monocromatico") return e;
    // Dash and marker wrap together: series 10 takes entry 1 of both and looks like series 1.
    e.linestyle = _TRACEJADOS[i % 9];
    e.marker = _MARCADORES[i % 9];
    e.markersize = 5.0;
    e.markeredgecolor = "none";
    // 3600 points give a marker every 300; under 12 points the division yields 0, which the floor
    // raises to 1.
    if (n_pontos != 0) e.markevery = std::max<int>(1, static_cast<int>(n_pontos / 12));
    return e;
}

EstiloBarra estilo_barra(std::string_view perfil, std::size_t i)
{
    EstiloBarra e;
    // An unknown profile name also leaves here, with every option absent.
    if (perfil != "monocromatico") return e;
    e.hatch = _HATCHES[i % 9];
    e.edgecolor = "#1a1a1a";
    e.linewidth = 0.6;
    return e;
}

}  // namespace analisador::core
