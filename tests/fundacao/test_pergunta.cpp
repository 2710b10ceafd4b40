// The yes/no question: its form from what it is given, and one answer
// however it is left.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/pergunta.h"
#include "telas/comum/utils.h"

namespace pergunta = veltramond::telas::comum::pergunta;

namespace {

pergunta::Pergunta exemplo()
{
    pergunta::Pergunta p;
    p.nome = QStringLiteral("dlg_teste");
    p.titulo = {.chave = "comum.sim", .fonte = 20, .negrito = true};
    p.linha = {.chave = "comum.nao", .fonte = 14, .cor = "gray55"};
    p.fonte_botao = 14;
    p.largura = 480;
    p.altura = 220;
    p.sw = 1366;
    p.sh = 768;
    p.margens = QMargins(0, 24, 0, 0);
    p.entre = 8;
    p.folga = p.folga_baixo = 20;
    p.altura_botao = 44;
    p.nao = {"comum.nao", 210, "#2E7D32", "#1B5E20"};
    p.sim = {"comum.sim", 160, "#B71C1C", "#7F0000"};
    return p;
}

}  // namespace

TEST(Pergunta, FormaDadaEBotoesNaOrdem)
{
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
TEST(Pergunta, UmaRespostaPorQualquerSaida)
{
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

// The message-box question: the answer is yes only for the Yes button's own
// value; No, a box closed otherwise and anything unexpected are no. The box
// shows the message as given, the question's glyph and No before Yes.
TEST(Pergunta, NaCaixaDeMensagemSoOSimEhSim)
{
    namespace utils = veltramond::telas::comum::utils;
    veltramond::base::i18n::carregar("pt");
    struct Caso {
        const char* clicado;
        bool esperada;
    };
    const std::vector<Caso> casos{{"sim", true}, {"nao", false}, {"", false}, {"SIM", false}, {"ok", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clicado);
        std::vector<utils::PedidoDialogo> pedidos;
        utils::_responder_dialogos([&](const utils::PedidoDialogo& p) {
            pedidos.push_back(p);
            return std::string(c.clicado);
        });
        const bool r = pergunta::perguntar(nullptr, pergunta::sim_nao(QStringLiteral("Apagar «a»?")));
        utils::_responder_dialogos({});
        EXPECT_EQ(r, c.esperada);
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].msg, QStringLiteral("Apagar «a»?"));
        EXPECT_EQ(pedidos[0].icone, QStringLiteral("?"));
        EXPECT_EQ(pedidos[0].valores, (std::vector<std::string>{"nao", "sim"}));
    }
}

// The common question's buttons: grey No; Yes navy (lighter on hover) by
// default or when asked for in any case, else the colour asked for, wine-dark
// on hover.
TEST(Pergunta, CoresDoSimNao)
{
    namespace estilo = veltramond::telas::comum::estilo;
    namespace cor = estilo::cor;
    struct Caso {
        std::optional<estilo::Cor> pedida;
        estilo::Cor cor;
        estilo::Cor hover;
    };
    const std::vector<Caso> casos{
        {std::nullopt, cor::marca, cor::marca_clara},           {cor::marca, cor::marca, cor::marca_clara},
        {estilo::Cor("#1b365d"), cor::marca, cor::marca_clara}, {cor::vinho, cor::vinho, cor::vinho_escuro},
        {cor::perigo, cor::perigo, cor::vinho_escuro},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedida ? c.pedida->nome() : "none");
        const pergunta::Mensagem m = pergunta::sim_nao(QStringLiteral("?"), c.pedida);
        EXPECT_EQ(m.cor_glifo, cor::ouro.nome());
        EXPECT_STREQ(m.nao.chave, "comum.nao");
        EXPECT_EQ(m.nao.cor, cor::botao.nome());
        EXPECT_EQ(m.nao.hover, cor::botao_hover.nome());
        EXPECT_STREQ(m.sim.chave, "comum.sim");
        EXPECT_EQ(m.sim.cor, c.cor.nome());
        EXPECT_EQ(m.sim.hover, c.hover.nome());
    }
}

// The forms the screens' questions take, from their data alone: which button
// stands left (and comes first for the keyboard), their names, whether the
// texts wrap and which part takes the height left over.
TEST(Pergunta, MontarPelosDados)
{
    veltramond::base::i18n::carregar("pt");
    struct Caso {
        const char* nome;
        std::function<void(pergunta::Pergunta&)> mudar;
        const char* esquerda;
        const char* direita;
        int rotulos;
        bool mensagem_toma_a_altura;
        Qt::CursorShape cursor;
    };
    const std::vector<Caso> casos{
        {"title and line, No first", [](pergunta::Pergunta&) {}, "btn_nao", "btn_sim", 2, false, Qt::ArrowCursor},
        {"one wrapped message that takes the height, Yes first",
         [](pergunta::Pergunta& p) {
             p.titulo = {.traduzido = QStringLiteral("Fechar o programa?"),
                         .fonte = 15,
                         .quebra = true,
                         .estica = 1,
                         .nome = QStringLiteral("mensagem")};
             p.linha = {};
             p.sim_primeiro = true;
             p.mao = true;
         },
         "btn_sim", "btn_nao", 1, true, Qt::PointingHandCursor},
        {"buttons named by the screen",
         [](pergunta::Pergunta& p) {
             p.sim_primeiro = true;
             p.nao.nome = "cancelar";
             p.sim.nome = "excluir_tudo";
         },
         "excluir_tudo", "cancelar", 2, false, Qt::ArrowCursor},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pergunta::Pergunta p = exemplo();
        c.mudar(p);
        QWidget dono;
        auto* dlg = new QDialog(&dono);
        const pergunta::Botoes b = pergunta::montar(dlg, p);
        dlg->show();
        QApplication::processEvents();
        ASSERT_TRUE(b.nao && b.sim);
        QPushButton* esq = dlg->findChild<QPushButton*>(QString::fromLatin1(c.esquerda));
        QPushButton* dir = dlg->findChild<QPushButton*>(QString::fromLatin1(c.direita));
        ASSERT_TRUE(esq && dir);
        EXPECT_EQ(p.sim_primeiro ? b.sim : b.nao, esq);
        EXPECT_LT(esq->mapTo(dlg, QPoint()).x() + esq->width(), dir->mapTo(dlg, QPoint()).x());
        // The keyboard goes left to right, as the buttons stand.
        QWidget* w = esq;
        while (w != dir && w != dlg) w = w->nextInFocusChain();
        EXPECT_EQ(w, dir);
        EXPECT_EQ(esq->cursor().shape(), c.cursor);
        const auto rotulos = dlg->findChildren<QLabel*>();
        ASSERT_EQ(rotulos.size(), c.rotulos);
        QLabel* primeiro = rotulos[0];
        EXPECT_EQ(primeiro->wordWrap(), c.mensagem_toma_a_altura);
        // A message that takes the height fills what the buttons leave; a
        // title keeps its own height, the room going below the buttons.
        const int livre = dlg->height() - esq->height() - p.margens->top() - p.margens->bottom() - p.entre - p.folga -
                          p.folga_baixo;
        if (c.mensagem_toma_a_altura)
            EXPECT_EQ(primeiro->height(), livre);
        else
            EXPECT_LT(primeiro->height(), livre / 2);
        delete dlg;
    }
}
