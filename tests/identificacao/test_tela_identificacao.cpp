// The identification screen offscreen, with a stand-in main window, a hand-driven
// clock and an injected history worker.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

#include "suporte/pasta_temporaria.h"
#include "dados/nomes_participante.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/sobrepostos.h"
#include "telas/identificacao/tela_identificacao.h"
#include "identificacao/vista_identificacao.h"
#include "telas/comum/utils.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"

namespace estilo = veltramond::telas::comum::estilo;

namespace {
using namespace veltramond::telas::identificacao;
using Json = nlohmann::ordered_json;
using VI = veltramond::telas::identificacao::TelaIdentificacaoTeste;
namespace nomes = veltramond::dados::nomes_participante;

// The stand-in window starting from this screen's session; navigations are
// also kept by name only.
class AppFalso : public vt_teste::AppTelasFalso {
public:
    // The session has no "historico_sujeito" key at the start, so a test can tell "no hand-over
    // happened" (key absent) from "the history came back as null".
    AppFalso() { _sessao = Json{{"perfil", "aluno"}, {"nome_ficticio", ""}, {"vinculo", Json::object()}}; }
    // The base class handles the navigation first, then the name goes on the list. The arguments
    // go only to the base, so destinos answers where and how often, not with what.
    void navegar(const std::string& nome, const Json& kwargs = Json::object()) override
    {
        AppTelasFalso::navegar(nome, kwargs);
        destinos.push_back(nome);
    }
    std::vector<std::string> destinos;
};

// Holds one window, one screen and one clock per test. A test that builds several screens deletes
// each before the next, because criar overwrites the pointer without deleting what it held.
class Identificacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        std::error_code ec;
        // Recent names live in a file that outlasts a test, so it is removed on both sides of each
        // one; a leftover name could raise the near-duplicate question where none is expected. The
        // error_code overload keeps an absent file from throwing.
        std::filesystem::remove(nomes::_nomes_locais_path(), ec);
        app = std::make_shared<AppFalso>();
    }
    void TearDown() override
    {
        // The screen goes while its window, the session and the clock still exist. A test that
        // already deleted it leaves the pointer null, and deleting null does nothing.
        delete tela.data();
        std::error_code ec;
        std::filesystem::remove(nomes::_nomes_locais_path(), ec);
    }
    // Builds and shows the screen on the current app, so a test that wants another window or
    // session must replace app before calling this. Prefill and recent names must also be in place
    // by then.
    TelaIdentificacao* criar(ServicosIdentificacao s = {})
    {
        // Without a choice from the test the history is off and no worker is needed. A test that
        // sets ativo_local keeps its own.
        if (!s.ativo_local) s.ativo_local = [] { return false; };
        tela = new TelaIdentificacao(app.get(), std::move(s));
        tela->resize(1920, 1080);
        tela->show();
        EXPECT_TRUE(vt_teste::mostrar(app.get()));
        // Long enough on screen that a press is a new intent, not the rest of
        // the double click that brought the screen.
        relogio.avancar(intervalo());
        return tela;
    }
    // Read from Qt rather than fixed, so the wait in criar follows the platform's own double click
    // setting.
    static int intervalo() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }
    // Continuar pressed.
    void continuar() { EXPECT_TRUE(vt_teste::premir(tela, "btn_continuar")); }
    // Sends the key to the screen itself; the path through the window is pressionar_escape on the
    // app.
    void escape() { EXPECT_TRUE(vt_teste::teclar(tela, Qt::Key_Escape)); }
    // Types with real key presses and releases, because the screen checks the entry again at key
    // release. setText would change the text without any key event, so tests use it only where
    // that does not matter.
    void digitar(const QString& texto)
    {
        tela->entry_nome->clear();
        QTest::keyClicks(tela->entry_nome, texto);
    }
    std::shared_ptr<AppFalso> app;
    // Turns null by itself when the screen is destroyed, by a test or together with its window, so
    // the deletes in the tests and in TearDown can never hit the same screen twice.
    QPointer<TelaIdentificacao> tela;
    // Time passes for the screen only through avancar, which makes limits exact to the millisecond
    // and lets seconds of waiting run at once.
    veltramond::telas::comum::utils::RelogioManual relogio;
};

TEST_F(Identificacao, ErroSoAparecePorContinuarEDesapareceAoCorrigirOuEsvaziar)
{
    criar();
    digitar(QStringLiteral("nome<invalido>"));
    EXPECT_FALSE(tela->erro_visivel()) << "typing alone checks nothing";

    tela->entry_nome->clear();
    // The error and the rules line are never up together: the message takes the place of the
    // rules.
    continuar();
    ASSERT_TRUE(tela->erro_visivel());
    EXPECT_FALSE(tela->regras_visiveis());
    EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq("identificacao.erro_vazio"));
    EXPECT_EQ(tela->cor_borda_entry(), "#e53935");
    EXPECT_TRUE(btn_continuar(tela)->isEnabled());
    // The red border lasts 2000 ms: still there after 1999, gone one later. Both sides are tested
    // so that a change of the duration in either direction fails.
    relogio.avancar(1999);
    EXPECT_EQ(tela->cor_borda_entry(), "#e53935");
    relogio.avancar(1);
    EXPECT_EQ(tela->cor_borda_entry(), "#595959");
    EXPECT_TRUE(tela->erro_visivel()) << "the message outlives the border flash";

    // 61 disallowed characters: length error; one fewer: character error, at key release.
    digitar(QString(61, QChar(u'#')));
    continuar();
    EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq("identificacao.erro_longo", {{"limite", 60}}));
    // The text goes from 61 to 60 characters, which is within the limit, so 60 itself is allowed
    // and only the character error is left. It also shows that length is judged before characters,
    // as 61 of these break both rules.
    QTest::keyClick(tela->entry_nome, Qt::Key_Backspace);
    EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq("identificacao.erro_chars", {{"limite", 60}}));

    // Emptying the field is a fresh start: no error, rules back in their place.
    tela->entry_nome->selectAll();
    // One key release with an empty entry. Unlike Continuar on an empty entry, this must not bring
    // up the empty-name error.
    QTest::keyClick(tela->entry_nome, Qt::Key_Delete);
    EXPECT_FALSE(tela->erro_visivel());
    ASSERT_TRUE(tela->regras_visiveis());
    // The rules label must come back directly above the widget that follows it. Adding it again at
    // the end of the layout would show it, but in the wrong place, and this comparison would fail.
    EXPECT_EQ(tela->container->layout()->indexOf(VI::lbl_regras(tela)) + 1,
              tela->container->layout()->indexOf(VI::apos_regras(tela)));

    continuar();
    digitar(QStringLiteral("Ana"));
    EXPECT_FALSE(tela->erro_visivel()) << "an acceptable name clears the error at key release";
    EXPECT_TRUE(app->destinos.empty());
}

// Enter shows the message at its press; its release, and any other key that
// leaves the entry as it was, must not take the message away again.
TEST_F(Identificacao, MensagemDoEnterFicaAteAEntradaMudar)
{
    criar();
    struct Caso {
        const char* nome;
        QString texto;
        const char* chave;
    };
    // Blanks alone count as empty, since the name is trimmed before it is judged.
    for (const Caso& c : {Caso{"empty", QString(), "identificacao.erro_vazio"},
                          Caso{"blanks only", QStringLiteral("   "), "identificacao.erro_vazio"},
                          Caso{"too long", QString(61, QChar(u'a')), "identificacao.erro_longo"}}) {
        SCOPED_TRACE(c.nome);
        // Sets the text without a key event, so the first key the screen sees for this case is the
        // Return below.
        tela->entry_nome->setText(c.texto);
        QTest::keyClick(tela->entry_nome, Qt::Key_Return);  // press and release
        ASSERT_TRUE(tela->erro_visivel()) << "the message went at the key's release";
        EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq(c.chave, {{"limite", 60}}));
        // Return repeats the failed attempt, Shift adds nothing, and Left and End move only the
        // cursor. A check that ran at every release, without comparing the text, would be caught
        // here.
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Shift, Qt::Key_Left, Qt::Key_End})
            QTest::keyClick(tela->entry_nome, k);
        EXPECT_TRUE(tela->erro_visivel()) << "a key that changed nothing took the message away";
        // A change is checked again: a good name clears it.
        tela->entry_nome->clear();
        QTest::keyClicks(tela->entry_nome, QStringLiteral("Ana"));
        EXPECT_FALSE(tela->erro_visivel());
    }
}

// The info and hint lines keep all their words: on a small screen, and when a
// long error message widens the card.
TEST_F(Identificacao, DicaEInfoInteirasComOCartaoMaisLargo)
{
    for (const QSize tam : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(tam.width());
        // The window's size fields and its real size are set before criar, so that the screen is
        // built for this size and not resized into it afterwards.
        app->sw_ = tam.width();
        app->sh_ = tam.height();
        app->resize(tam);
        criar();
        tela->resize(tam);
        app->show();
        tela->show();
        // Run once at rest and again with the error up. Pending events are handled first, because
        // heights read before the layout has settled would be stale.
        const auto conferir = [&](const char* quando) {
            QApplication::processEvents();
            for (const QLabel* l : {tela->lbl_info, tela->lbl_dica}) {
                // Wraps the text at the label's real width in a rectangle too tall to limit it, so
                // the result is the height all the words need. A label with less height than that
                // is cutting off lines.
                const QRect preciso = l->fontMetrics().boundingRect(QRect(0, 0, l->width(), 100000),
                                                                    Qt::TextWordWrap | Qt::AlignHCenter, l->text());
                EXPECT_GE(l->height(), preciso.height()) << quando << ": " << l->text().toStdString();
            }
        };
        conferir("at rest");
        digitar(QStringLiteral("nome<invalido>"));
        continuar();
        ASSERT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq("identificacao.erro_chars", {{"limite", 60}}));
        conferir("with the character error");
        // The help text is measured only at the smaller size, where room is tightest.
        if (tam.width() == 1366) {
            tela->toggle_ajuda();
            QApplication::processEvents();
            const QLabel* a = tela->lbl_ajuda;
            EXPECT_GE(
                a->height(),
                a->fontMetrics().boundingRect(QRect(0, 0, a->width(), 100000), Qt::TextWordWrap, a->text()).height());
        }
        delete tela.data();
    }
}

// The card as a person meets it again after a session: with the name they
// used filled in and listed among the recent names. It keeps its size and
// Back its place, in every language and at both screen sizes, and the field's
// label, the rules line, the recent-names heading and an error start at the
// field's left edge.
TEST_F(Identificacao, CartaoIgualAoVoltarERotulosAlinhadosAoCampo)
{
    QFont fonte = QApplication::font();
    fonte.setFamily(QStringLiteral("Inter"));  // the program's own family
    QApplication::setFont(fonte);
    // Three languages, two sizes and four visits give 24 screens. The names file is emptied for
    // each language and size, so every first visit starts without recent names.
    for (const char* idioma : {"pt", "en", "es"})
        for (const QSize tam : {QSize(1366, 768), QSize(1920, 1080)}) {
            SCOPED_TRACE(std::string(idioma) + " " + std::to_string(tam.width()));
            veltramond::base::i18n::carregar(idioma);
            std::error_code ec;
            std::filesystem::remove(nomes::_nomes_locais_path(), ec);
            app = std::make_shared<AppFalso>();
            app->sw_ = tam.width();
            app->sh_ = tam.height();
            app->resize(tam);
            app->show();
            // Gives a widget's rectangle in the screen's coordinates, so widgets with different
            // parents can be compared. It reads tela at each call and so follows the screen of the
            // current visit.
            const auto onde = [&](const QWidget* w) { return QRect(w->mapTo(tela, QPoint(0, 0)), w->size()); };
            QRect cartao, voltar;
            // The first visit has no name and gives the reference positions. The later ones fill
            // in a name and have one, two and then three recent names, so the list grows while the
            // card must not.
            const std::vector<std::string> visitas = {"", "Lua Nova", "Sol", "Mar Azul Profundo"};
            for (std::size_t v = 0; v < visitas.size(); ++v) {
                SCOPED_TRACE("visit " + std::to_string(v + 1));
                if (!visitas[v].empty()) {
                    // Both traces of an earlier session: the entry in the recent names and the
                    // name in the session that prefills the field. They have to exist before criar
                    // builds the screen.
                    nomes::_registrar_nome_local(visitas[v], "aula");
                    app->sessao()["nome_ficticio"] = visitas[v];
                }
                criar();
                tela->resize(tam);
                tela->show();
                QApplication::processEvents();
                if (v == 0) {
                    cartao = onde(tela->findChild<QFrame*>(QStringLiteral("card")));
                    voltar = onde(tela->btn_voltar);
                } else {
                    EXPECT_EQ(onde(tela->findChild<QFrame*>(QStringLiteral("card"))), cartao) << "the card changed";
                    EXPECT_EQ(onde(tela->btn_voltar), voltar) << "Back moved";
                }
                const int campo = onde(tela->findChild<QFrame*>(QStringLiteral("entry_frame"))).left();
                // The label is reached through the layout it shares with the help button, where it
                // is the first item. Putting something before it in that row would make this
                // measure the wrong widget.
                const QWidget* rotulo_nome = tela->btn_ajuda->parentWidget()->layout()->itemAt(0)->widget();
                // A label's text starts after its left margin, so the margin is added. Comparing
                // only the widget's edge would accept text that is visibly indented.
                const auto inicio_do_texto = [&](const QLabel* l) {
                    return onde(l).left() + l->contentsMargins().left();
                };
                EXPECT_EQ(onde(rotulo_nome).left(), campo) << "the field's label is out of line";
                EXPECT_EQ(inicio_do_texto(VI::lbl_regras(tela)), campo) << "the rules line is out of line";
                // The heading is found by its translated text. On the first visit there are no
                // names to head, so finding none is accepted.
                for (const QLabel* l : tela->findChildren<QLabel*>()) {
                    if (l->text() == veltramond::base::i18n::tq("identificacao.nomes_usados") && l->isVisible()) {
                        EXPECT_EQ(inicio_do_texto(l), campo) << "the recent-names heading is out of line";
                    }
                }
                // The length error is raised after the other positions were read, so that those
                // describe the card at rest.
                tela->entry_nome->setText(QString(61, QChar(u'#')));
                continuar();
                QApplication::processEvents();
                EXPECT_EQ(inicio_do_texto(tela->lbl_erro), campo) << "the error is out of line";
                // Only the width is compared with the error up, not the whole rectangle as above.
                EXPECT_EQ(onde(tela->findChild<QFrame*>(QStringLiteral("card"))).width(), cartao.width())
                    << "a long error widened the card";
                EXPECT_EQ(onde(rotulo_nome).left(), campo);
                delete tela.data();
            }
        }
    // The loop ends with Spanish loaded.
    veltramond::base::i18n::carregar("pt");
}

TEST_F(Identificacao, HandOverStoresTrimmedNameAndHistory)
{
    // What each case leaves in "historico_sujeito": the text "desativado" when the history is off,
    // the list when the fetch works, and null when it throws. Later screens can thus tell "not
    // asked" from "failed".
    struct Caso {
        const char* nome;
        bool ativo;
        int modo;  // 0 list, 1 throws
        Json esperado;
    };
    const std::vector<Caso> casos = {
        {"desligado", false, 0, "desativado"},
        {"lista", true, 0, Json::array({Json{{"experimento", "x"}}})},
        {"erro", true, 1, nullptr},
    };
    // The names file is not emptied between cases. From the second case on "Lua Nova" is already a
    // recent name, and an identical name goes straight on without the near-duplicate question.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        app = std::make_shared<AppFalso>();
        app->sessao()["vinculo"] = Json{{"instituicao", "inst-1"}};
        bool lancou = false;
        std::string inst_vista, suj_visto, amb_visto;
        ServicosIdentificacao s;
        s.ativo_local = [&] { return c.ativo; };
        // Stands in for the history query and keeps its arguments for the checks below. The
        // variables it refers to are declared before the screen is built and outlive it, as the
        // screen is deleted at the end of each pass.
        s.listar = [&](const std::string& i, const std::string& a, const std::string& su, int dias, int lim) {
            inst_vista = i, amb_visto = a, suj_visto = su;
            EXPECT_EQ(dias, 730);
            EXPECT_EQ(lim, 500);
            // The exception has to be contained by the screen: the person still moves on, with a
            // null history.
            if (c.modo == 1) throw std::runtime_error("rede");
            return std::vector<nlohmann::json>{nlohmann::json{{"experimento", "x"}}};
        };
        // Runs the work at once on the same thread, so the result is there before the key click
        // returns and no clock step is needed to reach "selecao".
        s.lancar = [&](std::function<void()> f) {
            lancou = true;
            f();
        };
        criar(s);
        digitar(QStringLiteral("  Lua Nova  "));
        QTest::keyClick(tela->entry_nome, Qt::Key_Return);
        // Only the stored name loses its outer blanks; the entry keeps what was typed.
        EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("  Lua Nova  "));
        EXPECT_EQ(app->sessao()["nome_ficticio"], "Lua Nova");
        // Once the name is accepted the button is disabled and shows dots, which keeps a second
        // press from starting another hand-over.
        EXPECT_FALSE(btn_continuar(tela)->isEnabled());
        EXPECT_EQ(btn_continuar(tela)->text(), QStringLiteral("..."));
        // With the history off no worker may start at all.
        EXPECT_EQ(lancou, c.ativo);
        if (c.ativo) {
            EXPECT_EQ(inst_vista, "inst-1");
            // The profile "aluno" maps to the environment "aula", and the query gets the trimmed
            // name, the same one that is stored.
            EXPECT_EQ(amb_visto, "aula");
            EXPECT_EQ(suj_visto, "Lua Nova");
        }
        ASSERT_EQ(app->destinos, std::vector<std::string>{"selecao"});
        EXPECT_EQ(app->sessao()["historico_sujeito"], c.esperado);
        const auto locais = nomes::_listar_nomes_locais("aula");
        ASSERT_FALSE(locais.empty());
        EXPECT_EQ(locais.front(), "Lua Nova");
        delete tela.data();
    }
}

TEST_F(Identificacao, SlowFetchGivesNullAfterThirtyRoundsAndLeavingStopsTheChain)
{
    std::function<void()> pendente;
    ServicosIdentificacao s;
    s.ativo_local = [] { return true; };
    // Keeps the work without running it, which to the screen looks like a fetch that never
    // finishes.
    s.lancar = [&](std::function<void()> f) { pendente = std::move(f); };
    criar(s);
    digitar(QStringLiteral("Lua"));
    continuar();
    // The screen looks for the result every 100 ms, at most 30 times. After 2900 ms, 29 rounds are
    // gone and it still waits; the next 100 ms bring the thirtieth, and it goes on without a
    // history.
    relogio.avancar(2900);
    EXPECT_TRUE(app->destinos.empty());
    relogio.avancar(100);
    ASSERT_EQ(app->destinos, std::vector<std::string>{"selecao"});
    EXPECT_TRUE(app->sessao()["historico_sujeito"].is_null());
    delete tela.data();

    // Leaving while waiting: the chain dies with the screen; a late worker is harmless.
    app->destinos.clear();
    // The first half left this key in the session, and the last check needs to see that nobody
    // writes it again.
    app->sessao().erase("historico_sujeito");
    criar(s);
    digitar(QStringLiteral("Lua"));
    continuar();
    // The name was accepted and the worker is still pending, so this leaves in the middle of the
    // wait.
    escape();
    EXPECT_EQ(app->destinos, std::vector<std::string>{"perfil"});
    delete tela.data();
    // The closure takes its own copy of the worker before the assignment replaces pendente, so the
    // call below runs that copy.
    pendente = [f = pendente] { f(); };
    // The worker ends after its screen is gone. It must not touch the destroyed screen or write to
    // the session.
    pendente();
    // More than the 3000 ms of a full wait, so a chain that had survived the screen would have
    // reached "selecao" by now.
    relogio.avancar(5000);
    EXPECT_EQ(app->destinos, std::vector<std::string>{"perfil"});
    EXPECT_FALSE(app->sessao().contains("historico_sujeito"));
}

TEST_F(Identificacao, NearDuplicateDialogPaths)
{
    nomes::_registrar_nome_local("Girassol Azul", "aula");
    // Path 0 closes the question, 1 takes the earlier name, 2 keeps the new one. The order matters
    // because the names file carries over: path 2 records the misspelt name, after which typing it
    // would be an exact match and raise no question.
    for (int caminho = 0; caminho < 3; ++caminho) {
        SCOPED_TRACE(caminho);
        app = std::make_shared<AppFalso>();
        criar();
        // Also shows, on the last pass, that using "Girassol Azul" again in path 1 did not list it
        // twice.
        ASSERT_EQ(tela->botoes_nomes.size(), 1u);
        // One letter short of the recorded name: close enough to ask, but not identical.
        digitar(QStringLiteral("Girasol Azul"));
        continuar();
        ASSERT_TRUE(tela->dialogo);
        // The question belongs to the window, not to the screen.
        EXPECT_EQ(tela->dialogo->parentWidget(), app->janela());
        EXPECT_FALSE(btn_continuar(tela)->isEnabled());
        EXPECT_EQ(tela->dialogo->size(), QSize(640, 270));
        relogio.avancar(50);
        if (caminho == 0) {
            // Closing decides nothing: the typed name stays, nothing is stored, and the button
            // becomes usable again so the person can retry.
            qobject_cast<estilo::Dialogo*>(tela->dialogo.data())->ao_fechar();
            EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("Girasol Azul"));
            EXPECT_TRUE(app->destinos.empty());
        } else if (caminho == 1) {
            // Taking the earlier name only fills the entry. The person still has to press
            // Continuar, and only that press goes on.
            ASSERT_TRUE(vt_teste::premir(tela->dialogo, "btn_usar_anterior"));
            EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("Girassol Azul"));
            EXPECT_TRUE(app->destinos.empty());
            continuar();  // identical to a recent name: straight on
            EXPECT_TRUE(!tela->dialogo || tela->dialogo->isHidden()) << "no second dialog";
            EXPECT_EQ(app->sessao()["nome_ficticio"], "Girassol Azul");
        } else {
            // Keeping the new name goes on at once, with no second press. Both names are then
            // listed, the latest first.
            ASSERT_TRUE(vt_teste::premir(tela->dialogo, "btn_usar_novo"));
            EXPECT_EQ(app->sessao()["nome_ficticio"], "Girasol Azul");
            EXPECT_EQ(nomes::_listar_nomes_locais("aula"), (std::vector<std::string>{"Girasol Azul", "Girassol Azul"}));
        }
        // A closed question may be hidden or already destroyed; either is fine.
        EXPECT_TRUE(!tela->dialogo || tela->dialogo->isHidden());
        if (caminho == 0) {
            EXPECT_TRUE(btn_continuar(tela)->isEnabled());
            EXPECT_FALSE(app->sessao().contains("historico_sujeito"));
        } else {
            EXPECT_EQ(app->destinos, std::vector<std::string>{"selecao"});
        }
        delete tela.data();
    }
}

// Escape puts the near-duplicate question aside as its close box does, and
// only the next Escape leaves the screen; pressed in the question or on the
// window under it. Its two buttons stand centred in the window, at 1366 and
// at 1920 wide.
TEST_F(Identificacao, PerguntaDoNomeParecidoFechaComEscapeEBotoesAoCentro)
{
    nomes::_registrar_nome_local("Girassol Azul", "aula");
    struct Caso {
        const char* nome;
        bool na_janela;
        int sw, sh;
    };
    // Each way of pressing Escape is paired with one window width, so two passes cover both.
    for (const Caso& c : {Caso{"in the question", false, 1920, 1080}, Caso{"on the window", true, 1366, 768}}) {
        SCOPED_TRACE(c.nome);
        app = std::make_shared<AppFalso>();
        app->sw_ = c.sw;
        app->sh_ = c.sh;
        criar();
        digitar(QStringLiteral("Girasol Azul"));
        continuar();
        ASSERT_TRUE(tela->dialogo);
        tela->dialogo->show();
        relogio.avancar(50);
        QApplication::processEvents();
        // Both rectangles are relative to the buttons' parent, whose width is therefore the one to
        // measure against.
        const QRect a = tela->btn_usar_anterior->geometry(), b = tela->btn_usar_novo->geometry();
        const int largura = tela->btn_usar_anterior->parentWidget()->width();
        // Compares the space left of the first button with that right of the second. QRect::right
        // is the last pixel inside, hence the 1: in a parent 640 wide, a right edge at 539 leaves
        // 100, which matches a left edge at 100. Two pixels of rounding are allowed.
        EXPECT_LE(std::abs(a.left() - (largura - 1 - b.right())), 2)
            << "buttons at " << a.left() << ".." << b.right() << " of " << largura;

        if (c.na_janela) {
            // As the window hands an Escape it gets while the question is up.
            EXPECT_EQ(app->pressionar_escape(), veltramond::telas::comum::sobrepostos::Quem::dialogo);
        } else {
            // Sent to the question directly, so it is the question's own handling that is tested
            // here.
            QTest::keyClick(tela->dialogo, Qt::Key_Escape);
        }
        QApplication::processEvents();
        EXPECT_TRUE(!tela->dialogo || tela->dialogo->isHidden()) << "the question stayed";
        EXPECT_TRUE(app->destinos.empty()) << "the screen was left with the question";
        EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("Girasol Azul"));
        EXPECT_TRUE(btn_continuar(tela)->isEnabled());
        // Brings the window up again before the second Escape, which is meant for the screen.
        ASSERT_TRUE(vt_teste::mostrar(app.get()));
        escape();
        EXPECT_EQ(app->destinos, std::vector<std::string>{"perfil"});
        delete tela.data();
    }
}

TEST_F(Identificacao, ShortensLongNamesOnButtons)
{
    // 22 characters still fit; 23 are cut to the first 19 plus an ellipsis, 20 in all. The
    // accented name shows that letters are counted, not bytes: each takes two bytes in UTF-8, so
    // counting bytes would cut it too soon or in the middle of a letter.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"abcdefghijklmnopqrstuv", "abcdefghijklmnopqrstuv"},
        {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrs\u2026"},
        {"ááááááááááááááááááááááá", "ááááááááááááááááááá\u2026"},
    };
    for (const auto& [entrada, saida] : casos) EXPECT_EQ(VI::encurtar(entrada), saida);
}

TEST_F(Identificacao, ProfileDecidesEnvironmentAndColoursAndPrefillIsNotChecked)
{
    // Profile, environment, glow colour and hover colour. Only "aluno" works in "aula"; the other
    // two share "pesquisa" but not their colours.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> casos = {
        {"aluno", "aula", "#2e5492", "#1b365d"},
        {"participante", "pesquisa", "#9b7535", "#6b4e1e"},
        {"visitante", "pesquisa", "#5b9cf6", "#3a7de0"},
    };
    for (const auto& [perfil, ambiente, glow, hover] : casos) {
        app = std::make_shared<AppFalso>();
        app->sessao()["perfil"] = perfil;
        // Disallowed characters on purpose: a prefilled name is shown as it is, and no error
        // appears until the person acts.
        app->sessao()["nome_ficticio"] = "<<>>";
        criar();
        EXPECT_EQ(VI::ambiente(tela), ambiente);
        EXPECT_EQ(VI::cor_glow(tela), glow);
        EXPECT_EQ(VI::cor_hover(tela), hover);
        EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("<<>>"));
        EXPECT_FALSE(tela->erro_visivel());
        delete tela.data();
    }
}

// The profile badge is a pill at both screen sizes: its corners show the card,
// not the badge colour, while the middle of its left end is badge colour.
TEST_F(Identificacao, SeloDoPerfilComCantosRedondos)
{
    for (const auto& [perfil, glow] : {std::pair{"aluno", "#2e5492"}, std::pair{"participante", "#9b7535"}})
        for (const QSize tam : {QSize(1366, 768), QSize(1920, 1080)}) {
            SCOPED_TRACE(std::string(perfil) + " " + std::to_string(tam.height()));
            app = std::make_shared<AppFalso>();
            app->sessao()["perfil"] = perfil;
            app->sw_ = tam.width();
            app->sh_ = tam.height();
            criar();
            tela->resize(tam);
            tela->show();
            QApplication::processEvents();
            const auto* selo = tela->findChild<QFrame*>(QStringLiteral("badge"));
            ASSERT_TRUE(selo);
            const QImage img = tela->grab().toImage();
            // The picture is of the whole screen, so the badge's corner is needed in the screen's
            // coordinates to find its pixels.
            const QPoint o = selo->mapTo(tela.data(), QPoint(0, 0));
            // Two pixels in at half height lies inside the round end of a pill, where the outline
            // reaches furthest left. With the corner checks below, this tells a round end from a
            // square one and from a badge that is not painted.
            EXPECT_EQ(img.pixelColor(o + QPoint(2, selo->height() / 2)), QColor(glow));
            for (const QPoint canto : {QPoint(0, 0), QPoint(selo->width() - 1, 0), QPoint(0, selo->height() - 1),
                                       QPoint(selo->width() - 1, selo->height() - 1)})
                EXPECT_NE(img.pixelColor(o + canto), QColor(glow)) << canto.x() << "," << canto.y();
            delete tela.data();
        }
}

TEST_F(Identificacao, HelpToggleAndRecentListHeight)
{
    // More names than the list shows at once, so it has to scroll.
    for (int i = 0; i < 5; ++i) nomes::_registrar_nome_local("Nome " + std::to_string(i), "aula");
    criar();
    EXPECT_TRUE(tela->lbl_ajuda->isHidden());
    ASSERT_TRUE(vt_teste::premir(tela, "btn_ajuda"));
    EXPECT_FALSE(tela->lbl_ajuda->isHidden());
    ASSERT_TRUE(vt_teste::premir(tela, "btn_ajuda"));
    EXPECT_TRUE(tela->lbl_ajuda->isHidden());
    // This local hides the namespace alias of the same name for the rest of the test.
    const auto nomes = tela->findChildren<QPushButton*>(QStringLiteral("btn_nome_recente"));
    ASSERT_EQ(nomes.size(), 5);
    // Three rows of 36 with a gap of 4, plus 6, make 126, however many more names there are.
    EXPECT_EQ(tela->lista->height(), 3 * (36 + 4) + 6);
    ASSERT_TRUE(vt_teste::premir(nomes[0]));
    EXPECT_EQ(tela->entry_nome->text(), nomes[0]->text());
    // One lower in the list: scrolled into view first, as a person does.
    qobject_cast<QScrollArea*>(tela->lista)->ensureWidgetVisible(nomes[2]);
    QApplication::processEvents();
    ASSERT_TRUE(vt_teste::premir(nomes[2]));
    // Names are listed latest first, so "Nome 4" is at index 0 and "Nome 2" at index 2.
    EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("Nome 2"));
    // Choosing a recent name fills the entry and never leaves the screen.
    EXPECT_TRUE(app->destinos.empty());
}

// Every control by its name and the input a person gives it, with what the
// person then sees or where the screen goes.
TEST_F(Identificacao, CadaControlePeloNomeEPelaEntradaDeUmaPessoa)
{
    nomes::_registrar_nome_local("Lua Nova", "aula");
    struct Caso {
        const char* nome;  // "" for the window's Escape
        Qt::Key tecla;     // Qt::Key_unknown: a mouse press and release
        // Reads app and tela when called, not when the table is built, so one table serves all the
        // passes although both are replaced each time.
        std::function<bool()> efeito;
        const char* o_que;
        QString digitado = QStringLiteral("Sol");
    };
    // The recent-name case stands before those that go on with "Sol", because these add "Sol" to
    // the names file and "Lua Nova" would no longer be the latest. Its entry starts empty so that
    // the fill can be seen.
    const std::vector<Caso> casos = {
        {"btn_ajuda", Qt::Key_unknown, [&] { return !tela->lbl_ajuda->isHidden(); }, "the help shows"},
        {"btn_nome_recente", Qt::Key_unknown, [&] { return tela->entry_nome->text() == QStringLiteral("Lua Nova"); },
         "a recent name fills the entry", QString()},
        {"btn_continuar", Qt::Key_unknown, [&] { return app->destinos == std::vector<std::string>{"selecao"}; },
         "on to the experiment"},
        {"entry_nome", Qt::Key_Return, [&] { return app->destinos == std::vector<std::string>{"selecao"}; },
         "Return goes on"},
        {"entry_nome", Qt::Key_Enter, [&] { return app->destinos == std::vector<std::string>{"selecao"}; },
         "keypad Enter goes on"},
        {"btn_voltar", Qt::Key_unknown, [&] { return app->destinos == std::vector<std::string>{"perfil"}; },
         "back to the profiles"},
        {"", Qt::Key_Escape, [&] { return app->destinos == std::vector<std::string>{"perfil"}; }, "Escape goes back"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.o_que);
        app = std::make_shared<AppFalso>();
        delete tela.data();
        criar();
        tela->entry_nome->setText(c.digitado);
        // The effect must not hold yet, or the check after the input would prove nothing.
        ASSERT_FALSE(c.efeito()) << "before the input";
        if (c.tecla == Qt::Key_unknown) {
            ASSERT_TRUE(vt_teste::premir(tela, c.nome));
        } else {
            // A key goes to a named control by way of the focus. The Escape case names none and
            // leaves the focus where the screen put it.
            if (*c.nome) vt_teste::achar(tela, c.nome)->setFocus();
            // Qt marks the keypad's Enter with a modifier of its own, so it is sent as a real
            // keypad would.
            ASSERT_TRUE(
                vt_teste::teclar(tela, c.tecla, c.tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier));
        }
        QApplication::processEvents();
        EXPECT_TRUE(c.efeito());
    }
}

// Tab goes through the card's controls in the order they stand on it, from
// the entry down to the buttons and round to the help button above the entry.
TEST_F(Identificacao, TabPercorreOsControlesNaOrdemDoCartao)
{
    struct Caso {
        std::vector<std::string> nomes_usados;  // registered oldest first
        std::vector<std::string> ordem;         // what each Tab reaches: name, and a recent name's text
    };
    // The case without names has to come first, as the names file is not emptied between the two.
    const std::vector<Caso> casos = {
        {{}, {"btn_voltar", "btn_continuar", "btn_ajuda", "entry_nome"}},
        {{"Lua Nova", "Girassol Azul"},
         {"lista_nomes", "btn_nome_recente Girassol Azul", "btn_nome_recente Lua Nova", "btn_voltar", "btn_continuar",
          "btn_ajuda", "entry_nome"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ordem.size());
        delete tela.data();
        for (const std::string& n : c.nomes_usados) nomes::_registrar_nome_local(n, "aula");
        criar();
        // The entry has the focus when the screen opens. Each expected order ends with it again,
        // which proves that the round is closed.
        ASSERT_EQ(tela->window()->focusWidget(), tela->entry_nome);
        std::vector<std::string> vistos;
        for (std::size_t i = 0; i < c.ordem.size(); ++i) {
            ASSERT_TRUE(vt_teste::teclar(tela, Qt::Key_Tab));
            QWidget* f = tela->window()->focusWidget();
            ASSERT_NE(f, nullptr);
            std::string visto = f->objectName().toStdString();
            // The recent-name buttons share one object name, so their text is added to tell them
            // apart and to check their order.
            if (visto == "btn_nome_recente") visto += " " + qobject_cast<QPushButton*>(f)->text().toStdString();
            vistos.push_back(visto);
        }
        EXPECT_EQ(vistos, c.ordem);
    }
}

// Back and Continuar take one press per intent: a press right after the
// screen came up is the rest of the double click on the screen before.
TEST_F(Identificacao, VoltarEContinuarUmaVezPorIntencao)
{
    for (const char* nome : {"btn_voltar", "btn_continuar"}) {
        SCOPED_TRACE(nome);
        app = std::make_shared<AppFalso>();
        delete tela.data();
        ServicosIdentificacao sv;
        sv.ativo_local = [] { return false; };
        // Built here and not through criar, which moves the clock past the double click interval
        // and would hide the early press this test is about.
        tela = new TelaIdentificacao(app.get(), sv);
        // A valid name, so that Continuar is held back only by the timing and never by an error.
        tela->entry_nome->setText(QStringLiteral("Sol"));
        tela->show();
        ASSERT_TRUE(vt_teste::mostrar(app.get()));
        EXPECT_TRUE(vt_teste::um_toque_por_intencao(
            vt_teste::achar(tela, nome), [&](int ms) { relogio.avancar(ms); }, [&] { return !app->destinos.empty(); }));
        // Counts the navigations as well: the presses together may lead away only once.
        EXPECT_EQ(app->destinos.size(), 1u);
    }
}

// Not a check: leaves a picture of the screen and of the dialog for a person to look at.
TEST_F(Identificacao, Captura)
{
    // Recorded before the screen is built, so that the list appears in the picture and the later
    // misspelt name has something to resemble.
    nomes::_registrar_nome_local("Girassol Azul", "aula");
    nomes::_registrar_nome_local("Lua Nova", "aula");
    criar();
    tela->show();
    QApplication::processEvents();
    // A relative path: the pictures land in the directory the test runs in.
    tela->grab().save(QStringLiteral("identificacao.png"));
    tela->entry_nome->clear();
    continuar();
    QApplication::processEvents();
    tela->grab().save(QStringLiteral("identificacao_erro.png"));
    digitar(QStringLiteral("Girasol Azul"));
    continuar();
    QApplication::processEvents();
    ASSERT_TRUE(tela->dialogo);
    // Grabbed on its own because the question is a child of the window, so a picture of the screen
    // would not contain it.
    tela->dialogo->grab().save(QStringLiteral("identificacao_dialogo.png"));
}

}  // namespace
