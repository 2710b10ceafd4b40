// Notices raised on their own come one at a time, each owned by the window
// that raised it; Escape in an open drop-down list closes only the list; a
// window that closes hands the keyboard back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "telas/comum/fila_avisos.h"
#include "telas/comum/foco_de_volta.h"
#include "telas/comum/utils.h"
#include "suporte/espera.h"

namespace fila = veltramond::telas::comum::fila_avisos;
namespace foco = veltramond::telas::comum::foco_de_volta;
namespace utils = veltramond::telas::comum::utils;
using namespace std::chrono_literals;

namespace {

// A notice as the program builds them: a dialog owned by the main window.
QDialog* aviso(QWidget* janela, const char* nome)
{
    auto* d = new QDialog(janela);
    d->setObjectName(QString::fromLatin1(nome));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->resize(200, 100);
    d->show();
    return d;
}

QDialog* visivel(QWidget* janela, const char* nome)
{
    auto* d = janela->findChild<QDialog*>(QString::fromLatin1(nome));
    return d && d->isVisible() ? d : nullptr;
}

}  // namespace

TEST(FilaAvisos, TresAvisosAbremUmDeCadaVezNaOrdemEDonosDaJanela)
{
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    int abertos = 0;
    for (const char* nome : {"senha_fabrica", "sem_chave", "nuvem"})
        fila::enfileirar(&janela, [&janela, &abertos, nome]() -> QWidget* {
            ++abertos;
            return aviso(&janela, nome);
        });
    EXPECT_EQ(abertos, 0) << "a notice opened inside the call that queued it";
    EXPECT_EQ(fila::pendentes(&janela), 3);

    // Each one alone on screen; closing it (hidden, then deleted) brings the next.
    for (const char* nome : {"senha_fabrica", "sem_chave", "nuvem"}) {
        ASSERT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, nome) != nullptr; })) << nome;
        QApplication::processEvents();
        int na_tela = 0;
        for (auto* d : janela.findChildren<QDialog*>()) na_tela += d->isVisible();
        EXPECT_EQ(na_tela, 1) << nome << ": more than one notice at once";
        QDialog* d = visivel(&janela, nome);
        ASSERT_NE(d->windowHandle(), nullptr);
        EXPECT_EQ(d->windowHandle()->transientParent(), janela.windowHandle()) << nome << " is not owned by the window";
        d->close();
    }
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return fila::pendentes(&janela) == 0; }));
    EXPECT_EQ(abertos, 3);
}

TEST(FilaAvisos, AvisoQueNadaMostraOuFalhaNaoSeguraOsSeguintes)
{
    QWidget janela;
    janela.show();
    fila::enfileirar(&janela, []() -> QWidget* { return nullptr; });
    fila::enfileirar(&janela, []() -> QWidget* { throw std::runtime_error("falhou"); });
    // A notice that ran its own modal loop returns when it is already closed.
    fila::enfileirar(&janela, [&janela]() -> QWidget* {
        QDialog d(&janela);
        QTimer::singleShot(0, &d, [&d] { d.accept(); });
        d.exec();
        return nullptr;
    });
    fila::enfileirar(&janela, [&janela]() -> QWidget* { return aviso(&janela, "ultimo"); });
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, "ultimo") != nullptr; }));
    // Only hidden (a dialog closed without being deleted) also frees the queue.
    fila::enfileirar(&janela, [&janela]() -> QWidget* { return aviso(&janela, "depois"); });
    QDialog* ultimo = visivel(&janela, "ultimo");
    ultimo->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::processEvents();
    EXPECT_EQ(visivel(&janela, "depois"), nullptr);
    ultimo->hide();
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, "depois") != nullptr; }));
    // The hidden one dying later does not let a third one in beside "depois".
    fila::enfileirar(&janela, [&janela]() -> QWidget* { return aviso(&janela, "terceiro"); });
    delete ultimo;
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(visivel(&janela, "terceiro"), nullptr);
    visivel(&janela, "depois")->close();
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, "terceiro") != nullptr; }));
    visivel(&janela, "terceiro")->close();
}

// The start-up questions are built and show themselves a moment later (a
// modal box raised on a timer): the next notice waits for that one to show
// and close, and one that never shows holds the queue only for a bound.
TEST(FilaAvisos, AvisoQueApareceUmPoucoDepoisSeguraOSeguinte)
{
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    QDialog* tarde = nullptr;
    fila::enfileirar(&janela, [&janela, &tarde]() -> QWidget* {
        tarde = new QDialog(&janela);
        tarde->setObjectName(QStringLiteral("pasta"));
        tarde->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QDialog> p(tarde);
        QTimer::singleShot(250, &janela, [p] {
            if (p) p->show();
        });
        return tarde;
    });
    fila::enfileirar(&janela, [&janela]() -> QWidget* { return aviso(&janela, "consentimento"); });
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, "pasta") != nullptr; }));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(visivel(&janela, "consentimento"), nullptr)
        << "two notices at once: the second opened before the first showed";
    visivel(&janela, "pasta")->close();
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, "consentimento") != nullptr; }));
    visivel(&janela, "consentimento")->close();

    // Built, returned, never shown: the next one comes all the same.
    QDialog* nunca = nullptr;
    fila::enfileirar(&janela, [&janela, &nunca]() -> QWidget* {
        nunca = new QDialog(&janela);
        return nunca;
    });
    fila::enfileirar(&janela, [&janela]() -> QWidget* { return aviso(&janela, "seguinte"); });
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, "seguinte") != nullptr; }, 10s));
    visivel(&janela, "seguinte")->close();
    delete nunca;
}

namespace {

// Lets the queue take its turns (each runs a turn of the event loop after
// the one that freed it): two turns queued behind them have run.
void voltas_da_fila()
{
    for (int i = 0; i < 2; ++i) {
        bool passou = false;
        QTimer::singleShot(0, [&passou] { passou = true; });
        ASSERT_TRUE(vt_teste::esperar_ate([&] { return passou; }));
    }
}

int na_tela(QWidget* janela)
{
    int n = 0;
    for (auto* d : janela->findChildren<QDialog*>()) n += d->isVisible();
    return n;
}

// When the first notice shows on the screens' clock: never, as it is
// returned, or a moment later (just before the bound, or well before it).
struct CasoLimite {
    const char* nome;
    int mostra_em_ms;  // < 0: never; 0: already showing when returned
};

void PrintTo(const CasoLimite& c, std::ostream* os) { *os << c.nome; }

class LimiteDaFila : public ::testing::TestWithParam<CasoLimite> {};

}  // namespace

// A notice that was built to show itself later holds the queue for 3 s at
// most; one on screen holds it for as long as it stays there, the 3 s past
// or not: never two notices at once.
TEST_P(LimiteDaFila, SoQuemNuncaApareceSoltaAFilaAosTresSegundos)
{
    const CasoLimite c = GetParam();
    utils::RelogioManual relogio;
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    QPointer<QDialog> primeiro;
    fila::enfileirar(&janela, [&janela, &primeiro, c]() -> QWidget* {
        primeiro = new QDialog(&janela);
        primeiro->setObjectName(QStringLiteral("primeiro"));
        primeiro->resize(200, 100);
        if (c.mostra_em_ms == 0) {
            primeiro->show();
        } else if (c.mostra_em_ms > 0) {
            QPointer<QDialog> p(primeiro);
            utils::after(&janela, c.mostra_em_ms, [p] {
                if (p) p->show();
            });
        }
        return primeiro;
    });
    fila::enfileirar(&janela, [&janela]() -> QWidget* { return aviso(&janela, "seguinte"); });
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !primeiro.isNull(); }));
    voltas_da_fila();
    ASSERT_EQ(visivel(&janela, "seguinte"), nullptr);

    if (c.mostra_em_ms < 0) {
        relogio.avancar(2999);
        voltas_da_fila();
        EXPECT_EQ(visivel(&janela, "seguinte"), nullptr) << "the queue let go before its bound";
        relogio.avancar(1);
        EXPECT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, "seguinte") != nullptr; }))
            << "a notice that never showed held the queue past 3 s";
        delete primeiro.data();
        if (QDialog* s = visivel(&janela, "seguinte")) s->close();
        return;
    }
    // Well past the bound, the first still on screen.
    for (const int passo : {c.mostra_em_ms, 3000 - c.mostra_em_ms, 1, 60'000}) {
        relogio.avancar(passo);
        voltas_da_fila();
        ASSERT_TRUE(primeiro && primeiro->isVisible()) << "at " << relogio.agora() << " ms";
        EXPECT_EQ(visivel(&janela, "seguinte"), nullptr) << "two notices at once, at " << relogio.agora() << " ms";
        EXPECT_EQ(na_tela(&janela), 1);
    }
    primeiro->close();
    EXPECT_TRUE(vt_teste::esperar_ate([&] { return visivel(&janela, "seguinte") != nullptr; }))
        << "the first closed and the next did not come";
    EXPECT_EQ(na_tela(&janela), 1);
    visivel(&janela, "seguinte")->close();
    delete primeiro.data();
}

INSTANTIATE_TEST_SUITE_P(Casos, LimiteDaFila,
                         ::testing::Values(CasoLimite{"nunca", -1}, CasoLimite{"ja_na_tela", 0},
                                           CasoLimite{"logo_depois", 250}, CasoLimite{"no_limite", 2999}),
                         [](const ::testing::TestParamInfo<CasoLimite>& i) { return std::string(i.param.nome); });

TEST(Dialogos, DialogoModalEhDonoDaJanelaQueOAbriu)
{
    QWidget janela;
    janela.show();
    auto* filho = new QWidget(&janela);
    std::string r;
    QDialog* d = utils::_construir_dialogo(filho, QStringLiteral("Download concluído"), QStringLiteral("i"),
                                           QStringLiteral("#64B5F6"), {}, &r);
    d->show();
    ASSERT_NE(d->windowHandle(), nullptr);
    EXPECT_EQ(d->windowHandle()->transientParent(), janela.windowHandle());
    EXPECT_FALSE(d->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)) << "kept above other programs";
    delete d;
}

TEST(EscapeDoPopup, EscapeNumaListaAbertaFechaSoALista)
{
    utils::popups_levam_escape();
    QWidget janela;
    auto* v = new QVBoxLayout(&janela);
    auto* combo = new QComboBox(&janela);
    combo->addItems({QStringLiteral("7 dias"), QStringLiteral("30 dias"), QStringLiteral("Tudo")});
    v->addWidget(combo);
    int saidas = 0;
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &janela);
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, &janela, [&saidas] { ++saidas; });
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    combo->showPopup();
    ASSERT_TRUE(vt_teste::esperar_ate([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget()->focusWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                                     : QApplication::activePopupWidget(),
                    Qt::Key_Escape);
    EXPECT_TRUE(vt_teste::esperar_ate([] { return QApplication::activePopupWidget() == nullptr; }))
        << "the list stayed open";
    EXPECT_EQ(saidas, 0) << "Escape in the list also reached the window";
    EXPECT_EQ(combo->currentIndex(), 0);

    // With no list open, Escape is the window's again.
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_EQ(saidas, 1);
}

// With no window manager to do it, a window that closes hands the keyboard
// to a window still up: its owner, or the notice that replaced it.
TEST(FocoDeVolta, JanelaQueFechaDevolveOTecladoAQuemFica)
{
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    foco::instalar(&janela);
    auto ativa = [](QWidget* w) {
        return vt_teste::esperar_ate([w] { return QApplication::activeWindow() == w; }, 2s);
    };
    auto abrir = [&](QWidget* dono, const char* nome) {
        QDialog* d = aviso(dono, nome);
        d->activateWindow();
        return d;
    };
    janela.activateWindow();
    ASSERT_TRUE(ativa(&janela));

    // A dialog over the window, then one opened from it: each close goes one step back.
    QDialog* primeiro = abrir(&janela, "primeiro");
    ASSERT_TRUE(ativa(primeiro));
    QDialog* segundo = abrir(primeiro, "segundo");
    ASSERT_TRUE(ativa(segundo));
    segundo->close();
    EXPECT_TRUE(ativa(primeiro)) << "closing a dialog opened from a dialog left the keyboard elsewhere";
    primeiro->close();
    EXPECT_TRUE(ativa(&janela)) << "closing a dialog left the keyboard on no window";

    // A notice that closes while the next one comes up: the keyboard goes to the next one.
    QDialog* aviso1 = abrir(&janela, "aviso1");
    ASSERT_TRUE(ativa(aviso1));
    QDialog* aviso2 = nullptr;
    QObject::connect(aviso1, &QDialog::finished, &janela, [&] {
        aviso2 = new QDialog(&janela);
        aviso2->setAttribute(Qt::WA_DeleteOnClose);
        aviso2->setWindowModality(Qt::ApplicationModal);
        aviso2->resize(200, 100);
        aviso2->show();
    });
    aviso1->close();
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return aviso2 != nullptr; }));
    EXPECT_TRUE(ativa(aviso2));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), aviso2) << "the next notice lost the keyboard to the window below";
    aviso2->close();
    EXPECT_TRUE(ativa(&janela));
}

namespace {

// Lets the hand-back that a hide queues run, and the activation it asks for
// arrive: a turn queued after it, then the window system's own events.
void depois_da_devolucao()
{
    bool passou = false;
    QTimer::singleShot(0, [&passou] { passou = true; });
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return passou; }));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

QDialog* modal(QWidget* dono, const char* nome)
{
    auto* d = new QDialog(dono);
    d->setObjectName(QString::fromLatin1(nome));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::ApplicationModal);
    d->resize(200, 100);
    d->show();
    return d;
}

}  // namespace

// Two modal questions over the window, the second asked from the first's
// owner: when the second closes, the first is still showing and is the only
// window the user can type into, so it gets the keyboard, not their owner.
TEST(FocoDeVolta, ModalAindaAbertoRecebeOTecladoAntesDoDono)
{
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    foco::instalar(&janela);
    auto ativa = [](QWidget* w) {
        return vt_teste::esperar_ate([w] { return QApplication::activeWindow() == w; }, 2s);
    };
    janela.activateWindow();
    ASSERT_TRUE(ativa(&janela));
    QDialog* primeira = modal(&janela, "primeira");
    primeira->activateWindow();
    ASSERT_TRUE(ativa(primeira));
    QDialog* segunda = modal(&janela, "segunda");
    segunda->activateWindow();
    ASSERT_TRUE(ativa(segunda));
    segunda->hide();
    EXPECT_EQ(foco::destino(segunda, &janela), primeira);
    segunda->close();
    EXPECT_TRUE(ativa(primeira)) << "the keyboard went past the modal question still showing";
    depois_da_devolucao();
    EXPECT_EQ(QApplication::activeWindow(), primeira);
    primeira->close();
    EXPECT_TRUE(ativa(&janela));
}

// A window that took the keyboard while a notice was closing keeps it: the
// hand-back runs a turn later and must not pull the keyboard to the owner.
TEST(FocoDeVolta, JanelaQueTomouOTecladoNoMeioFicaComEle)
{
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    foco::instalar(&janela);
    auto ativa = [](QWidget* w) {
        return vt_teste::esperar_ate([w] { return QApplication::activeWindow() == w; }, 2s);
    };
    QWidget outra(&janela, Qt::Window);
    outra.resize(300, 200);
    outra.show();
    QDialog* aviso_ = aviso(&janela, "aviso");
    aviso_->activateWindow();
    ASSERT_TRUE(ativa(aviso_));
    aviso_->close();
    // In the same turn as the close, before the hand-back has run.
    QApplication::setActiveWindow(&outra);
    ASSERT_EQ(QApplication::activeWindow(), &outra);
    depois_da_devolucao();
    EXPECT_EQ(QApplication::activeWindow(), &outra) << "the hand-back took the keyboard from the window that had it";
}

// A window that did not have the keyboard when it hid (a notice left behind
// while the user went on in the main window, then to another program) hands
// nothing on: the keyboard stays where the user has it, outside the program.
TEST(FocoDeVolta, JanelaQueNaoTinhaOTecladoNadaDevolve)
{
    QWidget janela;
    janela.resize(800, 600);
    janela.show();
    foco::instalar(&janela);
    auto* nota = new QWidget(&janela, Qt::Window);
    nota->setAttribute(Qt::WA_DeleteOnClose);
    nota->resize(200, 100);
    nota->show();
    janela.activateWindow();
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return QApplication::activeWindow() == &janela; }, 2s));
    // Another program's window, as the toolkit sees it: a native window with
    // no widget of the program in it.
    QWindow outro;
    outro.resize(300, 200);
    outro.show();
    outro.requestActivate();
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return QGuiApplication::focusWindow() == &outro; }, 2s));
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    nota->close();
    depois_da_devolucao();
    EXPECT_EQ(QApplication::activeWindow(), nullptr)
        << "a window that did not have the keyboard pulled it into the program: "
        << (QApplication::activeWindow() == &janela ? "the main window" : "another window");
}
