#pragma once
// The session screen: the title, the points bar with the conditioned-reinforcer
// square, the 3x3 grid of figures, the pre-test panels, the volume control and
// the text between phases. The session engine (MotorSessao) decides; this
// frame shows and forwards clicks.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "telas/comum/estilo.h"
#include "telas/execucao/fim_sessao.h"
#include "sessao/esquemas.h"
#include "sessao/motor.h"
#include "sessao/pre_carga.h"

class QLabel;
class QPushButton;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::execucao {

class TelaExecucao : public QFrame, public sessao::Vista {
    Q_OBJECT

public:
    // The main window's navigation to "execucao"; `fim` is what follows the session.
    TelaExecucao(comum::AppTelas* app, const nlohmann::ordered_json& kwargs, std::shared_ptr<FimSessao> fim);
    // The same set-up over any main window, clock, services and ending (tests,
    // scripted runs). Without an ending the session's end only stops it.
    explicit TelaExecucao(comum::AppTelas& app, std::unique_ptr<sessao::Tempo> tempo = nullptr,
                          std::unique_ptr<sessao::ServicosSessao> servicos = nullptr,
                          std::shared_ptr<FimSessao> fim = nullptr);
    ~TelaExecucao() override;

    // Tests: the clock of sessions opened through the main window's navigation
    // (a whole road walked in simulated time). Empty: the real clock.
    static std::function<std::unique_ptr<sessao::Tempo>()> _tempo_da_navegacao;

    sessao::MotorSessao& motor() { return *motor_; }
    sessao::Tempo& tempo() { return *tempo_; }
    const sessao::Tamanhos& tamanhos() const { return tam_; }
    // Every picture of the session is answered (shown or given up): the
    // session starts only then, and not before its 300 ms.
    bool figuras_prontas() const { return _lotes_pendentes == 0; }
    bool comecou() const { return _comecou; }
    const sessao::PreCarga& pre_carga() const { return _pre_carga; }

    // The session as its ending reads it, at this moment.
    SessaoEncerrada sessao_encerrada();

    // The window's close button and a termination signal (the session's ending completes them).
    Q_INVOKABLE void solicitar_encerramento(bool fechar_app = true);
    Q_INVOKABLE void encerrar_por_sinal();

    // Widgets that tests and screenshots look at.
    QLabel* lbl_pontos = nullptr;
    QFrame* frame_grade = nullptr;
    QLabel* lbl_progresso = nullptr;
    QLabel* lbl_status = nullptr;

    // Vista
    void exibir_celulas(const std::vector<std::optional<std::string>>& pos,
                        const std::set<std::string>& com_imagem) override;
    void ocultar_celulas() override;
    void ponto(long long pontos, std::optional<int> idx_flash, std::optional<int> idx_mais1, bool automatico) override;
    void piscar_figura(int idx) override;
    void rc_atualizar(long long passos) override;
    void progresso(const std::string& texto) override;
    void status_drl(const std::string& texto, const std::string& cor) override;
    void estado_grade(bool visivel) override;
    void ciclo_exibido() override;
    void atualizar_monitor() override;
    void painel_esquerdo(int n) override;
    void mini_alvo(const std::string& caminho) override;
    void mostrar_entre_fases(const std::string& texto, const std::string& tipo, int proxima) override;
    void encerrar_experimento() override;
    std::string texto(const std::string& chave, const nlohmann::ordered_json& campos) override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;

private:
    friend struct TelaExecucaoTeste;  // the tests' view of the screen's parts

    static constexpr int _MAIS1_MAX_SIMULTANEOS = 5;
    static constexpr const char* _RC_OFF = comum::estilo::cor::texto_sobre_claro;
    static constexpr const char* _RC_ON = comum::estilo::cor::creme;
    static constexpr const char* _RC_CENTRO = comum::estilo::cor::vinho;

    // Session inputs, read by the session's ending.
    bool _pre_teste = false;
    std::string _pre_teste_origem = "experimentos";
    nlohmann::ordered_json _exp;
    std::string _nome_part, _ambiente;
    bool _com_som = false, _com_espiral = false;
    // Session start: UTC for its duration, local time for the file and the sound rows.
    QDateTime _inicio_sessao, _inicio;

    // Escape (the session's ending completes it).
    void _esc_encerrar();

    std::vector<QPushButton*> _btns;
    QFrame* _rc_widget = nullptr;
    std::map<int, QFrame*> _rc_cells;
    std::map<int, std::string> _rc_cor_cel;
    QFrame* _vol_frame = nullptr;
    QPushButton* _btn_vol_menos = nullptr;
    QPushButton* _btn_vol_mais = nullptr;
    std::vector<QFrame*> _vol_barras;
    QFrame* _overlay = nullptr;
    QPlainTextEdit* _caixa_resposta = nullptr;
    QPushButton* _btn_continuar = nullptr;
    QLabel* _lbl_contador = nullptr;
    QFrame* _painel_esq = nullptr;
    QFrame* _painel_dir = nullptr;
    std::map<std::string, QLabel*> _mon;
    std::map<std::string, std::string> _mon_cache;
    QLabel* _lbl_mini = nullptr;
    std::pair<int, int> _tam_mini{60, 60};
    QLabel* _lbl_preparando = nullptr;  // while the start waits for the pictures
    std::vector<QLabel*> _mon_grade_cells, _mon_grade_cliques;
    struct CardFase {
        QFrame* card;
        QLabel* lbl_ind;
        QLabel* lbl_num;
        QLabel* lbl_det;
    };
    std::vector<CardFase> _cards_fase;
    QScrollArea* _scroll_esq = nullptr;
    struct ItemMais1 {
        QPointer<QLabel> lbl;
        bool ativo = false;
    };
    std::vector<ItemMais1> _mais1_pool;

    // Volume steps.
    void _baixar_volume();
    void _subir_volume();
    void _atualizar_volume_ui();
    bool _dentro_do_volume(QWidget* w) const;
    void _atualizar_estado_resposta();
    void _continuar_entre_fases();

    void _configurar(std::unique_ptr<sessao::Tempo> tempo, std::unique_ptr<sessao::ServicosSessao> servicos);
    void _construir_ui();
    void _construir_reforco_condicionado(QFrame* parent);
    void _rc_alinhar();
    void _rc_pintar(long long passos);
    void _construir_volume();
    void _construir_painel_esquerdo();
    void _construir_painel_direito();
    // The live monitor's steps, over its sizes and its column.
    struct MontagemMonitor;
    void _monitor_coluna(MontagemMonitor& m);
    void _monitor_larguras(MontagemMonitor& m);
    void _monitor_separador(const MontagemMonitor& m, QVBoxLayout* lay, QWidget* pai);
    void _monitor_linha(const MontagemMonitor& m, QVBoxLayout* lay, QWidget* pai, const char* chave_rotulo,
                        const std::string& chave, std::string_view cor_valor,
                        std::string_view cor_rotulo = comum::estilo::cor::texto_titulo_painel);
    void _monitor_fase(MontagemMonitor& m);
    void _monitor_alvo(MontagemMonitor& m);
    void _monitor_progresso(MontagemMonitor& m);
    void _monitor_cliques(MontagemMonitor& m);
    void _monitor_grade(MontagemMonitor& m, const QString& titulo, int lado, bool cliques,
                        std::vector<QLabel*>& destino);
    void _scroll_para_fase(int idx);
    void _atualizar_grade_mini();
    void _mon_set(const std::string& chave, const std::string& texto);
    void _piscar(int idx);
    void _restaurar_btn(int idx);
    void _animar_pontos(int passo);
    void _mostrar_mais1(int idx);
    void _animar_mais1(std::size_t item, double x, double y, int passo);
    void _posicionar_absolutos();
    void _caber_grade();
    bool _carregar_figura(const std::string& nome, const std::string& caminho, int w, int h);
    // The session's pictures asked for on the pre-loader's worker; the start waits for them.
    void _preparar_figuras();
    void _comecar_se_pronto();
    // A cell's sheet: its resting colours, or the green of a point's flash.
    void _pintar_celula(int idx, bool verde);
    void depois(int ms, std::function<void()> f);
    void apos_prazos(std::function<void()> f);

    comum::AppTelas* app_;
    std::shared_ptr<FimSessao> fim_;
    std::unique_ptr<sessao::Tempo> tempo_;
    std::unique_ptr<sessao::ServicosSessao> servicos_;
    std::unique_ptr<sessao::MotorSessao> motor_;
    sessao::Tamanhos tam_;
    int _fig_h_grade = 0;         // the cells' picture height as laid out in the window
    sessao::PreCarga _pre_carga;  // the session's pictures, decoded ahead
    int _lotes_pendentes = 0;     // pre-loader batches not yet answered
    bool _inicio_devido = false;  // the 300 ms before the start are over
    bool _comecou = false;
    std::map<std::string, QPixmap> _pixmaps;  // the current phase's pictures (`_figuras`)
    std::map<int, QString> _cor_celula;       // the sheet each cell has, so that only a change is set
    long long _trocas_grade = 0;              // the grid's shows and hides so far
    std::mt19937_64 _rng_mais1;
    QVBoxLayout* _layout = nullptr;
    QFrame* _barra_pontos = nullptr;
    bool _rc_alinhado = false;
    int _rc_cx = 0;
    // The last press seen, to tell its travel up to the parents from a new press.
    unsigned long _ultimo_instante = 0;
    QPointF _ultimo_ponto;
    Qt::MouseButton _ultimo_botao = Qt::NoButton;
    QPointer<QObject> _ultimo_receptor;
    // Input events' instants on the session's clock, and that of the release
    // that the cell's click comes from (taken by that click).
    sessao::InstanteDaEntrada _instantes_entrada;
    std::optional<std::int64_t> _instante_soltura;
    QFont* _fonte_valor_alvo = nullptr;
    int _larg_valor_painel = 0;
    QFrame* _frame_alvo_mon = nullptr;
    QFrame* _sep_alvo_mon = nullptr;
    QFrame* _frame_lag_mon = nullptr;
    QFrame* _frame_reforcos_mon = nullptr;
    bool _mini_pendente = false;                 // the monitor's small grid, refreshed after the engine's step
    std::optional<QString> _progresso_pendente;  // the schedule's progress text, likewise
    std::string _texto_entre, _tipo_entre;
    int _proxima_entre = 0;
};

// Text cut at its end with "…" so that it fits `largura` pixels in `fonte`.
QString _truncar_fim(const QString& texto, const QFont& fonte, int largura);
// A label's text colour through its palette: cheaper than a style sheet in
// the effects' 25-40 ms steps, and set only when it changes.
void cor_texto(QLabel* l, const QColor& c);

}  // namespace veltramond::telas::execucao
