#pragma once

// The chart's navigation toolbar: home, back, forward, pan, zoom to a
// rectangle, the margins dialog and a plain save, with a view history like a
// browser's (a new view after the current one drops the views ahead of it).

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <qcustomplot.h>

class QLabel;
class QToolButton;

namespace analisador::janela {

// The figure's subplot parameters, fractions of the figure.
struct Margens {
    double left = 0.1;
    double bottom = 0.18;
    double right = 0.97;
    double top = 0.95;
    double wspace = 0.2;
    double hspace = 0.2;
};

struct ParametroMargem {
    const char* rotulo;
    const char* nome;
    double minimo;
    double maximo;
    double padrao;
};

inline constexpr std::array<ParametroMargem, 6> PARAMETROS_MARGEM{{
    {"Margem esquerda", "left", 0.0, 1.0, 0.1},
    {"Margem inferior", "bottom", 0.0, 1.0, 0.18},
    {"Margem direita", "right", 0.0, 1.0, 0.97},
    {"Margem superior", "top", 0.0, 1.0, 0.95},
    {"Espaço horizontal", "wspace", 0.0, 1.0, 0.2},
    {"Espaço vertical", "hspace", 0.0, 1.0, 0.2},
}};

double valor_margem(const Margens& m, const std::string& nome);
void definir_margem(Margens& m, const std::string& nome, double v);

struct ItemFerramenta {
    const char* texto;  // nullptr: separator
    const char* dica;
    const char* icone;
    const char* operacao;
};

inline constexpr std::array<ItemFerramenta, 9> TOOLITEMS{{
    {"Início", "Restaurar vista original", "home", "home"},
    {"Voltar", "Vista anterior", "back", "back"},
    {"Avançar", "Próxima vista", "forward", "forward"},
    {nullptr, nullptr, nullptr, nullptr},
    {"Mover", "Mover gráfico (botão esquerdo)", "move", "pan"},
    {"Zoom", "Ampliar área selecionada", "zoom_to_rect", "zoom"},
    {"Ajustar", "Ajustar margens e espaçamento", "subplots", "configure_subplots"},
    {nullptr, nullptr, nullptr, nullptr},
    {"Salvar", "Salvar imagem do gráfico", "filesave", "save_figure"},
}};

class ToolbarPT : public QWidget {
    Q_OBJECT
public:
    // The figure's margins live with the chart engine; the window connects them.
    std::function<Margens()> ler_margens;
    std::function<void(const Margens&)> aplicar_margens;
    // Plain save's file chooser (tests answer it).
    std::function<QString()> pedir_nome_salvar;
    // The folder its save dialog opens in (the home folder when unset).
    std::function<QString()> pasta_para_salvar;
    // Told the folder a save went to.
    std::function<void(const QString&)> pasta_para_salvar_usada;

    ToolbarPT(QCustomPlot* canvas, QWidget* pai);

    void home();
    void back();
    void forward();
    void pan();
    void zoom();
    void configure_subplots();
    void save_figure();

    // Forgets every view: called whenever a new chart replaces the figure.
    void update();

    enum class Modo { nenhum, mover, zoom };
    Modo modo() const { return modo_; }
    int tamanho_historico() const { return static_cast<int>(pilha_.size()); }
    QToolButton* botao(const QString& operacao) const;
    QWidget* dialogo_margens() const { return dialogo_; }
    QMap<QString, double> sliders;  // parameter name -> value shown by the dialog

    // Records the current view after a navigation step.
    void push_current();

private:
    using Vista = std::vector<std::pair<QPointer<QCPAxis>, QCPRange>>;
    Vista vista_atual() const;
    void aplicar_vista(const Vista& v);
    void definir_modo(Modo m);
    void configurar_eixos();
    void ao_mover_mouse(QMouseEvent* e);

    QPointer<QCustomPlot> canvas_;
    std::vector<Vista> pilha_;
    int pos_ = -1;
    Modo modo_ = Modo::nenhum;
    std::vector<std::pair<QString, QToolButton*>> botoes_;
    QLabel* mensagem_ = nullptr;
    QPointer<QWidget> dialogo_;
};

}  // namespace analisador::janela
