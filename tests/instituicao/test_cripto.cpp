// Key store, K1 container, blind index, recovery code and backup blob, with
// known-answer vectors computed by an independent implementation.
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "instituicao/ambiente.h"
#include "cripto/cripto.h"
#include "instituicao/backend.h"
#include "instituicao/chave_k1.h"
#include "cripto/cripto_zk.h"

namespace fs = std::filesystem;
namespace cr = veltramond::cripto;
using namespace vt_teste;

namespace {

class Cripto : public AmbienteInstituicao {};

const std::string K1_FIXA = de_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

}  // namespace

// ---- key store

TEST_F(Cripto, SemArquivoOuTamanhoErradoNaoHaChave)
{
    EXPECT_FALSE(cr::carregar_k1());
    EXPECT_FALSE(cr::k1_disponivel());
    // Sizes on both sides of the required 32 bytes, plus an empty file; a wrong size counts as no
    // key at all.
    for (const std::size_t n : {0u, 31u, 33u}) {
        gravar_arquivo(cr::_caminho_k1(), std::string(n, 'k'));
        EXPECT_FALSE(cr::carregar_k1()) << n;
        EXPECT_FALSE(cr::k1_disponivel()) << n;
    }
}

TEST_F(Cripto, SalvarK1CriaPastaGravaSoParaODonoENaoDeixaTemporario)
{
    // The fixture's folder already exists, so it is removed to make salvar_k1 create it again.
    fs::remove_all(local_);
    const std::string k1 = cr::aleatorio(32);
    ASSERT_TRUE(cr::salvar_k1(k1));
    EXPECT_EQ(cr::carregar_k1(), k1);
    EXPECT_TRUE(cr::k1_disponivel());
    const auto perms = fs::status(cr::_caminho_k1()).permissions();
    // Masks out the owner's bits: the rule tested is that group and others have no access of any
    // kind.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // Searches for ".tmp" anywhere in the name, because the process id follows it and an extension
    // check would have to know that number.
    for (const auto& e : fs::directory_iterator(local_))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // Rewriting the same key is fine.
    EXPECT_TRUE(cr::salvar_k1(k1));
}

TEST_F(Cripto, SalvarK1QueFalhaMantemAChaveAnterior)
{
    const std::string antiga = cr::aleatorio(32);
    ASSERT_TRUE(cr::salvar_k1(antiga));
    // The temporary file cannot be created (a folder holds its name; works
    // even for root, who ignores folder permissions).
    const fs::path tmp = local_ / ("inst_key.bin.tmp" + std::to_string(::getpid()));
    // This name has to match the one salvar_k1 builds, process id included; otherwise the save
    // would succeed and the test would prove nothing.
    fs::create_directories(tmp);
    EXPECT_FALSE(cr::salvar_k1(cr::aleatorio(32)));
    EXPECT_EQ(cr::carregar_k1(), antiga);
}

// Eight threads save their own key 20 times each, 160 writes to one path. All of them must
// succeed, and which key wins is left open.
TEST_F(Cripto, EscritoresConcorrentesDeixamSempreUmaChaveInteira)
{
    std::vector<std::thread> ts;
    std::set<std::string> escritas;
    std::vector<std::string> chaves;
    for (int i = 0; i < 8; ++i) chaves.push_back(cr::aleatorio(32));
    std::atomic<int> falhas{0};
    for (const auto& k : chaves)
        ts.emplace_back([&falhas, k] {
            for (int j = 0; j < 20; ++j)
                if (!cr::salvar_k1(k)) ++falhas;
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(falhas.load(), 0);
    const auto final = cr::carregar_k1();
    ASSERT_TRUE(final);
    // A file mixing bytes of two writers could still have 32 bytes, so the content is compared
    // with the whole keys.
    EXPECT_NE(std::find(chaves.begin(), chaves.end(), *final), chaves.end());
}

TEST_F(Cripto, BibliotecaIndisponivelEscondeAChave)
{
    ASSERT_TRUE(cr::salvar_k1(K1_FIXA));
    cr::_definir_cripto_ok_para_testes(false);
    // Loading only reads the file and still works; k1_disponivel also asks for the library.
    // Without it, criptografar hands the text back unchanged, while opening a container fails.
    EXPECT_TRUE(cr::carregar_k1());
    EXPECT_FALSE(cr::k1_disponivel());
    EXPECT_EQ(cr::criptografar("abc"), "abc");
    // The container is sealed with the same key that is on disk, so the switched-off library is
    // the only reason left for it not to open.
    EXPECT_FALSE(cr::descriptografar(cr::_criptografar_com_nonce(K1_FIXA, std::string(12, 'n'), "abc")));
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1("grupo"), "indisponivel");
}

TEST_F(Cripto, CabecalhosSaoNovosACadaChamada)
{
    auto a = veltramond::instituicao::backend::_headers();
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(a["apikey"], "");
    EXPECT_EQ(a["Authorization"], "Bearer ");
    // Changes the returned map only. The later call must again give two entries, which shows that
    // an addition for one request does not leak into the next.
    a["Content-Type"] = "application/json";
    usar_backend("http://127.0.0.1:9", "pk");
    const auto b = veltramond::instituicao::backend::_headers();
    EXPECT_EQ(b.size(), 2u);
    EXPECT_EQ(b.at("apikey"), "pk");
    EXPECT_EQ(b.at("Authorization"), "Bearer pk");
}

// ---- K1 container

TEST_F(Cripto, ContainerVetoresConhecidosNosDoisSentidos)
{
    const auto& v = vetores()["k1_container"];
    const std::string k1 = de_hex(v["k1"]);
    ASSERT_TRUE(cr::salvar_k1(k1));
    for (const auto& c : v["casos"]) {
        const std::string plain = de_hex(c["plain"]);
        const std::string cont = de_hex(c["container"]);
        EXPECT_EQ(cr::descriptografar(cont), plain);
        // With key and nonce both fixed, AES-GCM is deterministic, so the container can be
        // compared byte for byte.
        EXPECT_EQ(cr::_criptografar_com_nonce(k1, de_hex(c["nonce"]), plain), cont);
        EXPECT_TRUE(cr::eh_cifrado(cont));
    }
}

TEST_F(Cripto, ContainerIdaEVoltaNonceNovoETamanho)
{
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    const std::string vazio = cr::criptografar("");
    // An empty text still costs 33 bytes: a 12-byte nonce and the 16-byte GCM tag, which leaves 5
    // for the header that starts with VTRM.
    EXPECT_EQ(vazio.size(), 33u);
    EXPECT_EQ(cr::descriptografar(vazio), "");
    const std::string a = cr::criptografar("dados do participante");
    const std::string b = cr::criptografar("dados do participante");
    // Equal texts must differ once sealed, since each call draws a new nonce; reusing one under
    // the same key would break GCM's protection.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), std::string("dados do participante").size() + 33);
    EXPECT_EQ(cr::descriptografar(a), "dados do participante");
    EXPECT_EQ(cr::descriptografar(b), "dados do participante");
}

// A key of the wrong size is an error the caller gets, from inside the
// writing of the container as from anywhere else; the next container is whole.
TEST_F(Cripto, ContainerComChaveDeTamanhoErradoFalhaComErro)
{
    EXPECT_THROW(cr::criptografar_com(std::string(31, 'k'), std::string(1000, 'd')), std::runtime_error);
    EXPECT_THROW(cr::aes_gcm_cifrar(std::string(33, 'k'), std::string(12, 'n'), "d"), std::runtime_error);
    const std::string cont = cr::criptografar_com(K1_FIXA, "depois");
    EXPECT_EQ(cont.size(), 6u + 33u);
    EXPECT_EQ(cr::descriptografar_com(K1_FIXA, cont), "depois");
}

TEST_F(Cripto, ContainerSemChaveDevolveOTextoEAbrirFalha)
{
    const std::string plain = "Ana;42";
    // With no key stored the text comes back as it went in, so eh_cifrado is how a caller learns
    // whether it was really sealed.
    EXPECT_EQ(cr::criptografar(plain), plain);
    EXPECT_FALSE(cr::eh_cifrado(cr::criptografar(plain)));
    EXPECT_FALSE(cr::descriptografar(cr::_criptografar_com_nonce(K1_FIXA, std::string(12, 'n'), plain)));
}

TEST_F(Cripto, ContainerDanificadoOuDeOutroTipoNaoAbre)
{
    ASSERT_TRUE(cr::salvar_k1(K1_FIXA));
    const std::string cont = cr::criptografar("conteudo");
    // Text without the container's mark passes through as it is, but an empty input is a failure.
    // That differs from a sealed empty text, which opens to "".
    EXPECT_EQ(cr::descriptografar("texto puro"), "texto puro");
    EXPECT_FALSE(cr::descriptografar(""));
    std::string mexido = cont;
    // One flipped bit is enough for the GCM tag check to fail.
    mexido.back() = static_cast<char>(mexido.back() ^ 1);
    EXPECT_FALSE(cr::descriptografar(mexido));
    // One byte short of the 33 that even an empty text needs.
    EXPECT_FALSE(cr::descriptografar(cont.substr(0, 32)));
    const auto [priv, pub] = veltramond::cripto::cripto_zk::gerar_par();
    const std::string env = veltramond::cripto::cripto_zk::selar("x", pub);
    // An envelope sealed to a public key is refused rather than returned as plain text, although
    // eh_cifrado does not count it as a K1 container either.
    EXPECT_FALSE(cr::descriptografar(env));
    EXPECT_FALSE(cr::eh_cifrado(env));
    EXPECT_FALSE(cr::eh_cifrado("VTRM"));
    EXPECT_FALSE(cr::eh_cifrado(std::string("VTRM\x02", 5)));
    // A key other than the one that sealed.
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    EXPECT_FALSE(cr::descriptografar(cont));
}

// ---- blind index and recovery code

TEST_F(Cripto, IndiceCegoVetoresConhecidos)
{
    const auto& v = vetores()["indice_cego"];
    ASSERT_TRUE(cr::salvar_k1(de_hex(v["k1"])));
    for (const auto& c : v["casos"]) {
        const std::string texto = c["texto"];
        // The normalised text is checked apart from the index, so a failure shows whether the
        // normalising or the keyed step went wrong.
        EXPECT_EQ(cr::_normalizar_indice(texto), c["normalizado"].get<std::string>()) << texto;
        EXPECT_EQ(cr::indice_cego(texto), c["indice"].get<std::string>()) << texto;
    }
}

TEST_F(Cripto, IndiceCegoRegras)
{
    EXPECT_FALSE(cr::indice_cego("Ana"));  // no K1
    ASSERT_TRUE(cr::salvar_k1(K1_FIXA));
    EXPECT_FALSE(cr::indice_cego(""));
    // "e" followed by the combining accent U+0301 and the single character U+00E9 must give one
    // index. Outer blanks are dropped too, but case is kept, so Ana and ANA stay distinct.
    EXPECT_EQ(cr::indice_cego("Jose\xCC\x81"), cr::indice_cego("Jos\xC3\xA9"));
    EXPECT_NE(cr::indice_cego("Ana"), cr::indice_cego("ANA"));
    EXPECT_EQ(cr::indice_cego(" Ana "), cr::indice_cego("Ana"));
    const auto com_k1 = cr::indice_cego("Ana");
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    // The index depends on the key as well as the text: after a key change, indexes stored earlier
    // no longer match.
    EXPECT_NE(cr::indice_cego("Ana"), com_k1);
}

TEST_F(Cripto, CodigoDeRecuperacaoTemOFormato)
{
    // Eight groups of four from the base32 alphabet, which has no 0, 1, 8 or 9. That makes 32
    // characters and 7 dashes, 39 in all.
    const std::regex forma("^([A-Z2-7]{4}-){7}[A-Z2-7]{4}$");
    const std::string a = cr::gerar_codigo_recuperacao();
    const std::string b = cr::gerar_codigo_recuperacao();
    EXPECT_TRUE(std::regex_match(a, forma)) << a;
    EXPECT_EQ(a.size(), 39u);
    EXPECT_NE(a, b);
}

// ---- backup blob

TEST_F(Cripto, NormalizarCodigoVetores)
{
    for (const auto& c : vetores()["normalizar_codigo"])
        EXPECT_EQ(cr::_normalizar_codigo(c["digitado"].get<std::string>()), c["normalizado"].get<std::string>());
}

TEST_F(Cripto, BlobVetoresConhecidosNosDoisSentidos)
{
    const auto& v = vetores()["blob_v4"];
    const std::string k1 = de_hex(v["k1"]);
    const std::string rc = cr::_normalizar_codigo(v["codigo"].get<std::string>());
    for (const auto& c : v["casos"]) {
        const std::string blob = c["blob"];
        EXPECT_EQ(cr::_abrir_blob_v4(blob, rc), k1) << blob;
        // Salt, nonce and scrypt costs come from the vector, so the rebuilt blob must equal the
        // stored one exactly.
        EXPECT_EQ(cr::_montar_blob_v4_com(k1, rc, de_hex(c["salt"]), de_hex(c["nonce"]), c["n"], c["r"], c["p"]), blob);
    }
    EXPECT_EQ(v["casos"][0]["blob"].get<std::string>().size(), 125u);
}

TEST_F(Cripto, BlobAbreComOCodigoDigitadoDeQualquerJeitoESoComEle)
{
    const std::string k1 = cr::aleatorio(32);
    const std::string codigo = cr::gerar_codigo_recuperacao();
    const std::string blob = cr::_montar_blob_v4(k1, cr::_normalizar_codigo(codigo));
    // The 125 characters are 20 of prefix, 24 of base64 for a 16-byte salt, a colon, and 80 of
    // base64 for 60 bytes: nonce 12, key 32, tag 16.
    EXPECT_EQ(blob.size(), 125u);
    EXPECT_EQ(blob.rfind("v4:scrypt:32768:8:1:", 0), 0u);
    // The same key and code give another blob each time, so blobs cannot be compared to find out
    // whether they hold the same key.
    EXPECT_NE(blob, cr::_montar_blob_v4(k1, cr::_normalizar_codigo(codigo)));

    // Retypes the code in lower case with a space and a tab for each dash; _normalizar_codigo has
    // to undo both before the blob is opened.
    std::string baguncado;
    for (const char c : codigo) {
        if (c == '-') {
            baguncado += " \t";
        } else {
            baguncado.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    EXPECT_EQ(cr::_abrir_blob_v4(blob, cr::_normalizar_codigo(baguncado)), k1);

    std::string errado = cr::_normalizar_codigo(codigo);
    // Picks a letter that surely differs from the current one and still belongs to the code's
    // alphabet, so the code is well formed but wrong.
    errado[0] = errado[0] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(cr::_abrir_blob_v4(blob, errado));
}

TEST_F(Cripto, BlobDanificadoDeOutroEsquemaOuGananciosoNaoAbre)
{
    const auto& v = vetores()["blob_v4"];
    const std::string rc = cr::_normalizar_codigo(v["codigo"].get<std::string>());
    const std::string bom = v["casos"][0]["blob"];
    // One character changed in the salt field and in the payload field.
    for (const std::size_t pos : {bom.size() - 90, bom.size() - 10}) {
        std::string mexido = bom;
        // In a 125-character blob these are positions 35, inside the salt (20 to 43), and 115,
        // inside the payload (45 onwards). The new letter is valid base64, so it is the decryption
        // that has to fail.
        mexido[pos] = mexido[pos] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(cr::_abrir_blob_v4(mexido, rc)) << pos;
    }
    // The rows with bad costs carry a 16-byte salt and a payload of the genuine 80 characters, so
    // that only the cost can be at fault. scrypt needs about 128 * N * r bytes: 32 MiB for N =
    // 32768 and r = 8, but 1 TiB for N = 1073741824.
    const std::vector<std::string> ruins = {
        "v3:pbkdf2:1000:abc",
        "v4:scrypt:32768:8:1:c2FsdA==",                                         // five fields after the prefix check
        "v4:scrypt:abc:8:1:AAAAAAAAAAAAAAAAAAAAAA==:AAAA",                      // N not a number
        "v4:scrypt:1000:8:1:AAAAAAAAAAAAAAAAAAAAAA==:" + std::string(80, 'A'),  // N not a power of two
        "v4:scrypt:1073741824:8:1:AAAAAAAAAAAAAAAAAAAAAA==:" + std::string(80, 'A'),  // 1 TiB of memory
        "v4:scrypt:32768:8:1000:AAAAAAAAAAAAAAAAAAAAAA==:" + std::string(80, 'A'),    // p unbounded
        "v4:scrypt:32768:8:1:AAAAAAAAAAAAAAAAAAAAAA==:AAA",                           // payload not base64
        "",
    };
    for (const auto& b : ruins) EXPECT_FALSE(cr::_abrir_blob_v4(b, rc)) << b;
}

TEST(CriptoBase64, LenienteComLixoMasExigeTamanho)
{
    // The line feed is skipped, leaving eight valid characters, two full groups of four.
    EXPECT_EQ(cr::de_base64("aGVs\nbG8="), "hello");
    EXPECT_EQ(cr::de_base64("aGVsbG8="), "hello");
    EXPECT_EQ(cr::base64("hello"), "aGVsbG8=");
    // Seven characters do not fill the last group, and missing padding is not made up for. Padding
    // in the middle is refused as well, while an empty input is a valid empty result.
    EXPECT_FALSE(cr::de_base64("aGVsbG8"));
    EXPECT_FALSE(cr::de_base64("aG=Vs"));
    EXPECT_EQ(cr::de_base64(""), "");
}
