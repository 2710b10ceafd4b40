// Sealed result files: the envelope and the K1 container read back bytes made
// by an independent implementation (tests/data/analisador/gerar_fixtures.py).
#include "core/dados.h"
#include "cripto_zk.h"
#include "registros.h"
#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace cz = analisador::cripto_zk;
namespace fs = std::filesystem;
using va_teste::gravar;
using va_teste::ler;

namespace {

fs::path fixtures() { return vt_teste::pasta_fixtures() / "analisador" / "selado"; }

// Each test starts with a local key folder that holds only the K1 from the fixtures, because some
// tests replace or delete it. Both ends erase the whole folder, wherever _dir_local points, so the
// environment must direct it to a disposable place.
class CriptoZk : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(cz::_dir_local());
        instalar_k1(ler(fixtures() / "inst_key.bin"));
    }
    void TearDown() override { fs::remove_all(cz::_dir_local()); }

    static void instalar_k1(const std::string& bytes) { gravar(cz::_dir_local() / "inst_key.bin", bytes); }

    // A folder with the study's key file and one sealed CSV.
    static fs::path pasta_com(const std::string& chave_json,
                              const std::string& arquivo = "Ana_20261201_100330.csv.vtrm")
    {
        const fs::path p = vt_teste::nova_pasta("selado");
        gravar(p / "chave-zk.json", chave_json);
        fs::copy_file(fixtures() / arquivo, p / arquivo);
        return p;
    }
};

TEST_F(CriptoZk, ReconheceOEnvelopePelosPrimeirosCincoBytes)
{
    const std::string selado = ler(fixtures() / "Ana_20261201_100330.csv.vtrm");
    // The fifth byte tells the two formats apart: 1 is the K1 container, 2 the sealed envelope,
    // and only the latter counts as sealed.
    const std::string k1_container = std::string("VTRM\x01", 5) + std::string(40, 'x');
    const struct {
        std::string bytes;
        bool selado;
    } casos[] = {
        {selado, true}, {std::string("VTRM\x02", 5), true}, {k1_container, false}, {"VTRM", false},
        {"", false},    {"Titulo,Teste\r\n", false},
    };
    for (const auto& c : casos) EXPECT_EQ(cz::eh_selado(c.bytes), c.selado) << c.bytes.size();
}

TEST_F(CriptoZk, AbrirDeixaPassarTextoSemMagicaERecusaOResto)
{
    const std::string priv = ler(fixtures() / "priv_estudo.bin");
    // Text without the magic comes back unchanged, but an empty input is refused even though it
    // has no magic either.
    EXPECT_EQ(cz::abrir("Titulo,Teste", priv), std::optional<std::string>("Titulo,Teste"));
    EXPECT_FALSE(cz::abrir("", priv));
    EXPECT_FALSE(cz::abrir("VTRM", priv));
    EXPECT_FALSE(cz::abrir(std::string("VTRM\x01", 5) + std::string(60, 'a'), priv));
    // These 25 bytes are fewer than the 65 that header, key, nonce and tag take before any text.
    EXPECT_FALSE(cz::abrir(std::string("VTRM\x02", 5) + std::string(20, 'a'), priv));  // truncated
}

TEST_F(CriptoZk, AbreOEnvelopeFeitoForaEFalhaComOutraChaveOuUmByteTrocado)
{
    const std::string priv = ler(fixtures() / "priv_estudo.bin");
    const std::string selado = ler(fixtures() / "Ana_20261201_100330.csv.vtrm");
    const auto aberto = cz::abrir(selado, priv);
    ASSERT_TRUE(aberto);
    EXPECT_EQ(*aberto, ler(vt_teste::pasta_fixtures() / "analisador" / "sessao_acumulada.csv"));
    // A sealed empty text opens as an empty string, which callers must tell apart from the empty
    // optional that means failure.
    EXPECT_EQ(cz::abrir(ler(fixtures() / "vazio.csv.vtrm"), priv), std::optional<std::string>(""));

    EXPECT_FALSE(cz::abrir(ler(fixtures() / "de_outro_estudo.csv.vtrm"), priv));
    EXPECT_FALSE(cz::abrir(selado, priv.substr(0, 31)));
    // One position for each part after the header: 5 is in the one-off key (bytes 5 to 36), 40 in
    // the nonce (37 to 48), 60 in the encrypted text, and the last byte in the tag. A single
    // flipped bit in any of them must stop the file from opening.
    for (const std::size_t pos : {std::size_t{5}, std::size_t{40}, std::size_t{60}, selado.size() - 1}) {
        std::string alterado = selado;
        alterado[pos] = static_cast<char>(alterado[pos] ^ 0x01);
        EXPECT_FALSE(cz::abrir(alterado, priv)) << pos;
    }
}

TEST_F(CriptoZk, ChaveDoEstudoDesembrulhadaComAK1DestaMaquina)
{
    // The local K1 unwraps the study key stored in the folder's JSON; on success the message half
    // of the pair is empty.
    const auto [priv, msg] = cz::obter_priv_da_pasta(fixtures());
    ASSERT_TRUE(priv);
    EXPECT_FALSE(msg);
    EXPECT_EQ(*priv, ler(fixtures() / "priv_estudo.bin"));
}

TEST_F(CriptoZk, MensagensDeCadaFalhaDaChaveDoEstudo)
{
    const std::string b64 = nlohmann::json::parse(ler(fixtures() / "chave-zk.json"))["priv_zk_enc"];
    // The case without padding cuts the last character, which must be '=' or the cut would remove
    // data instead.
    ASSERT_EQ(b64.back(), '=');
    const auto json_com = [](const std::string& valor) { return R"({"priv_zk_enc": ")" + valor + R"("})"; };
    std::string com_quebras = b64;
    // The later position goes first so that it does not shift the earlier one. The doubled
    // backslashes write JSON escapes, which the parser turns into real line breaks inside the
    // Base64.
    com_quebras.insert(40, "\\n");
    com_quebras.insert(20, "\\r\\n");

    // A key file that cannot be read as JSON text holding valid Base64 counts as corrupt. Once the
    // Base64 decodes, contents that are not a K1 container give the same message as a missing K1.
    // Line breaks within the Base64 are accepted.
    const struct {
        const char* caso;
        std::string json;  // empty: no key file
        std::optional<std::string> msg;
    } casos[] = {
        {"sem arquivo", "", cz::MSG_SEM_CHAVE_PASTA},
        {"json quebrado", "{", cz::MSG_CHAVE_CORROMPIDA},
        {"com BOM", "\xEF\xBB\xBF" + json_com(b64), cz::MSG_CHAVE_CORROMPIDA},
        {"lista", "[]", cz::MSG_CHAVE_CORROMPIDA},
        {"sem a chave", R"({"outra": "x"})", cz::MSG_CHAVE_CORROMPIDA},
        {"numero", R"({"priv_zk_enc": 5})", cz::MSG_CHAVE_CORROMPIDA},
        {"sem padding", json_com(b64.substr(0, b64.size() - 1)), cz::MSG_CHAVE_CORROMPIDA},
        {"fora do ASCII", json_com("é" + b64), cz::MSG_CHAVE_CORROMPIDA},
        {"nao e contêiner K1", json_com("QUJDRA=="), cz::MSG_SEM_K1},
        {"com quebras de linha", json_com(com_quebras), std::nullopt},
        {"certo", json_com(b64), std::nullopt},
    };
    for (const auto& c : casos) {
        const fs::path p = vt_teste::nova_pasta("chave");
        if (!c.json.empty()) gravar(p / "chave-zk.json", c.json);
        const auto [priv, msg] = cz::obter_priv_da_pasta(p);
        EXPECT_EQ(msg, c.msg) << c.caso;
        // Exactly one of key and message is present.
        EXPECT_EQ(priv.has_value(), !c.msg.has_value()) << c.caso;
    }

    // A directory with the key file's name counts as no key file.
    const fs::path com_pasta = vt_teste::nova_pasta("chave");
    fs::create_directory(com_pasta / "chave-zk.json");
    EXPECT_EQ(cz::obter_priv_da_pasta(com_pasta).second, cz::MSG_SEM_CHAVE_PASTA);
}

TEST_F(CriptoZk, SemAK1CertaAChaveDoEstudoNaoAbre)
{
    const std::string k1 = ler(fixtures() / "inst_key.bin");
    // No K1 at all, one byte short, one byte long, and the right kind of file with another key.
    // All four give one message, so it does not tell a missing K1 from a wrong one.
    const std::optional<std::string> casos[] = {
        std::nullopt,
        k1.substr(0, 31),
        k1 + "x",
        ler(fixtures() / "outra_inst_key.bin"),
    };
    for (const auto& k : casos) {
        // Clears what the previous case installed; without this the case with no file would find a
        // K1.
        fs::remove_all(cz::_dir_local());
        if (k) instalar_k1(*k);
        EXPECT_EQ(cz::obter_priv_da_pasta(fixtures()).second, cz::MSG_SEM_K1) << (k ? k->size() : 0);
    }
}

TEST_F(CriptoZk, PastaDaK1SegueAPastaDaMaquinaDoPrograma)
{
    // The variable must be set beforehand, since a std::string cannot be built from null. The old
    // value is put back at the end because TearDown erases whatever folder _dir_local then names.
    const std::string antes = std::getenv("LOCALAPPDATA");
    EXPECT_EQ(cz::_dir_local(), fs::path(antes) / "Veltramond");
    ::setenv("LOCALAPPDATA", "", 1);
    // An empty variable counts as unset and the home folder takes over. EXPECT, unlike ASSERT,
    // carries on after a mismatch, so the restoring line still runs.
    EXPECT_EQ(cz::_dir_local(), fs::path(std::getenv("HOME")) / "Veltramond");
    ::setenv("LOCALAPPDATA", antes.c_str(), 1);
}

TEST_F(CriptoZk, LeitorAbreArquivoSeladoOuDaOMotivoAoUsuario)
{
    using analisador::core::ArquivoCifradoError;
    using analisador::core::parse_csv;
    const std::string chave = ler(fixtures() / "chave-zk.json");

    // Recognised by its bytes: the same envelope under a plain ".csv" name opens too.
    for (const char* nome : {"Ana_20261201_100330.csv.vtrm", "Ana_20261201_100330.csv"}) {
        const auto d = parse_csv(pasta_com(chave, nome) / nome);
        ASSERT_TRUE(d) << nome;
        EXPECT_EQ(d->participante, "Ana");
        EXPECT_EQ(d->figuras.size(), 3u);
    }

    // Returns the text the user would see. "sem erro" makes a missing exception show up as a
    // mismatch, and an exception of another type passes through and fails the test.
    const auto mensagem = [](const fs::path& arquivo) -> std::string {
        try {
            (void)parse_csv(arquivo);
        } catch (const ArquivoCifradoError& e) {
            return e.what();
        }
        return "sem erro";
    };
    const fs::path sem_chave = vt_teste::nova_pasta("sem_chave");
    fs::copy_file(fixtures() / "Ana_20261201_100330.csv.vtrm", sem_chave / "a.csv.vtrm");
    EXPECT_EQ(mensagem(sem_chave / "a.csv.vtrm"), cz::MSG_SEM_CHAVE_PASTA);
    // The study key unwraps correctly here, but the file was sealed for another study, so the
    // message blames the key and not the K1.
    EXPECT_EQ(mensagem(pasta_com(chave, "de_outro_estudo.csv.vtrm") / "de_outro_estudo.csv.vtrm"),
              cz::MSG_CHAVE_INVALIDA);
    // This comes after the cases above because they need the K1 in place.
    fs::remove_all(cz::_dir_local());
    EXPECT_EQ(mensagem(pasta_com(chave) / "Ana_20261201_100330.csv.vtrm"), cz::MSG_SEM_K1);

    // A plain file with the sealed files' ending is read as plain text.
    const fs::path p = vt_teste::nova_pasta("plano");
    fs::copy_file(vt_teste::pasta_fixtures() / "analisador" / "sessao_acumulada.csv", p / "x.csv.vtrm");
    EXPECT_TRUE(parse_csv(p / "x.csv.vtrm"));
}

}  // namespace
