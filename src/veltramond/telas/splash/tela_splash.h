#pragma once
// The splash: brand header, version and rights lines, the maker's links,
// the language selector, the start-up progress (task, "n of total", bar,
// note) and the enter button. It stands in its own window above the main
// window while the start-up runs and leaves once the start-up is done and it
// has been visible for PISO_SPLASH_MS. It also hosts the full-screen failure
// frame and, later, the automatic update.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "arranque/arranque.h"
#include "telas/comum/utils.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::splash {

using arranque::ARRANQUE_TAREFAS;
inline constexpr int PISO_SPLASH_MS = 1200;

// Sizes derived from the splash's own size.
struct MedidasSplash {
    int font_marca, cell, gap, raio_cell, sh;
    double escala_texto;
    int s11, s12, s14;  // the scaled sizes
    int f_prog, barra_w, barra_h, nota_px, pad_barra;
    int btn_w, btn_h, btn_raio;
    int header_top, header_bottom, regua_h, pady_arranque;
};
MedidasSplash medidas_splash(int splash_w, int splash_h);

// Milliseconds still to wait before the splash may leave by itself.
long long atraso_saida(double t0, double agora_s);

// The maker's two links (caption, address): settings with built-in defaults.
struct Link {
    std::string texto;
    std::string url;
};
Link link_site();
Link link_social();

class TelaSplash : public QFrame {
    Q_OBJECT

public:
    TelaSplash(QWidget* pai, comum::AppTelas* app, bool mostrar_erro_fullscreen = false, int splash_w = 900,
               int splash_h = 630);
    ~TelaSplash() override;

    void pintar_arranque(int n, int total, const QString& nome, double fracao, const QString& nota = {});
    void arranque_concluido();
    void completar_depois_de_visivel();

    comum::AppTelas* app = nullptr;
    // An automatic update is under way (the splash must then stay).
    bool atualizando() const;
    // This splash is being replaced: it no longer goes on to the first
    // screen nor shows an update.
    void abandonar();

    // Tests: how the program ends once the update has started (default: the
    // main window's destroy).
    static std::function<void()> encerrar_fn;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend struct TelaSplashTeste;

    void _avancar();
    bool _avancou = false;
    bool _mostrar_erro_init = false;
    std::atomic<bool> _auto_em_andamento{false};
    // Read by the download thread between blocks.
    std::shared_ptr<std::atomic<bool>> _auto_cancelado = std::make_shared<std::atomic<bool>>(false);
    std::string _auto_versao;
    std::shared_ptr<std::atomic<int>> _auto_blocos = std::make_shared<std::atomic<int>>(0);
    int _auto_blocos_visto = 0;
    comum::utils::IdAfter _auto_wd = 0;
    comum::utils::IdAfter _auto_prazo = 0;
    QFrame* _frame_auto = nullptr;
    QProgressBar* _barra_auto = nullptr;
    QLabel* _lbl_auto = nullptr;
    QPushButton* _btn_auto_cancelar = nullptr;
    bool _arranque_pronto = false;
    double _t_criada = 0.0;
    double _escala_texto = 1.0;

    // Widgets.
    QLabel* _lbl_site = nullptr;
    QLabel* _lbl_ig = nullptr;
    QLabel* _lbl_update = nullptr;
    QFrame* _frame_arranque = nullptr;
    QLabel* _lbl_tarefa = nullptr;
    QLabel* _lbl_contagem = nullptr;
    QProgressBar* _barra_arranque = nullptr;
    QLabel* _lbl_nota = nullptr;
    QFrame* _frame_acao = nullptr;
    QPushButton* _btn_entrar = nullptr;
    QFrame* _frame_erro = nullptr;
    int _larg_nome = 0;

    // Full-screen failure frame.
    void _on_falha_fullscreen();
    QFrame* _criar_frame_erro();
    void _usar_modo_janela();
    void _tentar_novamente();

    // Update check result and the automatic update (telas/splash/splash_atualizacao.cpp).
    void _on_resultado_update(const nlohmann::ordered_json& info);
    bool _auto_update_permitido(const std::string& versao);
    void _mostrar_aviso_update(const std::string& versao);
    void _iniciar_auto_update(const nlohmann::ordered_json& info);
    void _pintar_progresso(const std::string& texto, std::optional<double> fracao);
    void _watchdog_auto_update();
    void _cancelar_auto_update(const std::string& motivo = {});
    void _cancelar_temporizadores();
    void _encerrar_ui_auto();
    void _auto_falhou(const std::string& erro);
    void _auto_instalar(const std::string& caminho);

    QProgressBar* _criar_barra(QWidget* pai, int largura, int altura);

    comum::utils::IdAfter _job = 0;
    MedidasSplash _m{};
};

}  // namespace veltramond::telas::splash
