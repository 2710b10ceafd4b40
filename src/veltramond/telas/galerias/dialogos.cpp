/*
 * Makes the galleries' buttons and runs two modal dialogs that return their answer as an optional.
 * Both dialogs live on the stack and block in exec(), so their child widgets and the locals their
 * handlers refer to stay valid until the answer is read. nullopt means the user backed out, which
 * differs from an empty string. Both take their buttons from botao, so sizes and cursor follow one
 * rule.
 */
#include "telas/galerias/dialogos.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::galerias {

using comum::estilo::css;
using comum::estilo::css_botao;
using comum::estilo::css_rotulo;
// A `largura` or `altura` of 0 leaves that side to the layout. The button belongs to `pai`, but
// the caller still has to place it and connect it.
QPushButton* botao(QWidget* pai, const QString& texto, const char* fundo, const char* hover, const char* cor_texto,
                   int largura, int altura, int raio, int fonte, bool negrito)
{
    auto* b = new QPushButton(texto, pai);
    b->setStyleSheet(css_botao(fundo, hover, cor_texto, raio, fonte, negrito));
    // The width is a floor: a longer translation widens the button instead of being cut.
    if (largura > 0) b->setMinimumWidth(largura);
    if (altura > 0) b->setFixedHeight(altura);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Returns the text exactly as typed, in UTF-8 and possibly empty: trimming and checking the name
// are left to the caller.
std::optional<std::string> pedir_nome(QWidget* pai, const QString& titulo, const QString& prompt)
{
    // The parent is the top-level window, not the inner widget, so the dialog is modal to and
    // placed over the whole window. Without `pai` it stands alone.
    QDialog dlg(pai ? pai->window() : nullptr);
    dlg.setObjectName(QStringLiteral("dlg_nome"));
    dlg.setWindowTitle(titulo);
    dlg.setFixedSize(340, 140);
    dlg.setStyleSheet(QStringLiteral("QDialog { background:%1; }").arg(css(cor::fundo_cartao)));
    auto* lay = new QVBoxLayout(&dlg);
    lay->setContentsMargins(16, 16, 16, 12);
    auto* lbl = new QLabel(prompt, &dlg);
    lbl->setStyleSheet(css_rotulo(cor::texto, 13));
    lay->addWidget(lbl);
    auto* entrada = new QLineEdit(&dlg);
    entrada->setObjectName(QStringLiteral("entry_nome"));
    entrada->setFixedWidth(280);
    entrada->setStyleSheet(QStringLiteral("font-size:13px; padding:3px;"));
    lay->addWidget(entrada);
    // Created without a parent; addLayout below gives it to the dialog's layout, which then frees
    // it.
    auto* linha = new QHBoxLayout;
    auto* cancelar = botao(&dlg, base::i18n::tq("comum.cancelar"), cor::botao, cor::botao_hover, cor::texto_sobre_cor,
                           100, 28, 6, 13);
    auto* ok = botao(&dlg, base::i18n::tq("comum.ok"), cor::controle, cor::controle_escuro, cor::texto_sobre_cor, 100,
                     28, 6, 13);
    cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    ok->setObjectName(QStringLiteral("btn_ok"));
    linha->addWidget(cancelar);
    linha->addSpacing(6);
    linha->addWidget(ok);
    linha->addStretch();
    lay->addLayout(linha);
    QObject::connect(cancelar, &QPushButton::clicked, &dlg, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(entrada, &QLineEdit::returnPressed, &dlg, &QDialog::accept);
    entrada->setFocus();
    // Focus is asked for again once the window has had time to appear. With &dlg as context the
    // timer is dropped if the dialog dies within the 50 ms, so the captured references are never
    // used too late.
    QTimer::singleShot(50, &dlg, [&dlg, entrada] {
        dlg.activateWindow();
        entrada->setFocus();
    });
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return entrada->text().toStdString();
}

// Each button carries its own value, so two destinations may share a label and still be told
// apart. An empty value is a valid answer, distinct from nullopt.
std::optional<std::string> escolher_destino(QWidget* pai, const std::vector<std::pair<QString, std::string>>& destinos)
{
    QDialog dlg(pai ? pai->window() : nullptr);
    dlg.setObjectName(QStringLiteral("dlg_destino"));
    dlg.setWindowTitle(base::i18n::tq("editor.mover_titulo"));
    const int n = static_cast<int>(destinos.size());
    // With 3 destinations the height is 70 + 138 = 208. From 8 on the sum (438) passes 420, so the
    // window stops growing and the list scrolls.
    dlg.setFixedSize(320, std::min(420, 70 + 46 * n));
    dlg.setStyleSheet(QStringLiteral("QDialog { background:%1; }").arg(css(cor::fundo_cartao)));
    auto* lay = new QVBoxLayout(&dlg);
    lay->setContentsMargins(16, 12, 16, 12);
    auto* lbl = new QLabel(base::i18n::tq("editor.mover_escolher"), &dlg);
    lbl->setStyleSheet(css_rotulo(cor::texto_secundario, 13));
    lay->addWidget(lbl);
    auto* scroll = new comum::utils::CTkScrollRapido(&dlg);
    auto* col = qobject_cast<QVBoxLayout*>(scroll->conteudo()->layout());
    // Written by the click handlers through a reference, so it must outlive exec().
    std::optional<std::string> escolhido;
    for (const auto& [rotulo, valor] : destinos) {
        auto* b = botao(scroll->conteudo(), rotulo, cor::botao, cor::acao, cor::texto_sobre_cor, 0, 36, 8, 13);
        // Replaces the sheet botao has just set, because the label here is aligned to the left;
        // colours, radius and font must repeat those passed above.
        b->setStyleSheet(css_botao(cor::botao, cor::acao, cor::texto_sobre_cor, 8, 13, false, "left"));
        b->setObjectName(QStringLiteral("btn_destino"));
        if (col) col->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &escolhido, v = valor] {
            // The value is stored before accept(), so an accepted dialog always has one to return.
            escolhido = v;
            dlg.accept();
        });
    }
    if (col) col->addStretch();
    lay->addWidget(scroll, 1);
    auto* cancelar =
        botao(&dlg, base::i18n::tq("comum.cancelar"), cor::botao, cor::botao_hover, cor::texto_sobre_cor, 0, 28, 6, 13);
    cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    QObject::connect(cancelar, &QPushButton::clicked, &dlg, &QDialog::reject);
    lay->addWidget(cancelar);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return escolhido;
}

}  // namespace veltramond::telas::galerias
