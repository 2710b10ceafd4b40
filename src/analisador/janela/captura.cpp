#include "janela/captura.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace analisador::janela {

Captura& Captura::instancia()
{
    static Captura c;
    return c;
}

void Captura::capturar(QWidget* janela)
{
    if (!instalado_) {
        qApp->installEventFilter(this);
        instalado_ = true;
    }
    detentores_.emplace_back(janela);
}

QWidget* Captura::detentor() const
{
    for (auto it = detentores_.rbegin(); it != detentores_.rend(); ++it)
        if (*it && (*it)->isVisible()) return *it;
    return nullptr;
}

bool Captura::eventFilter(QObject* alvo, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut: break;
    default: return false;
    }
    auto* w = qobject_cast<QWidget*>(alvo);
    if (!w) return false;
    std::erase_if(detentores_, [](const QPointer<QWidget>& p) { return p.isNull(); });
    QWidget* dono = detentor();
    if (!dono) return false;
    // Popups of the holder (a drop-down list) are its own.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p == dono) return false;
    return true;
}

}  // namespace analisador::janela

#include "moc_captura.cpp"
