// Texts cut to their room and the instructions screen before a session,
// offscreen: the instructions cut to their lines and laid out whole at their
// wrap width, Continue and Back with where each leads, the press that is the
// rest of the click on Start, and a picture's name cut to its width with an
// ellipsis.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/execucao/tela_instrucoes.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"
#include "apoio_telas.h"

using namespace veltramond::telas::execucao;
using Json = nlohmann::ordered_json;

namespace {

using vt_sessao_teste::AppFalso;
using vt_sessao_teste::capturar;

}  // namespace

TEST(TelaInstrucoesTeste, TextoCortadoEVoltar)
{
    veltramond::base::i18n::carregar("pt");
    auto app = std::make_shared<AppFalso>();
    std::string trinta;
    for (int i = 1; i <= 30; ++i) trinta += "Linha " + std::to_string(i) + (i < 30 ? "\n" : "");
    const std::string cortado = TelaInstrucoes::texto_exibido(trinta);
    EXPECT_NE(cortado.find("Linha 25"), std::string::npos);
    EXPECT_EQ(cortado.find("Linha 26"), std::string::npos);
    EXPECT_EQ(TelaInstrucoes::texto_exibido("a\nb"), "a\nb");

    const Json exp = {{"nome", "Exemplo"},
                      {"instrucoes",
                       "  Nesta tarefa, clique nas figuras que aparecerem.\n"
                       "Você pode ganhar pontos.\n\nQuando estiver pronto, clique em Continuar.  "}};
    app->sessao_ = Json{{"experimento", exp}, {"pre_teste", true}, {"pre_teste_origem", "editor"}};
    veltramond::telas::comum::utils::RelogioManual relogio;  // the buttons' one-press guard
    auto* tela = new TelaInstrucoes(app.get());
    tela->setGeometry(0, 0, 1920, 1080);
    tela->show();
    ASSERT_TRUE(vt_teste::mostrar(app.get()));
    relogio.avancar(QApplication::doubleClickInterval());
    capturar(app.get(), "08_instrucoes.png");
    app->pressionar_escape();
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "editor");
    EXPECT_EQ(app->navegacoes[0].second["experimento"]["nome"], "Exemplo");
    ASSERT_TRUE(vt_teste::premir(tela, "btn_continuar"));
    EXPECT_EQ(app->navegacoes.back().first, "execucao");
    EXPECT_EQ(app->sessao_["pre_teste_origem"], "editor");
    app->sessao_["pre_teste"] = false;
    ASSERT_TRUE(vt_teste::premir(tela, "btn_continuar"));
    EXPECT_EQ(app->sessao_["pre_teste_origem"], "selecao");
    ASSERT_TRUE(vt_teste::premir(tela, "btn_voltar"));
    EXPECT_EQ(app->navegacoes.back().first, "selecao");
    delete tela;

    app->navegacoes.clear();
    app->sessao_ = Json{{"experimento", {{"nome", "x"}, {"instrucoes", "  \n  "}}}};
    auto* direto = new TelaInstrucoes(app.get());
    QApplication::processEvents();
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "execucao");
    EXPECT_FALSE(app->sessao_.contains("pre_teste_origem"));
    delete direto;
}

// The instruction text is laid out at its wrap width with room for every
// wrapped line, above the bottom bar, on both common screens.
TEST(TelaInstrucoesTeste, TextoInteiroNaLarguraDeQuebra)
{
    veltramond::base::i18n::carregar("pt");
    const std::string texto =
        "Nesta tarefa aparecerão figuras numa grade. Clique nas figuras que quiser, quantas vezes quiser, "
        "e observe o contador de pontos no alto da tela enquanto as figuras mudam de lugar.\n"
        "Você pode ganhar pontos.\n\nQuando estiver pronto, clique em Continuar.";
    for (const QSize tam : {QSize(1920, 1080), QSize(1366, 768)}) {
        SCOPED_TRACE(tam.width());
        auto app = std::make_shared<AppFalso>();
        app->sw_ = tam.width();
        app->sh_ = tam.height();
        app->resize(tam);
        app->sessao_ = Json{{"experimento", {{"nome", "Exemplo"}, {"instrucoes", texto}}}};
        auto* tela = new TelaInstrucoes(app.get());
        tela->setGeometry(QRect(QPoint(0, 0), tam));
        app->show();
        tela->show();
        QApplication::processEvents();
        const QLabel* l = tela->lbl_texto;
        const int quebra = std::min(800, tam.width() - 100) - 40;
        EXPECT_EQ(l->width(), quebra);
        const QRect necessario =
            QFontMetrics(l->font()).boundingRect(QRect(0, 0, quebra, 100000), Qt::TextWordWrap, l->text());
        EXPECT_GE(necessario.height(), 5 * QFontMetrics(l->font()).lineSpacing());  // the text really wraps
        EXPECT_GE(l->height(), necessario.height());
        EXPECT_GE(l->height(), QFontMetrics(l->font())
                                   .boundingRect(QRect(0, 0, l->width(), 100000), Qt::TextWordWrap, l->text())
                                   .height());
        EXPECT_LE(l->mapTo(tela, QPoint(0, l->height())).y(), tela->btn_continuar->mapTo(tela, QPoint(0, 0)).y());
        if (tam.width() == 1366) capturar(app.get(), "08_instrucoes_1366.png");
        delete tela;
    }
}

TEST(TruncarFim, CortaComReticencias)
{
    QFont f;
    f.setPixelSize(13);
    EXPECT_EQ(_truncar_fim(QStringLiteral("abc"), f, 500), QStringLiteral("abc"));
    EXPECT_EQ(_truncar_fim(QString(), f, 10), QString());
    const QString r = _truncar_fim(QStringLiteral("um_nome_de_figura_muito_comprido.jpg"), f, 80);
    EXPECT_TRUE(r.endsWith(QStringLiteral("\u2026")));
    EXPECT_LT(r.size(), 36);
}

// The instructions come up where Start was: a press that arrives within the
// double-click interval of their coming up is the rest of the click on Start
// and moves nothing on; a press of its own later does.
TEST(TelaInstrucoesTeste, PressionarLogoAposAparecerNaoContinua)
{
    veltramond::base::i18n::carregar("pt");
    veltramond::telas::comum::utils::RelogioManual relogio;
    auto app = std::make_shared<AppFalso>();
    app->sessao_ =
        Json{{"experimento", {{"nome", "Exemplo"}, {"instrucoes", "Clique nas figuras."}}}, {"pre_teste", false}};
    auto* tela = new TelaInstrucoes(app.get());
    tela->setGeometry(0, 0, 1920, 1080);
    tela->show();
    ASSERT_TRUE(vt_teste::mostrar(app.get()));
    const int intervalo = QApplication::doubleClickInterval();
    auto* continuar = vt_teste::achar<QPushButton>(tela, "btn_continuar");
    for (const char* nome : {"btn_continuar", "btn_voltar"})
        ASSERT_TRUE(vt_teste::premir_duas_vezes(vt_teste::achar(tela, nome))) << nome;
    relogio.avancar(intervalo - 1);
    ASSERT_TRUE(vt_teste::premir(continuar));
    EXPECT_TRUE(app->navegacoes.empty()) << "a press right after the instructions came up moved on";
    relogio.avancar(1);
    ASSERT_TRUE(vt_teste::premir(continuar));
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "execucao");
    delete tela;
}
