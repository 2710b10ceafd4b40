// Password recovery on the login screen against the stand-in backend and
// mail relay: the options offered, the code sent by e-mail, its failures,
// the new password's boxes and the reset taken as done only on an explicit
// yes; the code step's texts and the error's room in every language and at
// both screen sizes.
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

}  // namespace

// ---- recovery ----------------------------------------------------------------

namespace {

// The backend's edge function: makes a 6-digit code, e-mails it through the
// relay and keeps it for the reset procedures.
struct RecuperacaoFalsa {
    // Guards the code, the last reset and the send count, which the handlers write while the test
    // may be reading them.
    std::mutex mutex;
    std::string codigo;
    std::string relay;
    // The body of the latest reset request, kept even when its code was refused.
    Json ultimo_reset;
    int envios = 0;
};

// Wraps the code in a one-part multipart message with a base64 body. The ": " before the code is
// the mark codigo_do_email looks for, so the two must change together.
std::string mime_com_codigo(const std::string& codigo)
{
    const QByteArray texto = QByteArray("Seu codigo: ") + QByteArray::fromStdString(codigo);
    return "MIME-Version: 1.0\nFrom: nao-responda@exemplo.org\nTo: prof@exemplo.org\nSubject: Codigo\n"
           "Content-Type: multipart/mixed; boundary=\"b1\"\n\n--b1\nContent-Type: text/plain; charset=utf-8\n"
           "Content-Transfer-Encoding: base64\n\n" +
           texto.toBase64().toStdString() + "\n--b1--\n";
}

// Registers the sending function and both reset procedures over one shared state. The handlers
// hold that state by shared_ptr, and the returned pointer lets the test read what they received.
std::shared_ptr<RecuperacaoFalsa> edge_recuperacao(BackendFalso& b, const std::string& relay)
{
    auto r = std::make_shared<RecuperacaoFalsa>();
    r->relay = relay;
    b.funcao("otp-recuperar-senha", [r](const PedidoGravado& p) {
        std::lock_guard trava(r->mutex);
        // Each send makes a new code: the first gives "4" + "10007" = 410007, the second 410014.
        // An older code therefore stops matching once another is sent.
        r->codigo = "4" + std::to_string(10000 + 7 * ++r->envios);
        const Json pedido = {{"para", "prof@exemplo.org"},
                             {"fingerprint", "fp"},
                             {"mensagem_b64",
                              QByteArray::fromStdString(mime_com_codigo(r->codigo)).toBase64().toStdString()}};
        // The mail is posted before the answer is returned, so a test that sees the code step can
        // already look for the message in the relay.
        veltramond::rede::http::post_json(r->relay, {}, pedido, 5);
        (void)p;
        return RespostaFalsa::json({{"ok", true}, {"enviado", true}, {"emails_mascarados", {"p***f@exemplo.org"}}});
    });
    auto reset = [r](const Json& c) {
        std::lock_guard trava(r->mutex);
        // Stored before the comparison, so a test can inspect a refused request too.
        r->ultimo_reset = c;
        return Json{{"ok", texto_json(c, "p_codigo") == r->codigo}};
    };
    // Both procedures record into the same ultimo_reset; tests tell them apart by the keys in the
    // body, such as p_campus_id.
    b.rpc("redefinir_senha_campus_otp", reset);
    b.rpc("redefinir_senha_responsavel", reset);
    return r;
}

// Takes what follows the first ": ", so "Seu codigo: 410007" gives "410007". Without the mark the
// result is empty, which the callers' checks then report.
std::string codigo_do_email(const MensagemRecebida& m)
{
    const auto pos = m.texto.find(": ");
    return pos == std::string::npos ? std::string() : m.texto.substr(pos + 2);
}

}  // namespace

class Recuperacao : public Login {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it creates app, whose session is filled below.
        Login::SetUp();
        edge = edge_recuperacao(backend, relay.endpoint());
        usar_backend(backend.url());
        // Sending a code needs plano_id from here; without it the screen refuses before any
        // request.
        app->sessao()["vinculo"] = Json{{"instituicao", "UFX"}, {"campus_id", "c1"}, {"plano_id", "plano-1"}};
        info_resp = Json{{"nome", "Maria"}, {"email", "maria@uni.br"}};
    }
    // Looks the option up by object name, such as "rb_campus"; null means that the option was not
    // offered.
    QRadioButton* radio(const char* alvo)
    {
        return VL::box_recup(tela)->findChild<QRadioButton*>(QStringLiteral("rb_") + QString::fromLatin1(alvo));
    }
    // Opens the box and lets the options arrive from their worker.
    void abrir_caixa()
    {
        EXPECT_TRUE(premir(tela, "lbl_esqueci"));
        QApplication::processEvents();
    }
    // "Forgot my password" pressed: opens the box, or closes it when open.
    void esqueci() { EXPECT_TRUE(premir(tela, "lbl_esqueci")); }
    // Presses Save, then turns the event loop once so the outcome reaches the screen. With segurar
    // false the request itself has already run inside the press.
    void salvar()
    {
        EXPECT_TRUE(premir(VL::btn_recup_salvar(tela)));
        QApplication::processEvents();
    }
    void ate_o_codigo()
    {
        abrir_caixa();
        enviar();
        // In a helper an ASSERT returns from the helper alone. A test that must stop here too
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(VL::entry_codigo(tela), nullptr);
    }
    // Counts every visible match instead of finding the first, so options built twice show up as
    // 2.
    int radios_visiveis(const char* alvo)
    {
        int n = 0;
        for (auto* rb :
             VL::box_recup(tela)->findChildren<QRadioButton*>(QStringLiteral("rb_") + QString::fromLatin1(alvo)))
            n += rb->isVisibleTo(tela) ? 1 : 0;
        return n;
    }
    // A professor at the code step, with its Save button and the code the
    // e-mail brought.
    void ate_o_codigo_recebido()
    {
        criar("professor");
        ate_o_codigo();
        // A plain pointer to a button of the code step: use it only while that step is on screen.
        btn_salvar = VL::btn_recup_salvar(tela);
        ASSERT_NE(btn_salvar, nullptr);
        ASSERT_FALSE(relay.recebidas().empty());
        // The newest message is the one to read, since the backend accepts only the latest code.
        codigo = QString::fromStdString(codigo_do_email(relay.recebidas().back()));
    }
    void enviar()
    {
        EXPECT_TRUE(premir(VL::btn_recup_enviar(tela)));
        QApplication::processEvents();
    }
    // Replaces the three fields outright, so a loop can call it again without clearing them first.
    void preencher(const QString& codigo, const QString& a, const QString& b)
    {
        VL::entry_codigo(tela)->setText(codigo);
        VL::entry_nova1(tela)->setText(a);
        VL::entry_nova2(tela)->setText(b);
    }
    // Empty when no status label exists, so it can be called at any step.
    QString status() const { return VL::lbl_recup_status(tela) ? VL::lbl_recup_status(tela)->text() : QString(); }

    BackendFalso backend;
    RelayFalso relay;
    std::shared_ptr<RecuperacaoFalsa> edge;
    QPushButton* btn_salvar = nullptr;
    QString codigo;
};

// Walks the campus path from opening the box to success. The Responsible Professor's option is
// preselected, so the test has to pick campus before it sends.
TEST_F(Recuperacao, CampusPorCodigoEnviadoPorEmail)
{
    criar("professor");
    abrir_caixa();
    ASSERT_TRUE(tela->recup_visivel());
    ASSERT_NE(radio("responsavel"), nullptr);
    EXPECT_TRUE(radio("responsavel")->isChecked()) << "the Responsible Professor's option comes first";
    EXPECT_TRUE(radio("responsavel")->text().contains(QStringLiteral("m***a@uni.br")));
    salvar_captura(app.get(), QStringLiteral("recuperacao_escolha"));
    ASSERT_TRUE(premir(radio("campus")));
    enviar();

    const auto envio = backend.pedidos_em("/functions/v1/otp-recuperar-senha");
    ASSERT_EQ(envio.size(), 1u);
    // The whole body is compared, so an extra field in the request fails the test as much as a
    // missing one.
    EXPECT_EQ(envio[0].json(), (Json{{"plano_id", "plano-1"}, {"alvo", "campus"}, {"campus_id", "c1"}}));
    EXPECT_EQ(envio[0].cabecalho("Authorization"), "Bearer chave-publica-teste");
    ASSERT_NE(VL::entry_codigo(tela), nullptr) << "the code step is shown";
    const auto emails = relay.recebidas();
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_TRUE(emails[0].valida());
    const std::string codigo = codigo_do_email(emails[0]);
    ASSERT_EQ(codigo.size(), 6u);

    // The code is entered with a space on each side, while the request below must carry it without
    // them.
    preencher(QStringLiteral(" ") + QString::fromStdString(codigo) + QStringLiteral(" "), QStringLiteral("x"),
              QStringLiteral("x"));
    salvar_captura(app.get(), QStringLiteral("recuperacao_codigo"));
    salvar();
    {
        // The lock is limited to this block because the reset handlers take the same mutex; held
        // longer, it would block a later request.
        std::lock_guard trava(edge->mutex);
        EXPECT_EQ(edge->ultimo_reset, (Json{{"p_plano_id", "plano-1"},
                                            {"p_codigo", codigo},
                                            {"p_hash_novo", g::_hash("x")},
                                            {"p_campus_id", "c1"}}));
    }
    // The quotes are part of the search: it looks for the password as a whole JSON string, since a
    // bare x could turn up inside other words.
    EXPECT_FALSE(backend.algum_pedido_contem("\"x\""));
    EXPECT_NE(VL::box_recup(tela)->findChild<QLabel*>(QStringLiteral("lbl_recup_sucesso")), nullptr);
    // The new password is placed in the login's field with the focus there, ready to be confirmed.
    EXPECT_EQ(tela->entry_senha->text(), QStringLiteral("x"));
    EXPECT_EQ(tela->focusWidget(), tela->entry_senha);
    EXPECT_EQ(sincronizacoes, 0) << "a campus reset refreshes nothing local";
    salvar_captura(app.get(), QStringLiteral("recuperacao_sucesso"));

    // Closing after a success must discard that step: the next opening starts again at the choice
    // of option.
    esqueci();
    EXPECT_FALSE(tela->recup_visivel());
    abrir_caixa();
    ASSERT_NE(VL::btn_recup_enviar(tela), nullptr) << "a fresh choice step";
    EXPECT_TRUE(VL::btn_recup_enviar(tela)->isEnabled());
}

// Nothing is picked here, so the preselected Responsible Professor's option is used. Its hash goes
// out as p_senha_hash with no campus.
TEST_F(Recuperacao, ResponsavelGuardaPbkdf2ESincroniza)
{
    criar("professor");
    ate_o_codigo();
    // A wrong code first: the step stays as typed.
    preencher(QStringLiteral("000000"), QStringLiteral("nova-resp"), QStringLiteral("nova-resp"));
    // "000000" cannot match, because the codes made by the fake begin with 4.
    salvar();
    EXPECT_EQ(status(), veltramond::base::i18n::tq("login.recup_codigo_invalido"));
    EXPECT_EQ(VL::entry_nova1(tela)->text(), QStringLiteral("nova-resp"));
    EXPECT_EQ(sincronizacoes, 0);

    ASSERT_FALSE(relay.recebidas().empty());
    preencher(QString::fromStdString(codigo_do_email(relay.recebidas().back())), QStringLiteral("nova-resp"),
              QStringLiteral("nova-resp"));
    // From here work is queued: the press queues the reset, entregar runs it, and its success
    // queues the refresh as a second job.
    segurar = true;
    EXPECT_TRUE(premir(VL::btn_recup_salvar(tela)));
    entregar();
    // The refresh of the record may wait for the backend: it runs on its own worker.
    EXPECT_EQ(sincronizacoes, 0);
    // The reset has left the queue, so the one job remaining is the refresh.
    ASSERT_EQ(pendentes.size(), 1u);
    segurar = false;
    entregar();
    // The body is copied under the lock and examined after it is released.
    Json reset;
    {
        std::lock_guard trava(edge->mutex);
        reset = edge->ultimo_reset;
    }
    ASSERT_TRUE(reset.contains("p_senha_hash"));
    EXPECT_FALSE(reset.contains("p_campus_id"));
    // The hash is checked with pbkdf2_verify, not compared with a fresh one as the campus test
    // does with g::_hash.
    EXPECT_TRUE(rp::pbkdf2_verify("nova-resp", reset["p_senha_hash"].get<std::string>()));
    EXPECT_EQ(sincronizacoes, 1);
    EXPECT_EQ(tela->entry_senha->text(), QStringLiteral("nova-resp"));
}

TEST_F(Recuperacao, OpcoesOferecidas)
{
    // Four ways of having nobody to write to: no record, an empty record, an empty address, and
    // one with nothing before the @. In each, campus is the option offered and selected.
    const std::vector<std::optional<Json>> sem_responsavel = {std::nullopt, Json::object(),
                                                              Json{{"nome", "M"}, {"email", ""}},
                                                              Json{{"email", "@x.org"}}};
    for (const auto& info : sem_responsavel) {
        info_resp = info;
        criar("professor");
        abrir_caixa();
        EXPECT_EQ(radio("responsavel"), nullptr);
        ASSERT_NE(radio("campus"), nullptr);
        EXPECT_TRUE(radio("campus")->isChecked());
        EXPECT_EQ(VL::recup_alvo(tela), "campus");
        // Deletes the screen so the next case starts from a new one; the QPointer becomes null by
        // itself.
        delete tela.data();
    }
}

// Runs a table of failed sends. Each must show its own text, stay at the choice step and leave
// Send enabled for another try.
TEST_F(Recuperacao, FalhasDoEnvioDoCodigo)
{
    struct Caso {
        // Runs after the shared reset and before the screen is created, so what it changes is in
        // place when the screen reads it.
        std::function<void()> preparar;
        QString esperado;
        // 0 when the screen refuses on its own, 1 when the request reached the backend and the
        // failure came from there.
        std::size_t pedidos;
    };
    const QString falha = veltramond::base::i18n::tq("login.recup_falha_envio");
    const std::vector<Caso> casos = {
        {[&] {
             // Replaces the whole record, which drops plano_id.
             app->sessao()["vinculo"] = Json{{"instituicao", "UFX"}};
         },
         veltramond::base::i18n::tq("login.recup_erro_sem_plano"), 0},
        {[&] { app->sessao().erase("vinculo"); }, veltramond::base::i18n::tq("login.recup_erro_sem_plano"), 0},
        {[&] {
             backend.funcao("otp-recuperar-senha", [](const PedidoGravado&) {
                 // "ok" alone is not enough: with "enviado" false the send counts as failed.
                 return RespostaFalsa::json({{"ok", true}, {"enviado", false}});
             });
         },
         falha, 1},
        {[&] {
             backend.funcao("otp-recuperar-senha", [](const PedidoGravado&) {
                 // The backend's own reason is shown on a second line under the general text.
                 return RespostaFalsa::json({{"ok", false}, {"erro_envio", "caixa cheia"}});
             });
         },
         falha + QStringLiteral("\ncaixa cheia"), 1},
        {[&] {
             backend.funcao("otp-recuperar-senha", [](const PedidoGravado&) {
                 // A known value in "erro" is turned into a translated text of its own; the raw
                 // word is not shown.
                 return RespostaFalsa::json({{"ok", false}, {"erro", "campus_invalido"}});
             });
         },
         veltramond::base::i18n::tq("login.recup_erro_campus"), 1},
        {[&] {
             backend.funcao("otp-recuperar-senha", [](const PedidoGravado&) {
                 return RespostaFalsa::json({{"ok", false}, {"erro", "sem_responsavel"}});
             });
         },
         veltramond::base::i18n::tq("login.recup_erro_sem_email"), 1},
        {[&] { backend.falhar("/functions/v1/", Falha::erro_http, 400); },
         veltramond::base::i18n::tq("login.recup_erro_rede"), 1},
        {[&] {
             // The reply is valid JSON but not an object, and is reported like a network failure.
             backend.funcao("otp-recuperar-senha",
                            [](const PedidoGravado&) { return RespostaFalsa::json(Json::array({1})); });
         },
         veltramond::base::i18n::tq("login.recup_erro_rede"), 1},
    };
    for (std::size_t i = 0; i < casos.size(); ++i) {
        backend.limpar_pedidos();
        backend.restaurar();
        // Written afresh each round because the first two cases remove the plan. preparar comes
        // after it, so the case's change wins.
        app->sessao()["vinculo"] = Json{{"instituicao", "UFX"}, {"plano_id", "plano-1"}};
        casos[i].preparar();
        criar("professor");
        abrir_caixa();
        enviar();
        EXPECT_EQ(status(), casos[i].esperado) << i;
        EXPECT_EQ(backend.contar("/functions/v1/otp-recuperar-senha"), casos[i].pedidos) << i;
        EXPECT_EQ(VL::entry_codigo(tela), nullptr) << "the choice step stays " << i;
        ASSERT_NE(VL::btn_recup_enviar(tela), nullptr);
        EXPECT_TRUE(VL::btn_recup_enviar(tela)->isEnabled());
        // Case 3 is the one with the two-line message, which makes it the useful picture of a
        // failure.
        if (i == 3) {
            app->show();
            salvar_captura(app.get(), QStringLiteral("recuperacao_falha"));
        }
        delete tela.data();
    }
}

// Malformed codes and unequal passwords must be refused on the screen itself, with no request at
// all.
TEST_F(Recuperacao, FormaDoCodigoEDasSenhasAntesDeQualquerPedido)
{
    criar("professor");
    ate_o_codigo();
    // Forgets the request that sent the code, so the list at the end holds only what Save may have
    // caused.
    backend.limpar_pedidos();
    struct Caso {
        QString codigo, a, b;
        const char* chave;
    };
    // The code cases are too short, too long, holding a letter, and empty. Two empty passwords
    // count as different, and so do "a" and "a ", which shows that passwords are not trimmed.
    const std::vector<Caso> casos = {
        {QStringLiteral("12345"), QStringLiteral("x"), QStringLiteral("x"), "login.recup_codigo_invalido"},
        {QStringLiteral("1234567"), QStringLiteral("x"), QStringLiteral("x"), "login.recup_codigo_invalido"},
        {QStringLiteral("12a456"), QStringLiteral("x"), QStringLiteral("x"), "login.recup_codigo_invalido"},
        {QString(), QStringLiteral("x"), QStringLiteral("x"), "login.recup_codigo_invalido"},
        {QStringLiteral("123456"), QString(), QString(), "login.recup_senhas_diferentes"},
        {QStringLiteral("123456"), QStringLiteral("a"), QStringLiteral("a "), "login.recup_senhas_diferentes"},
    };
    for (const auto& c : casos) {
        preencher(c.codigo, c.a, c.b);
        ASSERT_TRUE(premir(VL::btn_recup_salvar(tela)));
        EXPECT_EQ(status(), veltramond::base::i18n::tq(c.chave)) << c.codigo.toStdString();
    }
    // Gives anything still queued the chance to run before the list is declared empty.
    QApplication::processEvents();
    EXPECT_TRUE(backend.pedidos().empty());
}

TEST_F(Recuperacao, FecharACaixaDuranteOEnvioDescartaOResultado)
{
    criar("professor");
    abrir_caixa();
    // Holds the send in the queue so the box can be closed while it is under way.
    segurar = true;
    // A double press sends one request.
    ASSERT_TRUE(premir_duas_vezes(VL::btn_recup_enviar(tela)));
    EXPECT_EQ(pendentes.size(), 1u);
    // While the send is pending the button is off and shows dots, which is what stops the second
    // press.
    EXPECT_FALSE(VL::btn_recup_enviar(tela)->isEnabled());
    EXPECT_EQ(VL::btn_recup_enviar(tela)->text(), QStringLiteral("..."));
    esqueci();
    EXPECT_FALSE(tela->recup_visivel());
    segurar = false;
    // The send runs now and its result arrives at a closed box: it must neither reopen it nor
    // leave a code step for the next opening.
    entregar();
    EXPECT_FALSE(tela->recup_visivel());
    abrir_caixa();
    ASSERT_NE(VL::btn_recup_enviar(tela), nullptr);
    EXPECT_TRUE(VL::btn_recup_enviar(tela)->isEnabled());
    EXPECT_EQ(VL::entry_codigo(tela), nullptr);
}

TEST_F(Recuperacao, OpcoesChegamDeUmTrabalhadorEAsAtrasadasSaoDescartadas)
{
    int consultas = 0;
    // Counts the lookups. It is set before criar, which hands servicos to the screen.
    servicos.info_responsavel = [this, &consultas] {
        ++consultas;
        return info_resp;
    };
    criar("professor");
    segurar = true;
    esqueci();
    // The box is up at once; the record is not asked for on this thread.
    EXPECT_TRUE(tela->recup_visivel());
    EXPECT_EQ(consultas, 0);
    EXPECT_NE(VL::box_recup(tela)->findChild<QLabel*>(QStringLiteral("lbl_recup_buscando")), nullptr);
    EXPECT_EQ(VL::btn_recup_enviar(tela), nullptr);
    // Closed and opened again before the first answer: only the second counts.
    esqueci();
    esqueci();
    // Each opening queued its own lookup; closing the box does not take the first one back.
    ASSERT_EQ(pendentes.size(), 2u);
    segurar = false;
    entregar();
    // Both lookups run, yet the checks below find one row of each option, so the late first answer
    // was dropped.
    EXPECT_EQ(consultas, 2);
    EXPECT_EQ(radios_visiveis("responsavel"), 1);
    EXPECT_EQ(radios_visiveis("campus"), 1);
    ASSERT_NE(VL::btn_recup_enviar(tela), nullptr);
    EXPECT_EQ(VL::recup_alvo(tela), "responsavel");

    // An answer for a box closed meanwhile builds nothing in it.
    esqueci();
    segurar = true;
    esqueci();
    esqueci();
    segurar = false;
    // The lookup queued by the last opening runs after that opening was closed again, so no button
    // and no option group may appear.
    entregar();
    EXPECT_FALSE(tela->recup_visivel());
    EXPECT_EQ(VL::btn_recup_enviar(tela), nullptr);
    EXPECT_EQ(VL::grupo_alvo(tela), nullptr);
}

TEST_F(Recuperacao, SalvarFicaDesligadoDuranteARedefinicaoEARedeNaoPassaPorCodigoInvalido)
{
    // Stops the test if the helper failed; otherwise it would go on with a null btn_salvar.
    ASSERT_NO_FATAL_FAILURE(ate_o_codigo_recebido());

    struct Caso {
        const char* nome;
        // Runs after the form is filled, so a case can also overwrite the fields, as "wrong code"
        // does.
        std::function<void()> preparar;
        const char* chave;
    };
    // A 503, an unreachable server, an empty address and a reply that is not JSON are told as
    // network trouble. A 400 and a reply with "ok" false are told as an invalid code.
    const std::vector<Caso> casos = {
        {"server error", [&] { backend.falhar("/rest/v1/rpc/", Falha::erro_http, 503); },
         "login.recup_erro_rede_salvar"},
        {"no server", [&] { usar_backend("http://127.0.0.1:1"); }, "login.recup_erro_rede_salvar"},
        {"no settings", [&] { usar_backend(""); }, "login.recup_erro_rede_salvar"},
        {"not JSON", [&] { backend.falhar("/rest/v1/rpc/", Falha::lixo); }, "login.recup_erro_rede_salvar"},
        {"refused by status", [&] { backend.falhar("/rest/v1/rpc/", Falha::erro_http, 400); },
         "login.recup_codigo_invalido"},
        {"wrong code", [&] { preencher(QStringLiteral("000000"), QStringLiteral("n1"), QStringLiteral("n1")); },
         "login.recup_codigo_invalido"},
    };
    for (const auto& c : casos) {
        // Undoes the previous case, both the injected failure and the changed address, so the
        // cases do not depend on their order.
        backend.restaurar();
        usar_backend(backend.url());
        preencher(codigo, QStringLiteral("n1"), QStringLiteral("n1"));
        c.preparar();
        ASSERT_TRUE(premir(btn_salvar));
        QApplication::processEvents();
        EXPECT_EQ(status(), veltramond::base::i18n::tq(c.chave)) << c.nome;
        // After a failure the button is on again and the passwords are still there, so the user
        // can retry without typing them again.
        EXPECT_TRUE(btn_salvar->isEnabled()) << c.nome;
        EXPECT_EQ(VL::entry_nova1(tela)->text(), QStringLiteral("n1")) << c.nome;
    }

    // While a reset runs the button is off: a second press sends nothing more.
    backend.restaurar();
    usar_backend(backend.url());
    backend.limpar_pedidos();
    preencher(codigo, QStringLiteral("n1"), QStringLiteral("n1"));
    segurar = true;
    ASSERT_TRUE(premir_duas_vezes(btn_salvar));
    EXPECT_FALSE(btn_salvar->isEnabled());
    EXPECT_EQ(status(), QStringLiteral("..."));
    ASSERT_TRUE(premir(btn_salvar));
    // Three presses, a double one and a single one, have left a single job in the queue.
    EXPECT_EQ(pendentes.size(), 1u);
    segurar = false;
    entregar();
    EXPECT_EQ(backend.contar("/rest/v1/rpc/redefinir_senha_responsavel"), 1u);
    EXPECT_NE(VL::box_recup(tela)->findChild<QLabel*>(QStringLiteral("lbl_recup_sucesso")), nullptr);
    EXPECT_EQ(tela->entry_senha->text(), QStringLiteral("n1"));
}

// A reset is done only when the backend's "ok" is JSON true: "false", "0",
// [false], {"v":false}, 1 and every other answer leave the code step as it
// was, with the refusal (an object) or the network failure (anything else)
// said, and the login's field untouched.
TEST_F(Recuperacao, SoOTrueDoBackendDaARedefinicaoPorFeita)
{
    // A real code is used throughout, so the outcome depends on the reply alone.
    ASSERT_NO_FATAL_FAILURE(ate_o_codigo_recebido());
    std::vector<Json> respostas;
    // Each value is tried as "ok" and as the whole reply. For true, {"ok":true} is the yes, while
    // a bare true is not an object and counts as a network failure.
    for (const Json& r : vt_teste::respostas_de_todo_tipo()) {
        respostas.push_back(Json{{"ok", r}});
        respostas.push_back(r);
    }
    // The one yes last: it closes the code step.
    std::stable_partition(respostas.begin(), respostas.end(),
                          [](const Json& r) { return !(r.is_object() && r.contains("ok") && r["ok"] == Json(true)); });
    for (const Json& r : respostas) {
        SCOPED_TRACE(r.dump());
        const bool sim = r.is_object() && r.contains("ok") && r["ok"] == Json(true);
        // Both procedures give the same reply, so the result does not depend on which option was
        // selected.
        for (const char* procedimento : {"redefinir_senha_responsavel", "redefinir_senha_campus_otp"})
            backend.rpc(procedimento, [r](const Json&) { return r; });
        preencher(codigo, QStringLiteral("n1"), QStringLiteral("n1"));
        btn_salvar->click();
        QApplication::processEvents();
        // A reset taken as done ends the code step: nothing further to try.
        ASSERT_EQ(VL::box_recup(tela)->findChild<QLabel*>(QStringLiteral("lbl_recup_sucesso")) != nullptr, sim);
        if (sim) {
            EXPECT_EQ(tela->entry_senha->text(), QStringLiteral("n1"));
            // The code step that btn_salvar belongs to is over, so the loop ends here.
            break;
        }
        EXPECT_EQ(status(), veltramond::base::i18n::tq(r.is_object() ? "login.recup_codigo_invalido"
                                                                     : "login.recup_erro_rede_salvar"));
        EXPECT_TRUE(tela->entry_senha->text().isEmpty());
    }
}

// The code counts as sent only when "ok" and "enviado" are both JSON true.
TEST_F(Recuperacao, SoOTrueDoBackendDaOCodigoPorEnviado)
{
    for (const Json& r : vt_teste::respostas_de_todo_tipo()) {
        // The tested value goes into one key while the other is true, so each key is shown to be
        // needed by itself.
        for (const bool no_ok : {true, false}) {
            const Json resposta = no_ok ? Json{{"ok", r}, {"enviado", true}} : Json{{"ok", true}, {"enviado", r}};
            SCOPED_TRACE(resposta.dump());
            backend.funcao("otp-recuperar-senha",
                           [resposta](const PedidoGravado&) { return RespostaFalsa::json(resposta); });
            criar("professor");
            abrir_caixa();
            enviar();
            // JSON comparison keeps types apart: 1 and "true" are not equal to true.
            const bool sim = r == Json(true);
            EXPECT_EQ(VL::entry_codigo(tela) != nullptr, sim);
            if (!sim) {
                // The replies carry no reason, so the general text is expected for every refusal.
                EXPECT_EQ(status(), veltramond::base::i18n::tq("login.recup_falha_envio"));
            }
            // An accepted send moves to the code step, so each reply gets a new screen.
            delete tela.data();
        }
    }
}

// hint of each entry, in each language and at both screen sizes.
TEST_F(Login, PassoDoCodigoMostraTextosInteiros)
{
    vt_teste::FontesDoPrograma fontes;
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}})
        for (const char* idioma : {"pt", "en", "es"}) {
            // The language is loaded before criar so that the screen is built with its texts.
            veltramond::base::i18n::carregar(idioma);
            app->sw_ = w;
            app->sh_ = h;
            app->resize(w, h);
            // Removes the screen of the previous round; in the first round tela is null and
            // nothing happens.
            delete tela.data();
            criar("professor");
            // criar sizes the screen to 1920x1080, so the size under test has to be set again
            // afterwards.
            tela->resize(w, h);
            ASSERT_TRUE(premir(tela, "lbl_esqueci"));
            // Goes straight to the code step: this fixture sets up no backend to send a code.
            VL::mostrar_fase_codigo(tela, "professor");
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            ASSERT_NE(VL::entry_nova2(tela), nullptr);
            // An empty result means that no text is cut; otherwise the returned text appears in
            // the failure.
            EXPECT_EQ(vt_teste::texto_cortado(VL::box_recup(tela)), "") << idioma << " " << w << "x" << h;
            EXPECT_EQ(VL::entry_nova1(tela)->width(), VL::entry_nova2(tela)->width()) << idioma << " " << w << "x" << h;
        }
    app->hide();
    // The language is shared by the whole program, so it is put back for whatever runs next.
    veltramond::base::i18n::carregar("pt");
}

// The error's room is kept from the start: when an error appears (any of
// its texts, in every language, at both reference screens) no button of the
// card moves, and the error is shown whole.
TEST_F(Login, ErroQueApareceNaoMoveOsBotoes)
{
    namespace g = veltramond::dados::gerenciador;
    const std::pair<int, int> telas[] = {{1920, 1080}, {1366, 768}};
    // Three different refusals, so the reserved room is tried with each one's text.
    const g::ConferenciaSenha respostas[] = {g::ConferenciaSenha::errada, g::ConferenciaSenha::indisponivel,
                                             g::ConferenciaSenha::sem_senha};
    for (const auto& [w, h] : telas)
        for (const char* idioma : {"pt", "en", "es"})
            for (const auto resposta : respostas) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + idioma + " resposta " +
                             std::to_string(static_cast<int>(resposta)));
                veltramond::base::i18n::carregar(idioma);
                // Set before criar, so the screen made in this round answers with this refusal.
                servicos.conferir_senha = [resposta](const std::string&, const std::string&) { return resposta; };
                servicos.verificar_senha_responsavel = [](const std::string&) { return false; };
                app->sh_ = h;
                app->sw_ = w;
                app->resize(w, h);
                criar("pesquisador");
                tela->resize(w, h);
                app->show();
                tela->show();
                QApplication::processEvents();
                // Gives a button's corner relative to the screen, or (-1, -1) when there is no
                // such button.
                const auto onde = [&](const char* nome) {
                    auto* b = tela->findChild<QPushButton*>(QString::fromLatin1(nome));
                    return b ? b->mapTo(tela.data(), QPoint(0, 0)) : QPoint(-1, -1);
                };
                // Measured after the layout has settled and before anything is typed, as the
                // reference for the comparison below.
                const QPoint confirmar_antes = onde("btn_confirmar"), cancelar_antes = onde("btn_cancelar");
                // Without this a missing button would give (-1, -1) both times and pass as
                // unmoved.
                ASSERT_NE(confirmar_antes, QPoint(-1, -1));
                // Real key events, with Return to submit, take the same way as a user at the
                // keyboard.
                QTest::keyClicks(tela->entry_senha, QStringLiteral("errada"));
                QTest::keyClick(tela->entry_senha, Qt::Key_Return);
                // Waits for the error itself, as the check need not have finished when the key
                // event returns.
                ASSERT_TRUE(vt_teste::esperar_ate("the error", [&] { return tela->erro_visivel(); }));
                QApplication::processEvents();
                EXPECT_EQ(onde("btn_confirmar"), confirmar_antes);
                EXPECT_EQ(onde("btn_cancelar"), cancelar_antes);
                // Whole: the label is at least as tall as its text needs.
                EXPECT_GE(tela->lbl_erro->height(), tela->lbl_erro->heightForWidth(tela->lbl_erro->width()));
                // One picture per language, on the smaller screen, where room is tightest.
                if (resposta == g::ConferenciaSenha::indisponivel && w == 1366)
                    salvar_captura(app.get(), QStringLiteral("erro_reservado_") + QString::fromLatin1(idioma));
                delete tela.data();
            }
    veltramond::base::i18n::carregar("pt");
}
