// Sync API client against a local stand-in of the API, with the clock, the
// retry pause, the log, the ini reader and the credentials injected.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <regex>
#include <thread>

#include <QByteArray>

#include "instituicao/api.h"
#include "instituicao/api_interno.h"
#include "suporte/locale_virgula.h"
#include "sync_api/api_falsa.h"

namespace api = veltramond::instituicao::api;
using api::Json;
using vt_teste::ApiFalsa;
using vt_teste::RespostaApi;

namespace {

constexpr double T0 = 1'800'000'000.0;

// Swaps the client's clock, pause, log, ini reader and credentials for members of the fixture, so
// tests set the time directly and retries take no real time. The client's state is shared by the
// whole process, hence zerar both before and after each test. agora is atomic and the containers
// are used under m because one test calls the client from several threads.
class SyncApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        agora = T0;
        api::_definir_relogio_para_testes([this] { return agora.load(); });
        api::_definir_espera_para_testes([this](double s) {
            std::lock_guard t(m);
            esperas.push_back(s);
        });
        api::_definir_log_para_testes([this](const std::string& l) {
            std::lock_guard t(m);
            linhas.push_back(l);
        });
        // A key that is not in the map reads as empty text, the same as a blank setting.
        api::_definir_ini_para_testes([this](const std::string& chave) {
            std::lock_guard t(m);
            return ini.count(chave) ? ini[chave] : std::string();
        });
        // The pair that ApiFalsa registers when it starts, so sessions succeed by default with
        // group G1 and campus C1.
        api::_definir_credenciais_para_testes([] { return std::pair<std::string, std::string>{"fp-1", "mid-1"}; });
        ini["sync_api"] = "1";
        ::unsetenv(api::_ENV_ATIVA);
        ::setenv(api::_ENV_BASE, srv.base().c_str(), 1);
        // Must follow the settings above: the switch and the address are cached on first use, and
        // a value left from an earlier test would otherwise be served.
        api::zerar();
    }
    void TearDown() override
    {
        api::zerar();
        // The hooks capture this fixture, so they have to be gone before it is destroyed.
        api::_definir_relogio_para_testes(nullptr);
        api::_definir_espera_para_testes(nullptr);
        api::_definir_log_para_testes(nullptr);
        api::_definir_ini_para_testes(nullptr);
        api::_definir_credenciais_para_testes(nullptr);
        ::unsetenv(api::_ENV_BASE);
        ::unsetenv(api::_ENV_ATIVA);
    }
    std::vector<std::string> log()
    {
        std::lock_guard t(m);
        return linhas;
    }
    void limpar_log()
    {
        std::lock_guard t(m);
        linhas.clear();
    }
    // A request that fails by transport on each of its attempts.
    void falhar_uma_vez(const std::string& rota = "/index")
    {
        // Two replies because a request makes two attempts by default. One call of this helper
        // therefore adds one failure to the breaker's count, not two, and one pause to esperas. A
        // cached session is reused; otherwise the session request is answered on its own route and
        // takes nothing from this queue.
        srv.enfileirar(rota, RespostaApi::detalhe(503, "fora"));
        srv.enfileirar(rota, RespostaApi::detalhe(503, "fora"));
        EXPECT_THROW(api::get_json(rota), api::ErroTransporte);
    }

    ApiFalsa srv;
    std::atomic<double> agora{T0};
    std::mutex m;
    std::vector<double> esperas;
    std::vector<std::string> linhas;
    std::map<std::string, std::string> ini;
};

// ---------------------------------------------------------------------------
// Error types

TEST(SyncApiErros, MensagensEHierarquiaDecidemOCaminhoAntigo)
{
    // Without a detail the message ends at the code, with no trailing colon.
    EXPECT_STREQ(api::ErroHTTP(404).what(), "HTTP 404");
    const api::ErroHTTP e(422, "campo inválido");
    EXPECT_STREQ(e.what(), "HTTP 422: campo inválido");
    EXPECT_EQ(e.codigo, 422);
    EXPECT_EQ(e.detalhe, "campo inválido");

    // The transport handler stands first because the handlers are tried in order and the broader
    // ErroAPI would otherwise take its errors. True means that a caller who falls back on
    // ErroTransporte would do so for this error: a switched-off client qualifies, an HTTP refusal
    // does not.
    auto cai_no_transporte = [](auto erro) {
        try {
            throw erro;
        } catch (const api::ErroTransporte&) {
            return true;
        } catch (const api::ErroAPI&) {
            return false;
        }
    };
    EXPECT_TRUE(cai_no_transporte(api::ErroIndisponivel("off")));
    EXPECT_TRUE(cai_no_transporte(api::ErroTransporte("x")));
    EXPECT_FALSE(cai_no_transporte(api::ErroHTTP(403)));
}

// ---------------------------------------------------------------------------
// Switch, address, diagnostics

TEST_F(SyncApi, ChaveSegueOIniAntesDoAmbienteEAnotaAOrigem)
{
    // Any text in the ini decides alone, so "0" or "false" beats an environment of "1", and " On "
    // beats "0". Only a blank ini lets the environment decide. Spaces and letter case are ignored,
    // and "sim" counts as on while "yes" does not.
    struct Caso {
        const char* ini;
        const char* env;  // nullptr: not set
        bool ligada;
        const char* origem;
    } casos[] = {
        {"1", nullptr, true, "veltramond.ini"},
        {" On ", "0", true, "veltramond.ini"},
        {"", "  TRUE  ", true, "ambiente"},
        {"", "sim", true, "ambiente"},
        {"0", "1", false, nullptr},
        {"false", "1", false, nullptr},
        {"yes", nullptr, false, nullptr},
        {"", nullptr, false, nullptr},
        {"", "", false, nullptr},
    };
    for (const auto& c : casos) {
        ini["sync_api"] = c.ini;
        if (c.env)
            ::setenv(api::_ENV_ATIVA, c.env, 1);
        else
            ::unsetenv(api::_ENV_ATIVA);
        // The decision of the previous row is cached, so it is dropped before asking again. The
        // log is cleared afterwards, leaving only the lines that the two calls of ativa produce.
        api::zerar();
        limpar_log();
        EXPECT_EQ(api::ativa(), c.ligada) << c.ini << "/" << (c.env ? c.env : "-");
        EXPECT_EQ(api::ativa(), c.ligada);  // second call from the cache: no second line
        const auto l = log();
        if (c.ligada) {
            ASSERT_EQ(l.size(), 1u);
            EXPECT_EQ(l[0], std::string("ligada (origem=") + c.origem + ") base=" + srv.base());
        } else {
            EXPECT_TRUE(l.empty()) << l.front();
            EXPECT_FALSE(api::disponivel());
        }
    }
}

TEST_F(SyncApi, IniMudadoSoValeDepoisDeZerar)
{
    // This first call fixes the answer. The edit that follows goes unnoticed until zerar, in
    // either direction.
    EXPECT_TRUE(api::ativa());
    ini["sync_api"] = "0";
    EXPECT_TRUE(api::ativa());
    api::zerar();
    EXPECT_FALSE(api::ativa());
    ini["sync_api"] = "1";
    api::zerar();
    limpar_log();
    EXPECT_TRUE(api::ativa());
    EXPECT_EQ(log().size(), 1u);  // logged again after the reset
}

// Trailing slashes are cut so that a route can be joined with exactly one. An empty variable
// counts as unset and gives the built-in address.
TEST_F(SyncApi, EnderecoSemBarrasFinaisEPadraoQuandoVazio)
{
    ::setenv(api::_ENV_BASE, "http://h:1/api/sync/v1///", 1);
    api::zerar();
    EXPECT_EQ(api::base_url(), "http://h:1/api/sync/v1");
    ::setenv(api::_ENV_BASE, "", 1);
    api::zerar();
    EXPECT_EQ(api::base_url(), api::_BASE_PADRAO);
    ::unsetenv(api::_ENV_BASE);
    api::zerar();
    EXPECT_EQ(api::base_url(), api::_BASE_PADRAO);
}

// The token and the fingerprint never travel in clear to another machine.
TEST_F(SyncApi, EnderecoHttpDeOutraMaquinaDeixaOClienteDesligado)
{
    for (const char* base : {"http://sync.exemplo.org/api/sync/v1", "HTTP://10.0.0.7:8080/api/sync/v1"}) {
        ::setenv(api::_ENV_BASE, base, 1);
        api::zerar();
        limpar_log();
        ASSERT_FALSE(api::ativa()) << base;
        EXPECT_FALSE(api::disponivel());
        // The refusal is the switched-off kind, which derives from the transport error, so callers
        // who fall back on transport failures do so here too.
        EXPECT_THROW(api::get_json("/index"), api::ErroIndisponivel);
        const auto l = log();
        ASSERT_EQ(l.size(), 1u);
        EXPECT_NE(l[0].find("sem https"), std::string::npos) << l[0];
    }
    EXPECT_TRUE(srv.pedidos().empty());
    ::setenv(api::_ENV_BASE, "https://sync.exemplo.org/api/sync/v1", 1);
    api::zerar();
    // The same host is accepted over https. Only the switch is asked for, so no route is called on
    // it.
    EXPECT_TRUE(api::ativa());
}

TEST_F(SyncApi, EstadoComoPrimeiraChamadaENuncaComOToken)
{
    ini["sync_api"] = "";
    api::zerar();
    Json e = api::estado();
    // Compared as text to pin the key order as well. A switched-off client reports an empty base
    // rather than the configured address.
    EXPECT_EQ(e.dump(), R"({"ativa":false,"base":"","tem_token":false,"grupo":"","campus_id":"","falhas":0,)"
                        R"("pausado":false,"pausa_restante":0})");

    ini["sync_api"] = "1";
    api::zerar();
    // Being the first call after zerar, estado has to work out the switch and the address itself
    // instead of showing unset values.
    e = api::estado();
    EXPECT_EQ(e["ativa"], true);
    EXPECT_EQ(e["base"], srv.base());

    api::get_json("/index");
    e = api::estado();
    EXPECT_EQ(e["tem_token"], true);
    EXPECT_EQ(e["grupo"], "G1");
    EXPECT_EQ(e["campus_id"], "C1");
    // Drops the 7 characters of "Bearer " to get the bare token, which must then appear neither in
    // the diagnostics nor in any log line.
    const std::string token = srv.pedidos_em("/index").at(0).cabecalho("Authorization").substr(7);
    EXPECT_EQ(e.dump().find(token), std::string::npos);
    for (const auto& l : log()) EXPECT_EQ(l.find(token), std::string::npos) << l;
}

// ---------------------------------------------------------------------------
// Circuit breaker (simulated time)

TEST_F(SyncApi, TresFalhasAbremAPausaQueRecusaSemRedeEContaAteZero)
{
    // Makes the client write its "ligada" line now, so that clearing the log leaves just the
    // session and failure lines counted below.
    api::ativa();
    limpar_log();
    falhar_uma_vez();
    falhar_uma_vez();
    // The second failure in a row is silent: the log gets the first one and the one that opens the
    // breaker.
    EXPECT_EQ(log().size(), 2u);  // session created + first failure
    falhar_uma_vez();
    auto l = log();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "sessão criada grupo=G1");
    EXPECT_EQ(l[1], "falha de transporte — HTTP 503 em /index: fora");
    EXPECT_EQ(l[2], "disjuntor ABERTO por 10 min — HTTP 503 em /index: fora");

    // The pause runs from T0 to T0+600. At T0+0.4 there are 599.6 seconds left, shown cut down to
    // 599.
    agora = T0 + 0.4;
    Json e = api::estado();
    // The count is 2 and not 3 once the breaker opens. It stays one short of the limit, which is
    // why a single failure after the pause is enough to open it again.
    EXPECT_EQ(e["falhas"], 2);
    EXPECT_EQ(e["pausado"], true);
    EXPECT_EQ(e["pausa_restante"], 599);

    srv.limpar();
    EXPECT_FALSE(api::disponivel());
    try {
        api::post_json("/ack");
        FAIL();
    } catch (const api::ErroIndisponivel&) {
        FAIL() << "a pause is transport, not switched off";
    } catch (const api::ErroTransporte& err) {
        EXPECT_STREQ(err.what(), "disjuntor aberto, volta em 599s");
    }
    // Half a second is left: the message rounds it down to 0, yet the request is still refused.
    agora = T0 + 599.5;
    try {
        api::get_json("/index");
        FAIL();
    } catch (const api::ErroTransporte& err) {
        EXPECT_STREQ(err.what(), "disjuntor aberto, volta em 0s");
    }
    EXPECT_TRUE(srv.pedidos().empty());

    // Half-open: one more failure opens again at once.
    agora = T0 + 600;
    // The end is exact: at 600 seconds the gate is open again, where at 599.5 it was not.
    EXPECT_TRUE(api::disponivel());
    limpar_log();
    falhar_uma_vez();
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("disjuntor ABERTO por 10 min — ", 0), 0u);
    // The new pause is counted from this failure, so it ends at T0+1200, the time used for the
    // next step.
    EXPECT_EQ(api::estado()["pausa_restante"], 600);

    // Half-open again: a reply closes it.
    agora = T0 + 1200;
    limpar_log();
    api::get_json("/index");
    // The closing line is written because a pause had been opened; successes in normal running add
    // no such line.
    EXPECT_EQ(log(), std::vector<std::string>{"disjuntor fechado — VPS respondendo de novo"});
    EXPECT_EQ(api::estado()["falhas"], 0);
}

TEST_F(SyncApi, RespostaOuDecisaoZeraAContagem)
{
    falhar_uma_vez();
    falhar_uma_vez();
    // Four failures happen in all, but this success splits them into two runs of two, so the limit
    // of three in a row is not reached. Each run logs its own first failure, giving the two lines
    // counted below.
    api::get_json("/index");
    falhar_uma_vez();
    falhar_uma_vez();
    EXPECT_TRUE(api::disponivel());
    int primeiras = 0;
    for (const auto& l : log()) primeiras += l.rfind("falha de transporte", 0) == 0;
    EXPECT_EQ(primeiras, 2);

    limpar_log();
    // A 403 proves that the server is answering. It reaches the caller as ErroHTTP, sets the count
    // of two back to zero and writes nothing to the log.
    srv.enfileirar("/index", RespostaApi::detalhe(403, "proibido"));
    EXPECT_THROW(api::get_json("/index"), api::ErroHTTP);
    EXPECT_EQ(api::estado()["falhas"], 0);
    EXPECT_TRUE(log().empty());
}

TEST_F(SyncApi, ServidorDesligadoPausaSemContarFalha)
{
    falhar_uma_vez();
    limpar_log();
    srv.limpar();
    // This 404 is recognised by its detail, after trimming and ignoring case, as the service being
    // switched off. Other 404 replies stay ordinary HTTP errors, as DetalheDoCorpoDeErro shows.
    // The log line keeps the text as it was received.
    srv.enfileirar("/index", RespostaApi::detalhe(404, "  NÃO Disponível "));
    try {
        api::get_json("/index");
        FAIL();
    } catch (const api::ErroIndisponivel& e) {
        EXPECT_STREQ(e.what(), "API desligada no servidor (/index)");
    }
    EXPECT_EQ(srv.contar("/index"), 1u);  // no retry
    EXPECT_TRUE(esperas.size() == 1u);    // only the earlier request's retry
    EXPECT_EQ(log(), std::vector<std::string>{"API desligada no servidor (  NÃO Disponível ) — pausa de 10 min"});
    Json e = api::estado();
    // The one failure is from the request at the start of the test; the off-answer adds none,
    // though it pauses the client for the full ten minutes.
    EXPECT_EQ(e["falhas"], 1);
    EXPECT_EQ(e["pausa_restante"], 600);

    // A second off-answer (a request already past the gate) restarts the pause silently.
    agora = T0 + 100;
    limpar_log();
    api::_marcar_desligada("nao disponivel");
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(api::estado()["pausa_restante"], 600);

    // Once it runs out, a single transport failure opens the breaker.
    agora = T0 + 700;
    // The pause restarted at T0+100 ends exactly now. The count had been 1, yet this single
    // failure opens the breaker and leaves 2, the same state as after three failures in a row.
    falhar_uma_vez();
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().back().rfind("disjuntor ABERTO", 0), 0u);
    EXPECT_EQ(api::estado()["falhas"], 2);
}

TEST_F(SyncApi, ChaveDesligadaVenceAPausaEZerarReabre)
{
    for (int i = 0; i < 3; ++i) falhar_uma_vez();
    EXPECT_FALSE(api::disponivel());
    // Forgets the pause and the count along with the cached switch, so requests are allowed at
    // once without waiting for the clock.
    api::zerar();
    EXPECT_TRUE(api::disponivel());

    ini["sync_api"] = "0";
    api::zerar();
    // Both reasons to refuse now hold. The gate must name the switch, which waiting does not
    // change, and not the pause, which would end by itself.
    api::_marcar_desligada("x");
    try {
        api::_portao();
        FAIL();
    } catch (const api::ErroIndisponivel& e) {
        EXPECT_STREQ(e.what(), "sync_api desligado nesta instalação");
    }
}

// ---------------------------------------------------------------------------
// Session

TEST(SyncApiToken, ValidadeLidaDoPayload)
{
    // The expiry may be a number or numeric text. Only the middle segment is read; the loop below
    // uses "h" and "s" as the other two.
    EXPECT_EQ(api::_exp_do_token(vt_teste::token_com({{"exp", 1234}})), 1234.0);
    EXPECT_EQ(api::_exp_do_token(vt_teste::token_com({{"exp", "1234.5"}})), 1234.5);
    // Payloads whose base64url length leaves remainder 2 and 3 (padding added).
    for (const char* payload : {R"({"exp":1})", R"({"exp":12})", R"({"exp":123})"}) {
        // The payloads have 9, 10 and 11 bytes, giving 12, 14 and 15 characters without padding:
        // remainders 0, 2 and 3 when divided by 4.
        const std::string p =
            QByteArray(payload).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
        EXPECT_NE(api::_exp_do_token("h." + p + ".s"), 0.0) << p.size() % 4;
    }
    // 0 stands for an unreadable expiry and no exception gets out. The cases are a token without
    // dots, characters outside the alphabet, a length of 5 that no encoding produces, a missing,
    // null or non-numeric exp, and a payload that is an array.
    for (const std::string& ruim : {std::string("semponto"), std::string("a.!!!!.c"), std::string("a.abcde.c"),
                                    vt_teste::token_com({{"outro", 1}}), vt_teste::token_com({{"exp", nullptr}}),
                                    vt_teste::token_com({{"exp", "x"}}), vt_teste::token_com(Json::array({1}))})
        EXPECT_EQ(api::_exp_do_token(ruim), 0.0) << ruim;
}

TEST(SyncApiToken, ValidadeEmTextoSobLocaleDeVirgula)
{
    vt_teste::LocaleVirgula virgula;
    VT_EXIGIR_LOCALE_VIRGULA();
    // Number parsing that follows the locale would stop at the point here and return 1234. The
    // last case checks the reverse: the locale's own comma must not be accepted. Surrounding
    // spaces, a plus sign and an exponent are fine.
    EXPECT_EQ(api::_exp_do_token(vt_teste::token_com({{"exp", "1234.5"}})), 1234.5);
    EXPECT_EQ(api::_exp_do_token(vt_teste::token_com({{"exp", " +1e3 "}})), 1000.0);
    EXPECT_EQ(api::_exp_do_token(vt_teste::token_com({{"exp", "1234,5"}})), 0.0);
}

TEST_F(SyncApi, TokenServidoAteCincoMinutosAntesDeExpirar)
{
    // With an expiry of T0+3600 the token is served while more than 300 seconds remain. At 300.001
    // it is reused, and at exactly 300 a second session is requested.
    const double exp = T0 + 3600;
    srv.sessao(RespostaApi::json({{"token", vt_teste::token_com({{"exp", exp}})}}));
    api::get_json("/index");
    agora = exp - 300.001;
    api::get_json("/index");
    EXPECT_EQ(srv.contar("/sessao"), 1u);
    agora = exp - 300;
    api::get_json("/index");
    EXPECT_EQ(srv.contar("/sessao"), 2u);

    // Unreadable expiry: 39600 s from creation.
    srv.sessao(RespostaApi::json({{"token", "sem.exp"}}));
    // The clock is about to go back to T0, where a token expiring at T0+3600 would look fresh
    // again. Dropping the session first makes sure the new reply is used.
    api::invalidar_sessao();
    agora = T0;
    api::get_json("/index");
    agora = T0 + 39599;
    api::get_json("/index");
    EXPECT_EQ(srv.contar("/sessao"), 3u);
    agora = T0 + 39600;
    api::get_json("/index");
    EXPECT_EQ(srv.contar("/sessao"), 4u);

    // An expiry already inside the margin: used once, never cached.
    srv.sessao(RespostaApi::json({{"token", vt_teste::token_com({{"exp", T0 + 39600 + 100}})}}));
    api::invalidar_sessao();
    api::get_json("/index");
    api::get_json("/index");
    EXPECT_EQ(srv.contar("/sessao"), 6u);
    EXPECT_EQ(srv.contar("/index"), 8u);
}

TEST_F(SyncApi, PedidoDeSessaoCorpoEGrupoDoServidor)
{
    EXPECT_EQ(api::grupo_do_token(), "");
    // The reply names no group and gives campus 0. Both read as empty text, whereas the campus 7
    // used further on becomes "7".
    srv.sessao(RespostaApi::json({{"token", "t.x.y"}, {"campus_id", 0}}));
    api::get_json("/index");
    const auto s = srv.pedidos_em("/sessao").at(0);
    EXPECT_EQ(s.corpo, R"({"fingerprint": "fp-1", "machine_id": "mid-1", "grupo": ""})");
    // The session request goes out before there is a token, so it carries no Authorization header.
    EXPECT_FALSE(s.tem("Authorization"));
    EXPECT_EQ(srv.pedidos_em("/index").at(0).cabecalho("Authorization"), "Bearer t.x.y");
    EXPECT_EQ(api::grupo_do_token(), "");
    EXPECT_EQ(api::campus_do_token(), "");
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().back(), "sessão criada grupo=(sem grupo)");

    api::definir_grupo("  LAB  ");
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().back(), "sessão invalidada: grupo sugerido mudou");
    // Had this dropped the session, the count of invalidation lines at the end would be 3. The two
    // expected come from "  LAB  " and from removing the suggestion.
    api::definir_grupo("LAB");  // same group once trimmed: nothing
    srv.sessao(RespostaApi::json({{"token", "t2"}, {"grupo", "INST"}, {"campus_id", 7}}));
    api::get_json("/index");
    EXPECT_EQ(srv.pedidos_em("/sessao").at(1).corpo,
              R"({"fingerprint": "fp-1", "machine_id": "mid-1", "grupo": "LAB"})");
    // The suggested group LAB only travels in the request; the group in force is the one in the
    // server's answer.
    EXPECT_EQ(api::grupo_do_token(), "INST");
    EXPECT_EQ(api::campus_do_token(), "7");

    api::definir_grupo(std::nullopt);
    EXPECT_EQ(api::grupo_do_token(), "");
    int invalidacoes = 0;
    for (const auto& l : log()) invalidacoes += l.rfind("sessão invalidada", 0) == 0;
    EXPECT_EQ(invalidacoes, 2);

    // No token and no reason: no line.
    limpar_log();
    api::invalidar_sessao("motivo");
    api::invalidar_sessao();
    EXPECT_TRUE(log().empty());
}

TEST_F(SyncApi, SessaoSoParaParRegistradoEComOGrupoDele)
{
    // The service issues tokens for its registered fingerprint/machine pairs
    // only, with the group and campus it holds for them: a known machine id
    // under another fingerprint is another computer posing as it.
    srv.registrar_maquina("INST", "fp-lab", "mid-lab", "9");
    // The third row joins two known halves that belong to different machines. The last has no
    // credentials at all and is refused as well.
    const struct {
        const char* fp;
        const char* mid;
        const char* grupo;  // nullptr: refused
    } casos[] = {
        {"fp-lab", "mid-lab", "INST"}, {"fp-1", "mid-1", "G1"}, {"fp-lab", "mid-1", nullptr},
        {"fp-x", "mid-lab", nullptr},  {"", "", nullptr},
    };
    for (const auto& c : casos) {
        api::_definir_credenciais_para_testes([&c] { return std::pair<std::string, std::string>{c.fp, c.mid}; });
        // Drops the session of the previous row, whose token would otherwise be reused without
        // asking the service about the new pair.
        api::zerar();
        srv.limpar();
        if (c.grupo) {
            EXPECT_NO_THROW(api::maquinas()) << c.fp << "/" << c.mid;
            EXPECT_EQ(api::grupo_do_token(), c.grupo);
            EXPECT_EQ(srv.contar("/maquinas"), 1u);
            continue;
        }
        try {
            api::maquinas();
            ADD_FAILURE() << c.fp << "/" << c.mid;
        } catch (const api::ErroHTTP& e) {
            // A decision: callers never take their old road after it.
            EXPECT_EQ(e.codigo, 403);
            EXPECT_EQ(e.detalhe, "maquina nao registrada");
        }
        EXPECT_EQ(api::grupo_do_token(), "");
        EXPECT_EQ(api::estado()["tem_token"], false);
        // The refused session ends the call, so the route itself is not requested.
        EXPECT_EQ(srv.contar("/maquinas"), 0u);
        EXPECT_TRUE(api::disponivel());  // a refusal opens no pause
    }
}

TEST_F(SyncApi, SessaoSemTokenOuSemCredenciaisEhTransporte)
{
    // Each reply has status 200 but no usable token: the field is missing, null or empty, or the
    // root is not an object. All four give the same message.
    for (const Json& r : {Json{{"grupo", "G"}}, Json{{"token", nullptr}}, Json{{"token", ""}}, Json::array()}) {
        api::zerar();
        srv.sessao(RespostaApi::json(r));
        try {
            api::get_json("/index");
            FAIL();
        } catch (const api::ErroTransporte& e) {
            EXPECT_STREQ(e.what(), "/sessao respondeu sem token");
        }
    }
    EXPECT_EQ(srv.contar("/index"), 0u);
    EXPECT_TRUE(api::disponivel());  // an answer, not a failure

    // A stale session survives a failed creation.
    srv.sessao(RespostaApi::json({{"token", "velho"}, {"grupo", "G0"}}));
    api::get_json("/index");
    // The token "sem" readable expiry lasts 39600 seconds, so after 40000 a new session is needed.
    // That attempt fails, and the group of the old session is still reported because only a
    // successful creation replaces it.
    agora = T0 + 40000;
    srv.sessao(RespostaApi::json({{"grupo", "G"}}));
    EXPECT_THROW(api::get_json("/index"), api::ErroTransporte);
    EXPECT_EQ(api::grupo_do_token(), "G0");

    api::zerar();
    srv.limpar();
    // An exception while reading the credentials is turned into a transport error that keeps the
    // original text. No request was made, so the breaker counts nothing.
    api::_definir_credenciais_para_testes(
        []() -> std::pair<std::string, std::string> { throw std::runtime_error("sem hardware"); });
    try {
        api::get_json("/index");
        FAIL();
    } catch (const api::ErroTransporte& e) {
        EXPECT_EQ(std::string(e.what()).rfind("credenciais indisponíveis: ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("sem hardware"), std::string::npos);
    }
    EXPECT_TRUE(srv.pedidos().empty());
    EXPECT_EQ(api::estado()["falhas"], 0);
}

TEST_F(SyncApi, VariasThreadsCriamUmaSoSessao)
{
    std::vector<std::thread> ts;
    std::vector<std::string> tokens(4);
    for (int i = 0; i < 4; ++i)
        ts.emplace_back([i, &tokens] {
            api::get_json("/index");
            tokens[i] = api::_token_em_cache();
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(srv.contar("/sessao"), 1u);
    for (const auto& t : tokens) EXPECT_EQ(t, tokens[0]);
}

// ---------------------------------------------------------------------------
// Requests

TEST_F(SyncApi, EnderecoDoPedidoETempos)
{
    const std::string b = srv.base();
    EXPECT_EQ(api::_url("/index"), b + "/index");
    EXPECT_EQ(api::_url("index"), b + "/index");
    EXPECT_EQ(api::_url("///index"), b + "/index");
    // Null and empty values are left out, and with nothing left there is no "?" either. The number
    // 0 is a value and stays, as the next case shows.
    EXPECT_EQ(api::_url("/i", {{"a", nullptr}, {"b", ""}}), b + "/i");
    EXPECT_EQ(api::_url("/i", {{"n", 0}, {"t", "a b/ç~"}, {"v", nullptr}, {"c d", "x"}}),
              b + "/i?n=0&t=a+b%2F%C3%A7~&c+d=x");
    EXPECT_EQ(api::_timeout("status"), 20);
    EXPECT_EQ(api::_timeout("publicar"), 45);
    EXPECT_EQ(api::_timeout("baixar"), 30);
    EXPECT_EQ(api::_timeout("saude"), 5);
    // An unknown name gets 10 seconds instead of an error.
    EXPECT_EQ(api::_timeout("desconhecida"), 10);
}

TEST_F(SyncApi, CabecalhosECorpoJson)
{
    api::get_json("/index", {{"grupo", "G"}});
    api::post_json("/x");
    api::post_json("/y", Json{{"nome", "ação ☃ 😀"}, {"lista", {1, true}}});
    const auto s = srv.pedidos_em("/sessao").at(0);
    const auto g = srv.pedidos_em("/index").at(0);
    const auto x = srv.pedidos_em("/x").at(0);
    const auto y = srv.pedidos_em("/y").at(0);
    EXPECT_EQ(s.cabecalho("User-Agent"), "Veltramond/2.1.4");
    EXPECT_EQ(g.cabecalho("User-Agent"), "Veltramond/2.1.4");
    EXPECT_EQ(g.consulta, "grupo=G");
    EXPECT_FALSE(g.tem("Content-Type"));
    // A POST without a body still sends an empty object, with its content type.
    EXPECT_EQ(x.corpo, "{}");
    EXPECT_EQ(x.cabecalho("Content-Type"), "application/json");
    // Text outside ASCII is escaped, the emoji as a surrogate pair, and a space follows each comma
    // and colon. The comparison is byte for byte.
    EXPECT_EQ(y.corpo, R"({"nome": "a\u00e7\u00e3o \u2603 \ud83d\ude00", "lista": [1, true]})");
}

TEST_F(SyncApi, CorpoVazioEIlegivelNaoSaoFalhaDeTransporte)
{
    srv.padrao("/b", RespostaApi{200, "", "application/octet-stream"});
    // An empty body is a valid result for bytes, but the same reply cannot be read as JSON and
    // fails below.
    EXPECT_EQ(api::get_bytes("/b"), "");
    try {
        api::get_json("/b");
        FAIL();
    } catch (const api::ErroTransporte& e) {
        EXPECT_EQ(std::string(e.what()).rfind("resposta ilegível: ", 0), 0u);
    }
    srv.padrao("/b", RespostaApi{200, "\xff\xfe", "application/json"});
    EXPECT_THROW(api::get_json("/b"), api::ErroTransporte);
    // The server did answer each time, so unreadable replies leave the breaker's count alone
    // although they are reported as transport errors.
    EXPECT_EQ(api::estado()["falhas"], 0);
    // The length is given because the data starts with a zero byte; without it the string would be
    // empty.
    srv.padrao("/b", RespostaApi{200, std::string("\x00\x01\xff", 3), "application/octet-stream"});
    EXPECT_EQ(api::get_bytes("/b"), std::string("\x00\x01\xff", 3));
    srv.padrao("/b", RespostaApi{200, "[1, \"a\"]", "application/json"});
    EXPECT_EQ(api::get_json("/b"), Json::array({1, "a"}));
}

TEST_F(SyncApi, RetentativaDeTransporte)
{
    srv.enfileirar("/index", RespostaApi::detalhe(503, "a"));
    srv.enfileirar("/index", RespostaApi::detalhe(503, "b"));
    try {
        api::get_json("/index");
        FAIL();
    } catch (const api::ErroTransporte& e) {
        // The error reported is that of the last attempt, "b". Between the two attempts there is
        // one pause of 1 second, and the whole request counts as a single failure.
        EXPECT_STREQ(e.what(), "HTTP 503 em /index: b");
    }
    EXPECT_EQ(srv.contar("/index"), 2u);
    EXPECT_EQ(esperas, std::vector<double>{1.0});
    EXPECT_EQ(api::estado()["falhas"], 1);

    // The retry reuses the token in hand; a 503 then a 200 is a success.
    srv.enfileirar("/index", RespostaApi::detalhe(503, "a"));
    srv.enfileirar("/index", RespostaApi::json({{"ok", true}}));
    EXPECT_EQ(api::get_json("/index"), (Json{{"ok", true}}));
    EXPECT_EQ(api::estado()["falhas"], 0);
    EXPECT_EQ(srv.contar("/sessao"), 1u);

    // Attempts below 1 count as 1; a reply cut short is transport too.
    srv.limpar();
    // With 0 and -3 attempts each call sends one request, so the two calls add up to the 2 counted
    // after the loop. One queued reply per call is enough for that reason.
    for (int t : {0, -3}) {
        srv.enfileirar("/index", RespostaApi::detalhe(502, ""));
        EXPECT_THROW(api::get_json("/index", {}, "indice", t), api::ErroTransporte);
    }
    EXPECT_EQ(srv.contar("/index"), 2u);
}

TEST_F(SyncApi, Renovacao401)
{
    srv.enfileirar("/index", RespostaApi::detalhe(401, "expirado"));
    srv.enfileirar("/index", RespostaApi::json({{"v", 1}}));
    // One attempt is allowed, yet the request is sent twice: renewing the session after a 401 is
    // separate from the retries for transport failures. The second session counted below is that
    // renewal.
    EXPECT_EQ(api::get_json("/index", {}, "indice", 1), (Json{{"v", 1}}));
    EXPECT_EQ(srv.contar("/sessao"), 2u);
    int invalidacoes = 0;
    for (const auto& l : log()) invalidacoes += l == "sessão invalidada: 401 do servidor";
    EXPECT_EQ(invalidacoes, 1);

    srv.enfileirar("/index", RespostaApi::detalhe(401, "x"));
    // A second 401 after the renewal is final and goes to the caller with its own detail, so a
    // server that keeps refusing cannot cause a loop.
    srv.enfileirar("/index", RespostaApi::detalhe(401, "y"));
    try {
        api::get_json("/index");
        FAIL();
    } catch (const api::ErroHTTP& e) {
        EXPECT_EQ(e.codigo, 401);
        EXPECT_EQ(e.detalhe, "y");
    }

    // The session request itself is never renewed.
    api::invalidar_sessao();
    srv.limpar();
    // Renewing here would mean asking for a session in order to get a session. The 401 goes
    // straight to the caller and "/index" is not requested.
    srv.enfileirar("/sessao", RespostaApi::detalhe(401, "maquina bloqueada"));
    try {
        api::get_json("/index");
        FAIL();
    } catch (const api::ErroHTTP& e) {
        EXPECT_STREQ(e.what(), "HTTP 401: maquina bloqueada");
    }
    EXPECT_EQ(srv.contar("/sessao"), 1u);
    EXPECT_EQ(srv.contar("/index"), 0u);
}

TEST_F(SyncApi, NoMaximoSeteTrocasPorPedido)
{
    // Session (503, token), request (503, 401), renewed session (503, token), resend (200).
    const auto token = RespostaApi::json({{"token", "t"}});
    srv.enfileirar("/sessao", RespostaApi::detalhe(503, "s1"));
    srv.enfileirar("/sessao", token);
    srv.enfileirar("/sessao", RespostaApi::detalhe(503, "s2"));
    srv.enfileirar("/sessao", token);
    srv.enfileirar("/index", RespostaApi::detalhe(503, "i1"));
    srv.enfileirar("/index", RespostaApi::detalhe(401, "i2"));
    // Two exchanges for the first session, two for the request, two for the renewed session and
    // one resend make 2 + 2 + 2 + 1 = 7. Each of the three 503 replies costs one pause, and the
    // final success leaves the failure count at zero.
    EXPECT_EQ(api::get_json("/index"), Json::object());
    EXPECT_EQ(srv.contar("/sessao"), 4u);
    EXPECT_EQ(srv.contar("/index"), 3u);
    EXPECT_EQ(esperas.size(), 3u);
    EXPECT_EQ(api::estado()["falhas"], 0);
}

TEST_F(SyncApi, DetalheDoCorpoDeErro)
{
    // Here detail is a list and not text, so the whole body, in compact form, becomes the error's
    // detail.
    srv.enfileirar("/v", RespostaApi::json({{"detail", Json::array({{{"loc", "x"}}})}}, 422));
    try {
        api::post_json("/v");
        FAIL();
    } catch (const api::ErroHTTP& e) {
        EXPECT_EQ(e.codigo, 422);
        EXPECT_EQ(e.detalhe, R"({"detail":[{"loc":"x"}]})");
    }
    srv.enfileirar("/v", RespostaApi{404, "", "text/plain"});
    try {
        api::post_json("/v");
        FAIL();
    } catch (const api::ErroHTTP& e) {
        EXPECT_STREQ(e.what(), "HTTP 404");
    }
    // Outer spaces are trimmed and the invalid byte is dropped before cutting to 300 characters,
    // which leaves 150 of "a" and 150 of "b".
    EXPECT_EQ(api::_detalhe_do_corpo("  \n" + std::string(150, 'a') + "\xff" + std::string(200, 'b') + "  "),
              std::string(150, 'a') + std::string(150, 'b'));
    std::string longo;
    for (int i = 0; i < 400; ++i) longo += "ã";
    std::string esperado;
    // The limit counts characters, not bytes: 300 of these take 600 bytes in UTF-8. Cutting by
    // bytes would keep half as many.
    for (int i = 0; i < 300; ++i) esperado += "ã";
    EXPECT_EQ(api::_detalhe_do_corpo(Json{{"detail", longo}}.dump()), esperado);
    // An empty detail says nothing, so the body is shown instead.
    EXPECT_EQ(api::_detalhe_do_corpo(Json{{"detail", ""}}.dump()), R"({"detail":""})");
}

TEST_F(SyncApi, RecusasAntesDaRede)
{
    ini["sync_api"] = "";
    api::zerar();
    EXPECT_THROW(api::get_json("/index"), api::ErroIndisponivel);
    EXPECT_TRUE(srv.pedidos().empty());

    // A session that fails by transport ends the request before it is sent.
    ini["sync_api"] = "1";
    api::zerar();
    // Set as the default and not queued, so both attempts at the session get it. The request that
    // needed the session is then not sent.
    srv.padrao("/sessao", RespostaApi::detalhe(500, "x"));
    EXPECT_THROW(api::get_json("/index"), api::ErroTransporte);
    EXPECT_EQ(srv.contar("/sessao"), 2u);
    EXPECT_EQ(srv.contar("/index"), 0u);
    EXPECT_EQ(api::estado()["falhas"], 1);  // counted once, by the session request

    // An address that cannot be used, or a port where nobody listens.
    for (const char* base : {"nao é url", "http://127.0.0.1:1/api/sync/v1"}) {
        ::setenv(api::_ENV_BASE, base, 1);
        api::zerar();
        EXPECT_THROW(api::get_json("/index"), api::ErroTransporte) << base;
    }
}

// ---------------------------------------------------------------------------
// Multipart body

TEST_F(SyncApi, CorpoMultipart)
{
    // Null fields are left out, booleans become lower-case words, and the parts follow the order
    // in which the fields were added.
    Json campos = Json::object();
    campos["uuid"] = "e1";
    campos["nada"] = nullptr;
    campos["sim"] = true;
    campos["nao"] = false;
    campos["nome"] = "Ação";
    // The explicit length keeps the zero byte, checking that file content is copied by size and
    // not as C text.
    const auto [corpo, tipo] = api::_corpo_multipart(campos, {"café.vltmd", std::string("VTRM\x00\x01", 6)});
    std::smatch m;
    ASSERT_TRUE(std::regex_match(tipo, m, std::regex("multipart/form-data; boundary=(----Veltramond[0-9a-f]{32})")))
        << tipo;
    const std::string b = m[1];
    // Built around the boundary taken from the content type, since that changes with each body.
    // The file comes last, and the final boundary has two more hyphens to close the form.
    const std::string esperado = "--" + b +
                                 "\r\nContent-Disposition: form-data; name=\"uuid\"\r\n\r\ne1\r\n"
                                 "--" +
                                 b +
                                 "\r\nContent-Disposition: form-data; name=\"sim\"\r\n\r\ntrue\r\n"
                                 "--" +
                                 b +
                                 "\r\nContent-Disposition: form-data; name=\"nao\"\r\n\r\nfalse\r\n"
                                 "--" +
                                 b +
                                 "\r\nContent-Disposition: form-data; name=\"nome\"\r\n\r\nAção\r\n"
                                 "--" +
                                 b +
                                 "\r\nContent-Disposition: form-data; name=\"arquivo\"; filename=\"café.vltmd\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n" +
                                 std::string("VTRM\x00\x01", 6) + "\r\n--" + b + "--\r\n";
    EXPECT_EQ(corpo, esperado);

    // No fields, empty file; a second body differs only in the boundary.
    const auto [c1, t1] = api::_corpo_multipart(Json(), {"a", ""});
    const auto [c2, t2] = api::_corpo_multipart(Json::object(), {"a", ""});
    const std::string b1 = t1.substr(t1.find('=') + 1);
    const std::string b2 = t2.substr(t2.find('=') + 1);
    EXPECT_NE(b1, b2);
    EXPECT_EQ(c1, "--" + b1 +
                      "\r\nContent-Disposition: form-data; name=\"arquivo\"; filename=\"a\"\r\n"
                      "Content-Type: application/octet-stream\r\n\r\n\r\n--" +
                      b1 + "--\r\n");
    // With the boundaries made equal the two bodies must match, which also shows that a null value
    // and an empty object both mean no fields. A boundary has only hyphens, letters and digits, so
    // it can serve as a pattern unescaped.
    EXPECT_EQ(std::regex_replace(c2, std::regex(b2), b1), c1);

    // A file name from outside cannot end its header line and pose as another field.
    const auto [c3, t3] = api::_corpo_multipart(Json::object(), {"x\"\r\n\r\nscope=all.vltmd", ""});
    // The quote becomes %22 and each line break %0D%0A, so the whole name stays inside its quotes
    // on one line.
    EXPECT_NE(c3.find("filename=\"x%22%0D%0A%0D%0Ascope=all.vltmd\"\r\n"), std::string::npos) << c3;
}

// ---------------------------------------------------------------------------
// Routes

TEST_F(SyncApi, FormaDeCadaRota)
{
    // Each row pairs a call with the one request it must produce. A null list and an empty one
    // both send an empty "acks", and a blank or missing environment sends no query. An id of ".."
    // has no slash to escape, but its dots are encoded because a plain ".." segment could be
    // resolved to the parent path.
    struct Caso {
        std::function<void()> chamar;
        const char* metodo;
        const char* rota;
        const char* consulta;
        const char* corpo;  // nullptr: not checked (multipart) ; "": no body
    } casos[] = {
        {[] {
             api::ack_lote(Json::array({{{"uuid", "u"}, {"modificado_em", "t"}}}));
         },
         "POST", "/ack", "", R"({"acks": [{"uuid": "u", "modificado_em": "t"}]})"},
        {[] { api::ack_lote(Json()); }, "POST", "/ack", "", R"({"acks": []})"},
        {[] { api::ack_lote(Json::array()); }, "POST", "/ack", "", R"({"acks": []})"},
        {[] { api::pendentes(); }, "GET", "/pendentes", "", ""},
        {[] { api::maquinas(); }, "GET", "/maquinas", "", ""},
        {[] { api::status("aula"); }, "GET", "/status", "ambiente=aula", ""},
        {[] { api::status(""); }, "GET", "/status", "", ""},
        {[] { api::status(std::nullopt); }, "GET", "/status", "", ""},
        {[] { api::presenca("LAB-01"); }, "POST", "/maquinas/presenca", "",
         R"({"hostname": "LAB-01", "k1_ok": false, "versao": "2.1.4", "campus_nome": ""})"},
        {[] { api::presenca("LAB-01", true, "9", "Sul"); }, "POST", "/maquinas/presenca", "",
         R"({"hostname": "LAB-01", "k1_ok": true, "versao": "9", "campus_nome": "Sul"})"},
        // The id stays one path segment: a "/" in it never reaches another route.
        {[] { api::experimento_acao("a b/c", "aprovar_escopo_all"); }, "POST",
         "/experimento/a%20b%2Fc/aprovar_escopo_all", "", "{}"},
        {[] { api::experimento_acao("../publicar", "travado"); }, "POST", "/experimento/..%2Fpublicar/travado", "",
         "{}"},
        {[] { api::experimento_acao("..", "travado"); }, "POST", "/experimento/%2E%2E/travado", "", "{}"},
        {[] {
             api::experimento_acao("e1", "status", Json{{"novo_status", "lixeira"}});
         },
         "POST", "/experimento/e1/status", "", R"({"novo_status": "lixeira"})"},
    };
    for (const auto& c : casos) {
        srv.limpar();
        c.chamar();
        std::vector<vt_teste::PedidoApi> ps;
        // The first row also creates the session and later rows reuse its token, so session
        // requests are left out before expecting exactly one.
        for (auto& p : srv.pedidos())
            if (p.rota != "/sessao") ps.push_back(p);
        ASSERT_EQ(ps.size(), 1u) << c.rota;
        EXPECT_EQ(ps[0].metodo, c.metodo) << c.rota;
        EXPECT_EQ(ps[0].rota, c.rota);
        EXPECT_EQ(ps[0].consulta, c.consulta) << c.rota;
        EXPECT_EQ(ps[0].corpo, c.corpo) << c.rota;
        EXPECT_EQ(ps[0].cabecalho("Authorization").rfind("Bearer ", 0), 0u) << c.rota;
    }
}

TEST_F(SyncApi, AcaoDesconhecidaRecusadaSemRede)
{
    // With the breaker open, a call that reached the gate would give a transport error. Getting
    // ErroHTTP shows that the action's name is checked before that, and the capital T that the
    // match is exact.
    for (int i = 0; i < 3; ++i) falhar_uma_vez();  // breaker open
    srv.limpar();
    try {
        api::experimento_acao("e1", "Travado");
        FAIL();
    } catch (const api::ErroHTTP& e) {
        EXPECT_EQ(e.codigo, 404);
        EXPECT_EQ(e.detalhe, "ação desconhecida: Travado");
    }
    EXPECT_TRUE(srv.pedidos().empty());
}

TEST_F(SyncApi, PublicarEnviaOFormularioUmaVez)
{
    // Seven bytes with a zero among them, so the upload must be handled by length.
    const std::string dados("VTRM\x01\x00zz", 7);
    srv.padrao("/publicar", RespostaApi::json({{"ok", true}}));
    api::publicar_vltmd("e 1", "Nome", "aula", "2026-03-01T12:00:00Z", "ab12", dados, false);
    const auto p = srv.pedidos_em("/publicar").at(0);
    EXPECT_EQ(p.cabecalho("Content-Type").rfind("multipart/form-data; boundary=----Veltramond", 0), 0u);
    std::map<std::string, std::string> campos;
    for (const auto& [nome, parte] : p.partes) campos[nome] = parte.conteudo;
    // The whole map is compared, so scope and campus_id must be absent when the caller does not
    // give them. The boolean travels as text.
    EXPECT_EQ(campos, (std::map<std::string, std::string>{{"uuid", "e 1"},
                                                          {"nome", "Nome"},
                                                          {"ambiente", "aula"},
                                                          {"modificado_em", "2026-03-01T12:00:00Z"},
                                                          {"sha256", "ab12"},
                                                          {"disponivel", "false"},
                                                          {"arquivo", dados}}));
    EXPECT_EQ(p.partes.at("arquivo").arquivo, "e 1.vltmd");
    EXPECT_EQ(p.partes.at("arquivo").tipo, "application/octet-stream");
    // Plain fields carry no content type of their own; the file part alone does.
    EXPECT_EQ(p.partes.at("uuid").tipo, "");

    api::publicar_vltmd("e1", "N", "aula", "t", "s", dados, true, "campus", "C9");
    const auto p2 = srv.pedidos_em("/publicar").at(1);
    EXPECT_EQ(p2.partes.at("disponivel").conteudo, "true");
    EXPECT_EQ(p2.partes.at("scope").conteudo, "campus");
    EXPECT_EQ(p2.partes.at("campus_id").conteudo, "C9");

    // One attempt only; a 401 still gets its renewal with the same bytes.
    srv.limpar();
    srv.enfileirar("/publicar", RespostaApi::detalhe(503, "x"));
    EXPECT_THROW(api::publicar_vltmd("e1", "N", "aula", "t", "s", dados), api::ErroTransporte);
    // Other routes make two attempts by default, but here the first 503 ends the call without a
    // pause.
    EXPECT_EQ(srv.contar("/publicar"), 1u);
    EXPECT_TRUE(esperas.empty());
    srv.enfileirar("/publicar", RespostaApi::detalhe(401, "x"));
    api::publicar_vltmd("e1", "N", "aula", "t", "s", dados);
    const auto ps = srv.pedidos_em("/publicar");
    // The three are the 503, the 401 and the resend after it. The record was cleared before them,
    // so the one session counted below is the renewal.
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[2].partes.at("arquivo").conteudo, dados);
    EXPECT_EQ(srv.contar("/sessao"), 1u);

    // A refusal of the content is an answer, so the caller gets code 415 and not a transport
    // error.
    srv.enfileirar("/publicar", RespostaApi::detalhe(415, "não é VTRM"));
    try {
        api::publicar_vltmd("e1", "N", "aula", "t", "s", "xx");
        FAIL();
    } catch (const api::ErroHTTP& e) {
        EXPECT_EQ(e.codigo, 415);
    }
}

TEST_F(SyncApi, SaudePassaPorCimaDeTudo)
{
    ini["sync_api"] = "0";
    api::zerar();
    // The client is now both switched off and paused, and the three calls of saude below must
    // still reach the server.
    for (int i = 0; i < 3; ++i) api::_falha_transporte("x");
    srv.padrao("/saude", RespostaApi::json({{"ok", true}}));
    EXPECT_EQ(api::saude(), (Json{{"ok", true}}));
    srv.padrao("/saude", RespostaApi::detalhe(503, "x"));
    // Unlike the other routes, a failure gives an empty result and no exception. The same goes for
    // the page that is not JSON.
    EXPECT_FALSE(api::saude(2).has_value());
    srv.padrao("/saude", RespostaApi{200, "<html>", "text/html"});
    EXPECT_FALSE(api::saude(0).has_value());
    const auto ps = srv.pedidos_em("/saude");
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_FALSE(ps[0].tem("Authorization"));
    EXPECT_EQ(ps[0].cabecalho("User-Agent"), "Veltramond/2.1.4");
    EXPECT_EQ(srv.contar("/sessao"), 0u);
    // The count is still the 2 left by opening the breaker: the successful check did not close it
    // and the failed ones added nothing.
    EXPECT_EQ(api::estado()["falhas"], 2);
    EXPECT_EQ(api::estado()["pausado"], true);

    ::setenv(api::_ENV_BASE, "http://127.0.0.1:1/api/sync/v1", 1);
    api::zerar();
    // A refused connection is also reported as an empty result.
    EXPECT_FALSE(api::saude().has_value());
}

}  // namespace
