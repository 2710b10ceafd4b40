/*
 * Provides the delayed calls, message boxes and window ordering that the screens share. Delayed
 * calls sit in one table by id: after fills it, and esquecer clears an entry whether it fires, is
 * cancelled or loses its owner. While a RelogioManual is in use, its queue replaces QTimer for new
 * calls. Message boxes come from one builder and run in a nested event loop, unless an installed
 * responder answers in their place. The window functions walk Qt's top-level list by ownership to
 * raise, lower or restore. The globals have no lock, so calls belong on the interface thread.
 */
#include "telas/comum/utils.h"

#include "telas/comum/minimizar.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "base/log_arquivo.h"
#include "base/i18n.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"
#include "telas/comum/pergunta.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::comum::utils {

// The registry's hands on a hand-driven clock.
struct RegistroDoRelogio {
    static void armar(RelogioManual& r, IdAfter id, int ms) { r._armar(id, ms); }
    static void desarmar(RelogioManual& r, IdAfter id) { r._desarmar(id); }
};

namespace {

// ---- timer registry ----------------------------------------------------------

struct Registro {
    // Becomes null when the owner is destroyed, which is how a dead owner is told from a live one.
    QPointer<QObject> dono;
    std::function<void()> funcao;
    QPointer<QTimer> timer;  // null under the manual clock
    QMetaObject::Connection morte;
};

std::map<IdAfter, Registro> g_timers;
// Ids only grow and are not handed out again, so cancelling an old id cannot hit a newer timer.
IdAfter g_proximo = 1;
RelogioManual* g_relogio = nullptr;
std::function<void()> g_tratador;

// Removes an entry together with whatever could still fire it: the QTimer or the place in the
// manual clock's queue. An unknown id does nothing, so a second call for the same id is harmless.
void esquecer(IdAfter id)
{
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return;
    QObject::disconnect(it->second.morte);
    if (it->second.timer) {
        it->second.timer->stop();
        // disparar gets here from inside this timer's own timeout signal, so the timer cannot be
        // deleted on the spot.
        it->second.timer->deleteLater();
    }
    if (g_relogio) RegistroDoRelogio::desarmar(*g_relogio, id);
    g_timers.erase(it);
}

void disparar(IdAfter id)
{
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return;
    const bool vivo = !it->second.dono.isNull();
    // The function is moved out and the entry erased before the call. The callback may then
    // schedule or cancel freely, and after_cancel on its own id answers false.
    std::function<void()> f = std::move(it->second.funcao);
    esquecer(id);
    if (vivo && f) executar_protegido(f);
}

bool descende_de(QObject* o, QObject* raiz)
{
    // The walk starts at the object itself, so a timer owned directly by `raiz` counts as well.
    for (; o != nullptr; o = o->parent())
        if (o == raiz) return true;
    return false;
}

}  // namespace

void definir_tratador_de_erros(std::function<void()> tratador) { g_tratador = std::move(tratador); }

// Runs `funcao` and turns any exception into a false result, so that a failing callback does not
// unwind into Qt's event loop.
bool executar_protegido(const std::function<void()>& funcao)
{
    try {
        funcao();
        return true;
    } catch (...) {
        // Covers the handler and the log too: if either of them throws, that exception is dropped
        // here.
        try {
            // The handler runs while the exception is still current, so it can use a bare throw to
            // learn what it was, as the fallback below does.
            if (g_tratador) {
                g_tratador();
            } else {
                try {
                    throw;
                } catch (const std::exception& e) {
                    base::_log_arquivo("CRASH", std::string("callback: ") + e.what());
                } catch (...) {
                    base::_log_arquivo("CRASH", "callback: Unknown");
                }
            }
        } catch (...) {
        }
        return false;
    }
}

IdAfter after(QObject* dono, int ms, std::function<void()> funcao, Qt::TimerType tipo)
{
    // A call without an owner belongs to the application object and can stay pending as long as
    // that lives.
    if (dono == nullptr) dono = QCoreApplication::instance();
    const IdAfter id = g_proximo++;
    Registro r;
    r.dono = dono;
    r.funcao = std::move(funcao);
    // An owner that dies takes its pending timers with it.
    r.morte = QObject::connect(dono, &QObject::destroyed, [id] { esquecer(id); });
    // Under the manual clock no QTimer is made and `tipo` has no effect; the call waits until
    // avancar reaches its time.
    if (g_relogio) {
        g_timers.emplace(id, std::move(r));
        RegistroDoRelogio::armar(*g_relogio, id, ms);
        return id;
    }
    auto* t = new QTimer(dono);
    t->setSingleShot(true);
    t->setTimerType(tipo);
    QObject::connect(t, &QTimer::timeout, t, [id] { disparar(id); });
    r.timer = t;
    g_timers.emplace(id, std::move(r));
    // A negative delay counts as zero, as in _armar. Even then the function runs from the event
    // loop, not inside this call.
    t->start(ms < 0 ? 0 : ms);
    return id;
}

// True only if the call was still pending and its owner alive; a call that has fired or was
// already cancelled gives false.
bool after_cancel(IdAfter id)
{
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return false;
    const bool vivo = !it->second.dono.isNull();
    esquecer(id);
    return vivo;
}

int afters_pendentes(QObject* dono)
{
    if (dono == nullptr) return 0;
    int n = 0;
    for (const auto& [id, r] : g_timers)
        if (r.dono && descende_de(r.dono, dono)) ++n;
    return n;
}

int cancelar_afters_pendentes(QObject* widget)
{
    if (widget == nullptr) return 0;
    // The ids are collected first because esquecer erases from the map being walked.
    std::vector<IdAfter> alvo;
    for (const auto& [id, r] : g_timers)
        if (r.dono && descende_de(r.dono, widget)) alvo.push_back(id);
    for (IdAfter id : alvo) esquecer(id);
    return static_cast<int>(alvo.size());
}

// Repeats by chaining single calls: the next one is scheduled only after the function returns, so
// runs do not overlap even if the function opens a nested event loop. With `ms` 1000 and a
// function that takes 200, runs start about 1200 apart. `inicio` replaces the first wait only.
std::function<void()> agendar_repetido(QWidget* widget, int ms, std::function<void()> funcao, std::optional<int> inicio)
{
    struct Laco {
        QPointer<QWidget> widget;
        int ms;
        std::function<void()> funcao;
        std::optional<IdAfter> id;
        bool vivo = true;
    };
    auto laco = std::make_shared<Laco>();
    laco->widget = widget;
    laco->ms = ms;
    laco->funcao = std::move(funcao);

    auto parar = [laco] {
        // When the function itself stops the loop there is no id to cancel, since the tick has
        // cleared it; this flag is what prevents the next scheduling.
        laco->vivo = false;
        if (!laco->id) return;
        after_cancel(*laco->id);
        laco->id.reset();
    };
    // The tick holds the loop weakly through the timer's closure; the stop
    // function keeps it alive for the caller.
    auto tique = std::make_shared<std::function<void()>>();
    // A strong pointer captured here would make the tick own itself and never be freed. The
    // closure of the pending call holds the strong one, and it is still alive while the tick runs,
    // so the lock below succeeds.
    std::weak_ptr<std::function<void()>> tique_fraco = tique;
    *tique = [laco, tique_fraco] {
        laco->id.reset();
        if (!laco->vivo) return;
        if (laco->widget.isNull()) {
            laco->vivo = false;
            return;
        }
        if (!executar_protegido(laco->funcao)) {
            laco->vivo = false;  // a failing function must not flood the log
            return;
        }
        // Checked again because the function may have stopped the loop or destroyed the widget.
        if (!laco->vivo || laco->widget.isNull()) return;
        if (auto t = tique_fraco.lock()) laco->id = after(laco->widget, laco->ms, [t] { (*t)(); });
    };
    // Without this return, after would give the loop to the application object; the caller still
    // gets a stop function it can call.
    if (widget == nullptr) {
        laco->vivo = false;
        return parar;
    }
    // The widget's destruction stops the loop (its timers die with it too).
    QObject::connect(widget, &QObject::destroyed, [laco] {
        laco->vivo = false;
        laco->id.reset();
    });
    laco->id = after(widget, inicio.value_or(ms), [tique] { (*tique)(); });
    return parar;
}

// ---- manual clock ----------------------------------------------------------------

long long agora_ms()
{
    // The two clocks have unrelated origins, so only differences between readings of the same
    // clock mean anything. The steady clock does not follow changes to the system's time.
    if (g_relogio) return g_relogio->agora();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes over from here on: calls scheduled later wait for avancar, while those already on a QTimer
// keep real time.
RelogioManual::RelogioManual() { g_relogio = this; }

RelogioManual::~RelogioManual()
{
    // A clock that a later one has replaced leaves that later one in charge.
    if (g_relogio == this) g_relogio = nullptr;
    // Calls still queued are dropped without running. Their owners' destroyed connections remain,
    // but esquecer then finds no entry and does nothing.
    for (const auto& [chave, id] : fila_) g_timers.erase(id);
}

void RelogioManual::_armar(IdAfter id, int ms)
{
    // The key is the due time and then a sequence number, so calls due together run in the order
    // they were scheduled. At time 100, a delay of 50 is queued under 150.
    fila_.emplace(std::make_pair(agora_ + (ms < 0 ? 0 : ms), seq_++), id);
}

void RelogioManual::_desarmar(IdAfter id)
{
    // The queue is ordered by time, not by id, so the entry has to be searched for.
    for (auto it = fila_.begin(); it != fila_.end(); ++it)
        if (it->second == id) {
            fila_.erase(it);
            return;
        }
}

int RelogioManual::pendentes() const { return static_cast<int>(fila_.size()); }

// Runs what falls due within `ms`, setting the clock to each call's own time first, so that
// whatever the callback schedules counts from there and may still run in this same pass. From 0, a
// loop of 100 advanced by 250 runs at 100 and 200, has its next run queued for 300, and leaves the
// clock at 250.
void RelogioManual::avancar(int ms)
{
    const long long fim = agora_ + ms;
    while (!fila_.empty() && fila_.begin()->first.first <= fim) {
        const auto it = fila_.begin();
        agora_ = it->first.first;
        const IdAfter id = it->second;
        // Taken off the queue before it runs, since the callback may change the queue.
        fila_.erase(it);
        disparar(id);
    }
    agora_ = fim;
}

// ---- dialogs ---------------------------------------------------------------------

namespace {

std::function<std::string(const PedidoDialogo&)> g_responder;

// Enter and Escape choose nothing: only a click does.
class JanelaDialogo : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // QDialog itself would reject the box on Escape and press a default button on Enter;
        // accepting the event here also keeps it from going on to the parent.
        switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: e->accept(); return;
        default: QDialog::keyPressEvent(e);
        }
    }
};

// May return null when there is no screen at all; the callers then assume 1366x768.
QScreen* tela_de(QWidget* w)
{
    if (w && w->window() && w->window()->screen()) return w->window()->screen();
    return QGuiApplication::primaryScreen();
}

}  // namespace

// Sizes follow the screen but never go below a readable minimum. At 1920x1080 the font is 18, the
// glyph 36, buttons 120x43 with radius 10, and the wrap width 384; at 1366x768 each minimum
// applies, with a radius of 9.
DimsDialogo dims_dialogo(int sw, int sh)
{
    DimsDialogo d;
    d.fonte = std::max(13, sh / 60);
    d.fonte_icone = std::max(28, sh / 30);
    d.botao_altura = std::max(36, sh / 25);
    d.botao_largura = std::max(110, sh / 9);
    d.quebra = std::max(280, sw / 5);
    d.raio = d.botao_altura / 4;
    return d;
}

// Builds and places the box without showing it. `resultado` is written only by a button's click,
// so it must stay valid while the box can be clicked, and it keeps its earlier value when the box
// is closed any other way.
QDialog* _construir_dialogo(QWidget* app, const QString& msg, const QString& icone, const QString& cor_icone,
                            const std::vector<BotaoDialogo>& botoes, std::string* resultado)
{
    QWidget* dono = app ? app->window() : nullptr;
    QScreen* tela = tela_de(app);
    const QRect geo = tela ? tela->geometry() : QRect(0, 0, 1366, 768);
    const DimsDialogo d = dims_dialogo(geo.width(), geo.height());

    auto* dlg =
        new JanelaDialogo(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing only hides the box; _dialogo_base deletes it once exec has returned.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->setWindowTitle(QString());
    dlg->setObjectName(QStringLiteral("dialogo"));
    dlg->setStyleSheet(QStringLiteral("QDialog#dialogo { background: %1; }").arg(css(cor::fundo_recuado)));

    auto* raiz = new QVBoxLayout(dlg);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->setSizeConstraint(QLayout::SetFixedSize);  // not resizable, grows to fit the message

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(36, 28, 36, 16);
    corpo->setSpacing(0);
    auto* glifo = new QLabel(icone);
    glifo->setTextFormat(Qt::PlainText);
    QFont fg = glifo->font();
    fg.setPixelSize(d.fonte_icone);
    glifo->setFont(fg);
    glifo->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(estilo::hex(cor_icone.toStdString())));
    glifo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    corpo->addWidget(glifo, 0, Qt::AlignTop);
    corpo->addSpacing(14);
    auto* texto = new QLabel(msg);
    texto->setObjectName(QStringLiteral("mensagem"));
    // Plain text keeps a message holding characters such as < from being read as markup.
    texto->setTextFormat(Qt::PlainText);
    texto->setWordWrap(true);
    QFont fm = texto->font();
    fm.setPixelSize(d.fonte);
    texto->setFont(fm);
    texto->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(cor::texto)));
    texto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Tk's wraplength: lines break at the wrap width, a short text stays short.
    int mais_longa = 0;
    for (const QString& l : msg.split(QLatin1Char('\n')))
        mais_longa = std::max(mais_longa, QFontMetrics(fm).horizontalAdvance(l));
    // With a wrap width of 384, a longest line of 200 gives a label of 202, and one of 900 gives
    // 384 and wraps.
    texto->setFixedWidth(std::min(d.quebra, mais_longa + 2));
    corpo->addWidget(texto, 0, Qt::AlignVCenter);
    raiz->addLayout(corpo);

    auto* sep = new QFrame;
    sep->setFixedHeight(1);
    sep->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(cor::fundo_destaque)));
    raiz->addWidget(sep);

    auto* linha = new QHBoxLayout;
    linha->setContentsMargins(0, 14, 0, 14);
    linha->setSpacing(12);  // 6 px on each side of each button
    linha->addStretch(1);
    QFont fb = fm;
    fb.setBold(true);
    for (const BotaoDialogo& b : botoes) {
        auto* bt = new QPushButton(b.rotulo);
        bt->setAutoDefault(false);
        bt->setDefault(false);
        // Without focus a button cannot be pressed with Space either.
        bt->setFocusPolicy(Qt::NoFocus);
        bt->setFont(fb);
        // A label longer than the usual width widens its button rather than being cut.
        const int texto = QFontMetrics(fb).horizontalAdvance(b.rotulo) + d.botao_altura;  // half a height each side
        // On a 1080-high screen a label 60 wide keeps the usual 120, while one 100 wide needs 100
        // + 43 and gets 143.
        bt->setFixedSize(std::max(d.botao_largura, texto), d.botao_altura);
        bt->setCursor(Qt::PointingHandCursor);
        bt->setProperty("valor", QString::fromStdString(b.valor));
        bt->setStyleSheet(
            folha("QPushButton { background: %1; color: @campo_texto; border: none; border-radius: %3px; }"
                  "QPushButton:hover { background: %2; }")
                .arg(estilo::hex(b.cor.toStdString()), estilo::hex(b.hover.toStdString()))
                .arg(d.raio));
        const std::string valor = b.valor;  // each button keeps its own value
        QObject::connect(bt, &QPushButton::clicked, dlg, [dlg, resultado, valor] {
            // Stored before accept, which ends the exec that the caller is waiting in.
            if (resultado) *resultado = valor;
            dlg->accept();
        });
        linha->addWidget(bt);
    }
    linha->addStretch(1);
    raiz->addLayout(linha);

    dlg->adjustSize();
    const QSize tam = dlg->sizeHint();
    // The screen's own origin matters with several monitors: on one 1920 wide that starts at x
    // 1920, a box 500 wide goes to 1920 + 710 = 2630.
    dlg->move(geo.x() + (geo.width() - tam.width()) / 2, geo.y() + (geo.height() - tam.height()) / 2);
    return dlg;
}

// Returns the value of the button clicked, or an empty string when the box is closed without one.
// Without `botoes` there is a single OK.
std::string _dialogo_base(QWidget* app, const QString& msg, const QString& icone, const QString& cor_icone,
                          std::optional<std::vector<BotaoDialogo>> botoes)
{
    const std::vector<BotaoDialogo> lista =
        botoes ? *botoes
               : std::vector<BotaoDialogo>{{QStringLiteral("OK"), "ok", css(cor::marca), css(cor::marca_clara)}};
    // With a responder installed no window is built: it gets the message, the glyph and the button
    // values, and its answer is returned as it is.
    if (g_responder) {
        PedidoDialogo p{msg, icone, {}};
        for (const auto& b : lista) p.valores.push_back(b.valor);
        return g_responder(p);
    }
    std::string resultado;
    QDialog* dlg = _construir_dialogo(app, msg, icone, cor_icone, lista, &resultado);
    dlg->setWindowModality(Qt::WindowModal);
    // The nested loop may destroy the owner, and the box with it; the pointer is then null and the
    // delete below does nothing.
    QPointer<QDialog> guarda(dlg);
    dlg->exec();  // nested event loop: timers and worker hand-backs keep running
    delete guarda.data();
    return resultado;
}

void _responder_dialogos(std::function<std::string(const PedidoDialogo&)> responder)
{
    g_responder = std::move(responder);
}

// Adds a zero-width space after each underscore and backslash so that a long path can wrap there:
// C:\a_b gains two break points. The result is for display only, since it no longer equals the
// path.
QString com_quebras_nas_pastas(const QString& texto)
{
    QString r;
    r.reserve(texto.size() + texto.size() / 8);
    for (const QChar c : texto) {
        r += c;
        if (c == QLatin1Char('_') || c == QLatin1Char('\\')) r += QChar(0x200B);
    }
    return r;
}

void dialogo_info(QWidget* app, const QString& msg) { _dialogo_base(app, msg); }

void dialogo_ok(QWidget* app, const QString& msg)
{
    _dialogo_base(app, msg, QStringLiteral("\u2713"), css(cor::ok_forte));
}

namespace {

// Raises what `janela` owns above it, owners before their own dialogs and
// modal windows after the others; the modal ones go to `modais` in order.
void elevar_dependentes(QWidget* janela, std::vector<QWidget*>& modais)
{
    std::vector<QWidget*> filhos, modais_aqui;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == janela || !w->isVisible() || !w->isWindow()) continue;
        const Qt::WindowType tipo = w->windowType();
        if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::SplashScreen) continue;
        QWidget* dono = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (dono != janela) continue;
        (w->isModal() ? modais_aqui : filhos).push_back(w);
    }
    for (auto* lista : {&filhos, &modais_aqui})
        for (QWidget* w : *lista) {
            w->raise();
            if (w->isModal()) modais.push_back(w);
            // Going down right after each raise puts a window's own dialogs above it, and leaves
            // the last modal raised at the end of `modais`.
            elevar_dependentes(w, modais);
        }
}

}  // namespace

QWidget* dialogos_acima(QWidget* janela)
{
    if (janela == nullptr) return nullptr;
    std::vector<QWidget*> modais;
    elevar_dependentes(janela, modais);
    // Null means no modal window was found; other dialogs of `janela` have still been raised by
    // then.
    if (modais.empty()) return nullptr;
    QWidget* topo = modais.back();
    if (QWidget* ativo = QApplication::activeModalWidget();
        ativo != nullptr && std::find(modais.begin(), modais.end(), ativo) != modais.end()) {
        // The modal window Qt takes input for goes on top and gets the keys.
        ativo->raise();
        topo = ativo;
    }
    topo->activateWindow();
    return topo;
}

namespace {

// Escape in an open drop-down list or menu closes that popup and nothing
// else. Accepting the shortcut-override query keeps the window's shortcuts
// from seeing the key; the popup then gets it as an ordinary key press.
class EscapeDoPopup final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() != QEvent::ShortcutOverride) return false;
        const auto* k = static_cast<QKeyEvent*>(ev);
        // The filter sits on the application and sees the events of its objects, so anything but
        // Escape with a popup open must pass untouched.
        if (k->key() != Qt::Key_Escape || QApplication::activePopupWidget() == nullptr) return false;
        ev->accept();
        return true;
    }
};

}  // namespace

void popups_levam_escape()
{
    auto* app = QCoreApplication::instance();
    static const QString nome = QStringLiteral("escape_do_popup");
    // The named child marks the filter as installed, so later calls add no second one.
    if (app == nullptr || app->findChild<QObject*>(nome, Qt::FindDirectChildrenOnly)) return;
    auto* filtro = new EscapeDoPopup(app);
    filtro->setObjectName(nome);
    app->installEventFilter(filtro);
}

namespace {

// A window that left full screen for a program opened for the user goes back
// to it when the person comes back to it: once the keyboard, after it left
// the window and its boxes for that program, is on one of them again (the
// program closed, or a click on the window). The box the link was in counts
// as the window: the link may be pressed there, and the desktop may give the
// keyboard back to it rather than to the window. Nobody tells it when the
// desktop's program for a link ends.
class VoltaATelaCheia final : public QObject {
public:
    static constexpr const char* nome = "volta_a_tela_cheia";
    VoltaATelaCheia(QWidget* janela, AppTelas* app) : QObject(janela), janela_(janela), app_(app)
    {
        setObjectName(QLatin1String(nome));
        // If the keyboard is already elsewhere, the next return counts without a departure having
        // been seen first.
        fora_ = !da_janela(QGuiApplication::focusWindow());
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &VoltaATelaCheia::foco_mudou);
    }

private:
    // The window itself, or a box or menu that belongs to it.
    bool da_janela(QWindow* w) const
    {
        if (w == nullptr) return false;
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (t->windowHandle() != w) continue;
            // Following the whole parent chain makes a menu of a dialog of the window count too.
            for (QWidget* p = t; p != nullptr; p = p->parentWidget())
                if (p == janela_) return true;
            return false;
        }
        return false;
    }

    void foco_mudou(QWindow* w)
    {
        // A null window, as when another program has the keyboard, counts as away.
        if (!da_janela(w)) {
            fora_ = true;
            return;
        }
        // Moving between the window and its own boxes is not a return.
        if (!fora_) return;
        // Switched to maximized meanwhile: nothing to go back to.
        if (app_->modo_atual() == "tela_cheia" && !janela_->isFullScreen())
            janela_->setWindowState((janela_->windowState() & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
        // Deletion is deferred because this runs inside the signal's call; disconnecting keeps
        // further focus changes from acting until then.
        deleteLater();
        disconnect(qApp, nullptr, this, nullptr);
    }

    // The object is the window's child and does not outlive it; `app_` is given the same widget
    // under its own type.
    QWidget* janela_;
    AppTelas* app_;
    bool fora_ = false;
};

}  // namespace

// Gets the program's main windows out of the way before asking the desktop to open `url`, and
// returns whether it accepted. A window not in full-screen mode is lowered; one in full screen is
// minimized or, where the platform calls for it, maximized and watched for its return.
bool abrir_para_o_usuario(const QUrl& url)
{
    std::vector<QWidget*> fora_da_tela_cheia;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* app = qobject_cast<AppTelas*>(w);
        if (w->parentWidget() != nullptr || !w->isVisible() || w->isMinimized() || app == nullptr) continue;
        // By the window's mode, not by the state the window system last
        // reported, which a change on its way may have left for a moment.
        if (app->modo_atual() != "tela_cheia")
            w->lower();
        else if (sai_da_frente_minimizando(plataforma()))
            minimizar::minimizar(w);
        else {
            // Only the two state bits are swapped; the window's other state flags are kept.
            w->setWindowState((w->windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
            fora_da_tela_cheia.push_back(w);
            if (w->findChild<QObject*>(QLatin1String(VoltaATelaCheia::nome), Qt::FindDirectChildrenOnly) == nullptr)
                new VoltaATelaCheia(w, app);
        }
    }
    const bool aberto = QDesktopServices::openUrl(url);
    if (!aberto)
        // No program came: back at once.
        for (QWidget* w : fora_da_tela_cheia) {
            // The watcher goes first, so that it does not act on a window already put back here.
            delete w->findChild<QObject*>(QLatin1String(VoltaATelaCheia::nome), Qt::FindDirectChildrenOnly);
            w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowFullScreen);
        }
    return aberto;
}

// Matches by prefix, so "wayland" and "wayland-egl" both answer false, while "windows" and "xcb"
// answer true.
bool sai_da_frente_minimizando(QStringView plataforma) { return !plataforma.startsWith(u"wayland"); }

QString plataforma() { return _plataforma_para_testes.value_or(QGuiApplication::platformName()); }

void devolver_foco(QWidget* janela)
{
    if (janela == nullptr || !janela->isVisible()) return;
    janela->raise();
    janela->activateWindow();
}

void dialogo_erro(QWidget* app, const QString& msg)
{
    _dialogo_base(app, msg, QStringLiteral("\u2715"), css(cor::erro),
                  std::vector<BotaoDialogo>{{QStringLiteral("OK"), "ok", css(cor::vinho), css(cor::vinho_escuro)}});
}

bool dialogo_sim_nao(QWidget* app, const QString& msg) { return pergunta::perguntar(app, pergunta::sim_nao(msg)); }

bool dialogo_sim_nao(QWidget* app, const QString& msg, estilo::Cor cor_sim)
{
    return pergunta::perguntar(app, pergunta::sim_nao(msg, cor_sim));
}

// ---- sizes -----------------------------------------------------------------------

std::pair<int, int> dims_uteis(QWidget* app)
{
    QWidget* w = app ? app->window() : nullptr;
    // Before it is shown, a window's size says nothing about the room it will have, so the
    // screen's area without its reserved bars is used instead.
    if (w && w->isVisible() && w->width() > 1 && w->height() > 1) return {w->width(), w->height()};
    QScreen* tela = tela_de(w);
    if (!tela) return {1366, 768};
    const QRect r = tela->availableGeometry();
    return {r.width(), r.height()};
}

DimsSwitch dims_switch(int sh)
{
    // A height of 1080 gives 54, 22 and 28, where the first two are the minimums; 2160 gives 98,
    // 39 and 51.
    const int h = std::max(22, sh / 55);
    return {std::max(54, sh / 22), h, h + std::max(6, sh / 180)};
}

}  // namespace veltramond::telas::comum::utils
