#pragma once
// The 3×3 grid of a phase: which pictures the phase shows and in which cell,
// with the position mode. Cells are numbered 0 to 8 row by row from the top
// left. A preview-only instance follows the gallery's selection in the
// stimulus-selection overlay and takes no clicks.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>
#include <QPixmap>
#include <QPushButton>

#include "telas/comum/widgets_dropdown.h"

class QRadioButton;

namespace veltramond::telas::editor {

class EditorFases;

// A cell button; a right press calls `ao_direito`.
class _CelulaGrade : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    std::function<void()> ao_direito;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// A picture path as the grid keeps it: inside the managed picture folder
// (symbolic links and ".." resolved before the check; a relative path counts
// from that folder), spelled as that folder's path plus the resolved rest.
// None for a path that leads outside it.
std::optional<std::string> caminho_no_acervo(const std::string& caminho);

class MiniGrade3x3 : public QFrame {
    Q_OBJECT
public:
    using Slots = std::array<std::optional<std::string>, 9>;

    MiniGrade3x3(QWidget* parent, EditorFases* editor, const std::vector<std::string>& estimulos_salvos = {},
                 const std::optional<std::vector<std::optional<std::string>>>& posicoes_salvas = std::nullopt,
                 const std::string& modo_posicao = "Sorteada", int sh = 768, int sw = 1366, bool preview_only = false,
                 int cell_px = 0);

    // Read back into the phase record.
    std::vector<std::string> get_estimulos() const;
    std::vector<std::optional<std::string>> get_posicoes() const;
    std::string get_modo_posicao() const { return _modo->get(); }

    // A whole new selection in selection order, laid out from cell 0.
    void ao_confirmar(const std::vector<std::string>& selecao);
    // Preview instance: show a new selection without telling the phase form.
    void atualizar_preview(const std::vector<std::string>& estimulos);

    // State as drawn.
    const std::vector<std::string>& estimulos_atuais() const { return _estimulos; }
    const Slots& posicoes_atuais() const { return _posicoes; }
    std::optional<int> sel_fixa_atual() const { return _sel_fixa; }
    comum::utils::VarTexto* modo_var() const { return _modo; }
    const std::vector<_CelulaGrade*>& botoes_celula() const { return _btns_celula; }

signals:
    // The pictures or their cells changed (a confirmation, a right click, a swap).
    void selecao_mudou();
    // The position mode was changed by the user.
    void modo_mudou();

private:
    friend struct MiniGradeTeste;  // the phase widgets' tests

    // The overlay's confirmation in "Fixa" mode after a click on empty cell `pos`.
    void _ao_confirmar_fixa(const std::vector<std::string>& selecao, int pos);
    void _clicar(int n);
    void _limpar_celula(int n);
    void _trocar_celulas(int pos_a, int pos_b);
    void _atualizar_celulas(const std::optional<std::vector<int>>& somente = std::nullopt);
    static Slots _distribuir(const std::vector<std::string>& lista);
    int _cell_size() const;

    void _construir();
    QPixmap _get_thumb(const std::string& caminho, int sz);
    void _thumb_pronta(const std::string& caminho, int lado);
    void _notificar_fase();
    void _recompor_estimulos();

    EditorFases* _editor;
    bool _preview_only;
    int _sh;
    int _sw;
    int _cell_px;
    std::vector<std::string> _estimulos;
    Slots _posicoes{};
    comum::utils::VarTexto* _modo;
    std::vector<_CelulaGrade*> _btns_celula;
    std::vector<QRadioButton*> _radios;
    std::map<std::pair<std::string, std::pair<int, int>>, QPixmap> _thumb_refs;
    // Thumbnails being decoded by the workers (file, side); each is asked once.
    std::set<std::pair<std::string, int>> _thumbs_pendentes;
    std::optional<int> _sel_fixa;
};

// A picture fitted into a square of `lado` pixels (shrunk, never enlarged,
// proportions kept), centred on the editor's dark grey. Null when the file
// cannot be read as a picture.
QImage quadro_ajustado(const std::string& caminho, int lado);

}  // namespace veltramond::telas::editor
