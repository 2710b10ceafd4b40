#include "telas/seguranca/janela_chave.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "telas/splash/splash_estilo.h"
#include "telas/comum/utils.h"
#include "telas/janela/veltramond_app.h"

namespace veltramond::telas::seguranca {

JanelaChave::JanelaChave(QWidget* tela, VeltramondApp* app, const QString& titulo, int w, int h, int sw, int sh)
    : QWidget(tela, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint),
      app_(app)
{
    setObjectName(QStringLiteral("janela_chave"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(titulo);
    setStyleSheet(QStringLiteral("QWidget#janela_chave{background:%1;}").arg(estilo::css("gray14")));
    setFixedSize(w, h);
    move((sw - w) / 2, (sh - h) / 2);
    // The rest of the program receives no input while a key dialog is open.
    setWindowModality(Qt::ApplicationModal);
    if (app_) app_->definir_no_topo(false);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    lay = new QVBoxLayout(content);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    raiz->addWidget(content);

    utils::after(this, 50, [this] {
        activateWindow();
        raise();
    });
}

JanelaChave::~JanelaChave() = default;

void JanelaChave::limpar()
{
    // A step is often rebuilt from a click on one of its own buttons: the
    // old widgets leave the window now and are destroyed after the event.
    auto retirar = [](QWidget* w) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    };
    while (QLayoutItem* item = lay->takeAt(0)) {
        if (QWidget* w = item->widget()) retirar(w);
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* sub = l->takeAt(0)) {
                if (QWidget* w = sub->widget()) retirar(w);
                delete sub;
            }
        }
        delete item;
    }
    // Widgets made for a step but not yet placed in it.
    for (QWidget* w : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) retirar(w);
}

void JanelaChave::fechar()
{
    if (fechando_) return;
    fechando_ = true;
    if (app_) app_->definir_no_topo(true);
    hide();
    deleteLater();
}

QLabel* JanelaChave::texto(const QString& t, int px, const std::string& cor, bool negrito, int quebra, int acima,
                           int abaixo)
{
    if (acima) lay->addSpacing(acima);
    auto* lbl = estilo::rotulo(content, t, px, cor, negrito);
    lbl->setAlignment(Qt::AlignHCenter);
    if (quebra > 0) {
        // A fixed width: a wrapped label in a centred slot would shrink to one line.
        lbl->setWordWrap(true);
        lbl->setFixedWidth(quebra);
        ajustar_altura(lbl);
    }
    lay->addWidget(lbl, 0, Qt::AlignHCenter);
    if (abaixo) lay->addSpacing(abaixo);
    return lbl;
}

QHBoxLayout* JanelaChave::linha_botoes(int acima, int abaixo)
{
    if (acima) lay->addSpacing(acima);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addStretch(1);
    lay->addLayout(h);
    if (abaixo) lay->addSpacing(abaixo);
    return h;
}

QPushButton* JanelaChave::botao(const QString& t, int px, bool negrito, const std::string& cor,
                                const std::string& hover, int w, int h)
{
    estilo::Botao b;
    b.largura = w;
    b.altura = h;
    b.fonte_px = px;
    b.negrito = negrito;
    b.cor = cor;
    b.hover = hover;
    b.raio = std::max(4, h / 5);
    return estilo::botao(content, t, b);
}

QLineEdit* JanelaChave::entrada(int px, int w, int h, bool senha, int abaixo)
{
    auto* e = new QLineEdit(content);
    e->setFont(estilo::fonte(px));
    e->setFixedSize(w, h);
    if (senha) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character:9679;"));
    }
    lay->addWidget(e, 0, Qt::AlignHCenter);
    if (abaixo) lay->addSpacing(abaixo);
    return e;
}

void JanelaChave::espaco(int px) { lay->addSpacing(px); }

void JanelaChave::ajustar_altura(QLabel* lbl)
{
    if (!lbl->wordWrap() || lbl->maximumWidth() <= 0) return;
    lbl->setMinimumHeight(lbl->text().isEmpty() ? 0 : lbl->heightForWidth(lbl->maximumWidth()));
}

QCheckBox* JanelaChave::caixa(QWidget* pai, const QString& t, int px)
{
    auto* cb = new QCheckBox(t, pai);
    cb->setFont(estilo::fonte(px));
    const int lado = std::max(16, px);
    cb->setStyleSheet(QStringLiteral("QCheckBox{color:%1;background:transparent;spacing:10px;}"
                                     "QCheckBox::indicator{width:%2px;height:%2px;border:2px solid %3;"
                                     "border-radius:4px;background:%4;}"
                                     "QCheckBox::indicator:checked{background:%5;border-color:%5;}")
                          .arg(estilo::css("gray85"))
                          .arg(lado)
                          .arg(estilo::css("gray60"), estilo::css("gray20"), estilo::css("#2B5EA7")));
    return cb;
}

void JanelaChave::closeEvent(QCloseEvent* ev)
{
    if (fechando_) {
        ev->accept();
        return;
    }
    ev->ignore();
    if (ao_pedido_fechar) {
        // The handler may rebuild or close this window: run it after the event.
        auto f = ao_pedido_fechar;
        utils::after(this, 0, [f] { f(); });
    }
}

void JanelaChave::keyPressEvent(QKeyEvent* ev)
{
    // Escape asks to close, as the window's own close button does: the
    // dialog's handler decides (a code not yet committed asks first).
    if (ev->key() == Qt::Key_Escape) {
        ev->accept();
        if (ao_pedido_fechar) {
            auto f = ao_pedido_fechar;
            utils::after(this, 0, [f] { f(); });
        }
        return;
    }
    QWidget::keyPressEvent(ev);
}

}  // namespace veltramond::telas::seguranca
