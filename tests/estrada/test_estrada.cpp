// A student's whole road through the real main window: profile, fictitious
// name, experiment, instructions, a session driven by scripted clicks in
// simulated time, and the end screen. The file the session leaves in the
// results folder is compared byte for byte with the one kept beside the tests.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/log_arquivo.h"
#include "../app/app_de_teste.h"
#include "fase_fixa.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "base/io_atomico.h"
#include "dados/avisos_adiados.h"
#include "dados/csv_recuperacao.h"
#include "dados/pasta_csv.h"
#include "sessao/vista_do_motor.h"
#include "dados/gerenciador.h"
#include "suporte/pasta_temporaria.h"
#include "telas/encerramento/encerrar.h"
#include "sessao/tempo.h"
#include "base/i18n.h"
#include "telas/encerramento/tela_encerramento.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/vista_tela_execucao.h"
#include "telas/identificacao/tela_identificacao.h"
#include "telas/execucao/tela_instrucoes.h"
#include "telas/perfil/tela_perfil.h"
#include "telas/selecao/tela_selecao.h"
#include "telas/janela/sinais_termino.h"
#include "telas/janela/veltramond_app.h"
#include "base/versao.h"

namespace {

using namespace vt_app_teste;
using veltramond::telas::janela::VeltramondApp;
using Json = nlohmann::ordered_json;
namespace te = veltramond::telas::execucao;
namespace cfg = veltramond::base::config_store;
namespace enc = veltramond::telas::encerramento;

Json experimento_da_estrada()
{
    return Json{{"id", "estrada-0001"},
                {"nome", "Estrada"},
                {"nome_exibido", "Estrada completa"},
                {"descricao", "Duas fases curtas"},
                {"instrucoes", "Clique nas figuras."},
                {"registro", {{"frequencia", "acumulada"}}},
                {"fases",
                 {vt_estrada::fase_fixa("FR", {{"fr_valor", "2"}}, "2", ""),
                  vt_estrada::fase_fixa("EXT", {{"ext_inatividade", ""}}, "", "1")}},
                {"tempo_total_min", 0},
                {"tempo_total_indefinido", true},
                {"disponivel", true},
                {"travado", false}};
}

template <typename T>
T* tela_atual(VeltramondApp* app)
{
    return qobject_cast<T*>(app->_frame_atual.data());
}

// With VT_CAPTURAS set, the main window as it stands goes to that folder.
void capturar(QWidget* janela, const char* nome)
{
    if (const char* p = std::getenv("VT_CAPTURAS"))
        janela->grab().save(QString::fromUtf8(p) + QStringLiteral("/") + QString::fromUtf8(nome));
}

void substituir(std::string& s, const std::string& de, const std::string& para)
{
    for (auto p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
}

}  // namespace

class Estrada : public ComJanela<> {
protected:
    static void SetUpTestSuite()
    {
        veltramond::base::i18n::carregar("pt");
        te::TelaExecucao::_tempo_da_navegacao = [] {
            auto t = std::make_unique<veltramond::sessao::TempoSimulado>();
            relogio = t.get();
            return t;
        };
        app = abrir_app_de_teste({{"daltonismo", "padrao"}});
        ASSERT_TRUE(app);
        veltramond::dados::gerenciador::salvar("aula", experimento_da_estrada());
    }
    static void TearDownTestSuite()
    {
        te::TelaExecucao::_tempo_da_navegacao = nullptr;
        fechar_app_de_teste();
    }
    void SetUp() override
    {
        sessao_antes = app->sessao();
        resultados = vt_teste::nova_pasta("resultados");
        auto& c = enc::costuras_da_navegacao();
        c = {};
        c.pasta_resultados = [this] { return resultados.string(); };
        c.agora = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 30, 41)); };
        c.erro = [this](const std::string& m) { erros.push_back(m); };
    }
    void TearDown() override
    {
        enc::costuras_da_navegacao() = {};
        // What a walk put in the window's session (a participant's name the
        // identification screen would offer again) is not the next test's.
        app->sessao() = sessao_antes;
    }
    // The session starts once its pictures are ready; they are decoded in real time.
    static void esperar_figuras(te::TelaExecucao* sessao)
    {
        ASSERT_TRUE(esperar_ate([&] { return sessao->figuras_prontas(); }));
    }

    // Clicks the cell that shows `figura`.
    static void clicar(te::TelaExecucao* sessao, const std::string& figura)
    {
        auto& m = sessao->motor();
        for (std::size_t i = 0; i < m.posicoes().size(); ++i)
            if (m.posicoes()[i] && *m.posicoes()[i] == figura) {
                vista(sessao).btns()[i]->click();
                return;
            }
        ADD_FAILURE() << "figura fora da grade: " << figura;
    }

    // The road's experiment for `nome` (profile and environment as given),
    // one click on the blue circle in its first second and a half.
    static te::TelaExecucao* sessao_com_um_clique(const char* perfil, const char* ambiente, const char* nome)
    {
        app->sessao()["perfil"] = perfil;
        app->sessao()["ambiente"] = ambiente;
        app->sessao()["nome_ficticio"] = nome;
        for (const auto& e : veltramond::dados::gerenciador::listar("aula").registros())
            if (e.value("id", "") == "estrada-0001") app->sessao()["experimento"] = e;
        if (!app->sessao()["experimento"].is_object()) return nullptr;
        app->sessao()["pre_teste"] = false;
        app->sessao()["pre_teste_origem"] = "selecao";
        app->navegar("execucao");
        auto* sessao = tela_atual<te::TelaExecucao>(app);
        if (!sessao) return nullptr;
        esperar_figuras(sessao);
        relogio->avancar(0.5);
        clicar(sessao, "circulo_azul.png");
        relogio->avancar(1.0);
        return sessao;
    }

    static veltramond::sessao::TempoSimulado* relogio;
    std::filesystem::path resultados;
    std::vector<std::string> erros;
    Json sessao_antes;
};
veltramond::sessao::TempoSimulado* Estrada::relogio = nullptr;

TEST_F(Estrada, DoPerfilATelaFinalComOArquivoDaSessao)
{
    // Profile: student.
    app->navegar("perfil");
    auto* perfil = tela_atual<veltramond::telas::perfil::TelaPerfil>(app);
    ASSERT_NE(perfil, nullptr);
    perfil->findChild<QPushButton*>(QStringLiteral("btn_aluno"))->click();
    ASSERT_TRUE(
        esperar_ate([&] { return tela_atual<veltramond::telas::identificacao::TelaIdentificacao>(app) != nullptr; }));

    // Identification: a typed name, trimmed.
    auto* ident = tela_atual<veltramond::telas::identificacao::TelaIdentificacao>(app);
    QTest::keyClicks(ident->entry_nome, QStringLiteral("  Lua Azul "));
    capturar(app, "estrada_identificacao.png");
    ident->findChild<QPushButton*>(QStringLiteral("btn_continuar"))->click();
    ASSERT_TRUE(esperar_ate([&] { return tela_atual<veltramond::telas::selecao::TelaSelecao>(app) != nullptr; }));
    EXPECT_EQ(app->sessao()["nome_ficticio"], "Lua Azul");

    // Selection: our experiment's card, then Start.
    auto* sel = tela_atual<veltramond::telas::selecao::TelaSelecao>(app);
    QFrame* card = nullptr;
    Json exp;
    for (auto& [e, f] : sel->itens())
        if (e.value("id", "") == "estrada-0001") {
            card = f;
            exp = e;
        }
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(sel->escolhido().has_value());
    capturar(app, "estrada_selecao.png");
    sel->btn_iniciar->click();
    ASSERT_TRUE(esperar_ate([&] { return tela_atual<te::TelaInstrucoes>(app) != nullptr; }));

    // Instructions, then the session in simulated time.
    tela_atual<te::TelaInstrucoes>(app)->btn_continuar->click();
    ASSERT_TRUE(esperar_ate([&] { return tela_atual<te::TelaExecucao>(app) != nullptr; }));
    auto* sessao = tela_atual<te::TelaExecucao>(app);
    ASSERT_NE(relogio, nullptr);
    vista(sessao).inicio() = QDateTime(QDate(2026, 12, 17), QTime(9, 28, 37));
    esperar_figuras(sessao);
    relogio->avancar(0.5);

    // FR 2 to two points: a miss, the target twice (point), the target twice (point).
    clicar(sessao, "circulo_azul.png");
    relogio->avancar(0.7);
    clicar(sessao, "quadrado_vermelho.png");
    relogio->avancar(0.6);
    clicar(sessao, "quadrado_vermelho.png");
    relogio->avancar(1.2);
    clicar(sessao, "triangulo_verde.png");
    relogio->avancar(0.4);
    clicar(sessao, "quadrado_vermelho.png");
    relogio->avancar(0.3);
    clicar(sessao, "quadrado_vermelho.png");
    relogio->avancar(1.0);  // the criterion's window closes: extinction starts
    ASSERT_EQ(sessao->motor().fase_idx(), 1);
    clicar(sessao, "triangulo_verde.png");
    relogio->avancar(1.5);
    clicar(sessao, "quadrado_vermelho.png");
    relogio->avancar(60.0);  // a minute of extinction ends the session

    ASSERT_TRUE(
        esperar_ate([&] { return tela_atual<veltramond::telas::encerramento::TelaEncerramento>(app) != nullptr; }));
    EXPECT_TRUE(erros.empty());
    capturar(app, "estrada_fim.png");
    const std::filesystem::path arquivo = resultados / "Lua_Azul_20261217_093041.csv";
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    EXPECT_EQ(app->sessao()["csv_caminho"].get<std::string>(), arquivo.string());
    EXPECT_EQ(tela_atual<veltramond::telas::encerramento::TelaEncerramento>(app)->lbl_arquivo->text().toStdString(),
              arquivo.filename().string());

    std::string esperado = ler_arquivo(vt_teste::pasta_fixtures() / "estrada" / "sessao_estrada.csv");
    substituir(esperado, "@HOST@", QSysInfo::machineHostName().toStdString());
    substituir(esperado, "@VERSAO@", veltramond::base::versao::VERSION);
    const std::string obtido = ler_arquivo(arquivo);
    EXPECT_EQ(obtido, esperado);
    if (obtido != esperado) {
        // Kept beside the test binary, to compare or to review as a new fixture.
        const auto copia = std::filesystem::current_path() / "sessao_estrada.obtido.csv";
        std::filesystem::copy_file(arquivo, copia, std::filesystem::copy_options::overwrite_existing);
        ADD_FAILURE() << "arquivo obtido em " << copia;
    }

    // The end screen's way out goes back to the selection.
    tela_atual<veltramond::telas::encerramento::TelaEncerramento>(app)->btn_encerrar->click();
    EXPECT_TRUE(esperar_ate([&] { return tela_atual<veltramond::telas::selecao::TelaSelecao>(app) != nullptr; }));
}

TEST_F(Estrada, FecharAJanelaNoMeioDaSessaoGravaOArquivoEEncerraOPrograma)
{
    int fechamentos = 0, perguntas = 0;
    auto& c = enc::costuras_da_navegacao();
    c.confirmar_fechar = [&]() -> std::optional<bool> { return ++perguntas == 1 ? false : true; };
    c.fechar_programa = [&](QWidget*) { ++fechamentos; };

    auto* sessao = sessao_com_um_clique("participante", "pesquisa", "Sol");
    ASSERT_NE(sessao, nullptr);

    // The first close is declined: the session goes on untouched.
    app->close();
    EXPECT_EQ(perguntas, 1);
    EXPECT_FALSE(sessao->motor().encerrado());
    EXPECT_TRUE(std::filesystem::is_empty(resultados));

    app->close();
    ASSERT_TRUE(esperar_ate([&] { return fechamentos == 1; }));
    EXPECT_TRUE(erros.empty());
    const std::string csv = ler_arquivo(resultados / "Sol_20261217_093041.csv");
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFTitulo,Estrada completa\r\nParticipante,Sol\r\n", 0), 0u);
    EXPECT_NE(csv.find("\r\n1,1,1,0,0,"), std::string::npos);  // the click of the first second
    EXPECT_EQ(fechamentos, 1);
}

// The participant's name stays while one participant goes back and forth,
// and the next one finds the entry empty: once a session has run, whether
// the next participant starts at the profile screen or at the identification
// the selection goes back to. Between the end and then, the selection keeps
// it (the same participant may run another experiment).
TEST_F(Estrada, NomeDoParticipanteNaoPassaAoSeguinte)
{
    using veltramond::telas::identificacao::TelaIdentificacao;
    using veltramond::telas::selecao::TelaSelecao;
    const std::string nome = "L\u00facia P\u00eara";
    auto entrada = [&]() -> std::string {
        auto* i = tela_atual<TelaIdentificacao>(app);
        return i ? i->entry_nome->text().toStdString() : std::string("<no identification>");
    };
    auto identificar = [&] {
        app->navegar("identificacao");
        auto* ident = tela_atual<TelaIdentificacao>(app);
        ASSERT_NE(ident, nullptr);
        ident->entry_nome->setText(QString::fromStdString(nome));
        ident->findChild<QPushButton*>(QStringLiteral("btn_continuar"))->click();
        ASSERT_TRUE(esperar_ate([&] { return tela_atual<TelaSelecao>(app) != nullptr; }));
    };
    struct Caso {
        const char* nome;
        bool pelo_perfil;
    };
    for (const Caso& c : {Caso{"back to the identification", false}, Caso{"the profile screen", true}}) {
        SCOPED_TRACE(c.nome);
        app->sessao()["perfil"] = "aluno";
        app->sessao()["ambiente"] = "aula";
        ASSERT_NO_FATAL_FAILURE(identificar());
        // The selection's Back, before any session: the name is kept.
        app->navegar("identificacao");
        EXPECT_EQ(entrada(), nome);
        ASSERT_NO_FATAL_FAILURE(identificar());

        // The road's start has a miss in it; the four target clicks below
        // still give the first phase its two points.
        auto* sessao = sessao_com_um_clique("aluno", "aula", nome.c_str());
        ASSERT_NE(sessao, nullptr);
        for (const char* f :
             {"quadrado_vermelho.png", "quadrado_vermelho.png", "quadrado_vermelho.png", "quadrado_vermelho.png"}) {
            clicar(sessao, f);
            relogio->avancar(0.6);
        }
        relogio->avancar(1.0);
        relogio->avancar(61.0);
        ASSERT_TRUE(
            esperar_ate([&] { return tela_atual<veltramond::telas::encerramento::TelaEncerramento>(app) != nullptr; }));
        tela_atual<veltramond::telas::encerramento::TelaEncerramento>(app)->btn_encerrar->click();
        ASSERT_TRUE(esperar_ate([&] { return tela_atual<TelaSelecao>(app) != nullptr; }));
        EXPECT_EQ(app->sessao()["nome_ficticio"], nome) << "the selection after the end lost the name";

        if (c.pelo_perfil) {
            app->navegar("perfil");
            auto* perfil = tela_atual<veltramond::telas::perfil::TelaPerfil>(app);
            ASSERT_NE(perfil, nullptr);
            perfil->findChild<QPushButton*>(QStringLiteral("btn_aluno"))->click();
            ASSERT_TRUE(esperar_ate([&] { return tela_atual<TelaIdentificacao>(app) != nullptr; }));
        } else {
            app->navegar("identificacao");
        }
        EXPECT_EQ(entrada(), "") << "the next participant found the last one's name";
        EXPECT_FALSE(app->sessao()["nome_ficticio"].is_string());
    }
    app->sessao().erase("experimento");
}

// A logout or shutdown (SIGTERM), a terminal's hang-up (SIGHUP) or Ctrl+C
// (SIGINT), through the program's own handler and pipe as its main installs
// them, over where the file can go and when the signal comes. The session
// ends as a window close ends it, without the question; once its file is
// whole the program ends, with nothing shown on the way out: neither a
// notice of a results folder asked for that refused (the file went to the
// next folder), nor of the recovery folder (every folder refused it). Such a
// notice goes to the next start instead, once; and a signal that comes while
// the notice is open still ends the program, the notice left for the next
// start. The log says once which signal came.
TEST_F(Estrada, SinalDeTerminoGravaOArquivoEEncerraOPrograma)
{
    namespace sinais = veltramond::telas::janela::sinais_termino;
    namespace pc = veltramond::dados::pasta_csv;
    namespace io = veltramond::base::io_atomico;
    namespace av = veltramond::dados::avisos_adiados;
    namespace rec = veltramond::dados::csv_recuperacao;
    namespace fs = std::filesystem;
    const auto linhas_de_sinal = [] {
        veltramond::base::log_esvaziar();
        const std::string log = ler_arquivo(veltramond::base::PASTA_LOG() / "veltramond.log");
        std::vector<std::string> r;
        for (std::size_t p = log.find("[SINAL]"); p != std::string::npos; p = log.find("[SINAL]", p + 1))
            r.push_back(log.substr(p, log.find('\n', p) - p));
        return r;
    };
    enum class Pasta { aceita, pedida_recusa, todas_recusam };
    enum class Quando { meio_da_sessao, aviso_aberto };
    struct Sinal {
        int sinal;
        const char* nome;
    };
    // A results folder asked for that refuses even root: its parent is a file.
    const fs::path bloqueio = vt_teste::nova_pasta("bloqueio") / "arquivo";
    {
        std::ofstream(bloqueio) << "x";
    }
    const fs::path pedida = bloqueio / "Resultados";
    const fs::path padrao = fs::path(pc::_padrao_domestico());
    const fs::path reserva = veltramond::base::PASTA_DADOS() / pc::_SUB_INST;
    std::error_code ec;
    for (const Sinal& sinal : {Sinal{SIGTERM, "SIGTERM"}, Sinal{SIGHUP, "SIGHUP"}, Sinal{SIGINT, "SIGINT"}})
        for (const Pasta pasta : {Pasta::aceita, Pasta::pedida_recusa, Pasta::todas_recusam})
            for (const Quando quando : {Quando::meio_da_sessao, Quando::aviso_aberto}) {
                if (pasta == Pasta::aceita && quando == Quando::aviso_aberto) continue;  // no notice to be open
                SCOPED_TRACE(std::string(sinal.nome) +
                             (pasta == Pasta::aceita          ? ", the folder takes it"
                              : pasta == Pasta::pedida_recusa ? ", the folder asked for refuses, the next takes it"
                                                              : ", every folder refuses") +
                             (quando == Quando::meio_da_sessao ? ", mid-session" : ", with the ending's notice open"));
                resultados = vt_teste::nova_pasta("resultados");
                for (const fs::path& p : {padrao, reserva}) fs::remove_all(p, ec);
                for (const fs::path& p : rec::pendentes()) fs::remove(p, ec);
                av::tomar();
                pc::_reiniciar_para_testes();
                int fechamentos = 0, perguntas = 0;
                std::vector<std::string> avisos;  // the ending's notices, shown
                auto& c = enc::costuras_da_navegacao();
                c.confirmar_fechar = [&]() -> std::optional<bool> {
                    ++perguntas;
                    return false;
                };
                c.fechar_programa = [&](QWidget*) { ++fechamentos; };
                c.recuperacao = [&](const std::string& m) {
                    avisos.push_back(m);
                    if (quando != Quando::aviso_aberto) return std::string("ok");
                    // Nobody answers; the signal comes and the program's end closes the notice.
                    ::kill(::getpid(), sinal.sinal);
                    EXPECT_TRUE(esperar_ate([&] { return fechamentos == 1; }));
                    return std::string();
                };
                if (pasta != Pasta::aceita) {
                    c.pasta_resultados = nullptr;
                    cfg::atualizar({{"pasta_csv", pedida.string()}});
                }
                if (pasta == Pasta::todas_recusam)
                    io::_simular_falhas({io::Falha{io::Etapa::escrita, 0, ENOSPC, [padrao, reserva](const fs::path& a) {
                                                       return a.parent_path() == padrao || a.parent_path() == reserva;
                                                   }}});
                ASSERT_TRUE(sinais::instalar());
                auto dono = std::make_unique<QObject>();
                sinais::ao_receber(dono.get(), [](int s) { app->encerrar_por_sinal(s); });

                auto* sessao = sessao_com_um_clique("aluno", "aula", "Rio");
                ASSERT_NE(sessao, nullptr);
                const std::size_t linhas_antes = linhas_de_sinal().size();
                if (quando == Quando::meio_da_sessao)
                    ::kill(::getpid(), sinal.sinal);
                else
                    veltramond::sessao::por_dentro(sessao->motor()).encerrar_experimento();
                ASSERT_TRUE(esperar_ate([&] { return fechamentos == 1; }));
                io::_simular_falha(std::nullopt);
                dono.reset();
                sinais::_restaurar_para_testes();
                EXPECT_EQ(perguntas, 0);
                EXPECT_TRUE(erros.empty());
                // Shown only where it was open when the signal came.
                EXPECT_EQ(avisos.size(), quando == Quando::aviso_aberto ? 1u : 0u) << ::testing::PrintToString(avisos);

                const std::string arquivo = "Rio_20261217_093041.csv";
                const fs::path onde = pasta == Pasta::aceita          ? resultados
                                      : pasta == Pasta::pedida_recusa ? padrao
                                                                      : rec::pasta();
                const std::string csv = ler_arquivo(onde / arquivo);
                if (const char* p = std::getenv("VT_CAPTURAS"))
                    fs::copy_file(onde / arquivo, fs::path(p) / (std::string(sinal.nome) + "_" + arquivo),
                                  fs::copy_options::overwrite_existing, ec);
                EXPECT_EQ(csv.rfind("\xEF\xBB\xBFTitulo,Estrada completa\r\nParticipante,Rio\r\n", 0), 0u);
                EXPECT_NE(csv.find("\r\n1,1,1,0,0,"), std::string::npos);  // the click of the first second
                const std::vector<std::string> linhas = linhas_de_sinal();
                ASSERT_EQ(linhas.size(), linhas_antes + 1) << ::testing::PrintToString(linhas);
                EXPECT_EQ(linhas.back(), std::string("[SINAL] ") + sinal.nome + " recebido na tela execucao");

                // The next start: the recovery folder's notice lists a file
                // there; the refusal of the folder asked for is told once,
                // naming the folders and not the file (a participant's name).
                EXPECT_EQ(rec::pendentes().size(), pasta == Pasta::todas_recusam ? 1u : 0u);
                const auto abertos = [] {
                    int n = 0;
                    for (auto* d : app->findChildren<QWidget*>(QStringLiteral("dlg_aviso_adiado")))
                        if (d->isVisible()) ++n;
                    return n;
                };
                app->_verificar_avisos_adiados();
                if (pasta == Pasta::pedida_recusa) {
                    ASSERT_EQ(abertos(), 1);
                    auto* d = app->findChild<QWidget*>(QStringLiteral("dlg_aviso_adiado"));
                    // (as read: without the places to break a line, which are not seen)
                    const std::string texto = d->findChild<QLabel*>(QStringLiteral("lbl_aviso_adiado"))
                                                  ->text()
                                                  .remove(QChar(0x200B))
                                                  .toStdString();
                    EXPECT_NE(texto.find(pedida.string()), std::string::npos) << texto;
                    EXPECT_NE(texto.find(padrao.string()), std::string::npos) << texto;
                    EXPECT_EQ(texto.find("Rio"), std::string::npos) << texto;
                    for (auto* w : app->findChildren<QWidget*>(QStringLiteral("dlg_aviso_adiado"))) w->close();
                }
                EXPECT_EQ(abertos(), 0);
                app->_verificar_avisos_adiados();  // a start after that one
                EXPECT_EQ(abertos(), 0);

                c.pasta_resultados = [this] { return resultados.string(); };
                c.recuperacao = nullptr;
                cfg::atualizar({{"pasta_csv", ""}});
                pc::_reiniciar_para_testes();
                for (const fs::path& p : rec::pendentes()) fs::remove(p, ec);
                app->navegar("perfil");
            }
    for (const fs::path& p : {padrao, reserva}) fs::remove_all(p, ec);
}
