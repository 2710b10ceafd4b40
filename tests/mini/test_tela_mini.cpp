// The Mini screen on the stand-in window against the stand-in Mini and
// backend: overview and quota, creation through the form, the gate and
// deletion, every editor tab, the downloads; screenshots at two sizes.
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "base/config_store.h"
#include "dados/identidade_maquina.h"
#include "rede/supabase_config.h"
#include "mini/cliente.h"
#include "suporte/backend_falso.h"
#include "suporte/mini_falso.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/texto_cabe.h"
#include "cripto/cripto.h"
#include "cripto/cripto_zk.h"
#include "rede/http.h"
#include "base/i18n.h"
#include "telas/mini/tela_mini.h"
#include "mini/tela_mini_teste.h"
#include "mini/fixture_tela_mini.h"
#include "suporte/com_app_falso.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "suporte/maquina_vinculada.h"

namespace {

namespace fs = std::filesystem;
namespace te = veltramond::base::i18n;
namespace cr = veltramond::cripto;
using J = nlohmann::ordered_json;
using veltramond::base::i18n::t;
using vt_app_teste::esperar_ate;
using V = veltramond::telas::mini::TelaMiniTeste;

// Drives the real screen through the fixture's helpers: a test seeds falso_ and backend_, opens
// the screen with abrir, finds controls by object name with achar, and reads back dialogs, opened
// addresses and stored rows. Most work of the screen finishes later than the press that started
// it, which is why so many steps wait with esperar_ate.
class TelaMiniTeste : public vt_teste::mini_tela::FixtureTelaMini<vt_teste::ComAppFalso<>> {
protected:
    // This hides the inherited suite setup, so it has to call it itself. The folder chooser is
    // noted here, before the first test of the suite runs.
    static void SetUpTestSuite()
    {
        ComAppFalso::SetUpTestSuite();
        escolher_padrao = veltramond::telas::mini::TelaMini::escolher_pasta_fn;
    }
};

// The quota adds up the own campus only: 940 and 20 sessions make 960 of 1000, with 40 left, over
// two studies. The study of campus 8 enters neither the total nor the two cards; it shows up as a
// count in the institution tab.
TEST_F(TelaMiniTeste, VisaoGeralComCotaEAbaDaInstituicao)
{
    falso_.criar("7", "ativa", "Estudo ativo", "", J{{"ativa", true}, {"sessoes", 940}, {"autores", "Ana"}});
    falso_.criar("7", "protegida", "Estudo protegido", "s3nh4", J{{"sessoes", 20}});
    falso_.campus("8", "Campus Norte");
    falso_.criar("8", "alheia", "De outro campus");
    abrir();
    QLabel* cota = achar<QLabel>("cota");
    ASSERT_NE(cota, nullptr);
    EXPECT_EQ(cota->text().toStdString(), "Sessões utilizadas: 960 de 1000 (40 disponíveis) · 2 pesquisas");
    // The strip's colour at 960 of 1000 is read from its style sheet, ignoring the case of the
    // hexadecimal digits.
    EXPECT_NE(cota->styleSheet().indexOf(QStringLiteral("#f9c74f"), 0, Qt::CaseInsensitive), -1);
    EXPECT_EQ(cartoes().size(), 2u);
    // Only the own campus's panel keys are held; the other campus is a count.
    EXPECT_EQ(V::chaves(tela_).size(), 2u);
    // The lines after this one reach into the institution tab, so the test stops here if it was
    // not built.
    ASSERT_TRUE(V::tab_inst_existe(tela_));
    ASSERT_NE(V::scroll_inst(tela_), nullptr);
    EXPECT_EQ(cartoes(V::scroll_inst(tela_)).size(), 2u);  // the own row, expanded with its cards
    EXPECT_NE(rotulo_com("1 pesquisa", V::scroll_inst(tela_)), nullptr);
    // The other campus's study must not be named anywhere on the screen, although its count is
    // shown.
    EXPECT_EQ(rotulo_com("De outro campus"), nullptr);
    // The protected study shows the lock.
    EXPECT_EQ(tela_->findChildren<QLabel*>(QStringLiteral("cadeado")).size(), 2u);  // own tab + institution row
    capturar("mini_1920.png");
    // Switching to the institution tab hides the new-study button.
    V::inner_tabs(tela_)->setCurrentIndex(1);
    // isHidden reads the button's own flag; isVisible would also depend on whether its parents are
    // on screen.
    EXPECT_TRUE(V::btn_nova_pesq(tela_)->isHidden());
    V::inner_tabs(tela_)->setCurrentIndex(0);
    EXPECT_FALSE(V::btn_nova_pesq(tela_)->isHidden());
}

// A count of one reads in the singular in every language (the quota strip,
// a card's sessions, another campus's studies), any other count in the
// plural; no Mini text falls back on a "(s)" form.
TEST_F(TelaMiniTeste, ContagensDeUmNoSingularEmCadaLingua)
{
    // With a limit of 1000, the two session counts used below reach both singulars: 999 used
    // leaves 1 available, and 1 used leaves 999 available.
    falso_.criar("7", "um", "Estudo", "", J{{"sessoes", 999}});
    falso_.campus("8", "Campus Norte");
    falso_.criar("8", "norte", "Do norte");
    struct Caso {
        const char* lingua;
        std::string cota_999, sessoes_999, cota_1, sessoes_1, outro_campus;
    };
    const Caso casos[] = {
        {"pt", "Sessões utilizadas: 999 de 1000 (1 disponível) · 1 pesquisa", "999 sessões",
         "Sessões utilizadas: 1 de 1000 (999 disponíveis) · 1 pesquisa", "1 sessão", "1 pesquisa"},
        {"en", "Sessions used: 999 of 1000 (1 available) · 1 study", "999 sessions",
         "Sessions used: 1 of 1000 (999 available) · 1 study", "1 session", "1 study"},
        {"es", "Sesiones utilizadas: 999 de 1000 (1 disponible) · 1 estudio", "999 sesiones",
         "Sesiones utilizadas: 1 de 1000 (999 disponibles) · 1 estudio", "1 sesión", "1 estudio"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lingua);
        veltramond::base::i18n::carregar(c.lingua);
        // The same study is drawn twice per language; only the session count in its backend row
        // changes between the two.
        for (const int sessoes : {999, 1}) {
            backend_.alterar_linhas("mini_pesquisas", [&](J& linhas) {
                for (auto& l : linhas)
                    if (l["slug"] == "um") l["sessoes"] = sessoes;
            });
            // A screen already open keeps the texts it was drawn with, so it is deleted and a new
            // one opened to read both the language and the changed row.
            delete tela_.data();
            abrir();
            ASSERT_NE(achar<QLabel>("cota"), nullptr);
            EXPECT_EQ(achar<QLabel>("cota")->text().toStdString(), sessoes == 1 ? c.cota_1 : c.cota_999);
            EXPECT_NE(rotulo_com(sessoes == 1 ? c.sessoes_1 : c.sessoes_999, cartoes()[0]), nullptr);
            ASSERT_NE(V::scroll_inst(tela_), nullptr);
            EXPECT_NE(rotulo_com(c.outro_campus, V::scroll_inst(tela_)), nullptr);
        }
        // The language file itself is searched as well, because the screen as opened here shows
        // only part of its texts.
        const J textos = J::parse(
            vt_app_teste::ler_arquivo(vt_teste::pasta_bin() / "dados" / "idiomas" / (std::string(c.lingua) + ".json")));
        for (auto it = textos.begin(); it != textos.end(); ++it) {
            // Only keys that begin with "mini." are held to this rule; texts of other screens are
            // passed over.
            if (it.key().rfind("mini.", 0) != 0) continue;
            for (const char* forma : {"(s)", "(es)", "(ies)"})
                EXPECT_EQ(it.value().get<std::string>().find(forma), std::string::npos) << it.key();
        }
    }
    // Other tests of the suite compare Portuguese wording literally, so the language goes back to
    // "pt".
    veltramond::base::i18n::carregar("pt");
}

// Walks the form through a refused attempt, an accepted one and an impatient second press, then
// checks the single request the backend received and the card drawn from it.
TEST_F(TelaMiniTeste, CriacaoPeloFormularioAteOCartao)
{
    // No study exists yet, so the screen shows the empty-campus text and builds no institution
    // tab.
    abrir();
    ASSERT_NE(rotulo_com(t("mini.campus_sem_pesquisa")), nullptr);
    EXPECT_FALSE(V::tab_inst_existe(tela_));
    achar<QPushButton>("btn_nova_pesq")->click();  // its real presses: CadaControlePeloNome
    ASSERT_FALSE(V::form_nova(tela_)->isHidden());
    achar<QLineEdit>("e_nome")->setText(QStringLiteral("Memória de Trabalho"));
    achar<QLineEdit>("e_slug")->setText(QStringLiteral("memoria"));
    // The trailing space is deliberate: the request checked below must carry "Ana Souza" without
    // it.
    ASSERT_TRUE(vt_teste::digitar_em(achar<QLineEdit>("e_autores"), QStringLiteral("Ana Souza ")));
    // Three characters are refused even though both fields agree; "abcd" is accepted further down.
    // The rest of the form keeps its contents between the two attempts, as only the password
    // fields are filled again.
    achar<QLineEdit>("e_senha_nova")->setText(QStringLiteral("abc"));
    achar<QLineEdit>("e_senha_conf")->setText(QStringLiteral("abc"));
    QPushButton* criar = achar<QPushButton>("criar");
    ASSERT_TRUE(vt_teste::premir(criar));
    EXPECT_EQ(V::lbl_form_err(tela_)->text(), veltramond::base::i18n::tq("mini.erro_senha_obrigatoria"));
    achar<QLineEdit>("e_senha_nova")->setText(QStringLiteral("abcd"));
    achar<QLineEdit>("e_senha_conf")->setText(QStringLiteral("abcd"));
    capturar("mini_form_1920.png");
    ASSERT_TRUE(vt_teste::premir(criar));
    // Create waits for the worker: a second press creates nothing.
    EXPECT_FALSE(criar->isEnabled());
    // This press lands on a disabled button. The request count below stays at one only if it was
    // ignored.
    ASSERT_TRUE(vt_teste::premir(criar));
    // The card is drawn once the worker has finished and the list has been read again, so its
    // arrival marks the end of the creation.
    ASSERT_TRUE(esperar_ate([this] { return cartoes().size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/criar_mini_pesquisa"), 1u);
    const auto criacao = backend_.pedidos_em("/rest/v1/rpc/criar_mini_pesquisa");
    ASSERT_EQ(criacao.size(), 1u);
    EXPECT_EQ(criacao[0].json()["p_autores"], "Ana Souza") << "the authors typed, trimmed";
    EXPECT_TRUE(V::form_nova(tela_)->isHidden());
    // Without K1 the study is created and the dialog says so.
    ASSERT_TRUE(esperar_ate([this] { return !dialogos_.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(dialogos_.back(), t("mini.pesquisa_criada_sem_k1"));
}

// The Mini out of reach just after the study was made: the dialog names the
// step left undone and offers to finish it; finishing leaves the study ready.
TEST_F(TelaMiniTeste, CriacaoIncompletaOfereceConcluirEConclui)
{
    abrir();
    // The last argument limits the failure to one request. The first attempt at the password step
    // meets the 503, and the attempt made after the dialog's offer goes through.
    falso_.falhar("/api/pesquisas/", vt_teste::Falha::erro_http, 503, 1);
    achar<QPushButton>("btn_nova_pesq")->click();  // its real presses: CadaControlePeloNome
    achar<QLineEdit>("e_nome")->setText(QStringLiteral("Atenção"));
    achar<QLineEdit>("e_slug")->setText(QStringLiteral("atencao"));
    achar<QLineEdit>("e_senha_nova")->setText(QStringLiteral("abcd"));
    achar<QLineEdit>("e_senha_conf")->setText(QStringLiteral("abcd"));
    // Set before the press, because the dialog is answered as soon as it appears and the test gets
    // no turn in between.
    resposta_ = "concluir";
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("criar")));
    // Two dialogs are due in this order: the unfinished step with its question, then the usual
    // closing message, which appears only after the step was completed.
    ASSERT_TRUE(esperar_ate([this] { return dialogos_.size() >= 2; }, std::chrono::seconds(10)));
    EXPECT_NE(dialogos_[0].find(t("mini.etapa_senha")), std::string::npos) << dialogos_[0];
    EXPECT_NE(dialogos_[0].find(t("mini.incompleta_pergunta")), std::string::npos) << dialogos_[0];
    EXPECT_EQ(dialogos_[1], t("mini.pesquisa_criada_sem_k1"));
    const auto linhas = backend_.linhas("mini_pesquisas");
    ASSERT_EQ(linhas.size(), 1u);
    const J idj = linhas[0]["id"];
    // The backend may hold the id as a number or as text. dump turns a number into its digits, but
    // it would put quotes around text, hence the two branches.
    const auto p = falso_.pesquisa(idj.is_string() ? idj.get<std::string>() : idj.dump());
    // The password and the initialised mark are read from the Mini itself: the row in the backend
    // existed before the unfinished step and would not prove that step.
    EXPECT_EQ(p.senha, "abcd");
    EXPECT_TRUE(p.inicializada);
}

// Deleting a protected study takes the right password and then a confirmed dialog. One prompt
// serves the whole test: a wrong password, a declined confirmation and an accepted one, each
// leaving the study as it was until the last.
TEST_F(TelaMiniTeste, PortaoDeSenhaEExclusao)
{
    const std::string id = falso_.criar("7", "protegida", "Protegida", "s3nh4");
    abrir();
    ASSERT_EQ(cartoes().size(), 1u);
    // Qt reports keyboard focus only inside the active window, so the focus check further down
    // means nothing until the screen is active.
    tela_->activateWindow();
    ASSERT_TRUE(esperar_ate([this] { return tela_->isActiveWindow(); }, std::chrono::seconds(5)));
    // As a mouse click leaves it: the pressed button has the keyboard, and goes away with the card.
    QPushButton* excluir = achar<QPushButton>("excluir", cartoes()[0]);
    // The policy is set by hand so that the button takes focus on a click whatever policy it had,
    // which reproduces the case where the focused widget disappears.
    excluir->setFocusPolicy(Qt::StrongFocus);
    excluir->setFocus();
    ASSERT_TRUE(vt_teste::premir(excluir));
    ASSERT_TRUE(esperar_ate([this] { return achar<QLineEdit>("e_senha") != nullptr; }, std::chrono::seconds(5)));
    QLineEdit* e = achar<QLineEdit>("e_senha");
    // The prompt takes the keyboard: the password is typed without a click first.
    EXPECT_TRUE(esperar_ate([e] { return e->hasFocus(); }, std::chrono::seconds(2)));
    e->setText(QStringLiteral("errada"));
    QPushButton* confirmar = achar<QPushButton>("confirmar");
    ASSERT_TRUE(vt_teste::premir(confirmar));
    EXPECT_FALSE(confirmar->isEnabled());  // one check at a time
    // The label is looked up again on each try and may be missing at first. The wait is for its
    // text, since the check runs in the background.
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* l = achar<QLabel>("lbl_err");
            return l && l->text() == veltramond::base::i18n::tq("login.erro");
        },
        std::chrono::seconds(5)));
    // A refused password is cleared from the field, so the next one is not typed onto the end of
    // it.
    EXPECT_TRUE(e->text().isEmpty());
    // The right password, then a declined confirmation: nothing is deleted.
    resposta_ = "nao";
    e->setText(QStringLiteral("s3nh4"));
    ASSERT_TRUE(vt_teste::premir(confirmar));
    // The wrong password was reported on the prompt's label and opened no dialog, so the first
    // entry in dialogos_ is the deletion question.
    ASSERT_TRUE(esperar_ate([this] { return !dialogos_.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(dialogos_.back(), t("mini.excluir_pesquisa_confirm", {{"nome", "Protegida"}}));
    EXPECT_TRUE(falso_.existe(id));
    resposta_ = "sim";
    // Nothing is typed again: after the declined question the prompt is still open with the
    // password in its field, and pressing the same button is enough.
    ASSERT_TRUE(vt_teste::premir(confirmar));
    ASSERT_TRUE(
        esperar_ate([this] { return rotulo_com(t("mini.campus_sem_pesquisa")) != nullptr; }, std::chrono::seconds(10)));
    // The study has to be gone on both sides, from the Mini and from the backend's table.
    EXPECT_FALSE(falso_.existe(id));
    EXPECT_TRUE(backend_.linhas("mini_pesquisas").empty());
}

// One long session through the editor, from the gate to a second visit. The steps depend on each
// other: the password changed near the end opens the editor the next time, and the slug change
// comes last because the earlier steps count on "estudo".
TEST_F(TelaMiniTeste, EditorComTodasAsAbas)
{
    // K1 is stored before the study's private key is encrypted below and before the screen opens,
    // so the sealed result can be opened later on.
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    const std::string id = falso_.criar("7", "estudo", "Estudo", "", J{{"descricao", "Texto guardado"}});
    // The study's key pair as creation leaves it, one sealed result and one plain.
    auto [priv, pub] = veltramond::cripto::cripto_zk::gerar_par();
    // Kept in a variable so the downloaded file can be compared with it byte for byte.
    const std::string csv = "sujeito;acertos\nAna;3\n";
    falso_.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
        s.priv_zk_enc = cr::base64(cr::criptografar(priv));
        // Only the first file is sealed with the study's public key; the second is plain text
        // under a plain name.
        s.resultados = {{"ana.csv.vtrm", veltramond::cripto::cripto_zk::selar(csv, pub)}, {"bia.csv", "b"}};
        s.experimentos = J::array({J{{"id", "e1"}, {"nome_exibido", "Memória"}}, J{{"id", "e2"}, {"nome", "Atenção"}}});
        s.participantes = J::array({J{{"id", "p-0001-aaaa"}, {"fase_atual", 1}, {"pontos_total", 12}}});
        s.senha = "velha";
    });
    abrir();
    // The study has a panel password: the gate comes first.
    ASSERT_EQ(cartoes().size(), 1u);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("editar", cartoes()[0])));
    ASSERT_TRUE(esperar_ate([this] { return achar<QLineEdit>("e_senha") != nullptr; }, std::chrono::seconds(5)));
    achar<QLineEdit>("e_senha")->setText(QStringLiteral("velha"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("confirmar")));
    ASSERT_TRUE(esperar_ate([this] { return !V::frame_edicao(tela_)->isHidden(); }, std::chrono::seconds(5)));
    // The steps below select tabs by position: 0 identification, 1 researchers, 2 instructions, 3
    // consent text, 4 sequences, 5 participants, 6 results, 7 panel password. Inserting or moving
    // a tab means changing these numbers here and in the tests below.
    ASSERT_EQ(V::tabs_edicao(tela_)->count(), 8);
    // Identification: the stored description arrives, then a save.
    QTextEdit* desc = achar<QTextEdit>("id_desc");
    // The description is fetched after the editor opens. Saving only once it has arrived lets the
    // check further down show that changing the name leaves it intact.
    ASSERT_TRUE(esperar_ate([desc] { return desc->toPlainText() == QStringLiteral("Texto guardado"); },
                            std::chrono::seconds(5)));
    achar<QLineEdit>("id_nome")->setText(QStringLiteral("Estudo novo"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("id_salvar")));
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* l = achar<QLabel>("id_msg");
            return l && l->text() == veltramond::base::i18n::tq("mini.identificacao_salva");
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["nome_pesquisa"], "Estudo novo");
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["descricao"], "Texto guardado");
    capturar("mini_editor_1920.png");

    // Researchers: the advisor's form.
    V::tabs_edicao(tela_)->setCurrentIndex(1);
    // A tab is filled after it is selected, so its controls are waited for and not taken for
    // granted.
    ASSERT_TRUE(
        esperar_ate([this] { return achar<QPushButton>("add_orientador") != nullptr; }, std::chrono::seconds(5)));
    // The spaces around the name must be gone in what the Mini stores, "Profa. Ana".
    achar<QLineEdit>("add_orientador_nome")->setText(QStringLiteral("  Profa. Ana "));
    achar<QLineEdit>("add_orientador_email")->setText(QStringLiteral("ana@exemplo.org"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("add_orientador")));
    ASSERT_TRUE(
        esperar_ate([this, id] { return falso_.pesquisa(id).pesquisadores.size() == 1; }, std::chrono::seconds(5)));
    const J r = falso_.pesquisa(id).pesquisadores[0];
    EXPECT_EQ(r["nome"], "Profa. Ana");
    EXPECT_EQ(r["orientador"], true);

    // Instructions: saved alone, trimmed.
    V::tabs_edicao(tela_)->setCurrentIndex(2);
    QPushButton* salvar_instr = achar<QPushButton>("salvar_instrucoes");
    // The save button stays disabled until the stored text has been read, so being enabled is the
    // sign that typing will not be overwritten by a late answer.
    ASSERT_TRUE(esperar_ate([salvar_instr] { return salvar_instr->isEnabled(); }, std::chrono::seconds(5)));
    // Blank space at both ends goes, while the line break inside stays: the stored text is "Leia
    // com calma." and "Depois clique." on two lines.
    achar<QTextEdit>("txt_instrucoes")->setPlainText(QStringLiteral("\n  Leia com calma.\nDepois clique.  \n"));
    ASSERT_TRUE(vt_teste::premir(salvar_instr));
    ASSERT_TRUE(esperar_ate(
        [this] { return backend_.linhas("mini_pesquisas")[0]["instrucoes"] == "Leia com calma.\nDepois clique."; },
        std::chrono::seconds(5)));
    // The consent text is still null: saving one of the two texts does not send the other.
    EXPECT_TRUE(backend_.linhas("mini_pesquisas")[0]["tcle"].is_null());
    // Each save says what it saved.
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* l = achar<QLabel>("msg_instrucoes");
            return l && l->text() == veltramond::base::i18n::tq("mini.instrucoes_salvas");
        },
        std::chrono::seconds(5)));
    V::tabs_edicao(tela_)->setCurrentIndex(3);
    QPushButton* salvar_tcle = achar<QPushButton>("salvar_tcle");
    ASSERT_TRUE(esperar_ate([salvar_tcle] { return salvar_tcle->isEnabled(); }, std::chrono::seconds(5)));
    achar<QTextEdit>("txt_tcle")->setPlainText(QStringLiteral("Concordo."));
    ASSERT_TRUE(vt_teste::premir(salvar_tcle));
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* l = achar<QLabel>("msg_tcle");
            return l && l->text() == veltramond::base::i18n::tq("mini.tcle_salvo");
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["tcle"], "Concordo.");

    // Task sequences: a new one with the second experiment ticked first.
    V::tabs_edicao(tela_)->setCurrentIndex(4);
    // This text appears although the study has two experiments, because what the tab lists is
    // sequences and there is none yet.
    ASSERT_TRUE(
        esperar_ate([this] { return rotulo_com(t("mini.nenhum_experimento")) != nullptr; }, std::chrono::seconds(5)));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("nova_seq")));
    // The search covers the whole screen and expects one box per experiment, so a check box added
    // elsewhere in the editor would upset this count and the indexes below.
    ASSERT_TRUE(esperar_ate([this] { return tela_->findChildren<QCheckBox*>().size() == 2; }, std::chrono::seconds(5)));
    achar<QLineEdit>("seq_nome")->setText(QStringLiteral("Bloco A"));
    const auto caixas = tela_->findChildren<QCheckBox*>();
    // Ticked in reverse order. The stored sequence must still read "e1", "e2", which shows that
    // the order of the list decides and not the order of the clicks.
    caixas[1]->setChecked(true);
    caixas[0]->setChecked(true);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("seq_criar")));
    // The toggle button belongs to a sequence in the list, so it appears only after the creation
    // succeeded and the list was drawn again.
    ASSERT_TRUE(esperar_ate([this] { return achar<QPushButton>("seq_ativar") != nullptr; }, std::chrono::seconds(5)));
    ASSERT_EQ(falso_.pesquisa(id).sequencias.size(), 1u);
    const J seq = falso_.pesquisa(id).sequencias[0];
    EXPECT_EQ(seq["experimentos"], J::array({"e1", "e2"}));
    // The list shows the experiment's display name, looked up from its id "e1".
    EXPECT_NE(rotulo_com("  \u2022 Memória"), nullptr);

    // Participants.
    V::tabs_edicao(tela_)->setCurrentIndex(5);
    ASSERT_TRUE(esperar_ate(
        [this] {
            return rotulo_com(t("mini.total_participantes", {{"n", 1}})) != nullptr;
        },
        std::chrono::seconds(5)));
    // The label sought is made of the first eight characters of the id "p-0001-aaaa".
    EXPECT_NE(rotulo_com("p-0001-a"), nullptr);

    // Results: the sealed file lands opened, under its CSV name.
    V::tabs_edicao(tela_)->setCurrentIndex(6);
    // Each download button carries the stored file name in its object name, here still with the
    // ".vtrm" ending of the sealed file.
    ASSERT_TRUE(
        esperar_ate([this] { return achar<QPushButton>("baixar:ana.csv.vtrm") != nullptr; }, std::chrono::seconds(5)));
    capturar("mini_resultados_1920.png");
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("baixar:ana.csv.vtrm")));
    // The ending ".vtrm" is dropped on disk, so "ana.csv.vtrm" is awaited as "ana.csv".
    ASSERT_TRUE(esperar_ate([this] { return fs::exists(pasta_ / "ana.csv"); }, std::chrono::seconds(5)));
    EXPECT_EQ(vt_app_teste::ler_arquivo(pasta_ / "ana.csv"), csv);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("baixar_tudo")));
    // The archive takes its name from the slug. Only its existence is checked, not what it holds.
    ASSERT_TRUE(esperar_ate([this] { return fs::exists(pasta_ / "resultados_estudo.zip"); }, std::chrono::seconds(5)));

    // Panel password: a wrong current one is named as such and changes nothing.
    V::tabs_edicao(tela_)->setCurrentIndex(7);
    achar<QLineEdit>("seg_atual")->setText(QStringLiteral("errada"));
    achar<QLineEdit>("seg_nova")->setText(QStringLiteral("nova1"));
    achar<QLineEdit>("seg_conf")->setText(QStringLiteral("nova1"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("seg_salvar")));
    ASSERT_TRUE(esperar_ate(
        [this] {
            return achar<QLabel>("seg_msg")->text() == veltramond::base::i18n::tq("mini.erro_senha_atual_incorreta");
        },
        std::chrono::seconds(5)))
        << achar<QLabel>("seg_msg")->text().toStdString();
    // The old password still stands and the editor is still open, so the second attempt starts
    // from the same form.
    EXPECT_EQ(falso_.pesquisa(id).senha, "velha");
    EXPECT_FALSE(V::frame_edicao(tela_)->isHidden());
    // Then changed, and the editor closes by itself.
    achar<QLineEdit>("seg_atual")->setText(QStringLiteral("velha"));
    // Spaces around the new password are dropped before it is compared with the confirmation and
    // before it is stored: " nova1 " and "nova1" agree.
    achar<QLineEdit>("seg_nova")->setText(QStringLiteral(" nova1 "));
    achar<QLineEdit>("seg_conf")->setText(QStringLiteral("nova1"));
    // Counted before the press, so that a higher number afterwards proves the overview was asked
    // for again.
    const auto cargas = backend_.contar("/rest/v1/rpc/get_mini_campus_overview");
    // The study is renamed on the server meanwhile: only the list drawn from
    // the fresh answer shows the new name (closing the editor first draws the
    // list it had).
    backend_.alterar_linhas("mini_pesquisas", [](J& linhas) {
        for (auto& l : linhas) l["nome_pesquisa"] = "Estudo renomeado";
    });
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("seg_salvar")));
    // Three waits in the order things happen: the Mini has the new password, the editor closes,
    // and the list is requested again.
    ASSERT_TRUE(esperar_ate([this, id] { return falso_.pesquisa(id).senha == "nova1"; }, std::chrono::seconds(5)));
    ASSERT_TRUE(esperar_ate([this] { return V::frame_edicao(tela_)->isHidden(); }, std::chrono::seconds(5)));
    ASSERT_TRUE(
        esperar_ate([this, cargas] { return backend_.contar("/rest/v1/rpc/get_mini_campus_overview") > cargas; },
                    std::chrono::seconds(5)));

    // A change of slug: the link follows the entry, and a second save in the
    // same editor reaches the study under its new slug.
    ASSERT_TRUE(esperar_ate(
        [this] {
            // All three conditions are needed: a card alone could be the old one, about to be
            // replaced. The new name proves that it was drawn from the fresh answer.
            return cartoes().size() == 1 && rotulo_com("Estudo renomeado", cartoes()[0]) &&
                   achar<QPushButton>("editar", cartoes()[0]);
        },
        std::chrono::seconds(5)));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("editar", cartoes()[0])));
    ASSERT_TRUE(esperar_ate([this] { return achar<QLineEdit>("e_senha") != nullptr; }, std::chrono::seconds(5)));
    // The new password has to open the gate now, on the card drawn after the change.
    achar<QLineEdit>("e_senha")->setText(QStringLiteral("nova1"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("confirmar")));
    ASSERT_TRUE(esperar_ate(
        [this] {
            // Reopening fetches the description once more; the button becomes usable when that is
            // done.
            auto* b = achar<QPushButton>("id_salvar");
            return b && b->isEnabled();
        },
        std::chrono::seconds(5)));
    achar<QLineEdit>("id_slug")->setText(QStringLiteral("estudo-novo"));
    // The link is checked before any save: it already follows what is typed in the slug field.
    EXPECT_EQ(achar<QLineEdit>("id_link")->text().toStdString(), falso_.url() + "/p/estudo-novo/");
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("id_salvar")));
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* l = achar<QLabel>("id_msg");
            return l && l->text() == veltramond::base::i18n::tq("mini.identificacao_salva");
        },
        std::chrono::seconds(5)));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("id_salvar")));
    // The first save still addressed the study under its old slug, so the one PATCH expected under
    // the new slug is the second save's.
    ASSERT_TRUE(esperar_ate([this] { return falso_.contar("PATCH", "/p/estudo-novo/painel/identificacao") == 1; },
                            std::chrono::seconds(5)));
}

// The editor's own ways out: a new sequence's Cancel closes its form and
// creates nothing; "Voltar às pesquisas" closes the editor onto the list.
TEST_F(TelaMiniTeste, EditorCancelaASequenciaEVoltaAsPesquisas)
{
    // No password is given, so the editor opens directly from the card, without the gate.
    const std::string id = falso_.criar("7", "estudo", "Estudo");
    falso_.alterar(id, [](vt_teste::PesquisaFalsa& s) {
        s.experimentos = J::array({J{{"id", "e1"}, {"nome", "Memória"}}});
    });
    abrir();
    ASSERT_EQ(cartoes().size(), 1u);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("editar", cartoes()[0])));
    ASSERT_TRUE(esperar_ate([this] { return !V::frame_edicao(tela_)->isHidden(); }, std::chrono::seconds(5)));

    V::tabs_edicao(tela_)->setCurrentIndex(4);
    // The button may already exist while the tab is still loading, so the wait asks for it to be
    // visible.
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* b = achar<QPushButton>("nova_seq");
            return b && b->isVisible();
        },
        std::chrono::seconds(5)));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("nova_seq")));
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* b = achar<QPushButton>("seq_cancelar");
            return b && b->isVisible();
        },
        std::chrono::seconds(5)));
    // Cancelling may delete the field or merely hide it. QPointer becomes null on deletion, so the
    // check below can accept either without touching a dead object.
    QPointer<QLineEdit> nome(achar<QLineEdit>("seq_nome"));
    ASSERT_TRUE(nome);
    ASSERT_TRUE(vt_teste::digitar_em(nome, QStringLiteral("Bloco A")));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("seq_cancelar")));
    // Lets queued events run first, because the form may be taken away only when they are handled.
    vt_app_teste::esvaziar_fila();
    EXPECT_TRUE(nome.isNull() || !nome->isVisible()) << "the form stayed open";
    // The button that opened the form is back to its usual text.
    EXPECT_EQ(achar<QPushButton>("nova_seq")->text(), veltramond::base::i18n::tq("mini.novo_experimento_btn"));
    EXPECT_TRUE(falso_.pesquisa(id).sequencias.empty());

    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("voltar_pesquisas")));
    EXPECT_TRUE(esperar_ate([this] { return V::frame_edicao(tela_)->isHidden(); }, std::chrono::seconds(5)))
        << "the editor stayed";
    // Hiding the editor is not enough: the card must be on screen again, so the list is really
    // what the person returns to.
    EXPECT_TRUE(
        esperar_ate([this] { return cartoes().size() == 1 && cartoes()[0]->isVisible(); }, std::chrono::seconds(5)));
}

// The editor's copy buttons put the participants' link and the panel's
// address on the clipboard; a researcher's Remove, confirmed, removes them.
TEST_F(TelaMiniTeste, EditorCopiaOsEnderecosERemoveUmPesquisador)
{
    const std::string id = falso_.criar("7", "estudo", "Estudo");
    falso_.alterar(id, [](vt_teste::PesquisaFalsa& s) {
        s.pesquisadores =
            J::array({J{{"id", "r1"}, {"nome", "Bia"}, {"email", "bia@exemplo.org"}, {"orientador", false}}});
    });
    abrir();
    ASSERT_EQ(cartoes().size(), 1u);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("editar", cartoes()[0])));
    ASSERT_TRUE(esperar_ate([this] { return !V::frame_edicao(tela_)->isHidden(); }, std::chrono::seconds(5)));

    // The two addresses are built from different things: the participants' link from the slug, the
    // panel's address from the study's id.
    const std::pair<const char*, std::string> copias[] = {
        {"copiar_link_participante", veltramond::mini::link_participante("estudo")},
        {"copiar_link_painel", veltramond::mini::url_painel(id)},
    };
    for (const auto& [botao, endereco] : copias) {
        SCOPED_TRACE(botao);
        // Emptied before each press, so that text left by the previous button cannot pass for the
        // new one.
        QApplication::clipboard()->clear();
        ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(botao)));
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), endereco);
    }

    V::tabs_edicao(tela_)->setCurrentIndex(1);
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* b = achar<QPushButton>("remover_pesquisador");
            return b && b->isVisible();
        },
        std::chrono::seconds(5)));
    // Cleared so that the first entry is the removal question. The test sets no answer of its own:
    // the one the fixture gives by default confirms.
    dialogos_.clear();
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("remover_pesquisador")));
    // Checked on the Mini first and on the tab afterwards, since the list is redrawn only after
    // the removal has gone through.
    EXPECT_TRUE(esperar_ate([this, id] { return falso_.pesquisa(id).pesquisadores.empty(); }, std::chrono::seconds(5)))
        << "the researcher stayed";
    ASSERT_FALSE(dialogos_.empty());
    EXPECT_EQ(dialogos_[0], t("mini.remover_pesquisador_confirm")) << "removed without asking";
    EXPECT_TRUE(
        esperar_ate([this] { return achar<QPushButton>("remover_pesquisador") == nullptr; }, std::chrono::seconds(5)))
        << "the list still shows them";
}

// Every request of the editor's tabs that fails gives back the buttons it
// held, usable and with their own texts, and says why on the tab: none stays
// disabled or waiting behind the message.
TEST_F(TelaMiniTeste, BotoesVoltamUsaveisDepoisDeUmaFalha)
{
    // The study has a description, instructions, one experiment and one sequence, so that each tab
    // used below has its buttons to press.
    const std::string id = falso_.criar("7", "estudo", "Estudo", "", J{{"descricao", "D"}, {"instrucoes", "I"}});
    falso_.alterar(id, [](vt_teste::PesquisaFalsa& s) {
        s.experimentos = J::array({J{{"id", "e1"}, {"nome", "Memória"}}});
        s.sequencias = J::array({J{{"id", "s1"}, {"nome", "Bloco"}, {"experimentos", J::array({"e1"})}}});
    });
    abrir();
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("editar", cartoes()[0])));
    ASSERT_TRUE(esperar_ate([this] { return !V::frame_edicao(tela_)->isHidden(); }, std::chrono::seconds(5)));
    // The texts shown while a request is running. A label still saying one of these has not
    // reported the failure yet.
    const QString salvando = veltramond::base::i18n::tq("comum.salvando"),
                  criando = veltramond::base::i18n::tq("mini.criando");
    // A message label that says something other than the wait.
    auto diz = [this](const char* nome, const QString& espera) {
        // The name and the waiting text are captured by copy: the returned function is kept in the
        // table and called long after diz has returned.
        return [this, nome, espera] {
            auto* l = achar<QLabel>(nome);
            return l && !l->text().isEmpty() && l->text() != espera;
        };
    };
    // One row for each kind of request. feito tells when the failure has been reported, on a label
    // or, for the sequence toggle, in a dialog.
    struct Caso {
        const char* nome;
        int aba;
        std::vector<const char*> botoes;  // the first is pressed; all are held
        std::function<void()> preparar;   // fills the tab and sets the failure
        std::function<bool()> feito;
    };
    const Caso casos[] = {
        {"identification",
         0,
         {"id_salvar"},
         [this] { falso_.falhar("/p/estudo/painel/identificacao", vt_teste::Falha::erro_http, 500); },
         diz("id_msg", salvando)},
        {"researcher",
         1,
         {"add_orientador"},
         [this] {
             // The fields are filled so that the press gets as far as the request that is set to
             // fail.
             achar<QLineEdit>("add_orientador_nome")->setText(QStringLiteral("Ana"));
             achar<QLineEdit>("add_orientador_email")->setText(QStringLiteral("ana@exemplo.org"));
             falso_.falhar("/p/estudo/painel/pesquisadores", vt_teste::Falha::erro_http, 500);
         },
         diz("add_orientador_msg", QString())},
        {"instructions",
         2,
         {"salvar_instrucoes"},
         [this] { backend_.falhar("/rest/v1/mini_pesquisas", vt_teste::Falha::erro_http, 500); },
         diz("msg_instrucoes", salvando)},
        {"sequence toggle",
         4,
         {"seq_ativar", "seq_excluir"},
         [this] { falso_.falhar("/p/estudo/painel/sequencias", vt_teste::Falha::erro_http, 500); },
         [this] { return !dialogos_.empty(); }},
        {"new sequence",
         4,
         {"seq_criar"},
         [this] {
             // These controls exist only while the new-sequence form is open; the loop opens it
             // before calling this.
             achar<QWidget>("seq_area")->findChildren<QCheckBox*>()[0]->setChecked(true);
             achar<QLineEdit>("seq_nome")->setText(QStringLiteral("Bloco B"));
             falso_.falhar("/p/estudo/painel/sequencias", vt_teste::Falha::erro_http, 500);
         },
         diz("seq_msg", criando)},
        {"panel password",
         7,
         {"seg_salvar"},
         [this] {
             achar<QLineEdit>("seg_atual")->setText(QStringLiteral("velha"));
             achar<QLineEdit>("seg_nova")->setText(QStringLiteral("nova1"));
             // The new password and its confirmation agree, so the form lets the request go out.
             achar<QLineEdit>("seg_conf")->setText(QStringLiteral("nova1"));
             falso_.falhar("/p/estudo/painel/alterar-senha", vt_teste::Falha::erro_http, 500);
         },
         diz("seg_msg", salvando)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The failure set by the previous row has no limit on its count, so it is lifted before
        // the next tab is selected and loads its data.
        falso_.restaurar();
        backend_.restaurar();
        dialogos_.clear();
        V::tabs_edicao(tela_)->setCurrentIndex(c.aba);
        // Only this row needs a step beforehand, as its button is inside a form that "nova_seq"
        // opens.
        if (c.botoes[0] == std::string("seq_criar")) {
            ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("nova_seq")));
            ASSERT_TRUE(esperar_ate([this] { return !achar<QWidget>("seq_area")->findChildren<QCheckBox*>().empty(); },
                                    std::chrono::seconds(5)));
        }
        // Each tab has loaded what it shows: its button is usable to begin with.
        ASSERT_TRUE(esperar_ate(
            [&] {
                auto* b = achar<QPushButton>(c.botoes[0]);
                return b && b->isEnabled();
            },
            std::chrono::seconds(5)));
        // The failure starts only after the tab has loaded. The sequences, for one, are listed and
        // changed under the same path, so an earlier failure would break the loading instead of
        // the press.
        c.preparar();
        // The buttons are held through QPointer, so a redraw that deletes one shows up as null in
        // the loop below and not as a crash. Their texts are taken before the press, as the
        // reference to compare with.
        std::vector<QPointer<QPushButton>> botoes;
        std::vector<QString> textos;
        for (const char* n : c.botoes) {
            botoes.emplace_back(achar<QPushButton>(n));
            ASSERT_TRUE(botoes.back()) << n;
            textos.push_back(botoes.back()->text());
        }
        ASSERT_TRUE(vt_teste::premir(botoes[0]));
        ASSERT_TRUE(esperar_ate(c.feito, std::chrono::seconds(5))) << "no message about the failure";
        // All the buttons of the row are checked, not just the pressed one: toggling a sequence
        // also holds its delete button.
        for (std::size_t i = 0; i < botoes.size(); ++i) {
            ASSERT_TRUE(botoes[i]) << c.botoes[i];
            EXPECT_TRUE(botoes[i]->isEnabled()) << c.botoes[i] << " stayed disabled";
            EXPECT_EQ(botoes[i]->text(), textos[i]) << c.botoes[i];
        }
    }
}

// When the stored text could not be read, the empty field must not replace it. The screen does
// this by leaving the save buttons disabled and saying why.
TEST_F(TelaMiniTeste, TextoQueNaoCarregouNaoESalvoPorCima)
{
    const std::string id =
        falso_.criar("7", "estudo", "Estudo", "", J{{"descricao", "Guardada"}, {"instrucoes", "Guardadas"}});
    abrir();
    // Set after the screen is open, so the card is there to press and the failure meets the
    // editor's own reading of the table.
    backend_.falhar("/rest/v1/mini_pesquisas", vt_teste::Falha::erro_http, 500, 3);
    ASSERT_EQ(cartoes().size(), 1u);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("editar", cartoes()[0])));
    // Waits for any text at all and compares afterwards, so a wrong message is shown in the test's
    // output and not as a mere timeout.
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* l = achar<QLabel>("id_msg");
            return l && !l->text().isEmpty();
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(achar<QLabel>("id_msg")->text(), veltramond::base::i18n::tq("mini.texto_nao_carregado"));
    EXPECT_FALSE(achar<QPushButton>("id_salvar")->isEnabled());
    V::tabs_edicao(tela_)->setCurrentIndex(2);
    ASSERT_TRUE(esperar_ate(
        [this] {
            auto* l = achar<QLabel>("msg_instrucoes");
            return l && !l->text().isEmpty();
        },
        std::chrono::seconds(5)));
    EXPECT_FALSE(achar<QPushButton>("salvar_instrucoes")->isEnabled());
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("salvar_instrucoes")));  // disabled: no save starts
    vt_app_teste::esvaziar_fila();
    // Both stored texts are intact after the press on the disabled button.
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["instrucoes"], "Guardadas");
    EXPECT_EQ(backend_.linhas("mini_pesquisas")[0]["descricao"], "Guardada");
    (void)id;
}

TEST_F(TelaMiniTeste, IndicadorDeSaude)
{
    // A 204 is in the success range, yet the screen must count it as unavailable.
    falso_.falhar("/health", vt_teste::Falha::erro_http, 204);
    abrir();
    ASSERT_TRUE(esperar_ate(
        [this] { return V::lbl_status(tela_)->text() == veltramond::base::i18n::tq("mini.status_indisponivel"); },
        std::chrono::seconds(5)));
    EXPECT_FALSE(V::pulse_ativo(tela_));
    // The status is down, but a next check is still scheduled, so the screen can notice a
    // recovery.
    EXPECT_NE(V::ping_job(tela_), 0u);
    // Up: the pulse runs on one pending timer; leaving cancels both timers.
    V::atualizar_dot(tela_, true);
    EXPECT_TRUE(V::pulse_ativo(tela_));
    // The first call draws one step of the pulse; the repeated call below must leave the count at
    // 1, since a second chain of timers would advance it.
    EXPECT_EQ(V::pulse_step(tela_), 1);
    V::atualizar_dot(tela_, true);
    EXPECT_EQ(V::pulse_step(tela_), 1);
    // The timer numbers are read while the screen still holds them, before it is torn down.
    const auto ping = V::ping_job(tela_);
    const auto pulso = V::pulse_job(tela_);
    tela_->destroy();
    // after_cancel answers false when there is nothing left to cancel, so both timers were already
    // stopped by destroy.
    EXPECT_FALSE(veltramond::telas::comum::utils::after_cancel(ping));
    EXPECT_FALSE(veltramond::telas::comum::utils::after_cancel(pulso));
}

TEST_F(TelaMiniTeste, FalhaDaVisaoGeralMostraAMensagemAmigavel)
{
    backend_.falhar("/rest/v1/rpc/get_mini_campus_overview", vt_teste::Falha::erro_http, 503);
    // Built directly, because no list will arrive here: the error label is what the test waits
    // for.
    tela_ = new veltramond::telas::mini::TelaMini(app);
    tela_->show();
    ASSERT_TRUE(esperar_ate([this] { return achar<QLabel>("erro_carga") != nullptr; }, std::chrono::seconds(10)));
    // One text serves the statuses 502, 503 and 504; the 503 set above must lead to it.
    EXPECT_EQ(achar<QLabel>("erro_carga")->text(), veltramond::base::i18n::tq("mini.erro_502_503_504"));
}

// Without a Mini address every part of the screen says why it is empty, in
// each language: the own-campus tab, the institution tab (what would fill
// it) and the Status button, which has no page to open.
TEST_F(TelaMiniTeste, SemEnderecoDoMiniATelaDizQueNaoEstaConfigurado)
{
    veltramond::mini::_definir_mini_url_para_testes("http://mini.exemplo.org");  // plain HTTP elsewhere: refused
    for (const char* lingua : {"pt", "en", "es"}) {
        SCOPED_TRACE(lingua);
        veltramond::base::i18n::carregar(lingua);
        dialogos_.clear();
        delete tela_.data();
        tela_ = new veltramond::telas::mini::TelaMini(app);
        tela_->resize(app->sw_, app->sh_);
        tela_->show();
        EXPECT_NE(rotulo_com(t("mini.tela_nao_configurada")), nullptr);
        EXPECT_FALSE(V::btn_nova_pesq(tela_)->isEnabled());
        EXPECT_EQ(V::lbl_status(tela_)->text().toStdString(), t("mini.status_nao_configurado"));

        // The institution tab exists here even though no data came, unlike on a configured campus
        // without studies, where it is absent.
        ASSERT_TRUE(V::tab_inst_existe(tela_));
        V::inner_tabs(tela_)->setCurrentWidget(V::tab_inst(tela_));
        // Lets the tab change take effect, as the visibility check below depends on it.
        QApplication::processEvents();
        const QLabel* inst = rotulo_com(t("mini.aba_instituicao_nao_configurada"), V::tab_inst(tela_));
        ASSERT_NE(inst, nullptr) << "the institution tab is blank";
        EXPECT_TRUE(inst->isVisible());
        // Guards against a missing translation, which would leave the key itself on the label.
        EXPECT_NE(inst->text().toStdString(), "mini.aba_instituicao_nao_configurada") << "no translation";

        // The button is found by its text in the loaded language, which checks that translation
        // along the way.
        QPushButton* status = nullptr;
        for (QPushButton* b : tela_->findChildren<QPushButton*>())
            if (b->text() == veltramond::base::i18n::tq("mini.status_link")) status = b;
        ASSERT_NE(status, nullptr);
        ASSERT_TRUE(vt_teste::premir(status));
        // Exactly one dialog, with the explanation, and below it no address handed on for opening.
        EXPECT_EQ(dialogos_, std::vector<std::string>{t("mini.status_sem_endereco")}) << "Status did nothing";
        EXPECT_TRUE(urls_.empty());
    }
    veltramond::base::i18n::carregar("pt");
    EXPECT_EQ(falso_.pedidos().size(), 0u);
}

// In each language and at both sizes the overview shows both studies, the
// open help panel with its button in that language, and every text whole;
// the screenshots of what was checked are kept for a person to look at.
TEST_F(TelaMiniTeste, CapturasEmTresLinguasEDoisTamanhos)
{
    // Held for the whole test, because whether a text fits its widget depends on the fonts in use.
    const vt_teste::FontesDoPrograma fontes;
    falso_.criar("7", "ativa", "Estudo de atenção", "", J{{"ativa", true}, {"sessoes", 120}, {"autores", "Ana, Bia"}});
    falso_.criar("7", "protegida", "Estudo protegido", "s3nh4", J{{"sessoes", 20}});
    for (const char* lingua : {"pt", "en", "es"})
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
            SCOPED_TRACE(std::string(lingua) + " " + std::to_string(w) + "x" + std::to_string(h));
            veltramond::base::i18n::carregar(lingua);
            // The size is set on the app before the screen is opened anew, so that it is laid out
            // at that size from the start. Three languages and two sizes give six rounds.
            app->sw_ = w;
            app->sh_ = h;
            delete tela_.data();
            abrir();
            EXPECT_EQ(cartoes().size(), 2u);
            EXPECT_NE(rotulo_com("Estudo de atenção"), nullptr);
            EXPECT_NE(rotulo_com("Estudo protegido"), nullptr);
            // The help panel starts closed, so the single toggle below opens it.
            EXPECT_TRUE(V::fi_det(tela_)->isHidden());
            V::toggle_info(tela_);
            vt_app_teste::esvaziar_fila();
            EXPECT_TRUE(V::fi_det(tela_)->isVisible());
            EXPECT_EQ(V::btn_info(tela_)->text().toStdString(), t("mini.como_utilizar_ocultar"));
            EXPECT_NE(t("mini.como_utilizar_ocultar"), "mini.como_utilizar_ocultar");
            // Each cut text is reported as its own failure, and the round goes on to take its
            // screenshot.
            for (const std::string& c : vt_teste::textos_cortados(tela_)) ADD_FAILURE() << c;
            // The name holds the language and the width, such as "mini_pt_1920.png", which keeps
            // the six pictures apart.
            capturar((std::string("mini_") + lingua + "_" + std::to_string(w) + ".png").c_str());
        }
    veltramond::base::i18n::carregar("pt");
}

}  // namespace

namespace {

// For looking at the screen on a real display and driving it by hand or with
// xdotool, like the other manual captures disabled in normal runs:
// --gtest_also_run_disabled_tests with VT_MINI_DEMO=<seconds> runs the screen
// against the stand-ins until it is left or the time runs out.
// VT_MINI_SEM_ID=1 gives the active study an experiment without id, which
// its sequences tab then reports.
// The screen's own controls, by their names and a person's presses and
// keys, with what the person then sees: the help panel and the new-study
// form open and close, each turned once by a double click; Back and Escape
// leave; Status opens the status page; a card's copy buttons copy its links.
TEST_F(TelaMiniTeste, CadaControlePeloNomeEPelaEntradaDeUmaPessoa)
{
    // Time moves only when the test advances it, so the difference between a double click and two
    // separate presses does not depend on how fast the test runs.
    veltramond::telas::comum::utils::RelogioManual relogio;
    const int intervalo = QApplication::doubleClickInterval();
    const std::string estudo = falso_.criar("7", "ativa", "Estudo de atenção", "", J{{"ativa", true}});
    abrir();
    ASSERT_EQ(cartoes().size(), 1u);
    // A full interval passes first, so that the first press is not taken for the second half of a
    // double click.
    relogio.avancar(intervalo);

    // Pairs a button with the test for whether its panel is open, so both panels go through the
    // same four steps.
    struct Alterna {
        const char* botao;
        std::function<bool()> aberto;
    };
    for (const Alterna& c : {Alterna{"btn_info", [this] { return V::fi_det(tela_)->isVisible(); }},
                             Alterna{"btn_nova_pesq", [this] { return V::form_nova(tela_)->isVisible(); }}}) {
        SCOPED_TRACE(c.botao);
        ASSERT_FALSE(c.aberto());
        ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(c.botao)));
        vt_app_teste::esvaziar_fila();
        EXPECT_TRUE(c.aberto());
        // The double click's second press lands on the button just turned.
        relogio.avancar(intervalo / 4);
        // A quarter of the interval later is still within the double click, so the panel must stay
        // open. After a further whole interval, the next press counts as a new one and closes it.
        ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(c.botao)));
        vt_app_teste::esvaziar_fila();
        EXPECT_TRUE(c.aberto()) << "a double click turned it twice";
        relogio.avancar(intervalo);
        ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(c.botao)));
        vt_app_teste::esvaziar_fila();
        EXPECT_FALSE(c.aberto());
        // Separates this button's last press from the first press of the next round.
        relogio.avancar(intervalo);
    }
    // The form's Cancel closes it too.
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("btn_nova_pesq")));
    ASSERT_TRUE(V::form_nova(tela_)->isVisible());
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("cancelar_nova")));
    EXPECT_FALSE(V::form_nova(tela_)->isVisible());

    // Status opens the status page.
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("btn_status")));
    // The address is recorded in urls_, where the test can read it.
    ASSERT_EQ(urls_.size(), 1u);
    EXPECT_EQ(urls_[0], falso_.url() + "/status");

    // A card's copy button puts its link on the clipboard.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("copiar_link", cartoes()[0])));
    // The link has to contain the slug of the study, "ativa".
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("ativa")))
        << QApplication::clipboard()->text().toStdString();
    // And its panel's copy button, the researchers' panel address.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("copiar_painel", cartoes()[0])));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), veltramond::mini::url_painel(estudo));

    // Back and Escape leave for the Experiments screen.
    for (const bool por_escape : {false, true}) {
        SCOPED_TRACE(por_escape ? "Escape" : "Back");
        // Emptied in each round, so the one entry expected below comes from this way of leaving
        // and not from the one before.
        app->navegacoes.clear();
        if (por_escape)
            ASSERT_TRUE(vt_teste::teclar(tela_, Qt::Key_Escape));
        else
            ASSERT_TRUE(vt_teste::premir(achar<QPushButton>("btn_voltar")));
        ASSERT_EQ(app->navegacoes.size(), 1u);
        EXPECT_EQ(app->navegacoes.back().first, "experimentos");
    }
}

// The DISABLED_ prefix keeps googletest from running this unless asked to. It prepares the screen
// with sample data, gives it a window of its own and then waits, without checking anything.
TEST_F(TelaMiniTeste, DISABLED_Demonstracao)
{
    const char* segundos = std::getenv("VT_MINI_DEMO");
    if (segundos == nullptr) GTEST_SKIP() << "VT_MINI_DEMO not set";
    // Removes the automatic answers, so the dialogs reach the person at the display.
    veltramond::telas::comum::utils::_responder_dialogos(nullptr);
    if (const char* l = std::getenv("VT_MINI_LINGUA")) veltramond::base::i18n::carregar(l);
    // The height decides the width: 768 gives 1366, any other number gives 1920.
    if (const char* a = std::getenv("VT_MINI_ALTURA")) {
        app->sh_ = std::atoi(a);
        app->sw_ = app->sh_ == 768 ? 1366 : 1920;
    }
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    falso_.campus("8", "Campus Norte");
    falso_.criar("8", "norte", "Estudo do norte");
    const std::string id =
        falso_.criar("7", "atencao", "Estudo de atenção", "", J{{"ativa", true}, {"sessoes", 930}, {"autores", "Ana"}});
    falso_.criar("7", "protegido", "Estudo protegido", "s3nh4");
    auto [priv, pub] = veltramond::cripto::cripto_zk::gerar_par();
    falso_.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
        s.priv_zk_enc = cr::base64(cr::criptografar(priv));
        // Here too K1 is stored before the private key is encrypted, and one result is sealed and
        // one plain, so both kinds of download can be tried.
        s.resultados = {{"ana.csv.vtrm", veltramond::cripto::cripto_zk::selar("sujeito;acertos\nAna;3\n", pub)},
                        {"bia.csv", "sujeito;acertos\nBia;2\n"}};
        s.experimentos = J::array({J{{"id", "e1"}, {"nome_exibido", "Memória"}}, J{{"id", "e2"}, {"nome", "Atenção"}}});
        if (std::getenv("VT_MINI_SEM_ID")) s.experimentos.push_back(J{{"nome", "Sem id"}});
        s.participantes = J::array({J{{"id", "p-0001-aaaa"}, {"fase_atual", 1}, {"pontos_total", 12}}});
    });
    tela_ = new veltramond::telas::mini::TelaMini(app);
    // Detaching makes the screen a top-level window. It has to come before the flags, because
    // setParent resets them, and it also hides the widget, hence the show further down.
    tela_->setParent(nullptr);
    tela_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    tela_->setGeometry(0, 0, app->sw_, app->sh_);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != tela_) w->hide();
    tela_->show();
    tela_->raise();
    tela_->activateWindow();
    // The null test comes first because leaving may have deleted the screen. The seconds may be
    // fractional, as 0.5 becomes 500 milliseconds, and running out of time is a normal end, so the
    // result is not checked.
    esperar_ate([this] { return tela_.isNull() || !tela_->isVisible(); },
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::duration<double>(std::atof(segundos))));
}

}  // namespace
