// The key ceremony through the security card's own widgets, offscreen,
// against the stand-in backend: creating the key with its recovery code,
// the silent backend that must never lead to a second key, restoring the key
// on a fresh data folder from the code (with the pause after wrong codes),
// and handing the key only to the machine that was confirmed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/_base.h"
#include "base/config_store.h"
#include "instituicao/responsavel_cache.h"
#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"
#include "suporte/backend_falso.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/texto_cabe.h"
#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"
#include "rede/http.h"
#include "instituicao/maquina.h"
#include "base/i18n.h"
#include "telas/seguranca/card_seguranca.h"
#include "seguranca_tela/card_seguranca_teste.h"
#include "telas/seguranca/cerimonia.h"
#include "telas/seguranca/janela_chave.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "suporte/maquina_vinculada.h"

namespace fs = std::filesystem;
namespace cr = veltramond::cripto;
namespace sg = veltramond::telas::seguranca;
namespace te = veltramond::base::i18n;
using vt_app_teste::esperar_ate;

namespace {

using VC = veltramond::telas::seguranca::CardSegurancaTeste;

// The card over a stand-in window: it reaches the window only through AppTelas.
class Cerimonia : public ::testing::Test {
protected:
    static inline vt_teste::AppTelasFalso* app = nullptr;
    static void SetUpTestSuite() { app = new vt_teste::AppTelasFalso; }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }

    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        app->sw_ = 1920;
        app->sh_ = 1080;
        estado_ = backend_.procedimentos_k1();
        maquina_.backend(backend_.url(), "chave-teste");
        veltramond::rede::http::_limitar_timeout_para_testes(1500);
        veltramond::instituicao::cripto::_definir_pausa_para_testes([](int) {});
        sg::Tentativas::_definir_relogio_para_testes([this] { return agora_; });
        sg::tentativas_codigo().acertou();
        sg::tentativas_senha().acertou();
        veltramond::telas::comum::utils::_responder_dialogos(
            [this](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                dialogos_.push_back(p.msg.toStdString());
                return std::string("ok");
            });
        // Each test starts on a machine of its own, without a key.
        eu_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        usar_maquina(eu_);
    }
    void TearDown() override
    {
        delete host_.data();
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        sg::Tentativas::_definir_relogio_para_testes(nullptr);
        sg::CardSeguranca::verificar_tecnico_fn = nullptr;
        app->sessao().erase("vinculo");
        maquina_.desfazer();
    }

    // This process acts as one machine: its own data folder and hardware.
    void usar_maquina(const std::string& nome)
    {
        static std::map<std::string, fs::path> pastas;
        if (!pastas.count(nome)) pastas[nome] = vt_teste::nova_pasta("maquina_" + nome);
        ::setenv("LOCALAPPDATA", pastas[nome].c_str(), 1);
        veltramond::base::_reiniciar_para_testes();
        veltramond::instituicao::verificar::_definir_coletor_para_testes([nome] {
            return std::vector<std::string>{"UUID-" + nome, "CPU-" + nome};
        });
        veltramond::instituicao::maquina::_reiniciar_para_testes();
    }

    sg::CardSeguranca* abrir(const nlohmann::ordered_json& vinculo)
    {
        app->sessao()["vinculo"] = vinculo;
        host_ = new QWidget;
        auto* v = new QVBoxLayout(host_);
        auto* frame = new QFrame(host_);
        frame->setLayout(new QVBoxLayout);
        v->addWidget(frame);
        job_ = 0;
        card_ = new sg::CardSeguranca(host_, app, frame, &job_);
        EXPECT_TRUE(vt_teste::mostrar(host_));
        return card_;
    }

    ::testing::AssertionResult status_e(const char* chave)
    {
        return esperar_ate(
            std::string("the status ") + chave,
            [&] { return achar<QLabel>(host_, "lbl_cripto_status")->text() == veltramond::base::i18n::tq(chave); },
            std::chrono::seconds(20));
    }

    template <class W>
    static W* achar(const QObject* dlg, const char* nome)
    {
        return dlg ? dlg->findChild<W*>(QString::fromLatin1(nome)) : nullptr;
    }

    vt_teste::BackendFalso backend_;
    vt_teste::MaquinaVinculada maquina_;
    std::shared_ptr<vt_teste::InstituicaoFalsa> estado_;
    QPointer<QWidget> host_;
    sg::CardSeguranca* card_ = nullptr;
    veltramond::telas::comum::utils::IdAfter job_ = 0;
    long long agora_ = 1'000'000;
    std::string eu_;
    std::vector<std::string> dialogos_;
};

TEST_F(Cerimonia, CriaAChaveSoDepoisDoCodigoRedigitado)
{
    auto* c = abrir({{"instituicao", "inst-a"}});
    ASSERT_TRUE(status_e("cripto.status_precisa_criar"));
    EXPECT_NE(job_, 0u) << "the watcher runs while the key is missing";
    EXPECT_FALSE(achar<QPushButton>(host_, "btn_cripto_janela")->isEnabled());

    ASSERT_TRUE(vt_teste::premir(host_, "btn_cripto_gerar"));
    ASSERT_TRUE(esperar_ate([&] { return !VC::dlg_confirmacao(c).isNull(); }));
    QWidget* dlg = VC::dlg_confirmacao(c);
    const std::string rc = achar<QLabel>(dlg, "lbl_codigo")->text().toStdString();
    ASSERT_EQ(rc.size(), 39u);
    auto* guardei = achar<QPushButton>(dlg, "btn_guardei");
    EXPECT_FALSE(guardei->isEnabled());
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_copiar")));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), rc);
    achar<QCheckBox>(dlg, "cb_guardei")->setChecked(true);
    ASSERT_TRUE(guardei->isEnabled());
    ASSERT_TRUE(vt_teste::premir(guardei));
    ASSERT_TRUE(esperar_ate([&] { return achar<QLineEdit>(dlg, "entry") != nullptr; }));

    // Until the code comes back right nothing is written anywhere.
    auto* entry = achar<QLineEdit>(dlg, "entry");
    entry->setText(QStringLiteral("AAAA-BBBB"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_confirmar")));
    EXPECT_EQ(achar<QLabel>(dlg, "lbl_msg")->text(), veltramond::base::i18n::tq("cripto.conferir_erro"));
    EXPECT_FALSE(cr::carregar_k1());
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/upsert_blob_k1"), 0u);
    // From the third miss on: the alphabet hint and the way back to the code,
    // which shows the same code with the box unticked again.
    for (int i = 0; i < 2; ++i) {
        achar<QLineEdit>(dlg, "entry")->setText(QStringLiteral("0189"));
        ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_confirmar")));
    }
    EXPECT_EQ(achar<QLabel>(dlg, "lbl_msg")->text(), veltramond::base::i18n::tq("cripto.conferir_erro_alfabeto"));
    auto* ver = achar<QPushButton>(dlg, "btn_ver_de_novo");
    ASSERT_TRUE(ver && !ver->isHidden());
    ASSERT_TRUE(vt_teste::premir(ver));
    ASSERT_TRUE(esperar_ate([&] { return achar<QLabel>(dlg, "lbl_codigo") != nullptr; }));
    EXPECT_EQ(achar<QLabel>(dlg, "lbl_codigo")->text().toStdString(), rc);
    EXPECT_FALSE(achar<QCheckBox>(dlg, "cb_guardei")->isChecked());
    achar<QCheckBox>(dlg, "cb_guardei")->setChecked(true);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_guardei")));
    ASSERT_TRUE(esperar_ate([&] { return achar<QLineEdit>(dlg, "entry") != nullptr; }));
    entry = achar<QLineEdit>(dlg, "entry");

    std::string digitado;
    for (char ch : rc)
        if (ch != '-') digitado.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    entry->setText(QString::fromStdString(digitado));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_confirmar")));
    ASSERT_TRUE(esperar_ate([&] {
        auto* l = achar<QLabel>(dlg, "lbl_resultado");
        return l && l->property("chave").toString() == QStringLiteral("cripto.ativado_ok");
    }));
    const auto k1 = cr::carregar_k1();
    ASSERT_TRUE(k1);
    ASSERT_TRUE(estado_->blob("inst-a"));
    EXPECT_EQ(cr::_abrir_blob_v4(*estado_->blob("inst-a"), cr::_normalizar_codigo(rc)), k1);
    EXPECT_FALSE(backend_.algum_pedido_contem(cr::_normalizar_codigo(rc)));

    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_ok")));
    ASSERT_TRUE(esperar_ate([&] { return VC::dlg_confirmacao(c).isNull(); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "the code does not stay on the clipboard";
    ASSERT_TRUE(status_e("cripto.status_ok"));
    EXPECT_TRUE(achar<QPushButton>(host_, "btn_cripto_janela")->isEnabled());
    EXPECT_EQ(job_, 0u);
}

// The code's first step can be left: its own Cancel and Escape both ask
// before closing, the question can be cancelled back to the same code, and
// closing leaves no key anywhere.
TEST_F(Cerimonia, PrimeiroPassoDoCodigoTemCancelarEEscape)
{
    auto* c = abrir({{"instituicao", "inst-e"}});
    ASSERT_TRUE(status_e("cripto.status_precisa_criar"));
    ASSERT_TRUE(vt_teste::premir(host_, "btn_cripto_gerar"));
    ASSERT_TRUE(esperar_ate([&] { return !VC::dlg_confirmacao(c).isNull(); }));
    QWidget* dlg = VC::dlg_confirmacao(c);
    const QString rc = achar<QLabel>(dlg, "lbl_codigo")->text();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg, &esc);
    ASSERT_TRUE(esperar_ate([&] { return achar<QPushButton>(dlg, "btn_fechar") != nullptr; }));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_cancelar")));
    ASSERT_TRUE(esperar_ate([&] { return achar<QLabel>(dlg, "lbl_codigo") != nullptr; }));
    EXPECT_EQ(achar<QLabel>(dlg, "lbl_codigo")->text(), rc);

    auto* cancelar = achar<QPushButton>(dlg, "btn_cancelar");
    ASSERT_TRUE(cancelar) << "the first step has its own Cancel";
    ASSERT_TRUE(vt_teste::premir(cancelar));
    ASSERT_TRUE(esperar_ate([&] { return achar<QPushButton>(dlg, "btn_fechar") != nullptr; }));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_fechar")));
    ASSERT_TRUE(esperar_ate([&] { return VC::dlg_confirmacao(c).isNull(); }));
    EXPECT_FALSE(cr::carregar_k1());
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/upsert_blob_k1"), 0u);
}

// A machine that works alone has no institution key: the card says so and
// offers nothing to create. Where the institution already has a key, a new
// one is refused at once, before any password is asked for.
TEST_F(Cerimonia, SemInstituicaoNadaACriarEChaveExistenteRecusadaSemSenha)
{
    auto* c = abrir(nlohmann::ordered_json::object());
    ASSERT_TRUE(status_e("cripto.status_sem_instituicao"));
    EXPECT_FALSE(achar<QPushButton>(host_, "btn_cripto_gerar")->isEnabled());
    delete host_.data();

    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("inst-f"));
    usar_maquina("f-nova");
    c = abrir({{"instituicao", "inst-f"}});
    ASSERT_TRUE(status_e("cripto.status_precisa_codigo"));
    backend_.limpar_pedidos();
    dialogos_.clear();
    ASSERT_TRUE(vt_teste::premir(host_, "btn_cripto_gerar"));
    ASSERT_FALSE(dialogos_.empty());
    EXPECT_NE(dialogos_.back().find(veltramond::base::i18n::t("cripto.gerar_bloqueado")), std::string::npos);
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/get_responsavel"), 0u);
    EXPECT_TRUE(VC::dlg_confirmacao(c).isNull());
}

TEST_F(Cerimonia, FalhaDeRedeNoCommitMantemOCodigoAnteriorAteONovoSubir)
{
    // The institution's key and its current code already exist.
    const auto rc_antigo = veltramond::instituicao::cripto::criar_k1("inst-r");
    ASSERT_TRUE(rc_antigo);
    const auto k1 = cr::carregar_k1();
    auto* c = abrir({{"instituicao", "inst-r"}});
    ASSERT_TRUE(status_e("cripto.status_ok"));
    ASSERT_TRUE(vt_teste::premir(host_, "btn_cripto_gerar"));
    ASSERT_TRUE(esperar_ate([&] { return !VC::dlg_confirmacao(c).isNull(); }));
    auto* dlg = VC::dlg_confirmacao(c).data();
    const QString rc = achar<QLabel>(dlg, "lbl_codigo")->text();
    achar<QCheckBox>(dlg, "cb_guardei")->setChecked(true);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_guardei")));
    ASSERT_TRUE(esperar_ate([&] { return achar<QLineEdit>(dlg, "entry") != nullptr; }));

    backend_.falhar("/rest/v1/rpc/upsert_blob_k1", vt_teste::Falha::erro_http, 503);
    achar<QLineEdit>(dlg, "entry")->setText(rc);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_confirmar")));
    auto resultado = [&] {
        auto* l = achar<QLabel>(dlg, "lbl_resultado");
        return l ? l->property("chave").toString().toStdString() : std::string();
    };
    ASSERT_TRUE(esperar_ate([&] { return resultado() == "cripto.ativado_erro_rede"; }));
    // The key stays; the backend's copy still opens with the old code only.
    EXPECT_EQ(cr::carregar_k1(), k1);
    EXPECT_EQ(cr::_abrir_blob_v4(*estado_->blob("inst-r"), cr::_normalizar_codigo(*rc_antigo)), k1);

    // Cancel, then cancel the closing question: the same screen, rebuilt.
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_cancelar")));
    ASSERT_TRUE(esperar_ate([&] { return achar<QPushButton>(dlg, "btn_fechar") != nullptr; }));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_cancelar")));
    ASSERT_TRUE(esperar_ate([&] { return resultado() == "cripto.ativado_erro_rede"; }));

    backend_.restaurar();
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_tentar")));
    ASSERT_TRUE(esperar_ate([&] { return resultado() == "cripto.ativado_ok"; }));
    EXPECT_EQ(cr::_abrir_blob_v4(*estado_->blob("inst-r"), cr::_normalizar_codigo(rc.toStdString())), k1);
    EXPECT_FALSE(cr::_abrir_blob_v4(*estado_->blob("inst-r"), cr::_normalizar_codigo(*rc_antigo)));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_ok")));
}

TEST_F(Cerimonia, ChaveQueChegaPorOutroCaminhoAparecePeloVigia)
{
    veltramond::telas::comum::utils::RelogioManual relogio;
    auto* c = abrir({{"instituicao", "inst-v"}});
    ASSERT_TRUE(status_e("cripto.status_precisa_criar"));
    ASSERT_NE(job_, 0u);
    relogio.avancar(5000);
    EXPECT_NE(job_, 0u) << "no key yet: the watcher re-arms itself";
    EXPECT_EQ(VC::ciclos_vigia(c), 1);
    // The key reaches the file from another thread of the program.
    ASSERT_TRUE(cr::salvar_k1(std::string(32, 'V')));
    relogio.avancar(5000);
    ASSERT_TRUE(status_e("cripto.status_ok"));
    EXPECT_EQ(job_, 0u) << "with the key, the watcher stops";
}

TEST_F(Cerimonia, ResumoDaInstituicaoEmDuasLinhasEAvisoQuandoFaltaAlgo)
{
    backend_.rpc("status_zk_instituicao", [](const nlohmann::ordered_json&) {
        return nlohmann::ordered_json{{"maquinas_total", 8},
                                      {"maquinas_com_k1", 7},
                                      {"maquinas_faltando", {{{"hostname", "LAB-03"}, {"ultimo_acesso", "x"}}}},
                                      {"pesquisas_total", 3},
                                      {"pesquisas_protegidas", 3}};
    });
    abrir({{"instituicao", "inst-z"}});
    ASSERT_TRUE(esperar_ate([&] { return !achar<QLabel>(host_, "lbl_zk_institucional")->text().isEmpty(); }));
    const QStringList linhas = achar<QLabel>(host_, "lbl_zk_institucional")->text().split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("LAB-03")));
    EXPECT_EQ(linhas[2], veltramond::base::i18n::tq("zk.tecnico_acao"));
    EXPECT_TRUE(achar<QLabel>(host_, "lbl_zk_institucional")
                    ->styleSheet()
                    .contains(QStringLiteral("#e0a030"), Qt::CaseInsensitive));
}

TEST_F(Cerimonia, BackendMudoNuncaLevaACriarOutraChave)
{
    backend_.falhar("", vt_teste::Falha::erro_http, 503);
    auto* c = abrir({{"instituicao", "inst-b"}});
    ASSERT_TRUE(status_e("cripto.status_sem_resposta"));
    EXPECT_FALSE(achar<QPushButton>(host_, "btn_cripto_gerar")->isEnabled());
    // A click that got through before the repaint: the state is read again.
    VC::cripto_gerar_prosseguir(c);
    ASSERT_TRUE(esperar_ate([&] { return !dialogos_.empty(); }));
    EXPECT_NE(dialogos_.back().find(veltramond::base::i18n::t("cripto.gerar_sem_resposta")), std::string::npos);
    EXPECT_TRUE(VC::dlg_confirmacao(c).isNull());
    EXPECT_FALSE(cr::carregar_k1());
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/upsert_blob_k1"), 0u);
}

// A refusal the backend's answer leads to is told on the window even when
// the Settings screen holding the card went before the answer came.
TEST_F(Cerimonia, RecusaChegaNaJanelaDepoisQueOCartaoSaiu)
{
    struct Caso {
        const char* acao;
        std::function<void(sg::CardSeguranca*)> chamar;
        const char* chave;
    };
    const Caso casos[] = {
        {"create the key", [](sg::CardSeguranca* c) { VC::cripto_gerar_prosseguir(c); }, "cripto.gerar_sem_resposta"},
        {"open the enrolment window", [](sg::CardSeguranca* c) { VC::cripto_janela_prosseguir(c); },
         "cripto.janela_erro"},
    };
    backend_.falhar("", vt_teste::Falha::erro_http, 503);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.acao);
        auto* c = abrir({{"instituicao", "inst-r"}});
        ASSERT_TRUE(status_e("cripto.status_sem_resposta"));
        dialogos_.clear();
        caso.chamar(c);
        // Gone before the worker's answer can be delivered: deliveries run
        // from the event loop only.
        delete host_.data();
        ASSERT_TRUE(sg::_aguardar_threads_para_testes());
        ASSERT_TRUE(esperar_ate([&] { return !dialogos_.empty(); }));
        EXPECT_NE(dialogos_.back().find(veltramond::base::i18n::t(caso.chave)), std::string::npos) << dialogos_.back();
    }
}

TEST_F(Cerimonia, RestauraNumaPastaNovaPeloCodigoComPausaDepoisDeErros)
{
    const auto rc = veltramond::instituicao::cripto::criar_k1("inst-c");
    ASSERT_TRUE(rc);
    const auto k1 = cr::carregar_k1();
    usar_maquina("c-nova");
    ASSERT_FALSE(cr::carregar_k1());

    auto* c = abrir({{"instituicao", "inst-c"}});
    ASSERT_TRUE(status_e("cripto.status_precisa_codigo"));
    ASSERT_TRUE(vt_teste::premir(host_, "btn_cripto_inserir"));
    QWidget* dlg = VC::dlg_codigo(c);
    ASSERT_TRUE(dlg);
    auto* entry = achar<QLineEdit>(dlg, "entry");
    auto* msg = achar<QLabel>(dlg, "lbl_msg");
    for (int i = 0; i < sg::Tentativas::LIVRES; ++i) {
        entry->setText(QStringLiteral("ERRA-DOAA-AAAA"));
        ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_salvar")));
        ASSERT_TRUE(esperar_ate([&] { return msg->text() == veltramond::base::i18n::tq("cripto.inserir_erro"); })) << i;
        msg->clear();
    }
    // The next try waits: nothing is asked of the backend meanwhile.
    const auto pedidos = backend_.contar("/rest/v1/rpc/obter_blob_k1");
    entry->setText(QString::fromStdString(*rc));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_salvar")));
    EXPECT_TRUE(msg->text().startsWith(veltramond::base::i18n::tq("cripto.tentativas_espera", {{"s", "5"}}).left(10)));
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/obter_blob_k1"), pedidos);
    EXPECT_FALSE(cr::carregar_k1());

    agora_ += sg::Tentativas::BASE_MS;
    const auto resumos = backend_.contar("/rest/v1/rpc/status_zk_instituicao");
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_salvar")));
    ASSERT_TRUE(esperar_ate([&] { return msg->text() == veltramond::base::i18n::tq("cripto.inserir_ok"); }));
    EXPECT_EQ(cr::carregar_k1(), k1);
    // The institution's summary is asked again, so this machine leaves its missing list.
    EXPECT_TRUE(esperar_ate([&] { return backend_.contar("/rest/v1/rpc/status_zk_instituicao") > resumos; }));
    ASSERT_TRUE(esperar_ate([&] { return VC::dlg_codigo(c).isNull(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(status_e("cripto.status_ok"));
}

// The Settings page holding the card stays where the user left it while
// the key dialogs open and close (the Responsible Professor's gate, then the
// recovery code), even scrolled to its end, where any shrinking of the card
// would move it.
// A password check outlives its gate: closing the gate does not make the
// wrong password free, and a new gate takes no try while the check runs.
TEST_F(Cerimonia, SenhaErradaContaMesmoComOPortaoFechado)
{
    std::mutex m;
    std::condition_variable cv;
    bool soltar = false;
    std::atomic<int> verificacoes{0};
    sg::CardSeguranca::verificar_responsavel_fn = [&](const std::string&) {
        ++verificacoes;
        std::unique_lock t(m);
        cv.wait_for(t, std::chrono::seconds(20), [&] { return soltar; });
        return false;
    };
    const auto liberar = [&] {
        {
            std::lock_guard t(m);
            soltar = true;
        }
        cv.notify_all();
    };
    struct AoSair {
        std::function<void()> f;
        ~AoSair() { f(); }
    } ao_sair{[&] {
        liberar();
        EXPECT_TRUE(sg::_aguardar_threads_para_testes());
        sg::CardSeguranca::verificar_responsavel_fn = nullptr;
    }};

    auto* c = abrir({{"instituicao", "inst-p"}});
    bool autorizado = false;
    VC::cripto_prompt_responsavel(c, [&] { autorizado = true; });
    QPointer<QWidget> primeiro = VC::dlg_gate(c).data();
    ASSERT_TRUE(primeiro);
    achar<QLineEdit>(primeiro, "entry")->setText(QStringLiteral("errada"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(primeiro, "btn_confirmar")));
    ASSERT_TRUE(esperar_ate([&] { return verificacoes == 1; }));

    VC::cripto_prompt_responsavel(c, [&] { autorizado = true; });
    ASSERT_TRUE(esperar_ate([&] { return primeiro.isNull(); }));
    QWidget* segundo = VC::dlg_gate(c);
    ASSERT_TRUE(segundo);
    achar<QLineEdit>(segundo, "entry")->setText(QStringLiteral("outra"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(segundo, "btn_confirmar")));

    liberar();
    ASSERT_TRUE(esperar_ate([&] { return sg::tentativas_senha().falhas() == 1; }, std::chrono::seconds(20)));
    ASSERT_TRUE(sg::_aguardar_threads_para_testes());
    EXPECT_EQ(verificacoes, 1) << "the second gate ran a check beside the first";
    EXPECT_FALSE(autorizado);
}

TEST_F(Cerimonia, PaginaFicaOndeEstavaQuandoUmDialogoDaChaveAbreEFecha)
{
    app->sw_ = 1366;
    app->sh_ = 768;
    {
        std::lock_guard t(estado_->mutex);
        estado_->responsaveis["78"] = nlohmann::ordered_json::array(
            {{{"nome", "Prof"},
              {"email", "p@x"},
              {"senha_hash", veltramond::instituicao::responsavel_cache::pbkdf2_hash("certa")}}});
    }
    veltramond::instituicao::responsavel_cache::limpar_cache();
    // The card at the end of a page taller than its window, the page being
    // the screen that owns the card's dialogs, as on Settings.
    app->sessao()["vinculo"] = {{"instituicao", "inst-p"}, {"plano_id", 78}};
    maquina_.vinculo_bruto(R"({"instituicao":"inst-p","plano_id":78})");
    QScrollArea pagina;
    auto* corpo = new QWidget;
    auto* v = new QVBoxLayout(corpo);
    auto* acima = new QWidget(corpo);
    acima->setFixedHeight(900);
    v->addWidget(acima);
    auto* frame = new QFrame(corpo);
    frame->setLayout(new QVBoxLayout);
    v->addWidget(frame);
    pagina.setWidget(corpo);
    pagina.setWidgetResizable(true);
    pagina.resize(700, 500);
    job_ = 0;
    auto* c = card_ = new sg::CardSeguranca(&pagina, app, frame, &job_);
    host_ = &pagina;  // gone with the page, before the fixture's end
    ASSERT_TRUE(vt_teste::mostrar(&pagina));
    ASSERT_TRUE(status_e("cripto.status_precisa_criar"));
    QScrollBar* barra = pagina.verticalScrollBar();
    ASSERT_TRUE(esperar_ate([&] {
        barra->setValue(barra->maximum());
        return barra->maximum() > 0 && barra->value() == barra->maximum();
    }));
    const int onde = barra->value();
    auto parada = [&](const char* quando) {
        vt_app_teste::esvaziar_fila();
        EXPECT_EQ(barra->value(), onde) << quando;
    };

    ASSERT_TRUE(vt_teste::premir(host_, "btn_cripto_gerar"));
    ASSERT_TRUE(esperar_ate([&] { return !VC::dlg_gate(c).isNull(); }));
    ASSERT_TRUE(status_e("cripto.status_precisa_criar"));
    parada("gate open");
    QWidget* gate = VC::dlg_gate(c);
    achar<QLineEdit>(gate, "entry")->setText(QStringLiteral("certa"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(gate, "btn_confirmar")));
    ASSERT_TRUE(esperar_ate([&] { return !VC::dlg_confirmacao(c).isNull(); }));
    ASSERT_TRUE(status_e("cripto.status_precisa_criar"));
    parada("recovery code open");
    QPointer<QWidget> dlg = VC::dlg_confirmacao(c).data();
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_cancelar")));
    ASSERT_TRUE(esperar_ate([&] { return achar<QPushButton>(dlg, "btn_fechar") != nullptr; }));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(dlg, "btn_fechar")));
    ASSERT_TRUE(esperar_ate([&] { return dlg.isNull(); }));
    parada("recovery code closed");
}

TEST_F(Cerimonia, EntregaAChaveSoAMaquinaConfirmada)
{
    // Machine A holds the key; the institution has a Responsible Professor.
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("inst-d"));
    const auto k1 = cr::carregar_k1();
    {
        std::lock_guard t(estado_->mutex);
        estado_->responsaveis["77"] = nlohmann::ordered_json::array(
            {{{"nome", "Prof"},
              {"email", "p@x"},
              {"senha_hash", veltramond::instituicao::responsavel_cache::pbkdf2_hash("certa")}}});
    }
    veltramond::instituicao::responsavel_cache::limpar_cache();
    {
        using namespace std::chrono;
        std::lock_guard t(estado_->mutex);
        estado_->relogio = [] {
            return system_clock::time_point(sys_days{year{2026} / 12 / 18} + hours(9) + minutes(30));
        };
    }
    // Machine B, a second data folder, asks for the key; so does a stranger.
    usar_maquina("b");
    ASSERT_TRUE(veltramond::instituicao::cripto::solicitar_matricula("inst-d", "fp-b", "m-b", "LAB-B"));
    const std::string impressao_b = sg::impressao_desta_maquina();
    ASSERT_TRUE(veltramond::instituicao::cripto::_rpc(
        "solicitar_k1", nlohmann::ordered_json{{"p_grupo", "inst-d"},
                                               {"p_fingerprint", "fp-x"},
                                               {"p_machine_id", "m-x"},
                                               {"p_hostname", "??"},
                                               {"p_pub", cr::base64(std::string(32, 'X'))}}));
    usar_maquina(eu_);
    sg::CardSeguranca::verificar_tecnico_fn = [](const std::string&) { return false; };

    auto* c = abrir({{"instituicao", "inst-d"}, {"plano_id", 77}});
    ASSERT_TRUE(status_e("cripto.status_ok"));
    // The gate reads the plan from the membership file of this machine.
    maquina_.vinculo_bruto(R"({"instituicao":"inst-d","plano_id":77})");
    ASSERT_TRUE(vt_teste::premir(host_, "btn_cripto_janela"));
    ASSERT_TRUE(esperar_ate([&] { return !VC::dlg_gate(c).isNull(); }));
    QWidget* gate = VC::dlg_gate(c);
    auto* senha = achar<QLineEdit>(gate, "entry");
    auto* msg = achar<QLabel>(gate, "lbl_msg");
    for (int i = 0; i < sg::Tentativas::LIVRES; ++i) {
        senha->setText(QStringLiteral("errada"));
        ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(gate, "btn_confirmar")));
        ASSERT_TRUE(esperar_ate([&] { return msg->text() == veltramond::base::i18n::tq("cripto.janela_senha_erro"); }))
            << i;
        msg->clear();
    }
    senha->setText(QStringLiteral("certa"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(gate, "btn_confirmar")));
    EXPECT_FALSE(VC::dlg_gate(c).isNull()) << "the pause holds even the right password";
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/abrir_janela_k1"), 0u);
    agora_ += sg::Tentativas::BASE_MS;
    senha->setText(QStringLiteral("certa"));
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(gate, "btn_confirmar")));

    ASSERT_TRUE(esperar_ate([&] { return !VC::dlg_janela(c).isNull(); }));
    QWidget* lista = VC::dlg_janela(c);
    // Open for four hours from the backend's clock, shown in local time.
    const QString aberta =
        veltramond::base::i18n::tq("cripto.janela_aberta", {{"ate", sg::_hora_local_janela("2026-12-18T13:30:00Z")}});
    bool mostra_fim = false;
    for (auto* l : lista->findChildren<QLabel*>()) mostra_fim = mostra_fim || l->text() == aberta;
    EXPECT_TRUE(mostra_fim) << aberta.toStdString();
    QList<QCheckBox*> caixas;
    ASSERT_TRUE(esperar_ate([&] {
        caixas = lista->findChildren<QCheckBox*>();
        return caixas.size() == 2;
    }));
    QCheckBox* da_b = nullptr;
    for (auto* cb : caixas) {
        EXPECT_FALSE(cb->isChecked()) << "nothing is ticked for the professor";
        if (cb->text().contains(QStringLiteral("LAB-B"))) da_b = cb;
    }
    ASSERT_TRUE(da_b);
    EXPECT_TRUE(da_b->text().contains(QString::fromStdString(impressao_b)));
    EXPECT_TRUE(da_b->text().contains(QStringLiteral("fp-b")));
    da_b->setChecked(true);
    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(lista, "btn_enviar")));
    ASSERT_TRUE(esperar_ate([&] {
        return achar<QLabel>(lista, "lbl_msg")->text() ==
               veltramond::base::i18n::tq("cripto.janela_atendidas_singular", {{"n", "1"}});
    }));
    for (const auto& s : estado_->copia_solicitacoes()) EXPECT_EQ(s.selado.has_value(), s.machine_id == "m-b");

    ASSERT_TRUE(vt_teste::premir(achar<QPushButton>(lista, "btn_fechar")));
    ASSERT_TRUE(esperar_ate([&] {
        std::lock_guard t(estado_->mutex);
        return !estado_->janela["inst-d"];
    }));
    // Machine B opens its envelope and holds the institution's key.
    usar_maquina("b");
    ASSERT_TRUE(veltramond::instituicao::cripto::buscar_k1_selada("inst-d", "m-b"));
    EXPECT_EQ(cr::carregar_k1(), k1);
    usar_maquina(eu_);
}

}  // namespace

// The recovery-code entry of both dialogs that ask for a code shows any
// code the program can make (39 characters, the widest letters of its
// alphabet included) whole, clear of the entry's edges, at both screen sizes
// and in the program's own font; the code shown to be written down fits its
// dialog, in its full size wherever it can.
TEST(EntradaDoCodigo, CabeUmCodigoInteiro)
{
    namespace sg = veltramond::telas::seguranca;
    vt_teste::FontesDoPrograma fontes;
    for (const auto& [sw, sh] : {std::pair{1920, 1080}, std::pair{1366, 768}})
        for (const int w_min : {460, 480}) {
            SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh) + " min " + std::to_string(w_min));
            const auto d = sg::medidas_dialogo_codigo(sw, sh, w_min, 280);
            sg::JanelaChave janela(nullptr, nullptr, QString(), d, sw, sh);
            QLineEdit* entrada = janela.campo(false);
            janela.show();
            QApplication::processEvents();
            std::vector<QString> codigos{sg::codigo_mais_largo(entrada->font())};
            for (int i = 0; i < 50; ++i)
                codigos.push_back(QString::fromStdString(veltramond::cripto::gerar_codigo_recuperacao()));
            for (const QString& codigo : codigos) {
                ASSERT_EQ(codigo.size(), 39) << codigo.toStdString();
                EXPECT_LE(entrada->fontMetrics().horizontalAdvance(codigo), vt_teste::espaco_do_texto(entrada))
                    << codigo.toStdString() << " does not fit a " << entrada->width() << " px entry";
            }
            EXPECT_GE(entrada->textMargins().left(), 6) << "the code touches the entry's left edge";
            EXPECT_GE(entrada->textMargins().right(), 6) << "the code touches the entry's right edge";
            const QRect no_dialogo(entrada->mapTo(&janela, QPoint(0, 0)), entrada->size());
            EXPECT_GE(no_dialogo.left(), 20);
            EXPECT_LE(no_dialogo.right(), d.dlg_w - 20);

            const QString largo =
                sg::codigo_mais_largo(veltramond::telas::comum::estilo::fonte(d.font_label + 4, true));
            const int px = sg::fonte_do_codigo(d, largo);
            EXPECT_LE(QFontMetrics(veltramond::telas::comum::estilo::fonte(px, true)).horizontalAdvance(largo),
                      d.dlg_w - 50);
            // A code of the alphabet's letters in their usual mix keeps the full
            // size: the alphabet once round, from each of its 32 starts. (A
            // random code may shrink by a pixel when it draws many wide letters.)
            const QString alfabeto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
            for (int inicio = 0; inicio < 32; ++inicio) {
                QString codigo;
                for (int i = 0; i < 32; ++i) {
                    if (i && i % 4 == 0) codigo += QLatin1Char('-');
                    codigo += alfabeto[(inicio + i) % 32];
                }
                EXPECT_EQ(sg::fonte_do_codigo(d, codigo), d.font_label + 4) << codigo.toStdString() << " shrunk";
            }
        }
}
