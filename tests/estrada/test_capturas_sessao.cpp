// Screenshots of a participant's road: name entry, selection, instructions,
// the grid, the text between phases and the end screen with its e-mail form,
// taken from the whole X screen in simulated time, so that two runs of the
// same build give the same pictures. Disabled in normal runs; run by hand on
// a virtual display of the size and in the language to check, for instance:
//   VT_CAPTURAS=/tmp/c VT_CAPTURAS_IDIOMA=es QT_QPA_PLATFORM=xcb
//     xvfb-run -s "-screen 0 1366x768x24" tests/teste_estrada
//     --gtest_also_run_disabled_tests --gtest_filter='*CapturasSessao*'
// Each file is named <language>-<width>x<height>-sessao_<step>.png.
#include <filesystem>

#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "../app/app_de_teste.h"
#include "fase_fixa.h"
#include "dados/gerenciador.h"
#include "suporte/pasta_temporaria.h"
#include "telas/encerramento/encerrar.h"
#include "sessao/tempo.h"
#include "base/i18n.h"
#include "telas/encerramento/tela_encerramento.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/vista_tela_execucao.h"
#include "telas/identificacao/tela_identificacao.h"
#include "telas/execucao/tela_instrucoes.h"
#include "telas/janela/arranque_fontes.h"
#include "telas/perfil/tela_perfil.h"
#include "telas/selecao/tela_selecao.h"
#include "telas/janela/veltramond_app.h"

namespace {

using namespace vt_app_teste;
using veltramond::telas::janela::VeltramondApp;
using Json = nlohmann::ordered_json;
namespace te = veltramond::telas::execucao;
namespace enc = veltramond::telas::encerramento;

// The one source of the language: it loads the texts, goes into the app's settings and opens each
// file name, so the name agrees with what the picture shows. Portuguese when the variable is
// unset.
QString idioma_captura() { return qEnvironmentVariable("VT_CAPTURAS_IDIOMA", QStringLiteral("pt")); }

// Builds the name from the folder, the language and the primary screen's size: with
// VT_CAPTURAS=/tmp/c, es and 1366x768, the step "grade" gives /tmp/c/es-1366x768-sessao_grade.png.
// Another size or language therefore never overwrites these pictures; a second run with the same
// ones does.
void foto_sessao(const QString& nome)
{
    // The grab copies what is on the screen at that moment, so pending repaints have to run first.
    esvaziar_fila();
    const QSize s = QGuiApplication::primaryScreen()->size();
    const QString arquivo = qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp")) + QStringLiteral("/") +
                            idioma_captura() + QStringLiteral("-%1x%2-sessao_").arg(s.width()).arg(s.height()) + nome +
                            QStringLiteral(".png");
    // Window 0 stands for the whole screen, so a dialog in a window of its own is in the picture
    // too.
    QGuiApplication::primaryScreen()->grabWindow(0).save(arquivo);
}

// Null when the current screen is of another type or there is none, which lets the waits below
// poll it until a navigation has arrived. The window owns the screen: fetch it again after each
// change of screen.
template <typename T>
T* tela_em_cena(VeltramondApp* app)
{
    return qobject_cast<T*>(app->_frame_atual.data());
}

}  // namespace

TEST(CapturasSessao, DISABLED_CaminhoDoParticipante)
{
    // Borrowed pointer: the clock belongs to whoever receives it from the factory below. It stays
    // null until an execution screen asks for one, and it must not be used once that owner is
    // gone.
    veltramond::sessao::TempoSimulado* relogio = nullptr;
    te::TelaExecucao::_tempo_da_navegacao = [&relogio] {
        auto t = std::make_unique<veltramond::sessao::TempoSimulado>();
        relogio = t.get();
        return t;
    };
    // Language and fonts come before the window is opened, so that its widgets are built with
    // them.
    veltramond::base::i18n::carregar(idioma_captura().toStdString());
    veltramond::telas::janela::_carregar_fontes(vt_teste::pasta_fontes());
    veltramond::telas::janela::_aplicar_fonte_padrao();
    auto* app = abrir_app_de_teste(
        {{"daltonismo", "padrao"}, {"pasta_csv", "/tmp"}, {"idioma", idioma_captura().toStdString()}});
    ASSERT_TRUE(app);
    // Saved before the walk reaches the selection, which has to list it. The first phase needs
    // four target clicks (two points at two clicks each) and closes with a question and an answer
    // box; the second has no points to reach and ends after one minute.
    veltramond::dados::gerenciador::salvar(
        "aula", Json{{"id", "capturas-0001"},
                     {"nome", "Capturas"},
                     {"nome_exibido", "Duas fases"},
                     {"descricao", "Uma fase de razão e uma de extinção"},
                     {"instrucoes", "Clique nas figuras."},
                     {"registro", {{"frequencia", "acumulada"}}},
                     {"fases",
                      {vt_estrada::fase_fixa("FR", {{"fr_valor", "2"}}, "2", "", false, "Texto + caixa de resposta",
                                             "Como foi a primeira fase?"),
                       vt_estrada::fase_fixa("EXT", {{"ext_inatividade", ""}}, "", "1", false)}},
                     {"tempo_total_min", 0},
                     {"tempo_total_indefinido", true},
                     {"disponivel", true},
                     {"travado", false}});
    const auto resultados = vt_teste::nova_pasta("resultados");
    auto& c = enc::costuras_da_navegacao();
    // Starts from empty hooks, so none set elsewhere remains. The folder hook refers to a local
    // variable, hence the reset at the end of the test.
    c = {};
    c.pasta_resultados = [&] { return resultados.string(); };
    c.agora = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 30, 41)); };

    app->navegar("perfil");
    tela_em_cena<veltramond::telas::perfil::TelaPerfil>(app)
        ->findChild<QPushButton*>(QStringLiteral("btn_aluno"))
        ->click();
    ASSERT_TRUE(
        esperar_ate([&] { return tela_em_cena<veltramond::telas::identificacao::TelaIdentificacao>(app) != nullptr; }));
    auto* ident = tela_em_cena<veltramond::telas::identificacao::TelaIdentificacao>(app);
    // Return with nothing typed must not leave the screen: the same entry is typed into right
    // after the picture.
    QTest::keyClick(ident->entry_nome, Qt::Key_Return);
    foto_sessao(QStringLiteral("identificacao_vazia"));
    QTest::keyClicks(ident->entry_nome, QStringLiteral("Lua Azul"));
    foto_sessao(QStringLiteral("identificacao"));
    ident->findChild<QPushButton*>(QStringLiteral("btn_continuar"))->click();
    ASSERT_TRUE(esperar_ate([&] { return tela_em_cena<veltramond::telas::selecao::TelaSelecao>(app) != nullptr; }));

    auto* sel = tela_em_cena<veltramond::telas::selecao::TelaSelecao>(app);
    foto_sessao(QStringLiteral("selecao"));
    // Other experiments may be listed, so the card is found by its id. It is pressed with a mouse
    // event inside its top left corner.
    for (auto& [e, f] : sel->itens())
        if (e.value("id", "") == "capturas-0001") QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(sel->escolhido().has_value());
    foto_sessao(QStringLiteral("selecao_escolhida"));
    sel->btn_iniciar->click();
    ASSERT_TRUE(esperar_ate([&] { return tela_em_cena<te::TelaInstrucoes>(app) != nullptr; }));
    foto_sessao(QStringLiteral("instrucoes"));

    tela_em_cena<te::TelaInstrucoes>(app)->btn_continuar->click();
    ASSERT_TRUE(esperar_ate([&] { return tela_em_cena<te::TelaExecucao>(app) != nullptr; }));
    auto* sessao = tela_em_cena<te::TelaExecucao>(app);
    // Set only if the execution screen took its clock from the factory above; everything from here
    // on is driven through it.
    ASSERT_NE(relogio, nullptr);
    // The start shown or recorded would otherwise come from the real clock and differ between
    // runs.
    vista(sessao).inicio() = QDateTime(QDate(2026, 12, 17), QTime(9, 28, 37));
    // The pictures are decoded in real time, the session runs in simulated
    // time: its start, due at 300 ms, waits for them.
    ASSERT_TRUE(esperar_ate([&] { return sessao->figuras_prontas(); }));
    relogio->avancar(0.5);
    foto_sessao(QStringLiteral("grade"));
    // A press counts only while the grid is shown: between two showings the
    // cells are empty, so the clock moves on to the next showing first.
    auto clicar = [&](const std::string& figura) {
        auto& m = sessao->motor();
        // At most 200 steps of 0.05 s, ten simulated seconds. The time spent waiting counts for
        // the session as well.
        for (int i = 0; i < 200 && (!m.grade_visivel() || m.posicoes().empty()); ++i) {
            esvaziar_fila();
            relogio->avancar(0.05);
        }
        // Cells and buttons share their index: the red square is third in the phase's positions,
        // so button 2 is clicked. Empty cells hold no value and are passed over.
        for (std::size_t i = 0; i < m.posicoes().size(); ++i)
            if (m.posicoes()[i] && *m.posicoes()[i] == figura) vista(sessao).btns()[i]->click();
    };
    clicar("quadrado_vermelho.png");
    relogio->avancar(0.4);
    clicar("quadrado_vermelho.png");
    // The second click completes the ratio of two; a tenth of a second later the point is still on
    // show.
    relogio->avancar(0.1);
    foto_sessao(QStringLiteral("grade_ponto"));
    relogio->avancar(0.5);
    clicar("quadrado_vermelho.png");
    relogio->avancar(0.4);
    clicar("quadrado_vermelho.png");
    // The fourth click gave the second point; this second lets the phase close and its question
    // open.
    relogio->avancar(1.0);
    foto_sessao(QStringLiteral("entre_fases"));
    ASSERT_TRUE(vista(sessao).overlay());
    ASSERT_TRUE(vista(sessao).caixa_resposta());
    QTest::keyClicks(vista(sessao).caixa_resposta(), QStringLiteral("Bem."));
    foto_sessao(QStringLiteral("entre_fases_resposta"));
    vista(sessao).btn_continuar()->click();
    relogio->avancar(0.5);
    foto_sessao(QStringLiteral("grade_fase2"));
    // Together with the half second above, 61.5 s of extinction, past its one-minute limit.
    relogio->avancar(61.0);

    ASSERT_TRUE(
        esperar_ate([&] { return tela_em_cena<veltramond::telas::encerramento::TelaEncerramento>(app) != nullptr; }));
    auto* fim = tela_em_cena<veltramond::telas::encerramento::TelaEncerramento>(app);
    foto_sessao(QStringLiteral("fim"));
    // The button is null when the end screen does not offer e-mail; that picture is then left out.
    if (fim->btn_email) {
        fim->btn_email->click();
        esperar_ate([&] { return fim->form_email && fim->form_email->isVisible(); }, std::chrono::seconds(5));
        foto_sessao(QStringLiteral("fim_email"));
    }
    // The hooks and the clock factory outlive this test but refer to its local variables, so both
    // are cleared before it returns.
    enc::costuras_da_navegacao() = {};
    te::TelaExecucao::_tempo_da_navegacao = nullptr;
    fechar_app_de_teste();
}
