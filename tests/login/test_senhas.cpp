// Staff passwords: the check (backend by campus, then institution; the
// 30-day cache; the legacy file; the factory default only on a machine that
// works alone) and the change.
#include "dados/gerenciador_senhas.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include <unistd.h>

#include "base/de_lado.h"
#include "base/io_atomico.h"
#include "instituicao/ambiente.h"
#include "instituicao/responsavel_cache.h"
#include "login/senhas_falsas.h"
#include "suporte/respostas_json.h"

namespace g = veltramond::dados::gerenciador;
namespace rp = veltramond::instituicao::responsavel_cache;
namespace sc = veltramond::rede::supabase_config;
using namespace vt_teste;
using J = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

const std::string PADRAO = "4321";

std::size_t contar_ocorrencias(const std::string& texto, const std::string& trecho)
{
    std::size_t n = 0;
    for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

class Senhas : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        senhas_ = procedimentos_senhas(backend_);
        g::_definir_hoje_senhas_para_testes([this] { return hoje_; });
        g::_definir_senha_padrao_staff_para_testes(PADRAO);
    }
    void TearDown() override
    {
        g::_definir_hoje_senhas_para_testes(nullptr);
        g::_definir_senha_padrao_staff_para_testes(std::nullopt);
        AmbienteInstituicao::TearDown();
    }
    void online() { usar_backend(backend_.url()); }
    void campus(const std::string& id = "c1", const std::string& inst = "UFX")
    {
        gravar_vinculo({{"instituicao", inst}, {"campus_id", id}, {"plano_id", "plano-1"}});
    }
    void cache(const J& rec) { gravar_arquivo(g::caminho_cache_senha(), rec.dump()); }
    J ler_cache() const { return J::parse(ler_arquivo(g::caminho_cache_senha())); }
    void legado(const J& rec) { gravar_arquivo(g::caminho_senhas(), rec.dump()); }
    J ler_legado() const { return J::parse(ler_arquivo(g::caminho_senhas())); }
    // The salted, slow form of the Responsible Professor's hash.
    static bool salgada(const J& v)
    {
        return v.is_string() && v.get<std::string>().rfind("pbkdf2:sha256:200000:", 0) == 0 &&
               v.get<std::string>().size() == 118;
    }
    std::string data(int dias_atras) const { return hoje_.addDays(-dias_atras).toString(Qt::ISODate).toStdString(); }

    BackendFalso backend_;
    std::shared_ptr<SenhasFalsas> senhas_;
    QDate hoje_{2026, 12, 17};
};

}  // namespace

TEST(SenhaHash, Sha256SemSaltNemNormalizacao)
{
    EXPECT_EQ(g::_hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(g::_hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_NE(g::_hash(" abc"), g::_hash("abc"));
    EXPECT_NE(g::_hash("ABC"), g::_hash("abc"));
}

TEST_F(Senhas, CampusConfirmadoGravaCacheEPedidoLevaSoOHash)
{
    online();
    campus();
    senhas_->definir("campus:c1", "professor", g::_hash("segredo-1"));
    EXPECT_TRUE(g::verificar_senha("professor", "segredo-1"));

    const auto pedidos = backend_.pedidos_em("/rest/v1/rpc/verificar_senha_campus");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].corpo,
              R"({"p_campus_id":"c1","p_perfil":"professor","p_hash_tentativa":")" + g::_hash("segredo-1") + "\"}");
    EXPECT_EQ(pedidos[0].cabecalho("apikey"), "chave-publica-teste");
    EXPECT_EQ(pedidos[0].cabecalho("Authorization"), "Bearer chave-publica-teste");
    EXPECT_EQ(pedidos[0].cabecalho("Content-Type"), "application/json");
    EXPECT_FALSE(backend_.algum_pedido_contem("segredo-1"));
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/verificar_senha_inst"), 0u);

    const J esperado = {{"instituicao", "UFX"},       {"hash_professor", g::_hash("segredo-1")},
                        {"hash_pesquisador", ""},     {"hash_tecnico", ""},
                        {"cache_data", "2026-12-17"}, {"campus_id", "c1"}};
    EXPECT_EQ(ler_cache(), esperado);
    EXPECT_EQ(ler_cache().dump(), esperado.dump()) << "keys in their fixed order";
}

// Only the backend's true opens a profile, on the campus's road and on the
// institution's; every other answer ("0", "false", [false], {"ok":false},
// 1, ...) is its no: a wrong password stays out, and nothing goes into the
// cache that would open the profile offline afterwards. A null is no answer
// (the next road decides; here the institution, which says no). An answer
// that is not a boolean is logged.
TEST_F(Senhas, SoOTrueDoBackendAbreOPerfilEVaiParaOCache)
{
    const struct {
        const char* rota;
        const char* procedimento;
        std::function<void()> vinculo;
    } rotas[] = {
        {"campus", "verificar_senha_campus", [&] { campus(); }},
        {"institution", "verificar_senha_inst",
         [&] {
             gravar_vinculo({{"instituicao", "UFX"}, {"plano_id", "plano-1"}});
         }},
    };
    for (const auto& r : rotas) {
        for (const J& resposta : respostas_de_todo_tipo()) {
            SCOPED_TRACE(std::string(r.rota) + " answers " + resposta.dump());
            backend_.restaurar();
            online();
            r.vinculo();
            fs::remove(g::caminho_cache_senha());
            backend_.rpc("verificar_senha_campus", [resposta](const J&) { return resposta; });
            backend_.rpc("verificar_senha_inst", [resposta](const J&) { return resposta; });
            const auto linhas_antes = contar_ocorrencias(log(), "[RESPOSTA] " + std::string(r.procedimento));
            const bool sim = resposta == J(true);
            EXPECT_EQ(g::verificar_senha("professor", "errada"), sim);
            EXPECT_EQ(fs::exists(g::caminho_cache_senha()), sim);
            if (fs::exists(g::caminho_cache_senha())) {
                EXPECT_EQ(ler_cache()["hash_professor"], g::_hash("errada"));
            }
            const bool registrado = contar_ocorrencias(log(), "[RESPOSTA] " + std::string(r.procedimento)) >
                                    linhas_antes;
            EXPECT_EQ(registrado, !resposta.is_boolean() && !resposta.is_null());
            // Offline afterwards, the wrong password still opens nothing.
            usar_backend("");
            EXPECT_EQ(g::verificar_senha("professor", "errada"), sim);
        }
    }
}

// A change counts as made only on the backend's true: any other answer
// leaves the new password out of both files, so it never opens the machine
// offline, and the previous one keeps opening it.
TEST_F(Senhas, TrocaSoAceitaComOTrueDoBackend)
{
    for (const bool no_campus : {true, false}) {
        for (const J& resposta : respostas_de_todo_tipo()) {
            SCOPED_TRACE(std::string(no_campus ? "campus" : "institution") + " answers " + resposta.dump());
            backend_.restaurar();
            online();
            if (no_campus)
                campus();
            else
                gravar_vinculo({{"instituicao", "UFX"}, {"plano_id", "plano-1"}});
            fs::remove(g::caminho_cache_senha());
            fs::remove(g::caminho_senhas());
            senhas_->definir(no_campus ? "campus:c1" : "inst:UFX", "professor", g::_hash("velha"));
            ASSERT_TRUE(g::verificar_senha("professor", "velha"));
            backend_.rpc(no_campus ? "alterar_senha_campus" : "alterar_senha_inst",
                         [resposta](const J&) { return resposta; });
            const bool sim = resposta == J(true);
            EXPECT_EQ(g::salvar_senha("professor", "nova"), sim);
            const std::string cache_txt = ler_arquivo(g::caminho_cache_senha());
            EXPECT_EQ(cache_txt.find(g::_hash("nova")) != std::string::npos, sim);
            const std::string legado_txt = fs::exists(g::caminho_senhas()) ? ler_arquivo(g::caminho_senhas()) : "";
            EXPECT_EQ(legado_txt.find(g::_hash("nova")) != std::string::npos, sim);
            usar_backend("");
            EXPECT_EQ(g::verificar_senha("professor", "nova"), sim);
            EXPECT_EQ(g::verificar_senha("professor", "velha"), !sim);
        }
    }
}

TEST_F(Senhas, RecusaDoBackendNaoEVencidaPeloCacheNemPeloLegado)
{
    online();
    campus();
    senhas_->definir("campus:c1", "professor", g::_hash("nova"));
    const J rec = {{"instituicao", "UFX"},   {"hash_professor", g::_hash("velha")},
                   {"hash_pesquisador", ""}, {"hash_tecnico", ""},
                   {"cache_data", data(1)},  {"campus_id", "c1"}};
    cache(rec);
    legado({{"professor", "velha"}});
    EXPECT_FALSE(g::verificar_senha("professor", "velha"));
    EXPECT_EQ(ler_cache(), rec);
}

// The campus's "no" is the answer: the institution is not asked, and neither
// its "yes" nor a cache holding the typed password's hash can turn it.
TEST_F(Senhas, NaoDoCampusEFinalMesmoComSimDaInstituicaoOuDoCache)
{
    online();
    campus();
    senhas_->definir("campus:c1", "professor", g::_hash("do-campus"));
    const J rec = {{"instituicao", "UFX"},   {"hash_professor", g::_hash("tentada")},
                   {"hash_pesquisador", ""}, {"hash_tecnico", ""},
                   {"cache_data", data(1)},  {"campus_id", "c1"}};
    const struct {
        const char* nome;
        bool instituicao_diz_sim;
        bool cache_igual;
    } casos[] = {{"instituicao diz sim", true, false},
                 {"cache com o mesmo hash", false, true},
                 {"os dois", true, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        backend_.restaurar();
        senhas_->definir("inst:UFX", "professor", c.instituicao_diz_sim ? g::_hash("tentada") : "");
        // Without its "yes", the institution does not answer: only the cache is left.
        if (!c.instituicao_diz_sim) backend_.falhar("/rest/v1/rpc/verificar_senha_inst", Falha::erro_http, 503);
        std::filesystem::remove(g::caminho_cache_senha());
        if (c.cache_igual) cache(rec);
        const auto pedidos_inst = backend_.contar("/rest/v1/rpc/verificar_senha_inst");
        EXPECT_FALSE(g::verificar_senha("professor", "tentada"));
        EXPECT_EQ(backend_.contar("/rest/v1/rpc/verificar_senha_inst"), pedidos_inst);
        if (c.cache_igual)
            EXPECT_EQ(ler_cache(), rec);
        else
            EXPECT_FALSE(std::filesystem::exists(g::caminho_cache_senha()));
    }
}

TEST_F(Senhas, CampusSemRespostaPassaAInstituicaoECacheSemCampusNaoServeDepois)
{
    online();
    campus();
    senhas_->definir("inst:UFX", "tecnico", g::_hash("tec"));
    backend_.falhar("/rest/v1/rpc/verificar_senha_campus", Falha::erro_http, 503);
    EXPECT_TRUE(g::verificar_senha("tecnico", "tec"));
    EXPECT_FALSE(ler_cache().contains("campus_id"));
    EXPECT_EQ(ler_cache()["hash_tecnico"], g::_hash("tec"));

    backend_.falhar("", Falha::erro_http, 503);
    EXPECT_FALSE(g::verificar_senha("tecnico", "tec")) << "the record was not written for this campus";
}

TEST_F(Senhas, RespostasQueNaoDecidemSeguemParaOsDadosLocais)
{
    // Empty body, JSON null, garbage and an error status are "no answer"; a
    // machine without backend settings is offline too.
    online();
    gravar_vinculo({{"instituicao", "UFX"}});
    legado({{"pesquisador", g::_hash("local")}});
    const std::vector<std::function<void()>> casos = {
        [&] {
            backend_.rota("POST", "/rest/v1/rpc/verificar_senha_inst",
                          [](const PedidoGravado&) { return RespostaFalsa::texto("", 200, "application/json"); });
        },
        [&] { backend_.rpc("verificar_senha_inst", [](const J&) { return J(nullptr); }); },
        [&] { backend_.falhar("/rest/v1/rpc/", Falha::lixo); },
        [&] { backend_.falhar("/rest/v1/rpc/", Falha::erro_http, 500); },
        [&] { usar_backend(""); },
    };
    for (std::size_t i = 0; i < casos.size(); ++i) {
        casos[i]();
        EXPECT_TRUE(g::verificar_senha("pesquisador", "local")) << "case " << i;
        EXPECT_FALSE(g::verificar_senha("pesquisador", "outra")) << "case " << i;
        backend_.restaurar();
        online();
    }
}

TEST_F(Senhas, IdadeDoCache)
{
    gravar_vinculo({{"instituicao", "UFX"}});
    legado({{"professor", g::_hash("do-legado")}});
    struct Caso {
        int dias_atras;
        bool vale;
    };
    // A record dated after today is stale too: a file set forward would
    // otherwise keep its hashes valid for ever.
    for (const Caso c :
         {Caso{0, true}, Caso{30, true}, Caso{31, false}, Caso{-1, false}, Caso{-5, false}, Caso{-30000, false}}) {
        cache({{"instituicao", "UFX"},
               {"hash_professor", g::_hash("do-cache")},
               {"hash_pesquisador", ""},
               {"hash_tecnico", ""},
               {"cache_data", data(c.dias_atras)}});
        EXPECT_EQ(g::verificar_senha("professor", "do-cache"), c.vale) << c.dias_atras;
        EXPECT_EQ(g::verificar_senha("professor", "do-legado"), !c.vale) << c.dias_atras;
    }
    cache({{"instituicao", "UFX"}, {"hash_professor", g::_hash("do-cache")}, {"cache_data", "ontem"}});
    EXPECT_TRUE(g::verificar_senha("professor", "do-legado")) << "a record without a date is ignored";
    gravar_arquivo(g::caminho_cache_senha(), "{nao e json");
    EXPECT_TRUE(g::verificar_senha("professor", "do-legado"));
}

TEST_F(Senhas, CacheDeOutroCampusOuInstituicaoECampoVazioCedemAoLegado)
{
    legado({{"professor", g::_hash("do-legado")}});
    const J base = {{"instituicao", "UFX"},
                    {"hash_professor", g::_hash("do-cache")},
                    {"hash_pesquisador", ""},
                    {"hash_tecnico", ""},
                    {"cache_data", data(2)}};

    campus("c2");
    J outro = base;
    outro["campus_id"] = "c1";
    cache(outro);
    EXPECT_FALSE(g::verificar_senha("professor", "do-cache")) << "another campus of the same institution";
    EXPECT_TRUE(g::verificar_senha("professor", "do-legado"));

    gravar_vinculo({{"instituicao", "Outra"}});
    cache(base);
    EXPECT_FALSE(g::verificar_senha("professor", "do-cache"));

    gravar_vinculo({{"instituicao", "UFX"}});
    J vazio = base;
    vazio["hash_professor"] = "";
    cache(vazio);
    EXPECT_TRUE(g::verificar_senha("professor", "do-legado"));
}

TEST_F(Senhas, PadraoDeFabricaSoSemInstituicaoESemEntradaLegada)
{
    // A machine that works alone: no membership record at all.
    EXPECT_TRUE(g::verificar_senha("tecnico", PADRAO));
    EXPECT_FALSE(g::verificar_senha("tecnico", "0000"));
    legado({{"tecnico", g::_hash("trocada")}});
    EXPECT_FALSE(g::verificar_senha("tecnico", PADRAO));
    EXPECT_TRUE(g::verificar_senha("tecnico", "trocada"));
    EXPECT_TRUE(g::verificar_senha("professor", PADRAO));

    // With an institution (backend unreachable) the default is never accepted.
    gravar_vinculo({{"instituicao", "UFX"}});
    EXPECT_FALSE(g::verificar_senha("professor", PADRAO));
    gravar_vinculo({{"campus_id", "c9"}});
    EXPECT_FALSE(g::verificar_senha("professor", PADRAO));

    // An unset default matches nothing, the empty password included.
    gravar_vinculo(nlohmann::json::object());
    g::_definir_senha_padrao_staff_para_testes("");
    EXPECT_FALSE(g::verificar_senha("professor", ""));
    EXPECT_FALSE(g::verificar_senha("professor", PADRAO));
}

TEST_F(Senhas, LegadoComSenhaEmClaroEAceitoEReescritoComoHash)
{
    gravar_vinculo({{"instituicao", "UFX"}});
    legado({{"professor", "minha senha"}, {"tecnico", g::_hash("tec")}, {"pesquisador", 1234}});
    EXPECT_TRUE(g::verificar_senha("professor", "minha senha"));
    // The first read leaves no password in clear on disk; entries that are
    // not text are no entry and stay untouched.
    EXPECT_EQ(ler_legado(),
              (J{{"professor", g::_hash("minha senha")}, {"tecnico", g::_hash("tec")}, {"pesquisador", 1234}}));
    EXPECT_EQ(ler_arquivo(g::caminho_senhas()).find("minha senha"), std::string::npos);
    EXPECT_TRUE(g::verificar_senha("professor", "minha senha"));
    EXPECT_FALSE(g::verificar_senha("professor", g::_hash("minha senha")));
    EXPECT_FALSE(g::verificar_senha("pesquisador", "1234")) << "a non-text entry is no entry";

    // The hash known locally reads the file the same way.
    legado({{"tecnico", "t-claro"}});
    EXPECT_EQ(g::obter_senha("tecnico"), g::_hash("t-claro"));
    EXPECT_EQ(ler_legado(), (J{{"tecnico", g::_hash("t-claro")}}));
}

TEST_F(Senhas, ConfirmacaoMantemOsOutrosCamposSoDoMesmoCampus)
{
    online();
    campus("c1");
    senhas_->definir("campus:c1", "tecnico", g::_hash("tec"));
    cache({{"instituicao", "UFX"},
           {"hash_professor", g::_hash("prof")},
           {"hash_pesquisador", ""},
           {"hash_tecnico", ""},
           {"cache_data", data(20)},
           {"campus_id", "c1"}});
    ASSERT_TRUE(g::verificar_senha("tecnico", "tec"));
    EXPECT_EQ(ler_cache(), (J{{"instituicao", "UFX"},
                              {"hash_professor", g::_hash("prof")},
                              {"hash_pesquisador", ""},
                              {"hash_tecnico", g::_hash("tec")},
                              {"cache_data", "2026-12-17"},
                              {"campus_id", "c1"}}));

    cache({{"instituicao", "UFX"},
           {"hash_professor", g::_hash("prof")},
           {"hash_pesquisador", g::_hash("p")},
           {"hash_tecnico", ""},
           {"cache_data", data(1)},
           {"campus_id", "c7"}});
    ASSERT_TRUE(g::verificar_senha("tecnico", "tec"));
    EXPECT_EQ(ler_cache()["hash_professor"], "");
    EXPECT_EQ(ler_cache()["hash_pesquisador"], "");
    EXPECT_EQ(ler_cache()["hash_tecnico"], g::_hash("tec"));
}

// ---- change --------------------------------------------------------------

TEST_F(Senhas, TrocaNumaMaquinaSozinhaFicaNoLegadoSalgada)
{
    EXPECT_FALSE(g::salvar_senha("professor", "nova-prof"));
    const J l = ler_legado();
    ASSERT_EQ(l.size(), 1u) << "a file started by a change holds one profile";
    EXPECT_TRUE(salgada(l["professor"])) << l.dump();
    EXPECT_TRUE(g::verificar_senha("professor", "nova-prof"));
    EXPECT_FALSE(g::verificar_senha("professor", PADRAO));
    EXPECT_TRUE(g::verificar_senha("pesquisador", PADRAO));
    EXPECT_TRUE(g::verificar_senha("tecnico", PADRAO));
    EXPECT_EQ(backend_.pedidos().size(), 0u);
    EXPECT_EQ(g::escopo_senha(), "instituicao");

    // Salted twice, the same password gives two texts.
    const std::string primeira = l["professor"];
    g::salvar_senha("professor", "nova-prof");
    EXPECT_NE(ler_legado()["professor"], primeira);
    EXPECT_TRUE(g::verificar_senha("professor", "nova-prof"));
}

namespace {

// A fixed clock for the set-aside names, and the damaged file's set-aside
// made to fail in the file system itself: a folder already stands at the
// exact name the copy would get, so the real rename is refused.
struct DeLadoRecusado {
    DeLadoRecusado()
    {
        veltramond::base::de_lado::_definir_relogio_para_testes([] { return INSTANTE; });
        fs::create_directories(veltramond::base::de_lado::nome_de_lado(g::caminho_senhas()) / "ocupado");
    }
    ~DeLadoRecusado()
    {
        std::error_code ec;
        fs::remove_all(veltramond::base::de_lado::nome_de_lado(g::caminho_senhas()), ec);
        veltramond::base::de_lado::_definir_relogio_para_testes(nullptr);
    }
    static constexpr std::chrono::system_clock::time_point INSTANTE{std::chrono::microseconds(1766000000000042)};
};

std::vector<fs::path> postos_de_lado(const fs::path& arquivo)
{
    std::vector<fs::path> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(arquivo.parent_path(), ec))
        if (e.path().filename().string().rfind(arquivo.filename().string() + ".corrompido-", 0) == 0 &&
            e.is_regular_file())
            r.push_back(e.path());
    return r;
}

}  // namespace

// Alone, a change that could not be stored (a damaged senhas.json that
// cannot be set aside, a disk full, a read-only data folder) is a failure
// with its reason, and what it says opens the profile is what does, by the
// login's own check: the previous password when the stored entry can match
// one, nothing when the entry is a cut or altered salted hash (said as
// such: removing the entry is the way out), else the installation's default
// when it can match one, else nothing. The file is as it was and the new
// password opens nothing.
TEST_F(Senhas, TrocaNaoGravadaNumaMaquinaSozinhaFalhaComOMotivo)
{
    namespace io = veltramond::base::io_atomico;
    using V = g::SenhaVigente;
    const std::string DANIFICADO = std::string("{\"professor\": \"") + g::_hash("velha").substr(0, 20);
    const std::string salgada_velha = g::forma_salgada("velha");
    enum class Antes { com_entrada, so_de_outro, ausente, danificado, cortada, digest_curto, em_claro, numero };
    struct Caso {
        const char* nome;
        Antes antes;
        bool de_lado_recusado;  // the damaged file's set-aside fails in the file system
        io::Etapa etapa;
        int erro;  // 0: no write failure
        const char* motivo;
    };
    const Caso casos[] = {
        {"damaged file that cannot be set aside", Antes::danificado, true, io::Etapa::escrita, 0, "danificado"},
        {"damaged file set aside, then the disk is full", Antes::danificado, false, io::Etapa::escrita, ENOSPC,
         "disco_cheio"},
        {"stored password, disk full", Antes::com_entrada, false, io::Etapa::escrita, ENOSPC, "disco_cheio"},
        {"stored password, read-only folder", Antes::com_entrada, false, io::Etapa::renomear, EROFS, "somente_leitura"},
        {"stored password, flush refused", Antes::com_entrada, false, io::Etapa::fsync, EIO, "outro"},
        {"another profile's entry only, disk full", Antes::so_de_outro, false, io::Etapa::escrita, ENOSPC,
         "disco_cheio"},
        {"no file, read-only folder", Antes::ausente, false, io::Etapa::renomear, EROFS, "somente_leitura"},
        {"a cut salted entry, disk full", Antes::cortada, false, io::Etapa::escrita, ENOSPC, "disco_cheio"},
        {"a cut salted entry, read-only folder", Antes::cortada, false, io::Etapa::renomear, EROFS, "somente_leitura"},
        {"a salted entry with a short digest, disk full", Antes::digest_curto, false, io::Etapa::escrita, ENOSPC,
         "disco_cheio"},
        {"an entry in clear, read-only folder", Antes::em_claro, false, io::Etapa::renomear, EROFS, "somente_leitura"},
        {"an entry that is not text, disk full", Antes::numero, false, io::Etapa::escrita, ENOSPC, "disco_cheio"},
    };
    enum class Padrao { em_claro, salgado, cortado, nenhum };
    const struct {
        Padrao tipo;
        std::string valor;
        const char* nome;
    } padroes[] = {{Padrao::em_claro, PADRAO, "default set"},
                   {Padrao::salgado, g::forma_salgada(PADRAO), "salted default set"},
                   {Padrao::cortado, "pbkdf2:sha256:200000:00", "cut salted default"},
                   {Padrao::nenhum, "", "no default"}};
    for (const auto& padrao : padroes) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + ", " + padrao.nome);
            g::_definir_senha_padrao_staff_para_testes(padrao.valor);
            fs::remove(g::caminho_senhas());
            for (const auto& p : postos_de_lado(g::caminho_senhas())) fs::remove(p);
            if (c.antes == Antes::danificado) gravar_arquivo(g::caminho_senhas(), DANIFICADO);
            if (c.antes == Antes::cortada) legado({{"professor", "pbkdf2:sha256:200000:00"}});
            if (c.antes == Antes::digest_curto)
                legado({{"professor", salgada_velha.substr(0, salgada_velha.size() - 2)}});
            if (c.antes == Antes::em_claro) legado({{"professor", "velha"}});
            if (c.antes == Antes::numero) legado({{"professor", 1234}});
            if (c.antes == Antes::com_entrada) {
                ASSERT_FALSE(g::salvar_senha("professor", "velha"));
            }
            if (c.antes == Antes::so_de_outro) {
                ASSERT_FALSE(g::salvar_senha("tecnico", "do-tecnico"));
            }
            const bool existia = fs::exists(g::caminho_senhas());
            const std::string antes = existia ? ler_arquivo(g::caminho_senhas()) : std::string();
            std::optional<DeLadoRecusado> recusa;
            if (c.de_lado_recusado) recusa.emplace();
            if (c.erro) io::_simular_falha(io::Falha{c.etapa, 3, c.erro, {}});
            std::optional<V> dito;
            try {
                g::salvar_senha("professor", "nova-prof");
                ADD_FAILURE() << "reported as stored";
            } catch (const g::ErroGravacaoSenha& e) {
                EXPECT_EQ(e.motivo, c.motivo);
                dito = e.vigente;
            }
            io::_simular_falha(std::nullopt);
            recusa.reset();
            ASSERT_TRUE(dito);
            // The damaged bytes are kept: in place, or in the one copy set aside.
            if (c.antes == Antes::danificado && !c.de_lado_recusado) {
                ASSERT_EQ(postos_de_lado(g::caminho_senhas()).size(), 1u);
                EXPECT_EQ(ler_arquivo(postos_de_lado(g::caminho_senhas())[0]), DANIFICADO);
                EXPECT_FALSE(fs::exists(g::caminho_senhas()));
            } else {
                EXPECT_EQ(fs::exists(g::caminho_senhas()), existia);
                if (existia) {
                    EXPECT_EQ(ler_arquivo(g::caminho_senhas()), antes);
                }
                EXPECT_TRUE(postos_de_lado(g::caminho_senhas()).empty());
            }
            EXPECT_FALSE(g::verificar_senha("professor", "nova-prof"));
            // What the message says opens the profile is what opens it.
            const bool entrada_decide = c.antes == Antes::com_entrada || c.antes == Antes::em_claro ||
                                        c.antes == Antes::cortada || c.antes == Antes::digest_curto;
            const bool padrao_abre = padrao.tipo == Padrao::em_claro || padrao.tipo == Padrao::salgado;
            const V esperado = entrada_decide ? (c.antes == Antes::com_entrada || c.antes == Antes::em_claro
                                                     ? V::guardada
                                                     : V::entrada_danificada)
                               : padrao_abre  ? V::padrao
                                              : V::nenhuma;
            EXPECT_EQ(*dito, esperado);
            EXPECT_EQ(g::senha_vigente("professor"), esperado);
            EXPECT_EQ(g::verificar_senha("professor", "velha"), esperado == V::guardada);
            EXPECT_EQ(g::verificar_senha("professor", PADRAO), esperado == V::padrao);
            EXPECT_FALSE(g::verificar_senha("professor", "pbkdf2:sha256:200000:00"));
            const auto conferencia = g::conferir_senha("professor", "qualquer");
            // A damaged file left in place opens nothing, and so no default that matches nothing either.
            const bool ilegivel_no_lugar = c.antes == Antes::danificado && c.de_lado_recusado;
            EXPECT_EQ(conferencia == g::ConferenciaSenha::sem_senha ||
                          conferencia == g::ConferenciaSenha::sem_senha_arquivo_ilegivel,
                      !entrada_decide && (padrao.tipo == Padrao::nenhum || (ilegivel_no_lugar && !padrao_abre)));
        }
    }
}

// Alone, a damaged senhas.json (cut in the middle) is set aside under its
// time-stamped name with its bytes, and the change is stored in a new file:
// the new password opens the profile, and the other profiles, whose entries
// were in the damaged file, open with the default as before the change.
TEST_F(Senhas, TrocaComLegadoDanificadoPoeODeLadoEGrava)
{
    const std::string danificado =
        J{{"professor", g::_hash("velha")}, {"tecnico", g::_hash("tec")}}.dump().substr(0, 40);
    gravar_arquivo(g::caminho_senhas(), danificado);
    EXPECT_TRUE(g::verificar_senha("professor", PADRAO)) << "an unreadable file counts as empty";
    veltramond::base::de_lado::_definir_relogio_para_testes([] { return DeLadoRecusado::INSTANTE; });
    const bool sincronizado = g::salvar_senha("professor", "nova-prof");
    veltramond::base::de_lado::_definir_relogio_para_testes(nullptr);
    EXPECT_FALSE(sincronizado);

    const fs::path copia = g::caminho_senhas().string() + ".corrompido-1766000000.000042-" + std::to_string(::getpid());
    ASSERT_TRUE(fs::exists(copia));
    EXPECT_EQ(ler_arquivo(copia), danificado);
    EXPECT_EQ(postos_de_lado(g::caminho_senhas()), std::vector<fs::path>{copia});
    const J novo = ler_legado();
    EXPECT_EQ(novo.size(), 1u);
    EXPECT_TRUE(salgada(novo["professor"]));
    EXPECT_TRUE(g::verificar_senha("professor", "nova-prof"));
    EXPECT_FALSE(g::verificar_senha("professor", PADRAO));
    EXPECT_EQ(g::senha_vigente("professor"), g::SenhaVigente::guardada);
    EXPECT_TRUE(g::verificar_senha("tecnico", PADRAO));
    EXPECT_FALSE(g::verificar_senha("tecnico", "tec"));
    EXPECT_NE(log().find("[SENHAS] senhas.json danificado posto de lado"), std::string::npos);
}

// The installation's default may be kept salted: it opens the three
// profiles as the clear form does, only with the password it was made from,
// is not reported as being in clear, and has no unsalted form to send as a
// never-known profile's current password.
TEST_F(Senhas, PadraoSalgadoValeComoOEmClaro)
{
    for (const bool salgado : {false, true}) {
        SCOPED_TRACE(salgado ? "salted" : "clear");
        const std::string valor = salgado ? g::forma_salgada(PADRAO) : PADRAO;
        g::_definir_senha_padrao_staff_para_testes(valor);
        EXPECT_EQ(g::senha_padrao_staff_em_claro(), !salgado);
        for (const char* perfil : {"professor", "pesquisador", "tecnico"}) {
            EXPECT_EQ(g::conferir_senha(perfil, PADRAO), g::ConferenciaSenha::certa) << perfil;
            EXPECT_EQ(g::conferir_senha(perfil, PADRAO + " "), g::ConferenciaSenha::errada) << perfil;
            EXPECT_EQ(g::conferir_senha(perfil, valor == PADRAO ? "pbkdf2:sha256:" : valor),
                      g::ConferenciaSenha::errada)
                << "the salted text itself is no password";
        }
        EXPECT_TRUE(g::confere_com_padrao(PADRAO, valor));
        EXPECT_FALSE(g::confere_com_padrao("", valor));
        EXPECT_EQ(g::obter_senha("tecnico"), salgado ? std::string() : g::_hash(PADRAO));
        // A change still replaces the default for its profile alone.
        ASSERT_FALSE(g::salvar_senha("tecnico", "trocada"));
        EXPECT_FALSE(g::verificar_senha("tecnico", PADRAO));
        EXPECT_TRUE(g::verificar_senha("professor", PADRAO));
        fs::remove(g::caminho_senhas());
    }
    EXPECT_FALSE(g::confere_com_padrao("", ""));
    g::_definir_senha_padrao_staff_para_testes("");
    EXPECT_FALSE(g::senha_padrao_staff_em_claro());
}

TEST_F(Senhas, TrocaConverteEntradasAntigas)
{
    // Alone, entries in clear become salted; unsalted hashes wait for their
    // own login (the password is not known). Linked, the backend's form.
    legado({{"professor", "a1"}, {"tecnico", "t1"}, {"pesquisador", g::_hash("p1")}});
    g::salvar_senha("pesquisador", "p2");
    J l = ler_legado();
    EXPECT_TRUE(salgada(l["professor"]) && salgada(l["tecnico"]) && salgada(l["pesquisador"])) << l.dump();
    EXPECT_EQ(ler_arquivo(g::caminho_senhas()).find("\"a1\""), std::string::npos);
    EXPECT_TRUE(g::verificar_senha("professor", "a1"));
    EXPECT_TRUE(g::verificar_senha("tecnico", "t1"));
    EXPECT_TRUE(g::verificar_senha("pesquisador", "p2"));

    online();
    gravar_vinculo({{"instituicao", "UFX"}});
    senhas_->definir("inst:UFX", "pesquisador", g::_hash(PADRAO));
    legado({{"professor", "a1"}, {"tecnico", g::_hash("t1")}});
    ASSERT_TRUE(g::salvar_senha("pesquisador", "p2"));
    EXPECT_EQ(ler_legado(),
              (J{{"professor", g::_hash("a1")}, {"tecnico", g::_hash("t1")}, {"pesquisador", g::_hash("p2")}}));
}

TEST_F(Senhas, MaquinaSozinhaSalgaAEntradaAntigaNaEntradaQueConfere)
{
    legado({{"tecnico", g::_hash("tec")}, {"professor", g::_hash("prof")}});
    EXPECT_FALSE(g::verificar_senha("tecnico", "errada"));
    EXPECT_EQ(ler_legado()["tecnico"], g::_hash("tec")) << "a refused password changes nothing";

    EXPECT_TRUE(g::verificar_senha("tecnico", "tec"));
    const J depois = ler_legado();
    EXPECT_TRUE(salgada(depois["tecnico"])) << depois.dump();
    EXPECT_EQ(depois["professor"], g::_hash("prof")) << "only the profile that logged in";
    EXPECT_TRUE(g::verificar_senha("tecnico", "tec"));
    EXPECT_FALSE(g::verificar_senha("tecnico", "errada"));
    EXPECT_FALSE(g::verificar_senha("tecnico", g::_hash("tec")));
    EXPECT_EQ(ler_legado()["tecnico"], depois["tecnico"]) << "a salted entry is not salted again";
    // A salted entry has no form the backend knows: the factory default's
    // hash stands for the current password.
    EXPECT_EQ(g::obter_senha("tecnico"), g::_hash(PADRAO));

    // Linked to an institution, the backend's form stays (it is sent back as
    // the current password); a salted entry made while alone still opens
    // the machine offline.
    gravar_vinculo({{"instituicao", "UFX"}});
    EXPECT_TRUE(g::verificar_senha("professor", "prof"));
    EXPECT_EQ(ler_legado()["professor"], g::_hash("prof"));
    EXPECT_TRUE(g::verificar_senha("tecnico", "tec"));
    EXPECT_FALSE(g::verificar_senha("tecnico", "errada"));
}

TEST_F(Senhas, TrocaNoCampusAceitaOuRecusada)
{
    online();
    campus("c1");
    senhas_->definir("campus:c1", "professor", g::_hash("atual"));
    cache({{"instituicao", "UFX"},
           {"hash_professor", g::_hash("atual")},
           {"hash_pesquisador", g::_hash("pq")},
           {"hash_tecnico", ""},
           {"cache_data", data(3)},
           {"campus_id", "c1"}});
    EXPECT_EQ(g::escopo_senha(), "campus");

    ASSERT_TRUE(g::salvar_senha("professor", "nova"));
    EXPECT_EQ(senhas_->hash("campus:c1", "professor"), g::_hash("nova"));
    EXPECT_EQ(ler_cache(), (J{{"instituicao", "UFX"},
                              {"hash_professor", g::_hash("nova")},
                              {"hash_pesquisador", g::_hash("pq")},
                              {"hash_tecnico", ""},
                              {"cache_data", "2026-12-17"},
                              {"campus_id", "c1"}}));
    EXPECT_FALSE(backend_.algum_pedido_contem("nova\""));

    EXPECT_EQ(ler_legado(), (J{{"professor", g::_hash("nova")}})) << "accepted: the legacy file follows";

    // The backend no longer knows what this machine sends as current: the
    // refused password reaches neither file.
    senhas_->definir("campus:c1", "professor", g::_hash("mudada-noutra-maquina"));
    const J antes = ler_cache();
    EXPECT_FALSE(g::salvar_senha("professor", "terceira"));
    EXPECT_EQ(ler_cache(), antes);
    EXPECT_EQ(ler_legado()["professor"], g::_hash("nova"));
    backend_.falhar("", Falha::erro_http, 503);
    EXPECT_TRUE(g::verificar_senha("professor", "nova")) << "offline, the cache still decides";
    EXPECT_FALSE(g::verificar_senha("professor", "terceira"));
}

TEST_F(Senhas, TrocaNaoAceitaNaoAbreAMaquinaOffline)
{
    // Without a cache field the legacy file answers offline: a password the
    // backend refused, or never received, must not get in there.
    struct Caso {
        const char* nome;
        J vinculo;
        std::function<void()> backend;
    };
    const std::vector<Caso> casos = {
        {"campus refuses", {{"instituicao", "UFX"}, {"campus_id", "c1"}}, [] {}},
        {"institution refuses", {{"instituicao", "UFX"}}, [] {}},
        {"campus unreachable",
         {{"instituicao", "UFX"}, {"campus_id", "c1"}},
         [this] { backend_.falhar("", Falha::erro_http, 503); }},
        {"institution unreachable", {{"instituicao", "UFX"}}, [this] { usar_backend(""); }},
    };
    for (const auto& c : casos) {
        backend_.restaurar();
        online();
        gravar_vinculo(c.vinculo);
        legado({{"tecnico", g::_hash("antiga")}});
        senhas_->definir("campus:c1", "tecnico", g::_hash("outra"));
        senhas_->definir("inst:UFX", "tecnico", g::_hash("outra"));
        c.backend();
        EXPECT_FALSE(g::salvar_senha("tecnico", "recusada")) << c.nome;
        EXPECT_EQ(ler_legado(), (J{{"tecnico", g::_hash("antiga")}})) << c.nome;
        backend_.falhar("", Falha::erro_http, 503);
        EXPECT_FALSE(g::verificar_senha("tecnico", "recusada")) << c.nome;
        EXPECT_TRUE(g::verificar_senha("tecnico", "antiga")) << c.nome;
    }
}

TEST_F(Senhas, TrocaNoCampusSemRespostaNaoTentaAInstituicao)
{
    online();
    campus("c1");
    backend_.falhar("/rest/v1/rpc/alterar_senha_campus", Falha::erro_http, 502);
    EXPECT_FALSE(g::salvar_senha("tecnico", "x"));
    EXPECT_EQ(backend_.contar("/rest/v1/rpc/alterar_senha_inst"), 0u);
}

TEST_F(Senhas, TrocaPorInstituicaoEnviaOPadraoComoAtualDeUmPerfilNuncaConhecido)
{
    online();
    gravar_vinculo({{"instituicao", "UFX"}});
    senhas_->definir("inst:UFX", "pesquisador", g::_hash(PADRAO));
    ASSERT_TRUE(g::salvar_senha("pesquisador", "pq-nova"));
    const auto p = backend_.pedidos_em("/rest/v1/rpc/alterar_senha_inst");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].corpo, R"({"p_instituicao":"UFX","p_perfil":"pesquisador","p_hash_atual":")" + g::_hash(PADRAO) +
                              R"(","p_hash_novo":")" + g::_hash("pq-nova") + "\"}");
    EXPECT_FALSE(ler_cache().contains("campus_id"));
    EXPECT_EQ(ler_cache()["hash_pesquisador"], g::_hash("pq-nova"));
}

TEST_F(Senhas, ColisaoComOPadraoDoResponsavelQuandoOBackendConfirmaQueNaoHaSenhaPropria)
{
    auto inst = backend_.procedimentos_k1();
    online();
    sc::_definir_senha_padrao_para_testes("resp-fabrica");
    rp::_definir_hoje_para_testes([this] { return hoje_; });
    gravar_vinculo({{"instituicao", "UFX"}, {"plano_id", "plano-1"}});
    EXPECT_TRUE(g::senha_colide_com_responsavel("resp-fabrica"));
    EXPECT_FALSE(g::senha_colide_com_responsavel("outra"));
    {
        std::lock_guard trava(inst->mutex);
        inst->responsaveis["plano-1"] =
            J::array({{{"nome", "R"}, {"email", "r@x.org"}, {"senha_hash", rp::pbkdf2_hash("propria")}}});
    }
    EXPECT_TRUE(g::senha_colide_com_responsavel("propria"));
    EXPECT_FALSE(g::senha_colide_com_responsavel("resp-fabrica"));
    sc::_definir_senha_padrao_para_testes("");
    rp::_definir_hoje_para_testes(nullptr);
}

TEST_F(Senhas, RenomearInstituicao)
{
    online();
    backend_.rpc("alterar_nome_instituicao", [](const J&) { return J(nullptr); });
    const auto ok = g::alterar_instituicao("UFX", "Universidade X", "fp-1");
    EXPECT_EQ(ok, (std::pair<bool, std::string>{true, ""}));
    const auto p = backend_.pedidos_em("/rest/v1/rpc/alterar_nome_instituicao");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].json(), (J{{"p_fingerprint", "fp-1"}, {"p_inst_atual", "UFX"}, {"p_inst_nova", "Universidade X"}}));
    backend_.falhar("", Falha::erro_http, 500);
    const auto falha = g::alterar_instituicao("UFX", "Y", "fp-1");
    EXPECT_FALSE(falha.first);
    EXPECT_FALSE(falha.second.empty());
}

// A machine of an institution whose backend gives no answer and that holds no
// copy of the password cannot tell a right password from a wrong one: it says
// so instead of calling the password wrong. With a copy, or an answer, the
// check decides.
TEST_F(Senhas, SemBackendNemCopiaASenhaNaoPodeSerConferida)
{
    online();
    campus();
    senhas_->definir("campus:c1", "professor", g::_hash("certa"));
    backend_.falhar("", Falha::erro_http, 503);
    EXPECT_EQ(g::conferir_senha("professor", "certa"), g::ConferenciaSenha::indisponivel);
    EXPECT_EQ(g::conferir_senha("professor", "errada"), g::ConferenciaSenha::indisponivel);
    EXPECT_FALSE(g::verificar_senha("professor", "certa"));

    backend_.restaurar();
    EXPECT_EQ(g::conferir_senha("professor", "errada"), g::ConferenciaSenha::errada);
    EXPECT_EQ(g::conferir_senha("professor", "certa"), g::ConferenciaSenha::certa);
    // The confirmed password is now kept here: offline, it is checked against it.
    backend_.falhar("", Falha::erro_http, 503);
    EXPECT_EQ(g::conferir_senha("professor", "certa"), g::ConferenciaSenha::certa);
    EXPECT_EQ(g::conferir_senha("professor", "errada"), g::ConferenciaSenha::errada);

    // A machine that works alone always decides, by its own data or the default.
    gravar_vinculo(nlohmann::json::object());
    EXPECT_EQ(g::conferir_senha("tecnico", PADRAO), g::ConferenciaSenha::certa);
    EXPECT_EQ(g::conferir_senha("tecnico", "outra"), g::ConferenciaSenha::errada);
}

// A machine that works alone, over what senhas.json holds for the profile
// and what the installation's default is: the refusal of a typed password
// says what the file keeps from opening it. A file that cannot be read opens
// nothing of its own and the default decides, so the real password, refused,
// is told apart from a plain mistake; an entry that matches no password
// still decides, so nothing opens the profile and the refusal says so,
// whatever is typed; and what the change's message says opens the profile
// is what does.
TEST_F(Senhas, RecusaDizOQueOArquivoDeSenhasImpede)
{
    using C = g::ConferenciaSenha;
    using V = g::SenhaVigente;
    const std::string salgada_velha = g::forma_salgada("velha");
    enum class Arquivo { ausente, danificado, lista, salgada, em_claro, cortada, digest_curto, de_outro, numero };
    const struct {
        Arquivo tipo;
        const char* nome;
    } arquivos[] = {{Arquivo::ausente, "no file"},
                    {Arquivo::danificado, "a file cut short"},
                    {Arquivo::lista, "a list, not an object"},
                    {Arquivo::salgada, "a salted entry"},
                    {Arquivo::em_claro, "an entry in clear"},
                    {Arquivo::cortada, "a cut salted entry"},
                    {Arquivo::digest_curto, "a salted entry with a short digest"},
                    {Arquivo::de_outro, "another profile's entry only"},
                    {Arquivo::numero, "an entry that is not text"}};
    enum class Padrao { em_claro, salgado, cortado, nenhum };
    const struct {
        Padrao tipo;
        std::optional<std::string> valor;
        const char* nome;
    } padroes[] = {{Padrao::em_claro, PADRAO, "default set"},
                   {Padrao::salgado, g::forma_salgada(PADRAO), "salted default set"},
                   {Padrao::cortado, "pbkdf2:sha256:200000:00", "cut salted default"},
                   {Padrao::nenhum, "", "no default"}};
    for (const auto& a : arquivos)
        for (const auto& p : padroes) {
            SCOPED_TRACE(std::string(a.nome) + ", " + p.nome);
            g::_definir_senha_padrao_staff_para_testes(p.valor);
            std::filesystem::remove(g::caminho_senhas());
            switch (a.tipo) {
            case Arquivo::ausente: break;
            case Arquivo::danificado:
                gravar_arquivo(g::caminho_senhas(), J{{"professor", salgada_velha}}.dump().substr(0, 30));
                break;
            case Arquivo::lista: legado(J::array({salgada_velha})); break;
            case Arquivo::salgada: legado({{"professor", salgada_velha}}); break;
            case Arquivo::em_claro: legado({{"professor", "velha"}}); break;
            case Arquivo::cortada: legado({{"professor", "pbkdf2:sha256:200000:00"}}); break;
            case Arquivo::digest_curto:
                legado({{"professor", salgada_velha.substr(0, salgada_velha.size() - 2)}});
                break;
            case Arquivo::de_outro: legado({{"tecnico", g::forma_salgada("do-tecnico")}}); break;
            case Arquivo::numero: legado({{"professor", 1234}}); break;
            }
            const bool entrada_abre = a.tipo == Arquivo::salgada || a.tipo == Arquivo::em_claro;
            const bool entrada_inutil = a.tipo == Arquivo::cortada || a.tipo == Arquivo::digest_curto;
            const bool ilegivel = a.tipo == Arquivo::danificado || a.tipo == Arquivo::lista;
            const bool padrao_abre = p.tipo == Padrao::em_claro || p.tipo == Padrao::salgado;
            C com_a_velha, com_o_padrao;
            V vigente;
            if (entrada_abre) {
                com_a_velha = C::certa;
                com_o_padrao = C::errada;
                vigente = V::guardada;
            } else if (entrada_inutil) {
                com_a_velha = com_o_padrao = padrao_abre ? C::entrada_danificada : C::entrada_danificada_sem_padrao;
                vigente = V::entrada_danificada;
            } else if (padrao_abre) {
                com_a_velha = ilegivel ? C::errada_arquivo_ilegivel : C::errada;
                com_o_padrao = C::certa;
                vigente = V::padrao;
            } else {
                const C nada = p.tipo == Padrao::nenhum ? C::sem_senha : C::errada;
                com_a_velha = com_o_padrao = ilegivel ? C::sem_senha_arquivo_ilegivel : nada;
                vigente = V::nenhuma;
            }
            EXPECT_EQ(g::conferir_senha("professor", "velha"), com_a_velha);
            EXPECT_EQ(g::conferir_senha("professor", PADRAO), com_o_padrao);
            EXPECT_EQ(g::senha_vigente("professor"), vigente);
            EXPECT_EQ(g::chave_senha_vigente(vigente),
                      std::string(vigente == V::guardada             ? "senha.vale_guardada"
                                  : vigente == V::padrao             ? "senha.vale_padrao"
                                  : vigente == V::entrada_danificada ? "senha.vale_entrada_danificada"
                                                                     : "senha.vale_nenhuma"));
        }
    g::_definir_senha_padrao_staff_para_testes(PADRAO);
}

// Its neighbour, a machine of a campus whose backend is out of reach and
// holds no copy: a file that cannot be read leaves nothing to compare
// (the password could not be checked), while an entry that matches nothing
// still decides, with no default to fall back on once removed.
TEST_F(Senhas, RecusaNumaMaquinaDeCampusSemResposta)
{
    using C = g::ConferenciaSenha;
    campus();
    gravar_arquivo(g::caminho_senhas(), "{\"professor\": \"ab");
    EXPECT_EQ(g::conferir_senha("professor", "velha"), C::indisponivel);
    legado({{"professor", "pbkdf2:sha256:200000:00"}});
    EXPECT_EQ(g::conferir_senha("professor", "velha"), C::entrada_danificada_sem_padrao);
    legado({{"professor", g::_hash("velha")}});
    EXPECT_EQ(g::conferir_senha("professor", "velha"), C::certa);
    EXPECT_EQ(g::conferir_senha("professor", "outra"), C::errada);
}
