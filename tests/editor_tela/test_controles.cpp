// The editor's smaller controls pressed as a person presses them, each by its
// name on the shown editor: the "?" beside a field shows its help and hides
// it again, the recording options take a click, the scheme menu takes the
// arrow keys and lays out that scheme's fields, and the conditioned-reinforcer
// sound buttons play the chosen sounds and take the previous phase's.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "dados/reforco.h"
#include "sessao/som.h"
#include "suporte/espera.h"
#include "tela_ed.h"

namespace vt_editor_teste {
namespace {

namespace som = veltramond::sessao::som;
using namespace std::chrono_literals;

// Where a person presses a check box or an option: on its mark.
QPoint na_marca(const QWidget* w) { return QPoint(std::min(8, w->width() / 2), w->height() / 2); }

// The help text that the "?" named `nome` shows, beside it in its field's box.
QLabel* ajuda_de(QWidget* botao)
{
    const QString texto = QString::fromStdString(t("ajuda." + botao->objectName().mid(6).toStdString()));
    QWidget* caixa = botao->parentWidget() ? botao->parentWidget()->parentWidget() : nullptr;
    if (!caixa) return nullptr;
    for (auto* l : caixa->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->text() == texto) return l;
    return nullptr;
}

// The sound button numbered `n`.
QPushButton* botao_som(ed::TelaEditor* tela, int n)
{
    for (auto* b : tela->findChildren<QPushButton*>(QStringLiteral("rc_som")))
        if (b->text() == QString::number(n)) return b;
    return nullptr;
}

}  // namespace

// Each "?" of the editor's tabs and of the phase form: a click shows the
// field's help, a second click hides it.
TEST_F(TelaEd, CadaAjudaAbreEFechaComOClique)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    for (const char* nome :
         {"ajuda_registro_frequencia", "ajuda_registro_minuto", "ajuda_tipo_entre_fases", "ajuda_esquema",
          "ajuda_criterio_reforcos", "ajuda_criterio_tempo", "ajuda_pasta_figuras"}) {
        SCOPED_TRACE(nome);
        auto* b = vt_teste::achar<QPushButton>(tela, nome);
        ASSERT_NE(b, nullptr) << "no help button";
        ASSERT_NO_FATAL_FAILURE(mostrar_aba_de(tela, b));
        QLabel* texto = ajuda_de(b);
        ASSERT_NE(texto, nullptr) << "no help text beside it";
        EXPECT_FALSE(texto->isVisible());
        ASSERT_TRUE(premir(tela, nome));
        EXPECT_TRUE(texto->isVisible()) << "the click showed no help";
        ASSERT_TRUE(premir(tela, nome));
        EXPECT_FALSE(texto->isVisible()) << "the second click left the help up";
    }
}

// The recording tab's options: a click on an option's mark checks it, and
// what the experiment would be saved with follows.
TEST_F(TelaEd, OpcoesDeRegistroTomamOClique)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    struct Caso {
        const char* nome;
        bool marcado;  // what the control shows after the click
        J registro;    // what the experiment is saved with
    };
    const Caso casos[] = {
        {"reg_freq_absoluta", true, {{"frequencia", "absoluta"}, {"por_minuto", false}}},
        {"reg_por_minuto", true, {{"frequencia", "absoluta"}, {"por_minuto", true}}},
        {"reg_freq_acumulada", true, {{"frequencia", "acumulada"}, {"por_minuto", true}}},
        {"reg_por_minuto", false, {{"frequencia", "acumulada"}, {"por_minuto", false}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* b = vt_teste::achar<QAbstractButton>(tela, c.nome);
        ASSERT_NE(b, nullptr);
        ASSERT_NO_FATAL_FAILURE(mostrar_aba_de(tela, b));
        ASSERT_TRUE(vt_teste::premir(b, na_marca(b)));
        vt_app_teste::esvaziar_fila();
        EXPECT_EQ(b->isChecked(), c.marcado);
        EXPECT_EQ(ver(tela).registro_atual(), c.registro);
    }
    EXPECT_FALSE(vt_teste::achar<QRadioButton>(tela, "reg_freq_absoluta")->isChecked())
        << "the options are not one group";
}

// The scheme menu driven with the keys: each scheme lays out its own fields
// (their help buttons on screen), extinction takes the reinforcer criterion
// away, and the phase list shows the scheme chosen once the phase is kept.
TEST_F(TelaEd, MenuDeEsquemaMostraOsCamposDoEsquema)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    struct Caso {
        const char* esquema;
        const char* mostrado;   // a field's help button now on screen
        const char* escondido;  // one that went away
    };
    const Caso casos[] = {
        {"FI", "ajuda_fi_segundos", "ajuda_fr_valor"},
        {"DRH", "ajuda_drh_respostas", "ajuda_fi_segundos"},
        {"EXT", "ajuda_criterio_tempo", "ajuda_criterio_reforcos"},
        {"FR", "ajuda_fr_valor", "ajuda_drh_respostas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esquema);
        ASSERT_TRUE(escolher(tela, "opt_esquema", c.esquema));
        auto* novo = vt_teste::achar(tela, c.mostrado);
        EXPECT_TRUE(novo && novo->isVisible()) << c.mostrado << " not on screen";
        auto* velho = vt_teste::achar(tela, c.escondido);
        EXPECT_FALSE(velho && velho->isVisible()) << c.escondido << " still on screen";
        ver(tela).salvar_fase_atual();
        EXPECT_EQ(ver(tela).dados_fases()[0]["esquema"], c.esquema);
    }
}

// The conditioned reinforcer's sound buttons, with the player held so that
// what was asked to play waits in its queue.
class SonsDoEditor : public TelaEd {
protected:
    void SetUp() override
    {
        TelaEd::SetUp();
        som::_reiniciar_para_testes();
        som::_pausar_para_testes(true);
        // The player only needs the files to be there; it is held and plays none.
        for (int n : {1, 3, 4, 8}) {
            const fs::path p = veltramond::dados::reforco::caminho_som(n);
            fs::create_directories(p.parent_path());
            if (fs::exists(p)) continue;
            std::ofstream(p, std::ios::binary) << "";
            postos_.push_back(p);
        }
    }
    void TearDown() override
    {
        TelaEd::TearDown();  // the screen and its timers go first
        som::parar();
        som::_pausar_para_testes(false);
        EXPECT_TRUE(som::_aguardar_ociosidade_para_testes(10s));
        som::_reiniciar_para_testes();
        for (const auto& p : postos_) fs::remove(p);
    }
    std::vector<fs::path> postos_;  // the stand-in files this test put there
    static std::string caminho(int n) { return veltramond::dados::reforco::caminho_som(n).string(); }
};

// "Hear the chosen sounds" plays each chosen sound, in the order chosen.
TEST_F(SonsDoEditor, OuvirTocaOsSonsEscolhidos)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    auto* ouvir = vt_teste::achar<QPushButton>(tela, "btn_rc_ouvir");
    ASSERT_NE(ouvir, nullptr);
    ASSERT_NO_FATAL_FAILURE(mostrar_aba_de(tela, ouvir));
    ASSERT_EQ(som::_item_na_fila_para_testes(), std::nullopt);
    ASSERT_TRUE(premir(tela, "btn_rc_ouvir"));
    for (int n : {1, 4, 8})
        ASSERT_TRUE(vt_teste::esperar_ate(
            "sound " + std::to_string(n) + " asked for", [&] { return som::_item_na_fila_para_testes() == caminho(n); },
            10s));
}

// "Use the previous phase's sounds" on the second phase takes the first
// phase's sounds: their buttons show chosen, the phase's own no longer.
TEST_F(SonsDoEditor, UsarSonsDaFaseAnterior)
{
    J exp = {{"nome", "Sons"}, {"fases", J::array()}};
    exp["fases"].push_back(fase("FR", {{"fr_valor", "3"}}, {fig("a.png")}));
    J segunda = fase("FR", {{"fr_valor", "3"}}, {fig("b.png")});
    segunda["reforco_condicionado"]["sons"] = {3};
    exp["fases"].push_back(segunda);
    auto* tela = abrir(exp);
    ASSERT_TRUE(tela);
    ASSERT_TRUE(premir_fase(tela, 1));
    ASSERT_TRUE(vt_teste::esperar_ate("the second phase built", [&] { return !ver(tela).fase_em_montagem(); }));
    vt_app_teste::esvaziar_fila();
    auto escolhido = [&](int n) {
        auto* b = botao_som(tela, n);
        return b && b->property("escolhido").toBool();
    };
    ASSERT_TRUE(escolhido(3));
    ASSERT_FALSE(escolhido(8));
    auto* b = vt_teste::achar<QPushButton>(tela, "btn_rc_sons_anterior");
    ASSERT_NE(b, nullptr);
    ASSERT_NO_FATAL_FAILURE(mostrar_aba_de(tela, b));
    ASSERT_TRUE(premir(tela, "btn_rc_sons_anterior"));
    EXPECT_TRUE(escolhido(8));
    EXPECT_TRUE(escolhido(1));
    EXPECT_FALSE(escolhido(3));
}

}  // namespace vt_editor_teste
