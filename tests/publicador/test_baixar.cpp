// Download of a published package through its three sources, and the
// removal of its storage copy.

#include <gtest/gtest.h>

#include "rede/supabase_config.h"
#include "publicador/ambiente_publicador.h"
#include "instituicao/api.h"
#include "instituicao/api_interno.h"
#include "cripto/cripto.h"
#include "sync/publicador.h"
#include "suporte/maquina_vinculada.h"

namespace fs = std::filesystem;
namespace pub = veltramond::sync::publicador;
namespace cripto = veltramond::cripto;
namespace cfg = veltramond::rede::supabase_config;
using vt_teste::Falha;
using vt_teste::PedidoGravado;
using vt_teste::RespostaApi;
using vt_teste::RespostaFalsa;
using Json = nlohmann::ordered_json;

namespace {

// The tests seal packages with this 32-byte key and SetUp installs it as the machine's K1, so what
// they seal opens here; a container under another key does not.
const std::string K1_BAIXAR(32, '\x11');
const std::string CAMINHO = "G1/aula/exp-1234-abcd.vltmd";

// Sets up the sources so that an unchanged test gets "pacote-do-bucket": the bucket holds a sealed
// package, the proxy answers 404, and the sync API takes part once a test calls ligar_api(). A
// test then changes just the source it is about.
class Baixar : public vt_teste::AmbientePublicador {
protected:
    vt_teste::MaquinaVinculada maquina_;
    void SetUp() override
    {
        AmbientePublicador::SetUp();
        ASSERT_TRUE(maquina_.k1(K1_BAIXAR));
        pub::_definir_vps_base_para_testes(back.url());
        selado = cripto::criptografar_com(K1_BAIXAR, "pacote-do-bucket");
        back.por_objeto(pub::_BUCKET, CAMINHO, selado);
        // The reply is read when a request arrives, so a test can change proxy_resposta between
        // two downloads.
        back.rota("GET", "/sync/download", [this](const PedidoGravado& p) {
            proxy_consultas.push_back(p.consulta);
            return proxy_resposta;
        });
    }
    void TearDown() override
    {
        pub::_definir_vps_base_para_testes("");
        maquina_.desfazer();
        AmbientePublicador::TearDown();
    }
    std::string selado;
    std::vector<std::string> proxy_consultas;
    RespostaFalsa proxy_resposta = RespostaFalsa::json({{"message", "nao"}}, 404);
};

// The old proxy receives the installation's key: never in clear to another machine.
TEST(VpsBase, SoHttpsOuEsteComputador)
{
    namespace api = veltramond::instituicao::api;
    pub::_definir_vps_base_para_testes("");
    const std::pair<const char*, const char*> casos[] = {
        {"http://sync.exemplo.org/api/sync/v1", ""},
        {"https://sync.exemplo.org/api/sync/v1", "https://sync.exemplo.org"},
        {"http://127.0.0.1:8080/api/sync/v1", "http://127.0.0.1:8080"},
    };
    for (const auto& [base, vps] : casos) {
        ::setenv(api::_ENV_BASE, base, 1);
        api::zerar();
        EXPECT_EQ(pub::_VPS_BASE(), vps) << base;
    }
    ::unsetenv(api::_ENV_BASE);
    // Run after the variable is gone, so that the last case's address does not carry over into
    // later tests.
    api::zerar();
}

// Downloads the same object three times, with one more source failing each time. Requests are not
// cleared in between, so the counts of one also show that the earlier downloads stopped before
// reaching that source.
TEST_F(Baixar, ApiPrimeiroDepoisProxyDepoisBucket)
{
    // Sync API answers: its body is opened with K1.
    ligar_api();
    api.enfileirar("/baixar",
                   RespostaApi{200, cripto::criptografar_com(K1_BAIXAR, "pacote-da-api"), "application/octet-stream"});
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO, "exp-1234-abcd", "G1"), "pacote-da-api");
    EXPECT_TRUE(proxy_consultas.empty());
    ASSERT_EQ(api.pedidos_em("/baixar").size(), 1u);
    EXPECT_EQ(api.pedidos_em("/baixar")[0].consulta, "uuid=exp-1234-abcd");

    // API without a decision (also on its retry): the proxy, with the path as one encoded value.
    api.padrao("/baixar", RespostaApi::detalhe(503, "fora"));
    proxy_resposta =
        RespostaFalsa::texto(cripto::criptografar_com(K1_BAIXAR, "pacote-do-proxy"), 200, "application/octet-stream");
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO, "exp-1234-abcd", "G1"), "pacote-do-proxy");
    ASSERT_EQ(proxy_consultas.size(), 1u);
    EXPECT_EQ(proxy_consultas[0], "path=G1%2Faula%2Fexp-1234-abcd.vltmd");
    EXPECT_TRUE(log_contem("baixar exp-1234: VPS indisponivel ("));

    // Proxy refuses: the bucket, with the plain path.
    proxy_resposta = RespostaFalsa::json({{"message", "nao"}}, 404);
    // The API still has its standing 503 here, so this call passes through both failing sources
    // before it reads the bucket.
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO, "exp-1234-abcd", "G1"), "pacote-do-bucket");
    const auto lidos = back.pedidos_em("/storage/v1/object/experimentos-lab/" + CAMINHO);
    ASSERT_EQ(lidos.size(), 1u);
    EXPECT_EQ(lidos[0].cabecalho("apikey"), "chave-pub");
}

TEST_F(Baixar, RecusaDaApiEncerraACadeia)
{
    ligar_api();
    // A 404 from the API is a decision and stops the download with nullopt, unlike its 503 or a
    // 404 from the proxy, which both let the next source be tried.
    api.enfileirar("/baixar", RespostaApi::detalhe(404, "nao existe"));
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO, "exp-1234-abcd", "G1"), std::nullopt);
    EXPECT_TRUE(proxy_consultas.empty());
    EXPECT_EQ(back.contar("/storage/v1/object/experimentos-lab/" + CAMINHO), 0u);
    EXPECT_TRUE(log_contem("baixar exp-1234: servidor recusou (HTTP 404"));
}

TEST_F(Baixar, SemIdOuGrupoDiferentePulaAApi)
{
    ligar_api("OUTRO");
    // The API is asked by uuid, so a call without an id goes straight to the older sources.
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO), "pacote-do-bucket");
    EXPECT_EQ(api.contar("/baixar"), 0u);
    veltramond::instituicao::api::maquinas();
    api.limpar();
    // The id is given this time, so the group alone, OUTRO against G1, keeps the API out.
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO, "exp-1234-abcd", "G1"), "pacote-do-bucket");
    EXPECT_EQ(api.contar("/baixar"), 0u);
    EXPECT_TRUE(log_contem("baixar exp-1234: grupo do token (OUTRO) != grupo local (G1) — usando o caminho antigo"));
}

TEST_F(Baixar, SoPacoteSeladoQueAbreAqui)
{
    // Unsealed content is refused and ends the chain: whoever can write to a
    // source could hand it over.
    proxy_resposta = RespostaFalsa::texto("PK-antigo", 200, "application/octet-stream");
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO), std::nullopt);
    EXPECT_EQ(back.contar("/storage/v1/object/experimentos-lab/" + CAMINHO), 0u);
    EXPECT_TRUE(log_contem("baixar : conteudo nao cifrado — recusado"));
    // A container under another key: nothing, and no further source.
    proxy_resposta = RespostaFalsa::texto(cripto::criptografar_com(std::string(32, '\x22'), "x"), 200, "x");
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO), std::nullopt);
    EXPECT_EQ(back.contar("/storage/v1/object/experimentos-lab/" + CAMINHO), 0u);
    // Without backend settings the bucket is not asked.
    proxy_resposta = RespostaFalsa::json({}, 500);
    cfg::_definir_para_testes("", "");
    back.limpar_pedidos();
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO), std::nullopt);
    EXPECT_EQ(back.contar("/storage/v1/object/experimentos-lab/" + CAMINHO), 0u);
}

TEST_F(Baixar, DigestoDoIndexConfereComOPacoteAberto)
{
    const std::string sha = pub::_sha256("pacote-do-bucket");
    std::string maiusculo = sha;
    for (auto& c : maiusculo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        std::string sha256;
        bool aceito;
    } casos[] = {
        {"", true},
        {sha, true},
        {maiusculo, true},
        {pub::_sha256(selado), false},  // the digest of the sealed bytes is not the package's
        {pub::_sha256("outro"), false},
        {"nao-e-hex", false},
    };
    // The empty id skips the API and the proxy answers 404, so every case reads the bucket's
    // package. The digest is compared after opening, in either letter case, and an empty one means
    // no check.
    for (const auto& c : casos)
        EXPECT_EQ(pub::baixar_vltmd(CAMINHO, "", "G1", c.sha256).has_value(), c.aceito) << c.sha256;
    EXPECT_TRUE(log_contem("sha256 do pacote nao confere com o index — recusado"));

    // The API's package is held to the same digest, and a mismatch ends the chain.
    ligar_api();
    api.enfileirar("/baixar",
                   RespostaApi{200, cripto::criptografar_com(K1_BAIXAR, "pacote-da-api"), "application/octet-stream"});
    back.limpar_pedidos();
    // The digest belongs to "pacote-do-bucket" but the API delivers "pacote-da-api". The bucket's
    // copy would match, yet it is not tried.
    EXPECT_EQ(pub::baixar_vltmd(CAMINHO, "exp-1234-abcd", "G1", sha), std::nullopt);
    EXPECT_TRUE(back.pedidos().empty());
}

TEST(CaminhoObjeto, UmSegmentoPorIdOuNada)
{
    EXPECT_EQ(pub::_caminho_objeto("G1", "aula", "exp-1234-abcd"), "G1/aula/exp-1234-abcd.vltmd");
    EXPECT_EQ(pub::_caminho_objeto("G1", "pesquisa", "a.b_c~d"), "G1/pesquisa/a.b_c~d.vltmd");
    // Refused ids are not escaped or repaired: the result is an empty path. They are empty, dot
    // segments, or hold a separator, an encoded one, a query or fragment mark, or a line break.
    for (const std::string id : {"", ".", "..", "../G2/aula/x", "a/b", "a\\b", "a%2Fb", "a?b", "a#b", "a\nb"})
        EXPECT_EQ(pub::_caminho_objeto("G1", "aula", id), "") << id;
}

TEST_F(Baixar, RemocaoELimpezaDoCaminho)
{
    back.inserir(pub::_IDX_TABLE, {{"uuid", "exp-1234-abcd"}, {"grupo", "G1"}, {"storage_path", CAMINHO}});
    pub::deletar_storage("");
    // An empty path must not turn into a delete request.
    EXPECT_TRUE(back.pedidos().empty());
    pub::deletar_storage(CAMINHO);
    const auto del = back.pedidos_em("/storage/v1/object/experimentos-lab");
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0].metodo, "DELETE");
    // The request goes to the bucket's address and names the object in its body, as {"prefixes":
    // ["G1/aula/exp-1234-abcd.vltmd"]}.
    EXPECT_EQ(del[0].json(), (Json{{"prefixes", {CAMINHO}}}));
    pub::_idx_limpar_storage_path("exp-1234-abcd", "G1");
    // The index row stays, with its storage_path set to null.
    EXPECT_TRUE(back.linhas(pub::_IDX_TABLE)[0]["storage_path"].is_null());
}

}  // namespace
