// The session's upload state, the two retry queues, the history record and
// the retry timer, against the stand-in backend.
#include "resultados/nuvem.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <set>

#include "dados/fila_historico.h"
#include "dados/fila_upload.h"
#include "dados/historico.h"
#include "base/tempo_iso.h"
#include "dados/upload_sessao.h"
#include "suporte/espera.h"

namespace fs = std::filesystem;
namespace hist = veltramond::dados::historico;
namespace fu = veltramond::dados::fila_upload;
namespace fh = veltramond::dados::fila_historico;
namespace us = veltramond::dados::upload_sessao;
namespace ti = veltramond::base::tempo_iso;
namespace cripto = veltramond::cripto;
using namespace std::chrono;

namespace {

using vt_res::Nuvem;

// Parsing with exceptions off turns unreadable text into a discarded value, so a damaged file
// shows up in the caller's expectations and not as a throw.
nlohmann::json fila_upload_arquivo() { return nlohmann::json::parse(vt_res::ler(fu::_path()), nullptr, false); }

// Several values are chosen for what the record does to them: numero_maquina 0 and fase_final 0
// are both written as 1, and the empty ambiente as "aula".
hist::Sessao sessao(const std::string& sujeito = "Ana Maria", ti::Instante inicio = ti::agora())
{
    hist::Sessao s;
    s.instituicao = "Inst";
    s.machine_id = "maq-1";
    s.hostname = "LAB-07";
    s.numero_maquina = 0;
    s.experimento_nome = "Exp \u00c1gua";
    s.ambiente = "";
    s.sujeito = sujeito;
    s.iniciado_em = inicio;
    // 5 minutes plus 59.9 seconds is 359.9 seconds. The record must hold 359, so this end time
    // tells cutting from rounding.
    s.finalizado_em = inicio + minutes(5) + milliseconds(59900);
    s.total_respostas = 120;
    s.total_erros = 3;
    s.total_reforcos = 40;
    s.fase_final = 0;
    s.total_fases = 3;
    s.concluido = true;
    return s;
}

// ---- session upload state ----

class Estado : public Nuvem {
protected:
    void SetUp() override
    {
        Nuvem::SetUp();
        us::reiniciar();
        chamadas_ = 0;
        // The shared pointer itself is the subscriber's identity: the same cb_ is handed to
        // assinar and later to desassinar. The counter is atomic, so the callback may add to it
        // from whichever thread runs it.
        cb_ = std::make_shared<const std::function<void()>>([this] { ++chamadas_; });
        us::assinar(&app_, cb_);
        us::assinar(&app_, cb_);  // once only
    }
    void TearDown() override
    {
        // The wait comes first because an attempt still running could call back into this fixture
        // or reach the backend that Nuvem::TearDown takes down.
        EXPECT_TRUE(us::_aguardar_tentativas_para_testes());
        us::desassinar(cb_);
        Nuvem::TearDown();
    }
    // Pending Qt events are run first, so notices posted to this thread are counted. The exchange
    // sets the counter back to zero, which makes the result the number of notices since the
    // previous call.
    int entregues()
    {
        QCoreApplication::processEvents();
        return chamadas_.exchange(0);
    }
    QObject app_;
    us::Assinante cb_;
    std::atomic<int> chamadas_{0};
};

TEST_F(Estado, SemK1OCsvEntraNaFilaESemReenvio)
{
    const std::string path = csv("Ana_20260903_141129.csv", "Titulo,x\n");
    us::iniciar(&app_, path, "Inst", "Ana", "Exp_20260903_141129.csv");
    // Attempts run in the background, so the state is read after this wait. Without K1 the attempt
    // ends with the CSV in the retry queue and no request made.
    ASSERT_TRUE(us::_aguardar_tentativas_para_testes());
    EXPECT_EQ(us::estado(), "sem_k1");
    EXPECT_TRUE(us::ativo());
    EXPECT_FALSE(us::pode_reenviar());
    EXPECT_EQ(entregues(), 2);  // "enviando", then "sem_k1"
    EXPECT_EQ(fu::tamanho(), 1);
    EXPECT_TRUE(backend_.pedidos().empty());

    // K1 arrives; a later pass of the queue stores it and the screen hears "ok".
    com_k1();
    // Nothing in upload_sessao is called here. The queue's own pass reports the stored path, and
    // that moves the state from "sem_k1" to "ok" with a single notice.
    EXPECT_EQ(fu::processar(), 1);
    EXPECT_EQ(us::estado(), "ok");
    EXPECT_EQ(entregues(), 1);
    EXPECT_EQ(fu::tamanho(), 0);
}

TEST_F(Estado, FalhaDeRedeOfereceReenvioEOkProcessaAFila)
{
    com_k1();
    const std::string antigo = csv("Bia_20260901_100000.csv", "Titulo,y\n");
    // This older CSV is already waiting, so the failed upload below brings the queue to two. It
    // shows later that one successful attempt also empties the queue.
    fu::enfileirar(antigo, "Inst", "Bia", "Exp_20260901_100000.csv", ti::local_com_fuso(ti::agora()));
    const std::string path = csv("Ana_20260903_141129.csv", "Titulo,x\n");

    backend_.falhar("/storage/", vt_teste::Falha::erro_http, 503);
    us::iniciar(&app_, path, "Inst", "Ana", "Exp_20260903_141129.csv");
    ASSERT_TRUE(us::_aguardar_tentativas_para_testes());
    EXPECT_EQ(us::estado(), "falha");
    EXPECT_TRUE(us::pode_reenviar());
    EXPECT_EQ(fu::tamanho(), 2);

    backend_.restaurar();
    us::tentar();
    EXPECT_EQ(us::estado(), "enviando");
    ASSERT_TRUE(us::_aguardar_tentativas_para_testes());
    EXPECT_EQ(us::estado(), "ok");
    EXPECT_EQ(fu::tamanho(), 0) << "the pass after a success sends what waited";
    // Two objects are stored: the session's CSV by the attempt itself and the older one by the
    // queue pass that follows it.
    EXPECT_EQ(backend_.objetos("dados-sessao").size(), 2u);

    // "ok" is not undone by a confirmation, and an idle state ignores it.
    us::confirmar_externos({path});
    EXPECT_EQ(us::estado(), "ok");
    // After reiniciar there is no current CSV, so tentar has nothing to send and confirming the
    // old path must leave "ocioso" as it is.
    us::reiniciar();
    us::tentar();
    us::confirmar_externos({path});
    EXPECT_EQ(us::estado(), "ocioso");
}

TEST_F(Estado, TentativaQueFalhaDepoisDeUmaPassagemJaTerEnviadoNaoDesfazOOk)
{
    com_k1();
    const std::string path = csv("Ana_20260903_141129.csv", "Titulo,x\n");
    // The two signals fix the order of events: chegou says the upload has begun, and liberar holds
    // it there until the outside confirmation has been made.
    vt_teste::Sinal chegou, liberar;
    us::_definir_upload_para_testes(
        [&](const std::string&, const std::string&, const std::string&, const std::string&) {
            chegou.soltar();
            liberar.esperar();
            return false;  // this attempt's network gave up...
        });
    us::iniciar(&app_, path, "Inst", "Ana", "Exp_20260903_141129.csv");
    // On a timeout the worker is released before FAIL returns. Otherwise it could stay blocked on
    // liberar, and the wait in TearDown would not see it finish.
    if (!chegou.esperar()) {
        liberar.soltar();
        FAIL() << "the attempt never reached the upload";
    }
    us::confirmar_externos({path});  // ...while a queue pass stored the same file
    EXPECT_EQ(us::estado(), "ok");
    liberar.soltar();
    // The attempt's false result arrives during this wait. The hook holds references to local
    // signals, so it is removed after the attempt is over and before they go out of scope.
    ASSERT_TRUE(us::_aguardar_tentativas_para_testes());
    us::_definir_upload_para_testes({});
    EXPECT_EQ(us::estado(), "ok");
    EXPECT_FALSE(us::pode_reenviar());
}

TEST_F(Estado, EstadosVisiveisEDesligado)
{
    us::marcar_desligado();
    EXPECT_EQ(us::estado(), "desligado");
    EXPECT_FALSE(us::ativo());
    EXPECT_EQ(entregues(), 1);
    // The second desassinar finds the callback already gone and must do nothing. The
    // marcar_desligado that follows then reaches no subscriber.
    us::desassinar(cb_);
    us::desassinar(cb_);
    us::marcar_desligado();
    EXPECT_EQ(entregues(), 0);
}

// A queue pass that stored the current CSV changes a settled state in
// nothing and tells no one: "ok" is not announced twice, and an upload the
// switch turned off never becomes "ok".
TEST_F(Estado, ConfirmacaoExternaNaoMexeEmOkNemEmDesligado)
{
    com_k1();
    const std::string path = csv("Ana_20260903_141129.csv", "Titulo,x\n");
    us::_definir_upload_para_testes(
        [](const std::string&, const std::string&, const std::string&, const std::string&) { return true; });
    // A destructor puts the real upload back even when an ASSERT leaves the test early. A hook
    // left in place would answer for the uploads of later tests.
    struct Restaurar {
        ~Restaurar() { us::_definir_upload_para_testes({}); }
    } restaurar;
    // Both cases start from a finished upload, which is already "ok". The second one then switches
    // uploading off, so the confirmation meets "desligado" with a matching path.
    const struct {
        const char* estado;
        void (*chegar)();
    } casos[] = {{"ok", [] {}}, {"desligado", [] { us::marcar_desligado(); }}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estado);
        us::reiniciar();
        us::iniciar(&app_, path, "Inst", "Ana", "Exp_20260903_141129.csv");
        ASSERT_TRUE(us::_aguardar_tentativas_para_testes());
        c.chegar();
        ASSERT_EQ(us::estado(), c.estado);
        entregues();  // what getting here announced
        us::confirmar_externos({path});
        EXPECT_EQ(us::estado(), c.estado);
        EXPECT_EQ(entregues(), 0);
    }
}

// ---- CSV retry queue ----

TEST_F(Nuvem, FilaDeCsvSobreviveEEnviaACopiaQuandoOOriginalSome)
{
    com_k1();
    // The backend refuses the first pass, which must leave the entry in the queue with one attempt
    // counted and its backup copy on disk.
    backend_.falhar("/storage/", vt_teste::Falha::erro_http, 500);
    const std::string path = csv("Ana_20260903_141129.csv", "Titulo,x\n");
    fu::enfileirar(path, "Inst", "Ana", "Sess\u00e3o 1.csv", ti::local_com_fuso(ti::agora()));
    fu::enfileirar(path, "Outra", "Outra", "x.csv", "2020-01-01");  // same path: ignored
    EXPECT_EQ(fu::processar(), 0);
    auto fila = fila_upload_arquivo();
    ASSERT_EQ(fila.size(), 1u);
    EXPECT_EQ(fila[0]["instituicao"], "Inst");
    EXPECT_EQ(fila[0]["tentativas"], 1);
    const std::string copia = fila[0]["path_backup"];
    EXPECT_TRUE(fs::exists(copia));
    EXPECT_EQ(vt_res::ler(fu::_path()).find('\n'), std::string::npos);

    // The results folder is wiped; the network comes back in a "new run".
    fs::remove(path);
    backend_.restaurar();
    EXPECT_EQ(fu::processar(), 1);
    EXPECT_EQ(fu::tamanho(), 0);
    // The copy belongs to the queue entry and goes with it. Left behind, such copies would pile up
    // after the sends.
    EXPECT_FALSE(fs::exists(copia));
    const auto objeto = backend_.objeto("dados-sessao", "inst/" + *cripto::indice_cego("Ana") + "/Sessao_1.csv");
    ASSERT_TRUE(objeto.has_value());
    EXPECT_EQ(cripto::descriptografar(*objeto), "Titulo,x\n");
    EXPECT_NE(vt_res::log_atual().find(
                  "reenviado a partir da copia da fila (original sumiu): 'Ana_20260903_141129.csv'"),
              std::string::npos);
}

TEST_F(Nuvem, FilaDeCsvExpiraPerdeEEsperaPastaInacessivel)
{
    com_k1();
    // The zone matters for the naive date below. Sao Paulo is three hours behind UTC, so reading
    // that text as UTC would make it 30 days and 2 hours old instead of 30 days less one hour, and
    // the item would be dropped.
    vt_res::Env tz("TZ", "America/Sao_Paulo");
    tzset();
    const auto agora = ti::agora();
    const std::string velho = csv("velho.csv", "a"), quase = csv("quase.csv", "b"), perdido = csv("perdido.csv", "c");
    // The "pendrive" folder is not created, so here the parent folder is missing and not just the
    // file. The queue must treat that as a drive or share that may come back.
    const std::string longe = (pasta_ / "pendrive" / "x.csv").string();
    // Naive local time, as older versions wrote it: 30 days minus one hour ago
    // must still count as within 30 days, whatever the UTC offset.
    std::string quase_naive = ti::local_com_fuso(agora - days(30) + hours(1));
    // The last six characters are the UTC offset, in the form -03:00. Cutting them leaves a local
    // time with no zone.
    quase_naive.resize(quase_naive.size() - 6);
    fu::enfileirar(velho, "", "Ana", "velho.csv", ti::local_com_fuso(agora - days(30) - minutes(1)));
    fu::enfileirar(quase, "", "Ana", "quase.csv", quase_naive);
    // An empty date does not expire an item: this one and the next go on to the checks on the file
    // and its folder.
    fu::enfileirar(perdido, "", "Ana", "perdido.csv", "");
    fu::enfileirar(longe, "", "Ana", "x.csv", "");
    fs::remove(perdido);
    // Index 2 is the third item queued. Its copy has to go as well as the original, because the
    // copy alone would be enough to send the CSV.
    const std::string copia_perdido = fila_upload_arquivo()[2]["path_backup"];
    fs::remove(copia_perdido);

    // The four items take four ways out: "velho" is too old, "quase" is sent, "perdido" has
    // neither file nor copy, and "longe" waits. That gives the 1 sent, 1 pending and 2 discarded
    // of the log line below.
    EXPECT_EQ(fu::processar(), 1);  // "quase"
    const auto fila = fila_upload_arquivo();
    ASSERT_EQ(fila.size(), 1u);
    EXPECT_EQ(fila[0]["path_local"], longe);
    // Finding the folder out of reach counts as an attempt, although nothing was uploaded.
    EXPECT_EQ(fila[0]["tentativas"], 1);
    EXPECT_TRUE(fs::exists(velho)) << "expiry never touches the results folder";
    const std::string log = vt_res::log_atual();
    EXPECT_NE(log.find("descartado por idade (>30 dias): velho.csv"), std::string::npos);
    EXPECT_NE(log.find("PERDIDO: o CSV nunca foi enviado e nao existe mais em '" + perdido +
                       "' (sujeito=Ana, tentativas=0)"),
              std::string::npos);
    EXPECT_NE(log.find("pasta inacessivel (rede fora do ar?): '" + (pasta_ / "pendrive").string() +
                       "' — mantendo 'x.csv' na fila (tentativa 1)"),
              std::string::npos);
    EXPECT_NE(log.find("processada: 1 enviado(s), 1 ainda pendente(s), 2 descartado(s)"), std::string::npos);
}

// The 30 days are a bound the item still meets: exactly 30 days after its
// moment it stays in the queue, a microsecond later it goes.
TEST_F(Nuvem, FilaDeCsvGuardaOItemDeExatamente30Dias)
{
    com_k1();
    backend_.falhar("/storage/", vt_teste::Falha::erro_http, 503);
    const ti::Instante agora = ti::agora();
    // The clock is frozen at the instant the dates are computed from. With a running clock the
    // item of exactly 30 days would already be past the bound when the pass looked at it.
    fu::_definir_relogio_para_testes([agora] { return agora; });
    struct Restaurar {
        ~Restaurar() { fu::_definir_relogio_para_testes({}); }
    } restaurar;
    const struct {
        const char* nome;
        ti::Instante desde;
        bool fica;
    } casos[] = {{"29_dias.csv", agora - days(29), true},
                 {"30_dias.csv", agora - days(30), true},
                 {"30_dias_e_1us.csv", agora - days(30) - microseconds(1), false}};
    for (const auto& c : casos) fu::enfileirar(csv(c.nome, "x"), "", "Ana", c.nome, ti::local_com_fuso(c.desde));
    // The backend refuses every upload in this test, so an item missing from the queue afterwards
    // can have left by age alone.
    EXPECT_EQ(fu::processar(), 0);
    std::set<std::string> ficaram;
    for (const auto& item : fila_upload_arquivo())
        ficaram.insert(fs::path(item["path_local"].get<std::string>()).filename().string());
    for (const auto& c : casos) EXPECT_EQ(ficaram.count(c.nome) == 1, c.fica) << c.nome;
}

TEST_F(Nuvem, FilaIlegivelEPostaDeLadoEElementosEstranhosNaoTravam)
{
    // After a NUL byte the parser saw nothing, and the next write dropped the tail.
    const std::string danos[] = {"{isto nao e json", std::string("[]") + '\0' + R"([{"csv": "b.csv"}])"};
    const std::string path = csv("a.csv", "x");
    for (const std::string& dano : danos) {
        // The queue file and those set aside in the previous round are removed, so a match found
        // below belongs to this round's damage.
        for (const auto& e : fs::directory_iterator(local_))
            if (e.path().filename().string().rfind("fila_upload.json", 0) == 0) fs::remove(e.path());
        vt_res::escrever(fu::_path(), dano);
        // Queueing is what meets the damaged file: it moves the file aside and starts a new queue
        // holding this one item.
        fu::enfileirar(path, "", "Ana", "a.csv", "");
        EXPECT_EQ(fu::tamanho(), 1);
        bool posta_de_lado = false;
        // The whole content is compared, so a set-aside file cut at the NUL byte would not pass.
        for (const auto& e : fs::directory_iterator(local_))
            if (e.path().filename().string().rfind("fila_upload.json.corrompido-", 0) == 0)
                posta_de_lado = vt_res::ler(e.path()) == dano;
        EXPECT_TRUE(posta_de_lado) << dano;
    }

    auto fila = fila_upload_arquivo();
    // A number and a string go in front of the real entry. The size counts the entry alone, and
    // the pass must get past both to reach it; the final "[]" shows that they are dropped too.
    fila.insert(fila.begin(), 42);
    fila.insert(fila.begin(), "texto");
    vt_res::escrever(fu::_path(), fila.dump());
    EXPECT_EQ(fu::tamanho(), 1);
    com_k1();
    EXPECT_EQ(fu::processar(), 1);
    EXPECT_EQ(vt_res::ler(fu::_path()), "[]");
}

// A session that ends while a pass is uploading queues its CSV then: the
// pass's final write must keep it, or that session's result never leaves.
TEST_F(Nuvem, FilaDeCsvGuardaOQueEntraDuranteAPassagem)
{
    com_k1();
    const std::string enviado = csv("a.csv", "a"), novo = csv("b.csv", "b");
    fu::enfileirar(enviado, "Inst", "Ana", "a.csv", "");
    std::atomic<bool> enfileirou{false};
    // The handler runs while a.csv is being uploaded, which puts the new entry in the file after
    // the pass has begun and before it writes its result.
    backend_.rota("POST", "/storage/v1/object/dados-sessao/inst/" + *cripto::indice_cego("Ana") + "/a.csv",
                  [&](const vt_teste::PedidoGravado&) {
                      fu::enfileirar(novo, "Inst", "Bia", "b.csv", "");
                      enfileirou = true;
                      return vt_teste::RespostaFalsa::json({{"Key", "a.csv"}});
                  });
    EXPECT_EQ(fu::processar(), 1);
    ASSERT_TRUE(enfileirou);
    const auto fila = fila_upload_arquivo();
    ASSERT_EQ(fila.size(), 1u);
    EXPECT_EQ(fila[0]["path_local"], novo);
    // Zero attempts shows that the pass kept the newcomer without trying it, so its first send is
    // left to a later pass.
    EXPECT_EQ(fila[0]["tentativas"], 0);
    EXPECT_TRUE(fs::exists(fila[0]["path_backup"].get<std::string>()));
}

// Two sessions of one machine, one after the other: each is its own record
// (the key holds the session's own start, not only the machine), both wait
// and both are sent; the same session queued twice stays one.
TEST_F(Nuvem, FilaDeHistoricoGuardaDuasSessoesDaMesmaMaquina)
{
    // The records differ in p_iniciado_em alone, so two entries out of three calls can come from
    // nothing but the start time in the key.
    auto registro = [](const std::string& inicio) {
        return nlohmann::ordered_json{{"p_instituicao", ""},     {"p_machine_id", "m1"},  {"p_ambiente", "aula"},
                                      {"p_iniciado_em", inicio}, {"p_numero_maquina", 1}, {"p_sujeito_idx", ""},
                                      {"p_payload", "x"}};
    };
    const std::string primeira = ti::utc(ti::agora() - std::chrono::minutes(10)), segunda = ti::utc(ti::agora());
    fh::enfileirar(registro(primeira));
    fh::enfileirar(registro(segunda));
    fh::enfileirar(registro(segunda));
    EXPECT_EQ(fh::tamanho(), 2);
    std::vector<std::string> enviados;
    backend_.rpc("registrar_historico_v2", [&](const nlohmann::ordered_json& corpo) {
        enviados.push_back(corpo.value("p_iniciado_em", std::string()));
        return nlohmann::ordered_json();
    });
    EXPECT_EQ(fh::processar(), 2);
    // The sends follow the order of queueing, the older session first.
    EXPECT_EQ(enviados, (std::vector<std::string>{primeira, segunda}));
    EXPECT_EQ(fh::tamanho(), 0);
}

TEST_F(Nuvem, FilaDeHistoricoGuardaOQueEntraDuranteAPassagem)
{
    auto registro = [](const std::string& maquina) {
        return nlohmann::ordered_json{{"p_instituicao", ""},   {"p_machine_id", maquina},
                                      {"p_ambiente", "aula"},  {"p_iniciado_em", ti::utc(ti::agora())},
                                      {"p_numero_maquina", 1}, {"p_sujeito_idx", ""},
                                      {"p_payload", "x"}};
    };
    fh::enfileirar(registro("m1"));
    std::atomic<int> chamadas{0};
    backend_.rpc("registrar_historico_v2", [&](const nlohmann::ordered_json&) {
        // Just the first call queues another record. If the same pass went on to send "m2", the
        // count would reach 2 and the queue would end empty.
        if (++chamadas == 1) fh::enfileirar(registro("m2"));
        return nlohmann::ordered_json();
    });
    EXPECT_EQ(fh::processar(), 1);
    EXPECT_EQ(chamadas, 1);
    const auto fila = nlohmann::json::parse(vt_res::ler(fh::_path()), nullptr, false);
    ASSERT_EQ(fila.size(), 1u);
    EXPECT_EQ(fila[0]["p_machine_id"], "m2");
}

TEST(FilaUploadNomes, NomeRemotoNormalizado)
{
    struct Caso {
        const char* entrada;
        const char* saida;
    } casos[] = {{"Sess\u00e3o 1.csv", "Sessao_1.csv"},
                 {"a.b.csv", "a_b.csv"},
                 {"Exp_A-1_20260903_141129.csv", "Exp_A-1_20260903_141129.csv"},
                 {"\u00e7\u00e3o\u2603.csv", "cao.csv"},
                 {"semponto", "semponto"},
                 {"a b.", "a_b"}};
    // The last dot marks the extension and earlier ones become underscores, so "a.b.csv" gives
    // "a_b.csv". Accented letters lose their marks, the snowman is dropped, and "a b." has an
    // empty extension, so its dot goes as well.
    for (const auto& c : casos) EXPECT_EQ(fu::_normalizar_nome_arq(c.entrada), c.saida) << c.entrada;
}

// ---- history record and its queue ----

TEST_F(Nuvem, RegistroSeladoChegaComCamposDeRotaEOPayloadAbre)
{
    com_k1();
    // A fixed start in UTC lets the dates be compared as exact text: 10:00:00 plus 5 minutes and
    // 59.9 seconds ends at 10:05:59.900000.
    const auto inicio = time_point_cast<microseconds>(sys_days{year{2026} / 8 / 29} + hours{10});
    hist::registrar(sessao("Ana Maria", inicio));
    ASSERT_TRUE(hist::_aguardar_envios_para_testes());
    const auto regs = registros();
    ASSERT_EQ(regs.size(), 1u);
    const auto& r = regs[0];
    // The keys are compared in order and as a complete list, so a field added in clear beside the
    // sealed payload would fail here.
    std::vector<std::string> chaves;
    for (auto it = r.begin(); it != r.end(); ++it) chaves.push_back(it.key());
    EXPECT_EQ(chaves, (std::vector<std::string>{"p_instituicao", "p_machine_id", "p_ambiente", "p_iniciado_em",
                                                "p_numero_maquina", "p_sujeito_idx", "p_payload"}));
    EXPECT_EQ(r["p_ambiente"], "aula");
    EXPECT_EQ(r["p_iniciado_em"], "2026-08-29T10:00:00+00:00");
    EXPECT_EQ(r["p_numero_maquina"], 1);
    EXPECT_EQ(r["p_sujeito_idx"], *cripto::indice_cego("Ana Maria"));
    const auto aberto = cripto::descriptografar(*cripto::de_base64(r["p_payload"].get<std::string>()));
    ASSERT_TRUE(aberto.has_value());
    // The text is compared whole, which fixes the key order, the spacing, the unescaped accent,
    // the duration cut to 359 and the phase written as 1.
    EXPECT_EQ(*aberto,
              "{\"sujeito\": \"Ana Maria\", \"hostname\": \"LAB-07\", \"experimento_nome\": \"Exp \u00c1gua\", "
              "\"finalizado_em\": \"2026-08-29T10:05:59.900000+00:00\", \"duracao_segundos\": 359, "
              "\"total_respostas\": 120, \"total_erros\": 3, \"total_reforcos\": 40, \"fase_final\": 1, "
              "\"total_fases\": 3, \"concluido\": true}");
    EXPECT_FALSE(backend_.algum_pedido_contem("Ana Maria"));
    EXPECT_FALSE(backend_.algum_pedido_contem("LAB-07"));
    EXPECT_EQ(fh::tamanho(), 0) << "a confirmed record leaves the queue";

    // Listing by participant opens the payload into the row.
    const auto linhas = hist::listar("Inst", "", "", "Ana Maria", 730, 500);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0]["sujeito"], "Ana Maria");
    EXPECT_EQ(linhas[0]["total_reforcos"], 40);
    // Once the payload is opened, neither it nor the index stays in the row that the caller gets.
    EXPECT_FALSE(linhas[0].contains("payload"));
    EXPECT_FALSE(linhas[0].contains("sujeito_idx"));
    const auto listagens = backend_.pedidos_em("/rest/v1/rpc/listar_historico");
    ASSERT_FALSE(listagens.empty());
    const auto lp = listagens.back().json();
    EXPECT_EQ(lp["p_fingerprint"], std::string(64, 'a'));
    EXPECT_EQ(lp["p_limite"], 500);
    // This is checked again because the listing was asked for by name: the request must not carry
    // that name either.
    EXPECT_FALSE(backend_.algum_pedido_contem("Ana Maria"));
}

TEST_F(Nuvem, RegistroEmEnvioJaEstaNaFilaSeOProgramaFechar)
{
    com_k1();
    // The backend will not answer this call, so the timeout is cut short to let the wait below end
    // in failure.
    veltramond::rede::http::_limitar_timeout_para_testes(300);
    backend_.falhar("/rest/v1/rpc/registrar_historico_v2", vt_teste::Falha::sem_resposta);
    hist::registrar(sessao());
    // The send is still waiting for the backend: closing now must lose nothing.
    EXPECT_EQ(fh::tamanho(), 1);
    ASSERT_TRUE(hist::_aguardar_envios_para_testes());
    EXPECT_EQ(fh::tamanho(), 1);
}

TEST_F(Nuvem, RegistroSemK1NaoSaiNemEntraNaFila)
{
    // Unlike a CSV, which waits in its queue until K1 arrives, a record without K1 is dropped:
    // nothing is sent and nothing is queued.
    hist::registrar(sessao());
    ASSERT_TRUE(hist::_aguardar_envios_para_testes());
    EXPECT_TRUE(backend_.pedidos().empty());
    EXPECT_EQ(fh::tamanho(), 0);
}

TEST_F(Nuvem, RegistroQueFalhaEsperaNaFilaEUmaPassagemPosteriorEnvia)
{
    com_k1();
    backend_.falhar("/rest/v1/rpc/registrar_historico_v2", vt_teste::Falha::erro_http, 500);
    const auto s = sessao();
    hist::registrar(s);
    hist::registrar(s);  // the same session again: still one entry
    ASSERT_TRUE(hist::_aguardar_envios_para_testes());
    EXPECT_EQ(fh::tamanho(), 1);
    // The log names the session by its start in UTC, and the queue file is checked for the
    // participant's name just below.
    EXPECT_NE(vt_res::log_atual().find("pendente: sessao de " + ti::utc(s.iniciado_em)), std::string::npos);
    const std::string arquivo = vt_res::ler(fh::_path());
    EXPECT_EQ(arquivo.find("Ana Maria"), std::string::npos) << "the queue holds no names";

    // No backend: the pass keeps the entry instead of counting it as sent.
    veltramond::rede::supabase_config::_definir_para_testes("", "");
    EXPECT_EQ(fh::processar(), 0);
    EXPECT_EQ(fh::tamanho(), 1);

    veltramond::rede::supabase_config::_definir_para_testes(backend_.url(), "chave-publica");
    backend_.restaurar();
    EXPECT_EQ(fh::processar(), 1);
    EXPECT_EQ(fh::tamanho(), 0);
    EXPECT_EQ(registros().size(), 1u);
}

TEST_F(Nuvem, FilaDeHistoricoDescartaApos30DiasDoInicio)
{
    auto registro = [](const std::string& maquina, const std::string& inicio) {
        return nlohmann::ordered_json{{"p_instituicao", ""},     {"p_machine_id", maquina}, {"p_ambiente", "aula"},
                                      {"p_iniciado_em", inicio}, {"p_numero_maquina", 1},   {"p_sujeito_idx", ""},
                                      {"p_payload", "x"}};
    };
    const auto agora = ti::agora();
    // Age is counted from the session's own start: "m1" is one minute past 30 days and goes, "m2"
    // is one minute short and stays.
    fh::enfileirar(registro("m1", ti::utc(agora - days(30) - minutes(1))));
    fh::enfileirar(registro("m2", ti::utc(agora - days(30) + minutes(1))));
    // A date that cannot be read gives no age, so "m3" is kept and sent. The empty object after it
    // is not accepted, which leaves three entries out of four calls.
    fh::enfileirar(registro("m3", "data ruim"));
    fh::enfileirar(nlohmann::ordered_json::object());
    EXPECT_EQ(fh::tamanho(), 3);
    EXPECT_EQ(fh::processar(), 2);
    EXPECT_EQ(fh::tamanho(), 0);
    EXPECT_NE(vt_res::log_atual().find("processada: 2 enviado(s), 0 pendente(s), 1 expirado(s)"), std::string::npos);
    for (const auto& r : registros()) EXPECT_NE(r["p_machine_id"], "m1");
}

TEST_F(Nuvem, LeituraLegadaNuncaMandaONomeEmClaro)
{
    com_k1();
    // A 404 on the listing call is what sends the reading to the old table.
    backend_.falhar("/rest/v1/rpc/listar_historico", vt_teste::Falha::erro_http, 404);
    // The old table: rows in clear; equality filters, newest first.
    backend_.rota("GET", "/rest/v1/historico_experimentos", [](const vt_teste::PedidoGravado& p) {
        auto linhas = nlohmann::ordered_json::array();
        for (const char* s : {"Ana Maria", "Bia"}) {
            nlohmann::ordered_json l{{"instituicao", "Inst"}, {"sujeito", s}, {"ambiente", "aula"}};
            bool casa = true;
            for (const auto& [k, v] : p.parametros)
                if (v.rfind("eq.", 0) == 0 && (!l.contains(k) || l[k] != v.substr(3))) casa = false;
            if (casa) linhas.push_back(l);
        }
        return vt_teste::RespostaFalsa::json(linhas);
    });
    const auto linhas = hist::listar("Inst", "maq-1", "aula", "Ana Maria", 30, 300);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0]["sujeito"], "Ana Maria");
    // Both rows came back and Bia was removed on this side. The name is not sent as a filter,
    // since it would then be readable in the request.
    EXPECT_FALSE(backend_.algum_pedido_contem("Ana"));
    const auto leg = backend_.pedidos_em("/rest/v1/historico_experimentos");
    ASSERT_EQ(leg.size(), 1u);
    EXPECT_EQ(leg[0].parametros.count("machine_id"), 0u);
    EXPECT_EQ(leg[0].parametros.find("instituicao")->second, "eq.Inst");

    // A transport failure reaches the caller.
    backend_.restaurar();
    // A garbled reply is not a 404, so it must not lead to the old table: listar throws ErroReq.
    backend_.falhar("/rest/v1/rpc/listar_historico", vt_teste::Falha::lixo);
    EXPECT_THROW(hist::listar("Inst"), hist::ErroReq);
}

TEST_F(Nuvem, LinhaCujoPayloadNaoAbreVoltaSoComARota)
{
    com_k1();
    // A payload that does not open is removed along with the index, and the rest of the row stays.
    // An empty payload, in the next case, leaves the row untouched.
    const auto r =
        hist::_reidratar(nlohmann::json{{"machine_id", "m"}, {"payload", "nao-e-base64!"}, {"sujeito_idx", "i"}});
    EXPECT_EQ(r, (nlohmann::json{{"machine_id", "m"}}));
    const nlohmann::json antiga{{"sujeito", "Ana"}, {"payload", ""}};
    EXPECT_EQ(hist::_reidratar(antiga), antiga);
    // The sealed fields win over those of the row: "machine_id" goes from "m" to "selado", and "x"
    // is added.
    const auto selado = cripto::base64(cripto::criptografar(R"({"machine_id": "selado", "x": 1})"));
    EXPECT_EQ(hist::_reidratar(nlohmann::json{{"machine_id", "m"}, {"payload", selado}}),
              (nlohmann::json{{"machine_id", "selado"}, {"x", 1}}));
}

// ---- retry timer ----

TEST_F(Nuvem, TimerSoComecaUmaPassagemQuandoHaPendenciasENenhumaEmCurso)
{
    QObject app;
    vt_teste::Sinal liberar;
    std::atomic<int> passes{0};
    // The replaced pass blocks until released, so the second tick surely comes while one is
    // running.
    fu::_definir_passe_para_testes([&] {
        ++passes;
        liberar.esperar();
    });
    fu::_ciclo(&app, 60000);
    ASSERT_TRUE(fu::_aguardar_trabalho_para_testes());
    EXPECT_EQ(passes, 0) << "nothing pending";

    // A waiting history record is enough to start a pass, with the CSV queue empty.
    fh::enfileirar(nlohmann::ordered_json{{"p_machine_id", "m"}, {"p_iniciado_em", "x"}});  // only history waits
    fu::_ciclo(&app, 60000);
    EXPECT_TRUE(fu::_em_curso());
    fu::_ciclo(&app, 60000);  // a tick during the pass starts nothing
    liberar.soltar();
    ASSERT_TRUE(fu::_aguardar_trabalho_para_testes());
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(fu::_em_curso());
    // The hook refers to local variables and stands in for the real pass, so it is removed before
    // that pass is run.
    fu::_definir_passe_para_testes({});

    // The real pass visits both queues: the CSV queue's empty pass does not stop the history's.
    EXPECT_EQ(fu::_pendencias(), 1);
    // The replaced pass sent nothing, so the history record is still waiting. Its start, "x", is
    // no date, so the record does not expire and is sent here.
    fu::_processar_pendencias();
    EXPECT_EQ(fu::_pendencias(), 0);
}

}  // namespace
