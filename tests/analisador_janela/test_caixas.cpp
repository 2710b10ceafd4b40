// The analysis program's boxes as the window system meets them: none offers
// a minimize (minimized, a box would leave the window blocked behind nothing
// visible, and on Wayland the program could not bring it back); where the
// toolkit draws the title bar itself (Wayland) a box answered by its own
// buttons has none and is drawn with an edge of its own; where the window
// manager draws the frame (X11) the box keeps it and nothing is drawn over
// its rim.
#include "janela/caixas.h"
#include "janela/estilo.h"
#include "janela/toolbar_pt.h"

#include "fixture_janela.h"
#include "suporte/espera.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace {

using analisador::janela::Caixas;
using va_teste::Janela;

struct Volta {
    ~Volta() { Caixas::_barra_desenhada_pelo_toolkit_para_testes.reset(); }
};

// What a person sees of the box's frame: its title-bar buttons and its rim.
void conferir(QWidget* d, bool toolkit_desenha, const std::string& nome)
{
    ASSERT_TRUE(vt_teste::esperar_ate("the box is up", [&] { return d->isVisible() && d->windowHandle() != nullptr; }));
    const Qt::WindowFlags f = d->windowHandle()->flags();
    // Without the customize hint the title bar offers every button.
    EXPECT_TRUE(f.testFlag(Qt::CustomizeWindowHint) && !f.testFlag(Qt::WindowMinimizeButtonHint))
        << nome << ": offers a minimize";
    EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint)) << nome;
    if (d->minimumSize() == d->maximumSize()) {
        EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint)) << nome << ": a fixed size with a maximize";
    }
    EXPECT_EQ(f.testFlag(Qt::FramelessWindowHint), toolkit_desenha)
        << nome << (toolkit_desenha ? ": the toolkit's title bar stayed" : ": lost its frame");
    const QColor borda = analisador::janela::cor_tk(analisador::janela::COR_BORDA_CAIXA);
    const QImage imagem = d->grab().toImage();
    const int w = imagem.width(), h = imagem.height();
    for (const QPoint& p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
        EXPECT_EQ(imagem.pixelColor(p) == borda, toolkit_desenha)
            << nome << " at " << p.x() << "," << p.y() << ": " << imagem.pixelColor(p).name().toStdString();
}

}  // namespace

TEST_F(Janela, CaixasSemMinimizarESemBarraDoToolkitComBordaPropria)
{
    Volta volta;
    for (const bool toolkit_desenha : {true, false}) {
        SCOPED_TRACE(toolkit_desenha ? "title bar drawn by the toolkit" : "frame drawn by the window manager");
        Caixas::_barra_desenhada_pelo_toolkit_para_testes = toolkit_desenha;
        auto a = nova_janela();
        a->show();
        ASSERT_TRUE(vt_teste::esperar_ate([&] { return a->isVisible(); }));

        a->_dialogo(QStringLiteral("erro"), QStringLiteral("m"));
        QDialog* mensagem = a->findChild<QDialog*>(QStringLiteral("dialogo"));
        ASSERT_NE(mensagem, nullptr);
        conferir(mensagem, toolkit_desenha, "message");
        delete mensagem;

        a->_toolbar->ler_margens = [] { return analisador::janela::Margens{0.1, 0.25, 0.97, 0.97, 0.2, 0.2}; };
        a->_toolbar->aplicar_margens = [](const analisador::janela::Margens&) {};
        a->_toolbar->configure_subplots();
        QWidget* margens = a->_toolbar->dialogo_margens();
        ASSERT_NE(margens, nullptr);
        conferir(margens, toolkit_desenha, "chart margins");
        delete margens;

        QMessageBox caixa(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("m"), QMessageBox::Ok, a.get());
        caixa.show();
        conferir(&caixa, toolkit_desenha, "message box");
        caixa.close();

        // A box that asks for every title-bar button (a window's default).
        QDialog janela_comum(a.get(), Qt::Window);
        janela_comum.resize(300, 200);
        new QPushButton(QStringLiteral("ok"), &janela_comum);
        janela_comum.show();
        conferir(&janela_comum, toolkit_desenha, "box with the default buttons");
        janela_comum.close();

        // The CSV chooser runs its own loop: looked at from inside it.
        bool visto = false;
        QTimer::singleShot(0, a.get(), [&] {
            QFileDialog* seletor = nullptr;
            const bool aberto = vt_teste::esperar_ate("the CSV chooser", [&] {
                return (seletor = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr;
            });
            if (aberto) {
                conferir(seletor, toolkit_desenha, "CSV chooser");
                visto = true;
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<QFileDialog*>(w)) f->reject();
        });
        a->escolher_arquivos();
        EXPECT_TRUE(visto) << "the chooser never showed";
    }
}
