// The HTTP layer against the stand-in backend: methods, headers, bodies,
// table filters and upserts, faults, and the time-out of a silent server.
#include <chrono>

#include "instituicao/ambiente.h"
#include "suporte/backend_falso.h"
#include "rede/http.h"

namespace http = veltramond::rede::http;
using namespace vt_teste;

TEST(Http, MetodosCabecalhosECorposChegamComoEnviados)
{
    BackendFalso b;
    b.rpc("eco", [](const nlohmann::ordered_json& corpo) { return corpo; });
    const auto r = http::post_json(b.url() + "/rest/v1/rpc/eco", {{"apikey", "k"}}, nlohmann::json{{"p_x", "á"}});
    ASSERT_TRUE(r.ok()) << r.erro;
    EXPECT_EQ(http::decodificar_json(r), (nlohmann::json{{"p_x", "á"}}));
    ASSERT_FALSE(b.pedidos().empty());
    const auto p = b.pedidos().back();
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.cabecalho("APIKEY"), "k");
    EXPECT_EQ(p.cabecalho("content-type"), "application/json");

    EXPECT_EQ(http::patch(b.url() + "/rest/v1/t?id=eq.1", {}, "{}").status, 204);
    EXPECT_EQ(http::del(b.url() + "/rest/v1/t?id=eq.1").status, 204);
    EXPECT_EQ(b.pedidos()[1].metodo, "PATCH");
    EXPECT_EQ(b.pedidos()[2].metodo, "DELETE");
    EXPECT_EQ(http::corpo_formulario({{"a b", "x&y"}, {"c", "ç"}}), "a%20b=x%26y&c=%C3%A7");
}

TEST(Http, TabelaFiltraSelecionaEFazUpsert)
{
    BackendFalso b;
    b.tabela("maquinas_ativas", {"fingerprint", "machine_id"});
    const http::Cabecalhos upsert{{"Content-Type", "application/json"},
                                  {"Prefer", "resolution=merge-duplicates,return=minimal"}};
    for (const auto& [mid, data] : std::vector<std::pair<std::string, std::string>>{
             {"m1", "2026-01-01"}, {"m2", "2026-06-01"}, {"m1", "2026-07-01"}})
        ASSERT_TRUE(
            http::post(b.url() + "/rest/v1/maquinas_ativas", upsert,
                       nlohmann::json{{"fingerprint", "g 1"}, {"machine_id", mid}, {"ultimo_acesso", data}}.dump())
                .ok());
    EXPECT_EQ(b.linhas("maquinas_ativas").size(), 2u);
    const auto r = http::get(b.url() + "/rest/v1/maquinas_ativas?fingerprint=eq." + http::codificar_url("g 1") +
                             "&ultimo_acesso=gte.2026-05-01&select=machine_id");
    EXPECT_EQ(http::decodificar_json(r), nlohmann::json::parse(R"([{"machine_id":"m1"},{"machine_id":"m2"}])"));
}

TEST(Http, FalhasDoServidorViramRespostasDistinguiveis)
{
    BackendFalso b;
    b.rpc("x", [](const nlohmann::ordered_json&) { return nlohmann::ordered_json(true); });
    b.falhar("/rest/v1/rpc/x", Falha::erro_http, 503, 1);
    b.falhar("/rest/v1/rpc/x", Falha::lixo, 0, 1);
    auto r = http::post(b.url() + "/rest/v1/rpc/x", {}, "{}");
    EXPECT_TRUE(r.respondeu());
    EXPECT_EQ(r.status, 503);
    EXPECT_FALSE(r.ok());
    r = http::post(b.url() + "/rest/v1/rpc/x", {}, "{}");
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(http::decodificar_json(r));
    r = http::post(b.url() + "/rest/v1/rpc/x", {}, "{}");
    EXPECT_EQ(http::decodificar_json(r), nlohmann::json(true));
}

TEST(Http, ServidorMudoEsgotaOTempoEPortaFechadaFalha)
{
    http::_limitar_timeout_para_testes(300);
    {
        BackendFalso b;
        b.falhar("", Falha::sem_resposta);
        const auto r = http::get(b.url() + "/rest/v1/t", {}, 8);
        EXPECT_FALSE(r.respondeu());
        EXPECT_FALSE(r.erro.empty());
    }
    const auto r = http::get("http://127.0.0.1:1/x", {}, 1);
    EXPECT_FALSE(r.respondeu());
    http::_limitar_timeout_para_testes(0);
}

TEST(Http, CodificacaoDeUrl)
{
    EXPECT_EQ(http::codificar_url("Inst. São/Paulo_1~-"), "Inst.%20S%C3%A3o/Paulo_1~-");
    EXPECT_EQ(http::codificar_url("a&b=c"), "a%26b%3Dc");
}

TEST(Http, StorageGuardaLeEApaga)
{
    BackendFalso b;
    ASSERT_TRUE(
        http::post(b.url() + "/storage/v1/object/csv/g/a.csv", {{"x-upsert", "true"}}, std::string("\x00\x01", 2))
            .ok());
    EXPECT_EQ(b.objeto("csv", "g/a.csv"), std::string("\x00\x01", 2));
    EXPECT_EQ(http::get(b.url() + "/storage/v1/object/csv/g/a.csv").corpo, std::string("\x00\x01", 2));
    EXPECT_TRUE(http::del(b.url() + "/storage/v1/object/csv/g/a.csv").ok());
    EXPECT_FALSE(b.objeto("csv", "g/a.csv"));
    EXPECT_TRUE(b.algum_pedido_contem("a.csv"));
}

TEST(Http, CorpoEmPedacosParaUmArquivoEInterrupcao)
{
    BackendFalso b;
    const std::string grande(3 * 1024 * 1024, 'z');
    b.por_objeto("pacotes", "p.zip", grande);
    http::Pedido p;
    p.url = b.url() + "/storage/v1/object/pacotes/p.zip";
    std::string recebido;
    int pedacos = 0;
    p.ao_receber = [&](std::string_view d) {
        recebido.append(d);
        ++pedacos;
        return true;
    };
    const auto r = http::executar(p);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.corpo.empty());
    EXPECT_EQ(recebido, grande);
    EXPECT_GT(pedacos, 1);

    p.ao_receber = [](std::string_view) { return false; };
    EXPECT_FALSE(http::executar(p).respondeu());
    EXPECT_EQ(http::put(b.url() + "/storage/v1/object/pacotes/q", {}, "abc").status, 200);
    EXPECT_EQ(b.objeto("pacotes", "q"), "abc");
}

TEST(Http, SoHttpsOuEsteComputadorPodemLevarSegredos)
{
    const std::pair<const char*, bool> casos[] = {
        {"https://abc.supabase.co", true},
        {"HTTPS://Host.Exemplo.org:8443/x", true},
        {"http://127.0.0.1:5000", true},
        {"http://127.45.6.7/rest", true},
        {"http://localhost:1", true},
        {"http://LocalHost", true},
        {"http://[::1]:9000/api", true},
        {"http://[0:0:0:0:0:0:0:1]", true},
        {"http://user:senha@127.0.0.1:1", true},
        {"http://backend.exemplo.org", false},
        {"http://10.0.0.1:5000", false},
        {"http://128.0.0.1", false},
        {"http://127.0.0.1.exemplo.org", false},
        {"http://127.0.0.1@exemplo.org", false},
        {"http://localhost.exemplo.org", false},
        {"http://[::2]", false},
        {"http://[::ffff:7f00:1]", false},
        {"ftp://127.0.0.1", false},
        {"127.0.0.1:5000", false},
        {"backend.exemplo.org", false},
        {"", false},
    };
    for (const auto& [url, protegido] : casos) EXPECT_EQ(http::endereco_protegido(url), protegido) << url;
}

// "This machine" is the address the connection itself uses: a numeric form
// curl reads as an address counts by the address it reads (octal, hex, a
// short form); one it does not read as an address is a name to look up,
// which the lab's resolver may answer with any machine.
TEST(Http, EsteComputadorEhOEnderecoQueAConexaoUsa)
{
    const std::pair<const char*, bool> casos[] = {
        {"http://127.0.0.09/", false},     {"http://127.2.211.09/x", false}, {"http://127.0.0.01", true},
        {"http://127.00.0.1:80", true},    {"http://00127.0.0.1", false},    {"http://0127.0.0.1/", false},
        {"http://127.0.0.1./", false},     {"http://localhost./", false},    {"http://127.0.0.256", false},
        {"http://0x7f.0.0.1/", true},      {"http://0177.0.0.1/", true},     {"http://127.1/", true},
        {"http://2130706433/", true},      {"http://127.0.0.010/", true},    {"http://127.0.0.0/", true},
        {"http://127.255.255.255/", true}, {"http://[0:0::01]/", true},      {"http://[0000::0001]:8/", true},
        {"https://127.0.0.09/", true},
    };
    for (const auto& [url, protegido] : casos) EXPECT_EQ(http::endereco_protegido(url), protegido) << url;
}

namespace {
class EnderecoDoBackend : public AmbienteInstituicao {};
}  // namespace

// Plain http to another machine would carry the key and the password hashes
// in clear: such a backend counts as none, and the log says so without the
// address or the key.
TEST_F(EnderecoDoBackend, HttpDeOutraMaquinaEhBackendNaoConfigurado)
{
    namespace sc = veltramond::rede::supabase_config;
    BackendFalso b;
    usar_backend(b.url() + "/", "chave-xyz");
    EXPECT_EQ(sc::SUPABASE_URL(), b.url());
    usar_backend("http://backend.exemplo.org/", "chave-xyz");
    EXPECT_EQ(sc::SUPABASE_URL(), "");
    usar_backend("https://backend.exemplo.org/", "chave-xyz");
    EXPECT_EQ(sc::SUPABASE_URL(), "https://backend.exemplo.org");
    const std::string l = log();
    EXPECT_NE(l.find("supabase_url recusado"), std::string::npos) << l;
    EXPECT_EQ(l.find("chave-xyz"), std::string::npos);
    EXPECT_EQ(l.find("backend.exemplo.org"), std::string::npos);
}
