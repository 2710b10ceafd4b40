// The session's ending over a real session screen in simulated time: the
// file, the upload state, the way out (end screen, program end, pre-test
// question, way back) and the once-only guard of the Escape ending.
#include "encerrar_teste.h"
#include "sessao/vista_do_motor.h"

using namespace veltramond::telas::encerramento;
using namespace veltramond::telas::execucao;
using namespace veltramond::sessao;
namespace enc = veltramond::telas::encerramento;
namespace encerramento = veltramond::telas::encerramento;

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

using vt_encerramento_teste::AppFalso;
using vt_encerramento_teste::Encerrar;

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
