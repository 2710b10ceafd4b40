// The style module: colours by role and sheets that name them, colour names
// as sheet text, each colour of a button in its own rule, frames and named
// rules whose sheet stays on their widget, and labels that keep the font they
// are meant to.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "base/cores.h"
#include "telas/comum/estilo.h"

namespace estilo = veltramond::telas::comum::estilo;
namespace cores = veltramond::base::cores;

namespace {

TEST(Estilo, NomesDeCorComoTextoDeFolha)
{
    struct Caso {
        const char* nome;
        const char* esperado;
    };
    // "transparent" must stay a word: as "#rrggbb" it would be opaque black.
    // A name the palette does not know is left for the sheet to reject.
    for (const Caso& c : {Caso{"gray17", "#2b2b2b"}, Caso{"grey85", "#d9d9d9"}, Caso{"#1B365D", "#1b365d"},
                          Caso{"white", "#ffffff"}, Caso{"green", "#00ff00"}, Caso{"transparent", "transparent"},
                          Caso{"cor_que_nao_existe", "cor_que_nao_existe"}}) {
        EXPECT_EQ(estilo::css(c.nome), QString::fromUtf8(c.esperado)) << c.nome;
    }
}

// The colour a rule of the sheet gives to `propriedade`.
QString regra(const QString& folha, const QString& seletor, const QString& propriedade)
{
    const QRegularExpression re(QRegularExpression::escape(seletor) + QStringLiteral("\\{[^}]*\\b") +
                                QRegularExpression::escape(propriedade) + QStringLiteral(":(#[0-9a-f]{6})"));
    const auto m = re.match(folha);
    return m.hasMatch() ? m.captured(1) : QString();
}

QColor cor_no_meio(QWidget* w)
{
    const QImage img = w->grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

TEST(Estilo, CadaCorDoBotaoNaSuaRegra)
{
    // Different colours, so that two swapped ones show.
    const std::string fundo = "#204060", hover = "#608020", texto = "#e0e0e0", desativado = "#905010";
    struct Construtor {
        const char* nome;
        std::function<QPushButton*(QWidget*)> fazer;
        const char* seletor_hover;
        std::string desativado;
    };
    const Construtor construtores[] = {
        {"botao",
         [&](QWidget* pai) {
             estilo::Botao b;
             b.largura = 120;
             b.altura = 40;
             b.cor = fundo;
             b.hover = hover;
             b.cor_texto = texto;
             b.cor_texto_desativado = desativado;
             return estilo::botao(pai, QString(), b);
         },
         "QPushButton:hover", desativado},
        {"estilo_botao",
         [&](QWidget* pai) {
             auto* b = new QPushButton(pai);
             b->setFixedSize(120, 40);
             b->setStyleSheet(estilo::estilo_botao(fundo, hover, 6, texto, desativado));
             return b;
         },
         "QPushButton:hover:enabled", desativado},
        {"mini::botao",
         [&](QWidget* pai) { return estilo::mini::botao(pai, QString(), 12, false, fundo, hover, 120, 40, 6, texto); },
         "QPushButton:hover:enabled", "gray50"},
    };
    for (const Construtor& c : construtores) {
        QWidget pai;
        QPushButton* b = c.fazer(&pai);
        const QString folha = b->styleSheet();
        EXPECT_EQ(regra(folha, QStringLiteral("QPushButton"), QStringLiteral("background")), estilo::css(fundo))
            << c.nome;
        EXPECT_EQ(regra(folha, QStringLiteral("QPushButton"), QStringLiteral("color")), estilo::css(texto)) << c.nome;
        EXPECT_EQ(regra(folha, QString::fromUtf8(c.seletor_hover), QStringLiteral("background")), estilo::css(hover))
            << c.nome;
        EXPECT_EQ(regra(folha, QStringLiteral("QPushButton:disabled"), QStringLiteral("color")),
                  estilo::css(c.desativado))
            << c.nome;
        // A sheet Qt cannot read leaves the platform's grey button.
        b->resize(120, 40);
        EXPECT_EQ(cor_no_meio(b).name(), estilo::css(fundo)) << c.nome;
    }
}

TEST(Estilo, FolhaDoQuadroNaoDesceAosFilhos)
{
    struct Construtor {
        const char* nome;
        std::function<QFrame*(QWidget*)> fazer;
    };
    const Construtor construtores[] = {
        {"quadro", [](QWidget* pai) { return estilo::quadro(pai, "#204060", 0, 3, "#e02020"); }},
        {"mini::quadro", [](QWidget* pai) { return estilo::mini::quadro(pai, "#204060", 0, "#e02020"); }},
    };
    for (const Construtor& c : construtores) {
        QWidget pai;
        QFrame* f = c.fazer(&pai);
        f->resize(100, 100);
        auto* filho = new QFrame(f);
        filho->setGeometry(30, 30, 40, 40);
        const QImage img = f->grab().toImage();
        EXPECT_EQ(img.pixelColor(0, 0).name().toStdString(), "#e02020") << c.nome << ": the frame's own border";
        // Had the sheet reached the plain frame inside, its edge would carry the border too.
        EXPECT_EQ(img.pixelColor(30, 30).name().toStdString(), "#204060") << c.nome;
        EXPECT_EQ(img.pixelColor(50, 50).name().toStdString(), "#204060") << c.nome;
    }
}

TEST(Estilo, FonteDeTamanhoMinimo)
{
    // A screen too small for its sizes still gets a font it can set.
    EXPECT_EQ(estilo::fonte(0).pixelSize(), 1);
    EXPECT_EQ(estilo::fonte(-5, true).pixelSize(), 1);
    EXPECT_TRUE(estilo::fonte(18, true).bold());
    EXPECT_EQ(estilo::fonte(18).pixelSize(), 18);
}

// Setting a widget's size and weight keeps the rest of its font: the family
// and italics it set itself (a serif title) or has from its parent, and the
// weight goes both ways.
TEST(Estilo, DefinirFonteMudaSoTamanhoEPeso)
{
    struct Caso {
        const char* nome;
        bool no_proprio;  // the font set on the widget itself, or on its parent
        bool italico, negrito_antes;
        int px;
        bool negrito;
        int px_esperado;
    };
    for (const Caso& c : {Caso{"own serif italic, made bold", true, true, false, 22, true, 22},
                          Caso{"own serif, bold taken off", true, false, true, 15, false, 15},
                          Caso{"parent's italic serif", false, true, false, 30, false, 30},
                          Caso{"parent's bold serif, bold kept", false, false, true, 12, true, 12},
                          Caso{"no size left", true, true, false, 0, true, 1},
                          Caso{"below nothing", false, true, true, -4, false, 1}}) {
        SCOPED_TRACE(c.nome);
        QWidget pai;
        QLabel titulo(&pai);
        QFont serif = titulo.font();
        serif.setFamily(QStringLiteral("Source Serif 4"));
        serif.setItalic(c.italico);
        serif.setBold(c.negrito_antes);
        serif.setPixelSize(40);
        (c.no_proprio ? static_cast<QWidget&>(titulo) : pai).setFont(serif);
        estilo::definir_fonte(&titulo, c.px, c.negrito);
        const QFont f = titulo.font();
        EXPECT_EQ(f.family().toStdString(), "Source Serif 4");
        EXPECT_EQ(f.italic(), c.italico);
        EXPECT_EQ(f.bold(), c.negrito);
        EXPECT_EQ(f.pixelSize(), c.px_esperado);
        EXPECT_EQ(pai.font().pixelSize(), c.no_proprio ? QFont().pixelSize() : 40) << "the parent's font changed";
    }
}

TEST(Estilo, RotuloNaFamiliaDoPaiENaCorDada)
{
    // Most labels are built inside a screen whose font they keep; only a
    // label that names its family (the brand mark) leaves it.
    QWidget pai;
    QFont familia = pai.font();
    familia.setFamily(QStringLiteral("Familia Do Pai"));
    pai.setFont(familia);
    struct Caso {
        const char* nome;
        std::function<QLabel*()> fazer;
        const char* familia;
    };
    const Caso casos[] = {
        {"rotulo", [&] { return estilo::rotulo(&pai, QStringLiteral("<b>x</b>"), 17, "#204060", true); },
         "Familia Do Pai"},
        {"rotulo(QFont)",
         [&] { return estilo::rotulo(&pai, QStringLiteral("<b>x</b>"), estilo::fonte(17, true), "#204060"); },
         "Familia Do Pai"},
        {"rotulo, familia",
         [&] { return estilo::rotulo(&pai, QStringLiteral("<b>x</b>"), 17, "#204060", true, QStringLiteral("Outra")); },
         "Outra"},
    };
    for (const Caso& c : casos) {
        QLabel* l = c.fazer();
        EXPECT_EQ(l->font().family().toStdString(), c.familia) << c.nome;
        EXPECT_EQ(l->font().pixelSize(), 17) << c.nome;
        EXPECT_TRUE(l->font().bold()) << c.nome;
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << c.nome << ": outside text never becomes markup";
        EXPECT_EQ(regra(QStringLiteral("QLabel{") + l->styleSheet() + QStringLiteral("}"), QStringLiteral("QLabel"),
                        QStringLiteral("color")),
                  QStringLiteral("#204060"))
            << c.nome;
    }
}

TEST(Estilo, RegraPorNomeSoNoWidgetDoNome)
{
    // A gallery sets one sheet on its container before the widgets exist;
    // each rule must reach the widget of its name and no other.
    struct Caso {
        const char* nome;
        QString folha;
        std::function<QWidget*(QWidget*)> fazer;
    };
    const Caso casos[] = {
        {"css_botao_de", estilo::css_botao_de("alvo", "#204060", "#608020", "white", 0, 12),
         [](QWidget* pai) { return new QPushButton(pai); }},
        // The extra declarations go last, so they win over the rule's own fill.
        {"css_rotulo_de", estilo::css_rotulo_de("alvo", "white", 12, false, "background:#204060;"),
         [](QWidget* pai) { return new QLabel(pai); }},
    };
    for (const Caso& c : casos) {
        QWidget pai;
        pai.setStyleSheet(QStringLiteral("QWidget{background:#e02020;}") + c.folha);
        pai.resize(200, 40);
        QWidget* alvo = c.fazer(&pai);
        alvo->setObjectName(QStringLiteral("alvo"));
        alvo->setGeometry(0, 0, 100, 40);
        QWidget* outro = c.fazer(&pai);
        outro->setObjectName(QStringLiteral("outro"));
        outro->setGeometry(100, 0, 100, 40);
        const QImage img = pai.grab().toImage();
        EXPECT_EQ(img.pixelColor(50, 20).name().toStdString(), "#204060") << c.nome;
        EXPECT_NE(img.pixelColor(150, 20).name().toStdString(), "#204060") << c.nome;
    }
    EXPECT_TRUE(estilo::css_botao_de("alvo", "#204060", "#608020", "white", 0, 12)
                    .contains(QStringLiteral("QPushButton#alvo:hover { background:#608020; }")));
}

TEST(Estilo, FolhaTrocaCadaNomePelaSuaCor)
{
    struct Caso {
        QString obtido;
        const char* esperado;
    };
    const Caso casos[] = {
        // A name that begins a longer one (marca, marca_clara) is taken whole.
        {estilo::folha("QLabel{color:@marca;background:@marca_clara;}"), "QLabel{color:#1b365d;background:#2a4d7a;}"},
        {estilo::folha("QLabel{color:@marca_clara;background:@marca;}"), "QLabel{color:#2a4d7a;background:#1b365d;}"},
        // At the very start and end, and before a comma or a parenthesis.
        {estilo::folha("@ouro"), "#b5894a"},
        {estilo::folha("stop:0 @vinho,stop:1 @creme)"), "stop:0 #7c2d2f,stop:1 #f8f4ec)"},
        // The text around stays as written: placeholders, digits in a name, non-ASCII.
        {estilo::folha("QPushButton{background:%1;color:@mais1_2;} \u2713 @erro"),
         "QPushButton{background:%1;color:#2d8c2d;} \u2713 #e53935"},
        {estilo::folha("QFrame{border:none;}"), "QFrame{border:none;}"},
        // A role valued by a colour name goes in as the #rrggbb the palette gives it: a sheet knows no grayN,
        // and its "gray" and "green" are not the palette's.
        {estilo::folha("QLabel{color:@texto;background:@fundo_cartao;}"), "QLabel{color:#d9d9d9;background:#2b2b2b;}"},
        {estilo::folha("color:@texto_sobre_cor;border-color:@dica_cinza;background:@sinal_verde;"),
         "color:#ffffff;border-color:#bebebe;background:#00ff00;"},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado)) << c.esperado;
    EXPECT_EQ(estilo::folha("a:%1;b:@erro;").arg(QStringLiteral("x")), QStringLiteral("a:x;b:#e53935;"));
}

// A sheet's names are looked up when the program is built; an unknown one
// (a typo) has no colour and stops the build.
static_assert(*estilo::detalhe::valor_de_cor("marca") == estilo::cor::marca);
static_assert(*estilo::detalhe::valor_de_cor("mini_erro") == estilo::cor::mini_erro);
static_assert(estilo::detalhe::valor_de_cor("marca_") == nullptr);
static_assert(estilo::detalhe::valor_de_cor("") == nullptr);

TEST(Estilo, CadaPapelDeCorTemNomeProprio)
{
    std::set<std::string_view> nomes;
    for (const estilo::NomeDeCor& c : estilo::CORES) {
        EXPECT_TRUE(nomes.insert(c.nome).second) << c.nome;
        EXPECT_EQ(*estilo::detalhe::valor_de_cor(c.nome), c.valor) << c.nome;
    }
}

// A role's value is read when the program is built, each spelling as the
// palette reads it at run time: "#rrggbb" in either case, the greys
// round(N * 2.55), and the X11 "gray" and "green" rather than the web's.
TEST(Estilo, PapelLeSeuValorComoAPaleta)
{
    struct Caso {
        estilo::Cor cor;
        const char* texto;
    };
    const Caso casos[] = {
        {estilo::Cor("#1B365D"), "#1B365D"}, {estilo::Cor("#5b9cf6"), "#5b9cf6"},
        {estilo::Cor("#000000"), "#000000"}, {estilo::Cor("#FFFFFF"), "#FFFFFF"},
        {estilo::Cor("gray0"), "gray0"},     {estilo::Cor("gray10"), "gray10"},
        {estilo::Cor("gray17"), "gray17"},   {estilo::Cor("gray50"), "gray50"},
        {estilo::Cor("gray100"), "gray100"}, {estilo::Cor("gray"), "gray"},
        {estilo::Cor("white"), "white"},     {estilo::Cor("red"), "red"},
        {estilo::Cor("green"), "green"},     {estilo::Cor("lightgreen"), "lightgreen"},
        {estilo::Cor("orange"), "orange"},
    };
    for (const Caso& c : casos) {
        const QColor esperada = cores::qcor(c.texto);
        ASSERT_TRUE(esperada.isValid()) << c.texto;
        EXPECT_EQ(QColor(c.cor), esperada) << c.texto;
        EXPECT_EQ(estilo::css(c.cor), esperada.name()) << c.texto;
        EXPECT_EQ(estilo::css(c.cor), estilo::css(std::string_view(c.texto))) << c.texto;
        EXPECT_EQ(c.cor.com_alfa(40), QColor(esperada.red(), esperada.green(), esperada.blue(), 40)) << c.texto;
    }
    for (int n = 0; n <= 100; ++n) {
        const std::string texto = "gray" + std::to_string(n);
        EXPECT_EQ(estilo::detalhe::cinza(n), cores::qcor(texto).red()) << texto;
    }
}

}  // namespace
