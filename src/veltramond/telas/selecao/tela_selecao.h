#pragma once
// The experiment selection screen: greets the participant, lists the
// experiments of the environment that participants may run, each with the
// participant's earlier sessions of it, and starts the chosen one.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "telas/selecao/download_resultados.h"

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::selecao {

using JsonSel = nlohmann::ordered_json;

// Long local date and time ("%d/%m/%Y às %Hh%M"); unreadable: the first ten characters.
std::string _formatar_data(const std::string& iso);
// Local day and month ("%d/%m"); a stamp without offset is UTC; unreadable: "—".
std::string _formatar_data_curta(const std::string& iso);
// Slug that begins the names of the participant's stored result files.
std::string _exp_slug(const JsonSel& exp);

// Helpers of the screen, kept apart so that they can be checked without widgets.
// `nome_exibido` when not empty, else `nome`, else (no `nome` key) the `sem_nome` text.
std::string nome_mostrado(const JsonSel& exp, const std::string& sem_nome);
// "≥ N min", "—" or "N min".
std::string texto_duracao(const JsonSel& exp);
// Records of `historico_sujeito` grouped by `experimento_nome`, in list order.
std::map<std::string, std::vector<JsonSel>> agrupar_historico(const JsonSel& historico);
// Available experiments, not yet run first (alphabetical), then by oldest latest session.
std::vector<JsonSel> ordenar(const JsonSel& lista, const std::map<std::string, std::vector<JsonSel>>& hist_por_exp);
// Key and colour of the line about earlier sessions; `historico` is null when absent.
struct LinhaHistorico {
    std::string texto;
    const char* cor;
};
LinhaHistorico linha_historico(const JsonSel* historico);
// `analisador_liberado_alunos` of the settings file at `caminho`; false on any fault.
bool analisador_liberado_em(const std::string& caminho);
// Sizes that follow the screen.
struct Medidas {
    int font_titulo, font_sub, font_label, font_ajuda, font_botao, btn_height, btn_width, scroll_w;
    int pad_lista, pad_botao_x, pad_botao_y;
};
Medidas medidas(int sw, int sh);

class TelaSelecao : public QFrame {
    Q_OBJECT

public:
    TelaSelecao(comum::AppTelas* app, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    ~TelaSelecao() override;

    // The listing of stored files used by the storage check and the download (tests swap it).
    static std::function<std::vector<nlohmann::json>(const std::string&, const std::string&, const std::string&)>
        listar_csvs_fn;
    // The analysis-program launcher (installed by the launcher's module).
    static std::function<void(comum::AppTelas*)> abrir_analisador_fn;

    comum::AppTelas* app;
    // The experiments listed, each with its card, in list order.
    using Item = std::pair<JsonSel, QPointer<QFrame>>;
    const std::vector<Item>& itens() const;
    // The experiment chosen, none before a card is clicked.
    const std::optional<JsonSel>& escolhido() const;
    QPushButton* btn_iniciar = nullptr;
    QPushButton* btn_voltar = nullptr;
    QPushButton* btn_analisador = nullptr;
    QLabel* lbl_ola = nullptr;
    QLabel* lbl_historico = nullptr;
    QLabel* lbl_vazio = nullptr;
    // The destination dialog of a download while it is open.
    QPointer<QDialog> dialogo_download;
    // Seam for tests: the pointer position in screen coordinates.
    std::function<QPoint()> posicao_ponteiro;

    // Colours of one card (background, border) as they stand.
    static void pintar_card(QFrame* card, const char* fundo, const char* borda);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend struct TelaSelecaoTeste;

    void _criar_item(QWidget* parent, const JsonSel& exp, const std::vector<JsonSel>& sessoes_exp,
                     const std::string& inst, int font_label, int font_ajuda, int font_sub);
    // What an experiment's card is being built from: the card, its column,
    // the help text's size, and the parts a click on the card leaves to themselves.
    struct CartaoItem {
        QFrame* card;
        QVBoxLayout* lc;
        int font_ajuda;
        std::vector<QWidget*> excluir;
    };
    void _item_ocorrencias(CartaoItem& c, const std::vector<JsonSel>& sessoes_exp);
    void _checar_csv_disponivel(QLabel* lbl, const std::string& inst, const std::string& sujeito,
                                const std::string& slug);
    void _baixar_csv(const JsonSel& exp, QLabel* lbl_dl, const std::string& inst, const std::string& nome_part,
                     const std::string& slug);
    // Binds a left click on the download label to _baixar_csv with these arguments.
    void _armar_download(QLabel* lbl_dl, const JsonSel& exp, const std::string& inst, const std::string& nome_part,
                         const std::string& slug);
    static void _bind_rec(QWidget* widget, std::function<void()> callback, const std::vector<QWidget*>& exclude = {});
    void _selecionar(const JsonSel& exp, QFrame* card);
    void _iniciar();
    void _voltar();
    bool _analisador_liberado();
    void _abrir_analisador();
    void _poll_hover();
    void _on_scroll();

    std::optional<JsonSel> _experimento_selecionado;
    std::vector<Item> _botoes_itens;
    struct HoverCard {
        QPointer<QFrame> card;
        const char* repouso;
        const char* hover;
    };
    std::vector<HoverCard> _hover_cards;
    std::map<QFrame*, bool> _hover_active;
    std::map<QFrame*, std::pair<int, int>> _card_geo;
    QPointer<QFrame> _card_selecionado;
    bool _hist_desativado = false;
    std::optional<int> _last_x, _last_y;
};

}  // namespace veltramond::telas::selecao
