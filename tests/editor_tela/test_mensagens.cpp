// Where the editor shows what stops a save or a pre-test: every phase
// message in the error box below the footer, one bulleted line each, with
// the editor left as it was (same tab, same open phase, nothing stored, no
// pre-test started); a blank name alone, unbulleted; a failing store in an
// error dialog, with the box gone.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "base/i18n.h"
#include "tela_ed.h"
#include "telas/editor/fase_frame.h"

namespace {

using namespace vt_editor_teste;
using veltramond::base::i18n::Campo;

std::string msg(const char* chave, std::initializer_list<Campo> campos = {}) { return t(chave, campos); }

struct CasoMensagem {
    const char* nome;
    // Turns the valid two-phase experiment into the faulty one.
    std::function<void(J& fases)> estragar;
    std::function<std::vector<std::string>()> mensagens;
    bool visitar_todas = true;  // every phase through its form before the attempt
};

// Phase 1 FR with a.png and b.png, phase 2 VI with c.png; both valid.
J fases_validas()
{
    return J::array({TelaEd::fase("FR", {{"fr_valor", "3"}}, {TelaEd::fig("a.png"), TelaEd::fig("b.png")}),
                     TelaEd::fase("VI", {{"vi_media", "5"}, {"vi_lista", "3,5,7"}, {"vi_amplitude", "2"}},
                                  {TelaEd::fig("c.png")})});
}

const std::vector<CasoMensagem>& casos()
{
    static const std::vector<CasoMensagem> c = {
        // A phase never opened keeps what the file held: its times are not read by a form.
        {"tempo_invalido", [](J& f) { f[1]["n_segundos"] = nullptr; },
         [] {
             return std::vector{msg("editor.erro_tempo_invalido", {{"n", 2}})};
         },
         false},
        {"n_range", [](J& f) { f[0]["n_segundos"] = 0; },
         [] {
             return std::vector{msg("editor.erro_n_range", {{"n", 1}})};
         }},
        {"ciclo_excede",
         [](J& f) {
             f[1]["n_segundos"] = 50;
             f[1]["x_segundos"] = 20;
             f[1]["criterio_tempo_min"] = "1";
         },
         [] {
             return std::vector{
                 msg("editor.erro_ciclo_excede", {{"n", 2}, {"ciclo", 70}, {"tmp_min", "1"}, {"teto", 60}})};
         }},
        {"n_excede",
         [](J& f) {
             f[0]["esquema"] = "FI";
             f[0]["params"] = {{"fi_segundos", "5"}};
             f[0]["n_segundos"] = 90;
             f[0]["x_segundos"] = -40;
             f[0]["criterio_tempo_min"] = "1";
         },
         [] {
             return std::vector{msg("editor.erro_n_excede",
                                    {{"n", 1}, {"esquema", "FI"}, {"n_seg", 90}, {"tmp_min", "1"}, {"teto", 60}})};
         }},
        {"min_figuras",
         [](J& f) {
             f[1]["estimulos"] = J::array();
             f[1]["num_figuras"] = 0;
             f[1]["posicoes_estimulos"] = J(9, nullptr);
         },
         [] {
             return std::vector{msg("editor.erro_min_figuras", {{"n", 2}})};
         }},
        {"sem_tempo", [](J& f) { f[0]["criterio_tempo_min"] = ""; },
         [] {
             return std::vector{msg("editor.erro_sem_tempo", {{"n", 1}, {"esquema", "FR"}})};
         }},
        {"param_obrigatorio", [](J& f) { f[0]["params"]["fr_valor"] = ""; },
         [] {
             return std::vector{
                 msg("editor.erro_param_obrigatorio", {{"n", 1}, {"esquema", "FR"}, {"label", t("editor.fr_valor")}})};
         }},
        {"param_positivo", [](J& f) { f[0]["params"]["fr_valor"] = "0"; },
         [] {
             return std::vector{
                 msg("editor.erro_param_positivo", {{"n", 1}, {"esquema", "FR"}, {"label", t("editor.fr_valor")}})};
         }},
        {"lista_invalida", [](J& f) { f[1]["params"]["vi_lista"] = "3;4"; },
         [] {
             return std::vector{msg("editor.erro_param_lista_invalida",
                                    {{"n", 2}, {"esquema", "VI"}, {"label", t("editor.vi_lista")}})};
         }},
        {"amplitude", [](J& f) { f[1]["params"]["vi_amplitude"] = "-2"; },
         [] {
             return std::vector{msg("editor.erro_param_amplitude", {{"n", 2}, {"esquema", "VI"}})};
         }},
        {"figura_alvo", [](J& f) { f[1]["figura_alvo"] = "Manter da fase anterior"; },
         [] {
             return std::vector{msg("editor.erro_fase_prefixo",
                                    {{"n", 2}, {"erro", t("editor.erro_manter_figuras_diferentes", {{"m", 1}})}})};
         }},
        {"texto_fim_fase",
         [](J& f) {
             f[0]["tipo_entre_fases"] = "Só texto";
             f[0]["texto_entre_fases"] = "  \n ";
         },
         [] {
             return std::vector{msg("editor.erro_texto_fim_fase", {{"n", 1}})};
         }},
        {"rc_sem_som", [](J& f) { f[1]["reforco_condicionado"]["sons"] = J::array(); },
         [] {
             return std::vector{msg("editor.erro_rc_sem_som", {{"n", 2}})};
         }},
        {"figuras_homonimas",
         [](J& f) {
             const std::string outra = (ger::PASTA_FIGURAS() / "outra" / "a.png").string();
             f[1]["estimulos"] = J::array({outra});
             f[1]["posicoes_estimulos"] = J(9, nullptr);
             f[1]["posicoes_estimulos"][0] = outra;
         },
         [] {
             return std::vector{msg("editor.erro_figuras_homonimas",
                                    {{"nome", "a.png"},
                                     {"caminho1", TelaEd::fig("a.png")},
                                     {"caminho2", (ger::PASTA_FIGURAS() / "outra" / "a.png").string()}})};
         }},
        // Several problems: every one, phase by phase.
        {"varias",
         [](J& f) {
             f[0]["n_segundos"] = 0;
             f[0]["params"]["fr_valor"] = "";
             f[1]["params"]["vi_lista"] = "3;4";
         },
         [] {
             return std::vector{msg("editor.erro_n_range", {{"n", 1}}),
                                msg("editor.erro_param_obrigatorio",
                                    {{"n", 1}, {"esquema", "FR"}, {"label", t("editor.fr_valor")}}),
                                msg("editor.erro_param_lista_invalida",
                                    {{"n", 2}, {"esquema", "VI"}, {"label", t("editor.vi_lista")}})};
         }},
    };
    return c;
}

std::string linhas_do_box(const std::vector<std::string>& mensagens)
{
    std::string s;
    for (const auto& m : mensagens) s += (s.empty() ? "" : "\n") + std::string("\u2022 ") + m;
    return s;
}

enum class Acao { salvar, salvar_e_ficar, pre_teste };
const char* nome_acao(Acao a)
{
    return a == Acao::salvar ? "Save" : a == Acao::salvar_e_ficar ? "Save and stay" : "Pre-test";
}
QPushButton* botao(ed::TelaEditor* tela, Acao a)
{
    return a == Acao::salvar           ? ver(tela).btn_salvar()
           : a == Acao::salvar_e_ficar ? ver(tela).btn_salvar_ficar()
                                       : ver(tela).btn_pre_teste();
}

// The box sits below the footer's buttons and spans the screen but for its margins.
void box_abaixo_do_rodape(ed::TelaEditor* tela)
{
    vt_app_teste::esvaziar_fila();
    ASSERT_TRUE(ver(tela).box_erro()->isVisibleTo(tela));
    const QRect box(ver(tela).box_erro()->mapTo(tela, QPoint(0, 0)), ver(tela).box_erro()->size());
    for (QPushButton* b : {ver(tela).btn_cancelar(), ver(tela).btn_pre_teste(), ver(tela).btn_salvar()}) {
        const QRect r(b->mapTo(tela, QPoint(0, 0)), b->size());
        EXPECT_GE(box.top(), r.bottom()) << b->text().toStdString();
    }
    EXPECT_GE(box.width(), tela->width() - 2 * 28 - 4);
    EXPECT_LE(box.bottom(), tela->height());
}

TEST_F(TelaEd, CadaMensagemDeFaseNaCaixaDeErroSemMudarOEditor)
{
    // A second picture named a.png, elsewhere in the pool.
    fs::create_directories(ger::PASTA_FIGURAS() / "outra");
    ASSERT_TRUE(
        fs::copy_file(fig("a.png"), ger::PASTA_FIGURAS() / "outra" / "a.png", fs::copy_options::overwrite_existing));
    int n = 0;
    for (const auto& caso : casos()) {
        J exp = ger::criar("aula", "Mensagens");
        exp["fases"] = fases_validas();
        caso.estragar(exp["fases"]);
        ger::salvar("aula", exp);
        ASSERT_FALSE(ger::listar("aula").empty());
        const J antes = ger::listar("aula")[0];
        // The three ways share one check: each case goes through one of them
        // in turn, several problems at once through all three.
        std::vector<Acao> acoes{static_cast<Acao>(n++ % 3)};
        if (caso.mensagens().size() > 1) acoes = {Acao::salvar, Acao::salvar_e_ficar, Acao::pre_teste};
        for (Acao acao : acoes) {
            SCOPED_TRACE(std::string(caso.nome) + " / " + nome_acao(acao));
            auto* tela = abrir(antes);
            ASSERT_TRUE(tela);
            // The editor as the user left it: the last phase visited open, another tab in front.
            const int aberta = caso.visitar_todas ? 1 : 0;
            if (caso.visitar_todas) ver(tela).mudar_para_fase(1);
            ver(tela).tabs()->setCurrentWidget(ver(tela).aba("editor.aba_registro"));
            ASSERT_FALSE(ver(tela).box_erro_visivel());

            botao(tela, acao)->click();

            EXPECT_TRUE(ver(tela).box_erro_visivel());
            EXPECT_EQ(ver(tela).box_erro()->toPlainText().toStdString(), linhas_do_box(caso.mensagens()));
            box_abaixo_do_rodape(tela);
            EXPECT_TRUE(dialogos_.empty()) << dialogos_.front();
            EXPECT_EQ(app->tela_atual(), "editor");
            EXPECT_EQ(app->frame_atual(), tela);
            EXPECT_EQ(ver(tela).titulo_aba_atual().toStdString(), t("editor.aba_registro"));
            EXPECT_EQ(ver(tela).fase_selecionada(), aberta);
            EXPECT_EQ(tela->frame_fase_atual()->indice_fase(), aberta + 1);
            EXPECT_FALSE(app->sessao().contains("pre_teste")) << "no pre-test started";
            EXPECT_EQ(tela->experimento, std::optional<J>(antes));
            EXPECT_EQ(ger::listar("aula").registros(), J::array({antes})) << "nothing stored";
            EXPECT_TRUE(ver(tela).lbl_salvo()->text().isEmpty());
        }
        ger::excluir("aula", antes["id"]);
        ger::excluir_permanente("aula", antes["id"]);
    }
}

// A blank name is the only message, before any phase is read: the open
// phase's form is not even written back. On the smaller reference screen.
TEST_F(TelaEd, NomeEmBrancoSoEleESemLerAsFases)
{
    J exp = ger::criar("aula", "Nome");
    exp["fases"] = fases_validas();
    exp["fases"][0]["n_segundos"] = 0;  // a phase fault that must not be reported with it
    ger::salvar("aula", exp);
    ASSERT_FALSE(ger::listar("aula").empty());
    const J antes = ger::listar("aula")[0];
    for (Acao acao : {Acao::salvar, Acao::salvar_e_ficar, Acao::pre_teste}) {
        SCOPED_TRACE(nome_acao(acao));
        auto* tela = abrir(antes, 1366, 768);
        ASSERT_TRUE(tela);
        tela->entry_nome->setText(QStringLiteral(" \t "));
        ver(tela).form_fase()->entry_criterio_tmp->setText(QStringLiteral("9"));
        ver(tela).tabs()->setCurrentWidget(ver(tela).aba("editor.aba_descricao"));
        botao(tela, acao)->click();
        EXPECT_TRUE(ver(tela).box_erro_visivel());
        EXPECT_EQ(ver(tela).box_erro()->toPlainText().toStdString(), t("editor.erro_nome"));
        box_abaixo_do_rodape(tela);
        EXPECT_EQ(ver(tela).dados_fases()[0]["criterio_tempo_min"], antes["fases"][0]["criterio_tempo_min"]);
        EXPECT_EQ(ver(tela).titulo_aba_atual().toStdString(), t("editor.aba_descricao"));
        EXPECT_EQ(app->tela_atual(), "editor");
        EXPECT_EQ(ger::listar("aula").registros(), J::array({antes}));
    }
}

// The error box's room is kept below the footer while it is hidden: when an
// error appears (and when it goes again) no button of the footer moves, at
// both reference screens. Reached as a person reaches it: the name emptied
// with the keyboard, Salvar clicked; then the name typed again.
TEST_F(TelaEd, ErroQueApareceNaoMoveOsBotoesDoRodape)
{
    J exp = ger::criar("aula", "Nome");
    exp["fases"] = fases_validas();
    ger::salvar("aula", exp);
    const J antes = ger::listar("aula")[0];
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto* tela = abrir(antes, w, h);
        ASSERT_TRUE(tela);
        vt_app_teste::esvaziar_fila();
        auto* salvar = tela->findChild<QPushButton*>(QStringLiteral("btn_salvar"));
        ASSERT_TRUE(salvar);
        std::vector<std::pair<QPushButton*, QPoint>> lugares;
        for (QPushButton* b :
             {ver(tela).btn_cancelar(), ver(tela).btn_pre_teste(), salvar, ver(tela).btn_salvar_ficar()})
            lugares.emplace_back(b, b->mapTo(tela, QPoint(0, 0)));
        const auto nada_moveu = [&](const char* quando) {
            vt_app_teste::esvaziar_fila();
            for (const auto& [b, p] : lugares)
                EXPECT_EQ(b->mapTo(tela, QPoint(0, 0)), p) << b->text().toStdString() << " " << quando;
        };
        tela->entry_nome->setFocus(Qt::MouseFocusReason);
        tela->entry_nome->selectAll();
        QTest::keyClick(tela->entry_nome, Qt::Key_Delete);
        QTest::mouseClick(salvar, Qt::LeftButton);
        ASSERT_TRUE(tela->findChild<QTextEdit*>(QStringLiteral("box_erro"))->isVisibleTo(tela));
        nada_moveu("with the error shown");
        box_abaixo_do_rodape(tela);
        capturar(tela, "editor_erro_reservado_" + std::to_string(h) + ".png");
        QTest::keyClicks(tela->entry_nome, QStringLiteral("Nome"));
        QTest::mouseClick(ver(tela).btn_salvar_ficar(), Qt::LeftButton);
        ASSERT_FALSE(tela->findChild<QTextEdit*>(QStringLiteral("box_erro"))->isVisibleTo(tela));
        nada_moveu("once the error went");
        capturar(tela, "editor_sem_erro_" + std::to_string(h) + ".png");
    }
}

// A store that fails (its list file cannot be read: a folder stands in its
// place): the box goes (the checks passed), the failure shows in an error
// dialog, and the store and the editor's copy stay as they were.
TEST_F(TelaEd, FalhaAoGravarNumDialogoEACaixaSome)
{
    J exp = ger::criar("aula", "Loja");
    exp["fases"] = fases_validas();
    ger::salvar("aula", exp);
    ASSERT_FALSE(ger::listar("aula").empty());
    const J antes = ger::listar("aula")[0];
    const fs::path lista = ger::_caminho("aula");
    const fs::path guardada = lista.string() + ".teste";
    for (Acao acao : {Acao::salvar, Acao::salvar_e_ficar}) {
        SCOPED_TRACE(nome_acao(acao));
        auto* tela = abrir(antes);
        ASSERT_TRUE(tela);
        tela->entry_nome->setText(QString());
        botao(tela, acao)->click();
        ASSERT_TRUE(ver(tela).box_erro_visivel());
        tela->entry_nome->setText(QStringLiteral("Loja"));
        fs::rename(lista, guardada);
        fs::create_directory(lista);
        dialogos_.clear();
        botao(tela, acao)->click();
        const bool pasta_intacta = fs::is_directory(lista) && fs::is_empty(lista);
        fs::remove(lista);
        fs::rename(guardada, lista);
        EXPECT_TRUE(pasta_intacta);
        EXPECT_FALSE(ver(tela).box_erro_visivel());
        ASSERT_EQ(dialogos_.size(), 1u);
        const std::string modelo = t("editor.erro_salvar", {{"erro", "\x01"}});
        const std::string prefixo = modelo.substr(0, modelo.find('\x01'));
        EXPECT_EQ(dialogos_[0].rfind(prefixo, 0), 0u) << dialogos_[0];
        EXPECT_GT(dialogos_[0].size(), prefixo.size()) << "the failure itself is named";
        EXPECT_EQ(app->tela_atual(), "editor");
        EXPECT_EQ(tela->experimento, std::optional<J>(antes));
        EXPECT_TRUE(ver(tela).lbl_salvo()->text().isEmpty());
        EXPECT_EQ(ger::listar("aula").registros(), J::array({antes}));
        dialogos_.clear();
    }
}

// A new experiment whose first save fails: the store is left without a
// record, and "Save and stay" again makes exactly one, which the editor then
// keeps as its own, so a further save updates it instead of adding another.
TEST_F(TelaEd, GravacaoQueFalhaAoCriarNaoDuplicaNaRepeticao)
{
    J novo = {{"id", nullptr}, {"nome", "Retentado"}, {"fases", fases_validas()}};
    auto* tela = abrir(novo);
    ASSERT_TRUE(tela);
    auto falhas_criar = std::make_shared<int>(1);
    veltramond::fases::Armazem armazem = ver(tela).armazem();
    armazem.criar = [falhas_criar, criar = armazem.criar](const std::string& amb, const J& composto) {
        if ((*falhas_criar)-- > 0)
            throw std::filesystem::filesystem_error("gravar", std::error_code(ENOSPC, std::system_category()));
        return criar(amb, composto);
    };
    ver(tela).armazem() = armazem;

    ASSERT_TRUE(premir(tela, "btn_salvar_ficar"));
    ASSERT_EQ(dialogos_.size(), 1u);
    // The kind of the failure, in the user's language; never the system's words.
    EXPECT_NE(dialogos_[0].find(veltramond::base::i18n::t("comum.erro_sem_espaco")), std::string::npos) << dialogos_[0];
    EXPECT_EQ(dialogos_[0].find(std::generic_category().message(ENOSPC)), std::string::npos) << dialogos_[0];
    EXPECT_EQ(ger::listar("aula").size(), 0u) << "a failed creation leaves nothing";
    EXPECT_EQ(app->tela_atual(), "editor");

    ASSERT_TRUE(premir(tela, "btn_salvar_ficar"));
    EXPECT_EQ(dialogos_.size(), 1u) << "the retry went through";
    ASSERT_EQ(ger::listar("aula").size(), 1u);
    const J criado = ger::listar("aula")[0];

    ASSERT_TRUE(premir(tela, "btn_salvar_ficar"));
    EXPECT_EQ(dialogos_.size(), 1u);
    const auto lista = ger::listar("aula");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0]["id"], criado["id"]);
    EXPECT_EQ(lista[0]["nome"], "Retentado");
    EXPECT_EQ(lista[0]["fases"].size(), 2u);
    ASSERT_TRUE(tela->experimento.has_value());
    EXPECT_EQ((*tela->experimento)["id"], criado["id"]);
    EXPECT_TRUE(ger::listar_lixeira("aula").empty());
}

}  // namespace
