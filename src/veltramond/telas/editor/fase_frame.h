#pragma once
// The form of one phase in the editor's phase tab: schedule and its
// parameter fields, the two criteria, display and blank times, the target
// figure, and the 3×3 stimulus grid. Built from a phase record, read back
// into a new one by `coletar`; the record it was given is never changed.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>
#include <QPixmap>
#include <nlohmann/json.hpp>

#include "telas/editor/fase_frame_editor.h"
#include "telas/editor/fase_frame_widgets.h"
#include "telas/editor/mini_grade.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace veltramond::telas::editor {

using json = nlohmann::ordered_json;

// Reader of the "EXT" inactivity field: empty while "no end by inactivity" is ticked.
struct _ExtInativGetter {
    MenuOpcoes* opt;
    QCheckBox* var;
    std::string get() const;
};

class FaseFrame : public QFrame {
    Q_OBJECT
public:
    // `imediata` builds the whole form in the constructor; `por_etapas`
    // builds only its frame, and each montar_etapa() call adds the next
    // part, so that the editor can spread the work over event-loop turns.
    enum class Montagem { imediata, por_etapas };

    // `indice` is the 1-based phase number; `dados` the record to show (an
    // empty object for a phase that has none).
    FaseFrame(QWidget* parent, int indice, json dados, EditorFases* editor, Montagem montagem = Montagem::imediata);

    // How many parts a form is built in.
    static constexpr std::size_t N_ETAPAS = 7;
    // Builds the next part of a form built in steps; false once it is complete.
    bool montar_etapa();
    // Builds whatever is still missing, at once.
    void concluir_montagem();
    bool montada() const;

    // A new phase record from what the form shows (the end-of-phase values
    // come from the record it was opened with; the editor completes them).
    // A form still being built is completed first: its parts not yet built
    // would otherwise read as defaults instead of the phase's values.
    json coletar();

    // The target-figure menus follow the pictures the grid now holds.
    void atualizar_opcoes_figura_alvo();

    // The 1-based phase number.
    int indice_fase() const { return _indice; }
    // The right column (the stimulus grid's panel), once built.
    QWidget* coluna_direita() const { return _col_dir; }

    // Widgets other parts of the editor and tests use.
    VarTexto* var_esquema = nullptr;
    MenuOpcoes* opt_esquema = nullptr;
    QLineEdit* entry_criterio_ref = nullptr;
    QCheckBox* var_sem_crit_ref = nullptr;
    QLineEdit* entry_criterio_tmp = nullptr;
    QLineEdit* entry_n_min = nullptr;
    QLineEdit* entry_n_seg = nullptr;
    QLineEdit* entry_x_min = nullptr;
    QLineEdit* entry_x_seg = nullptr;
    QPushButton* btn_copiar_anterior = nullptr;  // phases 2 and later
    MiniGrade3x3* mini_grade = nullptr;
    VarTexto* var_figura_alvo = nullptr;
    comum::utils::DropdownI18n* opt_figura_alvo = nullptr;
    VarTexto* var_figura_fixa = nullptr;

signals:
    // Anything the user changed in the form (typing, a menu, a box, the grid).
    void alterado();

private:
    friend struct FaseFrameTeste;  // the phase widgets' tests

    // Bold label with a " ? " button that shows and hides its help text.
    void _label_com_ajuda(QWidget* parent, const QString& label, const std::string& chave_ajuda);
    void _copiar_estimulos_fase_anterior();
    void _toggle_crit_ref();

    // Schedule parameter fields.
    void _renderizar_params(const std::string& esquema);
    // Its steps: a text field (alone, or as a cell of a larger layout), a
    // variable schedule's fields, a menu of 1..n, and the LAG and EXT forms.
    struct CampoParam;
    struct ParamVariavel;
    struct AreaParams;
    std::pair<QWidget*, QLineEdit*> _param_celula(const AreaParams& a, QWidget* pai, const CampoParam& c);
    void _param_entrada(const AreaParams& a, const CampoParam& c);
    void _param_variavel(const AreaParams& a, const ParamVariavel& p);
    std::pair<QWidget*, MenuOpcoes*> _param_menu(const AreaParams& a, const char* label, const std::string& chave,
                                                 int n, const std::string& inicial);
    void _param_lag(const AreaParams& a);
    void _param_ext(const AreaParams& a);
    void _ao_mudar_esquema(const std::string& esquema);
    void _gerar_e_preencher(const std::string& chave_media, const std::string& chave_amplitude, int default_media,
                            QLineEdit* entry_lista);

    // Target figure.
    void _ao_mudar_figura_alvo(const std::string& valor);
    void _atualizar_thumb_fixa(const std::string& nome,
                               const std::optional<std::vector<std::string>>& estimulos_ref = std::nullopt);

    QWidget* _frame_params = nullptr;
    QWidget* _col_ref = nullptr;
    QWidget* _col_tmp = nullptr;
    QWidget* _sec_figura_alvo = nullptr;
    MenuOpcoes* _opt_figura_fixa = nullptr;
    QLabel* _lbl_thumb_fixa = nullptr;
    std::optional<QPixmap> _thumb_fixa_ref;
    int _ts = 78;

    // Parameter key -> reader of the field, in the order drawn.
    std::vector<std::pair<std::string, std::function<std::string()>>> _params_widgets;
    // The fields registered in _params_widgets, by key (entries only).
    std::vector<std::pair<std::string, QLineEdit*>> _params_entradas;
    MenuOpcoes* _opt_param_menu = nullptr;  // "LAG" / "EXT" menu, when shown
    QCheckBox* _chk_sem_inatividade = nullptr;

    void _construir_moldura();
    void _etapa_esquema();
    void _etapa_params();
    void _etapa_criterios();
    void _etapa_tempos();
    void _etapa_estimulos();
    void _etapa_alvo();
    void _construir_menu_figura_alvo(QWidget* col_esq);
    void _construir_figura_fixa();
    void _etapa_figura_fixa();
    void _ajustar_largura_figura_fixa();
    std::vector<std::string> _opcoes_figura_fixa() const;
    QLineEdit* _registrar_entrada(const std::string& chave, QLineEdit* e);

    EditorFases* _editor;
    json _dados;
    int _indice;
    int _font_label;
    int _font_ajuda;
    int _entry_w;
    int _sh;
    int _sw;
    QHBoxLayout* _lay_crit = nullptr;
    QWidget* _row_alvo = nullptr;  // the target section's row of menus
    QWidget* _col_esq = nullptr;   // left column: schedule, criteria, times, target
    QVBoxLayout* _ve = nullptr;
    QWidget* _col_dir = nullptr;  // right column: the stimulus grid
    QVBoxLayout* _vd = nullptr;
    std::size_t _etapa = 0;         // parts built so far
    std::string _esquema_mostrado;  // the schedule whose fields are drawn
};

}  // namespace veltramond::telas::editor
