// Hand-over of K1 between two data folders (two machines) through the
// stand-in backend, and the silent set-up that drives both sides.
#include <atomic>

#include "instituicao/ambiente.h"
#include "suporte/backend_falso.h"
#include "suporte/espera.h"
#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"
#include "cripto/cripto_zk.h"

namespace cr = veltramond::cripto;
namespace zk = veltramond::cripto::cripto_zk;
namespace maq = veltramond::instituicao::maquina;
using namespace vt_teste;

namespace {

// Plays both machines in one process: maquina_a and maquina_b switch the data folder and hardware
// identity, while the backend and its InstituicaoFalsa state stay shared. The donor creates K1 and
// opens a window, the other side posts a public key, the donor answers with K1 sealed to that key,
// and the receiver opens, installs and confirms it. Tests that wait replace the pause function, so
// no real time passes and they can act between two polls. Results are read from the recorded
// requests, the backend's tables, the installed key and the log.
const std::vector<std::string> HW_A = {"11111111-2222-3333-4444-555555555555", "CPU-A"};
const std::vector<std::string> HW_B = {"66666666-7777-8888-9999-000000000000", "CPU-B"};

// Holds one backend and two data folders for a single test. Switching machine leaves inst_
// untouched, so a window or request made as A is still there when the test carries on as B.
class Matricula : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        // The returned object is the live state behind the K1 procedures. Tests edit it directly
        // to stage windows and requests, and take its mutex when they touch its members.
        inst_ = backend_.procedimentos_k1();
        backend_.tabela("maquinas_ativas", {"fingerprint", "machine_id"});
        usar_backend(backend_.url());
        pasta_a_ = nova_pasta("A");
        pasta_b_ = nova_pasta("B");
    }
    // SetUp creates folders A and B but selects neither; a test with two sides must call
    // maquina_a() or maquina_b() before each step meant for that side.
    void maquina_a() { usar_maquina(pasta_a_, HW_A); }
    void maquina_b() { usar_maquina(pasta_b_, HW_B); }

    BackendFalso backend_;
    std::shared_ptr<InstituicaoFalsa> inst_;
    std::filesystem::path pasta_a_, pasta_b_;
};

}  // namespace

// The private half is kept on disk and read back by later calls. A file of the wrong length is
// replaced by a new pair instead of being used.
TEST_F(Matricula, ParDaMaquinaEEstavelESubstituiArquivoRuim)
{
    const auto a = veltramond::instituicao::cripto::_par_matricula();
    ASSERT_TRUE(a);
    EXPECT_EQ(ler_arquivo(veltramond::instituicao::cripto::_caminho_priv_matricula()), a->privada);
    EXPECT_EQ(veltramond::instituicao::cripto::_par_matricula()->publica, a->publica);
    // Sealed to the first pair, to show below what replacing the file costs.
    const std::string env = zk::selar("k", a->publica);
    // 31 and 33 sit on either side of the valid 32 bytes; 33 also shows that a long file is not
    // simply cut down to its first 32.
    for (const std::size_t n : {31u, 33u}) {
        gravar_arquivo(veltramond::instituicao::cripto::_caminho_priv_matricula(), std::string(n, 'x'));
        const auto b = veltramond::instituicao::cripto::_par_matricula();
        ASSERT_TRUE(b);
        EXPECT_NE(b->publica, a->publica);
        EXPECT_EQ(ler_arquivo(veltramond::instituicao::cripto::_caminho_priv_matricula()).size(), 32u);
        // An envelope sealed to the old public key cannot be opened with the new private key, so a
        // replaced pair needs a new answer from the donor.
        EXPECT_FALSE(zk::abrir(env, b->privada));
    }
}

TEST_F(Matricula, SegundaPastaRecebeAChaveDaPrimeiraComAJanelaAberta)
{
    // A creates K1 (with its backup) and opens the window.
    maquina_a();
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    // Read while A is still selected, since carregar_k1() looks in the current machine's folder.
    const auto k1_a = cr::carregar_k1();
    ASSERT_TRUE(veltramond::instituicao::cripto::abrir_janela_matricula("Inst A", 4.7, "host-a"));
    const auto aberturas = backend_.pedidos_em("/rest/v1/rpc/abrir_janela_k1");
    ASSERT_FALSE(aberturas.empty());
    const auto abre = aberturas.back().json();
    // 4.7 hours goes out as the integer 4: the fraction is dropped, as rounding would have given
    // 5.
    EXPECT_EQ(abre["p_horas"], 4);
    EXPECT_EQ(abre["p_aberta_por"], "host-a");

    // B asks (the window is open, so it waits in the foreground).
    maquina_b();
    const std::string mid_b = maq::obter_machine_id();
    int pausas = 0;
    // The pause runs inside B's set-up call, which makes it the place to let A act between two
    // polls. The argument is the wait in seconds.
    veltramond::instituicao::cripto::_definir_pausa_para_testes([&](int segundos) {
        EXPECT_EQ(segundos, 20);
        ++pausas;
        // Answering at the second pause, not the first, proves that a poll which finds nothing
        // leads to another round.
        if (pausas == 2) {
            // Meanwhile A's set-up runs and answers.
            const std::string dir_b = std::getenv("LOCALAPPDATA");
            maquina_a();
            EXPECT_EQ(veltramond::instituicao::cripto::atender_matriculas("Inst A"), 1);
            // Back to B before the pause returns; otherwise the rest of B's set-up would carry on
            // in A's folder.
            usar_maquina(dir_b, HW_B);
        }
    });
    EXPECT_EQ(veltramond::instituicao::cripto::setup_k1_silencioso("Inst A", "fp-b"), "ok");
    EXPECT_EQ(pausas, 2);
    EXPECT_EQ(cr::carregar_k1(), k1_a);

    const auto pedidos = backend_.pedidos_em("/rest/v1/rpc/solicitar_k1");
    ASSERT_FALSE(pedidos.empty());
    const auto pedido = pedidos.back().json();
    EXPECT_EQ(pedido["p_machine_id"], mid_b);
    EXPECT_EQ(pedido["p_fingerprint"], "fp-b");
    // A 32-byte public key in base64: 11 groups of 4 characters, padding included, make 44.
    EXPECT_EQ(pedido["p_pub"].get<std::string>().size(), 44u);
    const auto sol = inst_->copia_solicitacoes();
    ASSERT_EQ(sol.size(), 1u);
    EXPECT_TRUE(sol[0].confirmado);
    // The envelope is 65 bytes longer than the 32-byte key it carries.
    EXPECT_EQ(cr::de_base64(*sol[0].selado)->size(), 97u);
    EXPECT_NE(log().find("selado em resposta ao pedido de matricula"), std::string::npos);
    // B's presence now says it holds K1.
    bool achou = false;
    // The row is looked up by B's machine id. If it is missing, achou stays false, so the check
    // covers both the row and its k1_ok flag.
    for (const auto& l : backend_.linhas("maquinas_ativas"))
        if (l["machine_id"] == mid_b) achou = l["k1_ok"] == true;
    EXPECT_TRUE(achou);
    // K1 itself never crossed the wire.
    EXPECT_FALSE(backend_.algum_pedido_contem(*k1_a));
    // In a JSON body the key would travel as base64, which the search for the raw bytes would not
    // find.
    EXPECT_FALSE(backend_.algum_pedido_contem(cr::base64(*k1_a)));
}

// With the window closed, set-up does not wait in the foreground: it returns at once and leaves
// one background waiter polling.
TEST_F(Matricula, JanelaFechadaDeixaUmaEsperaEmSegundoPlano)
{
    maquina_a();
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    maquina_b();
    // The waiter's pauses block until the test lets them go.
    vt_teste::Sinal soltar;
    // Atomic because the background thread counts while the test thread reads.
    std::atomic<int> pausas{0};
    veltramond::instituicao::cripto::_definir_pausa_para_testes([&](int) {
        ++pausas;
        soltar.esperar();
    });
    // Returns although the waiter cannot get past its first pause, so the wait is not on the
    // caller's thread.
    EXPECT_EQ(veltramond::instituicao::cripto::setup_k1_silencioso("Inst A"), "precisa_codigo");
    EXPECT_TRUE(veltramond::instituicao::cripto::_aguardando_k1());
    veltramond::instituicao::cripto::_aguardar_k1_em_background("Inst A", maq::obter_machine_id());  // no second waiter
    // Running set-up again while the waiter lives gives the same answer and must not start another
    // one; the count at the end proves it.
    EXPECT_EQ(veltramond::instituicao::cripto::setup_k1_silencioso("Inst A"), "precisa_codigo");
    soltar.soltar();
    // The threads must end before the test does, since the pause function refers to the locals
    // soltar and pausas.
    ASSERT_TRUE(veltramond::instituicao::cripto::_aguardar_threads_para_testes());
    EXPECT_FALSE(veltramond::instituicao::cripto::_aguardando_k1());
    // One waiter gives up after 30 pauses. A second one running through its own rounds would have
    // pushed the count to 60.
    EXPECT_EQ(pausas.load(), 30);
}

// Covers a receiver that asked, went away and was answered meanwhile: its next set-up fetches the
// waiting envelope before it considers a new request.
TEST_F(Matricula, EnvelopeQueJaEsperavaEUsadoSemPedidoNovo)
{
    maquina_a();
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    inst_->definir_janela("Inst A", true);
    maquina_b();
    ASSERT_TRUE(
        veltramond::instituicao::cripto::solicitar_matricula("Inst A", "fp", maq::obter_machine_id(), "host-b"));
    maquina_a();
    EXPECT_EQ(veltramond::instituicao::cripto::atender_matriculas("Inst A"), 1);
    maquina_b();
    // Drops the solicitar_k1 call made above, so that the zero below speaks for the set-up alone.
    backend_.limpar_pedidos();
    EXPECT_EQ(veltramond::instituicao::cripto::setup_k1_silencioso("Inst A"), "ok");
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/solicitar_k1"), 0u);
    EXPECT_NE(log().find("ja estava no servidor, usado sem pedido novo"), std::string::npos);
}

// Without a backup there is no K1 to ask for, so set-up reports that one must be created. With an
// empty group the answer depends on the local key alone.
TEST_F(Matricula, SemBackupNaoPedeNadaEGrupoVazioNaoFazPedidos)
{
    EXPECT_EQ(veltramond::instituicao::cripto::setup_k1_silencioso("Inst A"), "precisa_criar");
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/solicitar_k1"), 0u);
    backend_.limpar_pedidos();
    EXPECT_EQ(veltramond::instituicao::cripto::setup_k1_silencioso(""), "precisa_criar");
    // Same call, same empty group: only the key now on disk turns "precisa_criar" into "ok".
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    EXPECT_EQ(veltramond::instituicao::cripto::setup_k1_silencioso(""), "ok");
    EXPECT_TRUE(backend_.pedidos().empty());
    EXPECT_FALSE(veltramond::instituicao::cripto::solicitar_matricula("", "fp", "m", "h"));
    EXPECT_EQ(veltramond::instituicao::cripto::fechar_janela_matricula(""), false);
}

// Each answer fails at a different point: nothing there, a wrong length after a good opening, an
// envelope for someone else, no envelope at all, or text that does not decode. The outcome must be
// the same for all: no key, no confirmation, no presence row.
TEST_F(Matricula, EnvelopesRuinsNaoInstalamNada)
{
    const auto par = veltramond::instituicao::cripto::_par_matricula();
    ASSERT_TRUE(par);
    const std::vector<std::pair<std::string, nlohmann::ordered_json>> casos = {
        {"null", nlohmann::ordered_json()},
        {"16 bytes", cr::base64(zk::selar(std::string(16, 'k'), par->publica))},
        {"outra chave", cr::base64(zk::selar(std::string(32, 'k'), zk::gerar_par().second))},
        // 32 plain bytes would pass through "abrir" unchanged: never taken as a key.
        {"sem envelope", cr::base64(std::string(32, 'k'))},
        {"nao base64", "%%%"},
    };
    for (const auto& [nome, resposta] : casos) {
        // The answer is copied into the handler, which therefore does not depend on the loop
        // variable.
        backend_.rpc("obter_k1_selada", [r = resposta](const nlohmann::ordered_json&) { return r; });
        backend_.limpar_pedidos();
        EXPECT_FALSE(veltramond::instituicao::cripto::buscar_k1_selada("Inst A", "mid")) << nome;
        EXPECT_FALSE(cr::carregar_k1()) << nome;
        // Confirming here would tell the server that the key had arrived when nothing was
        // installed.
        EXPECT_EQ(backend_.contar("/rest/v1/rpc/confirmar_k1_recebida"), 0u) << nome;
        EXPECT_TRUE(backend_.linhas("maquinas_ativas").empty()) << nome;
    }
    EXPECT_EQ(log().find("chave instalada"), std::string::npos);
}

// The key is installed before the confirmation is sent, so a server error at that last step must
// not turn a good key into a failure.
TEST_F(Matricula, FalhaNaConfirmacaoNaoDesfazAInstalacao)
{
    const auto par = veltramond::instituicao::cripto::_par_matricula();
    const std::string k1 = cr::aleatorio(32);
    backend_.rpc("obter_k1_selada", [&](const nlohmann::ordered_json&) {
        return nlohmann::ordered_json(cr::base64(zk::selar(k1, par->publica)));
    });
    // Only the confirmation fails; fetching the envelope still works.
    backend_.falhar("/rest/v1/rpc/confirmar_k1_recebida", Falha::erro_http, 500);
    EXPECT_TRUE(veltramond::instituicao::cripto::buscar_k1_selada("Inst A", "mid-12345678", true));
    EXPECT_EQ(cr::carregar_k1(), k1);
    // The log carries just the first eight characters of the machine id: "mid-12345678" appears as
    // "mid-1234".
    EXPECT_NE(log().find("(machine_id mid-1234)"), std::string::npos);
    EXPECT_FALSE(backend_.linhas("maquinas_ativas").empty());
}

TEST_F(Matricula, EscritaDaChaveFalhaNaoConfirma)
{
    const auto par = veltramond::instituicao::cripto::_par_matricula();
    backend_.rpc("obter_k1_selada", [&](const nlohmann::ordered_json&) {
        return nlohmann::ordered_json(cr::base64(zk::selar(std::string(32, 'k'), par->publica)));
    });
    // A directory takes the name of the temporary file that the key is first written to, so that
    // write fails. The name ends in the process id and must match the one the writer builds.
    std::filesystem::create_directories(local_ / ("inst_key.bin.tmp" + std::to_string(::getpid())));
    EXPECT_FALSE(veltramond::instituicao::cripto::buscar_k1_selada("Inst A", "mid"));
    // The envelope was good, yet without a key on disk there must be no confirmation.
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/confirmar_k1_recebida"), 0u);
}

// Serving requests normally needs an open window; a bad entry is passed over without stopping the
// ones after it.
TEST_F(Matricula, AtenderRespeitaAJanelaEPulaEntradasRuins)
{
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    // first is the private half, second the public half; only the public one goes into a request.
    const auto boa = zk::gerar_par();
    {
        std::lock_guard trava(inst_->mutex);
        // A 31-byte public key, one short. It goes in first, so the good entry is reached only if
        // the loop carries on, and the good one sits at index 1 below.
        inst_->solicitacoes.push_back({"Inst A", "", "m-curta", "", cr::base64(std::string(31, 'p')), {}, false});
        inst_->solicitacoes.push_back({"Inst A", "", "m-boa", "", cr::base64(boa.second), {}, false});
    }
    EXPECT_EQ(veltramond::instituicao::cripto::atender_matriculas("Inst A"), 0);  // window closed
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/responder_k1"), 0u);
    // false skips the window check. Of the two entries only m-boa is answered, hence 1.
    EXPECT_EQ(veltramond::instituicao::cripto::atender_matriculas("Inst A", false), 1);
    const auto sol = inst_->copia_solicitacoes();
    EXPECT_EQ(zk::abrir(*cr::de_base64(*sol[1].selado), boa.first), cr::carregar_k1());

    // An answer that is not the bare JSON true is not counted.
    {
        std::lock_guard trava(inst_->mutex);
        // The earlier good entry is already answered, so a fresh one is needed for the reply below
        // to matter.
        inst_->solicitacoes.push_back({"Inst A", "", "m-3", "", cr::base64(zk::gerar_par().second), {}, false});
    }
    backend_.rpc("responder_k1", [](const nlohmann::ordered_json&) { return nlohmann::ordered_json{{"ok", true}}; });
    EXPECT_EQ(veltramond::instituicao::cripto::atender_matriculas("Inst A", false), 0);
}

TEST_F(Matricula, LacoDeAtendimentoParaQuandoAJanelaFechaENaoDuplica)
{
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    inst_->definir_janela("Inst A", true);
    std::atomic<int> ciclos{0};
    vt_teste::Sinal soltar;
    veltramond::instituicao::cripto::_definir_pausa_para_testes([&](int segundos) {
        EXPECT_EQ(segundos, 30);
        // Closes the window during the third pause, so the loop finds out at its next listing.
        if (++ciclos == 3) inst_->definir_janela("Inst A", false);
        soltar.esperar();
    });
    veltramond::instituicao::cripto::atender_em_background("Inst A");
    EXPECT_TRUE(veltramond::instituicao::cripto::_atendendo());
    // The first loop is still active, so this call must add nothing; a second loop would raise
    // both counts below.
    veltramond::instituicao::cripto::atender_em_background("Inst A");
    soltar.soltar();
    ASSERT_TRUE(veltramond::instituicao::cripto::_aguardar_threads_para_testes());
    EXPECT_FALSE(veltramond::instituicao::cripto::_atendendo());
    EXPECT_EQ(ciclos.load(), 3);
    // Three listings are each followed by a pause, and the fourth sees the closed window and ends
    // the loop: 3 pauses, 4 listings.
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/listar_solicitacoes_k1"), 4u);
}

TEST_F(Matricula, LacoTemNoMaximoUmDiaDeCiclos)
{
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    inst_->definir_janela("Inst A", true);
    // Answer the listing locally so thousands of cycles stay quick.
    backend_.rpc("listar_solicitacoes_k1", [](const nlohmann::ordered_json&) {
        // The window always reads as open, which leaves the cycle limit as the only way out of the
        // loop.
        return nlohmann::ordered_json{{"ok", true},
                                      {"janela_aberta", true},
                                      {"pendentes", nlohmann::ordered_json::array()}};
    });
    std::atomic<int> pausas{0};
    veltramond::instituicao::cripto::_definir_pausa_para_testes([&](int) { ++pausas; });
    veltramond::instituicao::cripto::atender_em_background("Inst A", 30);
    ASSERT_TRUE(veltramond::instituicao::cripto::_aguardar_threads_para_testes());
    // One day is 86400 seconds; at 30 seconds a cycle that makes 2880 pauses.
    EXPECT_EQ(pausas.load(), 2880);
}

// The window's end comes from the backend's own clock: the hours asked (at most
// 24) from the moment it was opened, and the window is closed from then on.
TEST_F(Matricula, JanelaTerminaNoFimInformadoPeloRelogioDoBackend)
{
    using namespace std::chrono;
    // 18/12/2026 10:00 UTC, as the backend's clock.
    const auto agora = std::make_shared<system_clock::time_point>(sys_days{year{2026} / 12 / 18} + hours(10));
    {
        std::lock_guard t(inst_->mutex);
        // The handler shares the time point, so moving *agora later in the test moves the
        // backend's clock too.
        inst_->relogio = [agora] { return *agora; };
    }
    maquina_a();
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    struct Caso {
        double horas;
        std::string ate;
    };
    // Opened at 10:00, 4.7 hours becomes 4 and ends at 14:00; 30 hours is cut to 24 and ends at
    // 10:00 the next day.
    for (const Caso& c : {Caso{4.7, "2026-12-18T14:00:00+00:00"}, Caso{30, "2026-12-19T10:00:00+00:00"}}) {
        const auto r = veltramond::instituicao::cripto::abrir_janela_matricula("Inst A", c.horas, "host-a");
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)["aberta_ate"], c.ate) << c.horas;
    }
    // Opening again replaces the 24-hour end left by the last case; without this the window would
    // still be open at 14:00.
    ASSERT_TRUE(veltramond::instituicao::cripto::abrir_janela_matricula("Inst A", 4, "host-a"));
    maquina_b();
    ASSERT_TRUE(veltramond::instituicao::cripto::solicitar_matricula("Inst A", "fp-b", "m-b", "LAB-B"));
    maquina_a();
    *agora += hours(4) - seconds(1);
    // 13:59:59 on the backend's clock, the last second of the window.
    auto lista = veltramond::instituicao::cripto::listar_solicitacoes("Inst A");
    ASSERT_TRUE(lista);
    EXPECT_EQ((*lista)["janela_aberta"], true);
    *agora += seconds(1);
    // Exactly 14:00:00: the end itself no longer belongs to the window.
    lista = veltramond::instituicao::cripto::listar_solicitacoes("Inst A");
    ASSERT_TRUE(lista);
    EXPECT_EQ((*lista)["janela_aberta"], false) << "an expired window is closed";
    // The request was made while the window was open, but that does not entitle it to an answer
    // after the end.
    EXPECT_EQ(veltramond::instituicao::cripto::atender_matriculas("Inst A"), 0);
    EXPECT_FALSE(inst_->copia_solicitacoes().at(0).selado);
}

// A machine that holds no K1 has nothing to hand over, so all three calls give up before reaching
// the network. Once K1 exists, opening and closing work.
TEST_F(Matricula, JanelaSemK1NaoFazPedido)
{
    EXPECT_FALSE(veltramond::instituicao::cripto::abrir_janela_matricula("Inst A", 4, "h"));
    EXPECT_FALSE(veltramond::instituicao::cripto::fechar_janela_matricula("Inst A"));
    EXPECT_FALSE(veltramond::instituicao::cripto::listar_solicitacoes("Inst A"));
    EXPECT_TRUE(backend_.pedidos().empty());
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    EXPECT_TRUE(veltramond::instituicao::cripto::abrir_janela_matricula("Inst A", 4, "h"));
    EXPECT_TRUE(veltramond::instituicao::cripto::fechar_janela_matricula("Inst A"));
}

TEST_F(Matricula, JanelaAbertaSemDoadorDesisteDepoisDeQuinzeTentativas)
{
    maquina_a();
    ASSERT_TRUE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    inst_->definir_janela("Inst A", true);
    maquina_b();
    // A plain int is enough: with the window open the wait runs on the calling thread.
    int pausas = 0;
    veltramond::instituicao::cripto::_definir_pausa_para_testes([&](int segundos) {
        EXPECT_EQ(segundos, 20);
        ++pausas;
    });
    EXPECT_EQ(veltramond::instituicao::cripto::setup_k1_silencioso("Inst A"), "precisa_codigo");
    // 15 pauses of 20 seconds put the foreground wait at five minutes.
    EXPECT_EQ(pausas, 15);
    // One look for an envelope already waiting, then one after each of the 15 pauses.
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/obter_k1_selada"), 16u);
    // Giving up in the foreground does not leave a background waiter behind.
    EXPECT_FALSE(veltramond::instituicao::cripto::_aguardando_k1());
    EXPECT_FALSE(cr::carregar_k1());
}
