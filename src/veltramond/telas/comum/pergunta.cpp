#include "telas/comum/pergunta.h"

#include <memory>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/janela_centrada.h"

namespace veltramond::telas::comum::pergunta {

namespace {

QLabel* rotulo_centrado(QWidget* pai, const char* chave, int tam, bool negrito, const char* cor) {
    auto* l = estilo::rotulo(pai, base::i18n::tq(chave), tam, cor, negrito);
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

QPushButton* botao(QWidget* pai, QHBoxLayout* linha, const Botao& b, int altura, int fonte, const char* nome) {
    auto* btn = new QPushButton(base::i18n::tq(b.chave), pai);
    btn->setObjectName(QString::fromLatin1(nome));
    QFont f = btn->font();
    f.setPixelSize(fonte);
    btn->setFont(f);
    btn->setFixedSize(b.largura, altura);
    btn->setStyleSheet(comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;}"
                                      "QPushButton:hover{background:%2;}")
                           .arg(estilo::hex(b.cor), estilo::hex(b.hover))
                           .arg(altura / 4));
    linha->addWidget(btn);
    return btn;
}

}  // namespace

void mostrar(QDialog* dlg, const Pergunta& p, std::function<void(bool)> resposta) {
    utils::preparar_janela(dlg, p.nome, QString(), p.largura, p.altura, p.sw, p.sh);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(0, p.topo, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(rotulo_centrado(dlg, p.titulo, p.fonte_titulo, true, p.cor_titulo));
    lay->addSpacing(p.entre);
    lay->addWidget(rotulo_centrado(dlg, p.linha, p.fonte_linha, false, p.cor_linha));
    lay->addSpacing(p.folga);
    auto* frame_btns = new QWidget(dlg);
    auto* lb = new QHBoxLayout(frame_btns);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->setSpacing(12);
    auto* nao = botao(frame_btns, lb, p.nao, p.altura_botao, p.fonte_botao, "btn_nao");
    auto* sim = botao(frame_btns, lb, p.sim, p.altura_botao, p.fonte_botao, "btn_sim");
    lay->addWidget(frame_btns, 0, Qt::AlignHCenter);
    lay->addSpacing(p.folga);
    lay->addStretch(1);

    auto respondido = std::make_shared<bool>(false);
    auto responder = [dlg, respondido, resposta = std::move(resposta)](bool r) {
        if (*respondido) return;
        *respondido = true;
        dlg->hide();
        dlg->deleteLater();
        resposta(r);
    };
    QObject::connect(nao, &QPushButton::clicked, dlg, [responder]() { responder(false); });
    QObject::connect(sim, &QPushButton::clicked, dlg, [responder]() { responder(true); });
    QObject::connect(dlg, &QDialog::rejected, dlg, [responder]() { responder(false); });

    dlg->show();
    QPointer<QDialog> dp(dlg);
    QTimer::singleShot(50, dlg, [dp]() {
        if (!dp) return;
        dp->activateWindow();
        dp->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace veltramond::telas::comum::pergunta
