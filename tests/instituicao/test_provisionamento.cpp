// Silent provisioning from the files IT leaves beside the program.
#include "instituicao/ambiente.h"
#include "instituicao/provisionamento.h"
#include "suporte/backend_falso.h"
#include "cripto/cripto.h"

namespace prov = veltramond::instituicao::provisionamento;
namespace cr = veltramond::cripto;
namespace fs = std::filesystem;
using namespace vt_teste;

namespace {

// Checks how aplicar_silencioso installs K1 from a key file or a recovery code, and which files it
// then deletes, retires or leaves for the next start. Tests put files in base_, run the call, and
// read the installed key, the folder, the log and the recorded requests; a repeated call stands
// for another program start. SetUp points the module at base_ and links the machine to "Inst A",
// because without a group nothing is applied. That folder setting lives outside the fixture, so
// TearDown has to clear it.
class Provisionamento : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        base_ = nova_pasta("instalacao");
        prov::_definir_pasta_base_para_testes(base_);
        inst_ = backend_.procedimentos_k1();
        backend_.tabela("maquinas_ativas", {"fingerprint", "machine_id"});
        usar_backend(backend_.url());
        gravar_vinculo({{"instituicao", "Inst A"}});
    }
    void TearDown() override
    {
        // The setting would otherwise outlast this test and keep pointing at its folder.
        prov::_definir_pasta_base_para_testes({});
        AmbienteInstituicao::TearDown();
    }
    // A backup on the backend made with a known code; returns the K1 inside.
    std::string backup(const std::string& codigo)
    {
        const std::string k1 = cr::aleatorio(32);
        // The blob is built from the normalised code, so callers can pass it with its dashes. The
        // SHA-256 of the plain key is stored beside it.
        inst_->definir_blob("Inst A", cr::_montar_blob_v4(k1, cr::_normalizar_codigo(codigo)), cr::sha256_hex(k1));
        return k1;
    }
    void provisionamento(const nlohmann::json& j) { gravar_arquivo(base_ / "provisionamento.json", j.dump()); }
    // Counts over the whole log of the test so far, so the numbers expected after a second run
    // include the lines of the first.
    int contar(const std::string& trecho)
    {
        const std::string l = log();
        int n = 0;
        for (auto p = l.find(trecho); p != std::string::npos; p = l.find(trecho, p + 1)) ++n;
        return n;
    }

    BackendFalso backend_;
    std::shared_ptr<InstituicaoFalsa> inst_;
    fs::path base_;
};

const std::string CODIGO = "ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ23-4567";

}  // namespace

TEST_F(Provisionamento, SemArquivosNadaAcontece)
{
    prov::aplicar_silencioso();
    EXPECT_TRUE(backend_.pedidos().empty());
    EXPECT_EQ(log().find("[PROV]"), std::string::npos);
}

// A key beside the program is moved into the data folder when none is installed there, and the
// copy beside the program is removed.
TEST_F(Provisionamento, ChaveAoLadoDoProgramaERealocadaEApagada)
{
    const std::string k1 = cr::aleatorio(32);
    gravar_arquivo(base_ / "inst_key.bin", k1);
    prov::aplicar_silencioso();
    EXPECT_EQ(cr::carregar_k1(), k1);
    EXPECT_FALSE(fs::exists(base_ / "inst_key.bin"));
    EXPECT_EQ(contar("inst_key.bin realocado: PASTA_BASE \u2192 PASTA_LOCAL"), 1);
    // The installed key must grant nothing to group or others, whatever the permissions of the
    // source file were.
    const auto perms = fs::status(cr::_caminho_k1()).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    // Identical to the installed one: deleted without a line.
    gravar_arquivo(base_ / "inst_key.bin", k1);
    prov::aplicar_silencioso();
    EXPECT_FALSE(fs::exists(base_ / "inst_key.bin"));
    // Still 1 after the second run: removing an identical copy is not reported as a move.
    EXPECT_EQ(contar("realocado"), 1);
}

// An installed key is never overwritten by a file beside the program. The conflicting file stays,
// so the conflict is logged again at each start.
TEST_F(Provisionamento, ChaveDiferenteOuDeTamanhoErradoFica)
{
    const std::string instalada = cr::aleatorio(32);
    ASSERT_TRUE(cr::salvar_k1(instalada));
    gravar_arquivo(base_ / "inst_key.bin", cr::aleatorio(32));
    provisionamento({{"codigo_recuperacao_k1", CODIGO}});
    prov::aplicar_silencioso();
    prov::aplicar_silencioso();
    EXPECT_TRUE(fs::exists(base_ / "inst_key.bin"));
    EXPECT_EQ(cr::carregar_k1(), instalada);
    EXPECT_EQ(contar("DIFERENTE do j\u00e1 instalado"), 2);
    EXPECT_TRUE(fs::exists(base_ / "provisionamento.json.aplicado"));  // K1 reads "ok"

    // An empty file and the two lengths next to 32; none may replace the installed key, and each
    // run adds one log line, 3 in all.
    for (const std::size_t n : {0u, 31u, 33u}) {
        gravar_arquivo(base_ / "inst_key.bin", std::string(n, 'k'));
        prov::aplicar_silencioso();
        EXPECT_TRUE(fs::exists(base_ / "inst_key.bin"));
        EXPECT_EQ(cr::carregar_k1(), instalada);
    }
    EXPECT_EQ(contar("com tamanho != 32"), 3);
}

// With both folders the same, the file beside the program is the installed key itself. Handling it
// as an identical copy would delete the only one.
TEST_F(Provisionamento, PastaDeDadosIgualAInstalacaoNaoMexeNaChave)
{
    prov::_definir_pasta_base_para_testes(local_);
    const std::string k1 = cr::aleatorio(32);
    ASSERT_TRUE(cr::salvar_k1(k1));
    prov::aplicar_silencioso();
    EXPECT_EQ(cr::carregar_k1(), k1);
    EXPECT_EQ(log().find("[PROV]"), std::string::npos);
}

TEST_F(Provisionamento, CodigoRecuperaK1EOArquivoAposentadoNaoGuardaOCodigo)
{
    const std::string k1 = backup(CODIGO);
    // Blanks and a newline around the code must not spoil it, and the unrelated obs entry must
    // survive the retirement.
    provisionamento({{"codigo_recuperacao_k1", "  " + CODIGO + "\n"}, {"obs", "lab 3"}});
    // A retired file from an earlier run must not block the rename; its old content is replaced.
    gravar_arquivo(base_ / "provisionamento.json.aplicado", "antigo");
    prov::aplicar_silencioso();
    EXPECT_EQ(cr::carregar_k1(), k1);
    EXPECT_EQ(contar("K1 via c\u00f3digo de recupera\u00e7\u00e3o: ok"), 1);
    EXPECT_EQ(contar("provisionamento.json \u2192 provisionamento.json.aplicado"), 1);
    EXPECT_FALSE(fs::exists(base_ / "provisionamento.json"));
    const std::string aposentado = ler_arquivo(base_ / "provisionamento.json.aplicado");
    // Searches for the first group of the code, so even a part of it left in the retired file
    // would show.
    EXPECT_EQ(aposentado.find("ABCD"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(aposentado), (nlohmann::json{{"obs", "lab 3"}}));
}

TEST_F(Provisionamento, CodigoErradoOuAusenteMantemOArquivo)
{
    backup(CODIGO);
    // Has the shape of a real code but does not open the backup, so the file stays for a later
    // try.
    provisionamento({{"codigo_recuperacao_k1", "AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA-AAAA"}});
    prov::aplicar_silencioso();
    EXPECT_FALSE(cr::carregar_k1());
    EXPECT_TRUE(fs::exists(base_ / "provisionamento.json"));
    EXPECT_EQ(contar("K1 via c\u00f3digo de recupera\u00e7\u00e3o: falhou"), 1);

    // Blank text, null, false and 0 count as no code, just like a missing entry. None of them is
    // treated as a type error, unlike the number 12345 in a later test.
    for (const auto& sem_codigo :
         {nlohmann::json::object(), nlohmann::json{{"codigo_recuperacao_k1", "   "}},
          nlohmann::json{{"codigo_recuperacao_k1", nullptr}}, nlohmann::json{{"codigo_recuperacao_k1", false}},
          nlohmann::json{{"codigo_recuperacao_k1", 0}}}) {
        provisionamento(sem_codigo);
        prov::aplicar_silencioso();
        EXPECT_TRUE(fs::exists(base_ / "provisionamento.json")) << sem_codigo.dump();
    }
    // One line for each of the five variants; the wrong code above was logged as a failure
    // instead.
    EXPECT_EQ(contar("K1 pendente (precisa_codigo) e sem c\u00f3digo/bin\u00e1rio no provisionamento"), 5);
}

// An unreachable backend says nothing about the code, so the file must survive for another start.
TEST_F(Provisionamento, BackendForaDoArNaoAposentaOCodigoSemUso)
{
    provisionamento({{"codigo_recuperacao_k1", CODIGO}});
    // The empty path makes requests fail whatever their address.
    backend_.falhar("", Falha::erro_http, 503);
    prov::aplicar_silencioso();
    EXPECT_TRUE(fs::exists(base_ / "provisionamento.json"));
    // The next start, with the backend back, applies the code.
    backend_.restaurar();
    const std::string k1 = backup(CODIGO);
    prov::aplicar_silencioso();
    EXPECT_EQ(cr::carregar_k1(), k1);
    EXPECT_FALSE(fs::exists(base_ / "provisionamento.json"));
}

// Here the backend does answer, and it has no backup for the code to open. The file is retired
// although no K1 was installed, unlike when the backend is down.
TEST_F(Provisionamento, SemBackupNemChaveOArquivoEAposentado)
{
    provisionamento({{"codigo_recuperacao_k1", CODIGO}});
    prov::aplicar_silencioso();
    EXPECT_FALSE(fs::exists(base_ / "provisionamento.json"));
    EXPECT_FALSE(cr::carregar_k1());
}

TEST_F(Provisionamento, ArquivoIlegivelOuDeTipoErrado)
{
    gravar_arquivo(base_ / "provisionamento.json", "{nao json");
    prov::aplicar_silencioso();
    EXPECT_EQ(contar("provisionamento.json ileg\u00edvel \u2014 ignorado"), 1);
    // Valid JSON but not an object. This and the numeric code below both end in the caught
    // exception, hence the count of 2, while the broken JSON above has its own message.
    gravar_arquivo(base_ / "provisionamento.json", "[1, 2]");
    prov::aplicar_silencioso();
    provisionamento({{"codigo_recuperacao_k1", 12345}});
    prov::aplicar_silencioso();
    EXPECT_EQ(contar("exce\u00e7\u00e3o inesperada (ignorada): "), 2);
    // None of the three bad forms is retired.
    EXPECT_TRUE(fs::exists(base_ / "provisionamento.json"));
}

TEST_F(Provisionamento, SemGrupoNadaAteOVinculoChegar)
{
    const std::string k1 = backup(CODIGO);
    // Undoes the link written by SetUp, leaving a machine that has a code but no group to use it
    // for.
    vt_teste::MaquinaVinculada::sem_vinculo();
    provisionamento({{"codigo_recuperacao_k1", CODIGO}});
    prov::aplicar_silencioso();
    EXPECT_TRUE(fs::exists(base_ / "provisionamento.json"));
    EXPECT_TRUE(backend_.pedidos().empty());
    EXPECT_EQ(log().find("[PROV]"), std::string::npos);
    // The provisioning file was left untouched, so the link alone is enough for the next run to
    // recover K1.
    gravar_vinculo({{"instituicao", "Inst A"}});
    prov::aplicar_silencioso();
    EXPECT_EQ(cr::carregar_k1(), k1);
}
