/*
 * Builds two scrolling columns side by side, folders and contents, and fills the folder one from
 * groups of entries. The constructor sets one style sheet on the folder column, and mostrar_pastas
 * picks a rule from it by giving each button an object name. A click hands the entry's value to
 * ao_escolher, whose owner is expected to call mostrar_pastas again to move the mark. The last
 * groups and mark are kept so that an identical call costs nothing.
 */
#include "telas/galerias/corpo_galeria.h"

#include <algorithm>

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>

#include "telas/comum/widgets_scroll.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::galerias {

namespace {
using comum::estilo::hex;
// The first arg call fills %1 to %3 together, then %4 and %5 follow one at a time, so the numbers
// in the text must keep this order.
QString regra_pasta(const char* nome, const char* fundo, const char* hover, int fonte, bool negrito)
{
    return comum::estilo::folha(
               "QPushButton#%1 { background:%2; color:@texto_sobre_cor; border:none; border-radius:7px;"
               " font-size:%4px; font-weight:%5; text-align:left; padding:0 6px; }"
               " QPushButton#%1:hover { background:%3; }")
        .arg(QLatin1String(nome), hex(fundo), hex(hover))
        .arg(fonte)
        .arg(negrito ? QStringLiteral("bold") : QStringLiteral("normal"));
}
}  // namespace

// Taking index 0 until null works because the remaining items move up. takeAt hands over the item,
// hence the delete; spacers have no widget and lose just the item. The widget must already have a
// layout.
void esvaziar_layout(QWidget* w)
{
    auto* lay = w->layout();
    while (auto* item = lay->takeAt(0)) {
        if (auto* x = item->widget()) x->deleteLater();
        delete item;
    }
}

CorpoGaleria::CorpoGaleria(QWidget* pai, int largura_pastas, int altura_area, int sh, int fonte) : QWidget(pai)
{
    auto* lc = new QHBoxLayout(this);
    lc->setContentsMargins(6, 6, 6, 6);
    lc->setSpacing(6);
    _pastas = new comum::utils::CTkScrollRapido(this, css(cor::fundo_item));
    _pastas->setFixedWidth(largura_pastas);
    // A 45th of the screen height, but at least 20: 1080 gives 24, while 768 would give 17 and
    // becomes 20.
    _pastas->verticalScrollBar()->setFixedWidth(std::max(20, sh / 45));
    lc->addWidget(_pastas);
    _area = new comum::utils::CTkScrollRapido(this, css(cor::fundo_painel));
    _area->setMinimumHeight(altura_area);
    _area->verticalScrollBar()->setFixedWidth(std::max(20, sh / 45));
    lc->addWidget(_area, 1);
    // The entries are rebuilt on every change: one sheet, matched by name,
    // instead of one per button.
    _pastas->conteudo()->setStyleSheet(
        _pastas->conteudo()->styleSheet() + regra_pasta("pasta", cor::botao, cor::botao_claro_hover, fonte, false) +
        regra_pasta("pasta_atual", cor::acao, cor::acao_escura, fonte, true) +
        regra_pasta("pasta_lixeira", cor::botao_discreto, cor::perigo_escuro, fonte, false) +
        regra_pasta("pasta_lixeira_atual", cor::perigo, cor::perigo_escuro, fonte, true) +
        QStringLiteral("QFrame#sep_pastas { background:%1; }").arg(css(cor::botao_claro)));
}

void CorpoGaleria::mostrar_pastas(const std::vector<std::vector<Entrada>>& grupos, const std::string& atual)
{
    // A grid rebuild (a column change, a refresh) comes through here too: new
    // buttons would be styled and laid out again for nothing.
    if (_mostrada && grupos == _grupos_mostrados && atual == _atual_mostrada) return;
    // _mostrada tells a first call with empty groups from a repeat; without it that call would
    // match the initial members and return early.
    _mostrada = true;
    _grupos_mostrados = grupos;
    _atual_mostrada = atual;
    QWidget* cont = _pastas->conteudo();
    esvaziar_layout(cont);
    auto* lay = qobject_cast<QBoxLayout*>(cont->layout());
    bool primeiro = true;
    for (const auto& grupo : grupos) {
        // The line goes before a group, not after it, so none trails the last one. An empty group
        // still gets its line.
        if (!primeiro) {
            auto* sep = new QFrame(cont);
            sep->setObjectName(QStringLiteral("sep_pastas"));
            sep->setFixedHeight(1);
            lay->addWidget(sep);
        }
        primeiro = false;
        for (const auto& e : grupo) {
            const bool marcada = e.valor == atual;
            auto* b = new QPushButton(e.texto, cont);
            b->setFixedHeight(28);
            // The name chooses one of the four rules set in the constructor; a name changed here
            // must change there too.
            b->setObjectName(e.lixeira
                                 ? (marcada ? QStringLiteral("pasta_lixeira_atual") : QStringLiteral("pasta_lixeira"))
                                 : (marcada ? QStringLiteral("pasta_atual") : QStringLiteral("pasta")));
            b->setCursor(Qt::PointingHandCursor);
            // The value is copied because `e` belongs to the caller's vector, which may be gone by
            // the click. ao_escolher is read at click time, so it can be assigned after the
            // buttons exist.
            connect(b, &QPushButton::clicked, this, [this, v = e.valor] {
                if (ao_escolher) ao_escolher(v);
            });
            lay->addWidget(b);
        }
    }
    // The stretch keeps the buttons at the top. It is a layout item too, so esvaziar_layout
    // removes it before the next fill.
    lay->addStretch();
}

}  // namespace veltramond::telas::galerias
