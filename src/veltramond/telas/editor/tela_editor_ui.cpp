/*
 * Builds widgets already styled and parented, so Qt's parent tree owns them and callers hold plain
 * pointers. Styling is text: colours are written into sheet strings, and rules are tied to a class
 * or an object name. Padding comes from wrapper boxes whose layout margins hold it, while the
 * outer layout sees just the box. Clearing works the other way, detaching and hiding widgets now
 * and leaving their deletion to the event loop.
 */
#include "telas/editor/tela_editor_ui.h"

#include <QFrame>
#include <QLayout>

#include "base/cores.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::editor::ui {

QPushButton* botao(QWidget* pai, const QString& texto, int tam, bool negrito, std::string_view cor,
                   std::string_view hover, int raio, std::string_view cor_texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setFont(fonte(tam, negrito));
    b->setCursor(Qt::PointingHandCursor);
    // Room at the sides, so that a button sized by its text never clips it.
    b->setStyleSheet(comum::estilo::estilo_botao(cor, hover, raio, cor_texto) +
                     QStringLiteral("QPushButton{padding:0 12px;}"));
    return b;
}

QFrame* quadro(QWidget* pai, std::string_view cor, int raio, std::string_view borda, int largura_borda,
               const QString& nome_proprio)
{
    // Shared by all calls and never reset, so generated names stay distinct: the first unnamed
    // frame is q1, the next q2. A caller's own name leaves the count alone.
    static int seq = 0;
    auto* f = new QFrame(pai);
    const QString nome = nome_proprio.isEmpty() ? QStringLiteral("q%1").arg(++seq) : nome_proprio;
    f->setObjectName(nome);
    QString qss = QStringLiteral("QFrame#%1{background:%2;border-radius:%3px;").arg(nome, css(cor)).arg(raio);
    if (largura_borda > 0) qss += QStringLiteral("border:%1px solid %2;").arg(largura_borda).arg(css(borda));
    f->setStyleSheet(qss + QStringLiteral("}"));
    return f;
}

void empacotar(QBoxLayout* lay, QWidget* w, int esq, int dir, int cima, int baixo, int stretch, Qt::Alignment alin)
{
    auto* caixa = new QWidget(lay->parentWidget());
    caixa->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(caixa);
    h->setContentsMargins(esq, cima, dir, baixo);
    h->setSpacing(0);
    w->setParent(caixa);
    // Without an alignment the widget fills the box inside its margins; with one it keeps its own
    // size and is placed there. The stretch goes to the box in either case.
    if (alin)
        h->addWidget(w, 0, alin);
    else
        h->addWidget(w);
    lay->addWidget(caixa, stretch);
}

QWidget* caixa_empacotada(QBoxLayout* lay, int esq, int dir, int cima, int baixo, int stretch)
{
    auto* caixa = new QWidget(lay->parentWidget());
    caixa->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(caixa);
    h->setContentsMargins(esq, cima, dir, baixo);
    h->setSpacing(0);
    lay->addWidget(caixa, stretch);
    return caixa;
}

// The box must already have a layout, as one from caixa_empacotada does; there is no null check.
void por_na_caixa(QWidget* caixa, QWidget* w) { caixa->layout()->addWidget(w); }

QString estilo_marcas(const QString& seletor)
{
    const QString cb = seletor.isEmpty() ? QStringLiteral("QCheckBox") : seletor;
    const QString rb = seletor.isEmpty() ? QStringLiteral(",QRadioButton") : QString();
    // Each selector in a comma list needs its own suffix: by default "::indicator" gives
    // "QCheckBox::indicator,QRadioButton::indicator", with a seletor just that one.
    auto regra = [&](const char* sub) {
        return cb + QLatin1String(sub) + (rb.isEmpty() ? QString() : rb + QLatin1String(sub));
    };
    QString qss = regra("::indicator") +
                  QStringLiteral("{width:16px;height:16px;border:2px solid %1;background:transparent;}")
                      .arg(css(cor::borda_marca));
    qss += cb + QStringLiteral("::indicator{border-radius:4px;}");
    // 16px plus a 2px border each side is 20px, so a radius of 10 makes a full circle.
    if (!rb.isEmpty()) qss += QStringLiteral("QRadioButton::indicator{border-radius:10px;}");
    qss += regra("::indicator:checked") + QStringLiteral("{") + comum::estilo::marca_ligada() + QStringLiteral("}");
    qss += regra("::indicator:hover") + folha("{border-color:@marca_clara;}");
    // Stays after the hover rule: at equal weight the later one wins, so a disabled mark keeps its
    // dull border under the pointer.
    qss += regra("::indicator:disabled") + QStringLiteral("{border-color:%1;}").arg(css(cor::borda));
    return qss;
}

QString estilo_botao_ajuda(const QString& seletor)
{
    return seletor + folha("{color:@info;background:%1;border:none;border-radius:4px;padding:0 2px;}")
                         .arg(css(cor::fundo_destaque));
}

QPushButton* botao_ajuda(QWidget* pai, int tam, const QString& nome)
{
    auto* b = new QPushButton(QStringLiteral(" ? "), pai);
    b->setFont(fonte(tam, true));
    b->setCursor(Qt::PointingHandCursor);
    if (nome.isEmpty()) {
        b->setStyleSheet(estilo_botao_ajuda(QStringLiteral("QPushButton")));
    } else {
        b->setObjectName(nome);
    }
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

void descartar(QWidget* w)
{
    if (!w) return;
    if (auto* pai = w->parentWidget(); pai && pai->layout()) pai->layout()->removeWidget(w);
    w->hide();
    w->deleteLater();
}

void limpar(QWidget* w)
{
    if (!w) return;
    // Direct children suffice, since deeper ones die with their parents. The list is a copy, so
    // discarding while looping is fine, and the layout of `w` stays for refilling.
    for (QWidget* filho : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) descartar(filho);
}

QVBoxLayout* coluna(QWidget* conteudo)
{
    // Null when the content has no layout or one of another kind; none is created here.
    auto* v = qobject_cast<QVBoxLayout*>(conteudo->layout());
    if (v) v->setSpacing(0);
    return v;
}

}  // namespace veltramond::telas::editor::ui
