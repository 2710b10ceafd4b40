/*
 * Provides the window shared by the key dialogs, with the measures that scale it to the screen and
 * the pieces that fill it from top to bottom. Callers pick a MedidasDialogo, build the window, add
 * heading, paragraphs, entry and footer in the order they should appear, and then show it. The
 * pieces append to one vertical layout, so the order of calls is the order on screen. Requests to
 * close pass through ao_pedido_fechar, which lets each dialog decide what closing means; fechar()
 * is what really ends the window.
 */
#include "telas/seguranca/janela_chave.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "telas/comum/estilo.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::seguranca {

// The values fill the struct by position, so their order must match its fields. Each is a share of
// the screen with a lower bound: at 1920 x 1080 with minimums 460 and 280 the dialog gets max(460,
// 640) = 640 by max(280, 360) = 360.
MedidasDialogo medidas_dialogo(int sw, int sh, int w_min, int h_min)
{
    return {std::max(14, sh / 60), std::max(13, sh / 65),   std::max(300, sh / 4),   std::max(40, sh / 24),
            std::max(130, sh / 8), std::max(w_min, sw / 3), std::max(h_min, sh / 3), std::max(18, sh / 45)};
}

// Builds the widest code the font can produce, by repeating its widest letter: 8 groups of 4 and 7
// hyphens, 39 characters. An entry sized for it fits any code of that form.
QString codigo_mais_largo(const QFont& fonte)
{
    // The alphabet of recovery codes; a code is eight groups of four.
    const QString alfabeto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    const QFontMetrics fm(fonte);
    QChar largo = alfabeto.front();
    for (const QChar c : alfabeto)
        if (fm.horizontalAdvance(c) > fm.horizontalAdvance(largo)) largo = c;
    QStringList grupos;
    for (int i = 0; i < 8; ++i) grupos << QString(4, largo);
    return grupos.join(QLatin1Char('-'));
}

// Adds to the text 4 px kept by the entry, 1 for the cursor and 6 for the frame, 11 in all,
// besides both margins. The result is never narrower than the usual entry.
int largura_entrada_codigo(const MedidasDialogo& d, int px)
{
    const QFont f = estilo::fonte(px);
    const int texto = QFontMetrics(f).horizontalAdvance(codigo_mais_largo(f));
    // The text margins, the 2 px the entry keeps each side of its text, the
    // cursor and the frame.
    return std::max(d.entry_w, texto + 2 * MARGEM_TEXTO_CODIGO + 2 * 2 + 1 + 2 * 3);
}

MedidasDialogo medidas_dialogo_codigo(int sw, int sh, int w_min, int h_min)
{
    MedidasDialogo m = medidas_dialogo(sw, sh, w_min, h_min);
    // The 60 px exceed the 40 that campo() holds back, so in a dialog measured here the entry gets
    // its full width.
    m.dlg_w = std::max(m.dlg_w, largura_entrada_codigo(m, m.font_label) + 60);
    return m;
}

// Starts 4 px above the label font and shrinks until the code fits the dialog less 50 px. It stops
// at 10 px, and that size is returned even if the code is still too wide.
int fonte_do_codigo(const MedidasDialogo& d, const QString& codigo)
{
    const int largura = d.dlg_w - 50;
    int px = d.font_label + 4;
    while (px > 10 && QFontMetrics(estilo::fonte(px, true)).horizontalAdvance(codigo) > largura) --px;
    return px;
}

JanelaChave::JanelaChave(QWidget* tela, comum::AppTelas* app, const QString& titulo, const MedidasDialogo& medidas,
                         int sw, int sh, int alto)
    : QWidget(tela, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m(medidas),
      app_(app)
{
    // Closing does not delete the window by itself; fechar() does that, with deleteLater().
    setAttribute(Qt::WA_DeleteOnClose, false);
    comum::utils::preparar_janela(this, QStringLiteral("janela_chave"), titulo, m.dlg_w, alto > 0 ? alto : m.dlg_h, sw,
                                  sh);
    // The rest of the program receives no input while a key dialog is open.
    setWindowModality(Qt::ApplicationModal);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    lay = new QVBoxLayout(content);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    raiz->addWidget(content);

    comum::utils::trazer_em(this, 50);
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
    // takeAt() hands over the layout item but not its widget, so the widget is retired separately
    // and the item deleted here. One nested level is enough for the button rows; spacings have
    // neither widget nor layout and are just deleted.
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

// Calling this again has no effect. The window disappears at once but is destroyed later by the
// event loop, so a handler of one of its own buttons may call it and finish normally. Until then
// QPointers to it are not null.
void JanelaChave::fechar()
{
    if (fechando_) return;
    fechando_ = true;
    hide();
    deleteLater();
}

// A quebra of 0 leaves the label on one line at its natural width; a zero acima or abaixo adds no
// spacing.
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

// Only the leading stretch is added here. The row is centred once the caller adds a second one
// after its buttons, as rodape() does.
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
    // The corner radius follows the height: 45 px gives 9, and it never falls below 4.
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

// Relies on setFixedWidth(), which also sets the maximum width read here. Labels that do not wrap
// are left alone. It must be called again after each change of text, and an empty text gives the
// space back.
void JanelaChave::ajustar_altura(QLabel* lbl)
{
    if (!lbl->wordWrap() || lbl->maximumWidth() <= 0) return;
    lbl->setMinimumHeight(lbl->text().isEmpty() ? 0 : lbl->heightForWidth(lbl->maximumWidth()));
}

QCheckBox* JanelaChave::caixa(QWidget* pai, const QString& t, int px)
{
    auto* cb = new QCheckBox(t, pai);
    cb->setFont(estilo::fonte(px));
    // The box grows with the font but stays at least 16 px, so a 13 px font still gets a 16 px
    // box.
    const int lado = std::max(16, px);
    cb->setStyleSheet(
        QStringLiteral("QCheckBox{color:%1;background:transparent;spacing:10px;}"
                       "QCheckBox::indicator{width:%2px;height:%2px;border:2px solid %3;"
                       "border-radius:4px;background:%4;}"
                       "QCheckBox::indicator:checked{background:%5;border-color:%5;}")
            .arg(estilo::css(cor::texto))
            .arg(lado)
            .arg(estilo::css(cor::borda_clara), estilo::css(cor::fundo_elevado), estilo::css(cor::seguir)));
    return cb;
}

QLabel* JanelaChave::cabecalho(const QString& titulo)
{
    return texto(titulo, m.font_label + 2, cor::texto, true, 0, m.topo, 6);
}

QLabel* JanelaChave::paragrafo(const QString& t, const std::string& cor, int abaixo, bool negrito)
{
    return texto(t, m.font_label - 1, cor, negrito, quebra(), 0, abaixo);
}

// Starts empty and so takes no minimum height until a message is written in it.
QLabel* JanelaChave::linha_mensagem(int abaixo, const std::string& cor)
{
    QLabel* lbl = paragrafo(QString(), cor, abaixo);
    lbl->setObjectName(QStringLiteral("lbl_msg"));
    return lbl;
}

QLineEdit* JanelaChave::campo(bool senha)
{
    // A password entry has a fixed share of the screen. A code entry is as wide as the widest
    // code, but limited to the dialog less 40 px.
    const int largura = senha ? m.entry_w : std::min(largura_entrada_codigo(m, m.font_label), m.dlg_w - 40);
    QLineEdit* e = entrada(m.font_label, largura, m.btn_h, senha, 8);
    e->setObjectName(QStringLiteral("entry"));
    // A code keeps clear of the entry's edges.
    if (!senha) e->setTextMargins(MARGEM_TEXTO_CODIGO, 0, MARGEM_TEXTO_CODIGO, 0);
    return e;
}

QPushButton* JanelaChave::botao_primario(const QString& t, int largura)
{
    return botao(t, m.font_botao, true, cor::seguir, cor::seguir_escuro, largura > 0 ? largura : m.btn_w, m.btn_h);
}

QPushButton* JanelaChave::botao_secundario(const QString& t, int largura)
{
    return botao(t, m.font_botao, false, cor::botao, cor::botao_hover, largura > 0 ? largura : m.btn_w, m.btn_h);
}

// With ao_pe the free height collects under the buttons; a dialog whose own content stretches
// passes false.
QHBoxLayout* JanelaChave::rodape(std::initializer_list<QPushButton*> botoes, int acima, int abaixo, bool ao_pe)
{
    QHBoxLayout* linha = linha_botoes(acima, abaixo);
    for (QPushButton* b : botoes) linha->addWidget(b);
    linha->addStretch(1);
    if (ao_pe) lay->addStretch(1);
    return linha;
}

// Gives the button, Escape and the title bar the same effect. The returned function may be kept by
// a timer, so it checks that the window still exists.
std::function<void()> JanelaChave::fechar_por(QPushButton* botao)
{
    QPointer<JanelaChave> eu(this);
    auto f = [eu] {
        if (eu) eu->fechar();
    };
    ao_pedido_fechar = f;
    connect(botao, &QPushButton::clicked, this, f);
    return f;
}

void JanelaChave::pedir_fechar()
{
    if (!ao_pedido_fechar) return;
    // The handler may rebuild or close this window: run it after the event.
    auto f = ao_pedido_fechar;
    comum::utils::after(this, 0, [f] { f(); });
}

void JanelaChave::closeEvent(QCloseEvent* ev)
{
    // The event is accepted only once fechar() has begun. Before that it is refused and turned
    // into a request, so the system cannot close the window without the handler.
    if (fechando_) {
        ev->accept();
        return;
    }
    ev->ignore();
    pedir_fechar();
}

void JanelaChave::keyPressEvent(QKeyEvent* ev)
{
    // Escape asks to close, as the window's own close button does: the
    // dialog's handler decides (a code not yet committed asks first).
    if (ev->key() == Qt::Key_Escape) {
        ev->accept();
        pedir_fechar();
        return;
    }
    QWidget::keyPressEvent(ev);
}

}  // namespace veltramond::telas::seguranca

#include "moc_janela_chave.cpp"
