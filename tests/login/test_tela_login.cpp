// The login screen offscreen, signing in: layout per profile, every control
// by its name, the confirmation on an injected worker, the notices, the
// enrolment warning and what a refusal says, against the stand-in backend.
#include "tela_login_teste.h"

namespace {
using namespace veltramond::telas::login;
using namespace vt_teste;
using Json = nlohmann::ordered_json;
using VL = veltramond::telas::login::TelaLoginTeste;
namespace g = veltramond::dados::gerenciador;
namespace rp = veltramond::instituicao::responsavel_cache;
using vt_login_teste::AppFalso;
using vt_login_teste::Login;
using vt_login_teste::salvar_captura;

// Finds the notice by object name anywhere under the window. Null means that no notice exists at
// that moment, which the tests read both as "not yet open" and as "closed and destroyed".
QWidget* notice(QWidget* janela) { return janela->findChild<QWidget*>(QStringLiteral("aviso_senha_padrao")); }

}  // namespace

// Both functions work from plain numbers, so these cases need no screen and no fixture.
TEST(LoginMedidas, TamanhosPorAlturaDeTela)
{
    const auto a = medidas_login(768);
    // The seventh value is the entry width less the button height, which leaves the part for
    // typing: 280 - 44 = 236 here and 280 - 54 = 226 at 1080. The whole field is therefore 280
    // wide at both heights, and only the split changes.
    EXPECT_EQ((std::vector<int>{a.font_titulo, a.font_label, a.font_botao, a.font_icone, a.btn_width, a.btn_height,
                                a.entry_width - a.btn_height, a.card_pad}),
              (std::vector<int>{18, 14, 14, 42, 180, 44, 236, 32}));
    const auto b = medidas_login(1080);
    EXPECT_EQ((std::vector<int>{b.font_titulo, b.font_label, b.font_botao, b.font_icone, b.btn_width, b.btn_height,
                                b.entry_width - b.btn_height, b.card_pad, b.raio}),
              (std::vector<int>{25, 18, 19, 60, 180, 54, 226, 45, 13}));
    const auto n = medidas_aviso_padrao(1920, 1080);
    // The notice is centred: (1920 - 540) / 2 = 690 and (1080 - 216) / 2 = 432. The wrap width is
    // 48 less than the notice, 540 - 48 = 492, so the text keeps clear of the edges.
    EXPECT_EQ((std::vector<int>{n.largura, n.altura, n.x, n.y, n.fonte, n.btn_w, n.btn_h, n.quebra}),
              (std::vector<int>{540, 216, 690, 432, 16, 108, 45, 492}));
}

TEST(LoginMascara, Enderecos)
{
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"a@x.org", "a***@x.org"},        {"ab@x.org", "a***@x.org"}, {"abc@x.org", "a***c@x.org"},
        {"maria@uni.br", "m***a@uni.br"}, {"semarroba", "***"},       {"", "***"},
        {"jo@a@b.com", "j***@a@b.com"},   {"@dominio.com", "***"},    {"élio@x.pt", "é***o@x.pt"},
    };
    for (const auto& [e, esperado] : casos) EXPECT_EQ(_mascarar_email(e), esperado) << e;
}

TEST_F(Login, ConstrucaoPorPerfil)
{
    struct Caso {
        std::string perfil, titulo, badge, ajuda, glow;
        bool esqueci;
    };
    // An empty profile gets the teacher's screen, recovery included. An unknown one gets the
    // researcher's texts but the teacher's glow colour, and no recovery.
    const std::vector<Caso> casos = {
        {"", "login.titulo_professor", "perfil.professor", "login.ajuda_professor", "#142748", true},
        {"pesquisador", "login.titulo_pesquisador", "perfil.pesquisador", "login.ajuda", "#3d2710", false},
        {"tecnico", "login.titulo_tecnico", "perfil.tecnico", "login.ajuda_tecnico", "#7c2d2f", false},
        {"desconhecido", "login.titulo_pesquisador", "perfil.pesquisador", "login.ajuda", "#142748", false},
    };
    for (const auto& c : casos) {
        criar(c.perfil);
        EXPECT_EQ(VL::titulo(tela)->text(), veltramond::base::i18n::tq(c.titulo)) << c.perfil;
        // The badge's text is trimmed first, so spaces used as padding around the name do not
        // count.
        EXPECT_EQ(VL::selo(tela)->text().trimmed(), veltramond::base::i18n::tq(c.badge)) << c.perfil;
        EXPECT_EQ(VL::cor_glow(tela), c.glow) << c.perfil;
        EXPECT_TRUE(tela->findChild<QFrame*>(QStringLiteral("card"))
                        ->styleSheet()
                        .contains(QString::fromStdString(c.glow), Qt::CaseInsensitive));
        // The link and the recovery box must exist together or not at all; where recovery is not
        // offered, both lookups give null.
        EXPECT_EQ(botao(tela, "lbl_esqueci") != nullptr, c.esqueci) << c.perfil;
        EXPECT_EQ(VL::box_recup(tela) != nullptr, c.esqueci) << c.perfil;
        // This asks the screen for its own focus child rather than asking the application, so it
        // does not depend on the window being active.
        EXPECT_EQ(tela->focusWidget(), tela->entry_senha);
        EXPECT_EQ(tela->entry_senha->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(tela->erro_visivel());
        EXPECT_EQ(botao(tela, "btn_confirmar")->size(), QSize(180, 54));
        delete tela.data();
    }
}

// Every control of the screen, by its name and the input a person gives it,
// with what the person then sees or where the screen goes.
TEST_F(Login, CadaControlePeloNomeEPelaEntradaDeUmaPessoa)
{
    struct Caso {
        const char* nome;  // the control, or "" for the window's Escape
        Qt::Key tecla;     // Qt::Key_unknown: a mouse press and release
        // Called before the input and again after it, so it must be a plain question with no
        // effect of its own.
        std::function<bool()> efeito;
        const char* o_que;
    };
    // The table is built before any of its screens. The lambdas look up the fixture's members when
    // they are called, so each one sees the screen of its own turn.
    const std::vector<Caso> casos = {
        {"btn_ajuda", Qt::Key_unknown, [&] { return tela->ajuda_visivel(); }, "the help text shows"},
        {"btn_olho", Qt::Key_unknown, [&] { return tela->entry_senha->echoMode() == QLineEdit::Normal; },
         "the password shows"},
        {"btn_confirmar", Qt::Key_unknown, [&] { return verificados.size() == 1; }, "the password is checked"},
        {"entry_senha", Qt::Key_Return, [&] { return verificados.size() == 1; }, "Return checks the password"},
        {"entry_senha", Qt::Key_Enter, [&] { return verificados.size() == 1; }, "keypad Enter checks the password"},
        {"btn_cancelar", Qt::Key_unknown, [&] { return app->destinos == std::vector<std::string>{"perfil"}; },
         "back to the profiles"},
        {"", Qt::Key_Escape, [&] { return app->destinos == std::vector<std::string>{"perfil"}; },
         "Escape goes back to the profiles"},
        {"lbl_esqueci", Qt::Key_unknown, [&] { return tela->recup_visivel(); }, "the recovery box opens"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.o_que);
        // The records are emptied for each turn, so a count of one check or a single destination
        // can only come from this turn's input.
        verificados.clear();
        app->destinos.clear();
        delete tela.data();
        criar("professor");
        // Without this, a control that does nothing would pass whenever the effect was already
        // there.
        ASSERT_FALSE(c.efeito()) << "before the input";
        if (c.tecla == Qt::Key_unknown) {
            ASSERT_TRUE(premir(tela, c.nome));
        } else {
            // For Escape there is no control to focus: the key goes to wherever the new screen has
            // put the focus.
            if (*c.nome) achar(tela, c.nome)->setFocus();
            // Keypad Enter is a key of its own in Qt and arrives with the keypad modifier, while
            // Return comes without one; the screen has to accept both.
            ASSERT_TRUE(teclar(tela, c.tecla, c.tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier));
        }
        QApplication::processEvents();
        EXPECT_TRUE(c.efeito());
    }
    // The two toggles go back with a second press; leaving keeps the profile.
    ASSERT_TRUE(premir(tela, "btn_ajuda"));
    // The screen of the last turn is still open here, with the help closed and the password
    // hidden, so two presses on each toggle must bring it back to that state.
    ASSERT_TRUE(premir(tela, "btn_ajuda"));
    EXPECT_FALSE(tela->ajuda_visivel());
    ASSERT_TRUE(premir(tela, "btn_olho"));
    ASSERT_TRUE(premir(tela, "btn_olho"));
    EXPECT_EQ(tela->entry_senha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(app->sessao()["perfil"], "professor");
}

// Tab goes through the card's controls in the order they stand on it, from
// the password down to the buttons and round to the help button above it.
TEST_F(Login, TabPercorreOsControlesNaOrdemDoCartao)
{
    // Without the recovery link the round is one stop shorter: five controls instead of the
    // teacher's six.
    const std::vector<std::string> sem_recuperacao = {"btn_olho", "btn_cancelar", "btn_confirmar", "btn_ajuda",
                                                      "entry_senha"};
    const std::vector<std::pair<std::string, std::vector<std::string>>> casos = {
        {"professor", {"btn_olho", "btn_cancelar", "btn_confirmar", "lbl_esqueci", "btn_ajuda", "entry_senha"}},
        {"pesquisador", sem_recuperacao},
        {"tecnico", sem_recuperacao},
    };
    for (const auto& [perfil, ordem] : casos) {
        SCOPED_TRACE(perfil);
        delete tela.data();
        criar(perfil);
        // The expected lists start at the control after the password, so they hold only if the
        // password has the focus before the first Tab.
        ASSERT_EQ(tela->window()->focusWidget(), tela->entry_senha);
        std::vector<std::string> vistos;
        // One Tab for each expected name: the last one must land on the password again, which
        // shows that the round closes and that no other control takes a stop in it.
        for (std::size_t i = 0; i < ordem.size(); ++i) {
            ASSERT_TRUE(teclar(tela, Qt::Key_Tab));
            QWidget* f = tela->window()->focusWidget();
            // With no focus at all an empty name is recorded, so the comparison below fails with
            // the full list instead of crashing on a null pointer.
            vistos.push_back(f ? f->objectName().toStdString() : std::string());
        }
        EXPECT_EQ(vistos, ordem);
    }
}

TEST_F(Login, SenhaErradaDoTecnicoNaoTentaOResponsavel)
{
    criar("tecnico");
    app->show();
    // "resp" is the password that opens the teacher's profile as the person responsible, in the
    // destinations test. Here it must be refused without that check being tried at all, hence the
    // zero below.
    confirmar(QStringLiteral("resp"));
    EXPECT_EQ(tentativas_resp, 0);
    EXPECT_TRUE(app->destinos.empty());
    EXPECT_TRUE(tela->erro_visivel());
    // After a refusal the person can type again at once: the field is emptied, enabled and
    // focused, and the button has its label back in place of the busy dots.
    EXPECT_TRUE(tela->entry_senha->text().isEmpty());
    EXPECT_TRUE(tela->entry_senha->isEnabled());
    EXPECT_TRUE(botao(tela, "btn_confirmar")->isEnabled());
    EXPECT_EQ(botao(tela, "btn_confirmar")->text(), veltramond::base::i18n::tq("comum.confirmar"));
    EXPECT_EQ(tela->focusWidget(), tela->entry_senha);
    EXPECT_EQ(tela->cor_borda(), veltramond::base::cores::cor("ERRO"));
    EXPECT_FALSE(app->sessao().contains("eh_responsavel"));
    salvar_captura(app.get(), QStringLiteral("tecnico_erro"));
    // The border keeps the error colour up to 1999 and loses it at 1999 + 1 = 2000. Testing both
    // sides pins the delay exactly; the message itself has no such limit.
    relogio.avancar(1999);
    EXPECT_EQ(tela->cor_borda(), veltramond::base::cores::cor("ERRO"));
    relogio.avancar(1);
    EXPECT_EQ(tela->cor_borda(), "#595959");
    EXPECT_TRUE(tela->erro_visivel()) << "the error stays until the screen is left";
}

TEST_F(Login, OcupadoDuranteAVerificacaoEResultadoTardioDescartado)
{
    criar("pesquisador");
    // While this is set the check waits in pendentes instead of finishing, which leaves the screen
    // in its busy state long enough to be looked at.
    segurar = true;
    // An impatient double press, then Return: one check.
    ASSERT_TRUE(premir_duas_vezes(achar(tela, "btn_confirmar")));
    ASSERT_TRUE(teclar(tela, Qt::Key_Return));
    QApplication::processEvents();
    EXPECT_EQ(pendentes.size(), 1u);
    EXPECT_FALSE(botao(tela, "btn_confirmar")->isEnabled());
    EXPECT_EQ(botao(tela, "btn_confirmar")->text(), QStringLiteral("..."));
    EXPECT_FALSE(tela->entry_senha->isEnabled());
    // Cancel stays enabled while the check runs, so a slow check cannot keep the person on this
    // screen.
    EXPECT_TRUE(botao(tela, "btn_cancelar")->isEnabled());
    ASSERT_TRUE(teclar(tela, Qt::Key_Escape));
    delete tela.data();  // the shell destroys the screen it leaves
    segurar = false;
    // The answer arrives when its screen no longer exists. It must not touch the destroyed
    // widgets, add a second destination or write to the session.
    entregar();
    EXPECT_EQ(verificados, (std::vector<std::string>{"pesquisador"})) << "an empty password is checked too";
    EXPECT_EQ(app->destinos, (std::vector<std::string>{"perfil"}));
    EXPECT_FALSE(app->sessao().contains("eh_responsavel"));
}

TEST_F(Login, ModoResponsavelDestinosEAvisosDeSenhaDeFabrica)
{
    struct Caso {
        std::string perfil;
        QString senha;
        bool ok;
        bool eh_resp;
        std::string destino;
        std::string aviso;                  // "" = no notice
        std::string padrao_staff = "4321";  // the setting, in clear or salted
    };
    // The staff check accepts two passwords: "certa", which is not the default, and "4321", which
    // is. Only the second may lead to the notice about the default.
    servicos.verificar_senha = [](const std::string&, const std::string& s) { return s == "certa" || s == "4321"; };
    const std::vector<Caso> casos = {
        {"professor", QStringLiteral("resp"), true, true, "experimentos", ""},
        {"pesquisador", QStringLiteral("resp-fabrica"), true, true, "experimentos", "login.senha_padrao_resp_aviso"},
        {"professor", QStringLiteral("certa"), true, false, "experimentos", ""},
        // The setting in clear is readable by every user: the notice says so.
        {"tecnico", QStringLiteral("4321"), true, false, "tecnico", "login.senha_padrao_em_claro_aviso"},
        {"tecnico", QStringLiteral("4321"), true, false, "tecnico", "login.senha_padrao_aviso",
         veltramond::dados::gerenciador::forma_salgada("4321")},
        {"tecnico", QStringLiteral("resp"), false, false, "", ""},
    };
    for (const auto& c : casos) {
        // The lambda keeps its own copy of the setting, so the service does not depend on the
        // table row.
        servicos.senha_padrao_staff = [p = c.padrao_staff] { return p; };
        app->destinos.clear();
        // The key left by the turn before would otherwise pass for one written by this login, or
        // make a refusal look like a success.
        app->sessao().erase("eh_responsavel");
        criar(c.perfil);
        confirmar(c.senha);
        if (!c.ok) {
            EXPECT_TRUE(app->destinos.empty()) << c.perfil;
            EXPECT_FALSE(app->sessao().contains("eh_responsavel"));
            delete tela.data();
            continue;
        }
        EXPECT_EQ(app->destinos, (std::vector<std::string>{c.destino})) << c.senha.toStdString();
        EXPECT_EQ(app->sessao()["eh_responsavel"], c.eh_resp) << c.senha.toStdString();
        // The screen goes before the notice is due, as when the shell moves on. The notice must
        // therefore not depend on the screen, and below its parent is the window.
        delete tela.data();
        // The notice is due at 400: nothing may be there at 399, and the one step more brings it.
        relogio.avancar(399);
        EXPECT_EQ(notice(app.get()), nullptr);
        relogio.avancar(1);
        QApplication::processEvents();  // notices open in turn, from the event loop
        QWidget* n = notice(app.get());
        // This also covers the rows with no notice: for them the pointer must be null, and the
        // turn ends on the next line.
        ASSERT_EQ(n != nullptr, !c.aviso.empty()) << c.senha.toStdString();
        if (!n) continue;
        EXPECT_EQ(n->findChild<QLabel*>(QStringLiteral("msg"))->text(), veltramond::base::i18n::tq(c.aviso));
        EXPECT_EQ(n->size(), QSize(540, 216));
        EXPECT_EQ(n->pos(), QPoint(690, 432));
        EXPECT_EQ(n->parentWidget(), app->janela());
        if (c.perfil == "tecnico") salvar_captura(n, QStringLiteral("aviso_senha_padrao"));
        QTest::mouseClick(n->findChild<QPushButton*>(QStringLiteral("btn_ok")), Qt::LeftButton);
        QApplication::processEvents();
        // Outside a running event loop, processEvents alone can leave objects released with
        // deleteLater alive. Sending the deferred deletions makes the lookup below see the notice
        // gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(notice(app.get()), nullptr);
    }
}

TEST_F(Login, LogDoLoginSemSenha)
{
    criar("professor");
    confirmar(QStringLiteral("certa"));
    const std::string l = log();
    EXPECT_NE(l.find("[INFO] login ok perfil=professor \u2192 navegar(experimentos)"), std::string::npos) << l;
    // The typed password is not part of the expected log line, so finding it anywhere in the log
    // would mean that it had leaked.
    EXPECT_EQ(l.find("certa"), std::string::npos);
}

TEST_F(Login, MatriculaEAvisoSemK1UmaVezPorExecucao)
{
    // The enrolment gets the institution and the fingerprint from this link, recorded as
    // "UFX|fp-9".
    app->sessao()["vinculo"] = Json{{"instituicao", "UFX"}, {"fingerprint", "fp-9"}};
    estado_k1 = "precisa_codigo";
    criar("professor");
    confirmar(QStringLiteral("certa"));
    EXPECT_EQ(matriculas, (std::vector<std::string>{"UFX|fp-9"}));
    // The notice opens in its turn, from the event loop.
    ASSERT_TRUE(vt_teste::esperar_ate("the notice", [&] { return !dialogos.empty(); }));
    ASSERT_EQ(dialogos.size(), 1u);
    EXPECT_EQ(dialogos[0], veltramond::base::i18n::tq("login.sem_k1_precisa_codigo"));
    EXPECT_NE(log().find("[AVISO] maquina sem K1 apos login (estado=precisa_codigo)"), std::string::npos);

    delete tela.data();
    criar("pesquisador");
    confirmar(QStringLiteral("certa"));
    // The second login enrols again, so only the warning is limited to once per run, not the
    // enrolment.
    EXPECT_EQ(matriculas.size(), 2u);
    EXPECT_EQ(dialogos.size(), 1u) << "once per run";

    // "ok" and "indisponivel" never warn; a group falls back to the fingerprint.
    for (const std::string estado : {"ok", "indisponivel"}) {
        // The once-per-run mark is cleared, so that silence in this turn comes from the state and
        // not from the warning already given above.
        _reiniciar_aviso_k1_para_testes();
        estado_k1 = estado;
        // With no institution in the link, the fingerprint is used in its place too, which gives
        // "fp-9|fp-9".
        app->sessao()["vinculo"] = Json{{"fingerprint", "fp-9"}};
        delete tela.data();
        criar("tecnico");
        confirmar(QStringLiteral("certa"));
        ASSERT_FALSE(matriculas.empty()) << estado;
        EXPECT_EQ(matriculas.back(), "fp-9|fp-9");
        EXPECT_EQ(dialogos.size(), 1u) << estado;
    }

    // The mark is cleared again and the state is neither of the two silent ones, so only the empty
    // link can explain that no warning comes.
    _reiniciar_aviso_k1_para_testes();
    estado_k1 = "precisa_criar";
    app->sessao()["vinculo"] = Json::object();
    matriculas.clear();
    delete tela.data();
    criar("professor");
    confirmar(QStringLiteral("certa"));
    EXPECT_TRUE(matriculas.empty()) << "no institution: no enrolment, no warning";
    EXPECT_EQ(dialogos.size(), 1u);
}

TEST_F(Login, VerificacaoRealContraOBackend)
{
    // The screen's default services: the staff check against the stand-in.
    BackendFalso backend;
    auto senhas = procedimentos_senhas(backend);
    backend.procedimentos_k1();
    usar_backend(backend.url());
    gravar_vinculo({{"instituicao", "UFX"}, {"campus_id", "c1"}, {"plano_id", "plano-1"}});
    // The backend is given the hash, not the password, so the plain text could reach it only
    // through a request from the login.
    senhas->definir("campus:c1", "pesquisador", g::_hash("pq-certa"));
    ServicosLogin s;
    // The work runs at once on the calling thread, so the result is already on the screen when
    // confirmar returns and the test has nothing to wait for.
    s.lancar = [](std::function<void()> f) { f(); };
    // The screen is built here by hand with its own services, so the profile has to be in the
    // session before the constructor runs.
    app->sessao()["perfil"] = "pesquisador";
    mostrar_tela(new TelaLogin(app.get(), s));
    // The wrong password goes first and the right one follows on the same screen, which also shows
    // that a real refusal leaves the login usable.
    confirmar(QStringLiteral("pq-errada"));
    EXPECT_TRUE(tela->erro_visivel());
    confirmar(QStringLiteral("pq-certa"));
    EXPECT_EQ(app->destinos, (std::vector<std::string>{"experimentos"}));
    EXPECT_EQ(app->sessao()["eh_responsavel"], false);
    EXPECT_FALSE(backend.algum_pedido_contem("pq-certa"));
}

// The backend out of reach and no copy of the password here: the screen says
// the password cannot be checked now, not that it is wrong.
TEST_F(Login, SemBackendNemCopiaDizQueNaoPodeConferir)
{
    BackendFalso backend;
    auto senhas = procedimentos_senhas(backend);
    backend.procedimentos_k1();
    usar_backend(backend.url());
    gravar_vinculo({{"instituicao", "UFX"}, {"campus_id", "c1"}, {"plano_id", "plano-1"}});
    // The password typed below is the right one, so the refusal can only come from the outage.
    senhas->definir("campus:c1", "pesquisador", g::_hash("pq-certa"));
    // From here until restaurar the backend answers with HTTP 503, Service Unavailable: it is
    // reached but cannot confirm anything.
    backend.falhar("", Falha::erro_http, 503);
    ServicosLogin s;
    s.lancar = [](std::function<void()> f) { f(); };
    app->sessao()["perfil"] = "pesquisador";
    mostrar_tela(new TelaLogin(app.get(), s));
    tela->resize(1920, 1080);
    app->show();
    confirmar(QStringLiteral("pq-certa"));
    salvar_captura(app.get(), QStringLiteral("sem_verificacao"));
    EXPECT_TRUE(app->destinos.empty());
    EXPECT_TRUE(tela->erro_visivel());
    EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq("login.erro_sem_verificacao"));

    // Once the backend answers, a wrong password is called wrong.
    backend.restaurar();
    // The screen is still the same one, so the new sentence must replace the one about the outage.
    confirmar(QStringLiteral("pq-errada"));
    EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq("login.erro"));
}

// A fresh machine of its own with no staff password set: the login says
// that none is set here and where it is set, not that the password is
// wrong; once a default is set, or a profile has its own, a wrong password
// is called wrong.
TEST_F(Login, SemSenhaDeEquipeDefinidaDizOndeEDefinida)
{
    namespace g = veltramond::dados::gerenciador;
    ServicosLogin s;
    s.lancar = [](std::function<void()> f) { f(); };
    // The check for the person responsible refuses everything, so the outcome rests on the staff
    // password alone.
    s.verificar_senha_responsavel = [](const std::string&) { return false; };
    struct Caso {
        const char* nome;
        std::string padrao;            // the setting
        const char* perfil_com_senha;  // a profile whose password was changed here, or nullptr
        const char* perfil;
        const char* chave;
    };
    // The password of one profile does not count for another: with only the technician's set, the
    // researcher is told that none is set, while the technician is told that the password is
    // wrong. A default, in clear or salted, counts for the profiles in its rows.
    const Caso casos[] = {
        {"nothing set, technician", "", nullptr, "tecnico", "login.erro_sem_senha"},
        {"nothing set, teacher", "", nullptr, "professor", "login.erro_sem_senha"},
        {"another profile has its own", "", "tecnico", "pesquisador", "login.erro_sem_senha"},
        {"the profile has its own", "", "tecnico", "tecnico", "login.erro"},
        {"a default is set", "4321", nullptr, "tecnico", "login.erro"},
        {"a salted default is set", g::forma_salgada("4321"), nullptr, "professor", "login.erro"},
    };
    // The program on the search path is a link: the sentence names the file
    // in the installation's own folder, the one the program reads.
    const std::string ini = veltramond::base::texto_caminho(veltramond::base::PASTA_BASE() / "veltramond.ini");
    EXPECT_EQ(g::arquivo_ini(), ini);
    for (const char* idioma : {"pt", "en", "es"}) {
        veltramond::base::i18n::carregar(idioma);
        const QString texto = veltramond::base::i18n::tq("login.erro_sem_senha", g::campos_senhas());
        // The sentence must name both the file and the setting, or the reader would not know what
        // to change.
        EXPECT_TRUE(texto.contains(QString::fromStdString(ini)) && texto.contains(QStringLiteral("senha_padrao_staff")))
            << idioma << ": " << texto.toStdString();
        // A brace left in the text means a placeholder that campos_senhas did not fill, such as
        // one misspelt in a single language.
        EXPECT_FALSE(texto.contains(QLatin1Char('{'))) << idioma;
    }
    veltramond::base::i18n::carregar("pt");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The passwords live in a file that outlasts the turn, so it is removed first; otherwise
        // the technician's password would carry over to the next rows.
        std::filesystem::remove(g::caminho_senhas());
        g::_definir_senha_padrao_staff_para_testes(c.padrao);
        if (c.perfil_com_senha) {
            // A result that tests as true stops the test here, since the rows with a changed
            // password mean nothing unless it was really saved.
            ASSERT_FALSE(g::salvar_senha(c.perfil_com_senha, "propria"));
        }
        app->sessao()["perfil"] = c.perfil;
        delete tela.data();
        mostrar_tela(new TelaLogin(app.get(), s));
        tela->resize(1920, 1080);
        // "0000" is neither the default "4321" nor the saved "propria", so every row ends in a
        // refusal and only the reason differs.
        confirmar(QStringLiteral("0000"));
        EXPECT_TRUE(app->destinos.empty());
        EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq(c.chave, g::campos_senhas()));
    }
    // The override and the file both outlive this test, so they are cleared for the ones that
    // follow.
    g::_definir_senha_padrao_staff_para_testes(std::nullopt);
    std::filesystem::remove(g::caminho_senhas());
}

// What senhas.json keeps from opening a profile, said at the login: a file
// that cannot be read (its passwords open nothing; the installation's
// default does, or nothing when none is set), an entry that matches no
// password (only removing it by hand helps, then the default opens, if
// set). Beside them, a wrong password is only called wrong. Every sentence
// names the file, the profile's entry where it is the cause, in each language.
TEST_F(Login, RecusaDizOQueOArquivoDeSenhasImpede)
{
    namespace g = veltramond::dados::gerenciador;
    ServicosLogin s;
    s.lancar = [](std::function<void()> f) { f(); };
    s.verificar_senha_responsavel = [](const std::string&) { return false; };
    // The text breaks off inside a string, so it is not valid JSON and no entry can be read from
    // it.
    const std::string danificado = "{\"professor\": \"pbkdf2:sha2";
    // This one is valid JSON and the entry is found, but its hash is cut short. The fault lies
    // with one profile, not with the whole file.
    const std::string cortada = "{\"professor\": \"pbkdf2:sha256:200000:00\"}";
    struct Caso {
        const char* nome;
        std::string arquivo;  // senhas.json, empty: none
        std::string padrao;
        const char* chave;
    };
    // Each kind of damage comes with and without a default, because the advice differs: with one
    // set, the default can still open the profile. The last two rows are the counterpart, where
    // nothing is damaged and the password is simply wrong.
    const Caso casos[] = {
        {"damaged file, default set", danificado, "4321", "login.erro_arquivo_ilegivel"},
        {"damaged file, no default", danificado, "", "login.erro_sem_senha_arquivo_ilegivel"},
        {"cut entry, default set", cortada, "4321", "login.erro_entrada_danificada"},
        {"cut entry, no default", cortada, "", "login.erro_entrada_danificada_sem_padrao"},
        {"no file, default set", "", "4321", "login.erro"},
        {"a good entry", "{\"professor\": \"" + g::forma_salgada("velha") + "\"}", "4321", "login.erro"},
    };
    veltramond::base::i18n::carregar("pt");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove(g::caminho_senhas());
        if (!c.arquivo.empty()) vt_teste::gravar_arquivo(g::caminho_senhas(), c.arquivo);
        g::_definir_senha_padrao_staff_para_testes(c.padrao);
        app->sessao()["perfil"] = "professor";
        delete tela.data();
        mostrar_tela(new TelaLogin(app.get(), s));
        tela->resize(1920, 1080);
        confirmar(QStringLiteral("o-que-estava-no-arquivo"));
        EXPECT_TRUE(app->destinos.empty());
        auto campos = g::campos_senhas();
        // campos_senhas is completed with the profile, which the sentences about a damaged entry
        // need in order to name it.
        campos.push_back({"perfil", "professor"});
        EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq(c.chave, campos));
    }
    const std::string arquivo = veltramond::base::texto_caminho(g::caminho_senhas());
    for (const char* idioma : {"pt", "en", "es"}) {
        veltramond::base::i18n::carregar(idioma);
        for (const char* chave : {"login.erro_arquivo_ilegivel", "login.erro_sem_senha_arquivo_ilegivel",
                                  "login.erro_entrada_danificada", "login.erro_entrada_danificada_sem_padrao"}) {
            // The fields are given by hand here, so this loop tests the sentences of each language
            // apart from what the login passes to them.
            const QString texto = veltramond::base::i18n::tq(
                chave, {{"ini", g::arquivo_ini()}, {"arquivo", arquivo}, {"perfil", "professor"}});
            EXPECT_TRUE(texto.contains(QString::fromStdString(arquivo))) << idioma << " " << chave;
            // A text equal to its own key is taken as a missing translation.
            EXPECT_NE(texto.toStdString(), chave) << idioma << " has no text for " << chave;
            EXPECT_FALSE(texto.contains(QLatin1Char('{'))) << idioma << " " << chave;
        }
    }
    // The language is global, so it is put back for the tests that follow.
    veltramond::base::i18n::carregar("pt");
    g::_definir_senha_padrao_staff_para_testes(std::nullopt);
    std::filesystem::remove(g::caminho_senhas());
}
