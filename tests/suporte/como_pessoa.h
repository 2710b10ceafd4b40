#pragma once
// What a person does to a screen, for its tests: the window shown and
// exposed first, then a control found by its object name and pressed with a
// mouse press and release at its middle, or given keys. A control that is
// missing, hidden or under another window fails the test by its name instead
// of being pressed anyway.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include <QApplication>
#include <QCheckBox>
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
    return esperar_ate("the window exposed", [janela] {
        return janela->windowHandle() && janela->windowHandle()->isExposed() && janela->isActiveWindow();
    }, std::chrono::seconds(10));
}

// The control of type W named `nome` under `raiz`; null when there is none.
template <class W = QWidget>
W* achar(const QObject* raiz, const char* nome)
{
    return raiz ? raiz->findChild<W*>(QString::fromUtf8(nome)) : nullptr;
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
    const bool pronto = esperar_ate("a control on screen", [&] {
        return vivo && vivo->isVisible() && vivo->window()->windowHandle() && vivo->window()->windowHandle()->isExposed();
    }, std::chrono::seconds(10));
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

// A left press and release on `w` (or at `onde`, in its own coordinates).
inline ::testing::AssertionResult premir(QWidget* w, QPoint onde = {})
{
    auto r = ao_alcance(w);
    if (!r) return r;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, onde.isNull() ? ponto_de_premir(w) : onde);
    return ::testing::AssertionSuccess();
}
// The same, for the control named `nome` under `raiz`.
inline ::testing::AssertionResult premir(const QObject* raiz, const char* nome)
{
    QWidget* w = achar(raiz, nome);
    if (!w) return ::testing::AssertionFailure() << "no control named " << nome;
    return premir(w);
}

// Two presses in quick succession, with no turn of the event loop between
// them (a double click, or an impatient second press): what the first one
// queued has not run yet when the second arrives.
inline ::testing::AssertionResult premir_duas_vezes(QWidget* w)
{
    auto r = ao_alcance(w);
    if (!r) return r;
    const QPoint meio = ponto_de_premir(w);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, meio);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, meio);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, meio);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, meio);
    return ::testing::AssertionSuccess();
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
        return ::testing::AssertionFailure() << botao->objectName().toStdString()
                                             << ": a press inside the double-click interval was taken";
    avancar(1);
    if (auto r = premir(botao); !r) return r;
    QApplication::processEvents();
    if (!levou())
        return ::testing::AssertionFailure() << botao->objectName().toStdString()
                                             << ": the press after the interval was not taken";
    return ::testing::AssertionSuccess();
}

// A key pressed and let go where the keyboard is in `w`'s window (the focused
// control, else the window itself), as a person's key arrives.
inline ::testing::AssertionResult teclar(QWidget* w, Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    if (!w) return ::testing::AssertionFailure() << "no window for the key";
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

}  // namespace vt_teste
