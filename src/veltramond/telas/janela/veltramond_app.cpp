#include "telas/janela/veltramond_app.h"

#include "telas/janela/caixas_da_janela.h"

#include <set>
#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include "base/_base.h"
#include "analytics/coletor.h"
#include "arranque/arranque.h"
#include "arranque/arranque_medidas.h"
#include "analytics/crash.h"
#include "base/config_store.h"
#include "base/log_arquivo.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/perfil/tela_perfil.h"
#include "dados/csv_recuperacao.h"
#include "telas/encerramento/encerrar.h"
#include "telas/encerramento/sessao_retida.h"
#include "telas/janela/sinais_termino.h"
#include "telas/perfil/tela_placeholder.h"
#include "telas/splash/tela_splash.h"
#include "telas/encerramento/tela_encerramento.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/editor/tela_editor.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/identificacao/tela_identificacao.h"
#include "telas/historico/tela_historico.h"
#include "telas/mini/tela_mini.h"
#include "telas/login/tela_login.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "telas/execucao/tela_instrucoes.h"
#include "telas/selecao/tela_selecao.h"
#include "telas/comum/foco_de_volta.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/minimizar.h"
#include "telas/comum/pergunta.h"
#include "telas/comum/sobrepostos.h"
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::janela {

namespace {

// Origin of the "ms desde o inicio do processo" figures: taken while the
// program is loaded, before main runs.
const double g_T0 = arranque::agora();

const std::set<std::string>& registro()
{
    static const std::set<std::string> nomes = {
        "perfil",     "login",    "experimentos", "editor",  "identificacao", "selecao",
        "instrucoes", "execucao", "encerramento", "tecnico", "historico",     "mini",
    };
    return nomes;
}

}  // namespace

long long VeltramondApp::_ms_desde_inicio() { return arranque::ms_entre(g_T0, arranque::agora()); }

VeltramondApp::VeltramondApp() : telas::comum::AppTelas(nullptr)
{
    setObjectName(QStringLiteral("VeltramondApp"));
    // Dark and black; invisible until the splash stands above it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, cor::fundo_arranque);
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowOpacity(0.0);

    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        _sw = tela->geometry().width();
        _sh = tela->geometry().height();
    }
    _modo_atual = "tela_cheia";
    _aplicar_modo_inicial();
    setWindowTitle(QString::fromUtf8("Veltramond™"));

    base::i18n::carregar();
    // Logged once the splash is up: each log line rewrites and syncs the
    // file, which on a machine busy writing can hold the first window back.
    const std::string idioma = base::i18n::idioma_atual();

    _sessao = nlohmann::ordered_json::object();
    _sessao["perfil"] = nullptr;
    _sessao["ambiente"] = nullptr;
    _sessao["nome_ficticio"] = nullptr;
    _sessao["experimento"] = nullptr;
    _sessao["vinculo"] = nlohmann::ordered_json::object();

    _layout = new QVBoxLayout(this);
    // The window's size is the window system's (the screen, or the screen
    // less its panels): a screen built for a larger one must not grow the
    // window past it, which would also take it out of its state.
    _layout->setSizeConstraint(QLayout::SetNoConstraint);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    comum::utils::popups_levam_escape();
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    // What is open over the screen closes first, one layer a press.
    connect(esc, &QShortcut::activated, this, [this] { comum::sobrepostos::escape(this, _escape); });

    _frame_atual = nullptr;
    _tela_atual = "splash";
    _arranque.n = 0;
    _arranque.pronto = false;
    _tem_arranque_pintado = false;
    _t_passo = arranque::agora();
    _t_splash_visivel = 0.0;
    _sessao_encerrada = true;

    _iniciar_arranque_em_fundo();

    show();
    _mostrar_splash();
    const double t = arranque::agora();
    const bool visto = _esperar_splash_na_tela();
    base::_log_arquivo(visto ? "INFO" : "AVISO", "[ARRANQUE] splash visivel: " + std::to_string(_ms_desde_inicio()) +
                                                     " ms desde o inicio do processo (" +
                                                     std::to_string(arranque::ms_entre(t, arranque::agora())) +
                                                     " ms esperando a janela" + (visto ? "" : ", SEM CONFIRMAR") + ")");
    base::_log_arquivo("INFO", "[IDIOMA] idioma atual: " + idioma);
    // Closed while the splash was awaited: nothing more is to come.
    if (_destruindo) return;
    // Decoding the icon's four sizes (and loading the picture plugin that
    // reads them) would hold the first window back; the icon reaches the
    // windows already open when it is set.
    after(0, [this] { _definir_icone(); });
    after(50, [this] { _completar_splash(); });
    after(40, [this] { _aguardar_arranque(); });
}

VeltramondApp::~VeltramondApp()
{
    // The start-up worker writes into this object; in the program the
    // process ends without running this, but a test may destroy the window.
    _aguardar_fundo();
}

std::pair<int, int> VeltramondApp::area_util() const
{
    return telas::comum::utils::dims_uteis(const_cast<VeltramondApp*>(this));
}

void VeltramondApp::_aguardar_fundo()
{
    for (int i = 0; i < 2000 && !_fundo_terminou.load(std::memory_order_acquire); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// ---- window modes ------------------------------------------------------

void VeltramondApp::_aplicar_modo_inicial()
{
    _modo_atual = "tela_cheia";
    const auto cfg = _ler_config();
    std::string modo = "tela_cheia";
    if (cfg.is_object()) {
        const auto it = cfg.find("modo_janela");
        if (it != cfg.end() && it->is_string()) modo = it->get<std::string>();
    }
    if (!_caixas) {
        _caixas = new CaixasDaJanela(this);
        comum::foco_de_volta::instalar(this);
    }
    // Both modes are states the window system keeps (full screen covers the
    // panels and loses its decoration there), asked for before the first
    // show, so that the window's first frame is already in its mode.
    setWindowFlags(Qt::Window);
    _modo_atual = modo == "tela_cheia" ? "tela_cheia" : "maximizado";
    // The size the mode will have, until the window system gives the real one
    // (a size set later would take the window out of its state).
    if (QScreen* tela = QGuiApplication::primaryScreen())
        setGeometry(_modo_atual == "tela_cheia" ? tela->geometry() : tela->availableGeometry());
    setWindowState(_estado_do_modo());
}

Qt::WindowState VeltramondApp::_estado_do_modo() const
{
    return _modo_atual == "tela_cheia" ? Qt::WindowFullScreen : Qt::WindowMaximized;
}

void VeltramondApp::_entrar_no_modo()
{
    // The window stays mapped: the window system changes its state and size
    // in place and the screens' layouts follow the size it reports. (Hidden,
    // re-created and shown again, the window came back at the size it had
    // before the switch while the window manager drew it at the new one.)
    const bool minimizada = windowState().testFlag(Qt::WindowMinimized);
    setWindowState(_estado_do_modo() | (minimizada && _cedendo > 0 ? Qt::WindowMinimized : Qt::WindowNoState));
    if (isVisible() && !windowState().testFlag(Qt::WindowMinimized)) {
        raise();
        activateWindow();
    }
}

nlohmann::ordered_json VeltramondApp::_ler_config() const { return base::config_store::ler(); }

void VeltramondApp::_salvar_config_modo(const std::string& modo)
{
    base::config_store::atualizar({{"modo_janela", modo}});
}

void VeltramondApp::_salvar_config(const nlohmann::ordered_json& cfg) { base::config_store::atualizar(cfg); }

void VeltramondApp::_ativar_modo_maximizado()
{
    _modo_atual = "maximizado";
    _salvar_config_modo("maximizado");
    _entrar_no_modo();
}

void VeltramondApp::_ativar_modo_fullscreen()
{
    _modo_atual = "tela_cheia";
    _salvar_config_modo("tela_cheia");
    _entrar_no_modo();
}

nlohmann::ordered_json& VeltramondApp::sessao() { return _sessao; }
const nlohmann::ordered_json& VeltramondApp::sessao() const { return _sessao; }
nlohmann::ordered_json& VeltramondApp::registro_sessao() { return _sessao; }
int VeltramondApp::sw() const { return _sw; }
int VeltramondApp::sh() const { return _sh; }
std::string VeltramondApp::modo_atual() const { return _modo_atual; }
void VeltramondApp::ativar_modo_maximizado() { _ativar_modo_maximizado(); }
void VeltramondApp::ativar_modo_tela_cheia() { _ativar_modo_fullscreen(); }
std::string VeltramondApp::tela_atual() const { return _tela_atual; }
QWidget* VeltramondApp::frame_atual() const { return _frame_atual; }
double VeltramondApp::t_splash_visivel() const { return _t_splash_visivel; }
void VeltramondApp::confirmar_fechar() { _dlg_confirmar_fechar(); }

void VeltramondApp::ceder_frente(bool ceder)
{
    if (ceder) {
        // In full screen the window would stay in front of the other program
        // while it keeps the keyboard; minimized, it is one click away on the
        // panel, and comes back full screen. Where it cannot come back from
        // minimized by itself (Wayland) it leaves full screen instead: a
        // compositor may keep a full-screen window above every new one.
        if (++_cedendo == 1 && isVisible()) {
            if (_modo_atual != "tela_cheia")
                lower();
            else if (comum::utils::sai_da_frente_minimizando(comum::utils::plataforma()))
                comum::minimizar::minimizar(this);
            else
                setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
        }
        return;
    }
    if (_cedendo == 0 || --_cedendo > 0) return;  // another program opened for the user is still running
    if (!isVisible()) return;
    setWindowState(_estado_do_modo());
    raise();
    activateWindow();
}

void VeltramondApp::_definir_icone()
{
    const auto pasta = base::PASTA_APP();
    std::error_code ec;
    const auto ico = pasta / "icone-windows.ico";
    const auto png = pasta / "icone-32x32.png";
    // The application icon applies to every window of the process,
    // dialogs and the splash included.
    if (std::filesystem::is_regular_file(ico, ec)) {
        const QIcon icone(QString::fromStdString(ico.string()));
        if (!icone.isNull()) {
            QApplication::setWindowIcon(icone);
            setWindowIcon(icone);
            return;
        }
    }
    if (std::filesystem::is_regular_file(png, ec)) {
        const QIcon icone(QString::fromStdString(png.string()));
        QApplication::setWindowIcon(icone);
        setWindowIcon(icone);
    }
}

// ---- timers and hand-back ----------------------------------------------

void VeltramondApp::after(int ms, std::function<void()> funcao) { comum::utils::after(this, ms, std::move(funcao)); }

void VeltramondApp::postar(std::function<void()> funcao)
{
    QPointer<VeltramondApp> eu(this);
    QMetaObject::invokeMethod(
        this,
        [eu, funcao = std::move(funcao)] {
            if (eu) funcao();
        },
        Qt::QueuedConnection);
}

bool VeltramondApp::event(QEvent* ev)
{
    const bool r = QWidget::event(ev);
    // Brought to the front (a file chooser or another program closing gives
    // it the focus back), the window puts its own open dialogs above it again.
    if (ev->type() == QEvent::WindowActivate) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != this && modal->isVisible()) {
            QPointer<VeltramondApp> eu(this);
            QMetaObject::invokeMethod(
                this,
                [eu] {
                    if (eu) comum::utils::dialogos_acima(eu);
                },
                Qt::QueuedConnection);
        }
    }
    // The state the program asks for: its mode (or minimized in it). The
    // window system's answers are read on the native window (eventFilter),
    // which sees each of them; the widget is told only of those that differ
    // from what it was asked.
    if (ev->type() == QEvent::WindowStateChange && !ev->spontaneous()) {
        _modo_a_caminho = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if (QWindow* w = windowHandle(); w != nullptr && !_vigia_estado) {
            w->installEventFilter(this);
            _vigia_estado = true;
        }
    }
    if (_ajustes_restantes > 0 && (ev->type() == QEvent::Move || ev->type() == QEvent::Resize)) _pedir_encaixe();
    return r;
}

bool VeltramondApp::eventFilter(QObject* o, QEvent* ev)
{
    // Taken out of its mode by the window manager (a double click on the
    // title bar of the maximized window), the window comes back at the size
    // it had before its first state: the whole screen, with its title bar
    // above the top. It is fitted to the work area as the manager's frame
    // and size arrive, which may be a moment after the state. Only then: a
    // state the program asked for passes through no state at all on the way
    // on X11, where the toolkit takes the old state off before it puts the
    // new one on, and a window fitted there was laid out for the work area
    // once the manager had it full screen or maximized again.
    if (o == windowHandle() && ev->type() == QEvent::WindowStateChange && ev->spontaneous()) {
        constexpr Qt::WindowStates modos = Qt::WindowMaximized | Qt::WindowFullScreen;
        const Qt::WindowStates real = windowHandle()->windowStates();
        if ((real & _modo_a_caminho) == _modo_a_caminho) _modo_a_caminho = {};
        const bool fora_do_modo = !(real & (modos | Qt::WindowMinimized)) && !_modo_a_caminho;
        _ajustes_restantes = fora_do_modo ? 3 : 0;
        _encaixe_pedido = QRect();
        if (fora_do_modo) {
            _pedir_encaixe();
            // The manager's frame may come after the last move or resize
            // (nothing tells the widget of a frame alone): looked at again
            // a moment later, a busy machine's moment included.
            for (const int ms : {250, 1000, 3000})
                comum::utils::after(this, ms, [this] { _caber_na_area_de_trabalho(); });
        }
        // Maximized with the size left to the window (mutter's first
        // maximized configure on Wayland is 0x0: "choose your own"), the
        // window kept the size it had in full screen, its frame past the
        // screen's edges: a maximized window takes the work area. Only on
        // Wayland: on X11 the window manager sizes a maximized window, and a
        // size asked for while its size is on the way took it out of the state.
        if ((real & Qt::WindowMaximized) && !(real & Qt::WindowFullScreen) &&
            QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            QPointer<VeltramondApp> eu(this);
            QMetaObject::invokeMethod(
                this,
                [eu] {
                    if (eu) eu->_maximizada_na_area_de_trabalho();
                },
                Qt::QueuedConnection);
        }
    }
    return telas::comum::AppTelas::eventFilter(o, ev);
}

void VeltramondApp::_maximizada_na_area_de_trabalho()
{
    QWindow* w = windowHandle();
    const QScreen* tela = screen();
    if (w == nullptr || tela == nullptr || !(w->windowStates() & Qt::WindowMaximized) ||
        (w->windowStates() & (Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect area = tela->availableGeometry();
    const QRect quadro = w->frameGeometry();
    if (quadro.width() <= area.width() && quadro.height() <= area.height()) return;
    // Its content less the frame the window system or the toolkit draws
    // round it; the screen in view follows the size given.
    w->resize(area.size().shrunkBy(w->frameMargins()));
}

void VeltramondApp::_pedir_encaixe()
{
    QPointer<VeltramondApp> eu(this);
    QMetaObject::invokeMethod(
        this,
        [eu] {
            if (eu) eu->_caber_na_area_de_trabalho();
        },
        Qt::QueuedConnection);
}

void VeltramondApp::_caber_na_area_de_trabalho()
{
    constexpr Qt::WindowStates fora = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    if (_ajustes_restantes <= 0 || _modo_a_caminho || !isVisible() || windowHandle() == nullptr ||
        (windowState() & fora) || (windowHandle()->windowStates() & fora))
        return;
    const QScreen* tela = screen();
    if (tela == nullptr) return;
    const QRect area = tela->availableGeometry();
    const QRect moldura = frameGeometry();
    // Only what no person can do by hand: a title bar above the work area,
    // or a window larger than it. A window moved partly aside stays there.
    if (moldura.top() >= area.top() && moldura.width() <= area.width() && moldura.height() <= area.height()) return;
    const QRect dentro = geometry();
    const QMargins borda(dentro.left() - moldura.left(), dentro.top() - moldura.top(), moldura.right() - dentro.right(),
                         moldura.bottom() - dentro.bottom());
    // A size asked for and not yet given: its own move and resize come, and
    // the frame is looked at then. Asking again meanwhile would count the
    // same fit again, from a frame the manager had not yet drawn, until the
    // last fit allowed was one made for no frame at all.
    if (_encaixe_pedido.isValid() && geometry() != _encaixe_pedido) return;
    --_ajustes_restantes;  // a manager that keeps putting it back is not fought for ever
    // Asked of the window system: the screen in view follows the size it
    // gives, as at every other change (a size set on the widget would lay
    // the screen out for it whatever the window became).
    _encaixe_pedido = area.marginsRemoved(borda);
    windowHandle()->setGeometry(_encaixe_pedido);
}

void VeltramondApp::bind_escape(std::function<void()> funcao) { _escape = std::move(funcao); }

// ---- navigation --------------------------------------------------------

std::function<void(const std::string&)> VeltramondApp::_antes_de_construir_para_testes;
std::function<void()> VeltramondApp::_na_segunda_tarefa_para_testes;

QWidget* VeltramondApp::_construir_tela(const std::string& nome, const nlohmann::ordered_json& kwargs)
{
    if (_antes_de_construir_para_testes) _antes_de_construir_para_testes(nome);
    if (nome == "perfil") return new perfil::TelaPerfil(this, kwargs);
    if (nome == "instrucoes") return new execucao::TelaInstrucoes(this, kwargs);
    if (nome == "execucao")
        return new execucao::TelaExecucao(
            this, kwargs, std::make_shared<encerramento::FimDeSessao>(*this, encerramento::costuras_da_navegacao()));
    if (nome == "encerramento") return new encerramento::TelaEncerramento(this, kwargs);
    if (nome == "identificacao") return new identificacao::TelaIdentificacao(this, kwargs);
    if (nome == "selecao") return new selecao::TelaSelecao(this, kwargs);
    if (nome == "login") return new login::TelaLogin(this, kwargs);
    if (nome == "experimentos") return new experimentos::TelaExperimentos(this, kwargs);
    if (nome == "editor") return new telas::editor::TelaEditor(this, kwargs);
    if (nome == "historico") return new historico::TelaHistorico(this, kwargs);
    if (nome == "tecnico") return new configuracoes::TelaTecnico(this, kwargs);
    if (nome == "mini") return new mini::TelaMini(this, kwargs);
    return new perfil::TelaPlaceholder(this, nome, kwargs);
}

void VeltramondApp::_destruir(QWidget* frame)
{
    if (frame == nullptr) return;
    comum::utils::cancelar_afters_pendentes(frame);
    _layout->removeWidget(frame);
    frame->hide();
    // The old screen may be the one whose button asked for this navigation.
    frame->deleteLater();
}

void VeltramondApp::navegar(const std::string& nome_tela, const nlohmann::ordered_json& kwargs)
{
    const QPointer<QWidget> antigo = _frame_atual;
    const std::string nome_antigo = _tela_atual;
    if (registro().count(nome_tela) == 0) throw std::out_of_range("tela desconhecida: " + nome_tela);
    // The participant's name is kept while one participant moves between the
    // identification, the selection and the instructions, so that going back
    // keeps it; once a session has run, the identification or the profile
    // screen that comes next starts without it: it is the next participant's.
    if (nome_tela == "execucao") {
        _nome_de_sessao_rodada = true;
    } else if (_nome_de_sessao_rodada && (nome_tela == "identificacao" || nome_tela == "perfil")) {
        _nome_de_sessao_rodada = false;
        _sessao["nome_ficticio"] = nullptr;
    }
    _tela_atual = nome_tela;
    const bool adiado = nome_antigo == "editor";
    if (antigo) {
        if (adiado) {
            _layout->removeWidget(antigo);
            antigo->hide();
        } else {
            _destruir(antigo);
        }
    }
    QWidget* novo = nullptr;
    try {
        novo = _construir_tela(nome_tela, kwargs.is_object() ? kwargs : nlohmann::ordered_json::object());
    } catch (...) {
        if (adiado && antigo) _destruir(antigo);
        _frame_atual = nullptr;
        if (nome_tela != "perfil") {
            // A frameless window with no screen would leave no way out.
            analytics::crash::registrar_excecao_atual();
            navegar("perfil");
            return;
        }
        _frame_atual = new perfil::TelaPlaceholder(this, "perfil");
        _layout->addWidget(_frame_atual);
        _frame_atual->show();
        throw;
    }
    _frame_atual = novo;
    _layout->addWidget(novo);
    novo->show();
    // A staff login: the names of the sessions waiting in the recovery folder.
    if (nome_antigo == "login" && (nome_tela == "experimentos" || nome_tela == "tecnico") &&
        !_recuperacao_nomes_vistos && !dados::csv_recuperacao::pendentes().empty())
        after(600, [this] { _avisar_na_vez(&VeltramondApp::_verificar_recuperacao_nomes, "dlg_recuperacao"); });
    if (adiado && antigo) {
        novo->repaint();
        QPointer<QWidget> velho = antigo;
        after(100, [this, velho] {
            if (velho) _destruir(velho);
        });
    }
}

// ---- closing -----------------------------------------------------------

void VeltramondApp::closeEvent(QCloseEvent* ev)
{
    if (_destruindo) {
        ev->accept();
        return;
    }
    ev->ignore();
    _ao_fechar();
}

void VeltramondApp::_ao_fechar()
{
    if (_tela_atual == "execucao" && _frame_atual) {
        if (QMetaObject::invokeMethod(_frame_atual, "solicitar_encerramento", Q_ARG(bool, true))) return;
    }
    if (_tela_atual == "splash") {
        destroy();
        return;
    }
    _dlg_confirmar_fechar();
}

void VeltramondApp::_dlg_confirmar_fechar()
{
    using base::i18n::tq;
    const auto m = arranque::medidas_fechar(_sw, _sh);
    auto* dlg = new telas::comum::estilo::Dialogo(this);
    const comum::pergunta::Botoes b = comum::pergunta::montar(
        dlg, {.nome = QStringLiteral("dlg_confirmar_fechar"),
              .largura = m.w,
              .altura = m.h,
              .sw = _sw,
              .sh = _sh,
              .margens = QMargins(24, 0, 24, 18),
              .espaco = -1,
              .titulo = {.chave = "comum.confirmar_fechar", .fonte = m.msg_font, .quebra = true, .estica = 1},
              .fonte_botao = m.btn_font,
              .altura_botao = m.btn_h,
              .raio_botao = 8,
              .entre_botoes = 10,
              .sim_primeiro = true,
              .mao = true,
              .nao = {"comum.nao", m.btn_w, cor::botao, cor::botao_hover},
              .sim = {"comum.sim", m.btn_w, cor::acao, cor::acao_escura}});
    QPushButton* sim = b.sim;
    QPushButton* nao = b.nao;
    QPointer<telas::comum::estilo::Dialogo> ref(dlg);
    connect(sim, &QPushButton::clicked, this, [this, ref] {
        if (ref) ref->close();
        destroy();
    });
    connect(nao, &QPushButton::clicked, this, [this, ref] {
        if (ref) ref->close();
    });
    comum::utils::modal_em(dlg, 150);
}

void VeltramondApp::destroy()
{
    if (!_sessao_encerrada) {
        _sessao_encerrada = true;
        try {
            const long long dur = _t_inicio > 0 ? static_cast<long long>(arranque::agora() - _t_inicio) : 0;
            analytics::coletor::registrar("app_fechado", {{"duracao_segundos", dur}});
        } catch (...) {
        }
    }
    if (_destruindo) return;
    _destruindo = true;
    if (_splash_top) {
        comum::utils::cancelar_afters_pendentes(_splash_top);
        _splash_top->hide();
        _splash_top->deleteLater();
    }
    comum::utils::cancelar_afters_pendentes(this);
    // Hidden, not closed: destroy may run inside the window's own close
    // request, where a second close would be ignored.
    hide();
    // A close during the splash comes while the start-up worker may still be
    // migrating, importing the examples or provisioning: the process must not
    // end under it, cutting those writes short or (where the exit runs the
    // static destructors) freeing the folders and stores it is still using.
    _aguardar_fundo();
    QCoreApplication::exit(0);
}

void VeltramondApp::encerrar_por_sinal(int sinal)
{
    base::_log_arquivo("AVISO",
                       std::string("[SINAL] ") + sinais_termino::nome(sinal) + " recebido na tela " + _tela_atual);
    if (_tela_atual == "execucao" && _frame_atual && QMetaObject::invokeMethod(_frame_atual, "encerrar_por_sinal"))
        return;
    // A session that no folder took is still asked about: it goes first.
    if (encerramento::sessao_retida()) return;
    destroy();
}

void VeltramondApp::rodar()
{
    if (!_destruindo) QApplication::exec();
}

void VeltramondApp::report_callback_exception(const std::string& tipo, const std::string& mensagem,
                                              const std::string& rastro)
{
    try {
        // The handler runs on the thread that threw, right after the throw.
        analytics::crash::Pilha tb = analytics::crash::pilha_do_ultimo_lancamento();
        if (!rastro.empty()) tb.push_back({rastro, 0, "?", {}});
        analytics::crash::_registrar_crash(tipo, mensagem, tb);
    } catch (...) {
    }
}

}  // namespace veltramond::telas::janela

#include "moc_veltramond_app.cpp"
