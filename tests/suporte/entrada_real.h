#pragma once
// What a person does to a screen, in a test: the window shown and exposed
// first, then each control found by its object name and pressed with the
// mouse (press and release) or typed into, as the window system delivers it.
// Each helper fails, naming the control, where a person could not do it: a
// control missing, hidden or outside its window.

#include <chrono>
#include <string>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "suporte/espera.h"

namespace vt_teste {

// Shows `janela` (a top-level widget) and waits until it is exposed.
inline ::testing::AssertionResult mostrar_janela(QWidget* janela)
{
    if (!janela) return ::testing::AssertionFailure() << "no window to show";
    janela->show();
    janela->activateWindow();
    return esperar_ate("the window exposed", [janela] {
        return janela->windowHandle() && janela->windowHandle()->isExposed();
    });
}

// The control named `nome` under `raiz`, of type W (null when none).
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

// Whether a person can reach `w` with the pointer: shown in an exposed window.
inline ::testing::AssertionResult alcancavel(const QWidget* w, const char* nome = "")
{
    if (!w) return ::testing::AssertionFailure() << "no control '" << nome << "'";
    const std::string quem = w->objectName().isEmpty() ? std::string(nome) : w->objectName().toStdString();
    if (!w->isVisible()) return ::testing::AssertionFailure() << "'" << quem << "' is not on screen";
    const QWidget* janela = w->window();
    if (!janela->windowHandle() || !janela->windowHandle()->isExposed())
        return ::testing::AssertionFailure() << "the window of '" << quem << "' is not exposed";
    return ::testing::AssertionSuccess();
}

// A left click (press, then release) at `pos` in `w` (its centre by default),
// then the events the click queued.
inline ::testing::AssertionResult premir(QWidget* w, QPoint pos = {}, Qt::MouseButton botao = Qt::LeftButton)
{
    if (auto r = alcancavel(w); !r) return r;
    if (pos.isNull()) pos = w->rect().center();
    QTest::mouseClick(w, botao, Qt::NoModifier, pos);
    QApplication::processEvents();
    return ::testing::AssertionSuccess();
}
// The control named `nome` under `raiz`, clicked.
inline ::testing::AssertionResult premir(const QObject* raiz, const char* nome)
{
    QWidget* w = achar(raiz, nome);
    if (!w) return ::testing::AssertionFailure() << "no control '" << nome << "'";
    return premir(w);
}

// A double click as the window system sends it: press, release, then the
// second press as a double click, and its release.
inline ::testing::AssertionResult premir_duas_vezes(QWidget* w, QPoint pos = {})
{
    if (auto r = alcancavel(w); !r) return r;
    if (pos.isNull()) pos = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, pos);
    QApplication::processEvents();
    return ::testing::AssertionSuccess();
}

// A click on what a canvas shows of `item` (its centre), on the canvas's viewport.
inline ::testing::AssertionResult premir_item(QGraphicsView* vista, const QGraphicsItem* item)
{
    if (!vista || !item) return ::testing::AssertionFailure() << "no canvas or no item to press";
    const QPoint pos = vista->mapFromScene(item->sceneBoundingRect().center());
    if (!vista->viewport()->rect().contains(pos))
        return ::testing::AssertionFailure() << "the item lies outside the canvas's view";
    return premir(vista->viewport(), pos);
}

// A key pressed and released on `w` (the focused widget of the active window when null).
inline ::testing::AssertionResult teclar(QWidget* w, Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    if (!w) w = QApplication::focusWidget();
    if (!w) return ::testing::AssertionFailure() << "no widget to take the key";
    QTest::keyClick(w, tecla, mod);
    QApplication::processEvents();
    return ::testing::AssertionSuccess();
}
// Text typed into `w`, one key at a time.
inline ::testing::AssertionResult digitar(QWidget* w, const QString& texto)
{
    if (auto r = alcancavel(w); !r) return r;
    QTest::keyClicks(w, texto);
    QApplication::processEvents();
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

// Text typed over what a field held: all of it selected with Ctrl+A and
// deleted, then the new text key by key.
inline ::testing::AssertionResult digitar_sobre(QWidget* campo, const QString& texto)
{
    if (auto r = alcancavel(campo); !r) return r;
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Delete);
    if (!texto.isEmpty()) QTest::keyClicks(campo, texto);
    QApplication::processEvents();
    return ::testing::AssertionSuccess();
}

}  // namespace vt_teste
