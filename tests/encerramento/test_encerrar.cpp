// The session's ending over a real session screen in simulated time: the
// file, the upload state, the way out (end screen, program end, pre-test
// question, way back) and the once-only guard of the Escape ending.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <gtest/gtest.h>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "dados/upload_sessao.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"
#include "suporte/pasta_temporaria.h"
#include "dados/csv_recuperacao.h"
#include "telas/encerramento/encerrar.h"
#include "telas/comum/utils.h"
#include "telas/encerramento/tela_encerramento.h"
#include "base/i18n.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/vista_tela_execucao.h"
#include "sessao/vista_do_motor.h"

using namespace veltramond::telas::encerramento;
using namespace veltramond::telas::execucao;
using namespace veltramond::sessao;
namespace enc = veltramond::telas::encerramento;
namespace encerramento = veltramond::telas::encerramento;
using Json = nlohmann::ordered_json;

namespace veltramond::telas::encerramento {
// The end screen's exit and its hold, private to the screen.
struct TelaEncerramentoTeste {
    static void encerrar(TelaEncerramento& t) { t._encerrar(); }
    static bool& bloqueado(TelaEncerramento& t) { return t._bloqueado_nuvem; }
};
}  // namespace veltramond::telas::encerramento

namespace {

using vt_teste::premir;
namespace utils = veltramond::telas::comum::utils;

int intervalo_duplo() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

std::string ler(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The e-mail form's parts, by their names.
QLineEdit* email_entrada(QWidget* f) { return f->findChild<QLineEdit*>(QStringLiteral("entry_email")); }
QPushButton* email_enviar(QWidget* f) { return f->findChild<QPushButton*>(QStringLiteral("btn_enviar_email")); }
QPushButton* email_fechar(QWidget* f) { return f->findChild<QPushButton*>(QStringLiteral("btn_fechar_email")); }
QLabel* email_rotulo(QWidget* f) { return f->findChild<QLabel*>(QStringLiteral("lbl_email")); }

// The stand-in window, maximised, its session empty to start with; keeps
// the usage events the end of a session sends.
struct AppFalso : vt_teste::AppTelasFalso {
    Json& sessao_ = _sessao;
    int& largura = sw_;
    int& altura = sh_;
    std::vector<std::pair<std::string, Json>> eventos;
    AppFalso()
    {
        sessao_ = Json::object();
        largura = 1280;
        altura = 800;
        modo_ = "maximizado";
        resize(640, 480);  // the size of a fresh top-level widget
    }
    void registrar_evento(const std::string& e, const Json& d) override
    {
        if (e != "sessao_iniciada") eventos.emplace_back(e, d);
    }
};

struct Encerrar : ::testing::Test {
    std::shared_ptr<AppFalso> app = std::make_shared<AppFalso>();
    TempoSimulado* tempo = nullptr;
    TelaExecucao* tela = nullptr;
    std::filesystem::path pasta;
    std::vector<std::string> erros;
    int fechamentos = 0;
    // The ending of the open session, and the seams of the next one (they
    // carry over from one session of a test to the next).
    std::shared_ptr<FimDeSessao> fluxo;
    Costuras costuras_;

    Costuras& costuras() { return fluxo ? fluxo->costuras() : costuras_; }

    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        pasta = vt_teste::nova_pasta() / "resultados";
        auto& c = costuras();
        c = {};
        c.pasta_resultados = [this]() { return pasta.string(); };
        c.agora = []() { return QDateTime(QDate(2026, 3, 5), QTime(10, 7, 2)); };
        c.erro = [this](const std::string& m) { erros.push_back(m); };
        c.fechar_programa = [this](QWidget*) { ++fechamentos; };
    }
    void TearDown() override { delete tela; }
    // An experiment without phases ends as soon as it starts.
    void abrir(bool pre_teste, Json fases = Json::array())
    {
        app->sessao_ = Json{{"perfil", "aluno"},
                            {"ambiente", "aula"},
                            {"nome_ficticio", "Lua Azul"},
                            {"vinculo", {{"instituicao", "inst"}, {"numero_maquina", 4}}},
                            {"experimento", {{"nome", "Exp"}, {"nome_exibido", "Teste 1"}, {"fases", fases}}},
                            {"pre_teste", pre_teste},
                            {"pre_teste_origem", "editor"}};
        auto t = std::make_unique<TempoSimulado>();
        tempo = t.get();
        fluxo = std::make_shared<FimDeSessao>(*app, costuras());
        tela = new TelaExecucao(*app, std::move(t), nullptr, fluxo);
    }
    // The stand-in window shown and exposed with `t` in it, as a person sees the screen.
    void mostrar(QWidget& t, int sw = 1280, int sh = 800)
    {
        t.setGeometry(0, 0, sw, sh);
        t.show();
        ASSERT_TRUE(vt_teste::mostrar(app->janela()));
    }
    // The ending's dialog named `nome` once it is on screen (null when none comes).
    static QDialog* dialogo_exposto(const char* nome) { return vt_teste::janela_exposta<QDialog>(nome); }
    static QDialog* dialogo_exposto_agora(const char* nome)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == QLatin1String(nome))
                return d;
        return nullptr;
    }
    // A student's end screen with its session file, shown at sw x sh.
    std::unique_ptr<TelaEncerramento> tela_final(int sw, int sh)
    {
        app->largura = sw;
        app->altura = sh;
        app->sessao_ = Json{{"perfil", "aluno"}, {"nome_ficticio", "Lua"}, {"csv_caminho", (pasta / "x.csv").string()}};
        auto t = std::make_unique<TelaEncerramento>(*app, std::make_unique<TempoSimulado>(), PainelNuvem::Opcoes{},
                                                    costuras());
        t->setGeometry(0, 0, sw, sh);
        t->show();
        return t;
    }
};

}  // namespace

TEST_F(Encerrar, SessaoNormalGravaArquivoEVaiParaATelaFinal)
{
    abrir(false);
    fluxo->encerrada(tela->sessao_encerrada());
    const std::string caminho = app->sessao_["csv_caminho"].get<std::string>();
    EXPECT_EQ(std::filesystem::path(caminho), pasta / "Lua_Azul_20260305_100702.csv");
    const std::string csv = ler(caminho);
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFTitulo,Teste 1\r\nParticipante,Lua Azul\r\nMaquina,M\u00e1q. 4 \u2014 ", 0), 0u);
    EXPECT_NE(csv.find("Hora_fim,10:07:02\r\n"), std::string::npos);
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "encerramento");
    EXPECT_EQ(veltramond::dados::upload_sessao::estado(), "desligado");  // cloud data switch off
    ASSERT_EQ(app->eventos.size(), 1u);
    EXPECT_EQ(app->eventos[0].first, "sessao_encerrada");
    EXPECT_EQ(app->eventos[0].second["perfil"], "aula");
    EXPECT_EQ(app->eventos[0].second["num_fases"], 0);
    EXPECT_TRUE(erros.empty());
}

// Each ending asks its own seams, given when it was built: two sessions
// ended side by side write where their own seams say, and the seams that the
// main window hands to the endings it builds are not read.
TEST_F(Encerrar, CadaFimUsaAsCosturasQueRecebeu)
{
    const auto outra = pasta.parent_path() / "outra";
    const auto da_janela = pasta.parent_path() / "da_janela";
    int da_janela_lidas = 0;
    auto& nav = costuras_da_navegacao();
    nav.pasta_resultados = [&]() {
        ++da_janela_lidas;
        return da_janela.string();
    };
    nav.agora = [&]() {
        ++da_janela_lidas;
        return QDateTime(QDate(2030, 1, 1), QTime(0, 0, 0));
    };
    abrir(false);
    Costuras c2 = costuras();
    c2.pasta_resultados = [&]() { return outra.string(); };
    c2.agora = []() { return QDateTime(QDate(2026, 3, 5), QTime(11, 0, 0)); };
    auto fluxo2 = std::make_shared<FimDeSessao>(*app, c2);
    auto* tela2 = new TelaExecucao(*app, std::make_unique<TempoSimulado>(), nullptr, fluxo2);
    fluxo->encerrada(tela->sessao_encerrada());
    const std::string primeiro = app->sessao_["csv_caminho"].get<std::string>();
    fluxo2->encerrada(tela2->sessao_encerrada());
    const std::string segundo = app->sessao_["csv_caminho"].get<std::string>();
    delete tela2;
    costuras_da_navegacao() = {};
    EXPECT_EQ(std::filesystem::path(primeiro), pasta / "Lua_Azul_20260305_100702.csv");
    EXPECT_EQ(std::filesystem::path(segundo), outra / "Lua_Azul_20260305_110000.csv");
    EXPECT_TRUE(std::filesystem::exists(primeiro));
    EXPECT_TRUE(std::filesystem::exists(segundo));
    EXPECT_EQ(da_janela_lidas, 0);
    EXPECT_FALSE(std::filesystem::exists(da_janela));
}

TEST_F(Encerrar, FechamentoDaJanelaGravaEEncerraOPrograma)
{
    abrir(false);
    fluxo->fechar_programa_ao_fim(true);
    fluxo->encerrada(tela->sessao_encerrada());
    EXPECT_TRUE(std::filesystem::exists(app->sessao_["csv_caminho"].get<std::string>()));
    EXPECT_EQ(fechamentos, 1);
    EXPECT_TRUE(app->navegacoes.empty());
}

// The results folder refuses the file: the session goes to the recovery
// folder, the dialog says where and offers a copy elsewhere (asked again
// after a cancelled picker), and the end screen shows that file, its copy
// button working on it.
TEST_F(Encerrar, FalhaDeGravacaoGuardaNaRecuperacaoEOfereceCopia)
{
    namespace io = veltramond::base::io_atomico;
    std::error_code ec;
    std::filesystem::remove_all(veltramond::dados::csv_recuperacao::pasta(), ec);
    std::filesystem::create_directories(pasta);
    const auto so_resultados = [this](const std::filesystem::path& alvo) { return alvo.parent_path() == pasta; };
    // The seams outlive each round: what they write to lives as long as the test.
    std::vector<std::string> mensagens, respostas, infos;
    std::vector<std::optional<std::string>> escolhas;
    for (const bool fechar : {false, true}) {
        SCOPED_TRACE(fechar ? "window close" : "normal end");
        std::filesystem::remove_all(veltramond::dados::csv_recuperacao::pasta(), ec);
        app->navegacoes.clear();
        fechamentos = 0;
        abrir(false);
        fluxo->fechar_programa_ao_fim(fechar);
        mensagens.clear();
        infos.clear();
        respostas = {"copia", "copia", "ok"};
        escolhas = {std::nullopt, (pasta.parent_path() / "pen").string()};
        std::filesystem::create_directories(pasta.parent_path() / "pen");
        costuras().recuperacao = [&](const std::string& m) {
            mensagens.push_back(m);
            if (respostas.empty()) return std::string("ok");
            const std::string r = respostas.front();
            respostas.erase(respostas.begin());
            return r;
        };
        costuras().escolher_pasta = [&](const std::string&) -> std::optional<std::string> {
            if (escolhas.empty()) return std::nullopt;
            auto e = escolhas.front();
            escolhas.erase(escolhas.begin());
            return e;
        };
        costuras().info = [&](const std::string& m) { infos.push_back(m); };
        io::_simular_falha(io::Falha{io::Etapa::escrita, 64, ENOSPC, so_resultados});
        fluxo->encerrada(tela->sessao_encerrada());
        io::_simular_falha(std::nullopt);
        const auto guardado = veltramond::dados::csv_recuperacao::pasta() / "Lua_Azul_20260305_100702.csv";
        EXPECT_EQ(app->sessao_["csv_caminho"], guardado.string());
        EXPECT_NE(ler(guardado.string()).find("Hora_fim,10:07:02\r\n"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(pasta));
        EXPECT_TRUE(erros.empty());
        // asked, cancelled the picker, asked again, copied: done
        ASSERT_EQ(mensagens.size(), 2u);
        EXPECT_NE(mensagens[0].find(veltramond::dados::csv_recuperacao::pasta().string()), std::string::npos);
        EXPECT_NE(mensagens[0].find("Lua_Azul_20260305_100702.csv"), std::string::npos);
        EXPECT_NE(mensagens[0].find(veltramond::base::i18n::t("execucao.motivo_disco_cheio")), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(pasta.parent_path() / "pen" / "Lua_Azul_20260305_100702.csv"));
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(guardado));  // the original waits until it is moved
        EXPECT_EQ(fechamentos, fechar ? 1 : 0);
        ASSERT_EQ(app->navegacoes.size(), fechar ? 0u : 1u);
        if (!fechar) {
            EXPECT_EQ(app->navegacoes[0].first, "encerramento");
        }
        std::filesystem::remove_all(pasta.parent_path() / "pen");
        delete tela;
        tela = nullptr;
    }

    // The end screen shows the recovered file and copies it.
    app->sessao_["csv_caminho"] =
        (veltramond::dados::csv_recuperacao::pasta() / "Lua_Azul_20260305_100702.csv").string();
    {
        TelaEncerramento t(*app, nullptr, {}, costuras());
        ASSERT_NE(t.lbl_pasta, nullptr);
        EXPECT_EQ(t.lbl_pasta->text().toStdString(), veltramond::dados::csv_recuperacao::pasta().string());
        std::filesystem::create_directories(pasta.parent_path() / "pen2");
        t.costuras().escolher_pasta = [&](const std::string&) { return (pasta.parent_path() / "pen2").string(); };
        t.btn_salvar->click();
        EXPECT_TRUE(std::filesystem::exists(pasta.parent_path() / "pen2" / "Lua_Azul_20260305_100702.csv"));
    }

    // No folder takes it: the question of the held session, in words, with
    // both reasons; the program neither moves on nor closes while it is
    // asked; a discard is confirmed first (declined once: asked again).
    for (const char* fim : {"normal", "close", "escape"}) {
        SCOPED_TRACE(std::string(fim) + " ending, held");
        const bool fechar = std::string(fim) == "close";
        std::filesystem::remove_all(veltramond::dados::csv_recuperacao::pasta(), ec);
        app->navegacoes.clear();
        app->sessao_ = Json::object();
        fechamentos = 0;
        abrir(false);
        fluxo->fechar_programa_ao_fim(fechar);
        std::vector<veltramond::telas::comum::utils::PedidoDialogo> pedidos;
        std::vector<std::string> respostas_held{"descartar", "nao", "", "descartar", "sim"};
        std::vector<std::size_t> andamento;  // navigations + closes when each question came
        veltramond::telas::comum::utils::_responder_dialogos([&](const auto& p) {
            pedidos.push_back(p);
            // The window's close button pressed while it is asked: the question still decides.
            if (pedidos.size() == 1) fluxo->pedido_de_fechar(tela->sessao_encerrada(), true);
            andamento.push_back(app->navegacoes.size() + static_cast<std::size_t>(fechamentos));
            const std::string r = respostas_held.front();
            respostas_held.erase(respostas_held.begin());
            return r;
        });
        io::_simular_falha(io::Falha{io::Etapa::escrita, 0, ENOSPC, {}});
        if (std::string(fim) == "escape") {
            fluxo->encerrar_apos_escape(tela->sessao_encerrada());
        } else {
            // ended as the engine leaves it before the ending
            tela->motor().encerrar_agora(veltramond::sessao::Seguimento::pelo_chamador);
            fluxo->encerrada(tela->sessao_encerrada());
        }
        io::_simular_falha(std::nullopt);
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        // Discarded: no box says the data was saved.
        EXPECT_EQ(app->findChild<QWidget*>(QStringLiteral("dlg_salvo")), nullptr);
        EXPECT_TRUE(erros.empty());
        ASSERT_EQ(pedidos.size(), 5u);
        const std::string texto = pedidos[0].msg.toStdString();
        EXPECT_NE(texto.find(veltramond::base::i18n::t("execucao.motivo_disco_cheio")), std::string::npos) << texto;
        EXPECT_NE(texto.find(pasta.string()), std::string::npos) << texto;
        EXPECT_NE(texto.find(veltramond::dados::csv_recuperacao::pasta().string()), std::string::npos) << texto;
        EXPECT_EQ(texto.find("filesystem"), std::string::npos) << texto;
        EXPECT_EQ(pedidos[0].valores, (std::vector<std::string>{"descartar", "copia"}));
        EXPECT_EQ(pedidos[1].msg, veltramond::base::i18n::tq("execucao.descartar_confirmar"));
        EXPECT_EQ(pedidos[2].msg, pedidos[0].msg);  // declined: asked again; closed: again
        for (const std::size_t a : andamento) EXPECT_EQ(a, 0u);
        EXPECT_TRUE(app->sessao_["csv_caminho"].is_null());
        EXPECT_EQ(fechamentos, fechar ? 1 : 0);
        EXPECT_EQ(app->navegacoes.size(), fechar ? 0u : 1u);
        EXPECT_FALSE(std::filesystem::exists(veltramond::dados::csv_recuperacao::pasta()) &&
                     !std::filesystem::is_empty(veltramond::dados::csv_recuperacao::pasta()));
        EXPECT_TRUE(std::filesystem::is_empty(pasta));
        delete tela;
        tela = nullptr;
    }
    std::filesystem::remove_all(veltramond::dados::csv_recuperacao::pasta(), ec);
}

TEST_F(Encerrar, PreTeste)
{
    for (const bool sim : {false, true}) {
        SCOPED_TRACE(sim);
        delete tela;
        tela = nullptr;
        app->navegacoes.clear();
        veltramond::dados::upload_sessao::reiniciar();
        costuras().resposta_pre_teste = [sim]() { return std::optional<bool>(sim); };
        abrir(true);
        fluxo->encerrada(tela->sessao_encerrada());
        ASSERT_EQ(app->navegacoes.size(), 1u);
        EXPECT_EQ(app->navegacoes[0].first, "editor");
        EXPECT_EQ(app->navegacoes[0].second["experimento"]["nome"], "Exp");
        EXPECT_EQ(std::filesystem::exists(pasta / "pre_teste_Teste_1_20260305_100702.csv"), sim);
        EXPECT_EQ(veltramond::dados::upload_sessao::estado(), "ocioso");  // a pre-test never uploads
    }
}

// The pre-test question's two buttons: each gives its answer, once, even to
// a double click.
TEST_F(Encerrar, PerguntaDoPreTesteRespondeOBotaoPremido)
{
    for (const auto& [nome, esperada] : {std::pair{"btn_sim", true}, std::pair{"btn_nao", false}}) {
        SCOPED_TRACE(nome);
        delete tela;
        tela = nullptr;
        abrir(true);
        ASSERT_TRUE(vt_teste::mostrar(app->janela()));
        int respostas = 0;
        bool ultima = !esperada;
        fluxo->perguntar_salvar_csv(tela->sessao_encerrada(), [&](bool r) {
            ++respostas;
            ultima = r;
        });
        QDialog* dlg = dialogo_exposto("dlg_pre_teste");
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(vt_teste::premir_duas_vezes(vt_teste::achar(dlg, nome)));
        ASSERT_TRUE(vt_teste::esperar_ate("the answer", [&] { return respostas > 0; }));
        QApplication::processEvents();
        EXPECT_EQ(respostas, 1);
        EXPECT_EQ(ultima, esperada);
    }
}

TEST_F(Encerrar, PerguntaDoPreTesteRespondeUmaVez)
{
    abrir(true);
    int respostas = 0;
    bool ultima = true;
    fluxo->perguntar_salvar_csv(tela->sessao_encerrada(), [&](bool r) {
        ++respostas;
        ultima = r;
    });
    QDialog* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) dlg = d;
    ASSERT_NE(dlg, nullptr);
    if (const char* p = std::getenv("VT_CAPTURAS"))
        dlg->grab().save(QString::fromUtf8(p) + QStringLiteral("/pre_teste.png"));
    dlg->reject();  // the window's close request answers no
    dlg->reject();
    QApplication::processEvents();
    EXPECT_EQ(respostas, 1);
    EXPECT_FALSE(ultima);
}

TEST_F(Encerrar, EscapeEncerraUmaVezSo)
{
    abrir(false);
    fluxo->encerrar_apos_escape(tela->sessao_encerrada());
    fluxo->encerrar_apos_escape(tela->sessao_encerrada());
    EXPECT_EQ(app->eventos.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(pasta / "Lua_Azul_20260305_100702.csv"));
    EXPECT_FALSE(std::filesystem::exists(pasta / "Lua_Azul_20260305_100703.csv"));
    // the normal ending after Escape's ending finds the session ended
    por_dentro(tela->motor()).encerrar_experimento();
    EXPECT_EQ(app->eventos.size(), 1u);
}

TEST_F(Encerrar, TelaFinalMostraArquivoEVoltaParaASelecao)
{
    app->resize(1280, 800);
    app->sessao_ = Json{{"perfil", "participante"},
                        {"nome_ficticio", "Lua Azul"},
                        {"pre_teste", true},
                        {"experimento", {{"nome", "Exp"}, {"nome_exibido", ""}}},
                        {"csv_caminho", (pasta / "Lua_Azul_20260305_100702.csv").string()}};
    utils::RelogioManual relogio;  // the End guard's clock
    auto* t = new TelaEncerramento(*app, nullptr, {}, costuras());
    ASSERT_NO_FATAL_FAILURE(mostrar(*t));
    if (const char* p = std::getenv("VT_CAPTURAS"))
        t->grab().save(QString::fromUtf8(p) + QStringLiteral("/encerramento.png"));
    ASSERT_NE(t->lbl_arquivo, nullptr);
    EXPECT_EQ(t->lbl_arquivo->text(), QStringLiteral("Lua_Azul_20260305_100702.csv"));
    EXPECT_EQ(t->lbl_pasta->text().toStdString(), pasta.string());
    // the copy: a cancelled picker changes nothing; a failed copy keeps the button ready; a good one turns it green
    std::optional<std::string> escolha;
    std::vector<std::string> infos;
    t->costuras().escolher_pasta = [&](const std::string&) { return escolha; };
    t->costuras().info = [&](const std::string& m) { infos.push_back(m); };
    auto* salvar = vt_teste::achar<QPushButton>(t, "btn_salvar_copia");
    ASSERT_NE(salvar, nullptr);
    ASSERT_TRUE(premir(salvar));
    EXPECT_TRUE(salvar->isEnabled());
    EXPECT_TRUE(erros.empty());
    escolha = (pasta.parent_path() / "pen").string();
    ASSERT_TRUE(premir(salvar));  // the session file does not exist here
    EXPECT_EQ(erros.size(), 1u);
    EXPECT_TRUE(salvar->isEnabled());
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta / "Lua_Azul_20260305_100702.csv") << "x";
    std::filesystem::create_directories(*escolha);
    ASSERT_TRUE(premir(salvar));
    EXPECT_FALSE(salvar->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(*escolha) / "Lua_Azul_20260305_100702.csv"));
    EXPECT_EQ(infos.size(), 1u);
    // End: the second press of the double click that ended the session lands
    // here as the screen comes, and is not taken; a press after the interval is.
    auto* fim = vt_teste::achar<QPushButton>(t, "btn_encerrar");
    ASSERT_TRUE(vt_teste::premir_duas_vezes(fim));
    EXPECT_TRUE(app->navegacoes.empty()) << "a press that came with the screen ended it";
    relogio.avancar(intervalo_duplo() + 1);
    TelaEncerramentoTeste::bloqueado(*t) = true;  // the upload countdown holds the exit
    ASSERT_TRUE(premir(fim));
    EXPECT_TRUE(app->navegacoes.empty());
    TelaEncerramentoTeste::bloqueado(*t) = false;
    ASSERT_TRUE(premir(fim));
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "selecao");
    EXPECT_EQ(app->sessao_["pre_teste"], false);
    EXPECT_EQ(app->sessao_["nome_ficticio"], "Lua Azul");
    delete t;

    app->sessao_["csv_caminho"] = nullptr;  // no file: no file rows
    app->sessao_["nome_ficticio"] = "";
    TelaEncerramento sem(*app, nullptr, {}, costuras());
    EXPECT_EQ(sem.lbl_arquivo, nullptr);
    EXPECT_EQ(sem.lbl_participante, nullptr);
}

TEST_F(Encerrar, PainelDaNuvemSegueOEnvio)
{
    std::string estado = "enviando";
    int tentativas = 0;
    encerramento::PainelNuvem::Opcoes op;
    op.estado = [&]() { return estado; };
    op.tentar = [&]() {
        ++tentativas;
        estado = "enviando";
    };
    app->sessao_ = Json{{"perfil", "aluno"}, {"nome_ficticio", "Lua"}, {"csv_caminho", (pasta / "x.csv").string()}};
    auto t = std::make_unique<TempoSimulado>();
    TempoSimulado* relogio = t.get();
    utils::RelogioManual relogio_guarda;  // the End guard's clock
    TelaEncerramento tela_fim(*app, std::move(t), op, costuras());
    ASSERT_NO_FATAL_FAILURE(mostrar(tela_fim));
    relogio_guarda.avancar(intervalo_duplo() + 1);
    ASSERT_NE(tela_fim.painel, nullptr);
    auto* p = tela_fim.painel;
    auto* fim = vt_teste::achar<QPushButton>(&tela_fim, "btn_encerrar");
    auto* retry = vt_teste::achar<QPushButton>(&tela_fim, "btn_retry");
    ASSERT_TRUE(fim && retry);
    EXPECT_TRUE(TelaEncerramentoTeste::bloqueado(tela_fim));
    EXPECT_FALSE(tela_fim.btn_encerrar->isEnabled());
    EXPECT_TRUE(p->lbl_nuvem->text().contains(QStringLiteral("30")));
    relogio->avancar(4.5);
    EXPECT_TRUE(p->lbl_nuvem->text().contains(QStringLiteral("26")));
    ASSERT_TRUE(premir(fim));  // held: the button takes no press
    app->pressionar_escape();  // nor does Escape end the screen
    EXPECT_TRUE(app->navegacoes.empty());

    relogio->avancar(30.0);  // no answer in 30 s: timeout, retry offered, exit free
    EXPECT_FALSE(TelaEncerramentoTeste::bloqueado(tela_fim));
    EXPECT_FALSE(p->btn_retry->isHidden());
    EXPECT_EQ(p->lbl_nuvem->text(), veltramond::base::i18n::tq("execucao.nuvem_demorou"));
    ASSERT_TRUE(
        vt_teste::premir_duas_vezes(retry));  // the first attempt still runs: the count restarts, no second upload
    EXPECT_EQ(tentativas, 0);
    EXPECT_TRUE(TelaEncerramentoTeste::bloqueado(tela_fim));

    estado = "falha";
    (*p->assinante)();
    EXPECT_EQ(p->lbl_nuvem->text(), veltramond::base::i18n::tq("execucao.nuvem_falha"));
    EXPECT_FALSE(TelaEncerramentoTeste::bloqueado(tela_fim));
    ASSERT_TRUE(vt_teste::premir_duas_vezes(retry));  // a double press starts one attempt
    EXPECT_EQ(tentativas, 1);
    (*p->assinante)();
    EXPECT_TRUE(TelaEncerramentoTeste::bloqueado(tela_fim));

    estado = "ok";
    (*p->assinante)();
    EXPECT_TRUE(p->btn_retry->isHidden());
    EXPECT_EQ(p->lbl_nuvem->text(), veltramond::base::i18n::tq("execucao.nuvem_ok"));
    EXPECT_TRUE(tela_fim.btn_encerrar->isEnabled());
    if (const char* c = std::getenv("VT_CAPTURAS"))
        tela_fim.grab().save(QString::fromUtf8(c) + QStringLiteral("/encerramento_nuvem.png"));
    estado = "sem_k1";
    (*p->assinante)();
    EXPECT_EQ(p->lbl_nuvem->text(), veltramond::base::i18n::tq("execucao.nuvem_sem_chave"));
    ASSERT_TRUE(premir(fim));
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "selecao");
    app->navegacoes.clear();
    app->pressionar_escape();  // Escape ends the screen as End does
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "selecao");
}

TEST_F(Encerrar, SemEnvioNaoHaPainel)
{
    encerramento::PainelNuvem::Opcoes op;
    op.estado = []() { return std::string("desligado"); };
    app->sessao_ = Json{{"csv_caminho", (pasta / "x.csv").string()}};
    TelaEncerramento t(*app, std::make_unique<TempoSimulado>(), op, costuras());
    EXPECT_EQ(t.painel, nullptr);
}

TEST_F(Encerrar, FecharJanelaPerguntaEEscapeTemSeuDialogo)
{
    abrir(false);  // the clock never advances: the session stays under way
    bool resposta = false;
    costuras().confirmar_fechar = [&]() { return std::optional<bool>(resposta); };
    fluxo->pedido_de_fechar(tela->sessao_encerrada(), true);  // answered no: nothing ends
    EXPECT_EQ(fechamentos, 0);
    EXPECT_TRUE(app->eventos.empty());

    // Escape: Continue closes the dialog only; End ends through the saved-data step
    ASSERT_TRUE(vt_teste::mostrar(app->janela()));
    fluxo->escape(tela->sessao_encerrada());
    QDialog* dlg = dialogo_exposto("dlg_esc");
    ASSERT_NE(dlg, nullptr);
    if (const char* p = std::getenv("VT_CAPTURAS")) dlg->grab().save(QString::fromUtf8(p) + QStringLiteral("/esc.png"));
    ASSERT_TRUE(premir(dlg, "btn_nao"));  // Continue
    ASSERT_TRUE(
        vt_teste::esperar_ate("the question gone", [&] { return dialogo_exposto_agora("dlg_esc") == nullptr; }));
    EXPECT_TRUE(
        vt_teste::esperar_ate("the keyboard back on the window", [&] { return app->janela()->isActiveWindow(); }));
    EXPECT_TRUE(app->eventos.empty());
    fluxo->escape(tela->sessao_encerrada());
    dlg = dialogo_exposto("dlg_esc");
    ASSERT_NE(dlg, nullptr);
    auto* fim = vt_teste::achar<QPushButton>(dlg, "btn_sim");
    ASSERT_NE(fim, nullptr);
    EXPECT_EQ(fim->text(), veltramond::base::i18n::tq("execucao.encerrar_btn"));
    ASSERT_TRUE(premir(fim));
    EXPECT_EQ(app->eventos.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(pasta / "Lua_Azul_20260305_100702.csv"));
    // the saved-data dialog, then its Exit leads back to the session's origin, not to the end screen
    EXPECT_TRUE(app->navegacoes.empty());
    auto* salvo = dialogo_exposto("dlg_salvo");
    ASSERT_NE(salvo, nullptr);
    EXPECT_EQ(salvo->size(), QSize(560, 308));                                        // no cloud panel: switched off
    auto* email = salvo->findChild<QPushButton*>(QStringLiteral("btn_email_outer"));  // a student's session
    ASSERT_NE(email, nullptr);
    ASSERT_TRUE(premir(email));  // the form opens inside the dialog, which grows
    EXPECT_FALSE(email->isEnabled());
    EXPECT_EQ(salvo->size(), QSize(560, 308 + 160));
    QApplication::processEvents();
    if (const char* p = std::getenv("VT_CAPTURAS"))
        salvo->grab().save(QString::fromUtf8(p) + QStringLiteral("/dados_salvos.png"));
    salvo->reject();  // the window's close button is the Exit
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "editor");

    // the session already ended: the close request ends the program without a question
    resposta = false;
    fluxo->pedido_de_fechar(tela->sessao_encerrada(), true);
    EXPECT_EQ(fechamentos, 1);
}

#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "telas/encerramento/form_email.h"
#include "suporte/texto_cabe.h"
#include "suporte/espera.h"

TEST(EnderecoEmail, UmEnderecoSimples)
{
    for (const char* bom : {"ana@escola.edu.br", "a.b+c@x.io"}) EXPECT_TRUE(encerramento::endereco_valido(bom)) << bom;
    for (const char* mau : {"", "ana", "@x.com", "ana@", "ana@x", "a@b@c.com", "a@x.com,b@y.com", "a@x.com;b@y.com",
                            "a@x.com\r\nBcc: b@y.com", "a b@x.com", "a@x..com", "a@x.com."})
        EXPECT_FALSE(encerramento::endereco_valido(mau)) << mau;
}

TEST_F(Encerrar, FormularioDeEmailNaTelaFinal)
{
    std::vector<std::string> destinos;
    encerramento::FormEmailCSV::enviar_para_testes() = [&](const std::vector<std::string>&, const std::string&,
                                                           const std::string&, const std::string& dest,
                                                           const std::string&) {
        destinos.push_back(dest);
        return destinos.size() == 1 ? std::pair<bool, std::string>{false, "Name or service not known"}
                                    : std::pair<bool, std::string>{true, ""};
    };
    encerramento::FormEmailCSV::executar_para_testes() = [](std::function<void()> f) { f(); };
    app->sessao_ = Json{{"perfil", "aluno"}, {"nome_ficticio", "Lua"}, {"csv_caminho", (pasta / "x.csv").string()}};
    TelaEncerramento t(*app, std::make_unique<TempoSimulado>(), PainelNuvem::Opcoes{}, costuras());
    ASSERT_NO_FATAL_FAILURE(mostrar(t));
    auto* btn_email = vt_teste::achar<QPushButton>(&t, "btn_email");
    ASSERT_NE(btn_email, nullptr);
    auto* col = btn_email->parentWidget()->layout();
    const int itens = col->count();
    ASSERT_TRUE(premir(btn_email));
    ASSERT_TRUE(t.form_email);
    EXPECT_FALSE(btn_email->isEnabled());
    auto* f = t.form_email.data();
    ASSERT_TRUE(vt_teste::esperar_ate("the form on screen", [&] { return email_enviar(f)->isVisible(); }));
    ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(f), QStringLiteral("a@x.com, b@y.com")));
    ASSERT_TRUE(premir(email_enviar(f)));
    EXPECT_TRUE(destinos.empty());  // refused on the spot
    ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(f), QStringLiteral(" ana@escola.br ")));
    ASSERT_TRUE(premir(email_enviar(f)));
    EXPECT_EQ(email_rotulo(f)->text(), veltramond::base::i18n::tq("execucao.email_erro_sem_internet"));
    EXPECT_TRUE(email_enviar(f)->isEnabled());
    QTest::keyClick(email_entrada(f), Qt::Key_Return);  // Enter sends while Send is enabled
    EXPECT_EQ(email_rotulo(f)->text(), veltramond::base::i18n::tq("execucao.email_enviado"));
    EXPECT_FALSE(email_enviar(f)->isEnabled());
    QTest::keyClick(email_entrada(f), Qt::Key_Return);  // ...and not while it is disabled
    EXPECT_EQ(destinos.size(), 2u);
    EXPECT_EQ(destinos[1], "ana@escola.br");
    EXPECT_TRUE(t.btn_encerrar->isEnabled());
    if (const char* c = std::getenv("VT_CAPTURAS"))
        t.grab().save(QString::fromUtf8(c) + QStringLiteral("/encerramento_email.png"));
    ASSERT_TRUE(premir(email_fechar(f)));
    EXPECT_TRUE(btn_email->isEnabled());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(col->count(), itens);  // the form went and left no gap behind

    // a send cancelled midway never reports: Cancel itself gives the end button back
    std::vector<std::function<void()>> envios;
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
    envios[0]();
    QApplication::processEvents();
    encerramento::FormEmailCSV::enviar_para_testes() = {};
    encerramento::FormEmailCSV::executar_para_testes() = {};

    app->sessao_["perfil"] = "participante";  // participants never get the e-mail button
    TelaEncerramento p(*app, std::make_unique<TempoSimulado>(), PainelNuvem::Opcoes{}, costuras());
    EXPECT_EQ(p.btn_email, nullptr);
}

// The send runs on a worker of its own; its outcome reaches the form from
// there, whichever way it went.
TEST_F(Encerrar, FormularioDeEmailRecebeODesfechoDoTrabalhador)
{
    struct Caso {
        bool ok;
        const char* chave;
        bool enviar_ativo;
    };
    for (const Caso& caso :
         {Caso{true, "execucao.email_enviado", false}, Caso{false, "execucao.email_erro_sem_internet", true}}) {
        SCOPED_TRACE(caso.chave);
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
        ASSERT_TRUE(vt_teste::esperar_ate([&] {
            return email_rotulo(f)->text() == veltramond::base::i18n::tq(caso.chave);
        })) << email_rotulo(f)->text().toStdString();
        EXPECT_EQ(email_enviar(f)->isEnabled(), caso.enviar_ativo);
        EXPECT_TRUE(t.btn_encerrar->isEnabled());
    }
    encerramento::FormEmailCSV::enviar_para_testes() = {};
}

// Every text of the form fits its place and speaks the chosen language: the
// sent state of Send included, on the end screen at both reference sizes.
TEST_F(Encerrar, FormularioDeEmailCabeEmCadaLingua)
{
    vt_teste::FontesDoPrograma fontes;
    encerramento::FormEmailCSV::enviar_para_testes() = [](const std::vector<std::string>&, const std::string&,
                                                          const std::string&, const std::string&, const std::string&) {
        return std::pair<bool, std::string>{true, ""};
    };
    encerramento::FormEmailCSV::executar_para_testes() = [](std::function<void()> f) { f(); };
    for (const char* idioma : {"pt", "en", "es"})
        for (const auto& [sw, sh] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
            SCOPED_TRACE(std::string(idioma) + " " + std::to_string(sh));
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
            ASSERT_EQ(email_enviar(f)->text(), veltramond::base::i18n::tq("execucao.email_enviado"));
            EXPECT_EQ(vt_teste::texto_cortado(f), "");
            if (const char* c = std::getenv("VT_CAPTURAS"))
                t.grab().save(QString::fromUtf8(c) +
                              QStringLiteral("/encerramento_email_%1_%2.png").arg(QString::fromLatin1(idioma)).arg(sh));
        }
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
        const QPoint salvar = t.btn_salvar->mapTo(&t, QPoint(0, 0)), email = t.btn_email->mapTo(&t, QPoint(0, 0));
        ASSERT_TRUE(premir(&t, "btn_email"));
        ASSERT_TRUE(t.form_email);
        QApplication::processEvents();
        ASSERT_TRUE(t.form_email->isVisible());
        EXPECT_EQ(t.btn_salvar->mapTo(&t, QPoint(0, 0)), salvar) << "the copy button moved";
        EXPECT_EQ(t.btn_email->mapTo(&t, QPoint(0, 0)), email) << "the e-mail button moved";
        EXPECT_GE(t.form_email->mapTo(&t, QPoint(0, 0)).y(), email.y() + t.btn_email->height())
            << "the form is not under its button";
    }
}

#include "telas/encerramento/painel_nuvem.h"

namespace {
QDialog* dialogo_visivel(QWidget& janela, const char* nome)
{
    for (auto* d : janela.findChildren<QDialog*>(QString::fromUtf8(nome)))
        if (d->isVisible()) return d;
    return nullptr;
}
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
    auto* alvo = new QPushButton(QStringLiteral("figura"), app.get());
    alvo->setGeometry(10, 10, 100, 40);
    alvo->show();
    int cliques = 0;
    QObject::connect(alvo, &QPushButton::clicked, [&]() { ++cliques; });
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
        ASSERT_NE(dlg->windowHandle(), nullptr);
        EXPECT_EQ(dlg->windowHandle()->transientParent(), app->windowHandle());
        int perguntas = 0;
        costuras().confirmar_fechar = [&]() {
            ++perguntas;
            return std::optional<bool>(false);
        };
        fluxo->pedido_de_fechar(tela->sessao_encerrada(), true);
        fluxo->escape(tela->sessao_encerrada());
        EXPECT_EQ(perguntas, 0) << "the close request asked again over the open dialog";
        int abertos = 0;
        for (auto* d : app->findChildren<QDialog*>())
            if (d->isVisible()) ++abertos;
        EXPECT_EQ(abertos, 1) << "a second dialog opened over the first";
        costuras().confirmar_fechar = nullptr;
        QTest::mouseClick(alvo, Qt::LeftButton);
        EXPECT_EQ(cliques, 0);
        for (const auto tecla : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(dlg, tecla);
        EXPECT_TRUE(dlg->isVisible());
        dlg->reject();  // its close button
        apagar_pendentes();
        EXPECT_EQ(dialogo_visivel(*app, nome), nullptr);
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
    std::ofstream(config) << R"({"sync_dados_sessao": true})";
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
    EXPECT_EQ(dlg->size(), QSize(560, 280 + 57 + 28));
    encerramento::PainelNuvem* painel = nullptr;
    for (auto* w : dlg->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<encerramento::PainelNuvem*>(w)) painel = p;
    ASSERT_NE(painel, nullptr);
    painel->mostrar_retry();
    apagar_pendentes();
    if (const char* p = std::getenv("VT_CAPTURAS"))
        dlg->grab().save(QString::fromUtf8(p) + QStringLiteral("/dados_salvos_nuvem.png"));
    QPushButton* sair = nullptr;
    QLabel* dica = nullptr;
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->text() == veltramond::base::i18n::tq("execucao.sair_btn")) sair = b;
    for (auto* l : dlg->findChildren<QLabel*>())
        if (l->text() == veltramond::base::i18n::tq("comum.dica_excel_linha")) dica = l;
    ASSERT_TRUE(sair && dica);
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
    QTest::keyClick(email_entrada(form), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(app->navegacoes.empty());
    EXPECT_EQ(email_rotulo(form)->text(),
              QStringLiteral("\u2717 ") + veltramond::base::i18n::tq("execucao.email_invalido"));
    ASSERT_TRUE(vt_teste::digitar_sobre(email_entrada(form), QStringLiteral("ana@escola.br")));
    QTest::keyClick(email_entrada(form), Qt::Key_Return);
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_FALSE(sair->isEnabled());
    dlg->reject();              // inert while the send runs
    ASSERT_TRUE(premir(sair));  // and so is Exit
    EXPECT_TRUE(app->navegacoes.empty());
    ASSERT_TRUE(premir(email_fechar(form)));  // cancelled midway: the exit is free again
    apagar_pendentes();
    EXPECT_TRUE(sair->isEnabled());
    EXPECT_TRUE(email->isEnabled());
    EXPECT_EQ(dlg->size(), QSize(560, 280 + 57 + 28));
    EXPECT_EQ(na_tela(), lugar) << "the buttons moved when the e-mail form closed";
    EXPECT_EQ(dlg->layout()->count(), itens);  // nothing left behind
    envios[0]();
    apagar_pendentes();
    encerramento::FormEmailCSV::executar_para_testes() = {};
    ASSERT_EQ(sair, vt_teste::achar<QPushButton>(dlg, "btn_sair"));
    ASSERT_TRUE(premir(sair));
    ASSERT_EQ(app->navegacoes.size(), 1u);
    EXPECT_EQ(app->navegacoes[0].first, "editor");
    up::reiniciar();
}

// The end screen on small and large screens: everything inside the card and
// the window, summary values and hint wrapped within their column.
TEST_F(Encerrar, TelaFinalCabeEmTelasDeVariosTamanhos)
{
    encerramento::PainelNuvem::Opcoes op;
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
        const int pad_h = std::max(60, sw / 6);
        EXPECT_EQ(r_card.left(), pad_h);
        EXPECT_EQ(r_card.width(), sw - 2 * pad_h);
        for (QWidget* w : std::vector<QWidget*>{t.lbl_pasta, t.btn_email, t.btn_salvar, t.painel->lbl_nuvem}) {
            const QRect r(w->mapTo(&t, QPoint(0, 0)), w->size());
            EXPECT_TRUE(r_card.contains(r)) << w->metaObject()->className();
        }
        EXPECT_LE(t.lbl_pasta->width(), 500);
        auto* rotulo = t.painel->lbl_nuvem;  // the status shows whole, both lines of it
        EXPECT_GE(rotulo->height(), rotulo->heightForWidth(rotulo->width()));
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
    for (const Caso& c :
         {Caso{1920, 1080, true, QRect(640, 342, 640, 395)}, Caso{1920, 1080, false, QRect(640, 381, 640, 318)},
          Caso{1366, 768, false, QRect(403, 230, 560, 308)}}) {
        SCOPED_TRACE(c.sw * 10 + c.nuvem);
        app->largura = c.sw;
        app->altura = c.sh;
        std::ofstream(config) << (c.nuvem ? R"({"sync_dados_sessao": true})" : "{}");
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
                EXPECT_TRUE(
                    std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text().startsWith(rotulo); }))
                    << "no row labelled " << rotulo.toStdString();
            }
            if (auto* email = dlg->findChild<QPushButton*>(QStringLiteral("btn_email_outer"))) {
                email->click();
                QApplication::processEvents();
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
