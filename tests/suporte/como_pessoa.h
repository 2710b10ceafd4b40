#pragma once
// What a person does to a screen, for its tests: the window shown and
// exposed first, then a control found by its object name and pressed with a
// mouse press and release (a switch on its mark, anything else at its middle),
// or given keys, or an item of a canvas pressed where the canvas shows it. A
// control that is missing, hidden or in a window not yet exposed fails the
// test by its name instead of being pressed anyway. Every wait is bounded.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPointer>
#include <QRadioButton>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "suporte/espera.h"

namespace vt_teste {

// Shows the top-level window `janela`, makes it the active one and waits
// (bounded) until the window system has exposed it: only then do presses
// and keys reach it as they reach a person's window.
inline ::testing::AssertionResult mostrar(QWidget* janela)
{
    if (!janela) return ::testing::AssertionFailure() << "no window to show";
    janela = janela->window();
    janela->show();
    janela->raise();
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
    return esperar_ate(
        "the window exposed",
        [janela] { return janela->windowHandle() && janela->windowHandle()->isExposed() && janela->isActiveWindow(); },
        std::chrono::seconds(10));
}

// The control of type W named `nome` under `raiz`; null when there is none.
template <class W = QWidget>
W* achar(const QObject* raiz, const QString& nome)
{
    return raiz ? raiz->findChild<W*>(nome) : nullptr;
}
template <class W = QWidget>
W* achar(const QObject* raiz, const char* nome)
{
    return achar<W>(raiz, QString::fromUtf8(nome));
}

// Whether a person can press `w`: it exists and it is shown in a window the
// window system has exposed (a disabled control can be pressed; it just does
// nothing). A window just opened may take a few turns of the event loop to be
// exposed: waited for, bounded.
inline ::testing::AssertionResult ao_alcance(const QWidget* w, const std::string& nome = {})
{
    const std::string quem = nome.empty() ? (w ? w->objectName().toStdString() : std::string("?")) : nome;
    if (!w) return ::testing::AssertionFailure() << "no control named " << quem;
    QPointer<const QWidget> vivo(w);
    const bool pronto = esperar_ate(
        "a control on screen",
        [&] {
            return vivo && vivo->isVisible() && vivo->window()->windowHandle() &&
                   vivo->window()->windowHandle()->isExposed();
        },
        std::chrono::seconds(10));
    if (!vivo) return ::testing::AssertionFailure() << quem << " went away";
    if (!pronto && !w->isVisible()) return ::testing::AssertionFailure() << quem << " is not on screen";
    if (!pronto) return ::testing::AssertionFailure() << "the window of " << quem << " is not shown";
    return ::testing::AssertionSuccess();
}

// Where a person presses `w`: a switch or an option on its mark (the
// middle of a wide one may lie past its text, where it takes no press),
// anything else in the middle.
inline QPoint ponto_de_premir(const QWidget* w)
{
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return QPoint(std::min(8, w->width() / 2), w->height() / 2);
    return w->rect().center();
}

// A press and release of `botao` on `w` (or at `onde`, in its own coordinates).
inline ::testing::AssertionResult premir(QWidget* w, QPoint onde = {}, Qt::MouseButton botao = Qt::LeftButton)
{
    auto r = ao_alcance(w);
    if (!r) return r;
    QTest::mouseClick(w, botao, Qt::NoModifier, onde.isNull() ? ponto_de_premir(w) : onde);
    return ::testing::AssertionSuccess();
}
// The same, for the control named `nome` under `raiz`.
inline ::testing::AssertionResult premir(const QObject* raiz, const char* nome)
{
    QWidget* w = achar(raiz, nome);
    if (!w) return ::testing::AssertionFailure() << "no control named " << nome;
    return premir(w);
}

// A double click as the window system sends it: press, release, press,
// release, a millisecond apart, given to `w`'s window at `w`'s point (its
// mark or middle, or `onde`). The application makes the second press a double
// click, as with a person's hand, and the test's input clock is then moved
// past the double-click interval so that no later press joins this one. The
// four come with no turn of the event loop between them: what the first press
// queued has not run yet when the second arrives.
inline ::testing::AssertionResult premir_duas_vezes(QWidget* w, QPoint onde = {})
{
    auto r = ao_alcance(w);
    if (!r) return r;
    const std::string quem = w->objectName().toStdString();
    QWindow* janela = w->window()->windowHandle();
    const QPoint local = onde.isNull() ? ponto_de_premir(w) : onde;
    const QPointF global = w->mapToGlobal(QPointF(local));
    const QPointF na_janela = janela->mapFromGlobal(global);
    const int intervalo = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Clear of any press before it, so that the first press starts a click.
    int instante = QTest::lastMouseTimestamp + std::max(intervalo, QTest::mouseDoubleClickInterval) + 1;
    QPointer<QWindow> viva(janela);
    for (int vez = 0; vez < 2 && viva; ++vez) {
        qt_handleMouseEvent(viva, na_janela, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, ++instante);
        if (!viva) break;
        qt_handleMouseEvent(viva, na_janela, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, ++instante);
    }
    QTest::lastMouseTimestamp = instante + std::max(intervalo, QTest::mouseDoubleClickInterval);
    if (!viva) return ::testing::AssertionFailure() << "the window of " << quem << " went away during the double click";
    return ::testing::AssertionSuccess();
}

// A press on what a canvas shows of `item` (its centre), on the canvas's viewport.
inline ::testing::AssertionResult premir_item(QGraphicsView* vista, const QGraphicsItem* item)
{
    if (!vista || !item) return ::testing::AssertionFailure() << "no canvas or no item to press";
    const QPoint pos = vista->mapFromScene(item->sceneBoundingRect().center());
    if (!vista->viewport()->rect().contains(pos))
        return ::testing::AssertionFailure()
               << "the item lies outside the view of " << vista->objectName().toStdString();
    return premir(vista->viewport(), pos);
}

// One press per intent on a button that moves on, on a screen just shown:
// with the test's clock moved by `avancar(ms)`, a press one millisecond
// before the double-click interval ends is the rest of the double click that
// brought the screen and is not taken (`levou` stays false); the press at its
// end is taken.
inline ::testing::AssertionResult um_toque_por_intencao(QWidget* botao, const std::function<void(int)>& avancar,
                                                        const std::function<bool()>& levou)
{
    const int intervalo = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    avancar(intervalo - 1);
    if (auto r = premir(botao); !r) return r;
    QApplication::processEvents();
    if (levou())
        return ::testing::AssertionFailure()
               << botao->objectName().toStdString() << ": a press inside the double-click interval was taken";
    avancar(1);
    if (auto r = premir(botao); !r) return r;
    QApplication::processEvents();
    if (!levou())
        return ::testing::AssertionFailure()
               << botao->objectName().toStdString() << ": the press after the interval was not taken";
    return ::testing::AssertionSuccess();
}

// A key pressed and let go where the keyboard is in `w`'s window, as a
// person's key arrives. Given a control that does not hold the keyboard (nor
// any control inside it does), the keyboard goes to it first, as a Tab or a
// click would take it there; given a window or a screen, the key goes to
// whatever holds the keyboard in it (the window itself when nothing does).
inline ::testing::AssertionResult teclar(QWidget* w, Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    if (!w) return ::testing::AssertionFailure() << "no control for the key";
    if (auto r = ao_alcance(w); !r) return r;
    QWidget* foco = w->window()->focusWidget();
    if (w != w->window() && w->focusPolicy() != Qt::NoFocus && foco != w && !(foco && w->isAncestorOf(foco)))
        w->setFocus(Qt::TabFocusReason);
    QWidget* alvo = w->window()->focusWidget() ? w->window()->focusWidget() : w->window();
    auto r = ao_alcance(alvo);
    if (!r) return r;
    QTest::keyClick(alvo, tecla, mod);
    return ::testing::AssertionSuccess();
}

// Text typed into the field `w` after a click on it (the keyboard goes there).
inline ::testing::AssertionResult digitar_em(QWidget* w, const QString& texto)
{
    auto r = premir(w);
    if (!r) return r;
    QTest::keyClicks(w, texto);
    return ::testing::AssertionSuccess();
}

// Text typed over what a field held: the keyboard taken to it, all of it
// selected with Ctrl+A and deleted, then the new text key by key.
inline ::testing::AssertionResult digitar_sobre(QWidget* campo, const QString& texto)
{
    if (auto r = ao_alcance(campo); !r) return r;
    campo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Delete);
    if (!texto.isEmpty()) QTest::keyClicks(campo, texto);
    return ::testing::AssertionSuccess();
}

// The window named `nome` (a dialog over the screen) once it is shown and
// exposed; null when none comes within the wait.
template <class W = QWidget>
W* janela_exposta(const char* nome)
{
    W* achada = nullptr;
    const bool veio = esperar_ate(nome, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* j = qobject_cast<W*>(w); j && j->isVisible() && j->objectName() == QLatin1String(nome) &&
                                               j->windowHandle() && j->windowHandle()->isExposed())
                achada = j;
        return achada != nullptr;
    });
    return veio ? achada : nullptr;
}

}  // namespace vt_teste
