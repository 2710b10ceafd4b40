// The login screen offscreen: layout per profile, the confirmation on an
// injected worker, the notices, the enrolment warning and password recovery
// against the stand-in backend and mail relay.
#include <filesystem>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "dados/gerenciador_senhas.h"
#include "instituicao/ambiente.h"
#include "instituicao/responsavel_cache.h"
#include "login/senhas_falsas.h"
#include "suporte/relay_falso.h"
#include "suporte/texto_cabe.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/login/tela_login.h"
#include "login/vista_login.h"
#include "telas/comum/utils.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"
#include "suporte/respostas_json.h"

namespace {
using namespace veltramond::telas::login;
using namespace vt_teste;
using Json = nlohmann::ordered_json;
using VL = veltramond::telas::login::TelaLoginTeste;
namespace g = veltramond::dados::gerenciador;
namespace rp = veltramond::instituicao::responsavel_cache;

// The stand-in window starting from this screen's session; navigations are
// also kept by name only.
class AppFalso : public vt_teste::AppTelasFalso {
public:
    AppFalso() { _sessao = Json{{"perfil", "professor"}, {"vinculo", Json::object()}}; }
    void navegar(const std::string& nome, const Json& kwargs = Json::object()) override
    {
        AppTelasFalso::navegar(nome, kwargs);
        destinos.push_back(nome);
    }
    std::vector<std::string> destinos;
};

void salvar_captura(QWidget* w, const QString& nome)
{
    const QString pasta = QStringLiteral("/tmp/login_capturas");
    QDir().mkpath(pasta);
    QApplication::processEvents();  // pending layout of widgets shown just now
    w->grab().save(pasta + QStringLiteral("/") + nome + QStringLiteral(".png"));
}

class Login : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        veltramond::base::i18n::carregar("pt");
        _reiniciar_aviso_k1_para_testes();
        app = std::make_shared<AppFalso>();
        servicos.verificar_senha = [this](const std::string& p, const std::string& s) {
            verificados.push_back(p);
            return s == "certa";
        };
        servicos.verificar_senha_responsavel = [this](const std::string& s) {
            ++tentativas_resp;
            return s == "resp" || s == "resp-fabrica" || s == "certa";
        };
        servicos.setup_k1_silencioso = [this](const std::string& gr, const std::string& fp) {
            matriculas.push_back(gr + "|" + fp);
            return estado_k1;
        };
        servicos.info_responsavel = [this] { return info_resp; };
        servicos.sincronizar_responsavel = [this] { ++sincronizacoes; };
        servicos.senha_padrao_staff = [] { return std::string("4321"); };
        servicos.senha_padrao_responsavel = [] { return std::string("resp-fabrica"); };
        servicos.lancar = [this](std::function<void()> f) {
            if (segurar)
                pendentes.push_back(std::move(f));
            else
                f();
        };
        veltramond::telas::comum::utils::_responder_dialogos(
            [this](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                dialogos.push_back(p.msg);
                return std::string("ok");
            });
    }
    void TearDown() override
    {
        delete tela.data();
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        AmbienteInstituicao::TearDown();
    }
    TelaLogin* criar(const std::string& perfil = "professor")
    {
        if (perfil.empty())
            app->sessao().erase("perfil");
        else
            app->sessao()["perfil"] = perfil;
        return mostrar_tela(new TelaLogin(app.get(), servicos));
    }
    // The screen as the window shows it, in front, with the keyboard in it.
    TelaLogin* mostrar_tela(TelaLogin* t)
    {
        tela = t;
        tela->resize(1920, 1080);
        tela->show();
        EXPECT_TRUE(mostrar(app.get()));
        return tela;
    }
    // The password typed and Confirmar pressed.
    void confirmar(const QString& senha)
    {
        tela->entry_senha->setText(senha);
        EXPECT_TRUE(premir(tela, "btn_confirmar"));
        // The check's hand-back, then the enrolment's.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void entregar()
    {
        auto fs = std::move(pendentes);
        pendentes.clear();
        for (auto& f : fs) f();
        QApplication::processEvents();
    }

    std::shared_ptr<AppFalso> app;
    ServicosLogin servicos;
    QPointer<TelaLogin> tela;
    veltramond::telas::comum::utils::RelogioManual relogio;
    std::vector<std::string> verificados, matriculas;
    std::vector<QString> dialogos;
    std::vector<std::function<void()>> pendentes;
    bool segurar = false;
    int tentativas_resp = 0, sincronizacoes = 0;
    std::string estado_k1 = "ok";
    std::optional<Json> info_resp;
};

QWidget* notice(QWidget* janela) { return janela->findChild<QWidget*>(QStringLiteral("aviso_senha_padrao")); }

}  // namespace

TEST(LoginMedidas, TamanhosPorAlturaDeTela)
{
    const auto a = medidas_login(768);
    EXPECT_EQ((std::vector<int>{a.font_titulo, a.font_label, a.font_botao, a.font_icone, a.btn_width, a.btn_height,
                                a.entry_width - a.btn_height, a.card_pad}),
              (std::vector<int>{18, 14, 14, 42, 180, 44, 236, 32}));
    const auto b = medidas_login(1080);
    EXPECT_EQ((std::vector<int>{b.font_titulo, b.font_label, b.font_botao, b.font_icone, b.btn_width, b.btn_height,
                                b.entry_width - b.btn_height, b.card_pad, b.raio}),
              (std::vector<int>{25, 18, 19, 60, 180, 54, 226, 45, 13}));
    const auto n = medidas_aviso_padrao(1920, 1080);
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
    const std::vector<Caso> casos = {
        {"", "login.titulo_professor", "perfil.professor", "login.ajuda_professor", "#142748", true},
        {"pesquisador", "login.titulo_pesquisador", "perfil.pesquisador", "login.ajuda", "#3d2710", false},
        {"tecnico", "login.titulo_tecnico", "perfil.tecnico", "login.ajuda_tecnico", "#7c2d2f", false},
        {"desconhecido", "login.titulo_pesquisador", "perfil.pesquisador", "login.ajuda", "#142748", false},
    };
    for (const auto& c : casos) {
        criar(c.perfil);
        EXPECT_EQ(VL::titulo(tela)->text(), veltramond::base::i18n::tq(c.titulo)) << c.perfil;
        EXPECT_EQ(VL::selo(tela)->text().trimmed(), veltramond::base::i18n::tq(c.badge)) << c.perfil;
        EXPECT_EQ(VL::cor_glow(tela), c.glow) << c.perfil;
        EXPECT_TRUE(tela->findChild<QFrame*>(QStringLiteral("card"))
                        ->styleSheet()
                        .contains(QString::fromStdString(c.glow), Qt::CaseInsensitive));
        EXPECT_EQ(botao(tela, "lbl_esqueci") != nullptr, c.esqueci) << c.perfil;
        EXPECT_EQ(VL::box_recup(tela) != nullptr, c.esqueci) << c.perfil;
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
        std::function<bool()> efeito;
        const char* o_que;
    };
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
        verificados.clear();
        app->destinos.clear();
        delete tela.data();
        criar("professor");
        ASSERT_FALSE(c.efeito()) << "before the input";
        if (c.tecla == Qt::Key_unknown) {
            ASSERT_TRUE(premir(tela, c.nome));
        } else {
            if (*c.nome) achar(tela, c.nome)->setFocus();
            ASSERT_TRUE(teclar(tela, c.tecla, c.tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier));
        }
        QApplication::processEvents();
        EXPECT_TRUE(c.efeito());
    }
    // The two toggles go back with a second press; leaving keeps the profile.
    ASSERT_TRUE(premir(tela, "btn_ajuda"));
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
        ASSERT_EQ(tela->window()->focusWidget(), tela->entry_senha);
        std::vector<std::string> vistos;
        for (std::size_t i = 0; i < ordem.size(); ++i) {
            ASSERT_TRUE(teclar(tela, Qt::Key_Tab));
            QWidget* f = tela->window()->focusWidget();
            vistos.push_back(f ? f->objectName().toStdString() : std::string());
        }
        EXPECT_EQ(vistos, ordem);
    }
}

TEST_F(Login, SenhaErradaDoTecnicoNaoTentaOResponsavel)
{
    criar("tecnico");
    app->show();
    confirmar(QStringLiteral("resp"));
    EXPECT_EQ(tentativas_resp, 0);
    EXPECT_TRUE(app->destinos.empty());
    EXPECT_TRUE(tela->erro_visivel());
    EXPECT_TRUE(tela->entry_senha->text().isEmpty());
    EXPECT_TRUE(tela->entry_senha->isEnabled());
    EXPECT_TRUE(botao(tela, "btn_confirmar")->isEnabled());
    EXPECT_EQ(botao(tela, "btn_confirmar")->text(), veltramond::base::i18n::tq("comum.confirmar"));
    EXPECT_EQ(tela->focusWidget(), tela->entry_senha);
    EXPECT_EQ(tela->cor_borda(), veltramond::base::cores::cor("ERRO"));
    EXPECT_FALSE(app->sessao().contains("eh_responsavel"));
    salvar_captura(app.get(), QStringLiteral("tecnico_erro"));
    relogio.avancar(1999);
    EXPECT_EQ(tela->cor_borda(), veltramond::base::cores::cor("ERRO"));
    relogio.avancar(1);
    EXPECT_EQ(tela->cor_borda(), "#595959");
    EXPECT_TRUE(tela->erro_visivel()) << "the error stays until the screen is left";
}

TEST_F(Login, OcupadoDuranteAVerificacaoEResultadoTardioDescartado)
{
    criar("pesquisador");
    segurar = true;
    // An impatient double press, then Return: one check.
    ASSERT_TRUE(premir_duas_vezes(achar(tela, "btn_confirmar")));
    ASSERT_TRUE(teclar(tela, Qt::Key_Return));
    QApplication::processEvents();
    EXPECT_EQ(pendentes.size(), 1u);
    EXPECT_FALSE(botao(tela, "btn_confirmar")->isEnabled());
    EXPECT_EQ(botao(tela, "btn_confirmar")->text(), QStringLiteral("..."));
    EXPECT_FALSE(tela->entry_senha->isEnabled());
    EXPECT_TRUE(botao(tela, "btn_cancelar")->isEnabled());
    ASSERT_TRUE(teclar(tela, Qt::Key_Escape));
    delete tela.data();  // the shell destroys the screen it leaves
    segurar = false;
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
        servicos.senha_padrao_staff = [p = c.padrao_staff] { return p; };
        app->destinos.clear();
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
        delete tela.data();
        relogio.avancar(399);
        EXPECT_EQ(notice(app.get()), nullptr);
        relogio.avancar(1);
        QApplication::processEvents();  // notices open in turn, from the event loop
        QWidget* n = notice(app.get());
        ASSERT_EQ(n != nullptr, !c.aviso.empty()) << c.senha.toStdString();
        if (!n) continue;
        EXPECT_EQ(n->findChild<QLabel*>(QStringLiteral("msg"))->text(), veltramond::base::i18n::tq(c.aviso));
        EXPECT_EQ(n->size(), QSize(540, 216));
        EXPECT_EQ(n->pos(), QPoint(690, 432));
        EXPECT_EQ(n->parentWidget(), app->janela());
        if (c.perfil == "tecnico") salvar_captura(n, QStringLiteral("aviso_senha_padrao"));
        QTest::mouseClick(n->findChild<QPushButton*>(QStringLiteral("btn_ok")), Qt::LeftButton);
        QApplication::processEvents();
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
    EXPECT_EQ(l.find("certa"), std::string::npos);
}

TEST_F(Login, MatriculaEAvisoSemK1UmaVezPorExecucao)
{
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
    EXPECT_EQ(matriculas.size(), 2u);
    EXPECT_EQ(dialogos.size(), 1u) << "once per run";

    // "ok" and "indisponivel" never warn; a group falls back to the fingerprint.
    for (const std::string estado : {"ok", "indisponivel"}) {
        _reiniciar_aviso_k1_para_testes();
        estado_k1 = estado;
        app->sessao()["vinculo"] = Json{{"fingerprint", "fp-9"}};
        delete tela.data();
        criar("tecnico");
        confirmar(QStringLiteral("certa"));
        ASSERT_FALSE(matriculas.empty()) << estado;
        EXPECT_EQ(matriculas.back(), "fp-9|fp-9");
        EXPECT_EQ(dialogos.size(), 1u) << estado;
    }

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
    senhas->definir("campus:c1", "pesquisador", g::_hash("pq-certa"));
    ServicosLogin s;
    s.lancar = [](std::function<void()> f) { f(); };
    app->sessao()["perfil"] = "pesquisador";
    mostrar_tela(new TelaLogin(app.get(), s));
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
    senhas->definir("campus:c1", "pesquisador", g::_hash("pq-certa"));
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
    s.verificar_senha_responsavel = [](const std::string&) { return false; };
    struct Caso {
        const char* nome;
        std::string padrao;            // the setting
        const char* perfil_com_senha;  // a profile whose password was changed here, or nullptr
        const char* perfil;
        const char* chave;
    };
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
        EXPECT_TRUE(texto.contains(QString::fromStdString(ini)) && texto.contains(QStringLiteral("senha_padrao_staff")))
            << idioma << ": " << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1Char('{'))) << idioma;
    }
    veltramond::base::i18n::carregar("pt");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove(g::caminho_senhas());
        g::_definir_senha_padrao_staff_para_testes(c.padrao);
        if (c.perfil_com_senha) {
            ASSERT_FALSE(g::salvar_senha(c.perfil_com_senha, "propria"));
        }
        app->sessao()["perfil"] = c.perfil;
        delete tela.data();
        mostrar_tela(new TelaLogin(app.get(), s));
        tela->resize(1920, 1080);
        confirmar(QStringLiteral("0000"));
        EXPECT_TRUE(app->destinos.empty());
        EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq(c.chave, g::campos_senhas()));
    }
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
    const std::string danificado = "{\"professor\": \"pbkdf2:sha2";
    const std::string cortada = "{\"professor\": \"pbkdf2:sha256:200000:00\"}";
    struct Caso {
        const char* nome;
        std::string arquivo;  // senhas.json, empty: none
        std::string padrao;
        const char* chave;
    };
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
        campos.push_back({"perfil", "professor"});
        EXPECT_EQ(tela->lbl_erro->text(), veltramond::base::i18n::tq(c.chave, campos));
    }
    const std::string arquivo = veltramond::base::texto_caminho(g::caminho_senhas());
    for (const char* idioma : {"pt", "en", "es"}) {
        veltramond::base::i18n::carregar(idioma);
        for (const char* chave : {"login.erro_arquivo_ilegivel", "login.erro_sem_senha_arquivo_ilegivel",
                                  "login.erro_entrada_danificada", "login.erro_entrada_danificada_sem_padrao"}) {
            const QString texto = veltramond::base::i18n::tq(
                chave, {{"ini", g::arquivo_ini()}, {"arquivo", arquivo}, {"perfil", "professor"}});
            EXPECT_TRUE(texto.contains(QString::fromStdString(arquivo))) << idioma << " " << chave;
            EXPECT_NE(texto.toStdString(), chave) << idioma << " has no text for " << chave;
            EXPECT_FALSE(texto.contains(QLatin1Char('{'))) << idioma << " " << chave;
        }
    }
    veltramond::base::i18n::carregar("pt");
    g::_definir_senha_padrao_staff_para_testes(std::nullopt);
    std::filesystem::remove(g::caminho_senhas());
}

// ---- recovery ----------------------------------------------------------------

namespace {

// The backend's edge function: makes a 6-digit code, e-mails it through the
// relay and keeps it for the reset procedures.
struct RecuperacaoFalsa {
    std::mutex mutex;
    std::string codigo;
    std::string relay;
    Json ultimo_reset;
    int envios = 0;
};

std::string mime_com_codigo(const std::string& codigo)
{
    const QByteArray texto = QByteArray("Seu codigo: ") + QByteArray::fromStdString(codigo);
    return "MIME-Version: 1.0\nFrom: nao-responda@exemplo.org\nTo: prof@exemplo.org\nSubject: Codigo\n"
           "Content-Type: multipart/mixed; boundary=\"b1\"\n\n--b1\nContent-Type: text/plain; charset=utf-8\n"
           "Content-Transfer-Encoding: base64\n\n" +
           texto.toBase64().toStdString() + "\n--b1--\n";
}

std::shared_ptr<RecuperacaoFalsa> edge_recuperacao(BackendFalso& b, const std::string& relay)
{
    auto r = std::make_shared<RecuperacaoFalsa>();
    r->relay = relay;
    b.funcao("otp-recuperar-senha", [r](const PedidoGravado& p) {
        std::lock_guard trava(r->mutex);
        r->codigo = "4" + std::to_string(10000 + 7 * ++r->envios);
        const Json pedido = {{"para", "prof@exemplo.org"},
                             {"fingerprint", "fp"},
                             {"mensagem_b64",
                              QByteArray::fromStdString(mime_com_codigo(r->codigo)).toBase64().toStdString()}};
        veltramond::rede::http::post_json(r->relay, {}, pedido, 5);
        (void)p;
        return RespostaFalsa::json({{"ok", true}, {"enviado", true}, {"emails_mascarados", {"p***f@exemplo.org"}}});
    });
    auto reset = [r](const Json& c) {
        std::lock_guard trava(r->mutex);
        r->ultimo_reset = c;
        return Json{{"ok", texto_json(c, "p_codigo") == r->codigo}};
    };
    b.rpc("redefinir_senha_campus_otp", reset);
    b.rpc("redefinir_senha_responsavel", reset);
    return r;
}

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
        Login::SetUp();
        edge = edge_recuperacao(backend, relay.endpoint());
        usar_backend(backend.url());
        app->sessao()["vinculo"] = Json{{"instituicao", "UFX"}, {"campus_id", "c1"}, {"plano_id", "plano-1"}};
        info_resp = Json{{"nome", "Maria"}, {"email", "maria@uni.br"}};
    }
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
    void salvar()
    {
        EXPECT_TRUE(premir(VL::btn_recup_salvar(tela)));
        QApplication::processEvents();
    }
    void ate_o_codigo()
    {
        abrir_caixa();
        enviar();
        ASSERT_NE(VL::entry_codigo(tela), nullptr);
    }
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
        btn_salvar = VL::btn_recup_salvar(tela);
        ASSERT_NE(btn_salvar, nullptr);
        ASSERT_FALSE(relay.recebidas().empty());
        codigo = QString::fromStdString(codigo_do_email(relay.recebidas().back()));
    }
    void enviar()
    {
        EXPECT_TRUE(premir(VL::btn_recup_enviar(tela)));
        QApplication::processEvents();
    }
    void preencher(const QString& codigo, const QString& a, const QString& b)
    {
        VL::entry_codigo(tela)->setText(codigo);
        VL::entry_nova1(tela)->setText(a);
        VL::entry_nova2(tela)->setText(b);
    }
    QString status() const { return VL::lbl_recup_status(tela) ? VL::lbl_recup_status(tela)->text() : QString(); }

    BackendFalso backend;
    RelayFalso relay;
    std::shared_ptr<RecuperacaoFalsa> edge;
    QPushButton* btn_salvar = nullptr;
    QString codigo;
};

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
    EXPECT_EQ(envio[0].json(), (Json{{"plano_id", "plano-1"}, {"alvo", "campus"}, {"campus_id", "c1"}}));
    EXPECT_EQ(envio[0].cabecalho("Authorization"), "Bearer chave-publica-teste");
    ASSERT_NE(VL::entry_codigo(tela), nullptr) << "the code step is shown";
    const auto emails = relay.recebidas();
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_TRUE(emails[0].valida());
    const std::string codigo = codigo_do_email(emails[0]);
    ASSERT_EQ(codigo.size(), 6u);

    preencher(QStringLiteral(" ") + QString::fromStdString(codigo) + QStringLiteral(" "), QStringLiteral("x"),
              QStringLiteral("x"));
    salvar_captura(app.get(), QStringLiteral("recuperacao_codigo"));
    salvar();
    {
        std::lock_guard trava(edge->mutex);
        EXPECT_EQ(edge->ultimo_reset, (Json{{"p_plano_id", "plano-1"},
                                            {"p_codigo", codigo},
                                            {"p_hash_novo", g::_hash("x")},
                                            {"p_campus_id", "c1"}}));
    }
    EXPECT_FALSE(backend.algum_pedido_contem("\"x\""));
    EXPECT_NE(VL::box_recup(tela)->findChild<QLabel*>(QStringLiteral("lbl_recup_sucesso")), nullptr);
    EXPECT_EQ(tela->entry_senha->text(), QStringLiteral("x"));
    EXPECT_EQ(tela->focusWidget(), tela->entry_senha);
    EXPECT_EQ(sincronizacoes, 0) << "a campus reset refreshes nothing local";
    salvar_captura(app.get(), QStringLiteral("recuperacao_sucesso"));

    esqueci();
    EXPECT_FALSE(tela->recup_visivel());
    abrir_caixa();
    ASSERT_NE(VL::btn_recup_enviar(tela), nullptr) << "a fresh choice step";
    EXPECT_TRUE(VL::btn_recup_enviar(tela)->isEnabled());
}

TEST_F(Recuperacao, ResponsavelGuardaPbkdf2ESincroniza)
{
    criar("professor");
    ate_o_codigo();
    // A wrong code first: the step stays as typed.
    preencher(QStringLiteral("000000"), QStringLiteral("nova-resp"), QStringLiteral("nova-resp"));
    salvar();
    EXPECT_EQ(status(), veltramond::base::i18n::tq("login.recup_codigo_invalido"));
    EXPECT_EQ(VL::entry_nova1(tela)->text(), QStringLiteral("nova-resp"));
    EXPECT_EQ(sincronizacoes, 0);

    ASSERT_FALSE(relay.recebidas().empty());
    preencher(QString::fromStdString(codigo_do_email(relay.recebidas().back())), QStringLiteral("nova-resp"),
              QStringLiteral("nova-resp"));
    segurar = true;
    EXPECT_TRUE(premir(VL::btn_recup_salvar(tela)));
    entregar();
    // The refresh of the record may wait for the backend: it runs on its own worker.
    EXPECT_EQ(sincronizacoes, 0);
    ASSERT_EQ(pendentes.size(), 1u);
    segurar = false;
    entregar();
    Json reset;
    {
        std::lock_guard trava(edge->mutex);
        reset = edge->ultimo_reset;
    }
    ASSERT_TRUE(reset.contains("p_senha_hash"));
    EXPECT_FALSE(reset.contains("p_campus_id"));
    EXPECT_TRUE(rp::pbkdf2_verify("nova-resp", reset["p_senha_hash"].get<std::string>()));
    EXPECT_EQ(sincronizacoes, 1);
    EXPECT_EQ(tela->entry_senha->text(), QStringLiteral("nova-resp"));
}

TEST_F(Recuperacao, OpcoesOferecidas)
{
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
        delete tela.data();
    }
}

TEST_F(Recuperacao, FalhasDoEnvioDoCodigo)
{
    struct Caso {
        std::function<void()> preparar;
        QString esperado;
        std::size_t pedidos;
    };
    const QString falha = veltramond::base::i18n::tq("login.recup_falha_envio");
    const std::vector<Caso> casos = {
        {[&] {
             app->sessao()["vinculo"] = Json{{"instituicao", "UFX"}};
         },
         veltramond::base::i18n::tq("login.recup_erro_sem_plano"), 0},
        {[&] { app->sessao().erase("vinculo"); }, veltramond::base::i18n::tq("login.recup_erro_sem_plano"), 0},
        {[&] {
             backend.funcao("otp-recuperar-senha", [](const PedidoGravado&) {
                 return RespostaFalsa::json({{"ok", true}, {"enviado", false}});
             });
         },
         falha, 1},
        {[&] {
             backend.funcao("otp-recuperar-senha", [](const PedidoGravado&) {
                 return RespostaFalsa::json({{"ok", false}, {"erro_envio", "caixa cheia"}});
             });
         },
         falha + QStringLiteral("\ncaixa cheia"), 1},
        {[&] {
             backend.funcao("otp-recuperar-senha", [](const PedidoGravado&) {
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
             backend.funcao("otp-recuperar-senha",
                            [](const PedidoGravado&) { return RespostaFalsa::json(Json::array({1})); });
         },
         veltramond::base::i18n::tq("login.recup_erro_rede"), 1},
    };
    for (std::size_t i = 0; i < casos.size(); ++i) {
        backend.limpar_pedidos();
        backend.restaurar();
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
        if (i == 3) {
            app->show();
            salvar_captura(app.get(), QStringLiteral("recuperacao_falha"));
        }
        delete tela.data();
    }
}

TEST_F(Recuperacao, FormaDoCodigoEDasSenhasAntesDeQualquerPedido)
{
    criar("professor");
    ate_o_codigo();
    backend.limpar_pedidos();
    struct Caso {
        QString codigo, a, b;
        const char* chave;
    };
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
    QApplication::processEvents();
    EXPECT_TRUE(backend.pedidos().empty());
}

TEST_F(Recuperacao, FecharACaixaDuranteOEnvioDescartaOResultado)
{
    criar("professor");
    abrir_caixa();
    segurar = true;
    // A double press sends one request.
    ASSERT_TRUE(premir_duas_vezes(VL::btn_recup_enviar(tela)));
    EXPECT_EQ(pendentes.size(), 1u);
    EXPECT_FALSE(VL::btn_recup_enviar(tela)->isEnabled());
    EXPECT_EQ(VL::btn_recup_enviar(tela)->text(), QStringLiteral("..."));
    esqueci();
    EXPECT_FALSE(tela->recup_visivel());
    segurar = false;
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
    ASSERT_EQ(pendentes.size(), 2u);
    segurar = false;
    entregar();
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
    entregar();
    EXPECT_FALSE(tela->recup_visivel());
    EXPECT_EQ(VL::btn_recup_enviar(tela), nullptr);
    EXPECT_EQ(VL::grupo_alvo(tela), nullptr);
}

TEST_F(Recuperacao, SalvarFicaDesligadoDuranteARedefinicaoEARedeNaoPassaPorCodigoInvalido)
{
    ASSERT_NO_FATAL_FAILURE(ate_o_codigo_recebido());

    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        const char* chave;
    };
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
        backend.restaurar();
        usar_backend(backend.url());
        preencher(codigo, QStringLiteral("n1"), QStringLiteral("n1"));
        c.preparar();
        ASSERT_TRUE(premir(btn_salvar));
        QApplication::processEvents();
        EXPECT_EQ(status(), veltramond::base::i18n::tq(c.chave)) << c.nome;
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
    ASSERT_NO_FATAL_FAILURE(ate_o_codigo_recebido());
    std::vector<Json> respostas;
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
        for (const char* procedimento : {"redefinir_senha_responsavel", "redefinir_senha_campus_otp"})
            backend.rpc(procedimento, [r](const Json&) { return r; });
        preencher(codigo, QStringLiteral("n1"), QStringLiteral("n1"));
        btn_salvar->click();
        QApplication::processEvents();
        // A reset taken as done ends the code step: nothing further to try.
        ASSERT_EQ(VL::box_recup(tela)->findChild<QLabel*>(QStringLiteral("lbl_recup_sucesso")) != nullptr, sim);
        if (sim) {
            EXPECT_EQ(tela->entry_senha->text(), QStringLiteral("n1"));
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
        for (const bool no_ok : {true, false}) {
            const Json resposta = no_ok ? Json{{"ok", r}, {"enviado", true}} : Json{{"ok", true}, {"enviado", r}};
            SCOPED_TRACE(resposta.dump());
            backend.funcao("otp-recuperar-senha",
                           [resposta](const PedidoGravado&) { return RespostaFalsa::json(resposta); });
            criar("professor");
            abrir_caixa();
            enviar();
            const bool sim = r == Json(true);
            EXPECT_EQ(VL::entry_codigo(tela) != nullptr, sim);
            if (!sim) {
                EXPECT_EQ(status(), veltramond::base::i18n::tq("login.recup_falha_envio"));
            }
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
            veltramond::base::i18n::carregar(idioma);
            app->sw_ = w;
            app->sh_ = h;
            app->resize(w, h);
            delete tela.data();
            criar("professor");
            tela->resize(w, h);
            ASSERT_TRUE(premir(tela, "lbl_esqueci"));
            VL::mostrar_fase_codigo(tela, "professor");
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            ASSERT_NE(VL::entry_nova2(tela), nullptr);
            EXPECT_EQ(vt_teste::texto_cortado(VL::box_recup(tela)), "") << idioma << " " << w << "x" << h;
            EXPECT_EQ(VL::entry_nova1(tela)->width(), VL::entry_nova2(tela)->width()) << idioma << " " << w << "x" << h;
        }
    app->hide();
    veltramond::base::i18n::carregar("pt");
}

// The error's room is kept from the start: when an error appears (any of
// its texts, in every language, at both reference screens) no button of the
// card moves, and the error is shown whole.
TEST_F(Login, ErroQueApareceNaoMoveOsBotoes)
{
    namespace g = veltramond::dados::gerenciador;
    const std::pair<int, int> telas[] = {{1920, 1080}, {1366, 768}};
    const g::ConferenciaSenha respostas[] = {g::ConferenciaSenha::errada, g::ConferenciaSenha::indisponivel,
                                             g::ConferenciaSenha::sem_senha};
    for (const auto& [w, h] : telas)
        for (const char* idioma : {"pt", "en", "es"})
            for (const auto resposta : respostas) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + idioma + " resposta " +
                             std::to_string(static_cast<int>(resposta)));
                veltramond::base::i18n::carregar(idioma);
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
                const auto onde = [&](const char* nome) {
                    auto* b = tela->findChild<QPushButton*>(QString::fromLatin1(nome));
                    return b ? b->mapTo(tela.data(), QPoint(0, 0)) : QPoint(-1, -1);
                };
                const QPoint confirmar_antes = onde("btn_confirmar"), cancelar_antes = onde("btn_cancelar");
                ASSERT_NE(confirmar_antes, QPoint(-1, -1));
                QTest::keyClicks(tela->entry_senha, QStringLiteral("errada"));
                QTest::keyClick(tela->entry_senha, Qt::Key_Return);
                ASSERT_TRUE(vt_teste::esperar_ate("the error", [&] { return tela->erro_visivel(); }));
                QApplication::processEvents();
                EXPECT_EQ(onde("btn_confirmar"), confirmar_antes);
                EXPECT_EQ(onde("btn_cancelar"), cancelar_antes);
                // Whole: the label is at least as tall as its text needs.
                EXPECT_GE(tela->lbl_erro->height(), tela->lbl_erro->heightForWidth(tela->lbl_erro->width()));
                if (resposta == g::ConferenciaSenha::indisponivel && w == 1366)
                    salvar_captura(app.get(), QStringLiteral("erro_reservado_") + QString::fromLatin1(idioma));
                delete tela.data();
            }
    veltramond::base::i18n::carregar("pt");
}
