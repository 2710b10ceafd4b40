#include "telas/comum/janela_centrada.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::comum::utils {

void centrar_janela(QWidget* janela, int w, int h, int sw, int sh)
{
    janela->setFixedSize(w, h);
    janela->move((sw - w) / 2, (sh - h) / 2);
}

void preparar_janela(QWidget* janela, const QString& nome, const QString& titulo, int w, int h, int sw, int sh)
{
    janela->setObjectName(nome);
    janela->setWindowTitle(titulo);
    centrar_janela(janela, w, h, sw, sh);
    const QString tipo = janela->inherits("QDialog") ? QStringLiteral("QDialog") : QStringLiteral("QWidget");
    janela->setStyleSheet(QStringLiteral("%1#%2{background:%3;}").arg(tipo, nome, css(cor::fundo_painel)));
}

QDialog* novo_dialogo(QWidget* pai, const QString& nome, const QString& titulo, int w, int h, int sw, int sh)
{
    auto* d = new QDialog(pai, Qt::Dialog | Qt::WindowCloseButtonHint);
    d->setAttribute(Qt::WA_DeleteOnClose);
    preparar_janela(d, nome, titulo, w, h, sw, sh);
    return d;
}

namespace {

void janela_adiante_em(QWidget* janela, int ms, bool mostrar)
{
    QPointer<QWidget> p = janela;
    after(janela, ms, [p, mostrar] {
        if (!p) return;
        if (mostrar) p->show();
        p->raise();
        p->activateWindow();
    });
}

}  // namespace

void modal_em(QWidget* janela, int ms)
{
    // Qt takes a window's modality when the window shows: set on a window
    // already up, the window would call itself modal and block nothing.
    // Modal to its own window, which the window system then keeps it above.
    janela->setWindowModality(Qt::WindowModal);
    janela_adiante_em(janela, ms, true);
}

void trazer_em(QWidget* janela, int ms) { janela_adiante_em(janela, ms, false); }

}  // namespace veltramond::telas::comum::utils
