// One press per intent on the buttons that move on or turn a state over: the
// second press of a double click lands on what the first one brought and is
// not taken, on a clock the test drives by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include "telas/comum/toque_unico.h"
#include "telas/comum/utils.h"

namespace utils = veltramond::telas::comum::utils;
namespace toque = veltramond::telas::comum::toque_unico;

namespace {

int intervalo() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

struct Tela {
    QWidget janela;
    QPushButton* botao;
    int cliques = 0;
    explicit Tela(toque::Tipo tipo)
    {
        auto* v = new QVBoxLayout(&janela);
        botao = new QPushButton(QStringLiteral("Continuar"), &janela);
        v->addWidget(botao);
        QObject::connect(botao, &QPushButton::clicked, [this] { ++cliques; });
        toque::proteger(botao, tipo);
        janela.resize(300, 200);
    }
    void clicar() { QTest::mouseClick(botao, Qt::LeftButton); }
    void clique_duplo() { QTest::mouseDClick(botao, Qt::LeftButton); }
};

// A press right after the screen came up is the rest of a double click on
// the screen before: not taken, up to the last millisecond of the interval.
TEST(ToqueUnico, AvancaRecusaOPressionarLogoAposAparecer)
{
    ASSERT_GT(intervalo(), 2);
    utils::RelogioManual relogio;
    struct Caso {
        int depois_ms;
        int cliques;
    };
    for (const Caso& c : {Caso{0, 0}, Caso{intervalo() / 2, 0}, Caso{intervalo() - 1, 0}, Caso{intervalo(), 1},
                          Caso{intervalo() + 1000, 1}}) {
        SCOPED_TRACE(c.depois_ms);
        Tela t(toque::Tipo::avanca);
        t.janela.show();
        relogio.avancar(c.depois_ms);
        t.clicar();
        EXPECT_EQ(t.cliques, c.cliques);
    }

    // A double click on a screen long shown is one click, never two moves on:
    // the first press takes the button; what it brings is another screen.
    Tela t(toque::Tipo::avanca);
    t.janela.show();
    relogio.avancar(intervalo() + 1);
    t.clicar();
    EXPECT_EQ(t.cliques, 1);
    // The keys are the user's own: Space clicks at once.
    Tela nova(toque::Tipo::avanca);
    nova.janela.show();
    QTest::keyClick(nova.botao, Qt::Key_Space);
    EXPECT_EQ(nova.cliques, 1);
    // Shown again (the screen came back), the guard starts over.
    relogio.avancar(intervalo() + 1);
    nova.janela.hide();
    nova.janela.show();
    relogio.avancar(intervalo() - 1);
    nova.clicar();
    EXPECT_EQ(nova.cliques, 1);
    relogio.avancar(1);
    nova.clicar();
    EXPECT_EQ(nova.cliques, 2);
}

// A switch turns once per double click: its own click starts the guard again.
TEST(ToqueUnico, AlternaTomaUmSoPressionarPorCliqueDuplo)
{
    utils::RelogioManual relogio;
    Tela t(toque::Tipo::alterna);
    t.janela.show();
    relogio.avancar(intervalo());
    t.clicar();
    ASSERT_EQ(t.cliques, 1);
    relogio.avancar(intervalo() / 4);
    t.clique_duplo();  // the second press of the user's double click, as X delivers it
    t.clicar();
    EXPECT_EQ(t.cliques, 1) << "a double click turned the switch twice";
    relogio.avancar(intervalo());
    t.clicar();
    EXPECT_EQ(t.cliques, 2) << "a press after the interval is a new intent";

    // A button that moves on keeps taking presses on the same screen.
    Tela a(toque::Tipo::avanca);
    a.janela.show();
    relogio.avancar(intervalo());
    a.clicar();
    relogio.avancar(1);
    a.clicar();
    EXPECT_EQ(a.cliques, 2);
}

}  // namespace
