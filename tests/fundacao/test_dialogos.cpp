// Modal dialogs: sizes from the screen, buttons, results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "base/i18n.h"
#include "telas/comum/utils.h"

using namespace veltramond::telas::comum::utils;

// Checks the modal dialogs at three levels: the sizes computed from a screen, the answers callers
// get, and the widgets that are built. Answers come either from a prepared responder, which stands
// in for the user and receives each request, or from a real dialog whose button is clicked by a
// timer. The value of the clicked button is the result, and an empty string means the dialog was
// closed without one.
TEST(Dialogos, TamanhosPelaTela)
{
    struct Caso {
        int sw, sh, fonte, icone, bh, bw, quebra, raio;
    };
    // The wrap width is 384 at 1920, a fifth of the screen, but 280 at 1366, where a fifth would
    // be only 273. Sizes therefore do not all shrink in step with the screen.
    for (const Caso& c : {Caso{1920, 1080, 18, 36, 43, 120, 384, 10}, Caso{1366, 768, 13, 28, 36, 110, 280, 9}}) {
        const DimsDialogo d = dims_dialogo(c.sw, c.sh);
        EXPECT_EQ(d.fonte, c.fonte);
        EXPECT_EQ(d.fonte_icone, c.icone);
        EXPECT_EQ(d.botao_altura, c.bh);
        EXPECT_EQ(d.botao_largura, c.bw);
        EXPECT_EQ(d.quebra, c.quebra);
        EXPECT_EQ(d.raio, c.raio);
    }
}

TEST(Dialogos, SimNaoComRespostasPreparadas)
{
    std::vector<PedidoDialogo> pedidos;
    std::string resposta = "sim";
    // The responder holds resposta by reference, so assigning to it later changes the next answer
    // without installing another one.
    _responder_dialogos([&](const PedidoDialogo& p) {
        pedidos.push_back(p);
        return resposta;
    });
    EXPECT_TRUE(dialogo_sim_nao(nullptr, QStringLiteral("Apagar?"), veltramond::telas::comum::estilo::cor::vinho));
    resposta = "";
    EXPECT_FALSE(dialogo_sim_nao(nullptr, QStringLiteral("Apagar?")));  // closed
    dialogo_erro(nullptr, QStringLiteral("falhou"));
    // Taken out before the first ASSERT, which may return early: the responder refers to locals of
    // this test, and the later tests need real dialogs.
    _responder_dialogos({});
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[0].valores, (std::vector<std::string>{"nao", "sim"}));
    EXPECT_EQ(pedidos[0].icone, QStringLiteral("?"));
    EXPECT_EQ(pedidos[2].icone, QStringLiteral("\u2715"));
    EXPECT_EQ(pedidos[2].valores, (std::vector<std::string>{"ok"}));
}

namespace {
// Clicks the button with `valor` in the modal dialog as soon as it shows.
void clicar_quando_abrir(const QString& valor, bool* achou)
{
    // Must be queued before the dialog opens, because the modal call blocks its caller. The timer
    // then fires inside the dialog's own event loop, and achou has to live until then.
    QTimer::singleShot(0, [valor, achou] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (!d || !d->isVisible()) continue;
            for (auto* b : d->findChildren<QPushButton*>())
                if (b->property("valor").toString() == valor) {
                    *achou = true;
                    b->click();
                    return;
                }
            // Without this a missing button would leave the modal call waiting for good.
            d->close();  // no such button: close with the window control
        }
    });
}
}  // namespace

TEST(Dialogos, CliqueDevolveOValorDoBotaoEFecharDevolveVazio)
{
    QWidget janela;
    bool achou = false;
    clicar_quando_abrir(QStringLiteral("sim"), &achou);
    EXPECT_TRUE(dialogo_sim_nao(&janela, QStringLiteral("Continuar?")));
    EXPECT_TRUE(achou);
    // No button carries this value, so the helper takes its closing path and the result must be
    // empty.
    clicar_quando_abrir(QStringLiteral("nenhum"), &achou);
    EXPECT_EQ(_dialogo_base(&janela, QStringLiteral("Sem botões"), QStringLiteral("i"), QStringLiteral("#64B5F6"),
                            std::vector<BotaoDialogo>{}),
              "");
}

TEST(Dialogos, MensagemComoTextoSimplesEBotoesNaOrdem)
{
    std::string r;
    QDialog* d =
        _construir_dialogo(nullptr, QStringLiteral("<b>nome</b>"), QStringLiteral("?"), QStringLiteral("#B5894A"),
                           {{QStringLiteral("Não"), "nao", QStringLiteral("gray30"), QStringLiteral("gray20")},
                            {QStringLiteral("Sim"), "sim", QStringLiteral("#1B365D"), QStringLiteral("#2a4d7a")}},
                           &r);
    auto* msg = d->findChild<QLabel*>(QStringLiteral("mensagem"));
    ASSERT_NE(msg, nullptr);
    // Plain text keeps the tags in the message visible as typed instead of turning the name bold.
    EXPECT_EQ(msg->textFormat(), Qt::PlainText);
    const auto botoes = d->findChildren<QPushButton*>();
    ASSERT_EQ(botoes.size(), 2);
    // Compares positions, not just creation order; both buttons still at 0 would fail as well.
    EXPECT_LT(botoes[0]->x(), botoes[1]->x());
    // The dialog is never run: the click alone must write the value into r, which therefore has to
    // outlive the dialog.
    botoes[1]->click();
    EXPECT_EQ(r, "sim");
    // Built without a parent, so nothing else deletes it.
    delete d;
}
