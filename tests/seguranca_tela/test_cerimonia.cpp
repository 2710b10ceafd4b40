// The rules behind the security card, against the stand-in backend: only a
// confirmed absence offers a new key, a key already here is never lost to a
// code entry or a late commit, the pause after wrong secrets, the window's
// closing time, and the hand-over only to the machines someone confirmed.
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../instituicao/ambiente.h"
#include "base/i18n.h"
#include "instituicao/chave_k1.h"
#include "suporte/ambiente_temporario.h"
#include "suporte/backend_falso.h"
#include "telas/seguranca/cerimonia.h"

namespace fs = std::filesystem;
namespace cr = veltramond::cripto;
namespace sg = veltramond::telas::seguranca;

namespace {

class Cerimonia : public vt_teste::AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        estado_ = backend_.procedimentos_k1();
        usar_backend(backend_.url());
    }
    std::vector<fs::path> guardadas() const
    {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(local_))
            if (e.path().filename().string().rfind("inst_key.bin.anterior-", 0) == 0) r.push_back(e.path());
        return r;
    }
    vt_teste::BackendFalso backend_;
    std::shared_ptr<vt_teste::InstituicaoFalsa> estado_;
};

TEST_F(Cerimonia, SoUmaAusenciaConfirmadaOfereceCriarAChave)
{
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        const char* estado;
        bool prepara;
    };
    const std::string blob = cr::_montar_blob_v4(std::string(32, 'b'), cr::_normalizar_codigo("AAAA"));
    const Caso casos[] = {
        {"backend confirma que nao ha copia", [] {}, "precisa_criar", true},
        {"backend mudo", [this] { backend_.falhar("", vt_teste::Falha::erro_http, 503); }, "sem_resposta", false},
        {"backend responde lixo", [this] { backend_.falhar("", vt_teste::Falha::lixo); }, "sem_resposta", false},
        {"a instituicao ja tem copia", [this, blob] { estado_->definir_blob("inst", blob, "h"); }, "precisa_codigo",
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        backend_.restaurar();
        {
            std::lock_guard t(estado_->mutex);
            estado_->blobs.clear();
        }
        c.preparar();
        EXPECT_EQ(veltramond::instituicao::cripto::estado_k1_confirmado("inst"), c.estado);
        EXPECT_EQ(veltramond::instituicao::cripto::preparar_k1("inst").has_value(), c.prepara);
    }
    backend_.restaurar();
    // Without any backend configured there is nothing to split from.
    usar_backend("");
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1_confirmado("inst"), "precisa_criar");
    // A key on this machine is "ok" whatever the backend says.
    ASSERT_TRUE(cr::salvar_k1(std::string(32, 'k')));
    usar_backend(backend_.url());
    backend_.falhar("", vt_teste::Falha::erro_http, 503);
    EXPECT_EQ(veltramond::instituicao::cripto::estado_k1_confirmado("inst"), "ok");
}

TEST_F(Cerimonia, CodigoDigitadoGuardaAChaveDiferenteQueEstavaAqui)
{
    const std::string k_inst(32, 'I');
    const std::string rc = cr::gerar_codigo_recuperacao();
    estado_->definir_blob("inst", cr::_montar_blob_v4(k_inst, cr::_normalizar_codigo(rc)), cr::sha256_hex(k_inst));

    // The same key already here: rewritten, nothing set aside.
    ASSERT_TRUE(cr::salvar_k1(k_inst));
    fs::path anterior;
    ASSERT_TRUE(sg::aplicar_codigo("inst", rc, &anterior));
    EXPECT_TRUE(anterior.empty());
    EXPECT_TRUE(guardadas().empty());

    // A different key here: kept aside, owner-only, and named to the caller.
    const std::string k_local(32, 'L');
    ASSERT_TRUE(cr::salvar_k1(k_local));
    ASSERT_TRUE(sg::aplicar_codigo("inst", rc, &anterior));
    EXPECT_EQ(cr::carregar_k1(), k_inst);
    ASSERT_EQ(guardadas().size(), 1u);
    EXPECT_EQ(guardadas()[0], anterior);
    EXPECT_EQ(vt_teste::ler_arquivo(anterior), k_local);
    struct stat st {};
    ASSERT_EQ(::stat(anterior.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A wrong code touches nothing.
    ASSERT_TRUE(cr::salvar_k1(k_local));
    EXPECT_FALSE(sg::aplicar_codigo("inst", "AAAA-BBBB", &anterior));
    EXPECT_EQ(cr::carregar_k1(), k_local);
    EXPECT_EQ(guardadas().size(), 1u);
}

// The key that was here must be kept before it is replaced: when keeping it
// fails, the entry fails and inst_key.bin still holds that key.
TEST_F(Cerimonia, CodigoSemComoGuardarAChaveAntigaNaoTrocaAChave)
{
    const std::string k_inst(32, 'I');
    const std::string rc = cr::gerar_codigo_recuperacao();
    estado_->definir_blob("inst", cr::_montar_blob_v4(k_inst, cr::_normalizar_codigo(rc)), cr::sha256_hex(k_inst));
    const std::string k_local(32, 'L');
    ASSERT_TRUE(cr::salvar_k1(k_local));

    struct Desfazer {
        ~Desfazer() { cr::_falhar_escrita_de_chave_para_testes(nullptr); }
    } desfazer;
    cr::_falhar_escrita_de_chave_para_testes(
        [](const fs::path& p) { return p.filename().string().rfind("inst_key.bin.anterior-", 0) == 0; });
    fs::path anterior;
    EXPECT_FALSE(sg::aplicar_codigo("inst", rc, &anterior));
    EXPECT_TRUE(anterior.empty());
    EXPECT_EQ(vt_teste::ler_arquivo(cr::_caminho_k1()), k_local);
    EXPECT_TRUE(guardadas().empty());

    // Once the old key can be kept, the same code goes through.
    cr::_falhar_escrita_de_chave_para_testes(nullptr);
    ASSERT_TRUE(sg::aplicar_codigo("inst", rc, &anterior));
    EXPECT_EQ(cr::carregar_k1(), k_inst);
    ASSERT_EQ(guardadas().size(), 1u);
    EXPECT_EQ(vt_teste::ler_arquivo(guardadas()[0]), k_local);
}

TEST_F(Cerimonia, CommitNaoEscreveSobreUmaChaveQueChegouDepois)
{
    auto rot = veltramond::instituicao::cripto::preparar_k1("inst");
    ASSERT_TRUE(rot && rot->k1_nova);
    // Meanwhile the institution's key reached this machine another way.
    const std::string chegou(32, 'C');
    ASSERT_TRUE(cr::salvar_k1(chegou));
    EXPECT_EQ(sg::comitar(*rot), "erro_local");
    EXPECT_EQ(cr::carregar_k1(), chegou);
    EXPECT_FALSE(estado_->blob("inst"));

    // The rotation's own key from an earlier try is no obstacle: a retry
    // after a network error goes through.
    auto rot2 = veltramond::instituicao::cripto::preparar_k1("inst");
    ASSERT_TRUE(rot2);
    EXPECT_FALSE(rot2->k1_nova);
    backend_.falhar("/rest/v1/rpc/upsert_blob_k1", vt_teste::Falha::erro_http, 503);
    EXPECT_EQ(sg::comitar(*rot2), "erro_rede");
    backend_.restaurar();
    EXPECT_EQ(sg::comitar(*rot2), "ok");
    ASSERT_TRUE(estado_->blob("inst"));
    EXPECT_EQ(cr::_abrir_blob_v4(*estado_->blob("inst"), cr::_normalizar_codigo(rot2->rc)), chegou);
}

TEST_F(Cerimonia, PausaDepoisDeErrosSeguidos)
{
    long long agora = 1'000'000;
    sg::Tentativas::_definir_relogio_para_testes([&agora] { return agora; });
    sg::Tentativas t;
    for (int i = 0; i < sg::Tentativas::LIVRES - 1; ++i) {
        t.falhou();
        EXPECT_EQ(t.espera_ms(), 0);
    }
    t.falhou();
    EXPECT_EQ(t.espera_ms(), 5000);
    agora += 4000;
    EXPECT_EQ(t.espera_ms(), 1000);
    agora += 1000;
    EXPECT_EQ(t.espera_ms(), 0);
    t.falhou();
    EXPECT_EQ(t.espera_ms(), 10000);
    for (int i = 0; i < 20; ++i) t.falhou();
    EXPECT_EQ(t.espera_ms(), sg::Tentativas::TETO_MS);
    t.acertou();
    EXPECT_EQ(t.espera_ms(), 0);
    sg::Tentativas::_definir_relogio_para_testes(nullptr);
}

// The dialogs only ask: a try is refused while another of the same secret
// runs or while the pause lasts, and a finished try counts either way.
TEST_F(Cerimonia, UmaTentativaDeCadaVezContadaAoTerminar)
{
    long long agora = 1'000'000;
    sg::Tentativas::_definir_relogio_para_testes([&agora] { return agora; });
    sg::Tentativas t;
    for (int i = 0; i < sg::Tentativas::LIVRES; ++i) {
        const auto vez = t.comecar();
        ASSERT_TRUE(vez.tomada) << i;
        const auto outra = t.comecar();
        EXPECT_FALSE(outra.tomada) << "a second try while one runs, " << i;
        EXPECT_EQ(outra.espera_ms, 0);
        t.terminar(false);
    }
    EXPECT_EQ(t.falhas(), sg::Tentativas::LIVRES);
    auto vez = t.comecar();
    EXPECT_FALSE(vez.tomada);
    EXPECT_EQ(vez.espera_ms, sg::Tentativas::BASE_MS);
    agora += sg::Tentativas::BASE_MS - 1;
    EXPECT_EQ(t.comecar().espera_ms, 1);
    agora += 1;
    ASSERT_TRUE(t.comecar().tomada) << "the pause is over";
    t.terminar(true);
    EXPECT_EQ(t.falhas(), 0);
    EXPECT_TRUE(t.comecar().tomada) << "a right answer frees the next try at once";
    t.terminar(false);

    // Each secret counts its own tries.
    sg::tentativas_senha().acertou();
    sg::tentativas_codigo().acertou();
    ASSERT_TRUE(sg::tentativas_senha().comecar().tomada);
    EXPECT_TRUE(sg::tentativas_codigo().comecar().tomada);
    sg::tentativas_senha().terminar(false);
    sg::tentativas_codigo().terminar(true);
    EXPECT_EQ(sg::tentativas_senha().falhas(), 1);
    EXPECT_EQ(sg::tentativas_codigo().falhas(), 0);
    sg::tentativas_senha().acertou();
    sg::Tentativas::_definir_relogio_para_testes(nullptr);
}

TEST(SegundosDeEspera, ArredondaParaCima)
{
    const std::pair<long long, long long> casos[] = {{0, 0},    {1, 1},    {999, 1},     {1000, 1},
                                                     {1001, 2}, {5000, 5}, {299999, 300}};
    for (const auto& [ms, s] : casos) EXPECT_EQ(sg::segundos_de_espera(ms), s) << ms;
}

// The closing time in local time, its words in the loaded language.
TEST(HoraJanela, HoraLocalDoFechamento)
{
    namespace i18n = veltramond::base::i18n;
    const vt_teste::FusoTemporario fuso("<-03>3");
    const std::string idioma = i18n::idioma_atual();
    const std::pair<const char*, const char*> idiomas[] = {{"pt", "01/03 \u00e0s 11:30"},
                                                           {"en", "01/03 at 11:30"},
                                                           {"es", "01/03 a las 11:30"}};
    for (const auto& [lang, esperado] : idiomas) {
        i18n::carregar(lang);
        EXPECT_EQ(sg::_hora_local_janela("2025-03-01T14:30:00Z"), esperado);
        EXPECT_EQ(sg::_hora_local_janela("2025-03-01T14:30:00+00:00"), esperado);
        EXPECT_EQ(sg::_hora_local_janela("2025-03-01T14:30:00"), esperado);
        EXPECT_EQ(sg::_hora_local_janela("2025-13-01T10:00:00"), "2025-13-01 10:00");
        EXPECT_EQ(sg::_hora_local_janela(std::nullopt), "");
    }
    i18n::carregar(idioma);
}

TEST_F(Cerimonia, ChaveSoParaAsMaquinasConfirmadas)
{
    const std::string k1(32, 'K');
    ASSERT_TRUE(cr::salvar_k1(k1));
    estado_->definir_blob("inst", "blob", cr::sha256_hex(k1));
    estado_->definir_janela("inst", true);
    // Two requests: the lab's new machine, and one nobody expects.
    const std::string pub_b = cr::base64(std::string(32, 'B'));
    const std::string pub_c = cr::base64(std::string(32, 'C'));
    for (const auto& [mid, host, pub] : {std::tuple{"m-b", "LAB-07", pub_b}, std::tuple{"m-c", "intruso", pub_c}}) {
        nlohmann::ordered_json corpo{{"p_grupo", "inst"},
                                     {"p_fingerprint", std::string("fp-") + mid},
                                     {"p_machine_id", mid},
                                     {"p_hostname", host},
                                     {"p_pub", pub}};
        ASSERT_TRUE(veltramond::instituicao::cripto::_rpc("solicitar_k1", corpo));
    }
    const auto lista = sg::listar_pendentes("inst");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->size(), 2u);
    EXPECT_EQ((*lista)[0].hostname, "LAB-07");
    EXPECT_EQ((*lista)[0].fingerprint, "fp-m-b");
    EXPECT_EQ((*lista)[0].impressao, sg::impressao_chave(pub_b));
    EXPECT_EQ((*lista)[0].impressao.size(), 19u);
    EXPECT_NE((*lista)[0].impressao, (*lista)[1].impressao);

    const std::vector<std::string> so_b{pub_b};
    EXPECT_EQ(veltramond::instituicao::cripto::atender_matriculas("inst", true, &so_b), 1);
    const auto sol = estado_->copia_solicitacoes();
    for (const auto& s : sol) EXPECT_EQ(s.selado.has_value(), s.machine_id == "m-b") << s.machine_id;
    // Nothing confirmed, nothing sent.
    const std::vector<std::string> nenhuma;
    EXPECT_EQ(veltramond::instituicao::cripto::atender_matriculas("inst", true, &nenhuma), 0);
    EXPECT_FALSE(estado_->copia_solicitacoes()[1].selado);
}

}  // namespace
