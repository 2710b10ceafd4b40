#include "telas/janela/caixas_da_janela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include "base/cores.h"
#include "telas/comum/estilo_cores.h"

namespace veltramond::telas::janela {

namespace {

// The frame margins a box was last centred with on X11 (left, top, right, bottom).
constexpr const char* MARGENS_AO_CENTRAR = "vt_margens_ao_centrar";

// Menus, drop-down lists and tips: the toolkit places them and gives them
// the keyboard (or not) itself.
bool passageira(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return true;
    default: return false;
    }
}

bool modificador(int tecla)
{
    switch (tecla) {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Control:
    case Qt::Key_Shift: return true;
    default: return false;
    }
}

// The toolkit's own boxes (the file chooser, a message box) keep their
// buttons' keys: they are not questions of this program.
bool do_toolkit(const QWidget* caixa)
{
    for (const char* classe :
         {"QFileDialog", "QMessageBox", "QColorDialog", "QFontDialog", "QInputDialog", "QProgressDialog", "QWizard"})
        if (caixa->inherits(classe)) return true;
    return false;
}

// A button of one of the program's boxes: pressed by a click only.
bool botao_de_caixa(const QObject* o, const QWidget* janela)
{
    const auto* b = qobject_cast<const QPushButton*>(o);
    if (b == nullptr) return false;
    const QWidget* caixa = b->window();
    return caixa != janela && !passageira(caixa) && !do_toolkit(caixa);
}

// Whether `bloqueada` takes no input while the modal `caixa` is up: every
// window for a box modal to the whole program, the box's owners for one
// modal to its window.
bool bloqueada_por(const QWindow* bloqueada, const QWidget* caixa)
{
    if (caixa->windowModality() == Qt::ApplicationModal) return true;
    const QWindow* wh = caixa->windowHandle();
    for (const QWindow* dono = wh ? wh->transientParent() : nullptr; dono; dono = dono->transientParent())
        if (dono == bloqueada) return true;
    return false;
}

// The edge of a box that no title bar and no shadow outlines (one without a
// title bar on Wayland): a line of the usual border colour drawn over the
// box's rim, above its contents, taking no clicks. It follows the box's size.
class BordaDaCaixa final : public QWidget {
public:
    explicit BordaDaCaixa(QWidget* caixa) : QWidget(caixa)
    {
        setObjectName(QLatin1String(CaixasDaJanela::nome_da_borda));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        caixa->installEventFilter(this);
        acompanhar();
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        // Above whatever the box shows, also what it adds later (a form
        // opened inside it).
        if (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded || e->type() == QEvent::Show) acompanhar();
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(comum::estilo::cor::borda), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    void acompanhar()
    {
        setGeometry(parentWidget()->rect());
        raise();
    }
};

}  // namespace

bool CaixasDaJanela::sem_barra_propria_quando_tem_botoes()
{
    if (_barra_desenhada_pelo_toolkit_para_testes) return *_barra_desenhada_pelo_toolkit_para_testes;
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::optional<bool> CaixasDaJanela::_barra_desenhada_pelo_toolkit_para_testes;

CaixasDaJanela::CaixasDaJanela(QWidget* janela) : QObject(janela), janela_(janela) { qApp->installEventFilter(this); }

bool CaixasDaJanela::atalho_sem_texto(const QKeyEvent& k)
{
    if (modificador(k.key())) return false;
    const Qt::KeyboardModifiers m = k.modifiers();
    return m.testFlag(Qt::MetaModifier) || (m.testFlag(Qt::AltModifier) && !m.testFlag(Qt::ControlModifier));
}

void CaixasDaJanela::caixa_mostrada(QWidget* w)
{
    QWindow* wh = w->windowHandle();
    if (wh == nullptr) return;
    // The show event comes before the window is mapped: what changes here is
    // what the window system first sees. Only the native window is told: the
    // widget keeps its record, so that a screen that asks for the state again
    // changes nothing (a change of the widget's flags would re-create the
    // window under the person typing in it).
    wh->setFlag(Qt::WindowStaysOnTopHint, false);
    // A question minimized away would leave its window blocked behind no
    // visible box (on Wayland no program can bring it back): the program's
    // boxes offer no minimize, and a box of a fixed size no maximize.
    if (qobject_cast<QDialog*>(w) != nullptr) {
        Qt::WindowFlags f = wh->flags();
        if (!do_toolkit(w)) {
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            f &= ~Qt::WindowMinimizeButtonHint;
            if (w->minimumSize() == w->maximumSize()) f &= ~Qt::WindowMaximizeButtonHint;
        }
        // On Wayland the toolkit draws the title bar itself, with every
        // button whatever the flags say, and its minimize cannot be undone by
        // the program: a box answered by its own buttons (the toolkit's file
        // chooser and message boxes too) goes without it.
        if (sem_barra_propria_quando_tem_botoes() && !w->findChildren<QAbstractButton*>().isEmpty())
            f |= Qt::FramelessWindowHint;
        wh->setFlags(f);
        // Without a title bar, on a compositor that draws no shadow, nothing
        // else shows where the box ends over a screen of a near colour.
        if (f.testFlag(Qt::FramelessWindowHint) && sem_barra_propria_quando_tem_botoes() &&
            w->findChild<BordaDaCaixa*>(QLatin1String(nome_da_borda), Qt::FindDirectChildrenOnly) == nullptr)
            (new BordaDaCaixa(w))->show();
    }
    // A button that the toolkit makes the box's default presses itself on
    // Return wherever the keyboard is in the box (and on Return while it
    // has the keyboard): a key would then answer a question. None of the
    // program's boxes has one; a field that confirms on Return says so itself.
    if (!do_toolkit(w))
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    if (wh->transientParent() == nullptr) {
        // A box with no owner belongs to the box open below it, or else to the main window.
        QWidget* dono = QApplication::activeModalWidget();
        if (dono == nullptr || dono == w || !dono->isVisible()) dono = janela_;
        if (dono != nullptr && dono != w && dono->isVisible() && dono->windowHandle())
            wh->setTransientParent(dono->windowHandle());
    }
    // Modal to its own window: the window system then keeps it above that
    // window and gives it the keyboard when the window is brought forward.
    // (The window takes the widget's modality only when it changes: told here.)
    if (w->windowModality() == Qt::ApplicationModal && wh->transientParent() != nullptr) {
        w->setWindowModality(Qt::WindowModal);
        wh->setModality(Qt::WindowModal);
    }
    centrar(w);
}

void CaixasDaJanela::centrar(QWidget* w)
{
    QWindow* wh = w->windowHandle();
    const QWindow* dono = wh ? wh->transientParent() : nullptr;
    if (dono == nullptr || !dono->isVisible()) return;
    const QRect g = dono->frameGeometry();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The box's frame is centred, the manager's title bar included. Before
        // the manager has framed the box its frame is not known (the box sat
        // half a title bar low): it is centred again once it is
        // (caixa_movida). Once known, the frame's corner is asked for as such
        // and the manager places it: a position worked out through the
        // widget went by the frame the toolkit last knew, a stale one after
        // its window came back from minimized (the box sat a title bar high).
        // Not while the window is minimized (the box with it): the toolkit's
        // idea of where either is then is no place on the screen.
        if (!dono->isExposed() || dono->windowStates().testFlag(Qt::WindowMinimized)) return;
        const QMargins m = wh->frameMargins();
        w->setProperty(MARGENS_AO_CENTRAR, QRect(m.left(), m.top(), m.right(), m.bottom()));
        if (!m.isNull()) {
            const QSize t = w->size().grownBy(m);
            wh->setFramePosition(QPoint(g.x() + (g.width() - t.width()) / 2, g.y() + (g.height() - t.height()) / 2));
            return;
        }
    }
    const QSize t = w->frameGeometry().size();
    w->move(g.x() + (g.width() - t.width()) / 2, g.y() + (g.height() - t.height()) / 2);
}

void CaixasDaJanela::caixa_movida(QWidget* w)
{
    // Only a box this centred on X11, and only when its frame is not the
    // one it was centred with: the manager has framed it (or framed it
    // anew). A box a person drags keeps its frame, and stays where it is put.
    const QVariant antes = w->property(MARGENS_AO_CENTRAR);
    const QWindow* wh = w->windowHandle();
    if (!antes.isValid() || wh == nullptr || !w->isVisible()) return;
    const QMargins m = wh->frameMargins();
    if (antes.toRect() == QRect(m.left(), m.top(), m.right(), m.bottom())) return;
    centrar(w);
}

void CaixasDaJanela::caixa_mudou_de_tamanho(QWidget* w, const QResizeEvent& r)
{
    // Only a box of a fixed size, which the person cannot resize: its new
    // size is its own (a form opened inside it, a message grown), never a
    // person dragging an edge, whom a move would fight.
    if (!w->isVisible() || !r.oldSize().isValid() || r.oldSize() == r.size() || w->minimumSize() != w->maximumSize())
        return;
    // Once the code that resized it has placed it too.
    QPointer<QWidget> p(w);
    QTimer::singleShot(0, this, [this, p] {
        if (p && p->isVisible()) centrar(p);
    });
}

bool CaixasDaJanela::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type tipo = e->type();
    if (tipo != QEvent::Show && tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease &&
        tipo != QEvent::WindowActivate && tipo != QEvent::Resize && tipo != QEvent::Move)
        return false;
    if (!o->isWidgetType() || !janela_) return false;
    auto* w = static_cast<QWidget*>(o);
    switch (tipo) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& k = *static_cast<QKeyEvent*>(e);
        // Space (or Select) presses the button that has the keyboard:
        // the answer to a question would then be a key's, not the person's click.
        if ((k.key() == Qt::Key_Space || k.key() == Qt::Key_Select) && botao_de_caixa(o, janela_.data())) return true;
        // Eaten before the field, the list or the window's own handler sees it.
        return tipo == QEvent::KeyPress && atalho_sem_texto(k);
    }
    case QEvent::Show:
        if (w->isWindow() && w != janela_.data() && !passageira(w)) caixa_mostrada(w);
        return false;
    case QEvent::Resize:
        if (w->isWindow() && w != janela_.data() && !passageira(w))
            caixa_mudou_de_tamanho(w, *static_cast<QResizeEvent*>(e));
        return false;
    case QEvent::Move:
        if (w->isWindow() && w != janela_.data() && !passageira(w) && e->spontaneous()) caixa_movida(w);
        return false;
    case QEvent::WindowActivate: {
        if (!w->isWindow() || passageira(w)) return false;
        QWidget* caixa = QApplication::activeModalWidget();
        if (caixa == nullptr || caixa == w || !caixa->isVisible() || w->windowHandle() == nullptr ||
            !bloqueada_por(w->windowHandle(), caixa))
            return false;
        // Once the activation has run its course.
        QPointer<QWidget> p(caixa);
        QTimer::singleShot(0, this, [p] {
            if (!p || !p->isVisible()) return;
            p->raise();
            p->activateWindow();
        });
        return false;
    }
    default: return false;
    }
}

}  // namespace veltramond::telas::janela
