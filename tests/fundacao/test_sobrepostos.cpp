// The main window's Escape, one layer a press: a window open over it first
// (given the key to answer by its own rules), then the box opened last inside
// it, and the screen's own action only when nothing is open.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include "suporte/espera.h"
#include "telas/comum/estilo.h"
#include "telas/comum/sobrepostos.h"

namespace sob = veltramond::telas::comum::sobrepostos;
namespace estilo = veltramond::telas::comum::estilo;
using Quem = sob::Quem;

namespace {

// A main window with a screen whose Escape action is counted.
struct Janela {
    QWidget janela;
    int saidas = 0;
    std::function<void()> da_tela = [this] { ++saidas; };
    Janela()
    {
        janela.resize(800, 600);
        janela.show();
    }
    Quem escape() { return sob::escape(&janela, da_tela); }
    // A box over the screen whose closing hides it, as the screens' boxes do.
    QFrame* caixa(int* fechamentos = nullptr)
    {
        auto* f = new QFrame(&janela);
        f->setGeometry(100, 100, 200, 100);
        f->show();
        QPointer<QFrame> p(f);
        sob::abrir(f, [p, fechamentos] {
            if (fechamentos) ++*fechamentos;
            if (p) p->hide();
        });
        return f;
    }
};

TEST(Sobrepostos, CaixasFechamUmaPorVezEDepoisATela)
{
    Janela j;
    // Nothing open: the screen's own action.
    EXPECT_EQ(j.escape(), Quem::tela);
    EXPECT_EQ(j.saidas, 1);

    int primeira = 0, segunda = 0;
    QFrame* a = j.caixa(&primeira);
    QFrame* b = j.caixa(&segunda);
    EXPECT_EQ(j.escape(), Quem::caixa);
    EXPECT_EQ(segunda, 1) << "the box opened last is on top";
    EXPECT_EQ(primeira, 0);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(j.escape(), Quem::caixa);
    EXPECT_EQ(primeira, 1);
    EXPECT_EQ(j.saidas, 1) << "the screen was left while a box was open";
    EXPECT_EQ(j.escape(), Quem::tela);
    EXPECT_EQ(j.saidas, 2);

    // Shown again, a box counts again; destroyed, it is gone from the list.
    a->show();
    EXPECT_EQ(j.escape(), Quem::caixa);
    EXPECT_EQ(primeira, 2);
    a->show();
    delete a;
    delete b;
    EXPECT_EQ(j.escape(), Quem::tela);
}

TEST(Sobrepostos, CaixaOcupadaSeguraOEscape)
{
    Janela j;
    auto* trabalhando = new QFrame(&j.janela);
    trabalhando->show();
    sob::abrir(trabalhando, {});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(j.escape(), Quem::caixa);
        EXPECT_TRUE(trabalhando->isVisible());
    }
    EXPECT_EQ(j.saidas, 0);
    // Registered again with a way to close, it closes.
    sob::abrir(trabalhando, [trabalhando] { trabalhando->hide(); });
    EXPECT_EQ(j.escape(), Quem::caixa);
    EXPECT_FALSE(trabalhando->isVisible());
    EXPECT_EQ(j.escape(), Quem::tela);
}

TEST(Sobrepostos, CaixaDeOutraJanelaNaoConta)
{
    Janela j, outra;
    int fechamentos = 0;
    outra.caixa(&fechamentos);
    EXPECT_EQ(j.escape(), Quem::tela);
    EXPECT_EQ(fechamentos, 0);
    EXPECT_EQ(j.saidas, 1);
}

// The dialogs a window can have open over it, each with what Escape does in
// it: a plain dialog is put aside, the program's own dialog class keeps its
// rule (nothing, unless it says Escape closes it). In every case the screen
// under it stays.
TEST(Sobrepostos, JanelaPorCimaRecebeAteclaEATelaFica)
{
    struct Caso {
        const char* nome;
        std::function<QDialog*(QWidget*)> criar;
        bool fecha;
    };
    const std::vector<Caso> casos{
        {"a plain dialog", [](QWidget* dono) { return new QDialog(dono); }, true},
        {"the program's dialog", [](QWidget* dono) { return new estilo::Dialogo(dono); }, false},
        {"the program's dialog that Escape closes",
         [](QWidget* dono) {
             auto* d = new estilo::Dialogo(dono);
             d->escape_fecha = true;
             return d;
         },
         true},
        {"the program's dialog, an entry with the keyboard",
         [](QWidget* dono) {
             auto* d = new estilo::Dialogo(dono);
             auto* e = new QLineEdit(d);
             (new QVBoxLayout(d))->addWidget(e);
             e->setFocus();
             return d;
         },
         false},
        {"a modal dialog of no owner",
         [](QWidget*) {
             auto* d = new QDialog(nullptr);
             d->setWindowModality(Qt::ApplicationModal);
             return d;
         },
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Janela j;
        int caixa_fechada = 0;
        j.caixa(&caixa_fechada);
        QPointer<QDialog> d(c.criar(&j.janela));
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->resize(300, 200);
        d->show();
        ASSERT_TRUE(vt_teste::esperar_ate([&] { return d->isVisible(); }));
        EXPECT_EQ(j.escape(), Quem::dialogo);
        EXPECT_EQ(j.saidas, 0) << "the screen was left under an open dialog";
        EXPECT_EQ(caixa_fechada, 0) << "the box under the dialog closed first";
        if (c.fecha) {
            EXPECT_TRUE(vt_teste::esperar_ate([&] { return d.isNull(); })) << "the dialog stayed";
            // The next press is the box's, then the screen's.
            EXPECT_EQ(j.escape(), Quem::caixa);
            EXPECT_EQ(j.escape(), Quem::tela);
        } else {
            EXPECT_TRUE(d && d->isVisible()) << "the dialog closed on Escape";
            EXPECT_EQ(j.escape(), Quem::dialogo);
            EXPECT_EQ(j.saidas, 0);
            delete d.data();
        }
    }
}

// A dialog opened from a dialog: the one on top gets the key, its owner stays.
TEST(Sobrepostos, DialogoDeDialogoRecebeAntesDoDono)
{
    Janela j;
    QPointer<QDialog> dono = new QDialog(&j.janela);
    dono->setAttribute(Qt::WA_DeleteOnClose);
    dono->show();
    QPointer<QDialog> filho = new QDialog(dono);
    filho->setAttribute(Qt::WA_DeleteOnClose);
    filho->show();
    EXPECT_EQ(sob::janela_por_cima(&j.janela), filho.data());
    EXPECT_EQ(j.escape(), Quem::dialogo);
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return filho.isNull(); }));
    EXPECT_TRUE(dono);
    EXPECT_EQ(j.escape(), Quem::dialogo);
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return dono.isNull(); }));
    EXPECT_EQ(j.escape(), Quem::tela);
}

}  // namespace
