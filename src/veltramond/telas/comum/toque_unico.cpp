#include "telas/comum/toque_unico.h"

#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QStyleHints>

#include "telas/comum/utils.h"

namespace veltramond::telas::comum::toque_unico {

namespace {

class Guarda : public QObject {
public:
    Guarda(QAbstractButton* botao, Tipo tipo) : QObject(botao)
    {
        // Already on screen when guarded: it came into view now.
        if (botao->isVisible()) marco_ = utils::agora_ms();
        if (tipo == Tipo::alterna)
            connect(botao, &QAbstractButton::clicked, this, [this] { marco_ = utils::agora_ms(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::Show: marco_ = utils::agora_ms(); return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!marco_) return false;
            const long long desde = utils::agora_ms() - *marco_;
            // A clock that went back (a test's hand-driven one came or went) refuses nothing.
            return desde >= 0 && desde < QGuiApplication::styleHints()->mouseDoubleClickInterval();
        }
        default: return false;
        }
    }

private:
    std::optional<long long> marco_;
};

}  // namespace

void proteger(QAbstractButton* botao, Tipo tipo)
{
    if (!botao) return;
    botao->installEventFilter(new Guarda(botao, tipo));
}

}  // namespace veltramond::telas::comum::toque_unico
