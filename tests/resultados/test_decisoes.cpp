// Institution-wide decisions: student e-mail, cloud session data and the
// automatic update per campus, against the stand-in backend.
#include "resultados/nuvem.h"

#include <limits>

#include "base/config_store.h"
#include "dados/email_institucional.h"
#include "dados/sync_sessao.h"
#include "dados/update_auto.h"
#include "suporte/respostas_json.h"

namespace ua = veltramond::dados::update_auto;
namespace ss = veltramond::dados::sync_sessao;
namespace ei = veltramond::dados::email_institucional;
namespace cfg = veltramond::base::config_store;
namespace idm = veltramond::dados::identidade_maquina;

namespace {

// Fixture for the three decisions, which share one pattern: the server's value is fetched or
// changed through a procedure, and a cached key in the local configuration holds the last known
// answer. Tests write the machine's link file with vinculo(), choose the server's answer with
// responder(), call the module, then compare the cached key and the body that ultimo() returns.
class Decisoes : public vt_res::Nuvem {
protected:
    void SetUp() override
    {
        Nuvem::SetUp();
        // Null stands for "never decided". Without this reset a key stored by one test could
        // satisfy the next one.
        cfg::atualizar(
            {{"sync_dados_sessao", nullptr}, {"email_aluno_ativo", nullptr}, {"update_automatico", nullptr}});
        idm::_definir_responsavel_para_testes(
            std::optional<idm::Responsavel>(idm::Responsavel{"Profa. L\u00facia", "l@x.org"}));
    }
    void TearDown() override
    {
        // Takes the override away before the base is torn down, the reverse of the order in SetUp.
        idm::_definir_responsavel_para_testes(std::nullopt);
        Nuvem::TearDown();
    }
    // Tests rewrite this file between calls and expect the next call to see the new content, so
    // the modules may not keep an old copy of it.
    void vinculo(const nlohmann::json& v) { vt_res::escrever(local_ / "vinculo.json", v.dump()); }
    // A procedure that answers `resposta` and records its bodies.
    void responder(const std::string& nome, nlohmann::ordered_json resposta)
    {
        // The answer is captured by value because the handler runs long after this function has
        // returned. Calling responder() again with the same name replaces the answer.
        backend_.rpc(nome, [resposta](const nlohmann::ordered_json&) { return resposta; });
    }
    nlohmann::ordered_json ultimo(const std::string& nome)
    {
        // Requests pile up over the whole test, so the last one is the one made by the latest
        // call. With no request the result is a null JSON value, which makes a comparison with an
        // expected text or number fail instead of reading past an empty list.
        const auto p = backend_.pedidos_em("/rest/v1/rpc/" + nome);
        return p.empty() ? nlohmann::ordered_json() : p.back().json();
    }
};

TEST_F(Decisoes, MaquinaSemInstituicaoNaoPerguntaNada)
{
    // Three ways to have no institution: no link file (the null value removes it), a file that
    // holds a list instead of an object, and an empty plan id.
    for (const nlohmann::json& v : {nlohmann::json(), nlohmann::json::array({1}), nlohmann::json{{"plano_id", ""}}}) {
        if (v.is_null())
            std::filesystem::remove(local_ / "vinculo.json");
        else
            vinculo(v);
        EXPECT_FALSE(ss::disponivel());
        EXPECT_FALSE(ss::obter_online().has_value());
        EXPECT_FALSE(ss::definir(true));
        EXPECT_TRUE(ss::log().empty());
        EXPECT_FALSE(ei::definir(true));
        EXPECT_FALSE(ua::disponivel());
        EXPECT_FALSE(ua::campus_local().has_value());
        // Without an institution the count is 1, not 0: the machine itself is one campus.
        EXPECT_EQ(ua::n_campus(), 1);
        EXPECT_TRUE(ua::listar().empty());
        EXPECT_FALSE(ua::padrao_instituicao().has_value());
        EXPECT_FALSE(ua::definir(true));
        EXPECT_FALSE(ua::definir_campus("c1", true));
        ua::sincronizar();
    }
    // Covers the setters and sincronizar() as well: without a plan id none of them may reach the
    // server.
    EXPECT_TRUE(backend_.pedidos().empty());
    EXPECT_FALSE(ss::ativo_local());
    // The refused definir(true) did not touch the configuration: the key still has the null from
    // SetUp, which ativo_local() reads as off.
    EXPECT_TRUE(cfg::obter("sync_dados_sessao").is_null());

    // A plan without a backend URL is standalone too.
    vinculo({{"plano_id", "p1"}});
    veltramond::rede::supabase_config::_definir_para_testes("", "");
    EXPECT_FALSE(ss::disponivel());
    EXPECT_FALSE(ss::definir(true));
    EXPECT_TRUE(backend_.pedidos().empty());
}

TEST_F(Decisoes, LeituraDoServidorPelaVerdadeDaResposta)
{
    vinculo({{"plano_id", "p1"}});
    struct Caso {
        nlohmann::ordered_json resposta;
        bool valor;
    } casos[] = {{nullptr, false},
                 {true, true},
                 {1, false},
                 {"sim", false},
                 {"true", false},
                 {"0", false},
                 {0, false},
                 {"", false},
                 {nlohmann::ordered_json::array(), false},
                 {nlohmann::ordered_json::array({true}), false},
                 {nlohmann::ordered_json{{"ok", true}}, false}};
    for (const auto& c : casos) {
        responder("obter_email_institucional", c.resposta);
        ei::sincronizar();
        // A null answer is stored as false too: the server did reply, so the decision is known to
        // be off. That differs from the server error below, after which nothing is known and
        // nothing is stored.
        EXPECT_EQ(cfg::obter("email_aluno_ativo"), c.valor) << c.resposta.dump();
    }
    EXPECT_EQ(ultimo("obter_email_institucional"), (nlohmann::ordered_json{{"p_plano_id", "p1"}}));

    // Unknown (server error) leaves the cached key as it was.
    cfg::atualizar({{"sync_dados_sessao", true}});
    backend_.falhar("/rest/v1/rpc/obter_sync_sessao", vt_teste::Falha::erro_http, 500);
    EXPECT_FALSE(ss::obter_online().has_value());
    ss::sincronizar();
    // The key was set to true beforehand, so a failure wrongly read as "off" would show here.
    EXPECT_TRUE(ss::ativo_local());
}

TEST_F(Decisoes, DefinirSoGuardaQuandoOServidorConfirma)
{
    // The plan id is a number here and must reach the server as the number 7, not as text.
    vinculo({{"plano_id", 7}});
    // The third row has a body of true under status 500, so the body alone is not enough. The
    // accepting row has to come last: the cached key is not reset between rows, and ativo_local()
    // is expected to stay false until then.
    struct Caso {
        nlohmann::ordered_json resposta;
        int status;
        bool ok;
    } casos[] = {{false, 200, false}, {nullptr, 200, false}, {true, 500, false}, {true, 200, true}};
    for (const auto& c : casos) {
        // Clears the failure set by the row before; otherwise the last row would still get the
        // 500.
        backend_.restaurar();
        responder("definir_sync_sessao", c.resposta);
        if (c.status != 200) backend_.falhar("/rest/v1/rpc/definir_sync_sessao", vt_teste::Falha::erro_http, c.status);
        EXPECT_EQ(ss::definir(true), c.ok) << c.resposta.dump();
        EXPECT_EQ(ss::ativo_local(), c.ok);
    }
    const auto corpo = ultimo("definir_sync_sessao");
    EXPECT_EQ(corpo["p_plano_id"], 7);
    EXPECT_EQ(corpo["p_valor"], true);
    EXPECT_EQ(corpo["p_responsavel"], "Profa. L\u00facia");
    EXPECT_EQ(corpo["p_hostname"], veltramond::cripto::nome_do_host());
    const auto brutos = backend_.pedidos_em("/rest/v1/rpc/definir_sync_sessao");
    ASSERT_FALSE(brutos.empty());
    EXPECT_NE(brutos.back().corpo.find("L\\u00facia"), std::string::npos) << "the body is ASCII";
    EXPECT_EQ(brutos.back().cabecalho("apikey"), "chave-publica");

    // Without a name the e-mail goes as the author; without a cached professor, nothing.
    idm::_definir_responsavel_para_testes(std::optional<idm::Responsavel>(idm::Responsavel{"", "l@x.org"}));
    ss::definir(false);
    EXPECT_EQ(ultimo("definir_sync_sessao")["p_responsavel"], "l@x.org");
    // Two levels of optional: the outer one says that there is an override, the empty inner one
    // that there is no professor. A bare nullopt, as in TearDown, would leave the outer level
    // empty and remove the override instead.
    idm::_definir_responsavel_para_testes(std::optional<std::optional<idm::Responsavel>>(std::in_place, std::nullopt));
    ss::definir(false);
    EXPECT_EQ(ultimo("definir_sync_sessao")["p_responsavel"], "");
}

// Every change of an institutional decision counts as stored only on the
// server's true: any other answer ("true", 1, [true], {"ok":true}, ...) is a
// refusal and leaves the cached key as it was; a read is on only on a true.
TEST_F(Decisoes, SoOTrueDoServidorContaComoGravadoOuLigado)
{
    vinculo({{"plano_id", "p1"}, {"campus_id", "c1"}});
    // Each row ties a procedure to the key it feeds and to the call under test. The update
    // decision has two rows because the institution-wide change and the one for a campus go
    // through the same procedure.
    const struct {
        const char* procedimento;
        const char* chave;
        std::function<bool()> definir;
    } escritas[] = {
        {"definir_sync_sessao", "sync_dados_sessao", [] { return ss::definir(true); }},
        {"definir_email_institucional", "email_aluno_ativo", [] { return ei::definir(true); }},
        {"definir_update_automatico", "update_automatico", [] { return ua::definir(true); }},
        {"definir_update_automatico", "update_automatico", [] { return ua::definir_campus("c1", true); }},
    };
    const struct {
        const char* procedimento;
        const char* chave;
        std::function<void()> sincronizar;
    } leituras[] = {
        {"obter_sync_sessao", "sync_dados_sessao", [] { ss::sincronizar(); }},
        {"obter_email_institucional", "email_aluno_ativo", [] { ei::sincronizar(); }},
        {"obter_update_automatico", "update_automatico", [] { ua::sincronizar(); }},
    };
    for (const auto& r : vt_teste::respostas_de_todo_tipo()) {
        // JSON values are equal only if their types match as well, so 1 and "true" do not count as
        // true here.
        const bool sim = r == nlohmann::ordered_json(true);
        for (const auto& e : escritas) {
            SCOPED_TRACE(std::string(e.procedimento) + " answers " + r.dump());
            // Starting from false, an accepted change has to flip the key and a refused one has to
            // leave it.
            cfg::atualizar({{e.chave, false}});
            responder(e.procedimento, r);
            // The update decision is read back after a change: it says true too.
            responder("obter_update_automatico", true);
            EXPECT_EQ(e.definir(), sim);
            EXPECT_EQ(cfg::obter(e.chave), nlohmann::ordered_json(sim));
        }
        for (const auto& l : leituras) {
            SCOPED_TRACE(std::string(l.procedimento) + " answers " + r.dump());
            // The key starts as the opposite of what is expected, so a sincronizar() that wrote
            // nothing would fail for every answer.
            cfg::atualizar({{l.chave, !sim}});
            responder(l.procedimento, r);
            l.sincronizar();
            EXPECT_EQ(cfg::obter(l.chave), nlohmann::ordered_json(sim));
        }
    }
}

TEST_F(Decisoes, AuditoriaVemComoOServidorMandou)
{
    vinculo({{"plano_id", "p1"}});
    const nlohmann::ordered_json linhas = {{{"valor", true}, {"responsavel", "A"}},
                                           {{"valor", false}, {"responsavel", "B"}}};
    responder("obter_email_log", linhas);
    // Two rows come back for a limit of 1: the limit is sent as p_limite for the server to apply,
    // and the reply is not cut here.
    EXPECT_EQ(ei::log(1).size(), 2u);
    EXPECT_EQ(ultimo("obter_email_log"),
              (nlohmann::ordered_json{{"p_fingerprint", std::string(64, 'a')}, {"p_plano_id", "p1"}, {"p_limite", 1}}));
    responder("obter_sync_sessao_log", {{"erro", "x"}});
    // An object instead of a list, such as an error message, counts as an empty log.
    EXPECT_TRUE(ss::log().empty());
    idm::_definir_fingerprint_para_testes(std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
    responder("obter_sync_sessao_log", linhas);
    EXPECT_EQ(ss::log().size(), 2u);
    // Without a fingerprint the log is still requested, with an empty text in its place.
    EXPECT_EQ(ultimo("obter_sync_sessao_log")["p_fingerprint"], "");
}

TEST_F(Decisoes, NumeroDeCampusECampusLocal)
{
    // Null, 0 and text that is not a whole number ("abc", "2.5") give 1, while the number 2.9 is
    // cut to 2. 4294967297 is 2^32 + 1: narrowed to 32 bits it would become 1 and look like the
    // default, so the limit has to apply before the conversion.
    struct Caso {
        nlohmann::json n;
        int esperado;
    } casos[] = {{nullptr, 1},
                 {0, 1},
                 {4, 4},
                 {"3", 3},
                 {2.9, 2},
                 {"abc", 1},
                 {"2.5", 1},
                 // Past an int's range the count stays at its end.
                 {1e21, std::numeric_limits<int>::max()},
                 {4294967297LL, std::numeric_limits<int>::max()},
                 {-1e21, std::numeric_limits<int>::min()}};
    for (const auto& c : casos) {
        vinculo({{"plano_id", "p1"}, {"n_campus", c.n}});
        EXPECT_EQ(ua::n_campus(), c.esperado) << c.n.dump();
    }
    vinculo({{"plano_id", "p1"}, {"campus_id", ""}});
    EXPECT_FALSE(ua::campus_local().has_value());
    responder("obter_update_automatico", true);
    EXPECT_EQ(ua::obter_online(), true);
    // An empty campus id is sent as null, not as an empty text.
    EXPECT_TRUE(ultimo("obter_update_automatico")["p_campus_id"].is_null());
}

TEST_F(Decisoes, MudancaDeCampusRelePeloServidorOValorDestaMaquina)
{
    vinculo({{"plano_id", "p1"}, {"campus_id", "c1"}, {"n_campus", 3}});
    responder("definir_update_automatico", true);
    responder("obter_update_automatico", false);  // this campus has its own "no"

    EXPECT_TRUE(ua::definir(true));
    // The change was accepted with true, yet the key is false: what is stored is the value read
    // back for campus c1, not the one just sent. Null in p_campus_id addresses the whole
    // institution, while the read names this machine's campus.
    EXPECT_FALSE(ua::ativo_local());
    auto corpo = ultimo("definir_update_automatico");
    EXPECT_TRUE(corpo["p_campus_id"].is_null());
    EXPECT_EQ(corpo["p_responsavel"], "Profa. L\u00facia");
    EXPECT_EQ(ultimo("obter_update_automatico")["p_campus_id"], "c1");

    responder("obter_update_automatico", true);
    // Nullopt goes out as a null p_valor, and the author given here takes the place of the cached
    // professor. Changing c2 also reads this machine's value again, which is now true.
    EXPECT_TRUE(ua::definir_campus("c2", std::nullopt, ua::AUTOR_TECNICO));
    corpo = ultimo("definir_update_automatico");
    EXPECT_EQ(corpo["p_campus_id"], "c2");
    EXPECT_TRUE(corpo["p_valor"].is_null());
    EXPECT_EQ(corpo["p_responsavel"], "T\u00e9cnico de Inform\u00e1tica");
    EXPECT_TRUE(ua::ativo_local());

    const auto antes = backend_.pedidos().size();
    EXPECT_FALSE(ua::definir_campus("", true));
    EXPECT_FALSE(ua::definir_campus(0, true));
    // An empty id and the id 0 are refused before a request is made; null would otherwise stand
    // for the whole institution.
    EXPECT_EQ(backend_.pedidos().size(), antes);

    // A refused change keeps the key.
    responder("definir_update_automatico", false);
    EXPECT_FALSE(ua::definir(false));
    // The key is still true from the change to c2: a refusal does not overwrite it.
    EXPECT_TRUE(ua::ativo_local());
}

TEST_F(Decisoes, PadraoDaInstituicaoEALinhaSemCampus)
{
    vinculo({{"plano_id", "p1"}});
    responder("listar_update_automatico",
              {{{"campus_id", "c1"}, {"valor", true}}, {{"campus_id", nullptr}, {"valor", nullptr}}});
    EXPECT_EQ(ua::listar().size(), 2u);
    // The institution's row is the one whose campus_id is null. Its null value gives false, a
    // known "off"; an empty optional would not compare equal to false, so this also checks that a
    // value is present.
    EXPECT_EQ(ua::padrao_instituicao(), false);
    responder("listar_update_automatico", {{{"valor", true}}});
    // A row with no campus_id at all counts as the institution's row as well.
    EXPECT_EQ(ua::padrao_instituicao(), true);
    responder("listar_update_automatico", {{{"campus_id", "c1"}, {"valor", true}}});
    // With rows for campuses alone the institution's default is unknown, which differs from false.
    EXPECT_FALSE(ua::padrao_instituicao().has_value());
    responder("listar_update_automatico", {{"message", "erro"}});
    EXPECT_TRUE(ua::listar().empty());
    EXPECT_FALSE(ua::padrao_instituicao().has_value());
    // The institution's value is on only when it is true.
    for (const auto& v : vt_teste::respostas_de_todo_tipo()) {
        responder("listar_update_automatico", nlohmann::ordered_json::array({{{"campus_id", nullptr}, {"valor", v}}}));
        EXPECT_EQ(ua::padrao_instituicao(), v == nlohmann::ordered_json(true)) << v.dump();
    }
}

}  // namespace
