// Sealed envelope: known answers from an independent implementation, and the
// rules for keys, types and damage.
#include "instituicao/ambiente.h"
#include "cripto/cripto.h"
#include "cripto/cripto_zk.h"

namespace zk = veltramond::cripto::cripto_zk;
namespace cr = veltramond::cripto;
using namespace vt_teste;

TEST(CriptoZk, VetoresConhecidosNosDoisSentidos)
{
    const auto& v = vetores()["envelope"];
    const std::string priv = de_hex(v["priv"]);
    const std::string pub = de_hex(v["pub"]);
    EXPECT_EQ(zk::publica_de(priv), pub);
    for (const auto& c : v["casos"]) {
        const std::string env = de_hex(c["envelope"]);
        const std::string plain = de_hex(c["plain"]);
        EXPECT_EQ(zk::abrir(env, priv), plain);
        EXPECT_EQ(zk::_selar_com(plain, pub, de_hex(c["eph_priv"]), de_hex(c["nonce"])), env);
        EXPECT_TRUE(zk::eh_selado(env));
    }
    const auto& rfc = vetores()["x25519_rfc7748"];
    EXPECT_EQ(zk::publica_de(de_hex(rfc["priv"])), de_hex(rfc["pub"]));
}

TEST(CriptoZk, IdaEVoltaTamanhoEEnvelopesDiferentes)
{
    const auto [priv, pub] = zk::gerar_par();
    ASSERT_EQ(priv.size(), 32u);
    ASSERT_EQ(pub.size(), 32u);
    const std::string vazio = zk::selar("", pub);
    EXPECT_EQ(vazio.size(), 65u);
    EXPECT_EQ(zk::abrir(vazio, priv), "");
    const std::string a = zk::selar("resultado", pub);
    const std::string b = zk::selar("resultado", pub);
    EXPECT_NE(a, b);
    EXPECT_EQ(zk::abrir(a, priv), "resultado");
    EXPECT_EQ(zk::abrir(b, priv), "resultado");
    EXPECT_FALSE(cr::eh_cifrado(a));
}

TEST(CriptoZk, OutraChaveOuQualquerByteMudadoNaoAbre)
{
    const auto [priv, pub] = zk::gerar_par();
    const auto outro = zk::gerar_par();
    const std::string env = zk::selar("segredo de 32 bytes.............", pub);
    EXPECT_FALSE(zk::abrir(env, outro.first));
    for (std::size_t i = 5; i < env.size(); ++i) {
        std::string mexido = env;
        mexido[i] = static_cast<char>(mexido[i] ^ 0x40);
        EXPECT_FALSE(zk::abrir(mexido, priv)) << i;
    }
    EXPECT_FALSE(zk::abrir(env.substr(0, 60), priv));
    EXPECT_FALSE(zk::abrir(env, priv.substr(0, 31)));
}

TEST(CriptoZk, AbrirTiposEEntradasEspeciais)
{
    const auto [priv, pub] = zk::gerar_par();
    EXPECT_EQ(zk::abrir("csv;puro", priv), "csv;puro");
    EXPECT_FALSE(zk::abrir("", priv));
    const std::string k1 = cr::aleatorio(32);
    const std::string container = cr::criptografar_com(k1, "x");
    EXPECT_FALSE(zk::abrir(container, priv));
    EXPECT_FALSE(zk::eh_selado(container));
    EXPECT_FALSE(zk::abrir("VTRM", priv));
    EXPECT_FALSE(zk::eh_selado("VTRM"));
}

TEST(CriptoZk, ChavePublicaDeTamanhoErradoERecusada)
{
    for (const std::size_t n : {31u, 33u}) {
        try {
            zk::selar("x", std::string(n, 'p'));
            ADD_FAILURE() << n;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "chave publica X25519 deve ter 32 bytes");
        }
    }
}
