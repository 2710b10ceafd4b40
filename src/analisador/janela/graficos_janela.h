#pragma once

// The eighteen chart buttons: which builder each one calls, with what data
// and which options, and the one way the window calls a builder.

#include "core/dados.h"
#include "janela/toolbar_pt.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QCustomPlot;

namespace analisador::janela {

// One record (individual charts) or a non-empty list (average charts).
using DadosGrafico = std::variant<core::DadosParticipante, std::vector<core::DadosParticipante>>;

// Options by name; an absent one is not passed to the builder.
struct OpcoesGrafico {
    std::optional<std::string> modo;
    std::optional<std::string> perfil;
};

// builder(data, figure, options): clears the figure and draws the chart;
// errors reach the caller as exceptions.
using Construtor = std::function<void(const DadosGrafico&, QCustomPlot*, const OpcoesGrafico&)>;

struct BotaoGrafico {
    const char* manipulador;  // _grafico_..._individual / _media
    const char* texto;
    const char* construtor;  // gerar_grafico_...
    bool media;
    bool com_modo;
    bool com_perfil;
};

// The builder of that name, or an empty function when it is unknown.
Construtor construtor_por_nome(const std::string& nome);

// The figure's subplot parameters, read and changed for the margins dialog.
Margens margens_da_figura(QCustomPlot* fig);
void ajustar_margens_da_figura(QCustomPlot* fig, const Margens& m);

}  // namespace analisador::janela
