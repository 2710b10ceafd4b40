// K1 state, creation, code change and recovery against the stand-in backend.
#include <regex>

#include "instituicao/ambiente.h"
#include "suporte/backend_falso.h"
#include "cripto/cripto.h"
#include "instituicao/backend.h"
#include "instituicao/chave_k1.h"

namespace cr = veltramond::cripto;
using namespace vt_teste;

namespace {

class K1 : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        inst_ = backend_.procedimentos_k1();
        backend_.tabela("maquinas_ativas", {"fingerprint", "machine_id"});
        usar_backend(backend_.url());
    }
    BackendFalso backend_;
    std::shared_ptr<InstituicaoFalsa> inst_;
};

}  // namespace

TEST_F(K1, EstadoSegueChaveLocalEBackup)
{
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1("Inst A"), "precisa_criar");
    inst_->definir_blob("Inst A", "v4:scrypt:qualquer", "h");
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1("Inst A"), "precisa_codigo");
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1(""), "precisa_criar");
    backend_.limpar_pedidos();
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    backend_.falhar("", Falha::sem_resposta);
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1("Inst A"), "ok");
    EXPECT_TRUE(backend_.pedidos().empty());
}

TEST_F(K1, BackendForaDoArOuSemBlobLeemPrecisaCriar)
{
    for (const auto falha : {Falha::erro_http, Falha::lixo, Falha::sem_resposta}) {
        backend_.restaurar();
        backend_.falhar("/rest/v1/rpc/obter_blob_k1", falha, 500);
        EXPECT_EQ(veltramond::instituicao::cripto::estado_k1("Inst A"), "precisa_criar");
    }
    usar_backend("");
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1("Inst A"), "precisa_criar");
}

TEST_F(K1, CriacaoBackupETrocaDeCodigoIdaEVolta)
{
    gravar_vinculo({{"instituicao", "Inst A"}, {"plano_id", 77}});
    const auto rot = veltramond::instituicao::cripto::preparar_k1("Inst A");
    ASSERT_TRUE(rot);
    EXPECT_TRUE(rot->k1_nova);
    EXPECT_FALSE(rot->ja_havia_blob.has_value());
    EXPECT_FALSE(cr::carregar_k1());  // nothing written before the commit
    EXPECT_FALSE(inst_->blob("Inst A"));
    EXPECT_EQ(veltramond::instituicao::cripto::comitar_k1(*rot), "ok");
    const auto k1 = cr::carregar_k1();
    ASSERT_TRUE(k1);
    ASSERT_TRUE(inst_->blob("Inst A"));
    EXPECT_EQ(cr::_abrir_blob_v4(*inst_->blob("Inst A"), cr::_normalizar_codigo(rot->rc)), k1);

    // Neither K1, its hash text nor the recovery code ever go over the wire.
    EXPECT_FALSE(backend_.algum_pedido_contem(*k1));
    EXPECT_FALSE(backend_.algum_pedido_contem(cr::base64(*k1)));
    EXPECT_FALSE(backend_.algum_pedido_contem(rot->rc));
    EXPECT_FALSE(backend_.algum_pedido_contem(cr::_normalizar_codigo(rot->rc)));

    const auto notif = backend_.pedidos_em("/functions/v1/notificar-codigo-k1");
    ASSERT_EQ(notif.size(), 1u);
    EXPECT_EQ(notif[0].json(), (nlohmann::ordered_json{
                                   {"plano_id", 77}, {"hostname", cr::nome_do_host()}, {"houve_anterior", nullptr}}));
    EXPECT_FALSE(notif[0].tem_cabecalho("apikey"));
    EXPECT_EQ(notif[0].cabecalho("Authorization"), "Bearer chave-publica-teste");

    // Code change: the same K1, a new code; the old code stops opening the backup.
    const auto troca = veltramond::instituicao::cripto::preparar_k1("Inst A");
    ASSERT_TRUE(troca);
    EXPECT_FALSE(troca->k1_nova);
    EXPECT_EQ(troca->ja_havia_blob, true);
    EXPECT_EQ(veltramond::instituicao::cripto::comitar_k1(*troca), "ok");
    EXPECT_EQ(cr::carregar_k1(), k1);
    EXPECT_FALSE(cr::_abrir_blob_v4(*inst_->blob("Inst A"), cr::_normalizar_codigo(rot->rc)));
    EXPECT_EQ(cr::_abrir_blob_v4(*inst_->blob("Inst A"), cr::_normalizar_codigo(troca->rc)), k1);
    const auto avisos = backend_.pedidos_em("/functions/v1/notificar-codigo-k1");
    ASSERT_FALSE(avisos.empty());
    EXPECT_EQ(avisos.back().json()["houve_anterior"], true);

    // A new machine of the institution restores K1 with the code.
    usar_maquina(nova_pasta("nova"));
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1("Inst A"), "precisa_codigo");
    EXPECT_FALSE(veltramond::instituicao::cripto::aplicar_codigo("Inst A", rot->rc));
    EXPECT_FALSE(cr::carregar_k1());
    EXPECT_TRUE(veltramond::instituicao::cripto::aplicar_codigo("Inst A", troca->rc));
    EXPECT_EQ(cr::carregar_k1(), k1);
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1("Inst A"), "ok");
    // Possession is reported at once.
    const auto linhas = backend_.linhas("maquinas_ativas");
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.back()["k1_ok"], true);
}

TEST_F(K1, ComitarComBackendForaGravaODiscoERepeteDepois)
{
    const auto rot = veltramond::instituicao::cripto::preparar_k1("Inst A");
    ASSERT_TRUE(rot);
    backend_.falhar("/rest/v1/rpc/upsert_blob_k1", Falha::erro_http, 503);
    EXPECT_EQ(veltramond::instituicao::cripto::comitar_k1(*rot), "erro_rede");
    EXPECT_TRUE(cr::carregar_k1());
    EXPECT_FALSE(inst_->blob("Inst A"));
    EXPECT_EQ(backend_.contar("/functions/v1/notificar-codigo-k1"), 0u);
    backend_.restaurar();
    EXPECT_EQ(veltramond::instituicao::cripto::comitar_k1(*rot), "ok");
    EXPECT_TRUE(inst_->blob("Inst A"));
}

TEST_F(K1, ComitarComDiscoSemEscritaNaoTocaOBackend)
{
    const auto rot = veltramond::instituicao::cripto::preparar_k1("Inst A");
    ASSERT_TRUE(rot);
    // A folder where the temporary file must go makes the write fail.
    std::filesystem::create_directories(local_ / ("inst_key.bin.tmp" + std::to_string(::getpid())));
    backend_.limpar_pedidos();
    EXPECT_EQ(veltramond::instituicao::cripto::comitar_k1(*rot), "erro_local");
    EXPECT_FALSE(cr::carregar_k1());
    EXPECT_TRUE(backend_.pedidos().empty());
    EXPECT_EQ(veltramond::instituicao::cripto::criar_k1("Inst A"), std::nullopt);
}

TEST_F(K1, NaoCriaUmaSegundaK1QuandoHaBackupOuOBackendNaoResponde)
{
    inst_->definir_blob("Inst A", "v4:scrypt:algum", "h");
    EXPECT_FALSE(veltramond::instituicao::cripto::preparar_k1("Inst A"));
    inst_->blobs.clear();
    backend_.falhar("/rest/v1/rpc/obter_blob_k1", Falha::erro_http, 502);
    EXPECT_FALSE(veltramond::instituicao::cripto::preparar_k1("Inst A"));
    EXPECT_FALSE(veltramond::instituicao::cripto::criar_k1("Inst A"));
    EXPECT_FALSE(cr::carregar_k1());
    // With K1 here a code change is still prepared offline (K1 itself never changes).
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    const auto rot = veltramond::instituicao::cripto::preparar_k1("Inst A");
    ASSERT_TRUE(rot);
    EXPECT_FALSE(rot->ja_havia_blob.has_value());
}

TEST_F(K1, CriarK1DevolveOCodigoESemGrupoOuBibliotecaNada)
{
    const auto rc = veltramond::instituicao::cripto::criar_k1("Inst A");
    ASSERT_TRUE(rc);
    EXPECT_TRUE(std::regex_match(*rc, std::regex("^([A-Z2-7]{4}-){7}[A-Z2-7]{4}$")));
    // The machine that made the key reports holding it at once, so the
    // institution's summary does not list it as missing the key.
    const auto linhas = backend_.linhas("maquinas_ativas");
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0]["fingerprint"], "Inst A");
    EXPECT_EQ(linhas[0]["k1_ok"], true);
    EXPECT_FALSE(veltramond::instituicao::cripto::preparar_k1(""));
    EXPECT_FALSE(veltramond::instituicao::cripto::aplicar_codigo("", *rc));
    cr::_definir_cripto_ok_para_testes(false);
    EXPECT_FALSE(veltramond::instituicao::cripto::preparar_k1("Inst A"));
    EXPECT_FALSE(veltramond::instituicao::cripto::aplicar_codigo("Inst A", *rc));
}

TEST_F(K1, ConferirAceitaAsFormasDoMesmoCodigo)
{
    ASSERT_TRUE(cr::salvar_k1(cr::aleatorio(32)));
    const auto rot = veltramond::instituicao::cripto::preparar_k1("Inst 'A'");
    ASSERT_TRUE(rot);
    std::string minusculo = rot->rc;
    for (auto& c : minusculo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string com_espacos = rot->rc;
    std::replace(com_espacos.begin(), com_espacos.end(), '-', ' ');
    std::string junto = rot->rc;
    junto.erase(std::remove(junto.begin(), junto.end(), '-'), junto.end());
    std::string trocado = rot->rc;
    trocado[0] = trocado[0] == 'A' ? 'B' : 'A';
    std::string acentuado = rot->rc;
    acentuado.replace(0, 1, "\xC3\x81");  // Á
    for (const auto& bom : {rot->rc, minusculo, com_espacos, junto}) EXPECT_TRUE(rot->conferir(bom)) << bom;
    for (const auto& ruim : {std::string(), trocado, acentuado}) EXPECT_FALSE(rot->conferir(ruim)) << ruim;

    const std::string texto = rot->texto();
    EXPECT_EQ(texto, "<RotacaoK1 grupo='Inst \\'A\\'' k1_nova=False>");
    EXPECT_EQ(texto.find(rot->rc), std::string::npos);
}

TEST_F(K1, SemPlanoNaoHaNotificacao)
{
    gravar_vinculo({{"instituicao", "Inst A"}, {"plano_id", ""}});
    const auto rot = veltramond::instituicao::cripto::preparar_k1("Inst A");
    ASSERT_TRUE(rot);
    EXPECT_EQ(veltramond::instituicao::cripto::comitar_k1(*rot), "ok");
    EXPECT_EQ(backend_.contar("/functions/v1/notificar-codigo-k1"), 0u);
}

TEST_F(K1, RespostasDoBackupQueNaoSaoExatamenteTrueFalham)
{
    for (const auto& resposta : {nlohmann::ordered_json(1), nlohmann::ordered_json("true"),
                                 nlohmann::ordered_json{{"ok", true}}, nlohmann::ordered_json(false)}) {
        backend_.rpc("upsert_blob_k1", [resposta](const nlohmann::ordered_json&) { return resposta; });
        EXPECT_FALSE(veltramond::instituicao::backend::_upsert_blob_supabase("g", "b", "h")) << resposta.dump();
    }
    for (const auto& resposta : {nlohmann::ordered_json(), nlohmann::ordered_json("")}) {
        backend_.rpc("obter_blob_k1", [resposta](const nlohmann::ordered_json&) { return resposta; });
        EXPECT_FALSE(veltramond::instituicao::backend::_buscar_blob_supabase("g")) << resposta.dump();
    }
    usar_backend("");
    backend_.limpar_pedidos();
    EXPECT_FALSE(veltramond::instituicao::backend::_buscar_blob_supabase("g"));
    EXPECT_FALSE(veltramond::instituicao::backend::_upsert_blob_supabase("g", "b", "h"));
    EXPECT_TRUE(backend_.pedidos().empty());
}
