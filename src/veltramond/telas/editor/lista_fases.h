#pragma once
// The phase list of the editor's left panel, drawn on one canvas: one row
// per phase ("F03  FR"), the open phase highlighted, and the remove, down
// and up buttons of each row. It holds no rule about phases: it draws what
// the editor hands it and reports clicks and wheel scrolls back.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <nlohmann/json.hpp>

#include "telas/comum/widgets_canvas_lista.h"

namespace veltramond::telas::editor {

class _ListaFases : public comum::utils::CanvasListaBase {
    Q_OBJECT
public:
    _ListaFases(QWidget* master, int font_ajuda, std::function<void(int)> ao_selecionar,
                std::function<void(int, int)> ao_mover, std::function<void(int)> ao_remover,
                std::function<void()> ao_rolar = {});

    // The phases to draw (a JSON array of phase records, or a list of them)
    // and the open index; redraws at once.
    void repopular(const nlohmann::ordered_json& fases, int selecionada);
    void repopular(const std::vector<nlohmann::ordered_json>& fases, int selecionada);

    // Paints row idx burgundy while the delete balloon is open; none unmarks.
    void marcar(std::optional<int> idx);

    // Top and bottom of row idx in screen pixels (also when scrolled out of
    // view); none when the row is not drawn.
    std::optional<std::pair<int, int>> faixa_na_tela(int idx) const;

    // Width of the scroll bar, in pixels.
    void definir_largura_barra(int px);

    // Drawn state: each row's top and bottom in the canvas, the open row,
    // the marked row, and how many times the list was drawn.
    const std::vector<std::pair<int, int>>& linhas_desenhadas() const { return _linhas; }
    int sel_atual() const { return _sel; }
    std::optional<int> marcada_atual() const { return _marcada; }
    int desenhos() const { return _n_desenhos; }

protected:
    int _desenhar_conteudo(int w) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    // With the keyboard on the list, Up and Down open the phase above or
    // below the open one, as a click on its row does.
    void keyPressEvent(QKeyEvent* ev) override;

private:
    friend struct ListaFasesTeste;  // the phase widgets' tests

    // What a wheel turn over the canvas does; true when the list could
    // scroll (the event is then taken).
    bool _ao_roda(int delta);

    std::function<void(int)> _ao_selecionar;
    std::function<void(int, int)> _ao_mover_fase;
    std::function<void(int)> _ao_remover;
    std::function<void()> _ao_rolar;
    std::vector<std::string> _fases;  // the schedule code of each phase
    int _sel = 0;
    std::optional<int> _marcada;
    std::vector<std::pair<int, int>> _linhas;
    QFont _f_norm;
    QFont _f_bold;
    int _n_desenhos = 0;
};

}  // namespace veltramond::telas::editor
