/*
 * Turns left presses into callbacks through event filters owned by the widget they watch, so a
 * filter goes when its widget does. ao_clicar adds a new filter on each call, while armar_clique
 * looks up the widget's one re-armable filter by object name and only swaps its action.
 * desarmar_clique empties that action and leaves the filter in place.
 */
#include "telas/selecao/cliques.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace veltramond::telas::selecao {

namespace {

bool pressao_esquerda(QEvent* ev)
{
    return ev->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton;
}

// Left-button presses of one widget handed to a callback.
class FiltroClique : public QObject {
public:
    FiltroClique(QObject* dono, std::function<void()> cb) : QObject(dono), cb_(std::move(cb)) {}
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (pressao_esquerda(ev)) {
            cb_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> cb_;
};

const char* const NOME_CLIQUE_ARMAVEL = "clique_armavel";

// The action runs from a copy, since disarming from inside it would destroy the function being
// executed along with its captures.
class CliqueArmavel : public QObject {
public:
    explicit CliqueArmavel(QObject* dono) : QObject(dono) { setObjectName(QString::fromUtf8(NOME_CLIQUE_ARMAVEL)); }
    std::function<void()> acao;
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (pressao_esquerda(ev)) {
            if (acao) {
                const auto a = acao;  // the action disarms this filter
                a();
            }
            return true;
        }
        return false;
    }
};

CliqueArmavel* clique_de(QWidget* w)
{
    // Direct children only, so that a filter belonging to a nested widget is not taken for this
    // one's.
    return dynamic_cast<CliqueArmavel*>(
        w->findChild<QObject*>(QString::fromUtf8(NOME_CLIQUE_ARMAVEL), Qt::FindDirectChildrenOnly));
}

}  // namespace

void ao_clicar(QWidget* w, std::function<void()> cb) { w->installEventFilter(new FiltroClique(w, std::move(cb))); }

void armar_clique(QWidget* w, std::function<void()> acao)
{
    auto* c = clique_de(w);
    if (!c) {
        c = new CliqueArmavel(w);
        w->installEventFilter(c);
    }
    c->acao = std::move(acao);
}

void desarmar_clique(QWidget* w)
{
    if (auto* c = clique_de(w)) c->acao = nullptr;
}

}  // namespace veltramond::telas::selecao
