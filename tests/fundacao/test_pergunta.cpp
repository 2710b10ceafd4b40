// The yes/no question: its form from what it is given, and one answer
// however it is left.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "base/i18n.h"
#include "telas/comum/pergunta.h"

namespace pergunta = veltramond::telas::comum::pergunta;

namespace {

pergunta::Pergunta exemplo() {
    pergunta::Pergunta p;
    p.nome = QStringLiteral("dlg_teste");
    p.titulo = "comum.sim";
    p.linha = "comum.nao";
    p.fonte_titulo = 20;
    p.fonte_linha = p.fonte_botao = 14;
    p.largura = 480;
    p.altura = 220;
    p.sw = 1366;
    p.sh = 768;
    p.topo = 24;
    p.entre = 8;
    p.folga = 20;
    p.altura_botao = 44;
    p.nao = {"comum.nao", 210, "#2E7D32", "#1B5E20"};
    p.sim = {"comum.sim", 160, "#B71C1C", "#7F0000"};
    return p;
}

}  // namespace

TEST(Pergunta, FormaDadaEBotoesNaOrdem) {
    veltramond::base::i18n::carregar("pt");
    QWidget dono;
    auto* dlg = new QDialog(&dono);
    pergunta::mostrar(dlg, exemplo(), [](bool) {});
    EXPECT_EQ(dlg->objectName(), QStringLiteral("dlg_teste"));
    EXPECT_EQ(dlg->size(), QSize(480, 220));
    const auto rotulos = dlg->findChildren<QLabel*>();
    ASSERT_EQ(rotulos.size(), 2);
    EXPECT_EQ(rotulos[0]->text(), veltramond::base::i18n::tq("comum.sim"));
    EXPECT_EQ(rotulos[1]->text(), veltramond::base::i18n::tq("comum.nao"));
    auto* nao = dlg->findChild<QPushButton*>(QStringLiteral("btn_nao"));
    auto* sim = dlg->findChild<QPushButton*>(QStringLiteral("btn_sim"));
    ASSERT_TRUE(nao && sim);
    EXPECT_EQ(nao->size(), QSize(210, 44));
    EXPECT_EQ(sim->size(), QSize(160, 44));
    QApplication::processEvents();
    EXPECT_LT(nao->mapTo(dlg, QPoint()).x(), sim->mapTo(dlg, QPoint()).x());
    EXPECT_EQ(nao->text(), veltramond::base::i18n::tq("comum.nao"));
}

// Each way out, and a second one after it: the first decides, once; the
// dialog is gone after it.
TEST(Pergunta, UmaRespostaPorQualquerSaida) {
    veltramond::base::i18n::carregar("pt");
    enum class Saida { nao, sim, fechar };
    struct Caso {
        const char* nome;
        std::vector<Saida> saidas;
        bool esperada;
    };
    const std::vector<Caso> casos{
        {"no", {Saida::nao}, false},
        {"yes", {Saida::sim}, true},
        {"close button", {Saida::fechar}, false},
        {"yes, then closed", {Saida::sim, Saida::fechar}, true},
        {"closed twice", {Saida::fechar, Saida::fechar}, false},
        {"closed, then yes", {Saida::fechar, Saida::sim}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QWidget dono;
        QPointer<QDialog> dlg = new QDialog(&dono);
        std::vector<bool> respostas;
        bool visivel_ao_responder = true;
        pergunta::mostrar(dlg, exemplo(), [&](bool r) {
            respostas.push_back(r);
            visivel_ao_responder = dlg && dlg->isVisible();
        });
        QPushButton* nao = dlg->findChild<QPushButton*>(QStringLiteral("btn_nao"));
        QPushButton* sim = dlg->findChild<QPushButton*>(QStringLiteral("btn_sim"));
        for (const Saida s : c.saidas) {
            if (s == Saida::nao) nao->click();
            if (s == Saida::sim) sim->click();
            if (s == Saida::fechar) dlg->reject();
        }
        ASSERT_EQ(respostas.size(), 1u);
        EXPECT_EQ(respostas[0], c.esperada);
        EXPECT_FALSE(visivel_ao_responder);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dlg.isNull());
    }
}
