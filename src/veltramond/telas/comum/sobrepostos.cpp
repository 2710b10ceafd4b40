/*
 * Finds the one layer over a window that should take an Escape and hands the key to it. Boxes
 * drawn inside a window are registered through abrir and kept in opening order in a single list,
 * each with its closing function. Windows lying over it are not registered: they are looked up in
 * Qt at the moment of the press. escape tries those windows first, then the list from its newest
 * end, then the screen's action, and stops at the first that takes the key.
 */
#include "telas/comum/sobrepostos.h"

#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace veltramond::telas::comum::sobrepostos {

namespace {

struct Caixa {
    QPointer<QWidget> widget;
    std::function<void()> fechar;
};

// Interface thread only, like every widget.
std::vector<Caixa>& caixas()
{
    static std::vector<Caixa> lista;
    return lista;
}

bool conta_como_janela(const QWidget* w)
{
    if (!w->isWindow() || !w->isVisible()) return false;
    const Qt::WindowType tipo = w->windowType();
    return tipo != Qt::Popup && tipo != Qt::ToolTip && tipo != Qt::SplashScreen;
}

// The visible window that `janela` owns last in Qt's list, searched down its
// own dialogs first: the deepest one is the one on top.
QWidget* dono_de_cima(QWidget* janela)
{
    QWidget* achado = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == janela || !conta_como_janela(w)) continue;
        QWidget* dono = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (dono == janela) achado = w;
    }
    if (achado == nullptr) return nullptr;
    // If `janela` owns A and A owns B, the search goes on from A and returns B.
    QWidget* mais_acima = dono_de_cima(achado);
    return mais_acima ? mais_acima : achado;
}

void dar_a_tecla(QWidget* alvo)
{
    QWidget* janela = alvo->window();
    janela->raise();
    janela->activateWindow();
    QWidget* foco = janela->focusWidget() ? janela->focusWidget() : janela;
    QKeyEvent aperto(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(foco, &aperto);
    QKeyEvent soltura(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    if (foco) QCoreApplication::sendEvent(foco, &soltura);
}

}  // namespace

void abrir(QWidget* caixa, std::function<void()> fechar)
{
    if (caixa == nullptr) return;
    auto& lista = caixas();
    // A box opened again moves to the end with its new function, so it is listed once; entries of
    // destroyed widgets go too.
    std::erase_if(lista, [caixa](const Caixa& c) { return c.widget.isNull() || c.widget == caixa; });
    lista.push_back({caixa, std::move(fechar)});
}

QWidget* janela_por_cima(QWidget* janela)
{
    if (janela == nullptr) return nullptr;
    // Qt's active modal window wins even when `janela` does not own it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != janela && modal->isVisible())
        return modal;
    return dono_de_cima(janela);
}

Quem escape(QWidget* janela, const std::function<void()>& da_tela)
{
    if (QWidget* cima = janela_por_cima(janela)) {
        dar_a_tecla(cima);
        return Quem::dialogo;
    }
    auto& lista = caixas();
    std::erase_if(lista, [](const Caixa& c) { return c.widget.isNull(); });
    for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
        // A hidden box is passed over but stays listed, and counts again if it is shown again.
        if (!it->widget->isVisible() || it->widget->window() != janela) continue;
        // A copy: closing may open another box, which changes the list.
        const std::function<void()> fechar = it->fechar;
        if (fechar) fechar();
        return Quem::caixa;
    }
    if (da_tela) da_tela();
    return Quem::tela;
}

}  // namespace veltramond::telas::comum::sobrepostos
