// The history screen offscreen: loading and filters, the table and the detail
// strip, the downloads of one subject and of a batch against the stand-in
// storage and mail relay, and the export of the list. Workers run inline.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/_base.h"
#include "base/config_store.h"
#include "dados/historico.h"
#include "dados/identidade_maquina.h"
#include "rede/supabase_config.h"
#include "suporte/backend_falso.h"
#include "suporte/pasta_temporaria.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/historico/tela_historico.h"
#include "historico_tela/tela_historico_teste.h"
#include "suporte/com_app_falso.h"
#include "telas/comum/utils.h"
#include "suporte/downloads_de_sujeito.h"
#include "suporte/como_pessoa.h"

namespace fs = std::filesystem;
namespace te = veltramond::base::i18n;
namespace h = veltramond::telas::historico;
namespace cripto = veltramond::cripto;
using J = nlohmann::json;

namespace {

using V = veltramond::telas::historico::TelaHistoricoTeste;

// The bytes are a UTF-8 byte order mark followed by CRLF-ended lines, and the tests compare saved
// files and attachments with them exactly. The escape \xBF ends only because P is not a hex digit;
// a first word starting with A to F or a digit would be swallowed into the escape.
const std::string CSV = "\xEF\xBB\xBFParticipante,Ana\r\nTempo_em_segundos,Fase\r\n1,1\r\n";
// Used both as the session's institution and, through por(), as the root of the storage folders,
// so what a test stores lies where the screen searches.
const std::string INST = "Inst Teste";

// Three rows with deliberate gaps, and tests rely on their order: index 0 is Ana, 1 is Bruno, 2 is
// "../fuga". Bruno's has no totals or duration. The last has no machine number, which the machine
// menu shows as "Máquina 1", and its subject would climb out of a folder if it were used as a path
// unchanged.
std::vector<J> linhas_exemplo()
{
    return {
        J{{"iniciado_em", "2026-09-03T14:11:29+00:00"},
          {"ambiente", "aula"},
          {"numero_maquina", 2},
          {"experimento_nome", "Alfa"},
          {"sujeito", "Ana"},
          {"total_respostas", 40},
          {"total_reforcos", 7},
          {"duracao_segundos", 65},
          {"concluido", true}},
        J{{"iniciado_em", "2026-09-02T10:00:00+00:00"},
          {"ambiente", "pesquisa"},
          {"numero_maquina", 10},
          {"experimento_nome", "Beta"},
          {"sujeito", "Bruno"},
          {"concluido", false}},
        J{{"iniciado_em", "2026-09-01T10:00:00+00:00"},
          {"ambiente", "pesquisa"},
          {"experimento_nome", "Alfa"},
          {"sujeito", "../fuga"}},
    };
}

// Replaces the screen's static function hooks with lambdas over the fixture's fields: a test sets
// linhas_ or pasta_escolhida_ to steer the next call, then reads pedidos_, titulos_ or dialogos_
// to see what was asked. Session, rows and display size are set before abrir(), because opening
// the screen is what starts the first load.
class TelaHist : public vt_teste::DownloadsDeSujeito<vt_teste::ComAppFalso<>> {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function; the wrapper makes
        // this one stop too, rather than go on with a half-built base.
        ASSERT_NO_FATAL_FAILURE(DownloadsDeSujeito::SetUp());
        destino_ = vt_teste::nova_pasta("destino");
        // The job is finished when the call returns, so a test can check results right after a
        // press and a queue drain. Tests about late answers replace this hook after abrir(), keep
        // the job and run it when they choose.
        veltramond::telas::historico::TelaHistorico::executar_fn = [](std::function<void()> f) { f(); };
        // Records the arguments in the order institution, machine, environment, days, the last as
        // text so that one vector holds the four. The rows are copied at the time of the call, so
        // a change to linhas_ shows only after the next fetch.
        veltramond::telas::historico::TelaHistorico::listar_fn = [this](const std::string& i, const std::string& m,
                                                                        const std::string& a, int d) {
            pedidos_.push_back({i, m, a, std::to_string(d)});
            return linhas_;
        };
        // An empty pasta_escolhida_ plays the person cancelling the folder choice.
        veltramond::telas::historico::TelaHistorico::escolher_pasta_fn = [this](QWidget*, const std::string& titulo) {
            titulos_.push_back(titulo);
            return pasta_escolhida_;
        };
        // Answers message dialogs with "ok" at once, so no modal loop holds up a test, and keeps
        // their texts in the order they were asked.
        veltramond::telas::comum::utils::_responder_dialogos(
            [this](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                dialogos_.push_back(p.msg.toStdString());
                return std::string("ok");
            });
        // A 1920 x 1080 display, whatever the offscreen screen says.
        tam_antes_ = {app->sw_, app->sh_};
        app->sw_ = 1920;
        app->sh_ = 1080;
        // The default user is a teacher with an institution. Tests for other users overwrite these
        // two entries before abrir().
        app->sessao()["perfil"] = "professor";
        app->sessao()["vinculo"] = J{{"instituicao", INST}};
        linhas_ = linhas_exemplo();
        pasta_escolhida_ = destino_.string();
    }
    void TearDown() override
    {
        // tela_ is a QPointer, so it is null if the test has already deleted the screen, and
        // deleting null does nothing.
        delete tela_.data();
        // A download dialog is a window of its own, so one left open is looked for among the
        // top-level widgets and removed before the next test. The loop runs over a returned list,
        // which the deletions do not change.
        for (auto* w : QApplication::topLevelWidgets())
            if (qobject_cast<veltramond::telas::historico::_DialogoDownload*>(w)) delete w;
        // The responder captures this fixture, so it is taken out before the fixture goes.
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        app->sw_ = tam_antes_.first;
        app->sh_ = tam_antes_.second;
        DownloadsDeSujeito::TearDown();
    }

    veltramond::telas::historico::TelaHistorico* abrir()
    {
        // The manual clock is in place before the screen is built, so the delayed first load is
        // run by avancar(150) and not by real time. It ends with this function; a test that needs
        // to control later delays makes its own.
        veltramond::telas::comum::utils::RelogioManual relogio;
        tela_ = new veltramond::telas::historico::TelaHistorico(app, nlohmann::ordered_json::object());
        tela_->resize(app->sw_, app->sh_);
        tela_->show();
        EXPECT_TRUE(vt_teste::mostrar(app));
        relogio.avancar(150);
        // With no rows to deliver, dados would stay empty and the wait would run to its limit, so
        // an empty linhas_ ends it at once. The result is not checked here: after a timeout the
        // screen is still returned and the test's own expectations fail.
        vt_app_teste::esperar_ate([this] { return !V::dados(tela_).empty() || linhas_.empty(); },
                                  std::chrono::seconds(5));
        vt_app_teste::esvaziar_fila();
        return tela_;
    }
    // Takes the folder from the same function the program uses, so the tests need not know how a
    // subject's name is turned into a path. The content is stored as given: callers encrypt it
    // first, with the program's key or on purpose with another.
    void por(const std::string& sujeito, const std::string& nome, const std::string& conteudo)
    {
        const auto pasta = veltramond::dados::historico::_pasta_sujeito(INST, sujeito);
        ASSERT_TRUE(pasta);
        backend_.por_objeto("dados-sessao", *pasta + "/" + nome, conteudo);
    }
    // The table as a person sees it: its canvas, a row by a text it shows,
    // and the download glyph drawn on that row.
    QGraphicsView* vista()
    {
        auto* tab = vt_teste::achar<veltramond::telas::comum::utils::CanvasListaBase>(tela_, "tabela_sessoes");
        return tab ? tab->_vista() : nullptr;
    }
    // Compares the whole text of an item, so a cell that was cut to its column is not found by its
    // full value. Returns null when the table or the text is missing, which callers assert on.
    QGraphicsSimpleTextItem* texto_na_tabela(const QString& texto)
    {
        if (!vista()) return nullptr;
        for (auto* item : vista()->scene()->items())
            if (auto* txt = dynamic_cast<QGraphicsSimpleTextItem*>(item); txt && txt->text() == texto) return txt;
        return nullptr;
    }
    void premir_linha(const QString& texto)
    {
        auto* item = texto_na_tabela(texto);
        ASSERT_NE(item, nullptr) << texto.toStdString();
        ASSERT_TRUE(vt_teste::premir_item(vista(), item));
        vt_app_teste::esvaziar_fila();
    }
    void premir_glifo(const QString& texto_da_linha)
    {
        auto* linha = texto_na_tabela(texto_da_linha);
        ASSERT_NE(linha, nullptr) << texto_da_linha.toStdString();
        // The glyph carries no row number, so it is matched by height: its centre must lie within
        // 2 pixels of the centre of the row's text. Rows are 40 high on a 1080 display, so a
        // neighbouring row's glyph, some 40 pixels away, cannot match.
        const double cy = linha->sceneBoundingRect().center().y();
        QGraphicsItem* glifo = nullptr;
        for (auto* item : vista()->scene()->items()) {
            auto* txt = dynamic_cast<QGraphicsSimpleTextItem*>(item);
            if (txt && txt->text() == QStringLiteral("\u2B07") &&
                std::abs(txt->sceneBoundingRect().center().y() - cy) < 2)
                glifo = txt;
        }
        ASSERT_NE(glifo, nullptr) << "no download glyph on the row of " << texto_da_linha.toStdString();
        ASSERT_TRUE(vt_teste::premir_item(vista(), glifo));
        vt_app_teste::esvaziar_fila();
    }
    // A control of the filter bar or the header, pressed.
    void premir(const char* nome)
    {
        ASSERT_TRUE(vt_teste::premir(tela_, nome));
        vt_app_teste::esvaziar_fila();
    }
    // A menu's option picked with the arrow keys, as a person does without
    // opening it; each step is an option the menu passes through.
    void escolher(const char* nome, const QString& texto)
    {
        // Walks from the current option to the wanted one, and each step fires the menu's change
        // handler. If the option is already current no key is sent and nothing fires, so a test
        // that needs a fetch must pick a different one.
        auto* combo = vt_teste::achar<QComboBox>(tela_, nome);
        ASSERT_NE(combo, nullptr) << nome;
        const int alvo = combo->findText(texto);
        ASSERT_GE(alvo, 0) << texto.toStdString();
        combo->setFocus();
        while (combo->currentIndex() != alvo) {
            const int antes = combo->currentIndex();
            ASSERT_TRUE(vt_teste::teclar(combo, antes < alvo ? Qt::Key_Down : Qt::Key_Up));
            // Without this check a menu that ignored the key would keep the loop running for ever.
            ASSERT_NE(combo->currentIndex(), antes) << "the menu did not move";
        }
        vt_app_teste::esvaziar_fila();
    }
    // Text typed into the subject field over what it held, then Return.
    void digitar_sujeito(const QString& texto)
    {
        // Return applies the filter at once, so callers need not wait out the pause that follows
        // plain typing.
        auto* e = vt_teste::achar<QLineEdit>(tela_, "entry_sujeito");
        ASSERT_TRUE(vt_teste::digitar_sobre(e, texto));
        ASSERT_TRUE(vt_teste::teclar(e, Qt::Key_Return));
        vt_app_teste::esvaziar_fila();
    }
    // Looked up again at each use: the answer becomes null once the dialog is destroyed, and a
    // pointer kept across event processing could dangle.
    veltramond::telas::historico::_DialogoDownload* dialogo() { return V::dialogo_aberto(tela_).data(); }
    // A button of the open download dialog, once the dialog is on screen.
    void apertar(const char* nome)
    {
        ASSERT_NE(dialogo(), nullptr);
        // The condition tests dialogo() again because events handled during the wait may close the
        // dialog.
        ASSERT_TRUE(vt_teste::esperar_ate("the download dialog on screen", [this] {
            return dialogo() && dialogo()->windowHandle() && dialogo()->windowHandle()->isExposed();
        }));
        // The object names are translation keys, so a button is found whatever language its
        // caption is in.
        auto* b = dialogo()->findChild<QPushButton*>(QString::fromUtf8(nome));
        ASSERT_NE(b, nullptr) << nome;
        ASSERT_TRUE(vt_teste::premir(b));
        vt_app_teste::esvaziar_fila();
    }
    // The dialog's address field, typed over.
    void digitar_email(const QString& texto)
    {
        ASSERT_NE(dialogo(), nullptr);
        ASSERT_TRUE(vt_teste::digitar_sobre(dialogo()->findChild<QLineEdit*>(QStringLiteral("entry_email")), texto));
    }
    static void capturar(QWidget* w, const char* nome)
    {
        const fs::path pasta = fs::path(veltramond::base::PASTA_APP()) / ".." / "capturas";
        fs::create_directories(pasta);
        // Applies pending layout changes before the picture is taken, as a dialog that has just
        // swapped its contents may not have been laid out yet. The pictures are for people to look
        // at; no test compares them.
        if (w->layout()) w->layout()->activate();
        QApplication::processEvents();
        w->grab().save(QString::fromStdString((pasta / nome).string()));
    }

    // The folder that downloads are saved to, new for each test, so its whole contents can be
    // counted.
    fs::path destino_;
    std::string pasta_escolhida_;
    std::vector<J> linhas_;
    // One entry per fetch: institution, machine identifier, environment, days. Its size is how
    // tests tell a new fetch from a mere re-filter.
    std::vector<std::vector<std::string>> pedidos_;
    std::vector<std::string> titulos_, dialogos_;
    // Turns null when the screen is deleted, which tests do on purpose and TearDown relies on.
    QPointer<veltramond::telas::historico::TelaHistorico> tela_;
    std::pair<int, int> tam_antes_;
};

}  // namespace

TEST_F(TelaHist, CarregaFiltraEDesenha)
{
    abrir();
    ASSERT_EQ(pedidos_.size(), 1u);
    EXPECT_EQ(pedidos_[0], (std::vector<std::string>{INST, "", "", "30"}));  // both environments, no machine id
    EXPECT_EQ(V::dados_filtrados(tela_).size(), 3u);
    EXPECT_EQ(V::lbl_rodape(tela_)->text().toStdString(), "3 sessões encontradas");
    // The three rows give machines 2, 10 and, for the one without a number, 1. Sorted as text,
    // "Máquina 10" comes before "Máquina 2", which is why it is expected at index 2.
    ASSERT_EQ(V::opt_maquina(tela_)->count(), 4);  // the catch-all, then by code point
    EXPECT_EQ(V::opt_maquina(tela_)->itemText(1).toStdString(), "Máquina 1");
    EXPECT_EQ(V::opt_maquina(tela_)->itemText(2).toStdString(), "Máquina 10");
    // 1080 high: header 36, rows 40.
    EXPECT_EQ(V::desenhar_conteudo(V::tabela(tela_), 1800), V::tabela(tela_)->hh() + 3 * V::tabela(tela_)->lh() + 4);
    // Draws the table again by its usual route after the direct call above, so the picture and the
    // presses that follow see the normal layout.
    V::redesenhar(V::tabela(tela_));
    capturar(tela_, "historico_tela.png");

    // A row click highlights it and opens the strip; the glyph only downloads.
    premir_linha(QStringLiteral("Bruno"));
    // Index 1 is Bruno's row. It turns gray25 while selected and must be back to gray11 once Ana's
    // row is pressed, which shows that the old highlight is cleared.
    EXPECT_EQ(V::cor_faixa(V::tabela(tela_), 1), veltramond::base::cores::qcor("gray25"));
    ASSERT_TRUE(V::painel_detalhe(tela_));
    auto* l3 = V::painel_detalhe(tela_)->findChild<QLabel*>(QStringLiteral("linha3"));
    ASSERT_NE(l3, nullptr);
    // Bruno's row has concluido false, which the strip words as interrupted.
    EXPECT_NE(l3->text().indexOf(QStringLiteral("Interrompida")), -1);
    auto* l1 = V::painel_detalhe(tela_)->findChild<QLabel*>(QStringLiteral("linha1"));
    // The date goes through the screen's own formatter, so the expectation does not depend on how
    // a time is shown on the machine running the test.
    EXPECT_EQ(l1->text().toStdString(), "Beta  —  Bruno  —  " + h::_fmt_data("2026-09-02T10:00:00+00:00"));
    premir_linha(QStringLiteral("Ana"));
    EXPECT_EQ(V::cor_faixa(V::tabela(tela_), 1), veltramond::base::cores::qcor("gray11"));
    capturar(tela_, "historico_detalhe.png");

    premir_glifo(QStringLiteral("../fuga"));
    ASSERT_NE(dialogo(), nullptr);
    // Index 0 is Ana, selected just before; the glyph was pressed on index 2.
    EXPECT_EQ(V::sel_idx(V::tabela(tela_)), 0);  // not moved by the glyph
    delete dialogo();

    // Environment filter re-filters without a new fetch and drops the strip.
    escolher("opt_ambiente", QStringLiteral("Aula"));
    // Only Ana's row has the environment "aula".
    EXPECT_EQ(V::dados_filtrados(tela_).size(), 1u);
    EXPECT_FALSE(V::painel_detalhe(tela_));
    EXPECT_EQ(V::lbl_rodape(tela_)->text().toStdString(), "1 sessão encontrada");
    digitar_sujeito(QStringLiteral("zzz"));
    // The count in brackets is what the fetch brought, 3, and not the one row that the environment
    // filter had left.
    EXPECT_EQ(V::lbl_rodape(tela_)->text().toStdString(), "Nenhuma sessão (de 3 no período)");
    EXPECT_EQ(pedidos_.size(), 1u);
    // A period choice fetches again, with its days (each option passed on the way fetches too).
    escolher("opt_periodo", QStringLiteral("1 ano"));
    // At least two and not exactly two, since the number of options passed on the way is the
    // menu's affair.
    ASSERT_GE(pedidos_.size(), 2u);
    EXPECT_EQ(pedidos_.back()[3], "365");
}

TEST_F(TelaHist, PesquisadorSemInstituicao)
{
    // Set before abrir(), which reads them: a researcher with an empty link to an institution.
    app->sessao()["perfil"] = "pesquisador";
    app->sessao()["vinculo"] = J::object();
    abrir();
    ASSERT_EQ(pedidos_.size(), 1u);
    EXPECT_EQ(pedidos_[0][0], "");
    EXPECT_FALSE(pedidos_[0][1].empty());  // this machine's identifier instead
    // For a researcher the environment is fixed to "pesquisa" in the request itself, and the menu
    // to change it is not built, hence the null opt_ambiente below.
    EXPECT_EQ(pedidos_[0][2], "pesquisa");
    EXPECT_EQ(V::opt_ambiente(tela_), nullptr);
    premir_glifo(QStringLiteral("Bruno"));
    premir("btn_lote");
    // Two equal messages, one from the row's glyph and one from the batch button: both are refused
    // before a dialog is created.
    EXPECT_EQ(dialogos_, (std::vector<std::string>(2, veltramond::base::i18n::t("historico.inst_nao_configurada"))));
    EXPECT_EQ(dialogo(), nullptr);
}

TEST_F(TelaHist, UmSujeitoParaPastaEPorEmail)
{
    por("Ana", "Alfa_20260903_111129.csv", cripto::criptografar(CSV));
    por("Ana", "Beta_20260904_090000.csv", cripto::criptografar(CSV));  // another experiment: not this session
    por("Ana", "Alfa_20260910_090000.csv", cripto::criptografar(CSV));  // another week: not this session
    // This file has the right experiment and day, so the search counts it, but it was encrypted
    // with another key and cannot be opened. It makes the number found differ from the number
    // saved.
    por("Ana", "Alfa_20260903_080000.csv", cripto::criptografar_com(std::string(32, '\x09'), CSV));  // foreign key
    abrir();
    premir_linha(QStringLiteral("Ana"));
    premir("btn_baixar_dados");
    ASSERT_NE(dialogo(), nullptr);
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([this] { return V::msg(dialogo())->text().contains(QStringLiteral("encontrados")); },
                                  std::chrono::seconds(10)));
    // Counted from names alone, before anything is downloaded: the two Alfa files of 3 September.
    // The time of day does not separate them, since 08:00:00 and 11:11:29 both match.
    EXPECT_EQ(V::msg(dialogo())->text().toStdString(), "2 arquivos encontrados.");
    // On this display 1920 / 5 = 384 beats the minimum of 340, while 1080 / 6 = 180 falls below
    // 200, so the dialog is 384 x 200 and both sides of the rule are tried.
    EXPECT_EQ(dialogo()->size(), QSize(std::max(340, app->sw_ / 5), std::max(200, app->sh_ / 6)));
    capturar(dialogo(), "historico_dialogo_escolha.png");

    apertar("selecao.destino_local");
    EXPECT_EQ(dialogos_.size(), 1u);
    ASSERT_FALSE(dialogos_.empty());
    // One of the two files found: the other does not decrypt and is left out without stopping the
    // download.
    EXPECT_EQ(dialogos_[0], "1 arquivo salvo em:\n" + destino_.string());
    // The local name is the subject plus the stored name's date and time; the experiment is
    // dropped.
    EXPECT_TRUE(fs::exists(destino_ / "Ana" / "Ana_20260903_111129.csv"));
    EXPECT_FALSE(fs::exists(destino_ / "Ana" / "Ana_20260904_090000.csv"));

    // E-mail: a header-breaking address is refused, a plain one goes out.
    premir_glifo(QStringLiteral("Ana"));
    ASSERT_NE(dialogo(), nullptr);
    // The choice buttons are shown when the search has ended, so their visibility is the sign that
    // the dialog is ready to be used.
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([this] { return V::frame_btns(dialogo())->isVisible(); }, std::chrono::seconds(10)));
    apertar("execucao.enviar_email");
    ASSERT_NE(V::entry(dialogo()), nullptr);
    // What a paste brings: the line break comes in with the text.
    V::entry(dialogo())->setText(QStringLiteral("  a@b.com\r\nBcc: x@y.com "));
    apertar("comum.confirmar");
    EXPECT_EQ(dialogos_.back(), veltramond::base::i18n::t("execucao.email_invalido"));
    // A refused address is not remembered either; only the accepted one is, and without the spaces
    // typed around it.
    EXPECT_EQ(h::_ler_email_prof(INST), "");
    digitar_email(QStringLiteral("  prof@uni.br "));
    capturar(dialogo(), "historico_dialogo_email.png");
    ASSERT_TRUE(vt_teste::teclar(V::entry(dialogo()), Qt::Key_Return));  // Return confirms as the button does
    vt_app_teste::esvaziar_fila();
    EXPECT_EQ(h::_ler_email_prof(INST), "prof@uni.br");
    ASSERT_NE(V::status(dialogo()), nullptr);
    EXPECT_EQ(V::status(dialogo())->text().toStdString(),
              veltramond::base::i18n::t("historico.email_enviado_para", {{"dest", "prof@uni.br"}}));
    EXPECT_TRUE(dialogo()->fechavel);
    const auto msgs = relay_.recebidas();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(msgs[0].valida());
    // Again one file, the one that decrypts. Its content arrives as the plain CSV, so decryption
    // happens before the mail is built.
    ASSERT_EQ(msgs[0].anexos.size(), 1u);
    EXPECT_EQ(msgs[0].anexos[0].conteudo, CSV);
    capturar(dialogo(), "historico_dialogo_resultado.png");
    // Nothing left in the temporary area.
    EXPECT_TRUE(fs::is_empty(tmp_));
    apertar("comum.fechar");
    // Closing may hide the dialog first and destroy it later, so either state counts as closed.
    EXPECT_TRUE(vt_app_teste::esperar_ate([this] { return dialogo() == nullptr || !dialogo()->isVisible(); },
                                          std::chrono::seconds(10)));

    // The next form starts with the remembered address and its note.
    premir_glifo(QStringLiteral("Ana"));
    ASSERT_NE(dialogo(), nullptr);
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([this] { return V::frame_btns(dialogo())->isVisible(); }, std::chrono::seconds(10)));
    apertar("execucao.enviar_email");
    // The address comes from what the earlier confirmation stored for the institution, since this
    // is a new dialog.
    EXPECT_EQ(V::entry(dialogo())->text().toStdString(), "prof@uni.br");
    EXPECT_NE(dialogo()->findChild<QLabel*>(QStringLiteral("nota_lembrado")), nullptr);
}

// The way back: the header's arrow and Escape both return to the experiments.
TEST_F(TelaHist, VoltarPelaSetaOuPeloEscape)
{
    for (const bool pela_seta : {true, false}) {
        SCOPED_TRACE(pela_seta ? "arrow" : "Escape");
        // The second pass needs a fresh screen and an empty navigation record, or the first pass's
        // entry would be counted too. On the first pass there is no screen yet and the delete does
        // nothing.
        delete tela_.data();
        app->navegacoes.clear();
        abrir();
        if (pela_seta)
            premir("btn_voltar");
        else
            app->pressionar_escape();
        ASSERT_EQ(app->navegacoes.size(), 1u);
        EXPECT_EQ(app->navegacoes[0].first, "experimentos");
    }
}

// Each way out of the download dialog's choices closes it and sends nothing.
TEST_F(TelaHist, DialogoDeDownloadCanceladoNaoEnviaNada)
{
    por("Ana", "Alfa_20260903_111129.csv", cripto::criptografar(CSV));
    abrir();
    // The two choices that lead to the address form. A valid address is typed before cancelling,
    // so what prevents the mail is the cancel and not a missing address.
    for (const char* escolha : {"execucao.enviar_email", "historico.salvar_enviar"}) {
        SCOPED_TRACE(escolha);
        premir_glifo(QStringLiteral("Ana"));
        ASSERT_NE(dialogo(), nullptr);
        ASSERT_TRUE(vt_app_teste::esperar_ate([this] { return V::frame_btns(dialogo())->isVisible(); },
                                              std::chrono::seconds(10)));
        apertar(escolha);
        ASSERT_NE(V::entry(dialogo()), nullptr) << "the address form did not open";
        digitar_email(QStringLiteral("prof@uni.br"));
        apertar("comum.cancelar");
        EXPECT_TRUE(vt_app_teste::esperar_ate([this] { return dialogo() == nullptr || !dialogo()->isVisible(); },
                                              std::chrono::seconds(10)));
    }
    EXPECT_TRUE(relay_.recebidas().empty());
    // Typing is not enough to remember an address; it is stored on confirmation.
    EXPECT_EQ(h::_ler_email_prof(INST), "");
}

TEST_F(TelaHist, SujeitoSemArquivos)
{
    // A row with a date and nothing else. It has no subject to press on, so the test finds it by
    // its formatted date.
    linhas_ = {J{{"iniciado_em", "2026-09-03T14:11:29+00:00"}}};
    abrir();
    premir_glifo(QString::fromStdString(h::_fmt_data("2026-09-03T14:11:29+00:00")));
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([this] { return V::frame_btns(dialogo())->isVisible(); }, std::chrono::seconds(10)));
    EXPECT_EQ(V::msg(dialogo())->text(), veltramond::base::i18n::tq("historico.csv_nao_encontrado"));
    EXPECT_EQ(dialogo()->windowTitle().toStdString(), "Dados de —");
    // Without a subject there is no folder to list, so the search ends with no request to storage.
    // The dialog's title shows a dash in place of the name.
    EXPECT_EQ(backend_.contar("/storage/v1/object/list/dados-sessao"), 0u);
    apertar("comum.fechar");
    EXPECT_TRUE(vt_app_teste::esperar_ate([this] { return dialogo() == nullptr || !dialogo()->isVisible(); },
                                          std::chrono::seconds(10)));
}

TEST_F(TelaHist, LoteZipComCopiaLocalSemSairDaPasta)
{
    por("Ana", "Alfa_20260903_111129.csv", cripto::criptografar(CSV));
    por("Bruno", "Beta_20260902_070000.csv", cripto::criptografar(CSV));
    por("../fuga", "Alfa_20260901_070000.csv", cripto::criptografar(CSV));
    // An object whose own name is "..", which joined to a folder would point at its parent.
    por("../fuga", "..", cripto::criptografar(CSV));
    abrir();
    premir("btn_lote");
    ASSERT_NE(dialogo(), nullptr);
    // One entry per subject, sorted by code point: "." comes before "A", and "A" before "B".
    EXPECT_EQ(dialogo()->lote.sujeitos, (std::vector<std::string>{"../fuga", "Ana", "Bruno"}));
    EXPECT_EQ(V::msg(dialogo())->text().toStdString(),
              veltramond::base::i18n::t(
                  "historico.filtro_resumo",
                  {{"sessoes", veltramond::base::i18n::t("historico.sessao_filtrada_plural", {{"n", 3}})},
                   {"sujeitos", veltramond::base::i18n::t("historico.sujeito_n_plural", {{"n", 3}})}}));
    capturar(dialogo(), "historico_lote.png");
    apertar("historico.salvar_enviar_zip");
    // Worked out: 1080 / 5 = 216 is raised to 220, plus 70 for the address form makes 290, which
    // beats 1080 / 4 = 270.
    EXPECT_EQ(dialogo()->size().height(), std::max(std::max(220, app->sh_ / 5) + 70, app->sh_ / 4));
    digitar_email(QStringLiteral("prof@uni.br"));
    // Cancelling the folder keeps the form and the address.
    pasta_escolhida_.clear();
    apertar("comum.confirmar");
    EXPECT_NE(V::entry(dialogo()), nullptr);
    // The address is stored before the folder is asked for, so it survives the cancel and the
    // second confirmation needs no retyping.
    EXPECT_EQ(h::_ler_email_prof(INST), "prof@uni.br");
    pasta_escolhida_ = destino_.string();
    apertar("comum.confirmar");
    ASSERT_NE(V::status(dialogo()), nullptr);
    EXPECT_EQ(V::status(dialogo())->text().toStdString(),
              veltramond::base::i18n::t("historico.zip_enviado_para", {{"dest", "prof@uni.br"}}));
    const auto msgs = relay_.recebidas();
    ASSERT_EQ(msgs.size(), 1u);
    // One archive holds the files of the three subjects, so there is a single attachment.
    ASSERT_EQ(msgs[0].anexos.size(), 1u);
    EXPECT_EQ(msgs[0].anexos[0].tipo, "application/zip");
    // Every local copy stays inside the chosen folder.
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(destino_)) {
        if (!e.is_regular_file()) continue;
        ++n;
        // The depth must be exactly folder, subject, file. A subject name that still held a
        // separator would add or remove a level and fail here.
        EXPECT_EQ(e.path().parent_path().parent_path(), destino_) << e.path();
    }
    EXPECT_EQ(n, 3u);  // the object stored as ".." is not written anywhere
    EXPECT_TRUE(fs::exists(destino_ / "Ana" / "Ana_20260903_111129.csv"));
    // Where "../fuga" would have landed had it been joined to the chosen folder as it is.
    EXPECT_FALSE(fs::exists(destino_.parent_path() / "fuga"));
    EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(TelaHist, LoteParaPastaSemArquivos)
{
    abrir();
    premir("btn_lote");
    apertar("selecao.destino_local");
    // With nothing in storage the person gets one message saying so, and no message of files
    // saved. The folder is still asked for first, once, with the batch's own title.
    EXPECT_EQ(dialogos_, (std::vector<std::string>{veltramond::base::i18n::t("historico.nenhum_arquivo_baixado")}));
    EXPECT_EQ(titulos_, (std::vector<std::string>{veltramond::base::i18n::t("historico.salvar_lote_em")}));
}

// Where a download went is told on the window even when the screen was left
// before the download ended.
TEST_F(TelaHist, LoteParaPastaTerminadoDepoisDeSairDaTelaAvisaNaJanela)
{
    abrir();
    std::function<void()> baixar;
    // Replaced after abrir(), so the first load has already run inline and the only job caught
    // here is the download.
    veltramond::telas::historico::TelaHistorico::executar_fn = [&](std::function<void()> f) { baixar = std::move(f); };
    premir("btn_lote");
    apertar("selecao.destino_local");
    ASSERT_TRUE(baixar);
    // The job now runs with its screen gone, so it must not reach for it. The outcome has to be
    // shown through something that outlives the screen.
    delete tela_.data();
    baixar();
    vt_app_teste::esvaziar_fila();
    EXPECT_EQ(dialogos_, (std::vector<std::string>{veltramond::base::i18n::t("historico.nenhum_arquivo_baixado")}));
}

TEST_F(TelaHist, ExportaALista)
{
    // A subject that a spreadsheet would read as a formula. The export must put an apostrophe
    // before it, which is what the search for ",'=1+1," checks, commas included.
    linhas_.push_back(J{{"sujeito", "=1+1"}, {"ambiente", "aula"}});
    abrir();
    const fs::path alvo = destino_ / "lista.csv";
    veltramond::telas::historico::TelaHistorico::salvar_arquivo_fn = [&](QWidget*, const std::string&) {
        return alvo.string();
    };
    premir("btn_exportar");
    ASSERT_EQ(dialogos_.size(), 1u);
    EXPECT_EQ(dialogos_[0], "Exportado:\n" + alvo.string());
    // The file is compared with the text built from the filtered rows, so the export follows what
    // the table shows and not the whole fetch.
    EXPECT_EQ(vt_app_teste::ler_arquivo(alvo), h::texto_exportacao(V::dados_filtrados(tela_)));
    EXPECT_NE(vt_app_teste::ler_arquivo(alvo).find(",'=1+1,"), std::string::npos);
    // An empty path is a cancelled save: no file and no further message.
    veltramond::telas::historico::TelaHistorico::salvar_arquivo_fn = [](QWidget*, const std::string&) {
        return std::string();
    };
    premir("btn_exportar");
    EXPECT_EQ(dialogos_.size(), 1u);  // cancelled: nothing
    // The rows already loaded are not touched by this; the period change that follows makes the
    // fetch that brings the empty list.
    linhas_.clear();
    escolher("opt_periodo", QStringLiteral("90 dias"));
    premir("btn_exportar");
    EXPECT_EQ(dialogos_.back(), veltramond::base::i18n::t("historico.nenhum_dado_exportar"));
}

TEST_F(TelaHist, SujeitoDigitadoFiltraDepoisDaPausa)
{
    abrir();
    // Made after abrir(), whose own clock has ended, and before the typing, so the pause started
    // by the keys is counted on it.
    veltramond::telas::comum::utils::RelogioManual relogio;
    auto* campo = vt_teste::achar<QLineEdit>(tela_, "entry_sujeito");
    ASSERT_NE(campo, nullptr);
    campo->setFocus();
    // Spaces and capitals are there on purpose: " BRU " has to match Bruno after trimming and
    // without regard to case.
    ASSERT_TRUE(vt_teste::digitar_em(campo, QStringLiteral(" BRU ")));
    // The pause is 250 ms: after 249 the three rows are still shown, and one more millisecond
    // applies the filter.
    relogio.avancar(249);
    EXPECT_EQ(V::dados_filtrados(tela_).size(), 3u);
    EXPECT_EQ(V::lbl_rodape(tela_)->text().toStdString(), "3 sessões encontradas");
    relogio.avancar(1);
    EXPECT_EQ(V::dados_filtrados(tela_).size(), 1u);
    EXPECT_EQ(V::lbl_rodape(tela_)->text().toStdString(), "1 sessão encontrada");
    // Return filters at once.
    ASSERT_TRUE(vt_teste::digitar_sobre(campo, QStringLiteral("an")));
    // The clock is not advanced here, so the result comes from Return itself. "an" is found in Ana
    // and in neither of the other two subjects.
    ASSERT_TRUE(vt_teste::teclar(campo, Qt::Key_Return));
    EXPECT_EQ(V::dados_filtrados(tela_).size(), 1u);
    EXPECT_EQ(V::lbl_rodape(tela_)->text().toStdString(), "1 sessão encontrada");
}

TEST_F(TelaHist, DialogoNativoPassaAFalhaAdiante)
{
    abrir();
    // An exception raised inside the native dialog must reach the caller unchanged. The return
    // type is written out because a body that only throws would be deduced as void.
    EXPECT_THROW(V::dialogo(tela_, [&]() -> std::string { throw std::runtime_error("falhou"); }), std::runtime_error);
}

// E-mail outcomes of one subject's files: the relay refusing, nothing to
// download, a name that would break the mail's headers, a local copy that
// cannot be made.
TEST_F(TelaHist, DesfechosDoEmailIndividual)
{
    por("Ana", "Alfa_20260903_111129.csv", cripto::criptografar(CSV));
    por("Ana\r\nBcc: x@y.com", "Alfa_20260903_111129.csv", cripto::criptografar(CSV));
    // An ordinary file given as the local folder: no folder can be made beneath it, so the copy
    // fails on any system.
    const fs::path arquivo = destino_ / "um_arquivo";
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the cases use it.
        std::ofstream(arquivo) << "x";
    }
    // ok is the outcome of the mail alone. A local copy that fails leaves it true and adds a
    // warning to the text, as the last case shows.
    struct Caso {
        const char* sujeito;
        int status_relay;
        std::optional<std::string> pasta_local;
        bool ok;
        std::string texto;
    };
    // In the third case the relay would answer 200 and a matching file is stored, so the failure
    // comes from the line break in the subject's name. In the second, Bia has nothing in storage.
    const std::vector<Caso> casos = {
        {"Ana", 500, std::nullopt, false, veltramond::base::i18n::t("historico.falha_enviar_email")},
        {"Bia", 200, std::nullopt, false, veltramond::base::i18n::t("historico.nenhum_arquivo_baixado_servidor")},
        {"Ana\r\nBcc: x@y.com", 200, std::nullopt, false, veltramond::base::i18n::t("historico.falha_enviar_email")},
        {"Ana", 200, arquivo.string(), true,
         veltramond::base::i18n::t("historico.email_enviado_para", {{"dest", "p@u.br"}}) + h::_aviso_copia_local(1)},
    };
    for (const auto& c : casos) {
        relay_.responder(c.status_relay, c.status_relay == 200 ? R"({"ok": true})" : R"({"erro": "x"})");
        // The items come from the program's own search and not from a fixed list, so each case
        // goes the way a real download does. The time is written with Z here, where the sample
        // rows use +00:00.
        const auto itens = h::_encontrar_csvs_sessao(
            J{{"sujeito", c.sujeito}, {"experimento_nome", "Alfa"}, {"iniciado_em", "2026-09-03T14:11:29Z"}}, INST);
        const auto r = h::executar_dl_email(INST, c.sujeito, "Alfa", itens, "p@u.br", c.pasta_local, "professor");
        EXPECT_EQ(r.ok, c.ok) << c.sujeito;
        EXPECT_EQ(r.msg, c.texto) << c.sujeito;
    }
    for (const auto& m : relay_.recebidas()) {
        EXPECT_TRUE(m.valida());
        // Checked over the mail of all the cases together: no header may have come out of the name
        // holding "Bcc:".
        EXPECT_EQ(std::count(m.nomes_cabecalhos.begin(), m.nomes_cabecalhos.end(), "Bcc"), 0);
    }
    EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(TelaHist, TabelaVaziaLimpaETruncada)
{
    // 200 letters cannot fit the column, whatever the font, so the cut is sure to happen.
    linhas_.push_back(J{{"experimento_nome", std::string(200, 'X')}, {"sujeito", "Zeca"}});
    abrir();
    auto* tab = V::tabela(tela_);
    // A long experiment name is cut to its column and ends in "…".
    bool achou = false;
    for (auto* item : tab->_cv()->items()) {
        auto* txt = dynamic_cast<QGraphicsSimpleTextItem*>(item);
        if (!txt || !txt->text().startsWith(QStringLiteral("XXX"))) continue;
        achou = true;
        EXPECT_TRUE(txt->text().endsWith(QStringLiteral("\u2026")));
        // Index 2 is the experiment column; 12 pixels of it are kept free around the text.
        EXPECT_LE(txt->boundingRect().width(), V::col_px(tab)[2] - 12 + 1);  // sub-pixel glyph edges
    }
    EXPECT_TRUE(achou);
    tab->limpar();
    // A cleared table and an empty result are two states: cleared gives a content height of 10,
    // while an empty result gives the header plus 100, which leaves room for the message.
    EXPECT_EQ(V::desenhar_conteudo(tab, 1800), 10);
    tab->repopular({});
    EXPECT_EQ(V::desenhar_conteudo(tab, 1800), tab->hh() + 100);
    // An empty list refuses the batch.
    digitar_sujeito(QStringLiteral("ninguem"));
    premir("btn_lote");
    ASSERT_FALSE(dialogos_.empty());
    EXPECT_EQ(dialogos_.back(), veltramond::base::i18n::t("historico.nenhuma_sessao_baixar"));
    EXPECT_EQ(dialogo(), nullptr);
}

TEST_F(TelaHist, MinimosNumaTelaDe768)
{
    // Set before abrir(), which sizes the window from these two fields.
    app->sw_ = 1366;
    app->sh_ = 768;
    abrir();
    EXPECT_EQ(tela_->findChild<QFrame*>(QStringLiteral("cab"))->height(), 55);
    EXPECT_EQ(V::opt_exp(tela_)->size(), QSize(170, 30));
    EXPECT_EQ(V::entry_sujeito(tela_)->size(), QSize(130, 30));
    EXPECT_EQ(tela_->findChild<QPushButton*>(QStringLiteral("btn_lote"))->size(), QSize(130, 30));
    // The widths follow the proportions 2, 2, 4, 2, 1, 1, 2, cut to whole pixels: that is why 183
    // is one more than twice 91, and 367 one more than twice 183.
    EXPECT_EQ(V::col_px(V::tabela(tela_)), (std::vector<int>{183, 183, 367, 183, 91, 91, 183}));
    premir_linha(QStringLiteral("Ana"));
    ASSERT_TRUE(V::painel_detalhe(tela_));
    capturar(tela_, "historico_768.png");
}

TEST_F(TelaHist, DialogoFechadoDuranteABusca)
{
    por("Ana", "Alfa_20260903_111129.csv", cripto::criptografar(CSV));
    abrir();
    std::function<void()> busca;
    // Replaced after abrir() so that it catches the dialog's search and not the first load.
    veltramond::telas::historico::TelaHistorico::executar_fn = [&](std::function<void()> f) { busca = std::move(f); };
    premir_glifo(QStringLiteral("Ana"));
    ASSERT_TRUE(busca);
    ASSERT_TRUE(vt_teste::esperar_ate("the dialog on screen", [this] { return dialogo()->isVisible(); }));
    dialogo()->close();  // the window's own close, as the title bar sends it
    vt_app_teste::esperar_ate([this] { return dialogo() == nullptr; }, std::chrono::seconds(5));
    EXPECT_EQ(dialogo(), nullptr);
    // The job still holds what it needs to deliver a result, but the dialog has been destroyed. It
    // must notice that and end without a message.
    busca();  // the answer arrives for a dialog that is gone
    vt_app_teste::esvaziar_fila();
    EXPECT_TRUE(dialogos_.empty());
}

// A fetch that fails shows why in the footer, and the previous period's rows
// do not come back under the new one (redrawn, exported or batched).
TEST_F(TelaHist, FalhaAoCarregarMostraOErroESemLinhasAntigas)
{
    abrir();
    premir_linha(QStringLiteral("Ana"));
    ASSERT_TRUE(V::painel_detalhe(tela_));
    ASSERT_EQ(V::dados_filtrados(tela_).size(), 3u);
    namespace i18n = veltramond::base::i18n;
    namespace http = veltramond::rede::http;
    // The request's own failure says what happened in its sentence; any other
    // failure is told by its kind, never in the words it was raised with.
    struct Caso {
        std::function<void()> lancar;
        const char* bruto;
        std::function<std::string()> erro;
    };
    const Caso casos[] = {
        {[] { throw veltramond::dados::historico::ErroReq(false, 0, http::mensagem_falha(http::Falha::sem_conexao)); },
         nullptr, [] { return http::mensagem_falha(http::Falha::sem_conexao); }},
        {[] { throw std::runtime_error("Could not resolve host: sem rede"); }, "Could not resolve host",
         [] { return i18n::t("comum.erro_inesperado"); }},
        {[] { throw std::filesystem::filesystem_error("write", std::error_code(ENOSPC, std::system_category())); },
         "No space left", [] { return i18n::t("comum.erro_sem_espaco"); }},
    };
    int vez = 0;
    for (const char* idioma : {"pt", "en", "es"}) {
        i18n::carregar(idioma);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(idioma) + " " + c.erro());
            // Takes its own copy of lancar, so the hook does not refer to the loop's variable. The
            // return type is spelled out to match the hook, although the call throws before the
            // return.
            veltramond::telas::historico::TelaHistorico::listar_fn =
                [lancar = c.lancar](const std::string&, const std::string&, const std::string&, int) -> std::vector<J> {
                lancar();
                return {};
            };
            // Each pass another period, picked in its menu (named in the language loaded first).
            i18n::carregar("pt");
            // vez counts on through the nine passes: odd ones pick "1 ano", even ones "90 dias".
            // The change matters, since choosing the option already shown would fetch nothing.
            const QString periodo = ++vez % 2 ? QStringLiteral("1 ano") : QStringLiteral("90 dias");
            // Back to the language under test before the fetch, so the footer is put together in
            // it.
            i18n::carregar(idioma);
            escolher("opt_periodo", periodo);
            const QString rodape = V::lbl_rodape(tela_)->text();
            EXPECT_EQ(rodape, i18n::tq("historico.erro_ao_carregar", {{"erro", c.erro()}}));
            if (c.bruto) {
                EXPECT_FALSE(rodape.contains(QString::fromUtf8(c.bruto)));
            }
        }
    }
    // The checks below compare Portuguese texts, and the language setting is global.
    i18n::carregar("pt");
    EXPECT_TRUE(V::dados(tela_).empty());
    EXPECT_TRUE(V::dados_filtrados(tela_).empty());
    EXPECT_FALSE(V::painel_detalhe(tela_));
    EXPECT_FALSE(V::linhas(V::tabela(tela_)));
    // Filtering again must work on the emptied rows; had the old ones been kept aside, Ana's would
    // come back here.
    escolher("opt_ambiente", QStringLiteral("Aula"));
    EXPECT_TRUE(V::dados_filtrados(tela_).empty());
    premir("btn_exportar");
    premir("btn_lote");
    EXPECT_EQ(dialogos_, (std::vector<std::string>{veltramond::base::i18n::t("historico.nenhum_dado_exportar"),
                                                   veltramond::base::i18n::t("historico.nenhuma_sessao_baixar")}));
}

// A machine or experiment chosen in a menu that a new answer no longer holds
// goes back to the catch-all, so the new rows are not hidden by a choice the
// user can no longer see; a choice that is still there stays.
TEST_F(TelaHist, EscolhaQueSumiuDaNovaRespostaVoltaATodas)
{
    abrir();
    const std::string todas = veltramond::base::i18n::t("historico.filtro_todas"),
                      todos = veltramond::base::i18n::t("historico.filtro_todos");
    // Machine 10 and Beta both belong to Bruno's row, so the two choices together leave one row.
    escolher("opt_maquina", QStringLiteral("Máquina 10"));
    escolher("opt_exp", QStringLiteral("Beta"));
    ASSERT_EQ(V::dados_filtrados(tela_).size(), 1u);

    // The new period has no machine 10 and no Beta.
    linhas_ = {linhas_exemplo()[0], linhas_exemplo()[2]};
    escolher("opt_periodo", QStringLiteral("90 dias"));
    // The filter's variable and the menu's visible text are checked apart, because one could be
    // reset and the other left behind.
    EXPECT_EQ(V::var_maquina(tela_)->get(), todas);
    EXPECT_EQ(V::opt_maquina(tela_)->currentText().toStdString(), todas);
    EXPECT_EQ(V::var_exp(tela_)->get(), todos);
    EXPECT_EQ(V::opt_exp(tela_)->currentText().toStdString(), todos);
    EXPECT_EQ(V::dados_filtrados(tela_).size(), 2u);

    escolher("opt_maquina", QStringLiteral("Máquina 2"));
    escolher("opt_periodo", QStringLiteral("30 dias"));
    EXPECT_EQ(V::var_maquina(tela_)->get(), "Máquina 2");
    EXPECT_EQ(V::opt_maquina(tela_)->currentText().toStdString(), "Máquina 2");
    // The same two rows come back, and machine 2 is still among them, so the choice holds and
    // leaves Ana's row.
    EXPECT_EQ(V::dados_filtrados(tela_).size(), 1u);
}

// The batch takes, per subject, only the files of the experiments of the
// rows it was made from: a researcher's batch leaves a subject's class
// sessions in storage.
TEST_F(TelaHist, LoteDoPesquisadorSoLevaOsExperimentosQueEleVe)
{
    // The institution from SetUp stays, so downloads are allowed; only the profile changes.
    app->sessao()["perfil"] = "pesquisador";
    linhas_ = {J{{"iniciado_em", "2026-09-02T10:00:00+00:00"},
                 {"ambiente", "pesquisa"},
                 {"experimento_nome", "Beta"},
                 {"sujeito", "Ana"}}};
    por("Ana", "Beta_20260902_070000.csv", cripto::criptografar(CSV));
    // Same subject and same day as the Beta file, so the experiment is the only thing that can
    // keep it out.
    por("Ana", "Aula1_20260902_080000.csv", cripto::criptografar(CSV));  // a class session
    abrir();
    premir("btn_lote");
    apertar("selecao.destino_local");
    EXPECT_EQ(dialogos_, (std::vector<std::string>{"1 arquivo salvo em:\n" + destino_.string()}));
    EXPECT_TRUE(fs::exists(destino_ / "Ana" / "Ana_20260902_070000.csv"));
    EXPECT_FALSE(fs::exists(destino_ / "Ana" / "Ana_20260902_080000.csv"));
}

// Two stored files that map to one local name (two subjects whose names
// give one folder; one experiment stored under two slugs) are both kept.
TEST_F(TelaHist, DoisArquivosComOMesmoNomeLocalNaoSeSobrepoem)
{
    // Different content under the same local name, so an overwritten or swapped file shows up in
    // the comparison.
    const std::string outro = "X" + CSV;
    linhas_ = {J{{"iniciado_em", "2026-09-03T14:11:29+00:00"},
                 {"ambiente", "pesquisa"},
                 {"experimento_nome", "Alfa"},
                 {"sujeito", "a/b"}},
               J{{"iniciado_em", "2026-09-03T14:11:29+00:00"},
                 {"ambiente", "pesquisa"},
                 {"experimento_nome", "Alfa"},
                 {"sujeito", "a_b"}}};
    por("a/b", "Alfa_20260903_111129.csv", cripto::criptografar(CSV));
    por("a_b", "Alfa_20260903_111129.csv", cripto::criptografar(outro));
    abrir();
    premir("btn_lote");
    apertar("selecao.destino_local");
    ASSERT_EQ(dialogos_, (std::vector<std::string>{"2 arquivos salvos em:\n" + destino_.string()}));
    // "a/b" becomes the folder "a_b", which the other subject has already by name. Subjects go in
    // sorted order and "/" comes before "_", so the file of "a/b" takes the plain name and the
    // second gets " (2)".
    EXPECT_EQ(vt_app_teste::ler_arquivo(destino_ / "a_b" / "a_b_20260903_111129.csv"), CSV);
    EXPECT_EQ(vt_app_teste::ler_arquivo(destino_ / "a_b" / "a_b_20260903_111129 (2).csv"), outro);

    // One subject: the same session stored under the name's slug and the display name's.
    por("Ana", "Alfa_20260903_111129.csv", cripto::criptografar(CSV));
    por("Ana", "Alfa_Nova_20260903_111129.csv", cripto::criptografar(outro));
    // Both names end in the same date and time, and the local name keeps just that and the
    // subject, so each gives Ana_20260903_111129.csv. The list is passed in directly, with no
    // search.
    const std::vector<J> itens = {J{{"name", "Alfa_20260903_111129.csv"}},
                                  J{{"name", "Alfa_Nova_20260903_111129.csv"}}};
    const fs::path pasta = vt_teste::nova_pasta("um_sujeito");
    EXPECT_EQ(h::executar_dl_local(INST, "Ana", itens, pasta.string()).size(), 2u);
    EXPECT_EQ(vt_app_teste::ler_arquivo(pasta / "Ana" / "Ana_20260903_111129.csv"), CSV);
    EXPECT_EQ(vt_app_teste::ler_arquivo(pasta / "Ana" / "Ana_20260903_111129 (2).csv"), outro);
    const auto r = h::executar_dl_email(INST, "Ana", "Alfa", itens, "p@u.br", std::nullopt, "professor");
    EXPECT_TRUE(r.ok) << r.msg;
    const auto msgs = relay_.recebidas();
    ASSERT_EQ(msgs.size(), 1u);
    ASSERT_EQ(msgs[0].anexos.size(), 2u);
    // Two attachments with equal content would mean that one temporary file had replaced the other
    // before the mail was built.
    EXPECT_NE(msgs[0].anexos[0].conteudo, msgs[0].anexos[1].conteudo);
}

// An empty list says why it is empty: on a machine without an institution
// the list holds only this computer's sessions sent to the cloud, and says
// so, and whether sending is off; in an institution, when its sending is off.
TEST_F(TelaHist, ListaVaziaDizPorque)
{
    // chave is the message expected for that pair of institution and sending state. The four cases
    // cover the combinations.
    struct Caso {
        J vinculo;
        bool envio;
        const char* chave;
    };
    // The hook is static and the lambda set in the loop refers to a loop variable, so the original
    // is put back at the end.
    const auto antes = veltramond::telas::historico::TelaHistorico::envio_ativo_fn;
    for (const Caso& c : {Caso{J::object(), false, "historico.vazio_envio_desligado"},
                          Caso{J::object(), true, "historico.vazio_sem_instituicao"},
                          Caso{J{{"instituicao", INST}}, false, "historico.vazio_envio_desligado_instituicao"},
                          Caso{J{{"instituicao", INST}}, true, "historico.nenhuma_sessao"}}) {
        app->sessao()["vinculo"] = c.vinculo;
        veltramond::telas::historico::TelaHistorico::envio_ativo_fn = [&c] { return c.envio; };
        linhas_.clear();
        // The session and the sending state are set first and the screen is built anew for each
        // case, so the message belongs to that case.
        delete tela_.data();
        abrir();
        bool achou = false;
        for (auto* item : V::tabela(tela_)->_cv()->items())
            if (auto* txt = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                achou = achou || txt->text() == veltramond::base::i18n::tq(c.chave);
        // The message is drawn in the table as a scene item, so it is looked for among the items
        // and not in the footer.
        EXPECT_TRUE(achou) << c.chave;
    }
    veltramond::telas::historico::TelaHistorico::envio_ativo_fn = antes;
}
