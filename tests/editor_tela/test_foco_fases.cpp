// Where the keyboard is after the editor opens another phase. The phase form
// is torn down and rebuilt; left to the focus chain, the keyboard would land
// on the next entry of the window, the experiment's name, its whole text
// selected for the next key to replace.
#include <functional>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/cores.h"
#include "telas/editor/fase_frame.h"
#include "telas/editor/lista_fases.h"
#include "telas/editor/mini_grade.h"
#include "tela_ed.h"

namespace {

using vt_editor_teste::TelaEd;
using J = nlohmann::ordered_json;

// The window shown with the keyboard, no dialog left up over it.
::testing::AssertionResult janela_com_o_teclado(QWidget* app)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != app && w->isVisible() && w->inherits("QDialog")) w->close();
    app->show();
    app->activateWindow();
    return vt_app_teste::esperar_ate([&] { return QApplication::activeWindow() == app; }, std::chrono::seconds(5));
}

struct CasoFoco {
    const char* nome;
    // Where the keyboard is before the switch.
    std::function<QWidget*(veltramond::telas::editor::TelaEditor*)> antes;
    // The switch itself: true for a click on the phase's row.
    bool pela_lista;
};

TEST_F(TelaEd, TrocarDeFaseNaoDeixaOTecladoNoNomeDoExperimento)
{
    using veltramond::telas::editor::TelaEditor;
    const CasoFoco casos[] = {
        {"a field of the open phase, row clicked",
         [](TelaEditor* t) -> QWidget* { return ver(t).form_fase()->entry_criterio_ref; }, true},
        {"nothing, row clicked", [](TelaEditor*) -> QWidget* { return nullptr; }, true},
        {"the experiment's name, row clicked", [](TelaEditor* t) -> QWidget* { return t->entry_nome; }, true},
        {"a field of the open phase, phase added",
         [](TelaEditor* t) -> QWidget* { return ver(t).form_fase()->entry_criterio_ref; }, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        J exp = ger::criar("aula", "Foco");
        exp["nome_exibido"] = "Nome visto";
        exp["fases"] = J::array(
            {fase("FR", {{"fr_valor", "1"}}, {fig("a.png")}), fase("VR", {{"vr_media", "2"}}, {fig("b.png")})});
        auto* tela = abrir(exp);
        ASSERT_TRUE(tela && ver(tela).form_fase());
        ASSERT_TRUE(janela_com_o_teclado(app))
            << "active: "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none") << " "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "");
        if (QWidget* w = caso.antes(tela)) {
            w->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(
                vt_app_teste::esperar_ate([&] { return QApplication::focusWidget() == w; }, std::chrono::seconds(5)));
        } else if (QWidget* f = QApplication::focusWidget()) {
            f->clearFocus();
        }

        if (caso.pela_lista) {
            const auto linhas = ver(tela).lista_fases()->linhas_desenhadas();
            ASSERT_EQ(linhas.size(), 2u);
            QTest::mouseClick(ver(tela).lista_fases()->_vista()->viewport(), Qt::LeftButton, {},
                              QPoint(20, (linhas[1].first + linhas[1].second) / 2));
            ASSERT_EQ(ver(tela).fase_selecionada(), 1) << "the click did not open phase 2";
        } else {
            ver(tela).adicionar_fase();
            ASSERT_EQ(ver(tela).fase_selecionada(), 2);
        }
        // Every part of the new phase built, its cover gone.
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(10)));
        vt_app_teste::esvaziar_fila();

        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr) << "no widget has the keyboard";
        const bool na_lista = foco == ver(tela).lista_fases() || ver(tela).lista_fases()->isAncestorOf(foco);
        const bool no_form = ver(tela).form_fase() && ver(tela).form_fase()->isAncestorOf(foco);
        const auto* botao = qobject_cast<QAbstractButton*>(foco);
        EXPECT_TRUE(na_lista || no_form) << "the keyboard went to " << foco->metaObject()->className() << " "
                                         << foco->objectName().toStdString() << " "
                                         << (botao ? botao->text().toStdString() : std::string());
        // A key typed now reaches neither name.
        QTest::keyClick(foco, Qt::Key_Z);
        EXPECT_EQ(tela->entry_nome->text().toStdString(), "Foco");
        EXPECT_EQ(tela->entry_nome_exibido->text().toStdString(), "Nome visto");
    }
}

}  // namespace

namespace {

// With the keyboard on the phase list (a click on a row puts it there), Up
// and Down open the phase above or below, one a press, stopping at either
// end; the keyboard stays on the list, so the next press goes on, and no key
// reaches the experiment's names.
TEST_F(TelaEd, SetasNaListaTrocamDeFase)
{
    J exp = ger::criar("aula", "Setas");
    exp["fases"] =
        J::array({fase("FR", {{"fr_valor", "1"}}, {fig("a.png")}), fase("VR", {{"vr_media", "2"}}, {fig("b.png")}),
                  fase("FR", {{"fr_valor", "3"}}, {fig("c.png")})});
    auto* tela = abrir(exp);
    ASSERT_TRUE(tela && ver(tela).form_fase());
    ASSERT_TRUE(janela_com_o_teclado(app));
    const auto linhas = ver(tela).lista_fases()->linhas_desenhadas();
    ASSERT_EQ(linhas.size(), 3u);
    QTest::mouseClick(ver(tela).lista_fases()->_vista()->viewport(), Qt::LeftButton, {},
                      QPoint(20, (linhas[0].first + linhas[0].second) / 2));
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(10)));
    struct Passo {
        Qt::Key tecla;
        int fase;
    };
    for (const Passo& p : {Passo{Qt::Key_Up, 0}, Passo{Qt::Key_Down, 1}, Passo{Qt::Key_Down, 2}, Passo{Qt::Key_Down, 2},
                           Passo{Qt::Key_Up, 1}, Passo{Qt::Key_Up, 0}}) {
        SCOPED_TRACE(std::string(p.tecla == Qt::Key_Up ? "Up" : "Down") + " to phase " + std::to_string(p.fase + 1));
        QWidget* foco = QApplication::focusWidget();
        ASSERT_TRUE(foco == ver(tela).lista_fases() || (foco && ver(tela).lista_fases()->isAncestorOf(foco)))
            << "the keyboard is on " << (foco ? foco->metaObject()->className() : "nothing");
        QTest::keyClick(foco, p.tecla);
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(10)));
        vt_app_teste::esvaziar_fila();
        EXPECT_EQ(ver(tela).fase_selecionada(), p.fase);
        EXPECT_EQ(ver(tela).lista_fases()->sel_atual(), p.fase);
    }
    EXPECT_EQ(tela->entry_nome->text().toStdString(), "Setas");
}

}  // namespace

namespace {

using veltramond::telas::editor::TelaEditor;

// A click where a person clicks: the middle of `w`, or `pos` in it.
void clicar(QWidget* w, std::optional<QPoint> pos = std::nullopt)
{
    ASSERT_TRUE(w && w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, pos.value_or(w->rect().center()));
}

// The × of row `linha` in the phase list.
void clicar_no_x(TelaEditor* tela, int linha)
{
    auto* lista = ver(tela).lista_fases();
    const auto linhas = lista->linhas_desenhadas();
    ASSERT_GT(static_cast<int>(linhas.size()), linha);
    QWidget* vp = lista->_vista()->viewport();
    clicar(vp, QPoint(vp->width() - 22,
                      (linhas[static_cast<std::size_t>(linha)].first + linhas[static_cast<std::size_t>(linha)].second) /
                          2));
}

QPushButton* do_balao(TelaEditor* tela, const char* nome)
{
    return ver(tela).balao() ? ver(tela).balao()->findChild<QPushButton*>(QString::fromLatin1(nome)) : nullptr;
}

QPushButton* botao_com_texto(QWidget* dentro, const std::string& chave)
{
    for (auto* b : dentro->findChildren<QPushButton*>())
        if (b->text() == QString::fromStdString(t(chave))) return b;
    return nullptr;
}

}  // namespace

// Whatever opens over the editor's form and closes again (the delete
// balloon of the phase list, however it is answered or dismissed; the
// picture overlay; a move in the list) hands the keyboard back to what it
// opened over, never to the experiment's name: after the name is typed and
// the thing closed, the next key typed changes no name.
TEST_F(TelaEd, FecharOQueAbreSobreOFormularioNaoRenomeiaOExperimento)
{
    struct Caso {
        const char* nome;
        std::function<void(TelaEditor*)> fazer;
    };
    const auto apagar_f02_e = [](const char* botao) {
        return [botao](TelaEditor* tela) {
            clicar_no_x(tela, 1);
            ASSERT_TRUE(ver(tela).balao());
            ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return ver(tela).balao_armado(); }, std::chrono::seconds(5)));
            clicar(do_balao(tela, botao));
            ASSERT_FALSE(ver(tela).balao());
        };
    };
    const auto na_galeria = [](const char* chave) {
        return [chave](TelaEditor* tela) {
            auto* grade = ver(tela).form_fase()->findChild<veltramond::telas::editor::MiniGrade3x3*>();
            ASSERT_TRUE(grade);
            auto botoes = grade->findChildren<QPushButton*>();
            ASSERT_FALSE(botoes.empty());
            clicar(botoes.front());
            ASSERT_TRUE(ver(tela).overlay_galeria());
            if (chave) clicar(botao_com_texto(ver(tela).overlay_galeria(), chave));  // else Escape closes it
        };
    };
    const Caso casos[] = {
        {"delete balloon, Sim", apagar_f02_e("btn_balao_sim")},
        {"delete balloon, Nao", apagar_f02_e("btn_balao_nao")},
        {"delete balloon, a click outside it",
         [](TelaEditor* tela) {
             clicar_no_x(tela, 1);
             ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return ver(tela).balao_armado(); }, std::chrono::seconds(5)));
             QWidget* vp = ver(tela).lista_fases()->_vista()->viewport();
             clicar(vp, QPoint(vp->width() / 2, vp->height() - 4));
             ASSERT_FALSE(ver(tela).balao());
         }},
        {"delete balloon, Escape",
         [this](TelaEditor* tela) {
             clicar_no_x(tela, 1);
             ASSERT_TRUE(ver(tela).balao());
             app->pressionar_escape();
             ASSERT_FALSE(ver(tela).balao());
         }},
        {"move a phase down",
         [](TelaEditor* tela) {
             auto* lista = ver(tela).lista_fases();
             const auto linhas = lista->linhas_desenhadas();
             QWidget* vp = lista->_vista()->viewport();
             clicar(vp, QPoint(vp->width() - 22 - 26, (linhas[0].first + linhas[0].second) / 2));
             ASSERT_TRUE(
                 vt_app_teste::esperar_ate([&] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(10)));
         }},
        {"picture overlay, Cancelar", na_galeria("comum.cancelar")},
        {"picture overlay, Confirmar", na_galeria("comum.confirmar")},
        {"picture overlay, Escape",
         [this, na_galeria](TelaEditor* tela) {
             na_galeria(nullptr)(tela);
             app->pressionar_escape();
             ASSERT_FALSE(ver(tela).overlay_galeria() && ver(tela).overlay_galeria()->isVisible());
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        J exp = ger::criar("aula", "Foco");
        exp["fases"] = J::array(
            {fase("FR", {{"fr_valor", "1"}}, {fig("a.png")}), fase("VR", {{"vr_media", "2"}}, {fig("b.png")})});
        auto* tela = abrir(exp);
        ASSERT_TRUE(tela && ver(tela).form_fase());
        ASSERT_TRUE(janela_com_o_teclado(app));
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(10)));
        // The name typed as a person types it: a click into the field, then the keys.
        clicar(tela->entry_nome);
        tela->entry_nome->selectAll();
        QTest::keyClicks(tela->entry_nome, QStringLiteral("Walk Seis"));
        ASSERT_EQ(tela->entry_nome->text(), QStringLiteral("Walk Seis"));

        caso.fazer(tela);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(10)));
        vt_app_teste::esvaziar_fila();

        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr) << "no widget has the keyboard";
        EXPECT_NE(foco, tela->entry_nome);
        EXPECT_NE(foco, tela->entry_nome_exibido);
        QTest::keyClick(foco, Qt::Key_Q);
        QTest::keyClick(foco, Qt::Key_N);
        vt_app_teste::esvaziar_fila();
        EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("Walk Seis"))
            << "the keyboard went to " << foco->metaObject()->className() << " " << foco->objectName().toStdString();
    }
}

// The delete balloon is drawn over the phase form: its own fill and border
// hide what is under it, or its question and buttons would be read over the
// form's fields.
TEST_F(TelaEd, OBalaoDeApagarTemFundoEBordaProprios)
{
    J exp = ger::criar("aula", "Balao");
    exp["fases"] =
        J::array({fase("FR", {{"fr_valor", "1"}}, {fig("a.png")}), fase("VR", {{"vr_media", "2"}}, {fig("b.png")})});
    auto* tela = abrir(exp);
    ASSERT_TRUE(tela && ver(tela).form_fase());
    ASSERT_TRUE(janela_com_o_teclado(app));
    ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(10)));
    clicar_no_x(tela, 1);
    QWidget* balao = ver(tela).balao();
    ASSERT_TRUE(balao && balao->isVisible());
    vt_app_teste::esvaziar_fila();

    const QImage img = tela->grab(QRect(balao->mapTo(tela, QPoint(0, 0)), balao->size())).toImage();
    ASSERT_FALSE(img.isNull());
    const qreal r = img.devicePixelRatio();
    const auto cor_em = [&](int x, int y) { return img.pixelColor(qRound(x * r), qRound(y * r)); };
    // Its right margin, half-way down: the fill; its right edge: the border.
    EXPECT_EQ(cor_em(balao->width() - 8, balao->height() / 2).name(), veltramond::base::cores::qcor("gray17").name());
    EXPECT_EQ(cor_em(balao->width() - 1, balao->height() / 2).name(), veltramond::base::cores::qcor("gray35").name());
}
