/*
 * Turns colour names into style-sheet text and builds the screens' buttons, labels, frames and
 * dialogs with it. A builder makes its widget as a child of `pai`; buttons and labels get their
 * font from setFont and their colours from a sheet, so replacing the sheet recolours them and
 * leaves the font alone. The css_ functions that return whole rules put size and weight in the
 * sheet instead. The dialog sends the close box and, when allowed, Escape to one action, and the
 * mini builders rest on the same colour and font helpers.
 */
#include "telas/comum/estilo.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "base/cores.h"

namespace veltramond::telas::comum::estilo {

QString css(std::string_view nome)
{
    // Answered before any conversion, because QColor::name() writes "#rrggbb" without the alpha: a
    // transparent colour would come out as solid black.
    if (nome == "transparent") return QStringLiteral("transparent");
    const QColor c = base::cores::qcor(nome);
    return c.isValid() ? c.name() : qs(nome);
}

// Copies the text up to each '@', appends the colour, and goes on at the first character that
// cannot belong to a name. In "QLabel{color:@marca;}" the '@' is at 13 and the name ends at 19, so
// "QLabel{color:" is copied, the value of marca follows, and the next round copies ";}" and leaves
// the loop.
QString folha(Folha modelo)
{
    const std::string_view t = modelo.texto();
    QString saida;
    saida.reserve(static_cast<qsizetype>(t.size()));
    std::size_t i = 0;
    while (i < t.size()) {
        const std::size_t arroba = t.find('@', i);
        const std::size_t ate = arroba == std::string_view::npos ? t.size() : arroba;
        saida += QString::fromUtf8(t.data() + i, static_cast<qsizetype>(ate - i));
        if (arroba == std::string_view::npos) break;
        std::size_t fim = arroba + 1;
        while (fim < t.size() && detalhe::letra_de_nome(t[fim])) ++fim;
        // The template was checked when it was built: every name is known.
        saida += css(*detalhe::valor_de_cor(t.substr(arroba + 1, fim - arroba - 1)));
        i = fim;
    }
    return saida;
}

QFont fonte(int px, bool negrito, const QString& familia)
{
    QFont f;
    if (!familia.isEmpty()) f.setFamily(familia);
    // QFont rejects a pixel size of 0 or less, so a size scaled down to nothing becomes 1.
    f.setPixelSize(std::max(1, px));
    f.setBold(negrito);
    return f;
}

void definir_fonte(QWidget* w, int px, bool negrito)
{
    // Starts from the widget's present font so that its family, italics and underline survive; a
    // font from fonte() would reset them.
    QFont f = w->font();
    f.setPixelSize(std::max(1, px));
    f.setBold(negrito);
    w->setFont(f);
}

QString marca_ligada()
{
    // The gradient's radius is half the box: the centre colour holds to 0.38 of it, blends until
    // 0.48, and the fill takes the rest. On a 20 px indicator the radius is 10 px, so the light
    // dot reaches 3.8 px from the middle and the blend ends at 4.8 px.
    return folha(
        "background:qradialgradient(cx:0.5,cy:0.5,radius:0.5,fx:0.5,fy:0.5,stop:0 @marca_ligada_centro,"
        "stop:0.38 @marca_ligada_centro,stop:0.48 @marca_ligada,stop:1 @marca_ligada);"
        "border-color:@marca_ligada;");
}

namespace {

// `seletor` { ... } with `seletor_hover` { background } for the hover.
QString regras_botao(const QString& seletor, const QString& seletor_hover, const char* fundo, const char* hover,
                     const char* texto, int raio, int fonte_px, bool negrito, const char* alinhamento)
{
    // Each arg() call fills the lowest markers still open, so the calls must follow the numbering:
    // three texts for %1 to %3, the radius for %4, the font size for %5, then four texts for %6 to
    // %9. Moving a call puts its value into another property.
    return QStringLiteral(
               "%1 { background:%2; color:%3; border:none; border-radius:%4px;"
               " font-size:%5px; font-weight:%6; text-align:%7; padding:0 6px; }"
               " %8 { background:%9; }")
        .arg(seletor, css(fundo), css(texto))
        .arg(raio)
        .arg(fonte_px)
        .arg(negrito ? QStringLiteral("bold") : QStringLiteral("normal"), QString::fromLatin1(alinhamento),
             seletor_hover, css(hover));
}

QString regras_rotulo(const QString& seletor, const char* cor, int fonte_px, bool negrito, const char* fundo, int raio,
                      const char* extra)
{
    // `extra` goes in last, when no marker is left to fill, so a percent sign followed by a digit
    // in it stays as written.
    return QStringLiteral("%1 { color:%2; font-size:%3px; font-weight:%4; background:%5; border-radius:%6px; %7}")
        .arg(seletor, css(cor))
        .arg(fonte_px)
        .arg(negrito ? QStringLiteral("bold") : QStringLiteral("normal"), css(fundo))
        .arg(raio)
        .arg(QString::fromLatin1(extra));
}

}  // namespace

QString css_rotulo(const char* c, int fonte_px, bool negrito, const char* fundo, int raio)
{
    return regras_rotulo(QStringLiteral("QLabel"), c, fonte_px, negrito, fundo, raio, "");
}

QString css_rotulo_de(const char* nome, const char* cor, int fonte_px, bool negrito, const char* extra)
{
    return regras_rotulo(QStringLiteral("QLabel#") + QLatin1String(nome), cor, fonte_px, negrito, "transparent", 0,
                         extra);
}

QString css_botao(const char* fundo, const char* hover, const char* texto, int raio, int fonte_px, bool negrito,
                  const char* alinhamento)
{
    // The hover selector is passed separately because ":hover" binds to one item of a comma list.
    // Appended to "QPushButton, QToolButton" it would reach the tool button only, and push buttons
    // would show the hover fill all the time.
    return regras_botao(QStringLiteral("QPushButton, QToolButton"),
                        QStringLiteral("QPushButton:hover, QToolButton:hover"), fundo, hover, texto, raio, fonte_px,
                        negrito, alinhamento);
}

QString css_botao_de(const char* nome, const char* fundo, const char* hover, const char* texto, int raio, int fonte_px,
                     bool negrito, const char* alinhamento)
{
    // A single selector, so here ":hover" can simply be appended.
    const QString seletor = QStringLiteral("QPushButton#") + QLatin1String(nome);
    return regras_botao(seletor, seletor + QStringLiteral(":hover"), fundo, hover, texto, raio, fonte_px, negrito,
                        alinhamento);
}

QString estilo_botao(std::string_view cor, std::string_view hover, int raio, std::string_view texto,
                     std::string_view texto_off)
{
    // ":enabled" keeps the hover fill off a disabled button, which changes only its text colour.
    return QStringLiteral(
               "QPushButton{background:%1;color:%3;border:none;border-radius:%4px;}"
               "QPushButton:hover:enabled{background:%2;}QPushButton:disabled{color:%5;}")
        .arg(css(cor), css(hover), css(texto))
        .arg(raio)
        .arg(css(texto_off));
}

void pintar_botao(QPushButton* btn, const Botao& b)
{
    // The border takes the colour of the fill, at rest and under the pointer, so `borda` makes the
    // button larger without showing an outline. %1 and %4 each stand in two places, and one arg()
    // fills both.
    btn->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border-radius:%3px;border:%6px solid %1;"
                                      "padding:0px;}"
                                      "QPushButton:hover{background:%4;border-color:%4;}"
                                      "QPushButton:disabled{color:%5;}")
                           .arg(css(b.cor), css(b.cor_texto))
                           .arg(b.raio)
                           .arg(css(b.hover), css(b.cor_texto_desativado))
                           .arg(b.borda));
}

QPushButton* botao(QWidget* pai, const QString& texto, const Botao& b)
{
    auto* btn = new QPushButton(texto, pai);
    btn->setFont(fonte(b.fonte_px, b.negrito));
    btn->setCursor(Qt::PointingHandCursor);
    if (b.largura > 0) btn->setFixedWidth(b.largura);
    if (b.altura > 0) btn->setFixedHeight(b.altura);
    pintar_botao(btn, b);
    return btn;
}

BotoesDePergunta botoes_de_pergunta(QWidget* pai, const QString& recuar, const QString& seguir, const Botao& medida)
{
    // A copy, so `medida` stays as the caller gave it. Weight, fill and hover are set again for
    // the second button; size, radius, text colours and border are shared by both. The order of
    // creation also puts `recuar` before `seguir` in the tab order.
    Botao b = medida;
    b.negrito = false;
    b.cor = std::string_view(cor::botao);
    b.hover = std::string_view(cor::botao_hover);
    QPushButton* atras = botao(pai, recuar, b);
    b.negrito = true;
    b.cor = std::string_view(cor::seguir);
    b.hover = std::string_view(cor::seguir_escuro);
    return {atras, botao(pai, seguir, b)};
}

QPushButton* botao_liso(QWidget* pai, const QString& texto, int w, int h, const QString& fg, const QString& hover,
                        int fonte_px, bool negrito, const QString& cor_texto, int raio)
{
    auto* b = new QPushButton(texto, pai);
    if (w > 0) b->setFixedWidth(w);
    if (h > 0) b->setFixedHeight(h);
    QFont f = b->font();
    f.setPixelSize(fonte_px);
    f.setBold(negrito);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Return could then
    // press it.
    b->setAutoDefault(false);
    // Only `fg` may be "transparent": hex() would turn the word into black, as it would for
    // `hover` and `cor_texto`, which therefore need real colours.
    const QString bg = fg == QStringLiteral("transparent") ? fg : hex(fg.toStdString());
    // A radius of 0 counts as given and makes square corners; only a negative one asks for the
    // quarter of the height. A height of 36 gives 9, and a natural height (0) gives 1 / 4, which
    // is 0 in whole numbers.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:%4px;padding:0 8px;}"
                                    "QPushButton:hover{background:%2;}QPushButton:disabled{color:%5;}")
                         .arg(bg, hex(hover.toStdString()), hex(cor_texto.toStdString()))
                         .arg(raio >= 0 ? raio : std::max(1, h) / 4)
                         .arg(css(cor::texto_apagado)));
    return b;
}

QPushButton* botao_texto(QWidget* pai, const QString& texto, int fonte_px, const std::string& cor, bool negrito,
                         bool sublinhado, const std::string& fundo, int raio)
{
    auto* b = new QPushButton(texto, pai);
    QFont f = fonte(fonte_px, negrito);
    f.setUnderline(sublinhado);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:%3px;padding:0 2px;}")
                         .arg(css(cor), fundo == "transparent" ? QStringLiteral("transparent") : css(fundo))
                         .arg(raio));
    return b;
}

QLabel* rotulo(QWidget* pai, const QString& texto, const QFont& f, std::string_view cor)
{
    auto* l = new QLabel(pai);
    // By default a QLabel guesses whether its text is rich text; fixed as plain, a text with angle
    // brackets shows as typed.
    l->setTextFormat(Qt::PlainText);
    l->setText(texto);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor)));
    return l;
}

QLabel* rotulo(QWidget* pai, const QString& texto, int fonte_px, std::string_view cor, bool negrito,
               const QString& familia)
{
    return rotulo(pai, texto, fonte(fonte_px, negrito, familia), cor);
}

void cor_rotulo(QLabel* l, std::string_view cor)
{
    // Replaces the label's whole sheet: a fill, padding or font rule set there before is lost,
    // while a font given with setFont stays.
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor)));
}

void borda_quadro(QFrame* f, const std::string& cor, int raio, int borda, const std::string& cor_borda)
{
    // The selector holds the object name, so the frame must have been named before this call. The
    // name also matters for what is inside: QLabel derives from QFrame, and a bare "QFrame" rule
    // would draw this border around the labels in the card.
    f->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:%3px;border:%4px solid %5;}")
                         .arg(f->objectName(), css(cor))
                         .arg(raio)
                         .arg(borda)
                         .arg(css(cor_borda)));
}

QFrame* quadro(QWidget* pai, const std::string& cor, int raio, int borda, const std::string& cor_borda)
{
    // Runs for the life of the program, so names made here (q1, q2, ...) do not repeat. A plain
    // int is enough because widgets are created on the interface thread only.
    static int contador = 0;
    auto* f = new QFrame(pai);
    f->setObjectName(QStringLiteral("q%1").arg(++contador));
    borda_quadro(f, cor, raio, borda, cor_borda);
    return f;
}

QWidget* grade_marca(QWidget* pai, int lado, int raio, int pad, const std::string& cor, const std::string& cor_centro)
{
    // The sizes of a low screen can leave no padding at all (a 7 px square,
    // gap 1): the squares then meet and the mark reads as one block. One
    // pixel on every side is the least that keeps it a grid.
    pad = std::max(1, pad);
    auto* w = new QWidget(pai);
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    // Neighbouring squares each bring their own `pad`, hence twice the value between them and once
    // at the outer edge. Squares of 7 with a pad of 1 make a mark 3 * 7 + 2 * 2 + 2 * 1 = 27 px
    // wide.
    g->setSpacing(2 * pad);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            QFrame* q = quadro(w, (i == 1 && j == 1) ? cor_centro : cor, raio);
            q->setFixedSize(lado, lado);
            g->addWidget(q, i, j);
        }
    }
    w->setContentsMargins(pad, pad, pad, pad);
    return w;
}

QWidget* palavra_marca(QWidget* pai, int fonte_px, const std::string& cor, const std::string& fundo)
{
    auto* w = new QWidget(pai);
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    const QString familia = QString::fromUtf8(FONTE_MARCA);
    QLabel* a = rotulo(w, QStringLiteral("Veltra"), fonte_px, cor, false, familia);
    QLabel* b = rotulo(w, QString::fromUtf8("mond™"), fonte_px, cor, true, familia);
    // Where the serif family is not installed, fall back to another serif.
    for (QLabel* l : {a, b}) {
        QFont f = l->font();
        f.setStyleHint(QFont::Serif);
        l->setFont(f);
    }
    // rotulo() gave both labels a transparent background, so each needs the fill in its own sheet;
    // the new sheets name no font and leave the serif fonts in place.
    if (fundo != "transparent") {
        a->setStyleSheet(QStringLiteral("color:%1;background:%2;").arg(css(cor), css(fundo)));
        b->setStyleSheet(QStringLiteral("color:%1;background:%2;").arg(css(cor), css(fundo)));
    }
    h->addWidget(a);
    h->addWidget(b);
    return w;
}

// Qt deletes the dialog after an accepted close, so it must be created with new, and whoever keeps
// a pointer across the close needs a QPointer.
Dialogo::Dialogo(QWidget* pai) : QDialog(pai) { setAttribute(Qt::WA_DeleteOnClose); }

void Dialogo::closeEvent(QCloseEvent* ev)
{
    // A close from the window system is spontaneous, one from close() in the code is not. The
    // action can therefore call close() and reach QDialog below; without the test that call would
    // start the action again. Until then the ignored event keeps the dialog open.
    if (ao_fechar && ev->spontaneous()) {
        ev->ignore();
        // A copy: the action may clear or replace ao_fechar while it runs.
        const std::function<void()> acao = ao_fechar;
        acao();
        return;
    }
    QDialog::closeEvent(ev);
}

void Dialogo::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape && escape_fecha) {
        ev->accept();
        if (ao_fechar) {
            // Copied for the same reason as in closeEvent: the action may replace ao_fechar while
            // it runs.
            const std::function<void()> acao = ao_fechar;
            acao();
        } else {
            close();
        }
        return;
    }
    // QDialog would reject the dialog on Escape and press the default button on Return or the
    // keypad's Enter. Accepting the event here prevents both and keeps the key from travelling on
    // to the parent.
    if (ev->key() == Qt::Key_Escape || ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) {
        ev->accept();
        return;
    }
    QDialog::keyPressEvent(ev);
}

namespace mini {

QLabel* rotulo(QWidget* pai, const QString& texto, int tam, bool negrito, std::string_view cor, bool quebra)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    l->setFont(estilo::fonte(tam, negrito));
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(estilo::css(cor)));
    l->setWordWrap(quebra);
    return l;
}

QPushButton* botao(QWidget* pai, const QString& texto, int tam, bool negrito, std::string_view cor,
                   std::string_view hover, int w, int h, int raio, std::string_view texto_cor)
{
    auto* b = new QPushButton(texto, pai);
    b->setFont(estilo::fonte(tam, negrito));
    b->setStyleSheet(estilo_botao(cor, hover, raio, texto_cor));
    b->setCursor(Qt::PointingHandCursor);
    // The width is a floor: a translation longer than the space still shows whole.
    if (w > 0) {
        b->setMinimumWidth(w);
        // Fixed keeps a layout from stretching the button beyond its text or the floor, whichever
        // is wider. With room enough and `w` at 120, a button whose text needs 90 px is 120 wide
        // and one that needs 150 is 150.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Appended, not set alone: rules with the same selector add up, so the colours from
    // estilo_botao stay and only the padding is new.
    b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton{padding:0 12px;}"));
    if (h > 0) b->setFixedHeight(h);
    return b;
}

void pintar_botao(QPushButton* b, std::string_view cor, std::string_view hover, int raio)
{
    b->setStyleSheet(estilo_botao(cor, hover, raio));
}

QLineEdit* entrada(QWidget* pai, int tam, bool senha)
{
    auto* e = new QLineEdit(pai);
    e->setFont(estilo::fonte(tam));
    // Room for the text plus border and padding, growing with the font: a size of 13 gives at
    // least 30 px.
    e->setMinimumHeight(tam * 2 + 4);
    e->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;"
                                    "padding:2px 6px;}QLineEdit:disabled{background:%4;color:%5;}")
                         .arg(estilo::css(cor::fundo_elevado), estilo::css(cor::texto_forte), estilo::css(cor::borda),
                              estilo::css(cor::fundo_elevado), estilo::css(cor::texto_apagado)));
    // Hides the characters on screen only; text() still returns what was typed.
    if (senha) e->setEchoMode(QLineEdit::Password);
    return e;
}

QFrame* quadro(QWidget* pai, std::string_view cor, int raio, std::string_view borda)
{
    auto* f = new QFrame(pai);
    f->setObjectName(QStringLiteral("quadro"));
    // The border declaration is completed by its own arg() before it goes into %3, so its inner %1
    // never meets the outer markers. An empty `borda` puts nothing there, and this sheet then
    // declares no border.
    f->setStyleSheet(
        QStringLiteral("QFrame#quadro{background:%1;border-radius:%2px;%3}")
            .arg(estilo::css(cor))
            .arg(raio)
            .arg(borda.empty() ? QString() : QStringLiteral("border:1px solid %1;").arg(estilo::css(borda))));
    return f;
}

}  // namespace mini

}  // namespace veltramond::telas::comum::estilo

#include "moc_estilo.cpp"

#include "moc_app_telas.cpp"
