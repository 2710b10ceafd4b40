// Option menu, brand header, scrolling frame, canvas list, language selector.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "base/_base.h"
#include "auxiliar.h"
#include "base/config_store.h"
#include "base/cores.h"
#include "suporte/pasta_temporaria.h"
#include "base/i18n.h"
#include "telas/comum/i18n_seletor.h"
#include "base/normalizar.h"
#include "telas/comum/utils.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"

namespace fs = std::filesystem;
using namespace veltramond::telas::comum::utils;
using namespace veltramond::base::utils;
namespace i18n = veltramond::base::i18n;

namespace {
// Language files with the option texts the menus use.
class ComIdiomas : public ::testing::Test {
protected:
    // English is loaded last, once both language files exist and APPDIR points at their folder, so
    // each test of this fixture starts in English and switches language itself when it needs
    // another.
    void SetUp() override
    {
        recursos = vt_teste::nova_pasta("rec");
        appdir = std::make_unique<vt_fund::Env>("APPDIR", recursos.string());
        // x.a and x.b share the text "Igual" on purpose: two keys behind one visible text are what
        // the test of equal options needs.
        vt_fund::escrever(recursos / "dados" / "idiomas" / "pt.json",
                          R"({"editor.figura_alvo_sorteada": "Sorteada", "editor.figura_alvo_fixa": "Fixa",
                              "x.a": "Igual", "x.b": "Igual", "x.c": "Outra"})");
        vt_fund::escrever(recursos / "dados" / "idiomas" / "en.json",
                          R"({"editor.figura_alvo_sorteada": "Random", "editor.figura_alvo_fixa": "Fixed"})");
        i18n::carregar("en");
    }
    // Clears the data folder under PASTA_DADOS(), not the language files in `recursos`. The
    // fixture's members are destroyed after TearDown, so `appdir` still holds the variable while
    // this path is worked out.
    void TearDown() override { fs::remove_all(veltramond::base::PASTA_DADOS() / "dados"); }
    fs::path recursos;
    // Owned by the fixture so that the variable lasts for the whole test body. Declared after
    // `recursos`, it is destroyed before it.
    std::unique_ptr<vt_fund::Env> appdir;
};

// A pick of the option shown as `texto`, as the menu's list reports it.
void escolher(DropdownI18n& m, const QString& texto)
{
    // findText returns -1 when no option matches, and the first match when several do. The ASSERT
    // leaves this helper alone: a caller goes on to its next line after a failure here.
    const int i = m.findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    // Emitting the signal by hand does not move the menu's current index, so the menu has to work
    // out the choice from `i`.
    emit m.activated(i);
}
}  // namespace

// Qt's own buttons and dialogs follow the chosen language, and follow it
// again when it changes.
TEST_F(ComIdiomas, BotoesDoQtNoIdiomaEscolhido)
{
    // This file says nothing about Yes or Cancel, so the "Sí" expected below cannot come from it;
    // it gives the program a Spanish file to load.
    vt_fund::escrever(recursos / "dados" / "idiomas" / "es.json", R"({"x.a": "Igual"})");
    // Builds a new button box on each call, so the text is asked for under the language loaded at
    // that moment. The '&' that marks the keyboard shortcut is taken out, which turns "&Yes" into
    // "Yes".
    const auto texto_sim = [] {
        QDialogButtonBox caixa(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
        return caixa.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&'));
    };
    // Portuguese comes first and again last, after English, so that a translation which loads once
    // but cannot be put back would fail the fourth case.
    const std::pair<const char*, QString> casos[] = {{"pt", QStringLiteral("Sim")},
                                                     {"es", QStringLiteral("S\u00ed")},
                                                     {"en", QStringLiteral("Yes")},
                                                     {"pt", QStringLiteral("Sim")}};
    for (const auto& [codigo, esperado] : casos) {
        i18n::carregar(codigo);
        EXPECT_EQ(texto_sim(), esperado) << codigo;
    }
    // The last case leaves Portuguese loaded; put English back before the test ends.
    i18n::carregar("en");
}

// The window gets the keyboard back from the dialog it was under.
TEST(DevolverFoco, AJanelaRetomaOTecladoDoDialogoQueFechou)
{
    QWidget janela(nullptr, Qt::Window);
    janela.resize(400, 300);
    janela.show();

    QWidget dialogo;
    dialogo.resize(200, 100);
    dialogo.show();
    dialogo.activateWindow();
    // Wait until the dialog really is the active window. Without this the final check could pass
    // because `janela` had never lost the keyboard.
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return QApplication::activeWindow() == &dialogo; }));
    dialogo.hide();
    devolver_foco(&janela);
    // Activation is settled with the window system through events, so the result is polled for
    // instead of read straight after the call.
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return QApplication::activeWindow() == &janela; }));
}

// The cases fix the rules of a normalised key: lower case, accents dropped, a run of other
// characters turned into one underscore, none left at the ends. " + " in "Texto + caixa" is three
// characters but gives a single "_", and a text made of symbols alone gives an empty key.
TEST(NormalizarChave, Casos)
{
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    for (const auto& [e, s] :
         {Caso{"Sorteada", "sorteada"}, Caso{"Só texto", "so_texto"},
          Caso{"Texto + caixa de resposta", "texto_caixa_de_resposta"}, Caso{"ÇÃO", "cao"}, Caso{"  -Todos- ", "todos"},
          Caso{"+ - *", ""}, Caso{"Últimos 30 dias", "ultimos_30_dias"},
          Caso{"Manter da fase anterior", "manter_da_fase_anterior"}})
        EXPECT_EQ(_normalizar_chave(e), s) << e;
}

// Lengths the user is told about (a password's four characters, padded
// columns) count characters, never bytes.
TEST(CaracteresUtf8, ContaCaracteresNaoBytes)
{
    // "ção" is 5 bytes and 3 characters; "açaí😀" is 10 bytes and 5 characters, the emoji taking
    // four of the bytes. "\xC3" opens a two-byte sequence that never ends, and still counts as
    // one.
    for (const auto& [texto, n] :
         {std::pair<const char*, std::size_t>{"", 0}, {"abcd", 4}, {"ção", 3}, {"—", 1}, {"açaí😀", 5}, {"\xC3", 1}})
        EXPECT_EQ(caracteres_utf8(texto), n) << texto;
}

// The text shown comes from the prefix plus the normalised key: "Sorteada" gives
// "editor.figura_alvo_sorteada", which the English file shows as "Random". Code that uses the menu
// deals in keys, so chave() and the callback stay the same whatever language is loaded.
TEST_F(ComIdiomas, DropdownGuardaAChaveEMostraATraducao)
{
    QWidget pai;
    std::vector<std::string> chamadas;
    // With nullptr for the variable the menu works with one of its own, reached below through
    // var_chave().
    DropdownI18n m(&pai, {"Sorteada", "Fixa"}, "editor.figura_alvo_", nullptr,
                   [&](const std::string& k) { chamadas.push_back(k); });
    EXPECT_EQ(m.currentText(), QStringLiteral("Random"));
    EXPECT_EQ(m.chave(), "Sorteada");
    escolher(m, QStringLiteral("Fixed"));
    EXPECT_EQ(m.chave(), "Fixa");
    EXPECT_EQ(chamadas, (std::vector<std::string>{"Fixa"}));

    m.var_chave()->set("Sorteada");  // written by the screen: shown, no callback
    EXPECT_EQ(m.currentText(), QStringLiteral("Random"));
    // A key that is not among the options leaves a valid text on the menu, and does not count as a
    // pick: the callback list keeps its single entry.
    m.var_chave()->set("Outra");
    EXPECT_EQ(m.currentText(), QStringLiteral("Random"));
    EXPECT_EQ(chamadas.size(), 1u);
}

// With a variable supplied from outside, an unknown key in it survives construction. The menu
// shows its first option meanwhile, so the text on screen and the stored key can differ until a
// pick or a new list of options.
TEST_F(ComIdiomas, DropdownVariavelDeForaEConfigurar)
{
    QWidget pai;
    VarTexto var("Aleatoria");
    int chamadas = 0;
    DropdownI18n m(&pai, {"Sorteada", "Fixa"}, "editor.figura_alvo_", &var, [&](const std::string&) { ++chamadas; });
    EXPECT_EQ(m.currentText(), QStringLiteral("Random"));
    EXPECT_EQ(var.get(), "Aleatoria");  // kept until the user picks

    var.set("Fixa");
    // "Fixa" is still in the new list, so the choice follows the key to its new place, index 0,
    // instead of staying at the old index.
    m.configurar_valores({"Fixa", "Sorteada"});
    EXPECT_EQ(var.get(), "Fixa");
    EXPECT_EQ(m.currentText(), QStringLiteral("Fixed"));
    // The current key is missing from this list, so the first option replaces it, in the outside
    // variable too. No file translates "outra", and the lookup key itself is shown in place of a
    // text.
    m.configurar_valores({"Outra"});
    EXPECT_EQ(var.get(), "Outra");
    EXPECT_EQ(m.currentText(), QStringLiteral("editor.figura_alvo_outra"));
    EXPECT_EQ(chamadas, 0);
}

// The wheel over a closed menu scrolls what holds it: a page scrolled with
// the pointer resting on a menu must not change the value it shows.
TEST_F(ComIdiomas, DropdownIgnoraARodaEPassaAoPai)
{
    QWidget pai;
    int chamadas = 0, ignoradas = 0;
    DropdownI18n m(&pai, {"Sorteada", "Fixa"}, "editor.figura_alvo_", nullptr, [&](const std::string&) { ++chamadas; });
    // The first option is selected, so a downward turn (-120) is the one that would move an
    // ordinary combo box to "Fixed". The upward turn between the two covers the other direction.
    for (int delta : {-120, 120, -120}) {
        const QPointF p(5, 5);
        QWheelEvent ev(p, m.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
        QApplication::sendEvent(&m, &ev);
        if (!ev.isAccepted()) ++ignoradas;  // what lets the application hand it to the parent
    }
    EXPECT_EQ(m.chave(), "Sorteada");
    EXPECT_EQ(m.currentIndex(), 0);
    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(ignoradas, 3);
}

// In Portuguese the options read "Outra", "Igual", "Igual". Picking "Igual" finds index 1, hence
// "a". "c" stands first so that a menu which merely stayed on its first option would give a
// different key.
TEST_F(ComIdiomas, DropdownTextosIguaisEscolhemAPrimeira)
{
    i18n::carregar("pt");
    QWidget pai;
    DropdownI18n m(&pai, {"c", "a", "b"}, "x.");
    escolher(m, QStringLiteral("Igual"));
    EXPECT_EQ(m.chave(), "a");
    // Two keys that differ only in case normalise to the same lookup key and so show the same
    // text; the first of them wins.
    DropdownI18n n(&pai, {"Fixa", "fixa"}, "editor.figura_alvo_");
    escolher(n, QStringLiteral("Fixa"));
    EXPECT_EQ(n.chave(), "Fixa");
}

// Sizes grow with the screen height down to a lower limit. The 400 row tests the limits: in the
// proportion of the 900 row the font would be about 15, but it stays at 20, and the last three
// sizes equal those of the 768 row.
TEST(Marca, TamanhosPelaAltura)
{
    struct Caso {
        int sh, fonte, celula, raio, pad, conteudo, espaco, regua;
    };
    for (const Caso& c :
         {Caso{900, 34, 11, 2, 1, 8, 12, 3}, Caso{1080, 41, 13, 2, 1, 9, 15, 4}, Caso{768, 29, 9, 2, 1, 6, 10, 3},
          Caso{1440, 55, 18, 3, 2, 13, 20, 5}, Caso{400, 20, 8, 2, 1, 6, 10, 3}}) {
        const DimsMarca d = dims_marca(c.sh);
        EXPECT_EQ(d.fonte, c.fonte) << c.sh;
        EXPECT_EQ(d.celula, c.celula) << c.sh;
        EXPECT_EQ(d.raio, c.raio) << c.sh;
        // `gap` covers the padding of two neighbouring cells, so half of it is compared with the
        // padding of one.
        EXPECT_EQ(d.gap / 2, c.pad) << c.sh;
        EXPECT_EQ(d.pad_conteudo, c.conteudo) << c.sh;
        EXPECT_EQ(d.espaco, c.espaco) << c.sh;
        EXPECT_EQ(d.regua, c.regua) << c.sh;
    }
    QWidget pai;
    new QVBoxLayout(&pai);
    QFrame* faixa = criar_titulo_marca(&pai, 1080);
    int quadros = 0;
    // QLabel derives from QFrame, so findChildren returns the labels as well. Comparing the exact
    // class name keeps them out of the count; they are checked separately below.
    for (QFrame* f : faixa->findChildren<QFrame*>())
        if (qstrcmp(f->metaObject()->className(), "QFrame") == 0) ++quadros;
    EXPECT_EQ(quadros, 10);  // nine squares and the rule
    EXPECT_EQ(faixa->findChildren<QLabel*>().size(), 2);
}

// One fully transparent pixel and one opaque pixel are enough to tell the two results apart: the
// first must take the background (26, 27, 28), the second must keep its own colour, and the image
// returned has no alpha left.
TEST(Marca, CarregarMarcaAchataSobreOFundo)
{
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    img.setPixelColor(1, 0, QColor(200, 10, 20, 255));
    const fs::path arq = vt_teste::nova_pasta("marca") / "m.png";
    ASSERT_TRUE(img.save(QString::fromStdString(arq.string())));
    const QImage r = carregar_marca(arq, {26, 27, 28});
    EXPECT_FALSE(r.hasAlphaChannel());
    EXPECT_EQ(r.pixelColor(0, 0), QColor(26, 27, 28));
    EXPECT_EQ(r.pixelColor(1, 0), QColor(200, 10, 20));
    // A file that does not exist is reported by an exception, not by an empty image, so callers
    // have to be ready to catch it.
    EXPECT_THROW(carregar_marca(arq.parent_path() / "nao.png"), std::runtime_error);
}

// A full notch of 120 moves 80 px, with the sign reversed because a turn away from the user is
// positive but lowers the scroll value. A quarter notch moves 20 px. A turn of 5 would be about 3
// px in proportion, and gives 0.
TEST(ScrollRapido, PassoDaRodaEConteudoQueCabe)
{
    EXPECT_EQ(CTkScrollRapido::passo_roda(120), -80);
    EXPECT_EQ(CTkScrollRapido::passo_roda(-120), 80);
    EXPECT_EQ(CTkScrollRapido::passo_roda(30), -20);
    EXPECT_EQ(CTkScrollRapido::passo_roda(5), 0);

    CTkScrollRapido s;
    s.resize(300, 200);
    auto* alto = new QWidget;
    alto->setMinimumSize(200, 1000);
    s.conteudo()->layout()->addWidget(alto);
    s.show();
    // The scroll bar has no range until the layout has run, so events are processed before the
    // first call to rolar().
    QApplication::processEvents();
    EXPECT_TRUE(s.rolar(-120, false));
    EXPECT_EQ(s.verticalScrollBar()->value(), 80);
    EXPECT_FALSE(s.rolar(-120, true));  // nothing to scroll sideways
    // Both limits are needed: the smaller minimum lets the content shrink, and the maximum height
    // stops the layout from stretching it. Once it fits, rolar() returns false, as it does
    // sideways, so its result tells whether there was something to scroll.
    alto->setMinimumSize(10, 10);
    alto->setMaximumHeight(10);
    QApplication::processEvents();
    EXPECT_FALSE(s.rolar(-120, false));
}

// The content's background in its own colour (or the window's through a
// transparent one), and what the window holds on screen after a scroll and
// a resize is what a fresh paint of it draws: an opaque content that left
// part of itself unpainted would show old pixels there.
TEST(ScrollRapido, FundoNaSuaCorEIgualAUmaPinturaNova)
{
    for (const char* cor : {"gray14", "transparent"}) {
        SCOPED_TRACE(cor);
        QWidget janela;
        janela.setObjectName(QStringLiteral("janela"));
        // The rule is tied to the object's name so that it colours this window alone; a bare
        // background rule would be inherited by the children and hide what the frame paints
        // itself.
        janela.setStyleSheet(QStringLiteral("QWidget#janela{background:#336699;}"));
        janela.resize(400, 300);
        auto* s = new CTkScrollRapido(&janela, QString::fromLatin1(cor));
        s->setGeometry(20, 20, 300, 200);
        auto* alto = new QLabel(QStringLiteral("texto"), s->conteudo());
        alto->setStyleSheet(QStringLiteral("QLabel{background:#884422;color:white;}"));
        // Taller than the frame, so there is something to scroll, and narrow enough to leave the
        // point sampled at 250 px on bare background.
        alto->setFixedSize(100, 600);
        s->conteudo()->layout()->addWidget(alto);
        janela.show();
        // Both pictures go to one pixel format without alpha, so the comparison is about the
        // colours seen and not about how each was stored.
        const auto imagem = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_RGB32); };
        // Handling one event can post others, such as a layout asking for a repaint, hence three
        // rounds before the picture is taken. grab() then renders the widgets anew instead of
        // copying the screen.
        const auto pintada = [&] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
            }
            return imagem(janela.grab());
        };
        // The order matters: pintada() first lets pending work finish, and then grabWindow reads
        // what the screen really holds. Reading the screen first could catch a scroll or resize
        // half painted.
        const auto igual_a_nova = [&] {
            const QImage nova = pintada();
            return imagem(janela.screen()->grabWindow(janela.winId())) == nova;
        };
        const QColor esperada = QString::fromLatin1(cor) == QStringLiteral("transparent")
                                    ? QColor(0x33, 0x66, 0x99)
                                    : veltramond::base::cores::qcor(cor);
        EXPECT_EQ(pintada().pixelColor(s->x() + 250, s->y() + 100), esperada);
        EXPECT_TRUE(igual_a_nova());
        s->verticalScrollBar()->setValue(150);
        EXPECT_TRUE(igual_a_nova());
        // One change moves the frame and makes it wider and shorter; the next makes it narrower
        // and taller. Between them they uncover new strips both of the frame and of the window
        // around it.
        s->setGeometry(10, 30, 340, 160);
        EXPECT_TRUE(igual_a_nova());
        s->setGeometry(20, 20, 300, 250);
        EXPECT_TRUE(igual_a_nova());
        EXPECT_EQ(pintada().pixelColor(s->x() + 250, s->y() + 100), esperada);
    }
}

namespace {
// A list of `n` rows 40 px high, each a zone with a button at its right.
class ListaTeste : public CanvasListaBase {
public:
    // The using lines below raise these base members to public, so the tests can call the handlers
    // directly with exact widths and points.
    ListaTeste(QWidget* pai, bool com_scroll) : CanvasListaBase(pai, 14, com_scroll) {}
    // What a list keeps for itself and its canvas, driven here by hand.
    using CanvasListaBase::_ao_configurar;
    using CanvasListaBase::_ao_sair;
    using CanvasListaBase::_definir_escala;
    using CanvasListaBase::_px;
    using CanvasListaBase::_redesenhar;
    using CanvasListaBase::_truncar;
    // `n` has to be set before the redraw, because _desenhar_conteudo reads it to decide how many
    // rows to make.
    void carregar(int linhas)
    {
        n = linhas;
        _tem_dados = true;
        _redesenhar();
    }
    // The tests take their positions from this width instead of the widget's own, since the
    // buttons are placed from the right edge of the drawing.
    int largura_desenhada() const { return _largura_dsn; }
    int n = 0;
    // Counts real drawings, so a redraw that was skipped or merged with another shows up as a
    // number that did not move.
    int desenhos = 0;
    std::vector<std::string> cliques;
    // Not owned here. It points to the first row's button from the latest drawing that had rows,
    // so read it again after each redraw.
    QGraphicsPathItem* botao = nullptr;
    QGraphicsPathItem* fundo0 = nullptr;

protected:
    // Row i runs from 40i to 40i + 36, which leaves a 4 px gap before the next: row 1 covers 40 to
    // 76. The value returned is the content's height, gaps included, and 3 rows give 120.
    int _desenhar_conteudo(int largura) override
    {
        ++desenhos;
        for (int i = 0; i < n; ++i) {
            auto* fundo = _rrect(0, i * 40, largura, i * 40 + 36, 6, QColor(0x33, 0x33, 0x33));
            if (i == 0) fundo0 = fundo;
            // Keyed by the graphics item, so a point is matched to its action through the item
            // found there. `i` is captured by value, as the action runs long after the loop has
            // ended.
            _zonas[fundo] = [this, i] { cliques.push_back("linha" + std::to_string(i)); };
            // The button lies inside the row's own zone, from 80 to 10 px short of the right edge.
            // One point therefore belongs to both, which is the overlap the click test depends on.
            // The two colours are the normal and the hovered one.
            auto [ret, txt] = _botao_ret(largura - 80, i * 40 + 4, largura - 10, i * 40 + 32, QStringLiteral("Abrir"),
                                         QColor(0x1B, 0x36, 0x5D), QColor(0x2A, 0x4D, 0x7A),
                                         [this, i] { cliques.push_back("botao" + std::to_string(i)); });
            if (i == 0) botao = ret;
            (void)txt;
        }
        return n * 40;
    }
};
}  // namespace

TEST(CanvasLista, LarguraMinimaEAlturaSemScroll)
{
    QWidget pai;  // a child may be narrower than any window
    pai.resize(800, 600);
    ListaTeste l(&pai, false);
    l.setGeometry(0, 0, 10, 100);
    pai.show();
    QApplication::processEvents();
    l.carregar(3);
    EXPECT_EQ(l.desenhos, 0);  // 10 px or less: not laid out yet
    // 11 px is the first width that is drawn. The redraw is asked for directly, so the count of
    // one does not depend on when the resize gets handled.
    l.resize(11, 100);
    QApplication::processEvents();
    l._redesenhar();
    EXPECT_EQ(l.desenhos, 1);
    EXPECT_EQ(l._vista()->height(), 120);  // the canvas takes the content's height
    l.carregar(0);
    EXPECT_EQ(l._vista()->height(), 0);
}

TEST(CanvasLista, RedimensionarEsperaERedesenhaUmaVez)
{
    // Stands in for real time: delayed work runs when avancar() is called. It is declared before
    // the list so that it is there first and is destroyed last.
    RelogioManual relogio;
    ListaTeste l(nullptr, true);
    l.resize(500, 300);
    l.show();
    QApplication::processEvents();
    l.carregar(2);
    const int base = l.largura_desenhada();
    const int antes = l.desenhos;
    // The difference from the width last drawn is what counts: 2 px schedules nothing, 3 px does.
    l._ao_configurar(base + 2);
    EXPECT_EQ(relogio.pendentes(), 0);  // 2 px or less: nothing
    l._ao_configurar(base + 3);
    l._ao_configurar(base + 30);
    l._ao_configurar(base + 60);
    // The delay is 60 ms: nothing at 59, the redraw on the next one. No work may be left pending
    // afterwards, or a second redraw would follow.
    relogio.avancar(59);
    EXPECT_EQ(l.desenhos, antes);
    relogio.avancar(1);
    EXPECT_EQ(l.desenhos, antes + 1);  // three resizes, one redraw
    EXPECT_EQ(relogio.pendentes(), 0);
}

// With w the drawn width, the first button covers x from w - 80 to w - 10 and y from 4 to 32. The
// first two points fall on it and also on row 0, yet "linha0" must not appear. y = 58 is inside
// row 1 (40 to 76), and y = 38 is in the gap from 36 to 40.
TEST(CanvasLista, BotaoVenceZonaEHoverNoRetanguloENoTexto)
{
    ListaTeste l(nullptr, true);
    l.resize(400, 300);
    l.show();
    QApplication::processEvents();
    l.carregar(2);
    const int w = l.largura_desenhada();
    l._ao_clicar(QPoint(w - 45, 18));  // the button's label, over the row's zone
    l._ao_clicar(QPoint(w - 75, 6));   // the button's rectangle
    l._ao_clicar(QPoint(20, 58));      // the second row
    l._ao_clicar(QPoint(20, 38));      // the gap between rows: nothing
    EXPECT_EQ(l.cliques, (std::vector<std::string>{"botao0", "botao0", "linha1"}));

    const QColor normal(0x1B, 0x36, 0x5D), hover(0x2A, 0x4D, 0x7A);
    l._ao_mover(QPoint(w - 75, 6));
    EXPECT_EQ(l.botao->brush().color(), hover);
    EXPECT_EQ(l._vista()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The label is an item of its own above the rectangle. Treating the move onto it as leaving
    // the button would make the colour flicker as the pointer crosses the text.
    l._ao_mover(QPoint(w - 45, 18));  // onto its own label: still hovered
    EXPECT_EQ(l.botao->brush().color(), hover);
    l._ao_mover(QPoint(20, 18));  // a zone: hand cursor, button restored
    EXPECT_EQ(l.botao->brush().color(), normal);
    EXPECT_EQ(l._vista()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    l._ao_mover(QPoint(w - 45, 18));
    // Leaving the canvas brings no further move event, so the hovered colour and the hand cursor
    // have to be undone here.
    l._ao_sair();
    EXPECT_EQ(l.botao->brush().color(), normal);
    EXPECT_EQ(l._vista()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// A second click soon after the first reaches a widget as a double click in
// place of its press (press, release, double click, release). Buttons that
// ask "click again to confirm" took only the first one.
TEST(CanvasLista, CliqueLogoAposOutroTambemAciona)
{
    ListaTeste l(nullptr, true);
    l.resize(400, 300);
    l.show();
    QApplication::processEvents();
    l.carregar(2);
    const QPointF p(l.largura_desenhada() - 45, 18);
    // Events go to the viewport, the widget inside the view that receives the mouse, so the real
    // path from event to click is tested and not _ao_clicar alone.
    QWidget* alvo = l._vista()->viewport();
    const QPointF global = alvo->mapToGlobal(p);
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // On a release the button that caused it is still the left one, but it is no longer among
        // those held down.
        const Qt::MouseButtons apertados = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(tipo, p, p, global, Qt::LeftButton, apertados, Qt::NoModifier);
        QApplication::sendEvent(alvo, &ev);
    }
    EXPECT_EQ(l.cliques, (std::vector<std::string>{"botao0", "botao0"}));
}

// Four steps for each whole notch, with partial notches dropped toward zero: -200 is 1.67 notches,
// counted as one, so 4 and not 6 or 8. A turn of 30 gives no step at all.
TEST(CanvasLista, RodaPassosETamanhos)
{
    EXPECT_EQ(CanvasListaBase::passos_roda(120), -4);
    EXPECT_EQ(CanvasListaBase::passos_roda(30), 0);
    EXPECT_EQ(CanvasListaBase::passos_roda(-200), 4);
    EXPECT_EQ(CanvasListaBase::passos_roda(240), -8);

    ListaTeste l(nullptr, true);
    l.resize(400, 200);
    l.show();
    QApplication::processEvents();
    l.carregar(2);  // fits: the wheel does nothing
    EXPECT_FALSE(l._rolar(-120));
    l.carregar(30);
    EXPECT_TRUE(l._rolar(-120));
    // One notch is 4 steps, and 104 px makes each of them 26 px.
    EXPECT_EQ(l._vista()->verticalScrollBar()->value(), 104);
    // The list could still move, but a turn of zero steps counts as not scrolled.
    EXPECT_FALSE(l._rolar(30));

    EXPECT_EQ(l._px(26), 26);
    l._definir_escala(1.25);
    EXPECT_EQ(l._px(26), 32);  // 32.5 rounds to even
    // 10 at a scale of 1.25 is 12.5, which rounds to the even 12 in the bold font as well.
    EXPECT_EQ(l._fonte(10).pixelSize(), 12);
    EXPECT_EQ(l._fonte(10, true).pixelSize(), 12);
    l._definir_escala(1.0);
    // Font sizes have a lower limit of 8 px: asking for 5 at a scale of 1.0 gives 8.
    EXPECT_EQ(l._fonte(5).pixelSize(), 8);
}

// A text exactly as wide as the limit is left whole; one pixel less and it is cut, with the
// ellipsis counted in the width allowed. When not even one letter fits, the ellipsis alone is
// returned, though it may be wider than the limit.
TEST(CanvasLista, TruncarEBotaoRetSemRaio)
{
    ListaTeste l(nullptr, true);
    const QFont f = l._fonte(14);
    const QFontMetrics fm(f);
    const QString texto = QStringLiteral("Sessão de pesquisa");
    EXPECT_EQ(l._truncar(texto, f, fm.horizontalAdvance(texto)), texto);
    const QString curto = l._truncar(texto, f, fm.horizontalAdvance(texto) - 1);
    EXPECT_TRUE(curto.endsWith(QStringLiteral("…")));
    EXPECT_LE(fm.horizontalAdvance(curto), fm.horizontalAdvance(texto) - 1);
    EXPECT_EQ(l._truncar(texto, f, 1), QStringLiteral("…"));
}

TEST(CanvasLista, ListaQueNaoRolaDeixaARodaParaOQuadroDeFora)
{
    // Qt hands an ignored wheel turn to the parents, up to the scrolling
    // frame around the list.
    CTkScrollRapido fora;
    fora.resize(400, 200);
    // Both lists start without a parent; adding them to the layout gives them to the frame's
    // content, which deletes them. `presa` grows to the height of its 20 rows, 800 px, and so
    // gives the outer frame something to scroll.
    auto* presa = new ListaTeste(nullptr, false);
    auto* rola = new ListaTeste(nullptr, true);
    rola->setFixedHeight(150);
    fora.conteudo()->layout()->addWidget(presa);
    fora.conteudo()->layout()->addWidget(rola);
    fora.show();
    QApplication::processEvents();
    presa->carregar(20);
    rola->carregar(2);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();  // layout requests travel up one level per pass
    // Sends one downward notch to the list's viewport and tells whether it was taken.
    auto girar = [](ListaTeste* l) {
        QWidget* alvo = l->_vista()->viewport();
        const QPointF p(20, 20);
        QWheelEvent roda(p, alvo->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(alvo, &roda);
        return roda.isAccepted();
    };
    EXPECT_FALSE(girar(presa));
    EXPECT_FALSE(girar(rola));  // its content fits
    // 30 rows are 1200 px in a list fixed at 150, so now the list has room to scroll and keeps the
    // turn for itself.
    rola->carregar(30);
    EXPECT_TRUE(girar(rola));

    // With a shorter range the value below would be cut off at the maximum and would say nothing
    // about the size of the step.
    ASSERT_GT(fora.verticalScrollBar()->maximum(), 80);
    QWheelEvent roda(QPointF(5, 5), fora.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(fora.viewport(), &roda);
    EXPECT_EQ(fora.verticalScrollBar()->value(), 80);
}

// Heights 768 and 1209 give the same switch, 54 by 22, because the sizes have a lower limit. Above
// it they follow the screen, the width staying near 4.5% of the height: 65 at 1440, 98 at 2160.
TEST(DimsSwitch, Tabela)
{
    struct Caso {
        int sh, w, h, alt;
    };
    for (const Caso& c : {Caso{768, 54, 22, 28}, Caso{1209, 54, 22, 28}, Caso{1440, 65, 26, 34}, Caso{1600, 72, 29, 37},
                          Caso{2160, 98, 39, 51}}) {
        const DimsSwitch d = dims_switch(c.sh);
        EXPECT_EQ(d.switch_width, c.w) << c.sh;
        EXPECT_EQ(d.switch_height, c.h) << c.sh;
        EXPECT_EQ(d.height, c.alt) << c.sh;
    }
}

namespace {
// Stands in for the application. Q_INVOKABLE lets recarregar_idioma be called by name through Qt's
// meta-object, without the caller knowing this class. Q_OBJECT in a .cpp file is why the generated
// .moc is included at the end.
class AppFalso : public QObject {
    Q_OBJECT
public:
    int recargas = 0;
    Q_INVOKABLE void recarregar_idioma() { ++recargas; }
};
}  // namespace

TEST_F(ComIdiomas, SeletorDestacaOIdiomaAtualETroca)
{
    QWidget tela;
    tela.resize(800, 600);
    AppFalso app;
    // Font size, button width and height, then the distance from the right and bottom edges. Width
    // is three times the font and height twice, with minimums of 36 and 26: a font of 8 would give
    // 24 by 16 and gets 36 by 26. The distances equal the font size but do not go below 12 and 10.
    for (const auto& [fs_, w, h, dx, dy] :
         {std::tuple{13, 39, 26, 13, 13}, std::tuple{20, 60, 40, 20, 20}, std::tuple{8, 36, 26, 12, 10}}) {
        QFrame* sel = veltramond::telas::comum::i18n::criar_seletor(&tela, &app, fs_);
        tela.show();
        QApplication::processEvents();
        auto* en = sel->findChild<QPushButton*>(QStringLiteral("idioma_en"));
        ASSERT_NE(en, nullptr);
        EXPECT_EQ(en->size(), QSize(w, h));
        // QRect's right() and bottom() name the last pixel inside the rectangle, one short of the
        // real edge, hence the + 1.
        EXPECT_EQ(sel->geometry().right() + 1, 800 - dx);
        EXPECT_EQ(sel->geometry().bottom() + 1, 600 - dy);
        EXPECT_TRUE(en->styleSheet().contains(QStringLiteral("#5b9cf6")));  // English is loaded
        EXPECT_FALSE(sel->findChild<QPushButton*>(QStringLiteral("idioma_pt"))
                         ->styleSheet()
                         .contains(QStringLiteral("#5b9cf6")));
        // Removed before the next size is tried, so a single selector at a time sits on `tela`.
        delete sel;
    }
    // Each language's button, pressed as a person presses it: that language
    // loaded and kept, and the screen asked to show it; the language already
    // loaded, pressed again, redraws it too.
    vt_fund::escrever(recursos / "dados" / "idiomas" / "es.json", R"({"x.a": "Igual"})");
    QFrame* sel = veltramond::telas::comum::i18n::criar_seletor(&tela, &app);
    // A child added to a window already on screen stays hidden until it is shown itself, and a
    // hidden button cannot be pressed.
    sel->show();
    ASSERT_TRUE(vt_teste::mostrar(&tela));
    int recargas = 0;
    // "en" comes twice in a row: the second press chooses the language already loaded and must
    // still bring one more reload.
    for (const char* codigo : {"pt", "es", "en", "en"}) {
        SCOPED_TRACE(codigo);
        ASSERT_TRUE(vt_teste::premir(sel, (std::string("idioma_") + codigo).c_str()));
        EXPECT_EQ(i18n::idioma_atual(), codigo);
        EXPECT_EQ(veltramond::base::config_store::obter("idioma"), codigo);
        // The reload is waited for, as it need not have happened when the press returns. Asking
        // for exactly one more than before also catches a press that reloads twice by then.
        EXPECT_TRUE(vt_teste::esperar_ate("the screen redrawn", [&] { return app.recargas == recargas + 1; }));
        recargas = app.recargas;
    }
}

#include "test_widgets.moc"
