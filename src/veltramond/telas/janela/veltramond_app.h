#pragma once
// The one main window of Veltramond and its application object: every screen
// is a frame inside it, every dialog a top-level window above it. It owns the
// session dict that the screens hand each other, the screen size, the window
// mode and the name of the screen in view.
//
// Screens are built by `navegar` with the main window as parent and the
// keyword arguments as a JSON object ({"experimento": {...}}, {"origem": "perfil"}).
// Screens see the window only as telas::comum::AppTelas, which it implements;
// what is public here beyond that is for the start-up and for tests.

#include <atomic>
#include <functional>
#include <map>
#include <string>

#include <QPointer>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "telas/comum/app_telas.h"

class QVBoxLayout;

namespace veltramond::telas::splash {
class TelaSplash;
}

namespace veltramond::telas::janela {

class CaixasDaJanela;

class VeltramondApp final : public telas::comum::AppTelas {
    Q_OBJECT

public:
    // Builds the window in the saved mode, loads the language, starts the
    // start-up thread and shows the splash above itself. Returns once the
    // splash is on screen (or its short wait ran out).
    VeltramondApp();
    ~VeltramondApp() override;

    // Screen sizes and layout limits.
    static constexpr int _PAUSA_PINTURA_MS = 30;
    static constexpr int _RES_MIN_W = 1366;
    static constexpr int _RES_MIN_H = 768;

    // ---- what screens use (telas::comum::AppTelas) -------------------------

    // The window itself (and its tests) write the record directly.
    nlohmann::ordered_json& sessao();
    const nlohmann::ordered_json& sessao() const override;
    nlohmann::ordered_json& registro_sessao() override;

    int sw() const override;
    int sh() const override;
    std::pair<int, int> area_util() const override;
    // Screen size as the toolkit reports it, taken once at construction.
    int _sw = 0;
    int _sh = 0;

    // "tela_cheia" or "maximizado".
    std::string _modo_atual = "tela_cheia";
    std::string modo_atual() const override;
    void ativar_modo_maximizado() override;
    void ativar_modo_tela_cheia() override;

    // Swaps the screen in view. Names: perfil, login, experimentos, editor,
    // identificacao, selecao, instrucoes, execucao, encerramento, tecnico,
    // historico, mini. Throws std::out_of_range for any other name, before
    // anything changes. A screen whose constructor throws is recorded as a
    // crash and the profile screen is shown instead (a frameless window with
    // no screen would leave the user with no way out).
    void navegar(const std::string& nome_tela,
                 const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object()) override;

    std::string _tela_atual = "splash";  // "splash" until the first screen is built
    QPointer<QWidget> _frame_atual;      // the screen in view
    std::string tela_atual() const override;
    QWidget* frame_atual() const override;

    // Splash side (called by the splash screen and the language selector).
    void fechar_splash() override;
    Q_INVOKABLE void recarregar_idioma() override;
    bool recarregar_splash() override;
    double t_splash_visivel() const override;

    // Close confirmation (also the profile screen's quit button).
    void confirmar_fechar() override;
    // Ends the program: sends "app_fechado" once (only after "app_aberto")
    // and closes the window, which ends the event loop.
    Q_INVOKABLE void destroy() override;
    // Runs the event loop until the program ends. A close that came while
    // the constructor waited for the splash has already ended it, and the
    // toolkit ignores an exit asked for before its loop runs: then the loop
    // is not started, or a hidden window would keep the process alive.
    void rodar();
    // A termination signal: a session in progress ends as a window close
    // ends it (its file written or recovered), then the program ends.
    void encerrar_por_sinal(int sinal);

    // One-shot timer of the main window (interface thread).
    void after(int ms, std::function<void()> funcao) override;
    // Runs `funcao` on the interface thread; callable from any thread. The
    // call is dropped when the main window is gone.
    void postar(std::function<void()> funcao);
    // A program opened for the user (the analysis program, a browser, the
    // file manager) comes in front: the window steps back (minimized in full
    // screen, lowered when maximized) with the first, and comes back in its
    // mode when the last of those that report their end has ended.
    void ceder_frente(bool ceder) override;
    // Each screen binds its own Escape handler, replacing the previous one.
    void bind_escape(std::function<void()> funcao) override;

    // Update services of the start-up.
    void verificar_update(std::function<void(const nlohmann::ordered_json& info)> cb) override;
    nlohmann::ordered_json info_update() override;
    void freio_reconciliar() override;
    void sincronizar_experimentos(const std::string& grupo, const std::string& ambiente,
                                  const std::string& campus_id) override;
    void reiniciar_upload() override;
    void registrar_evento(const std::string& evento, const nlohmann::ordered_json& dados) override;

    // A close request during a session is handed to the session screen,
    // which offers Q_INVOKABLE void solicitar_encerramento(bool fechar_app).

    // ---- start-up (read by the splash and tests) -------------------------

    // Start-up progress: the worker writes n and _t_passo before it sets
    // _fundo_terminou (release); the interface thread reads after acquire.
    struct EstadoArranque {
        std::atomic<int> n{0};
        std::atomic<bool> pronto{false};
    };
    EstadoArranque _arranque;
    std::atomic<bool> _fundo_terminou{false};

    bool _sessao_encerrada = true;
    double _t_inicio = 0.0;

    splash::TelaSplash* _splash_viva() const;

    // Handler of errors raised inside interface callbacks (the application
    // object routes them here); never throws.
    void report_callback_exception(const std::string& tipo, const std::string& mensagem, const std::string& rastro);

    // First-run pieces, public so that their tests can drive them on their own.
    void _verificar_pasta_csv();
    // The notice of sessions waiting in the recovery folder, told at every
    // start until moved. Before anyone logs in it gives their count and the
    // folder only (the files bear the participants' names); after a staff
    // login, once per run, the names.
    void _verificar_recuperacao();
    bool _recuperacao_nomes_vistos = false;
    // What a session's ending could not tell because a termination signal
    // ended the program first (a results folder asked for that refused):
    // told at the next start, once. Names folders only.
    void _verificar_avisos_adiados();

    // Tests: runs before a screen is built (may throw to simulate a screen
    // whose constructor fails).
    static std::function<void(const std::string&)> _antes_de_construir_para_testes;
    // Tests: runs on the start-up worker once the second task is marked and
    // before its work (may block, to hold the progress still).
    static std::function<void()> _na_segunda_tarefa_para_testes;

protected:
    void closeEvent(QCloseEvent* ev) override;
    // A modal dialog of this window stays above it: when the window comes
    // forward (after a file chooser, another program), the dialog does too.
    bool event(QEvent* ev) override;
    // The window system's reports of the native window's state.
    bool eventFilter(QObject* o, QEvent* ev) override;

private:
    // Window mode switches behind ativar_modo_maximizado/ativar_modo_tela_cheia.
    void _ativar_modo_maximizado();
    void _ativar_modo_fullscreen();
    Q_INVOKABLE void _dlg_confirmar_fechar();

    std::atomic<double> _t_passo{0.0};
    double _t_splash_visivel = 0.0;  // 0 = not yet shown
    // A session has run under the participant's name now in the record.
    bool _nome_de_sessao_rodada = false;
    static long long _ms_desde_inicio();

    // Settings helpers (window mode and first-run work).
    nlohmann::ordered_json _ler_config() const;
    void _salvar_config_modo(const std::string& modo);
    void _salvar_config(const nlohmann::ordered_json& cfg);

    // First-run pieces.
    void _importar_exemplos_se_necessario();
    static std::string _pasta_csv_padrao();
    std::pair<int, int> _resolucao_fisica() const;
    void _verificar_resolucao();
    void _verificar_recuperacao_nomes();
    void _mostrar_recuperacao(bool com_nomes);
    void _precarregar_cripto();

    void _aplicar_modo_inicial();
    void _definir_icone();

    // Splash handling.
    void _mostrar_splash();
    bool _esperar_splash_na_tela(double limite_s = 0.5);
    void _completar_splash();
    void _splash_na_frente();
    void _vigiar_frente();
    void _prewarm_widgets();
    void _recuperar_foco();
    // Runs `abrir` in its turn in the notice queue; the dialog it shows is the
    // direct child named `nome`.
    void _avisar_na_vez(void (VeltramondApp::*abrir)(), const char* nome);
    void _mostrar_consent_analytics_perfil();

    // Start-up worker and progress.
    void _iniciar_arranque_em_fundo();
    // Waits (up to 10 s) until the start-up worker has finished its tasks.
    void _aguardar_fundo();
    void _marcar_tarefa(int n);
    void _arranque_fim(const std::string& detalhe = {});
    void _aguardar_arranque();
    void _arranque_passo(int n);
    void _pintar_arranque();
    void _arranque_concluir();
    void _montar_tela_inicial();
    std::string _abrir_tela_inicial();

    void _ao_fechar();
    QWidget* _construir_tela(const std::string& nome, const nlohmann::ordered_json& kwargs);
    void _destruir(QWidget* frame);

    // The session dict behind sessao().
    nlohmann::ordered_json _sessao;

    QPointer<QWidget> _splash_top;
    QPointer<splash::TelaSplash> _splash_tela;
    bool _vigia_frente = false;
    // The boxes of the window and the keys the desktop keeps (caixas_da_janela.h).
    CaixasDaJanela* _caixas = nullptr;
    // The window state of `_modo_atual`, and the window put in it.
    Qt::WindowState _estado_do_modo() const;
    void _entrar_no_modo();
    void _caber_na_area_de_trabalho();
    int _ajustes_restantes = 0;  // out of its mode: fits to the work area still allowed
    QRect _encaixe_pedido;       // the last fit asked of the window system
    // The mode's state the program has asked for and the window system has
    // not yet reported (none once it has).
    Qt::WindowStates _modo_a_caminho;
    bool _vigia_estado = false;
    void _pedir_encaixe();
    // A maximized window larger than the work area is given the work area.
    void _maximizada_na_area_de_trabalho();
    // How many programs opened for the user are running (the window steps
    // back for the first and comes back in its mode after the last).
    int _cedendo = 0;
    bool _arranque_fechou = false;
    bool _tem_arranque_pintado = false;
    std::pair<int, bool> _arranque_pintado{0, false};
    bool _destruindo = false;
    QVBoxLayout* _layout = nullptr;
    std::function<void()> _escape;
};

}  // namespace veltramond::telas::janela
