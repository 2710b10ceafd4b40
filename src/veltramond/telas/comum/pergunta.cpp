/*
 * Builds and runs yes/no questions in two ways. montar lays out a described question in a dialog
 * the caller supplies, and mostrar puts it on screen and hands one answer to a callback without
 * blocking. perguntar instead passes a short message to the shared dialog helper and returns the
 * answer directly, with sim_nao filling in the usual buttons and colours for it.
 */
#include "telas/comum/pergunta.h"

#include <memory>
#include <vector>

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
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::comum::pergunta {

namespace cor = estilo::cor;

namespace {

// A translation key wins over ready-made text when both are set.
QString traduzir(const char* chave, const QString& traduzido) { return chave ? base::i18n::tq(chave) : traduzido; }

bool tem(const Texto& t) { return t.chave || !t.traduzido.isEmpty(); }

void por_texto(QWidget* pai, QVBoxLayout* lay, const Texto& t)
{
    auto* l = estilo::rotulo(pai, traduzir(t.chave, t.traduzido), t.fonte, t.cor, t.negrito);
    if (!t.nome.isEmpty()) l->setObjectName(t.nome);
    // A style sheet is set here only for side margins, and it repeats the colour along with them.
    if (t.lados > 0)
        l->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;margin:0 %2px;").arg(estilo::css(t.cor)).arg(t.lados));
    if (!t.esquerda) l->setAlignment(t.quebra ? Qt::AlignCenter : Qt::AlignHCenter);
    l->setWordWrap(t.quebra);
    lay->addWidget(l, t.estica);
}

QPushButton* botao(QWidget* pai, const Pergunta& p, const Botao& b, const char* nome)
{
    const QString texto = traduzir(b.chave, b.traduzido);
    // A negative radius means a quarter of the height, so a 32 px button gets 8. Zero is kept and
    // gives square corners.
    const int raio = p.raio_botao >= 0 ? p.raio_botao : p.altura_botao / 4;
    QPushButton* btn = nullptr;
    if (p.botoes_do_estilo) {
        estilo::Botao e;
        e.largura = b.largura;
        e.altura = p.altura_botao;
        e.fonte_px = p.fonte_botao;
        e.negrito = b.negrito;
        e.cor = b.cor;
        e.hover = b.hover;
        e.raio = raio;
        btn = estilo::botao(pai, texto, e);
    } else {
        btn = new QPushButton(texto, pai);
        QFont f = btn->font();
        f.setPixelSize(p.fonte_botao);
        if (b.negrito) f.setBold(true);
        btn->setFont(f);
        // Without a width of its own, only the height is fixed and the layout decides the width.
        if (b.largura > 0)
            btn->setFixedSize(b.largura, p.altura_botao);
        else
            btn->setFixedHeight(p.altura_botao);
        if (p.mao) btn->setCursor(Qt::PointingHandCursor);
        const QString lados = p.lados_botao > 0 ? QStringLiteral("padding:0 %1px;").arg(p.lados_botao) : QString();
        const QString desativado =
            !p.cor_desativado.empty()
                ? QStringLiteral("QPushButton:disabled{color:%1;}").arg(estilo::css(p.cor_desativado))
                : QString();
        // The arg calls fill the lowest markers left: colours take %1 and %2, the radius %3, then
        // padding, hover and the disabled rule %4 to %6. Empty optional parts simply vanish.
        btn->setStyleSheet(
            QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;%4}"
                           "QPushButton:hover{background:%5;}%6")
                .arg(estilo::hex(b.cor), !b.cor_texto.empty() ? estilo::css(b.cor_texto) : css(cor::texto_sobre_cor))
                .arg(raio)
                .arg(lados, estilo::hex(b.hover), desativado));
    }
    // The name given by the question wins over the default btn_sim or btn_nao.
    btn->setObjectName(QString::fromLatin1(b.nome ? b.nome : nome));
    return btn;
}

}  // namespace

Botoes montar(QDialog* dlg, const Pergunta& p)
{
    // A width of zero or less leaves the dialog's name, title, size and background as the caller
    // set them.
    if (p.largura > 0)
        utils::preparar_janela(dlg, p.nome, traduzir(p.titulo_janela, QString()), p.largura, p.altura, p.sw, p.sh);
    auto* lay = new QVBoxLayout(dlg);
    if (p.margens) lay->setContentsMargins(*p.margens);
    if (p.espaco >= 0) lay->setSpacing(p.espaco);
    por_texto(dlg, lay, p.titulo);
    lay->addSpacing(p.entre);
    if (tem(p.linha)) por_texto(dlg, lay, p.linha);
    if (tem(p.nota)) por_texto(dlg, lay, p.nota);
    lay->addSpacing(p.folga);
    if (p.sobra_acima) lay->addStretch(1);
    // Left to right; the keyboard's order is the same.
    const Botao& esq = p.sim_primeiro ? p.sim : p.nao;
    // Both references are picked by the same flag as the names below, so a button keeps its own
    // name whichever side it is on.
    const Botao& dir = p.sim_primeiro ? p.nao : p.sim;
    const char* nome_esq = p.sim_primeiro ? "btn_sim" : "btn_nao";
    const char* nome_dir = p.sim_primeiro ? "btn_nao" : "btn_sim";
    auto* linha = new QHBoxLayout;
    linha->addStretch(1);
    QPushButton* b_esq = botao(dlg, p, esq, nome_esq);
    linha->addWidget(b_esq);
    linha->addSpacing(p.entre_botoes);
    QPushButton* b_dir = botao(dlg, p, dir, nome_dir);
    linha->addWidget(b_dir);
    linha->addStretch(1);
    lay->addLayout(linha);
    lay->addSpacing(p.folga_baixo);
    // The height left over goes to the text that takes it, else below everything.
    const bool estica = p.titulo.estica > 0 || (tem(p.linha) && p.linha.estica > 0) ||
                        (tem(p.nota) && p.nota.estica > 0);
    // Skipped when a stretch already sits above the buttons or a text takes the spare height,
    // since another one here would share that space.
    if (!p.sobra_acima && !estica) lay->addStretch(1);
    // Botoes takes the "no" button first, so the pair is swapped when "yes" stands on the left.
    return p.sim_primeiro ? Botoes{b_dir, b_esq} : Botoes{b_esq, b_dir};
}

void mostrar(QDialog* dlg, const Pergunta& p, std::function<void(bool)> resposta)
{
    const Botoes b = montar(dlg, p);
    // Shared because responder is copied into three connections, and an answer through one copy
    // must silence the others.
    auto respondido = std::make_shared<bool>(false);
    auto responder = [dlg, respondido, resposta = std::move(resposta)](bool r) {
        if (*respondido) return;
        *respondido = true;
        // Hidden before the callback runs, so whatever resposta opens doesn't find this question
        // still up. Deletion is deferred because this code runs inside a signal of the dialog or
        // of its button.
        dlg->hide();
        dlg->deleteLater();
        resposta(r);
    };
    QObject::connect(b.nao, &QPushButton::clicked, dlg, [responder]() { responder(false); });
    QObject::connect(b.sim, &QPushButton::clicked, dlg, [responder]() { responder(true); });
    // Esc and the close box reject the dialog, which counts as "no".
    QObject::connect(dlg, &QDialog::rejected, dlg, [responder]() { responder(false); });

    dlg->show();
    QPointer<QDialog> dp(dlg);
    // The dialog may be answered within these 50 ms; as the timer's context it cancels the call if
    // it has been destroyed.
    QTimer::singleShot(50, dlg, [dp]() {
        if (!dp) return;
        dp->activateWindow();
        dp->setFocus(Qt::OtherFocusReason);
    });
}

// Without a colour, "yes" takes cor::marca and lightens on hover; a colour other than that one
// gets cor::vinho_escuro as its hover.
Mensagem sim_nao(const QString& texto, std::optional<estilo::Cor> cor_sim)
{
    const estilo::Cor& sim = cor_sim ? *cor_sim : cor::marca;
    return Mensagem{.texto = texto,
                    .cor_glifo = cor::ouro,
                    .nao = {"comum.nao", 0, cor::botao, cor::botao_hover},
                    .sim = {"comum.sim", 0, sim, sim == cor::marca ? cor::marca_clara : cor::vinho_escuro}};
}

bool perguntar(QWidget* app, const Mensagem& m)
{
    const auto botao_da_caixa = [](const Botao& b, const char* valor) {
        // The label comes from chave alone here, so both buttons of the message need a key.
        return utils::BotaoDialogo{base::i18n::tq(b.chave), valor, estilo::css(b.cor), estilo::css(b.hover)};
    };
    const std::vector<utils::BotaoDialogo> botoes{botao_da_caixa(m.nao, "nao"), botao_da_caixa(m.sim, "sim")};
    // Only "sim" gives true; whatever else the dialog returns counts as "no".
    return utils::_dialogo_base(app, m.texto, QStringLiteral("?"), estilo::css(m.cor_glifo), botoes) == "sim";
}

}  // namespace veltramond::telas::comum::pergunta
