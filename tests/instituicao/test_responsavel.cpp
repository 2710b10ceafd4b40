// The Responsible Professor's password record: hash texts, the online and
// offline rules of the check, and the 30-day cache.
#include "instituicao/ambiente.h"
#include "instituicao/responsavel_cache.h"
#include "suporte/backend_falso.h"
#include "suporte/respostas_json.h"

namespace rp = veltramond::instituicao::responsavel_cache;
namespace sc = veltramond::rede::supabase_config;
using namespace vt_teste;

namespace {

class Responsavel : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        inst_ = backend_.procedimentos_k1();
        usar_backend(backend_.url());
        sc::_definir_senha_padrao_para_testes("padrao-fabrica");
        rp::_definir_hoje_para_testes([this] { return hoje_; });
        gravar_vinculo({{"plano_id", "plano-1"}});
    }
    void TearDown() override
    {
        sc::_definir_senha_padrao_para_testes("");
        rp::_definir_hoje_para_testes(nullptr);
        AmbienteInstituicao::TearDown();
    }
    void responsavel(const nlohmann::ordered_json& resposta)
    {
        std::lock_guard trava(inst_->mutex);
        inst_->responsaveis["plano-1"] = resposta;
    }
    nlohmann::json cache() const { return nlohmann::json::parse(ler_arquivo(rp::caminho_cache())); }

    BackendFalso backend_;
    std::shared_ptr<InstituicaoFalsa> inst_;
    QDate hoje_{2026, 12, 17};
};

}  // namespace

TEST(ResponsavelHash, VetoresEFormas)
{
    for (const auto& c : vetores()["pbkdf2"])
        EXPECT_TRUE(rp::pbkdf2_verify(c["senha"].get<std::string>(), c["hash"].get<std::string>()));
    const auto& legado = vetores()["legado_sha256"];
    EXPECT_TRUE(rp::pbkdf2_verify(legado["senha"].get<std::string>(), legado["hash"].get<std::string>()));
    std::string alto = legado["hash"];
    for (auto& ch : alto) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_FALSE(rp::pbkdf2_verify(legado["senha"].get<std::string>(), alto));

    const std::string a = rp::pbkdf2_hash("segredo");
    const std::string b = rp::pbkdf2_hash("segredo");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 118u);
    EXPECT_EQ(a.rfind("pbkdf2:sha256:200000:", 0), 0u);
    EXPECT_TRUE(rp::pbkdf2_verify("segredo", a));
    EXPECT_FALSE(rp::pbkdf2_verify("Segredo", a));
    for (const char* ruim : {"", "pbkdf2:sha256:1000:abcd", "pbkdf2:sha256:mil:ab:cd", "pbkdf2:sha256:0:ab:cd",
                             "pbkdf2:sha256:1000:ab:\xC3\xA9"})
        EXPECT_FALSE(rp::pbkdf2_verify("x", ruim)) << ruim;
}

// The count is a number, whatever its spelling, and a sane one.
TEST(ResponsavelHash, ContagemComZerosAEsquerdaELimiteDeCusto)
{
    const auto& c = vetores()["pbkdf2"][1];  // count 1000
    const std::string senha = c["senha"];
    const std::string hash = c["hash"];
    const std::string prefixo = "pbkdf2:sha256:1000:";
    ASSERT_EQ(hash.rfind(prefixo, 0), 0u);
    const std::string resto = hash.substr(prefixo.size());
    for (const char* contagem : {"01000", "000000001000", "0000000000000000000001000"})
        EXPECT_TRUE(rp::pbkdf2_verify(senha, std::string("pbkdf2:sha256:") + contagem + ":" + resto)) << contagem;
    for (const char* contagem : {"-1000", "+1000", " 1000", "1e3", "000", "99999999999999999999999999"})
        EXPECT_FALSE(rp::pbkdf2_verify(senha, std::string("pbkdf2:sha256:") + contagem + ":" + resto)) << contagem;

    // Right digest, but a count past the bound: refused without the work.
    const auto& alta = vetores()["pbkdf2_contagem_alta"];
    EXPECT_GT(std::stol(alta["hash"].get<std::string>().substr(14)), rp::_PBKDF2_ITERS_MAX);
    EXPECT_FALSE(rp::pbkdf2_verify(alta["senha"].get<std::string>(), alta["hash"].get<std::string>()));
}

TEST_F(Responsavel, SemPlanoAceitaSoOPadraoESemPedido)
{
    vt_teste::MaquinaVinculada::sem_vinculo();
    EXPECT_TRUE(rp::verificar_senha_responsavel("padrao-fabrica"));
    EXPECT_FALSE(rp::verificar_senha_responsavel("outra"));
    sc::_definir_senha_padrao_para_testes("");
    EXPECT_FALSE(rp::verificar_senha_responsavel(""));  // an unset default matches nothing
    EXPECT_TRUE(backend_.pedidos().empty());
    EXPECT_FALSE(std::filesystem::exists(rp::caminho_cache()));
}

TEST_F(Responsavel, OnlineComRegistroGravaCacheEAceitaSoASenhaDele)
{
    const std::string hash = rp::pbkdf2_hash("senha-do-rp");
    responsavel(
        nlohmann::ordered_json::array({{{"nome", "Profa. Ana"}, {"email", "ana@inst.br"}, {"senha_hash", hash}}}));
    EXPECT_FALSE(rp::verificar_senha_responsavel("errada"));
    EXPECT_EQ(cache()["senha_hash"], hash);  // written even for a wrong password
    EXPECT_EQ(cache()["confirmado_ausente"], false);
    EXPECT_EQ(cache()["cache_data"], "2026-12-17");
    EXPECT_FALSE(rp::verificar_senha_responsavel("padrao-fabrica"));
    EXPECT_TRUE(rp::verificar_senha_responsavel("senha-do-rp"));
    const auto pedidos = backend_.pedidos_em("/rest/v1/rpc/get_responsavel");
    ASSERT_FALSE(pedidos.empty());
    const auto req = pedidos.back();
    EXPECT_EQ(req.json(), (nlohmann::ordered_json{{"p_plano_id", "plano-1"}}));
    EXPECT_FALSE(backend_.algum_pedido_contem("senha-do-rp"));
    // Nothing of the password reaches the log.
    EXPECT_EQ(log().find("senha-do-rp"), std::string::npos);
    EXPECT_EQ(log().find(hash), std::string::npos);
}

TEST_F(Responsavel, OnlineSemRegistroGravaAusenciaEAceitaOPadrao)
{
    for (const auto& vazio : {nlohmann::ordered_json::array(), nlohmann::ordered_json(),
                              nlohmann::ordered_json::array({{{"nome", "X"}, {"senha_hash", nullptr}}})}) {
        responsavel(vazio);
        EXPECT_TRUE(rp::verificar_senha_responsavel("padrao-fabrica")) << vazio.dump();
        EXPECT_EQ(cache()["confirmado_ausente"], true);
        EXPECT_TRUE(cache()["senha_hash"].is_null());
    }
}

TEST_F(Responsavel, OfflineDecidePeloCache)
{
    const std::string hash = rp::pbkdf2_hash("senha-do-rp");
    backend_.falhar("", Falha::erro_http, 503);
    // No entry: everything refused, the default included.
    EXPECT_FALSE(rp::verificar_senha_responsavel("padrao-fabrica"));
    // Entry with a hash: only that password.
    rp::salvar_cache("plano-1", "Ana", "ana@inst.br", hash);
    EXPECT_TRUE(rp::verificar_senha_responsavel("senha-do-rp"));
    EXPECT_FALSE(rp::verificar_senha_responsavel("padrao-fabrica"));
    // Confirmed absence: the default.
    rp::salvar_cache("plano-1", "", "", std::nullopt, true);
    EXPECT_TRUE(rp::verificar_senha_responsavel("padrao-fabrica"));
    // Another plan's entry counts as none.
    rp::salvar_cache("plano-2", "", "", std::nullopt, true);
    EXPECT_FALSE(rp::verificar_senha_responsavel("padrao-fabrica"));
    // A failed request leaves the file as it was.
    const std::string antes = ler_arquivo(rp::caminho_cache());
    rp::sincronizar();
    EXPECT_EQ(ler_arquivo(rp::caminho_cache()), antes);
}

TEST_F(Responsavel, ValidadeDeTrintaDias)
{
    rp::salvar_cache("plano-1", "Ana", "a@b", "h");
    struct Caso {
        int dias;
        bool valido;
    };
    for (const auto& c : {Caso{30, true}, Caso{31, false}, Caso{-3, true}}) {
        hoje_ = QDate(2026, 12, 17).addDays(c.dias);
        EXPECT_EQ(rp::ler_cache("plano-1").has_value(), c.valido) << c.dias;
    }
    EXPECT_TRUE(std::filesystem::exists(rp::caminho_cache()));  // expired is ignored, not deleted
    hoje_ = QDate(2026, 12, 17);
    EXPECT_FALSE(rp::ler_cache("outro-plano"));
    EXPECT_TRUE(rp::ler_cache());
    rp::limpar_cache();
    EXPECT_FALSE(rp::ler_cache());
}

TEST_F(Responsavel, InfoESincronizar)
{
    EXPECT_FALSE(rp::info_responsavel(true));
    EXPECT_TRUE(backend_.pedidos().empty());
    responsavel(nlohmann::ordered_json::array({{{"nome", "Ana"}, {"email", "a@b"}}}));  // a row without a hash
    EXPECT_EQ(rp::info_responsavel(), (nlohmann::ordered_json{{"nome", "Ana"}, {"email", "a@b"}}));
    EXPECT_FALSE(std::filesystem::exists(rp::caminho_cache()));
    EXPECT_FALSE(rp::sincronizar());
    EXPECT_EQ(cache()["confirmado_ausente"], true);
    EXPECT_FALSE(rp::info_responsavel(true));

    const std::string hash = rp::pbkdf2_hash("x");
    responsavel(nlohmann::ordered_json::array({{{"nome", "Bia"}, {"email", "b@c"}, {"senha_hash", hash}}}));
    const auto r = rp::sincronizar();
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["nome"], "Bia");
    EXPECT_EQ(rp::info_responsavel(true), (nlohmann::ordered_json{{"nome", "Bia"}, {"email", "b@c"}}));
    backend_.falhar("", Falha::sem_resposta);
    EXPECT_EQ(rp::sincronizar().value()["senha_hash"], hash);  // the valid cache entry, offline
}

TEST_F(Responsavel, RespostasInutilizaveisNaoSaoAusencia)
{
    for (const auto falha : {Falha::lixo, Falha::erro_http}) {
        backend_.restaurar();
        backend_.falhar("", falha, 500);
        EXPECT_FALSE(rp::buscar_supabase("plano-1"));
    }
    backend_.restaurar();
    responsavel(nlohmann::ordered_json{{"nome", "objeto em vez de lista"}});
    EXPECT_FALSE(rp::buscar_supabase("plano-1"));
    responsavel(nlohmann::ordered_json::object());
    EXPECT_EQ(rp::buscar_supabase("plano-1"), nlohmann::ordered_json::object());
    EXPECT_FALSE(rp::buscar_supabase(""));
}

// Only an empty list, null or an empty object confirm that the institution
// has no Responsible Professor (which opens the factory default): a false, a
// zero, an empty or any other text, a non-empty object confirm nothing. With
// no valid cache entry the default is then refused and no absence is cached
// (a list whose row is not a record is refused the same way).
TEST_F(Responsavel, SoUmaRespostaVaziaConfirmaAAusencia)
{
    using J = nlohmann::ordered_json;
    for (const J& r : respostas_de_todo_tipo()) {
        SCOPED_TRACE(r.dump());
        rp::limpar_cache();
        responsavel(r);
        const bool ausencia = (r.is_array() || r.is_object() || r.is_null()) && r.empty();
        EXPECT_EQ(rp::verificar_senha_responsavel("padrao-fabrica"), ausencia);
        EXPECT_EQ(std::filesystem::exists(rp::caminho_cache()), ausencia);
        EXPECT_EQ(rp::buscar_supabase("plano-1") == std::optional<J>(J::object()), ausencia);
    }
}

TEST_F(Responsavel, LinhaQueNaoEObjetoERecusaENaoDeixaOCacheDecidir)
{
    rp::salvar_cache("plano-1", "", "", std::nullopt, true);  // a cached absence would accept the default
    responsavel(nlohmann::ordered_json::array({"nao e objeto"}));
    EXPECT_FALSE(rp::verificar_senha_responsavel("padrao-fabrica"));
    EXPECT_FALSE(rp::buscar_supabase("plano-1"));
    EXPECT_FALSE(rp::info_responsavel());
}

// The record's senha_hash over every kind it may come as, with each state of
// the cache before. Absent, null or an empty text: the server confirmed the
// absence (written, the factory default opens). A hash: the record (written,
// only its password). Any other kind (a number, true, false, a list, an
// object) is no answer: the cache is left byte for byte and decides as it
// does offline, so the default opens only where an absence was already
// confirmed.
TEST_F(Responsavel, HashDeOutroTipoNaoEAusenciaNemRegistro)
{
    using J = nlohmann::ordered_json;
    const std::string hash = rp::pbkdf2_hash("senha-do-rp");
    const std::string hash_guardado = rp::pbkdf2_hash("guardada");
    enum class Tipo { ausencia, registro, sem_resposta };
    struct Caso {
        const char* nome;
        std::optional<J> valor;  // nullopt: no senha_hash key
        Tipo tipo;
    };
    const Caso casos[] = {
        {"absent", std::nullopt, Tipo::ausencia},
        {"null", J(nullptr), Tipo::ausencia},
        {"empty text", J(""), Tipo::ausencia},
        {"a good hash", J(hash), Tipo::registro},
        {"a number", J(123456), Tipo::sem_resposta},
        {"zero", J(0), Tipo::sem_resposta},
        {"a fraction", J(1.5), Tipo::sem_resposta},
        {"true", J(true), Tipo::sem_resposta},
        {"false", J(false), Tipo::sem_resposta},
        {"a list", J::array({hash}), Tipo::sem_resposta},
        {"an empty list", J::array(), Tipo::sem_resposta},
        {"an object", J{{"hash", hash}}, Tipo::sem_resposta},
    };
    enum class Antes { nada, ausencia, registro };
    for (const Caso& c : casos)
        for (const Antes antes : {Antes::nada, Antes::ausencia, Antes::registro}) {
            SCOPED_TRACE(std::string(c.nome) + (antes == Antes::nada       ? ", no cache"
                                                : antes == Antes::ausencia ? ", a cached absence"
                                                                           : ", a cached record"));
            rp::limpar_cache();
            if (antes == Antes::ausencia) rp::salvar_cache("plano-1", "", "", std::nullopt, true);
            if (antes == Antes::registro) rp::salvar_cache("plano-1", "Ana", "a@b", hash_guardado);
            const std::string cache_antes = antes == Antes::nada ? std::string() : ler_arquivo(rp::caminho_cache());
            J linha{{"nome", "Ana"}, {"email", "a@b"}};
            if (c.valor) linha["senha_hash"] = *c.valor;
            responsavel(J::array({linha}));

            const bool padrao = rp::verificar_senha_responsavel("padrao-fabrica");
            const bool do_registro = rp::verificar_senha_responsavel("senha-do-rp");
            const bool da_guardada = rp::verificar_senha_responsavel("guardada");
            switch (c.tipo) {
            case Tipo::ausencia:
                EXPECT_TRUE(padrao);
                EXPECT_FALSE(do_registro);
                EXPECT_FALSE(da_guardada);
                EXPECT_EQ(cache()["confirmado_ausente"], true);
                break;
            case Tipo::registro:
                EXPECT_FALSE(padrao);
                EXPECT_TRUE(do_registro);
                EXPECT_FALSE(da_guardada);
                EXPECT_EQ(cache()["senha_hash"], hash);
                break;
            case Tipo::sem_resposta:
                EXPECT_EQ(padrao, antes == Antes::ausencia);
                EXPECT_FALSE(do_registro);
                EXPECT_EQ(da_guardada, antes == Antes::registro);
                EXPECT_FALSE(rp::buscar_supabase("plano-1"));
                rp::sincronizar();
                EXPECT_EQ(std::filesystem::exists(rp::caminho_cache()), antes != Antes::nada);
                if (antes != Antes::nada) {
                    EXPECT_EQ(ler_arquivo(rp::caminho_cache()), cache_antes);
                }
                break;
            }
        }
}

// A cache entry whose senha_hash is of another kind (a hand-edited or
// damaged file) is no entry: offline, nothing opens, not even where the
// entry claims a confirmed absence.
TEST_F(Responsavel, EntradaDoCacheComHashDeOutroTipoNaoConta)
{
    using J = nlohmann::ordered_json;
    backend_.falhar("", Falha::erro_http, 503);
    for (const J& valor : {J(1), J(true), J::array(), J::object()}) {
        SCOPED_TRACE(valor.dump());
        rp::salvar_cache("plano-1", "", "", std::nullopt, true);
        J e = cache();
        e["senha_hash"] = valor;
        gravar_arquivo(rp::caminho_cache(), e.dump());
        EXPECT_FALSE(rp::ler_cache("plano-1"));
        EXPECT_FALSE(rp::verificar_senha_responsavel("padrao-fabrica"));
    }
    // Its neighbour: null is the absence as written.
    rp::salvar_cache("plano-1", "", "", std::nullopt, true);
    EXPECT_TRUE(rp::ler_cache("plano-1"));
    EXPECT_TRUE(rp::verificar_senha_responsavel("padrao-fabrica"));
}
