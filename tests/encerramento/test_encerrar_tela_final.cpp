// The end screen and the dialogs of the ending: the e-mail form (the
// address it takes, its send on a worker, its texts in every language), the
// dialogs that hold the window and ignore Escape and Enter, the saved-data
// dialog with the cloud panel, and the sizes and places of both at small and
// large screens.
#include <map>

#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "encerrar_teste.h"
#include "telas/encerramento/form_email.h"
#include "telas/encerramento/painel_nuvem.h"
#include "suporte/texto_cabe.h"
#include "suporte/espera.h"

using namespace veltramond::telas::encerramento;
using namespace veltramond::telas::execucao;
using namespace veltramond::sessao;
namespace enc = veltramond::telas::encerramento;
namespace encerramento = veltramond::telas::encerramento;

namespace {

using vt_teste::premir;

// The e-mail form's parts, by their names.
QLineEdit* email_entrada(QWidget* f) { return f->findChild<QLineEdit*>(QStringLiteral("entry_email")); }
// The finders give null when the form has no child of that object name, and the tests use the
// result unchecked, so renaming one of these widgets crashes them instead of failing an assertion.
QPushButton* email_enviar(QWidget* f) { return f->findChild<QPushButton*>(QStringLiteral("btn_enviar_email")); }
QPushButton* email_fechar(QWidget* f) { return f->findChild<QPushButton*>(QStringLiteral("btn_fechar_email")); }
QLabel* email_rotulo(QWidget* f) { return f->findChild<QLabel*>(QStringLiteral("lbl_email")); }

using vt_encerramento_teste::AppFalso;
using vt_encerramento_teste::Encerrar;

}  // namespace

TEST(EnderecoEmail, UmEnderecoSimples)
{
    // The good pair shows that a dotted domain, a dot in the local part and a plus sign must all
    // pass.
    for (const char* bom : {"ana@escola.edu.br", "a.b+c@x.io"}) EXPECT_TRUE(encerramento::endereco_valido(bom)) << bom;
    // The field stands for exactly one recipient, so lists joined by a comma or a semicolon are
    // refused. The entry with a carriage return and line feed would otherwise add a Bcc header of
    // its own to the message, which makes the line break as important to refuse as a missing
    // domain.
    for (const char* mau : {"", "ana", "@x.com", "ana@", "ana@x", "a@b@c.com", "a@x.com,b@y.com", "a@x.com;b@y.com",
                            "a@x.com\r\nBcc: b@y.com", "a b@x.com", "a@x..com", "a@x.com."})
        EXPECT_FALSE(encerramento::endereco_valido(mau)) << mau;
}

TEST_F(Encerrar, FormularioDeEmailNaTelaFinal)
{
    // The fake sender below writes here through a reference, so it has to be cleared before this
    // vector goes out of scope, as the end of the test does.
    std::vector<std::string> destinos;
    encerramento::FormEmailCSV::enviar_para_testes() = [&](const std::vector<std::string>&, const std::string&,
                                                           const std::string&, const std::string& dest,
                                                           const std::string&) {
        destinos.push_back(dest);
        // The address is stored before the size is read: the first send sees size 1 and fails with
        // a resolver's error, the second sees size 2 and succeeds. One fake thus covers both a
        // failure and the retry after it.
        return destinos.size() == 1 ? std::pair<bool, std::string>{false, "Name or service not known"}
                                    : std::pair<bool, std::string>{true, ""};
    };
    // Running the job inline means the outcome is already on the label when the press returns, so
    // the checks below need no waiting.
    encerramento::FormEmailCSV::executar_para_testes() = [](std::function<void()> f) { f(); };
    app->sessao_ = Json{{"perfil", "aluno"}, {"nome_ficticio", "Lua"}, {"csv_caminho", (pasta / "x.csv").string()}};
    TelaEncerramento t(*app, std::make_unique<TempoSimulado>(), PainelNuvem::Opcoes{}, costuras());
    ASSERT_NO_FATAL_FAILURE(mostrar(t));
    auto* btn_email = vt_teste::achar<QPushButton>(&t, "btn_email");
    ASSERT_NE(btn_email, nullptr);
    auto* col = btn_email->parentWidget()->layout();
    // Counted before the form exists, to be compared once it has been closed and deleted.
    const int itens = col->count();
    ASSERT_TRUE(premir(btn_email));
    ASSERT_TRUE(t.form_email);
    EXPECT_FALSE(btn_email->isEnabled());
    // A raw pointer, good only while the form lives: nothing may use it after the close button is
    // pressed further down.
    auto* f = t.form_email.data();
    ASSERT_TRUE(vt_teste::esperar_ate("the form on screen", [&] { return email_enviar(f)->isVisible(); }));
    ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(f), QStringLiteral("a@x.com, b@y.com")));
    ASSERT_TRUE(premir(email_enviar(f)));
    EXPECT_TRUE(destinos.empty());  // refused on the spot
    // The spaces around the address are deliberate: the sender must receive it trimmed, as the
    // check on the second recipient shows.
    ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(f), QStringLiteral(" ana@escola.br ")));
    ASSERT_TRUE(premir(email_enviar(f)));
    // The sender's raw English error never reaches the person; it is turned into the translated
    // message about the connection, and Send stays enabled for another try.
    EXPECT_EQ(email_rotulo(f)->text(), veltramond::base::i18n::tq("execucao.email_erro_sem_internet"));
    EXPECT_TRUE(email_enviar(f)->isEnabled());
    QTest::keyClick(email_entrada(f), Qt::Key_Return);  // Enter sends while Send is enabled
    EXPECT_EQ(email_rotulo(f)->text(), veltramond::base::i18n::tq("execucao.email_enviado"));
    EXPECT_FALSE(email_enviar(f)->isEnabled());
    QTest::keyClick(email_entrada(f), Qt::Key_Return);  // ...and not while it is disabled
    // Two sends in all: the failed click and the first Return. The refused list of addresses and
    // the Return on the disabled button must add none.
    EXPECT_EQ(destinos.size(), 2u);
    EXPECT_EQ(destinos[1], "ana@escola.br");
    EXPECT_TRUE(t.btn_encerrar->isEnabled());
    // Pictures are saved only when VT_CAPTURAS is set, to the folder it names; an ordinary run
    // writes none.
    if (const char* c = std::getenv("VT_CAPTURAS"))
        t.grab().save(QString::fromUtf8(c) + QStringLiteral("/encerramento_email.png"));
    ASSERT_TRUE(premir(email_fechar(f)));
    EXPECT_TRUE(btn_email->isEnabled());
    QApplication::processEvents();
    // Processing events here does not carry out deferred deletions, so they are sent explicitly;
    // without this the closed form could still be counted in the layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(col->count(), itens);  // the form went and left no gap behind

    // a send cancelled midway never reports: Cancel itself gives the end button back
    std::vector<std::function<void()>> envios;
    // The job is kept instead of run, which freezes the send in progress for as long as the test
    // needs it.
    encerramento::FormEmailCSV::executar_para_testes() = [&](std::function<void()> g) {
        envios.push_back(std::move(g));
    };
    ASSERT_TRUE(premir(btn_email));
    ASSERT_TRUE(t.form_email);
    ASSERT_TRUE(vt_teste::esperar_ate("the form on screen", [&] { return email_enviar(t.form_email)->isVisible(); }));
    ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(t.form_email), QStringLiteral("ana@escola.br")));
    ASSERT_TRUE(premir(email_enviar(t.form_email)));
    EXPECT_FALSE(t.btn_encerrar->isEnabled());
    ASSERT_TRUE(premir(email_fechar(t.form_email)));
    EXPECT_TRUE(t.btn_encerrar->isEnabled());
    ASSERT_EQ(envios.size(), 1u);
    // The held job runs after its form was cancelled, as a slow send would, and the events it may
    // have posted are then handled while the screen still exists.
    envios[0]();
    QApplication::processEvents();
    // Both hooks outlive a single screen and hold references to this test's locals. An empty
    // function also gives the next test the program's own behaviour back.
    encerramento::FormEmailCSV::enviar_para_testes() = {};
    encerramento::FormEmailCSV::executar_para_testes() = {};

    app->sessao_["perfil"] = "participante";  // participants never get the e-mail button
    TelaEncerramento p(*app, std::make_unique<TempoSimulado>(), PainelNuvem::Opcoes{}, costuras());
    // The pointer itself must be null: a button built and merely hidden would not do.
    EXPECT_EQ(p.btn_email, nullptr);
}

// The send runs on a worker of its own; its outcome reaches the form from
// there, whichever way it went.
TEST_F(Encerrar, FormularioDeEmailRecebeODesfechoDoTrabalhador)
{
    // One outcome of the send: the text key the label must end with, and whether Send stays
    // enabled. A failure leaves it on for a retry, a success turns it off.
    struct Caso {
        bool ok;
        const char* chave;
        bool enviar_ativo;
    };
    for (const Caso& caso :
         {Caso{true, "execucao.email_enviado", false}, Caso{false, "execucao.email_erro_sem_internet", true}}) {
        SCOPED_TRACE(caso.chave);
        // The flag is copied into the fake because it is called from the worker's job, away from
        // the loop variable.
        encerramento::FormEmailCSV::enviar_para_testes() = [ok = caso.ok](const std::vector<std::string>&,
                                                                          const std::string&, const std::string&,
                                                                          const std::string&, const std::string&) {
            return std::pair<bool, std::string>{ok, ok ? "" : "Name or service not known"};
        };
        encerramento::FormEmailCSV::executar_para_testes() = {};  // the program's own worker
        app->sessao_ = Json{{"perfil", "aluno"}, {"nome_ficticio", "Lua"}, {"csv_caminho", (pasta / "x.csv").string()}};
        TelaEncerramento t(*app, std::make_unique<TempoSimulado>(), PainelNuvem::Opcoes{}, costuras());
        ASSERT_NO_FATAL_FAILURE(mostrar(t));
        ASSERT_TRUE(premir(&t, "btn_email"));
        ASSERT_TRUE(t.form_email);
        auto* f = t.form_email.data();
        ASSERT_TRUE(vt_teste::esperar_ate("the form on screen", [&] { return email_enviar(f)->isVisible(); }));
        ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(f), QStringLiteral("ana@escola.br")));
        ASSERT_TRUE(premir(email_enviar(f)));
        // The outcome comes back from another thread, so the label is polled; if it never arrives,
        // the text it had is printed.
        ASSERT_TRUE(vt_teste::esperar_ate([&] {
            return email_rotulo(f)->text() == veltramond::base::i18n::tq(caso.chave);
        })) << email_rotulo(f)->text().toStdString();
        // These two checks do not wait, so the form must have set its buttons by the time the
        // label shows the outcome.
        EXPECT_EQ(email_enviar(f)->isEnabled(), caso.enviar_ativo);
        EXPECT_TRUE(t.btn_encerrar->isEnabled());
    }
    encerramento::FormEmailCSV::enviar_para_testes() = {};
}

// Every text of the form fits its place and speaks the chosen language: the
// sent state of Send included, on the end screen at both reference sizes.
TEST_F(Encerrar, FormularioDeEmailCabeEmCadaLingua)
{
    // Kept until the end of the test, since whether a text fits depends on the font it is drawn
    // in.
    vt_teste::FontesDoPrograma fontes;
    encerramento::FormEmailCSV::enviar_para_testes() = [](const std::vector<std::string>&, const std::string&,
                                                          const std::string&, const std::string&, const std::string&) {
        return std::pair<bool, std::string>{true, ""};
    };
    encerramento::FormEmailCSV::executar_para_testes() = [](std::function<void()> f) { f(); };
    for (const char* idioma : {"pt", "en", "es"})
        for (const auto& [sw, sh] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
            SCOPED_TRACE(std::string(idioma) + " " + std::to_string(sh));
            // The language is loaded before the screen is built, so that the widgets are created
            // with its texts.
            veltramond::base::i18n::carregar(idioma);
            const auto tela_fim = tela_final(sw, sh);
            TelaEncerramento& t = *tela_fim;
            ASSERT_NE(t.btn_email, nullptr);
            ASSERT_TRUE(vt_teste::mostrar(app->janela()));
            ASSERT_TRUE(premir(&t, "btn_email"));
            ASSERT_TRUE(t.form_email);
            auto* f = t.form_email.data();
            // the layout shows what it was given a turn later
            ASSERT_TRUE(vt_teste::esperar_ate("the form on screen", [&] { return email_enviar(f)->isVisible(); }));
            EXPECT_EQ(email_entrada(f)->placeholderText(), veltramond::base::i18n::tq("execucao.email_exemplo"));
            EXPECT_EQ(vt_teste::texto_cortado(f), "");
            ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(f), QStringLiteral("ana@escola.br")));
            ASSERT_TRUE(premir(email_enviar(f)));
            // Send takes the sent message as its own text, which may be longer than its first one.
            // This asserts the change before the second measurement, which would otherwise prove
            // nothing about the sent state.
            ASSERT_EQ(email_enviar(f)->text(), veltramond::base::i18n::tq("execucao.email_enviado"));
            EXPECT_EQ(vt_teste::texto_cortado(f), "");
            if (const char* c = std::getenv("VT_CAPTURAS"))
                t.grab().save(QString::fromUtf8(c) +
                              QStringLiteral("/encerramento_email_%1_%2.png").arg(QString::fromLatin1(idioma)).arg(sh));
        }
    // The language is shared by the whole process, so it is put back to the one the other tests
    // expect.
    veltramond::base::i18n::carregar("pt");
    encerramento::FormEmailCSV::enviar_para_testes() = {};
    encerramento::FormEmailCSV::executar_para_testes() = {};
}

// Opening the e-mail form on the end screen moves neither of the column's
// buttons: the form opens under its own button, below the copy button, at
// both screen sizes.
TEST_F(Encerrar, BotoesDaTelaFinalFicamComOFormularioAberto)
{
    for (const auto& [sw, sh] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
        SCOPED_TRACE(sh);
        const auto tela_fim = tela_final(sw, sh);
        TelaEncerramento& t = *tela_fim;
        ASSERT_TRUE(vt_teste::mostrar(app->janela()));
        ASSERT_TRUE(t.btn_email && t.btn_salvar);
        // Both places are taken relative to the whole screen, not to the buttons' parents, so a
        // shift of the column itself would show up too.
        const QPoint salvar = t.btn_salvar->mapTo(&t, QPoint(0, 0)), email = t.btn_email->mapTo(&t, QPoint(0, 0));
        ASSERT_TRUE(premir(&t, "btn_email"));
        ASSERT_TRUE(t.form_email);
        // The layout is applied through posted events; reading positions before they are handled
        // could compare stale places and pass wrongly.
        QApplication::processEvents();
        ASSERT_TRUE(t.form_email->isVisible());
        EXPECT_EQ(t.btn_salvar->mapTo(&t, QPoint(0, 0)), salvar) << "the copy button moved";
        EXPECT_EQ(t.btn_email->mapTo(&t, QPoint(0, 0)), email) << "the e-mail button moved";
        // The form's top edge may touch the button's bottom edge but not pass it: with the button
        // at 500 and 40 high, the form starts at 540 or lower.
        EXPECT_GE(t.form_email->mapTo(&t, QPoint(0, 0)).y(), email.y() + t.btn_email->height())
            << "the form is not under its button";
    }
}

namespace {
// A closed dialog can remain a child of the window until its deferred deletion, so hidden ones of
// the same name are skipped. Gives null when none is visible.
QDialog* dialogo_visivel(QWidget& janela, const char* nome)
{
    for (auto* d : janela.findChildren<QDialog*>(QString::fromUtf8(nome)))
        if (d->isVisible()) return d;
    return nullptr;
}
// Carries out what deleteLater left queued, which processEvents alone does not do when no event
// loop is running. Call it after closing something and before counting or measuring what remains.
void apagar_pendentes()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

// While a dialog of the ending is open the main window takes no clicks (they
// would count on the session screen), and the dialog's only ways out are its
// buttons and its close button: Escape and Enter do nothing. Each is a modal
// dialog of the session's window (so that a window manager keeps it above
// that window), and while it is open neither the window's close request nor
// another Escape opens a second question.
TEST_F(Encerrar, DialogosSeguramAJanelaEIgnoramEscapeEEnter)
{
    abrir(false);
    app->resize(1280, 800);
    app->show();
    // Stands for a figure of the session screen. It belongs to the main window, so a click on it
    // counts only if that window takes input.
    auto* alvo = new QPushButton(QStringLiteral("figura"), app.get());
    alvo->setGeometry(10, 10, 100, 40);
    alvo->show();
    int cliques = 0;
    QObject::connect(alvo, &QPushButton::clicked, [&]() { ++cliques; });
    // Each case pairs the dialog's object name with the call that opens it; the name is how the
    // loop finds the dialog afterwards.
    const std::vector<std::pair<const char*, std::function<void()>>> casos = {
        {"dlg_esc", [&]() { fluxo->escape(tela->sessao_encerrada()); }},
        {"dlg_pre_teste", [&]() { fluxo->perguntar_salvar_csv(tela->sessao_encerrada(), [](bool) {}); }},
        {"dlg_salvo", [&]() { fluxo->salvar_e_mostrar(tela->sessao_encerrada()); }},
    };
    for (const auto& [nome, abrir_dialogo] : casos) {
        SCOPED_TRACE(nome);
        cliques = 0;
        abrir_dialogo();
        QDialog* dlg = dialogo_visivel(*app, nome);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowType(), Qt::Dialog);
        EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
        // The transient parent belongs to the native window, which exists only once the dialog has
        // been shown, so the handle is checked before it is used.
        ASSERT_NE(dlg->windowHandle(), nullptr);
        EXPECT_EQ(dlg->windowHandle()->transientParent(), app->windowHandle());
        int perguntas = 0;
        // If the question were asked it would be counted and answered with no, so a regression
        // shows as a failed count and not as a closed program.
        costuras().confirmar_fechar = [&]() {
            ++perguntas;
            return std::optional<bool>(false);
        };
        fluxo->pedido_de_fechar(tela->sessao_encerrada(), true);
        fluxo->escape(tela->sessao_encerrada());
        EXPECT_EQ(perguntas, 0) << "the close request asked again over the open dialog";
        int abertos = 0;
        // Counts visible dialogs whatever their name, so a second one of another kind is caught as
        // well.
        for (auto* d : app->findChildren<QDialog*>())
            if (d->isVisible()) ++abertos;
        EXPECT_EQ(abertos, 1) << "a second dialog opened over the first";
        // The hook refers to a counter local to this turn of the loop, so it must not survive it.
        costuras().confirmar_fechar = nullptr;
        QTest::mouseClick(alvo, Qt::LeftButton);
        EXPECT_EQ(cliques, 0);
        for (const auto tecla : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(dlg, tecla);
        EXPECT_TRUE(dlg->isVisible());
        // QDialog normally answers Escape by calling reject, the same function used here. The
        // dialog therefore has to stop the key itself: making reject do nothing would pass the key
        // checks above and break this one.
        dlg->reject();  // its close button
        apagar_pendentes();
        EXPECT_EQ(dialogo_visivel(*app, nome), nullptr);
        // The same click now counts once, which proves that the target does respond and that the
        // zero above came from the open dialog.
        QTest::mouseClick(alvo, Qt::LeftButton);
        EXPECT_EQ(cliques, 1);
    }
}

// The saved-data dialog with the cloud panel: its size, the retry just above
// the action row, and the e-mail form inside it (Enter in the field never
// presses Exit; a send cancelled midway gives the exit back).
TEST_F(Encerrar, DialogoDeDadosSalvosComNuvemEEmail)
{
    namespace up = veltramond::dados::upload_sessao;
    const auto config = veltramond::base::PASTA_DADOS() / "dados" / "config.json";
    std::filesystem::create_directories(config.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the setting is on disk
    // before the session is opened.
    std::ofstream(config) << R"({"sync_dados_sessao": true})";
    // Every upload attempt fails at once without touching the network. The attempts are awaited
    // below, so none is still running when the dialog is measured.
    up::_definir_upload_para_testes(
        [](const std::string&, const std::string&, const std::string&, const std::string&) { return false; });
    std::vector<std::function<void()>> envios;  // sends held, never finished
    encerramento::FormEmailCSV::executar_para_testes() = [&](std::function<void()> f) {
        envios.push_back(std::move(f));
    };
    abrir(false);
    fluxo->salvar_e_mostrar(tela->sessao_encerrada());
    ASSERT_TRUE(up::_aguardar_tentativas_para_testes());
    apagar_pendentes();
    std::filesystem::remove(config);
    up::_definir_upload_para_testes({});
    QDialog* dlg = dialogo_visivel(*app, "dlg_salvo");
    ASSERT_NE(dlg, nullptr);
    // The height is 365 in all. The same sum serves later to show that the dialog grew with the
    // e-mail form and came back to exactly this size.
    EXPECT_EQ(dlg->size(), QSize(560, 280 + 57 + 28));
    encerramento::PainelNuvem* painel = nullptr;
    // The cast finds the panel by its C++ type, with no need of an object name.
    for (auto* w : dlg->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<encerramento::PainelNuvem*>(w)) painel = p;
    ASSERT_NE(painel, nullptr);
    // The retry button is brought up directly, so its place can be checked without depending on
    // when the panel would show it.
    painel->mostrar_retry();
    apagar_pendentes();
    if (const char* p = std::getenv("VT_CAPTURAS"))
        dlg->grab().save(QString::fromUtf8(p) + QStringLiteral("/dados_salvos_nuvem.png"));
    QPushButton* sair = nullptr;
    QLabel* dica = nullptr;
    // Exit is found by its visible text here; near the end the test confirms that this is the same
    // button as the one named btn_sair.
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == veltramond::base::i18n::tq("execucao.sair_btn")) sair = b;
    for (auto* l : dlg->findChildren<QLabel*>())
        if (l->text() == veltramond::base::i18n::tq("comum.dica_excel_linha")) dica = l;
    ASSERT_TRUE(sair && dica);
    // Heights are taken relative to the dialog, because the widgets compared may have different
    // parents. From top to bottom the order must be status, hint, retry, Exit.
    auto y = [&](QWidget* w) { return w->mapTo(dlg, QPoint(0, 0)).y(); };
    ASSERT_TRUE(painel->btn_retry->isVisibleTo(dlg));
    EXPECT_GT(y(painel->btn_retry), y(dica) + dica->height());               // below the hint...
    EXPECT_LT(y(painel->btn_retry) + painel->btn_retry->height(), y(sair));  // ...above the action row
    EXPECT_GT(y(dica), y(painel->lbl_nuvem));                                // the status stays above the hint

    auto* email = dlg->findChild<QPushButton*>(QStringLiteral("btn_email_outer"));
    ASSERT_NE(email, nullptr);
    const int itens = dlg->layout()->count();
    // The buttons stay where the pointer is while the form opens and closes.
    const auto na_tela = [&] { return std::pair{sair->mapToGlobal(QPoint(0, 0)), email->mapToGlobal(QPoint(0, 0))}; };
    const auto lugar = na_tela();
    ASSERT_TRUE(vt_teste::mostrar(dlg));
    ASSERT_TRUE(premir(email));
    encerramento::FormEmailCSV* form = nullptr;
    for (auto* w : dlg->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<encerramento::FormEmailCSV*>(w)) form = f;
    ASSERT_NE(form, nullptr);
    EXPECT_GT(dlg->height(), 280 + 57 + 28);
    EXPECT_EQ(na_tela(), lugar) << "the buttons moved when the e-mail form opened";
    EXPECT_LE(dlg->y() + dlg->height(), app->altura) << "the grown dialog leaves the screen";
    ASSERT_TRUE(vt_teste::esperar_ate("the form on screen", [&] { return email_entrada(form)->isVisible(); }));
    ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(form), QStringLiteral("sem arroba")));
    // In a dialog, Return in a field normally goes on to the default button. The form has to
    // consume it, or a mistyped address would leave the dialog and navigate away.
    QTest::keyClick(email_entrada(form), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(app->navegacoes.empty());
    EXPECT_EQ(email_rotulo(form)->text(),
              QStringLiteral("\u2717 ") + veltramond::base::i18n::tq("execucao.email_invalido"));
    ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(form), QStringLiteral("ana@escola.br")));
    QTest::keyClick(email_entrada(form), Qt::Key_Return);
    // Exactly one job is held, which also shows that the invalid address before it started no
    // send.
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_FALSE(sair->isEnabled());
    dlg->reject();              // inert while the send runs
    // The press is expected to report success even on a disabled button: its result tells that the
    // press was made, not that it had an effect, so the proof is the empty navigation list.
    ASSERT_TRUE(premir(sair));  // and so is Exit
    EXPECT_TRUE(app->navegacoes.empty());
    ASSERT_TRUE(premir(email_fechar(form)));  // cancelled midway: the exit is free again
    apagar_pendentes();
    EXPECT_TRUE(sair->isEnabled());
    EXPECT_TRUE(email->isEnabled());
    EXPECT_EQ(dlg->size(), QSize(560, 280 + 57 + 28));
    EXPECT_EQ(na_tela(), lugar) << "the buttons moved when the e-mail form closed";
    EXPECT_EQ(dlg->layout()->count(), itens);  // nothing left behind
    // The cancelled send ends late, after its form has been deleted; the dialog must still be
    // there and Exit must still work afterwards.
    envios[0]();
    apagar_pendentes();
    encerramento::FormEmailCSV::executar_para_testes() = {};
    ASSERT_EQ(sair, vt_teste::achar<QPushButton>(dlg, "btn_sair"));
    ASSERT_TRUE(premir(sair));
    // One navigation in total, from this last press: none of the earlier attempts to leave may
    // have been queued and carried out later.
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "editor");
    up::reiniciar();
}

// The end screen on small and large screens: everything inside the card and
// the window, summary values and hint wrapped within their column.
TEST_F(Encerrar, TelaFinalCabeEmTelasDeVariosTamanhos)
{
    encerramento::PainelNuvem::Opcoes op;
    // The panel's state is supplied as a failure, so its status text is shown without any upload
    // taking place.
    op.estado = []() { return std::string("falha"); };
    for (const auto& [sw, sh] : std::vector<std::pair<int, int>>{{1024, 768}, {1366, 768}, {1920, 1080}}) {
        SCOPED_TRACE(sw);
        app->largura = sw;
        app->altura = sh;
        app->sessao_ =
            Json{{"perfil", "aluno"},
                 {"nome_ficticio", "Lua Azul"},
                 {"experimento", {{"nome", "Exp"}}},
                 {"csv_caminho",
                  (pasta / "uma pasta de resultados bem comprida" / "Lua_Azul_20260305_100702.csv").string()}};
        TelaEncerramento t(*app, std::make_unique<TempoSimulado>(), op, costuras());
        t.setGeometry(0, 0, sw, sh);
        t.show();
        QApplication::processEvents();
        if (const char* c = std::getenv("VT_CAPTURAS"))
            t.grab().save(QString::fromUtf8(c) + QStringLiteral("/encerramento_%1x%2.png").arg(sw).arg(sh));
        auto* card = t.findChild<QFrame*>(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        const QRect r_card(card->mapTo(&t, QPoint(0, 0)), card->size());
        // The side margin is a sixth of the width in whole pixels, never under 60: 1024 gives 170
        // and a card 684 wide, 1366 gives 227 and 912, 1920 gives 320 and 1280. The floor would
        // matter only below a width of 360.
        const int pad_h = std::max(60, sw / 6);
        EXPECT_EQ(r_card.left(), pad_h);
        EXPECT_EQ(r_card.width(), sw - 2 * pad_h);
        for (QWidget* w : std::vector<QWidget*>{t.lbl_pasta, t.btn_email, t.btn_salvar, t.painel->lbl_nuvem}) {
            const QRect r(w->mapTo(&t, QPoint(0, 0)), w->size());
            EXPECT_TRUE(r_card.contains(r)) << w->metaObject()->className();
        }
        EXPECT_LE(t.lbl_pasta->width(), 500);
        auto* rotulo = t.painel->lbl_nuvem;  // the status shows whole, both lines of it
        // A wrapped label needs the height that its width asks for; with less, its last line would
        // be cut.
        EXPECT_GE(rotulo->height(), rotulo->heightForWidth(rotulo->width()));
        // The end button is checked against the screen's bottom edge, not against the card.
        EXPECT_LE(t.btn_encerrar->mapTo(&t, QPoint(0, 0)).y() + t.btn_encerrar->height(), sh);
    }
}

// The saved-data dialog's size and place, with and without the cloud panel.
TEST_F(Encerrar, DialogoDeDadosSalvosTamanhoELugar)
{
    namespace up = veltramond::dados::upload_sessao;
    const auto config = veltramond::base::PASTA_DADOS() / "dados" / "config.json";
    std::filesystem::create_directories(config.parent_path());
    up::_definir_upload_para_testes(
        [](const std::string&, const std::string&, const std::string&, const std::string&) { return false; });
    struct Caso {
        int sw, sh;
        bool nuvem;
        QRect esperado;
    };
    // The expected places are centred on the screen: 640 + 640/2 is 960, half of 1920, and 381 +
    // 318/2 is 540, half of 1080. With the panel the dialog is 77 taller, and (1080 - 395)/2
    // rounds down to 342. A change in height must therefore change the expected top as well.
    for (const Caso& c :
         {Caso{1920, 1080, true, QRect(640, 342, 640, 395)}, Caso{1920, 1080, false, QRect(640, 381, 640, 318)},
          Caso{1366, 768, false, QRect(403, 230, 560, 308)}}) {
        // The trace packs both values into one number: 19201 is the 1920 screen with the panel,
        // 19200 the same without it.
        SCOPED_TRACE(c.sw * 10 + c.nuvem);
        app->largura = c.sw;
        app->altura = c.sh;
        std::ofstream(config) << (c.nuvem ? R"({"sync_dados_sessao": true})" : "{}");
        // The previous case's screen goes before the next is opened, after the new size and
        // setting are in place, so that nothing is built from the old ones.
        delete tela;
        tela = nullptr;
        up::reiniciar();
        abrir(false);
        fluxo->salvar_e_mostrar(tela->sessao_encerrada());
        ASSERT_TRUE(up::_aguardar_tentativas_para_testes());
        apagar_pendentes();
        QDialog* dlg = dialogo_visivel(*app, "dlg_salvo");
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(QRect(dlg->pos(), dlg->size()), c.esperado);
        if (const char* p = std::getenv("VT_CAPTURAS"))
            dlg->grab().save(QString::fromUtf8(p) + QStringLiteral("/dados_salvos_%1_%2.png").arg(c.sw).arg(c.nuvem));
        // Closed and deleted before the next turn, which looks for a dialog of the same name and
        // must not find this one.
        dlg->reject();
        apagar_pendentes();
    }
    std::filesystem::remove(config);
    up::_definir_upload_para_testes({});
    up::reiniciar();
}

// The saved-data dialog of a student's session in each language and at both
// reference sizes: every button's text whole, the e-mail form's too.
TEST_F(Encerrar, DialogoDeDadosSalvosInteiroEmCadaLingua)
{
    vt_teste::FontesDoPrograma fontes;
    // The folder and file rows' labels, as each language's reader expects them.
    const std::map<std::string, std::pair<QString, QString>> rotulos{
        {"pt", {QStringLiteral("Pasta:  "), QStringLiteral("Arquivo:  ")}},
        {"en", {QStringLiteral("Folder:  "), QStringLiteral("File:  ")}},
        {"es", {QStringLiteral("Carpeta:  "), QStringLiteral("Archivo:  ")}},
    };
    for (const char* idioma : {"pt", "en", "es"})
        for (const auto& [sw, sh] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
            SCOPED_TRACE(std::string(idioma) + " " + std::to_string(sh));
            veltramond::base::i18n::carregar(idioma);
            app->largura = sw;
            app->altura = sh;
            delete tela;
            tela = nullptr;
            abrir(false);
            vista(tela).pre_teste() = false;
            fluxo->salvar_e_mostrar(tela->sessao_encerrada());
            QDialog* dlg = dialogo_visivel(*app, "dlg_salvo");
            ASSERT_NE(dlg, nullptr);
            QApplication::processEvents();
            EXPECT_EQ(vt_teste::texto_cortado(dlg), "");
            EXPECT_LE(dlg->x() + dlg->width(), sw);
            for (const QString& rotulo : {rotulos.at(idioma).first, rotulos.at(idioma).second}) {
                const auto labels = dlg->findChildren<QLabel*>();
                // Only the start of the label is compared, since what follows it varies with the
                // session's folder and file.
                EXPECT_TRUE(
                    std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text().startsWith(rotulo); }))
                    << "no row labelled " << rotulo.toStdString();
            }
            // A missing button is recorded as a failure without stopping the test, so the dialog
            // is still closed and the remaining languages and sizes are still tried.
            if (auto* email = dlg->findChild<QPushButton*>(QStringLiteral("btn_email_outer"))) {
                email->click();
                QApplication::processEvents();
                // Measured a second time because the open form adds texts of its own and changes
                // the dialog's layout.
                EXPECT_EQ(vt_teste::texto_cortado(dlg), "");
            } else {
                ADD_FAILURE() << "no e-mail button on a student's dialog";
            }
            if (const char* p = std::getenv("VT_CAPTURAS"))
                dlg->grab().save(QString::fromUtf8(p) +
                                 QStringLiteral("/dados_salvos_%1_%2.png").arg(QString::fromLatin1(idioma)).arg(sh));
            dlg->reject();
            apagar_pendentes();
        }
    veltramond::base::i18n::carregar("pt");
}
