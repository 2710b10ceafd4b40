#pragma once
// Timers, dialogs and sizes that every screen uses.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <Qt>

#include "telas/comum/estilo.h"

class QDialog;
class QUrl;
class QObject;
class QWidget;

namespace veltramond::telas::comum::utils {

using IdAfter = unsigned long long;

// Timers, dialogs and widgets here belong to the interface thread; a worker
// hands its result over with QMetaObject::invokeMethod first.

// One-shot timer owned by `dono`: dies with it and is swept by
// cancelar_afters_pendentes. Qt::PreciseTimer where timing matters.
// Ids start at 1, so 0 can mean "none".
IdAfter after(QObject* dono, int ms, std::function<void()> funcao, Qt::TimerType tipo = Qt::CoarseTimer);
// Cancels one pending timer; false when it already ran or was cancelled.
bool after_cancel(IdAfter id);

// Repeats `funcao` every `ms` (counted from the end of each call), first after
// `inicio` (or `ms`). Returns the stop function. The loop ends with the
// widget, when the stop function is called, or when `funcao` throws (the
// error goes to the handler of callback errors, once).
std::function<void()> agendar_repetido(QWidget* widget, int ms, std::function<void()> funcao,
                                       std::optional<int> inicio = std::nullopt);

// Cancels every pending timer of `widget` and its descendants; returns how many.
int cancelar_afters_pendentes(QObject* widget);

// How many timers are pending for `dono` and its descendants (diagnostics, tests).
int afters_pendentes(QObject* dono);

// Called inside a catch block when a timer's function throws; the main window
// installs the crash recorder here. By default the error is logged as CRASH.
void definir_tratador_de_erros(std::function<void()> tratador);

// Runs `funcao` as a timer callback would: an exception goes to the handler
// of callback errors instead of into the event loop. Returns false when it threw.
bool executar_protegido(const std::function<void()>& funcao);

// The time the screens' timers run on, in milliseconds: the hand-driven
// clock's while one is installed, else a monotonic clock's.
long long agora_ms();

// A hand-driven clock for tests: while installed, every timer of after() and
// agendar_repetido waits for avancar() instead of real time.
class RelogioManual {
public:
    RelogioManual();   // installs itself
    ~RelogioManual();  // uninstalls; pending timers are dropped
    RelogioManual(const RelogioManual&) = delete;
    RelogioManual& operator=(const RelogioManual&) = delete;

    // Moves time forward, firing due timers in order of due time (then of
    // arming); timers armed meanwhile fire too when they fall inside the step.
    void avancar(int ms);
    long long agora() const { return agora_; }
    int pendentes() const;

private:
    // The timer registry arms and drops timers on the clock.
    friend struct RegistroDoRelogio;
    void _armar(IdAfter id, int ms);
    void _desarmar(IdAfter id);

    long long agora_ = 0;
    unsigned long long seq_ = 0;
    std::map<std::pair<long long, unsigned long long>, IdAfter> fila_;
};

// ---- Top-level windows -----------------------------------------------------

// Puts the visible windows that `janela` owns (the dialogs transient for it,
// and theirs in turn) back above it: each owner first, modal windows last.
// A window manager keeps a transient above its owner; without one only the
// program does, so every raise of an owner is followed by this. The keyboard
// goes to the topmost modal one, if any. Returns that window or nullptr.
QWidget* dialogos_acima(QWidget* janela);
// Once per process: Escape pressed in an open drop-down list or menu closes
// only that popup; the window's own Escape action does not run.
void popups_levam_escape();
// Opens `url` (a web page, a folder) in the desktop's program for it, which
// comes in front: the program's main window steps back first (minimized in
// full screen, where the window manager keeps it above the rest while it is
// active; lowered otherwise). Brought back, it is in its mode again. False
// when the desktop has no program for it.
bool abrir_para_o_usuario(const QUrl& url);
// Whether a full-screen window steps back for such a program by minimizing
// itself, on the window system named `plataforma` (Qt's platform name). On
// Wayland a client cannot bring a minimized window back (there is no request
// for it, and activation needs a token from the person's own input), so there
// it leaves full screen instead, maximized, while the program runs: a
// compositor may keep a full-screen window above every window that opens
// (sway does), and a maximized one is an ordinary window among the others.
bool sai_da_frente_minimizando(QStringView plataforma);
// The window system the program shows on (Qt's platform name), or the one a
// test names.
QString plataforma();
inline std::optional<QString> _plataforma_para_testes;
// Brings a top-level window forward with the keyboard, after a dialog or
// another program had it; its own focus widget gets the keys again.
void devolver_foco(QWidget* janela);

// ---- Modal dialogs ---------------------------------------------------------

// A box's text with a place to break the line after each '_' and '\\' (a
// zero-width space), where the line breaker finds none: a folder's name made
// of words joined that way would run past the box's edge and be cut.
QString com_quebras_nas_pastas(const QString& texto);

// Label, return value, fill colour, hover colour ("#RRGGBB" or a Tk colour name).
struct BotaoDialogo {
    QString rotulo;
    std::string valor;
    QString cor;
    QString hover;
};

// Sizes of a dialog on a screen of sw x sh pixels.
struct DimsDialogo {
    int fonte;  // message and buttons
    int fonte_icone;
    int botao_altura;
    int botao_largura;
    int quebra;  // message wrap width
    int raio;    // button corner radius
};
DimsDialogo dims_dialogo(int sw, int sh);

// The modal dialog: owned by the top-level window of `app`, centred on it,
// above it. Returns the clicked button's value; "" when the window was
// closed otherwise. Blocks while running the event loop.
std::string _dialogo_base(QWidget* app, const QString& msg, const QString& icone = QStringLiteral("\u2139"),
                          const QString& cor_icone = css(comum::estilo::cor::info),
                          std::optional<std::vector<BotaoDialogo>> botoes = std::nullopt);

// Builds the dialog without running it (for _dialogo_base and for looking at
// it); a click writes into *resultado and closes the dialog.
QDialog* _construir_dialogo(QWidget* app, const QString& msg, const QString& icone, const QString& cor_icone,
                            const std::vector<BotaoDialogo>& botoes, std::string* resultado);

// Modal dialogs over the top-level window of `app`.
void dialogo_info(QWidget* app, const QString& msg);
void dialogo_ok(QWidget* app, const QString& msg);
void dialogo_erro(QWidget* app, const QString& msg);
// A yes/no question (comum::pergunta's sim_nao asked with perguntar); its
// yes button is navy unless `cor_sim` is given.
bool dialogo_sim_nao(QWidget* app, const QString& msg);
bool dialogo_sim_nao(QWidget* app, const QString& msg, estilo::Cor cor_sim);

// Tests: while set, dialogs are not shown; the function gets the message,
// the glyph and the button values and returns the value "clicked" ("" = closed).
struct PedidoDialogo {
    QString msg;
    QString icone;
    std::vector<std::string> valores;
};
void _responder_dialogos(std::function<std::string(const PedidoDialogo&)> responder);

// ---- Screen-relative sizes -------------------------------------------------

// Width and height that screens may fill: on Linux the main window's own size
// (panels stay visible); the screen's available size before it is shown.
std::pair<int, int> dims_uteis(QWidget* app);

struct DimsSwitch {
    int switch_width;
    int switch_height;
    int height;
};
DimsSwitch dims_switch(int sh);

}  // namespace veltramond::telas::comum::utils

#include "telas/comum/widgets_canvas_lista.h"
#include "telas/comum/widgets_dropdown.h"
#include "telas/comum/widgets_marca.h"
#include "telas/comum/widgets_scroll.h"
