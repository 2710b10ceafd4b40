// The PT / EN / ES selector: the widget half of the translation module.
#include "telas/comum/i18n_seletor.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>

#include "base/i18n.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::comum::i18n {

namespace {

// Keeps the selector in the parent's bottom-right corner, offset by dx, dy.
class CantoInferiorDireito : public QObject {
public:
    // Parented to the widget it places, so it is destroyed along with it. That widget must already
    // have a parent, because the filter goes on the parent.
    CantoInferiorDireito(QWidget* alvo, int dx, int dy) : QObject(alvo), alvo_(alvo), dx_(dx), dy_(dy)
    {
        alvo->parentWidget()->installEventFilter(this);
        posicionar();
    }
    void posicionar()
    {
        QWidget* pai = alvo_->parentWidget();
        // The size comes first because the move subtracts it from the parent's. In an 800 px wide
        // parent, a 129 px wide frame with dx_ 13 lands at x = 658.
        alvo_->adjustSize();
        alvo_->move(pai->width() - dx_ - alvo_->width(), pai->height() - dy_ - alvo_->height());
        alvo_->raise();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Show is watched as well as Resize, so the corner is worked out again when the parent
        // comes up. The parent still gets the event, as the filter returns false.
        if (o == alvo_->parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) posicionar();
        return false;
    }

private:
    QWidget* alvo_;
    int dx_, dy_;
};

using estilo::hex;

}  // namespace

void _trocar(const std::string& idioma, QObject* app)
{
    // Stored before the rebuild is queued, so the rebuild finds the new language in place. With a
    // null app the language is still stored and nothing is rebuilt.
    base::i18n::definir_idioma(idioma);
    // Queued: the rebuild destroys the screen that holds the clicked button.
    if (app) QMetaObject::invokeMethod(app, "recarregar_idioma", Qt::QueuedConnection);
}

QFrame* criar_seletor(QWidget* parent, QObject* app, int font_size)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("seletor_idioma"));
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setStyleSheet(QStringLiteral("QFrame#seletor_idioma { background: transparent; }"));
    auto* lay = new QHBoxLayout(frame);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // At the default 13 px font a button is 39 wide and 26 high, with a corner radius of 6.
    const int largura = std::max(36, 3 * font_size);
    const int altura = std::max(26, 2 * font_size);
    const int raio = altura / 4;
    QFont fonte = frame->font();
    fonte.setPixelSize(font_size);
    fonte.setBold(true);
    const std::string atual = base::i18n::idioma_atual();
    // If app is destroyed before a click, this reads null and _trocar only stores the language.
    QPointer<QObject> alvo(app);
    for (const auto& [codigo, rotulo] : base::i18n::IDIOMAS) {
        const bool ativo = atual == codigo;
        auto* bt = new QPushButton(QString::fromLatin1(rotulo), frame);
        bt->setObjectName(QStringLiteral("idioma_%1").arg(QString::fromLatin1(codigo)));
        bt->setFixedSize(largura, altura);
        bt->setFont(fonte);
        bt->setCursor(Qt::PointingHandCursor);
        bt->setFocusPolicy(Qt::NoFocus);
        // The first arg call fills %1 to %3 together and leaves %4 for the radius.
        bt->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %4px; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(ativo ? css(cor::destaque) : css(cor::fundo_destaque),
                                   ativo ? css(cor::texto_escolhido) : css(cor::texto_suave),
                                   ativo ? css(cor::destaque_escuro) : css(cor::botao_discreto_hover))
                              .arg(raio));
        lay->addSpacing(2);
        lay->addWidget(bt);
        lay->addSpacing(2);
        const std::string cod = codigo;
        QObject::connect(bt, &QPushButton::clicked, frame, [cod, alvo] { _trocar(cod, alvo.data()); });
    }
    // Created last: its constructor sizes the frame at once, so the buttons must already be in the
    // layout.
    new CantoInferiorDireito(frame, std::max(12, font_size), std::max(10, font_size));
    return frame;
}

}  // namespace veltramond::telas::comum::i18n
