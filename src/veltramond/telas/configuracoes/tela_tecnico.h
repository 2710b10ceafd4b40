#pragma once
// Settings screen: the machine's and the institution's settings as cards in
// three columns ("Sistema", "Acesso", "Dados") inside one scrolling area.
// It is an ordinary frame of the main window, not a dialog over another
// screen, so the dialogs its cards open never fight a parent's input grab.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "telas/comum/utils.h"

class QCheckBox;
class QFont;
class QFrame;
class QLabel;
class QPoint;
class QPushButton;
class QVBoxLayout;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::comum::utils {
class CTkScrollRapido;
}  // namespace veltramond::telas::comum::utils

namespace veltramond::telas::comum::estilo {
struct Botao;
}

namespace veltramond::telas::configuracoes {

// One version check's outcome as the card receives it.
struct ResultadoVerificacaoTela {
    std::optional<nlohmann::ordered_json> info;
    std::optional<std::string> erro;
};

// Sizes of the screen, from its height sh and width sw in pixels.
struct MedidasTecnico {
    int font_titulo, font_label, font_botao, font_small;
    int btn_h, btn_w, wrap, gap;
    int header_h, cell, cell_gap;
    int lado_scroll, margem_card;
};
MedidasTecnico medidas_tecnico(int sw, int sh);
// A button of the cards: their height, font and corner radius, `largura` wide.
comum::estilo::Botao botao_card(const MedidasTecnico& m, int largura, const char* cor, const char* hover,
                                bool negrito = false);

class TelaTecnico : public QFrame {
    Q_OBJECT
public:
    TelaTecnico(comum::AppTelas* app, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    ~TelaTecnico() override;

    // Tests: the folder chooser (parent, title, starting folder) -> chosen
    // folder, "" when cancelled; the pointer position in screen coordinates.
    static std::function<std::string(QWidget*, const QString&, const QString&)> escolher_pasta_fn;
    static std::function<QPoint()> ponteiro_fn;

    // Border colour of a card as last painted (tests and captures).
    static std::string cor_borda(const QFrame* card);

    // Tests: the confirmation dialog's answer (true = confirm) instead of the
    // dialog, and the start of a downloaded update (nullopt = started).
    static std::function<bool(const std::string& versao)> confirmar_update_fn;
    static std::function<std::optional<std::string>(const std::string& caminho)> instalar_fn;

    comum::AppTelas* app;

    QWidget* col_sistema = nullptr;
    QWidget* col_acesso = nullptr;
    QWidget* col_dados = nullptr;
    comum::utils::CTkScrollRapido* scroll = nullptr;
    QPushButton* btn_voltar = nullptr;

    // Window-mode card.
    QFrame* frame_modo = nullptr;
    QLabel* lbl_modo_atual = nullptr;
    QPushButton* btn_modo = nullptr;

    // Results-folder card.
    QFrame* frame_csv = nullptr;
    QLabel* lbl_csv = nullptr;
    QLabel* lbl_csv_travada = nullptr;
    QPushButton* btn_csv_alterar = nullptr;

    // Analysis-program release card.
    QFrame* frame_analisador = nullptr;

    // Update card.
    QFrame* frame_update = nullptr;
    QLabel* lbl_badge_upd = nullptr;
    QFrame* frame_status_upd = nullptr;
    QLabel* lbl_status_upd = nullptr;
    QWidget* row_upd = nullptr;
    QPushButton* btn_verificar_upd = nullptr;
    QPushButton* btn_novidades = nullptr;
    QFrame* frame_novidades = nullptr;
    QLabel* lbl_novidades = nullptr;

    // Data-governance cards.
    QFrame* frame_inst = nullptr;
    QLabel* lbl_inst_nome = nullptr;
    QFrame* frame_sec = nullptr;
    QFrame* frame_up = nullptr;
    QFrame* frame_email = nullptr;
    QFrame* frame_senhas = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // The tests' view of the screen's inner state.
    friend struct TelaTecnicoTeste;

    // Stops the screen's own pending timers before it is left.
    void _parar_jobs_tela();
    void _cripto_parar_vigia();

    // ---- card frame and hover -------------------------------------------
    QFrame* _card(QWidget* parent, const QString& titulo);
    int _fit_btn_w(int width_min, const std::vector<QString>& labels, const QFont* font = nullptr) const;
    void _poll_hover();
    void _voltar();

    // ---- window-mode card -------------------------------------------------
    std::string _ler_modo() const;
    void _salvar_modo(const std::string& m);
    void _atualizar_modo_ui();
    void _mudar_para_janela();
    void _mudar_para_fullscreen();

    // ---- results-folder card ----------------------------------------------
    void _ajuda_pasta_csv();
    void _alterar_pasta_csv();

    // ---- update card and download ------------------------------------------
    void _verificar_update_inline();
    void _atualizar_status_upd(const ResultadoVerificacaoTela& r);
    void _mostrar_novidades_se_disponiveis(const std::string& notas);
    void _toggle_novidades();
    void _confirmar_update();
    void _iniciar_download();
    void _download_concluido(const std::string& temp_path);
    void _executar_instalador(const std::string& temp_path);
    void _avisar_instalador_bloqueado(const std::string& caminho, const std::string& erro);
    void _download_erro(const std::string& erro);

    // ---- institution-wide switches ------------------------------------------
    using LerOnline = std::function<std::optional<bool>()>;
    using DefinirOnline = std::function<bool(bool)>;
    using ObterLog = std::function<std::vector<nlohmann::json>(int)>;
    // `so_campus`: the change lands on this campus only (a technician's), and
    // the confirmation says so.
    QLabel* _card_institucional(QFrame* frame, bool eh_resp, LerOnline ler_online, DefinirOnline definir_online,
                                ObterLog obter_log, const QString& texto_resp, const QString& texto_definido,
                                QCheckBox* sw, bool so_campus = false);
    bool _ler_upload_ativo() const;
    bool _ler_email_aluno_ativo() const;
    void _salvar_email_aluno_ativo(bool v);

    // ---- automatic update -----------------------------------------------------
    void _montar_update_auto_campi(QFrame* frame, bool eh_resp, int font_small, int wrap, bool eh_tec);

    // ---- profile passwords ------------------------------------------------------
    void _form_senha(const std::string& perfil_alvo, bool requer_senha_atual = true);

    // ---- analysis-program release card ------------------------------------
    bool _ler_analisador_liberado() const;
    void _salvar_analisador_liberado(bool v);
    void _toggle_analisador();

    std::string _origem;
    int _sh = 0;
    int _sw = 0;
    MedidasTecnico _m{};
    int _wrap = 0;

    std::string _url_download;
    std::string _versao_update;
    std::string _notas_versao;
    bool _download_em_andamento = false;
    QPointer<QPushButton> _btn_baixar_upd;

    // Pending timers that start work touching the screen's widgets; 0 = none.
    comum::utils::IdAfter _job_cripto = 0;
    comum::utils::IdAfter _job_campi = 0;

    // Hover state: cards in build order, which are lit, their first measured
    // size, and the pointer seen by the previous tick (none at first).
    std::vector<QPointer<QFrame>> _cards_hover;
    std::map<const QFrame*, bool> _hover_active;
    std::map<const QFrame*, std::pair<int, int>> _hover_geo;
    std::array<std::optional<int>, 2> _hover_last_ptr{};

    QLabel* _btn_ajuda_csv = nullptr;  // results-folder card's help mark
    QCheckBox* _sw_anal = nullptr;     // analysis-program release switch

    // Update card.
    bool _eh_resp = false;
    bool _eh_tec = false;
    std::string _VER_ATUAL;
    std::string _estado_upd;  // "aguardando", "verificando", "erro", "disponivel", "atual"

    // Automatic-update section.
    QCheckBox* _sw_ua = nullptr;
    QLabel* _lbl_ua_nota = nullptr;
    QLabel* _lbl_ua_alvo = nullptr;
    QWidget* _area_campi = nullptr;
    QLabel* _lbl_estado_campi = nullptr;
    std::shared_ptr<std::function<void()>> _buscar_campi;

    // Data-governance switches and the profile-password buttons.
    QCheckBox* _sw_anon = nullptr;
    QCheckBox* _sw_up = nullptr;
    QCheckBox* _sw_em = nullptr;
    std::vector<QPushButton*> _btns_senha;

    // ---- building -------------------------------------------------------------
    void _montar_cabecalho(QVBoxLayout* raiz);
    void _montar_colunas(QVBoxLayout* raiz);
    void _montar_card_modo();
    void _montar_card_pasta_csv();
    void _montar_card_analisador();
    void _montar_card_update();
    void _montar_update_auto();
    void _montar_card_instituicao();
    void _montar_card_senhas();
    void _montar_card_analytics();
    void _montar_card_sessao();
    void _montar_card_email();
    // The security card's place, last in "Dados"; the institution-key work fills it.
    void _montar_card_seguranca();
    void _aviso_sync();
    void _montar_rodape(QVBoxLayout* raiz);
    // An on/off switch sized by the screen height.
    QCheckBox* _switch(QWidget* pai, const QString& rotulo);
    void _pintar_borda(QFrame* card, bool acesa);
    // Adds `w` to the card's column of widgets, left-aligned, 14 px from the
    // sides, with `abaixo` px below.
    void _empacotar(QFrame* card, QWidget* w, int abaixo, bool esticar = false);
    // A text of a card, wrapped at the cards' width and stretched up to it (a
    // bare wrapping label would shrink to its shortest line), `abaixo` pixels
    // above the next piece.
    QLabel* _texto_card(QFrame* card, const QString& texto, int px, const char* cor, int abaixo, bool negrito = false);

    std::function<void()> _acao_modo;
    std::function<void()> _parar_hover;
};

}  // namespace veltramond::telas::configuracoes
