// The main window's start-up: the worker behind the splash, the progress it
// paints, the first screen with the run's background services, and the
// splash window itself (shown, kept in front, closed, rebuilt).
#include <chrono>
#include <limits>
#include <thread>

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "base/json_entrada.h"
#include "base/_base.h"
#include "instituicao/chave_k1.h"
#include "analytics/coletor.h"
#include "dados/upload_sessao.h"
#include "analytics/enviador.h"
#include "analytics/institucional.h"
#include "arranque/arranque.h"
#include "arranque/arranque_medidas.h"
#include "telas/janela/arranque_servicos.h"
#include "analytics/crash.h"
#include "base/config_store.h"
#include "base/log_arquivo.h"
#include "telas/comum/fila_avisos.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/perfil/tela_perfil.h"
#include "telas/splash/tela_splash.h"
#include "telas/comum/utils.h"
#include "telas/janela/veltramond_app.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::janela {

namespace {

// The splash's own window, a window of the main window (which the window
// manager keeps it above) with no title bar: closing it (Alt+F4) ends the
// program without a question.
class JanelaSplash : public QWidget {
public:
    JanelaSplash(VeltramondApp* app) : QWidget(app, tipo() | Qt::FramelessWindowHint), app_(app) {}

    // On X11 a window is the main window's own (WM_TRANSIENT_FOR) only as a
    // dialog: a plain window with the keyboard took it from the full-screen
    // window, which the window manager then stacked under its panel for the
    // whole splash. (Elsewhere the parent is named either way.)
    static Qt::WindowType tipo()
    {
        return QGuiApplication::platformName() == QLatin1String("xcb") ? Qt::Dialog : Qt::Window;
    }

protected:
    void closeEvent(QCloseEvent* ev) override
    {
        // A spontaneous close comes from the window system (the user or the window manager). It is
        // ignored here so that the widget does not close on its own, and the whole program is
        // ended through the main window instead. A close() called from code is not spontaneous and
        // takes the ordinary path below.
        if (ev->spontaneous()) {
            ev->ignore();
            app_->destroy();
            return;
        }
        QWidget::closeEvent(ev);
    }

private:
    // Not owned: the main window is also this window's Qt parent.
    VeltramondApp* app_;
};

}  // namespace

// ---- worker ----------------------------------------------------------------

void VeltramondApp::_iniciar_arranque_em_fundo()
{
    // Runs on the calling thread, before the worker exists. A throw is swallowed, so start-up goes
    // on to the tasks either way.
    try {
        servicos::carregar_componentes();
    } catch (...) {
    }
    // Cleared before the thread starts. Done afterwards, it could overwrite the true of a worker
    // that finished quickly, and _aguardar_arranque would poll forever.
    _fundo_terminou.store(false, std::memory_order_release);
    analytics::crash::iniciar_thread("arranque", [this] {
        // The tasks reach the window only through these callbacks. The two progress ones,
        // _marcar_tarefa and _arranque_fim, touch the atomics and the log but no widget, which
        // matters because Qt widgets belong to the GUI thread.
        arranque::Passos p;
        p.marcar_tarefa = [this](int n) { _marcar_tarefa(n); };
        p.migrar = [] { servicos::preparar_migracao(); };
        p.limpar_temporarios = [] { servicos::limpar_temporarios(); };
        p.importar_exemplos = [this] { _importar_exemplos_se_necessario(); };
        p.provisionar = [] {
            if (_na_segunda_tarefa_para_testes) _na_segunda_tarefa_para_testes();
            servicos::aplicar_silencioso();
        };
        p.fim_tarefa = [this](const std::string& d) { _arranque_fim(d); };
        p.registrar_crash = [] { analytics::crash::registrar_excecao_atual(); };
        // The release store pairs with the acquire load in _aguardar_arranque: once the GUI thread
        // reads true, it also sees what the worker wrote before this point.
        p.terminou = [this] { _fundo_terminou.store(true, std::memory_order_release); };
        arranque::executar_tarefas(p);
    });
}

// Only stamps the start time and the task number. Nothing is painted from here; the 40 ms poll in
// _aguardar_arranque picks up the new number on the GUI thread.
void VeltramondApp::_marcar_tarefa(int n)
{
    _t_passo.store(arranque::agora());
    _arranque.n.store(n);
}

// Logs how long the current task took, counted from the stamp that _marcar_tarefa or
// _arranque_passo left in _t_passo, so one of them must have run first for this task.
void VeltramondApp::_arranque_fim(const std::string& detalhe)
{
    const int n = _arranque.n.load();
    const int total = static_cast<int>(arranque::ARRANQUE_TAREFAS.size());
    // Task numbers start at 1 and the array at 0: n = 1 reads index 0. With n = 0 (no task marked
    // yet) or n above total, the name logged is "?" and the array is not read.
    const std::string nome =
        n >= 1 && n <= total ? arranque::nome_curto(arranque::ARRANQUE_TAREFAS[static_cast<size_t>(n - 1)]) : "?";
    base::_log_arquivo("INFO", arranque::linha_tarefa(n, total, nome,
                                                      arranque::ms_entre(_t_passo.load(), arranque::agora()), detalhe));
}

// Waits for the worker without blocking: each turn paints the progress and re-arms a 40 ms timer,
// so the event loop keeps running and the splash stays responsive.
void VeltramondApp::_aguardar_arranque()
{
    _pintar_arranque();
    if (!_fundo_terminou.load(std::memory_order_acquire)) {
        after(40, [this] { _aguardar_arranque(); });
        return;
    }
    // The last step belongs to the GUI thread: building the first screen. The pause before it lets
    // the event loop paint the new step, since the build then holds this thread.
    _arranque_passo(3);
    after(_PAUSA_PINTURA_MS, [this] { _montar_tela_inicial(); });
}

// The GUI thread's counterpart of _marcar_tarefa: it may paint at once instead of leaving that to
// the poll.
void VeltramondApp::_arranque_passo(int n)
{
    _arranque.n.store(n);
    _t_passo.store(arranque::agora());
    _pintar_arranque();
    try {
        // Draw the task name now: the build that follows holds this thread.
        if (_splash_top) _splash_top->repaint();
    } catch (...) {
    }
}

// Null before the first splash, and again once fechar_splash has run, so callers check the result
// before using it.
splash::TelaSplash* VeltramondApp::_splash_viva() const { return _splash_tela.data(); }

void VeltramondApp::_pintar_arranque()
{
    splash::TelaSplash* splash = _splash_viva();
    // Leaves before the state is recorded, so a state that no splash showed is not taken for
    // painted.
    if (splash == nullptr) return;
    const std::pair<int, bool> estado{_arranque.n.load(), _arranque.pronto.load()};
    // The poll comes here every 40 ms; an unchanged task number and ready flag cost no repaint.
    // _mostrar_splash clears _tem_arranque_pintado, so a newly built splash is painted even when
    // the state is the same as before.
    if (_tem_arranque_pintado && estado == _arranque_pintado) return;
    _arranque_pintado = estado;
    _tem_arranque_pintado = true;
    const arranque::Pintura p = arranque::pintura_de(estado.first, estado.second);
    splash->pintar_arranque(p.n, p.total, base::i18n::tq(p.chave), p.fracao, QString());
}

void VeltramondApp::_arranque_concluir()
{
    // Set before painting, which reads it. It also outlives the splash: one built later finds it
    // in _mostrar_splash and is told that start-up is over.
    _arranque.pronto.store(true);
    _pintar_arranque();
    if (splash::TelaSplash* s = _splash_viva()) s->arranque_concluido();
}

// ---- first screen ------------------------------------------------------

void VeltramondApp::_montar_tela_inicial()
{
    // Stays "falhou" in the log line when _abrir_tela_inicial throws, because the assignment then
    // never takes place.
    std::string detalhe = "falhou";
    try {
        detalhe = _abrir_tela_inicial();
    } catch (...) {
        // After a failure the step is still closed and the splash still told that start-up ended,
        // so it is not left showing a task in progress. The exception is recorded inside the
        // catch, the only place where it is still the current one.
        _arranque_fim(detalhe);
        _arranque_concluir();
        analytics::crash::registrar_excecao_atual();
        return;
    }
    _arranque_fim(detalhe);
    _arranque_concluir();
}

std::string VeltramondApp::_abrir_tela_inicial()
{
    // Read first: the group, campus and fingerprint handed to the background services below come
    // from it.
    _sessao["vinculo"] = arranque::ler_vinculo(base::PASTA_LOCAL() / "vinculo.json");
    _t_inicio = arranque::agora();
    _sessao_encerrada = false;
    // Usage figures are optional: a failure in recording or in the settings must not keep the
    // first screen from opening.
    try {
        analytics::coletor::registrar("app_aberto", {{"resolucao", std::to_string(_sw) + "x" + std::to_string(_sh)},
                                                     {"idioma", base::i18n::idioma_atual()}});
        const auto atual = base::config_store::obter("sessoes_total", 0);
        // Held below the top of the range, so that one more never overflows.
        namespace je = base::json_entrada;
        // A missing entry gives 0 and stores 1; a stored 41 becomes 42. A value at or above the
        // top of the range is held at max - 1, so the sum is max and the counter stays there on
        // later runs.
        const long long n =
            je::inteiro(atual, {.fora = je::ForaDaFaixa::saturar, .maximo = std::numeric_limits<long long>::max() - 1})
                .value_or(0);
        base::config_store::atualizar({{"sessoes_total", n + 1}});
    } catch (...) {
    }

    navegar("perfil");
    _prewarm_widgets();
    analytics::enviador::tentar_envio();

    const auto& vinculo = _sessao["vinculo"];
    const std::string fingerprint = arranque::texto_de(vinculo, "fingerprint");
    const std::string grupo = arranque::grupo_de(vinculo);
    const std::string campus_nome = arranque::texto_de(vinculo, "campus_nome");
    const std::string campus_id = arranque::texto_de(vinculo, "campus_id");
    // Without a group neither the presence thread nor the silent key set-up is started.
    if (!grupo.empty()) {
        // Asked before the set-up thread below starts, so the presence record carries the state
        // from before that set-up. Both threads capture copies of the strings and do not read
        // _sessao.
        const bool k1_ok = servicos::k1_disponivel();
        analytics::crash::iniciar_thread("presenca", [grupo, campus_nome, campus_id, k1_ok] {
            servicos::registrar_ativa(grupo, campus_nome, campus_id, k1_ok);
        });
        analytics::crash::iniciar_thread("k1-silencioso",
                                         [grupo, fingerprint] { servicos::setup_k1_silencioso(grupo, fingerprint); });
    }
    // Start-up questions wait their turn behind any other notice.
    after(1500, [this] { _avisar_na_vez(&VeltramondApp::_verificar_pasta_csv, "dlg_pasta_csv"); });
    // The delays, not the order of these lines, decide who queues first: resolution at 700 ms,
    // recovery at 1000, postponed notices at 1100, the CSV folder at 1500.
    after(700, [this] { _avisar_na_vez(&VeltramondApp::_verificar_resolucao, "dlg_resolucao"); });
    after(1000, [this] { _avisar_na_vez(&VeltramondApp::_verificar_recuperacao, "dlg_recuperacao"); });
    after(1100, [this] { _avisar_na_vez(&VeltramondApp::_verificar_avisos_adiados, "dlg_aviso_adiado"); });
    after(400, [this] { _precarregar_cripto(); });
    servicos::iniciar_filas(this, 60000);

    // Each call has its own try, so one service that throws does not keep the following ones from
    // starting.
    for (auto* f : {&servicos::sincronizar_sessao_async, &analytics::institucional::sincronizar_async,
                    &servicos::sincronizar_email_async, &servicos::sincronizar_update_auto_async}) {
        try {
            f();
        } catch (...) {
        }
    }
    // Becomes the detail of the step's log line in _montar_tela_inicial.
    return "perfil";
}

// ---- splash ------------------------------------------------------------

void VeltramondApp::_mostrar_splash()
{
    const auto g = arranque::geometria_splash(_sw, _sh);
    auto* top = new JanelaSplash(this);
    top->setObjectName(QStringLiteral("janela_splash"));
    top->setWindowTitle(QString());
    top->setFixedSize(g.w, g.h);
    top->move(g.x, g.y);
    top->setStyleSheet(folha("background:@creme;"));
    auto* v = new QVBoxLayout(top);
    v->setContentsMargins(0, 0, 0, 0);
    auto* tela = new splash::TelaSplash(top, this, false, g.w, g.h);
    v->addWidget(tela);
    // Both pointers are set before _pintar_arranque below, which finds the splash through them and
    // would otherwise paint nothing.
    _splash_top = top;
    _splash_tela = tela;
    setWindowOpacity(1.0);
    // Keeps the time of the first splash only; one rebuilt for a language change does not move it.
    if (_t_splash_visivel <= 0) _t_splash_visivel = arranque::agora();
    _tem_arranque_pintado = false;
    _pintar_arranque();
    // For a splash rebuilt after start-up ended: _arranque_concluir has already run and will not
    // tell this one.
    if (_arranque.pronto.load()) tela->arranque_concluido();
    top->show();
    // The flag keeps a single watch running. A rebuild finds it set and the running watch simply
    // goes on with the new window.
    if (!_vigia_frente) {
        _vigia_frente = true;
        after(100, [this] { _vigiar_frente(); });
    }
}

// Returns true once the splash is really on screen, false when limite_s seconds pass or something
// throws. It runs the event loop from inside, so timers and input handlers may run before it
// returns.
bool VeltramondApp::_esperar_splash_na_tela(double limite_s)
{
    try {
        const double prazo = arranque::agora() + limite_s;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Read again on every turn, since the events just handled may have closed or replaced
            // the splash.
            QWidget* top = _splash_top.data();
            // Visible only means that show() was called; exposed means that the window system is
            // actually presenting the window.
            if (top && top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed()) {
                _splash_na_frente();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                return true;
            }
            // Tested after the exposure check, so even a limit of 0 gets one attempt.
            if (arranque::agora() >= prazo) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } catch (...) {
        return false;
    }
}

void VeltramondApp::_completar_splash()
{
    splash::TelaSplash* s = _splash_viva();
    if (s == nullptr) return;
    const double t = arranque::agora();
    // Called once the window is up, so that this work does not delay its appearance; the log line
    // gives the time it took on this thread.
    s->completar_depois_de_visivel();
    base::_log_arquivo("INFO", "[ARRANQUE] icones da splash: " +
                                   std::to_string(arranque::ms_entre(t, arranque::agora())) + " ms");
}

void VeltramondApp::_splash_na_frente()
{
    try {
        QWidget* top = _splash_top.data();
        if (top == nullptr || !top->isVisible()) return;
        // A dialog above the splash stays where it is: the stacking order
        // cannot be asked of every window system, so the splash is raised
        // only while no other window of the program is open.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Any other visible top-level widget stops the raise, including an open menu or
            // tooltip, not just dialogs.
            if (w != this && w != top && w->isVisible() && w->isWindow()) return;
        }
        top->raise();
    } catch (...) {
    }
}

void VeltramondApp::_vigiar_frente()
{
    // The watch ends by itself when the splash is gone, and clearing the flag lets a later
    // _mostrar_splash start another. recarregar_splash swaps the windows within one call, so the
    // watch does not see the gap.
    if (_splash_viva() == nullptr) {
        _vigia_frente = false;
        return;
    }
    _splash_na_frente();
    after(100, [this] { _vigiar_frente(); });
}

// Builds a throwaway card with the kinds of widget the screens use, so that the first-use cost of
// fonts and style sheets is paid here. A failure only loses that gain.
void VeltramondApp::_prewarm_widgets()
{
    try {
        QFrame* card = telas::comum::estilo::quadro(this, cor::fundo_cartao, 20, 2, cor::perfil_aluno);
        // Hidden from the start: it is a child of the main window and must not flash on it.
        card->hide();
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(32, 32, 32, 32);
        v->addWidget(telas::comum::estilo::rotulo(card, QString(), 36, cor::texto_forte));
        QFrame* selo = telas::comum::estilo::quadro(card, cor::perfil_aluno, 20);
        auto* vs = new QVBoxLayout(selo);
        vs->addWidget(telas::comum::estilo::rotulo(selo, QStringLiteral("  x  "), 13, cor::texto_sobre_cor, true));
        v->addWidget(selo);
        v->addWidget(telas::comum::estilo::rotulo(card, QStringLiteral("x"), 18, cor::texto_forte, true));
        QFrame* caixa = telas::comum::estilo::quadro(card, cor::fundo_elevado, 10, 1, cor::borda);
        auto* vc = new QVBoxLayout(caixa);
        auto* entrada = new QLineEdit(caixa);
        entrada->setEchoMode(QLineEdit::Password);
        entrada->setFixedSize(280, 44);
        vc->addWidget(entrada);
        v->addWidget(caixa);
        telas::comum::estilo::Botao b;
        b.largura = 180;
        b.altura = 44;
        v->addWidget(telas::comum::estilo::botao(card, QStringLiteral("x"), b));
        // Sizing and polishing make Qt work out the layout and style without showing the card.
        // Deleting it then takes all its children along.
        card->adjustSize();
        card->ensurePolished();
        delete card;
    } catch (...) {
    }
}

void VeltramondApp::fechar_splash()
{
    if (_splash_top) {
        // Pending timers go first, so that none fires for a window being torn down. It is hidden
        // at once but deleted later, from the event loop, as the call may come from one of its own
        // handlers.
        comum::utils::cancelar_afters_pendentes(_splash_top);
        _splash_top->hide();
        _splash_top->deleteLater();
        _splash_top = nullptr;
    }
    // From here _splash_viva gives null: the front watch stops at its next turn and progress
    // painting does nothing.
    _splash_tela = nullptr;
    if (!_arranque_fechou) {
        _arranque_fechou = true;
        base::_log_arquivo("INFO", "[ARRANQUE] splash fechada: " + std::to_string(_ms_desde_inicio()) +
                                       " ms desde o inicio do processo");
    }
    after(80, [this] { _recuperar_foco(); });
    // The usage-data question is asked only on the profile screen, only if not shown before, and
    // not when the institutional channel is available. If that last check throws, the question is
    // asked.
    if (_tela_atual != "perfil") return;
    if (analytics::coletor::consent_mostrado()) return;
    try {
        if (analytics::institucional::disponivel()) return;
    } catch (...) {
    }
    after(250, [this] { _mostrar_consent_analytics_perfil(); });
}

// Queues a start-up check behind the other notices. The opener returns nothing, so its box is
// looked up by object name among the direct children of the window: `nome` must match the name the
// opener gives it, or the queue is told that no box opened.
void VeltramondApp::_avisar_na_vez(void (VeltramondApp::*abrir)(), const char* nome)
{
    QPointer<VeltramondApp> eu(this);
    const QString objeto = QString::fromLatin1(nome);
    comum::fila_avisos::enfileirar(this, [eu, abrir, objeto]() -> QWidget* {
        // The turn may come much later, when the window could already be gone.
        if (!eu) return nullptr;
        (eu.data()->*abrir)();
        // The start-up questions show themselves a moment after they are built.
        for (auto* d : eu->findChildren<QWidget*>(objeto, Qt::FindDirectChildrenOnly))
            if (d->isVisible() || comum::fila_avisos::vai_aparecer(d)) return d;
        return nullptr;
    });
}

void VeltramondApp::_recuperar_foco()
{
    try {
        raise();
        // A question or chooser opened meanwhile (the close confirmation asked
        // while the splash was up, a folder chooser) stays above the window and
        // keeps the keyboard: activated now, the window would cover it.
        if (comum::utils::dialogos_acima(this) != nullptr) {
            base::_log_arquivo("INFO", "[ARRANQUE] foco: a pergunta aberta fica acima da janela");
            return;
        }
        activateWindow();
        // A field that already has the keyboard (a prompt opened, a field the
        // user clicked before this step came) keeps it: the window takes it
        // only when nothing inside holds it.
        QWidget* com_foco = focusWidget();
        if (com_foco == nullptr || com_foco == this) setFocus(Qt::ActiveWindowFocusReason);
        base::_log_arquivo("INFO", "[ARRANQUE] foco: de volta na janela");
    } catch (...) {
    }
}

void VeltramondApp::_mostrar_consent_analytics_perfil()
{
    if (_tela_atual != "perfil" || !_frame_atual) return;
    QPointer<VeltramondApp> eu(this);
    comum::fila_avisos::enfileirar(this, [eu]() -> QWidget* {
        // Checked again although the caller's side did so when queueing: by the time the turn
        // comes, the user may have moved to another screen.
        if (!eu || eu->_tela_atual != "perfil" || !eu->_frame_atual) return nullptr;
        auto* perfil = qobject_cast<perfil::TelaPerfil*>(eu->_frame_atual.data());
        if (perfil == nullptr) return nullptr;
        return perfil->mostrar_consent_analytics();
    });
}

void VeltramondApp::recarregar_idioma()
{
    recarregar_splash();
    // Navigating to the current screen again builds it in the new language. While the splash is
    // current there is no screen behind it to rebuild, and the line above has dealt with it.
    if (_tela_atual != "splash") navegar(_tela_atual);
}

// Replaces the splash with a new one; false when there is none or when the old one is in the
// middle of an update, which must not be cut off.
bool VeltramondApp::recarregar_splash()
{
    splash::TelaSplash* velha = _splash_viva();
    if (velha == nullptr || velha->atualizando()) return false;
    velha->abandonar();
    try {
        if (_splash_top) {
            comum::utils::cancelar_afters_pendentes(_splash_top);
            _splash_top->hide();
            _splash_top->deleteLater();
        }
    } catch (...) {
    }
    // Outside the try, so that even if the teardown throws, the old splash is no longer reachable
    // when the new one is built.
    _splash_top = nullptr;
    _splash_tela = nullptr;
    _mostrar_splash();
    // The new window gets a moment to appear before its icons are completed.
    after(50, [this] { _completar_splash(); });
    return true;
}

}  // namespace veltramond::telas::janela

namespace veltramond::telas::janela {

void VeltramondApp::verificar_update(std::function<void(const nlohmann::ordered_json& info)> cb)
{
    servicos::verificar_update_async(std::move(cb));
}

nlohmann::ordered_json VeltramondApp::info_update() { return servicos::obter_info_update(); }

void VeltramondApp::freio_reconciliar() { servicos::freio_reconciliar(); }

void VeltramondApp::sincronizar_experimentos(const std::string& grupo, const std::string& ambiente,
                                             const std::string& campus_id)
{
    servicos::sincronizar_em_background(grupo, ambiente, campus_id);
}

// Failures are swallowed: the caller carries on whether or not the upload could be restarted.
void VeltramondApp::reiniciar_upload()
{
    try {
        dados::upload_sessao::reiniciar();
    } catch (...) {
    }
}

// Recording is best effort: a throw from the collector ends here, so screens can report events
// without a try of their own.
void VeltramondApp::registrar_evento(const std::string& evento, const nlohmann::ordered_json& dados)
{
    try {
        analytics::coletor::registrar(evento, dados);
    } catch (...) {
    }
}

}  // namespace veltramond::telas::janela
