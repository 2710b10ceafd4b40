#pragma once
// The experiment editor screen: name row, phase panel, the seven tabs, the
// footer, the error box, the loading and leaving covers, the confirmation
// balloon and the stimulus-selection overlay. The phase form, the stimulus
// grid, the phase list and the two galleries are widgets of their own; this
// screen wires them together and owns the list of phases being edited.
//
// Everything runs on the interface thread. Fields keep the names the rest of
// the editor module reads (`_dados_fases`, `frame_fase_atual`, `_sh`, ...).

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "telas/comum/estilo.h"
#include "telas/editor/fase_frame_editor.h"
#include "fases/gravacao.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QLineEdit;
class QTextEdit;
class QVBoxLayout;
class QWidget;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::comum::utils {
class VarTexto;
class CTkScrollRapido;
}  // namespace veltramond::telas::comum::utils

namespace veltramond::telas::galerias {
class GaleriaInstrucoes;
class GaleriaEstimulos;
}  // namespace veltramond::telas::galerias

namespace veltramond::telas::editor {

using json = nlohmann::ordered_json;
using galerias::GaleriaEstimulos;
using galerias::GaleriaInstrucoes;

class FaseFrame;
class _ListaFases;
class MiniGrade3x3;

class TelaEditor : public QFrame, public EditorFases {
    Q_OBJECT

public:
    // kwargs: {"experimento": record or null}.
    explicit TelaEditor(comum::AppTelas* app, const json& kwargs = json::object());
    ~TelaEditor() override;

    // Time-based schedules (validation compares display time with the time criterion).
    static const std::set<std::string>& ESQUEMAS_TEMPO();

    // The experiment being edited: its environment and the record it was
    // opened with (none, or {}, for a new experiment).
    comum::AppTelas* app = nullptr;
    std::string ambiente = "aula";
    std::optional<json> experimento;

    // The name row and the description tab's text.
    QLineEdit* entry_nome_exibido = nullptr;
    QLineEdit* entry_nome = nullptr;
    QPointer<QPlainTextEdit> entry_descricao;

    // ---- what the phase widgets ask of the screen ----------------------------
    MedidasEditor medidas() const override;
    int num_fases() const override;
    const json* fase_em(int idx) const override;
    FaseFrame* frame_fase_atual() const override;
    void rc_ao_mudar_esquema(const std::string& novo) override;

    // ---- stimulus-selection overlay -----------------------------------------
    void abrir_galeria_overlay(const std::vector<std::string>& estimulos_atuais,
                               std::function<void(const std::vector<std::string>&)> on_confirmar,
                               QWidget* origem = nullptr) override;

    // The conditioned-reinforcement tab's style sheet.
    static QString estilo_aba_rc();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend struct TelaEditorTeste;  // the editor's screen tests

    // ---- state ------------------------------------------------------------
    bool _somente_leitura = false;
    // The store a save goes through (tests put one that fails in its place).
    fases::Armazem _armazem = fases::armazem_padrao();

    int _sh = 768;
    int _sw = 1366;
    double _escala = 1.0;
    int _font_label = 14;
    int _font_ajuda = 11;
    int _font_botao = 14;
    int _btn_h = 40;
    int _entry_w = 400;

    json _dados_fases = json::array();
    int _fase_selecionada = 0;
    QPointer<FaseFrame> _form_fase;  // the open phase's form (read through frame_fase_atual())

    QPointer<GaleriaInstrucoes> _galeria_instrucoes;
    QPointer<GaleriaInstrucoes> _galeria_entre;
    QPointer<QFrame> _preview_entre;
    std::string _texto_entre_inicial;                // the open phase's stored text, for a gallery built later
    QPointer<comum::utils::VarTexto> _var_reg_freq;  // null until the Recording tab exists
    QPointer<QCheckBox> _var_reg_min;
    comum::utils::VarTexto* _var_tipo_entre = nullptr;  // lives as long as the screen

    // Conditioned-reinforcement tab of the open phase.
    std::optional<std::map<std::string, bool>> _rc_vars;
    std::vector<int> _rc_sons;
    std::optional<std::string> _rc_esquema;
    QPointer<QFrame> _rc_area_sons;
    QPointer<QLabel> _rc_lbl_estado;
    std::map<int, QPointer<QPushButton>> _rc_btns_sons;

    bool _box_erro_visivel = false;
    bool _saindo = false;

    // The open confirmation balloon; the close action's identity tells which one is current.
    QPointer<QFrame> _balao;
    std::shared_ptr<std::function<void()>> _balao_fechar;
    bool _balao_armado = false;

    QFrame* _pnl_esq = nullptr;
    _ListaFases* _lista_fases = nullptr;
    QFrame* _pnl_dir = nullptr;
    QTabWidget* _tabs = nullptr;
    QPushButton* _btn_cancelar = nullptr;
    QPushButton* _btn_pre_teste = nullptr;
    QPushButton* _btn_salvar = nullptr;
    QPushButton* _btn_salvar_ficar = nullptr;
    QPointer<QLabel> _lbl_salvo;
    unsigned long long _apagar_salvo_id = 0;  // 0: no clearing timer pending
    QTextEdit* _box_erro = nullptr;
    QPointer<QFrame> _overlay_carga;
    QPointer<QProgressBar> _barra_carga;
    QPointer<QLabel> _lbl_progresso_fases;
    QPointer<QFrame> _overlay_saida;
    QPointer<QFrame> _overlay_galeria;
    bool _bind_balao = false;

    // ---- the screen ---------------------------------------------------------
    void _construir_cobertura();
    void _construir_topo();
    void _construir_corpo();
    void _construir_rodape();
    void _ao_mudar_aba();
    void _mostrar_erro(const std::string& texto);
    // The page of the tab whose title is the translation of `chave`.
    QWidget* _aba(const char* chave) const;
    QString _titulo_aba_atual() const;

    // ---- loading ------------------------------------------------------------
    void _carregar_formulario();

    // ---- experiment-wide tabs -----------------------------------------------
    void _construir_aba_descricao(const json& exp);
    void _construir_aba_instrucao(const json& exp);
    void _construir_aba_registro(const json& exp);
    json _registro_atual() const;
    QWidget* _label_com_ajuda(QWidget* parent, const QString& label, const std::string& chave_ajuda);

    // ---- between-phases text tab --------------------------------------------
    // Not `completa`: the participant's preview and the text gallery are left
    // for _atualizar_preview_entre and _mostrar_galeria_entre.
    void _construir_aba_entre_fases(const json& dados_fase, bool completa = true);
    void _ao_mudar_tipo_entre(const std::string& valor);
    // Shows the text gallery for a type with text (building it the first time), hides it otherwise.
    void _mostrar_galeria_entre(const std::string& valor);
    void _atualizar_preview_entre(const std::string& valor);

    // ---- conditioned-reinforcement tab --------------------------------------
    // Without `com_sons` the aspect rows and the sound area are left for
    // _construir_linhas_rc and _construir_sons_rc, in that order.
    void _construir_aba_rc(const json& dados_fase, bool com_sons = true);
    void _construir_linhas_rc();
    void _construir_sons_rc();
    std::optional<json> _rc_atual() const;
    void _rc_linha(QWidget* parent, const std::string& chave, const QString& rotulo, const QString& desc, bool estado);
    void _rc_mostrar_area_sons();
    void _rc_alternar_som(int n);
    void _rc_usar_sons_anterior();
    void _rc_ouvir_escolhidos();
    void _rc_pintar_sons();
    void _rc_atualizar_estado();
    void _rc_tocar_se_aberto(int n);

    // ---- confirmation balloon ----------------------------------------------
    // `de_volta`: the control the balloon opens over, which gets the keyboard
    // back however it closes (the screen itself when none or gone). Left to
    // the focus chain, the closing would hand it to the window's next entry,
    // the experiment's name, its whole text selected for the next key.
    void _confirmar_em_balao(const std::string& mensagem, std::function<void()> ao_sim,
                             std::optional<std::pair<int, int>> faixa, std::function<void()> ao_fechar = {},
                             const std::string& cor_sim = comum::estilo::cor::marca, QWidget* de_volta = nullptr);
    void _fechar_balao();
    // `pos_global`: the press in screen coordinates.
    void _clique_fora_do_balao(const QPoint& pos_global);

    // ---- overview -----------------------------------------------------------
    void _atualizar_visao_geral();

    // ---- leaving ------------------------------------------------------------
    void _confirmar_cancelar();
    void _sair_com_overlay(const QString& mensagem, std::function<void()> callback);

    // ---- building in steps ----------------------------------------------------
    // Opening a phase (and loading the experiment) is split into parts of a
    // few milliseconds each, one per event-loop turn, under a cover; these
    // finish what is left at once, for whatever needs the complete form.
    void _concluir_fase();
    bool _fase_em_montagem() const { return !_etapas_fase.empty(); }
    // How long each part of the last opening took, in milliseconds.
    std::vector<double> _etapas_ms;
    QPointer<QFrame> _cobertura_fase;  // over the tabs while a phase is being built

    // ---- phases -------------------------------------------------------------
    void _atualizar_lista_lateral();
    void _mudar_para_fase(int novo_idx, bool forcar = false);
    void _salvar_fase_atual();
    void _adicionar_fase();
    void _remover_fase(int idx);
    void _remover_fase_confirmada(int idx);
    void _mover_fase(int idx, int direcao);
    json _coletar_todas_fases();
    static std::optional<int> _fase_de_onde_herda(int idx, const json& todas_fases);
    static std::optional<std::string> _validar_figura_alvo_fase(int num, const json& fase, const json& todas_fases);

    // ---- saving and pre-test ------------------------------------------------
    bool _gravar();
    // The experiment-wide texts the form shows: names, description, instructions, recording.
    fases::TextosExperimento _textos_do_experimento() const;
    void _salvar();
    void _salvar_e_ficar();
    void _mostrar_salvo();
    void _pre_teste();

    // The question window of _confirmar_cancelar while it is open.
    QPointer<QWidget> _dlg_sair;

    void _enfileirar_etapa(std::function<void()> etapa);
    void _agendar_etapa();
    void _garantir_galeria_entre();
    void _rodar_etapa();
    void _executar_etapa(std::function<void()>& etapa);
    void _fim_da_montagem();
    void _cobrir_abas();
    void _mostrar_cobertura_fase();
    void _ajustar_cobertura_fase();
    void _descobrir_fora_das_abas();
    void _descobrir_coluna_esquerda();

    std::deque<std::function<void()>> _etapas_fase;
    bool _etapa_agendada = false;
    bool _cobertura_so_direita = false;  // the phase cover left over the form's right column only
    QPointer<QVBoxLayout> _col_entre;    // the between-phases tab's column
    QPointer<QVBoxLayout> _rc_col;       // the conditioned-reinforcement tab's column

    QPoint _canto_tela() const;
    void _cobrir(QWidget* cobertura);
};

}  // namespace veltramond::telas::editor
