// The Mini screen's remote work against the stand-in Mini and backend, with
// the real K1 container and sealed envelopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include "base/pastas_escritas.h"
#include "dados/zip_memoria.h"
#include "rede/supabase_config.h"
#include "mini/acoes.h"
#include "mini/nucleo.h"
#include "suporte/respostas_json.h"
#include "suporte/backend_falso.h"
#include "suporte/mini_falso.h"
#include "suporte/pasta_temporaria.h"
#include "cripto/cripto.h"
#include "cripto/cripto_zk.h"
#include "rede/http.h"
#include "base/i18n.h"
#include "suporte/maquina_vinculada.h"
#include "suporte/espera.h"

namespace {

using namespace veltramond;
namespace fs = std::filesystem;
namespace cr = veltramond::cripto;
namespace zk = veltramond::cripto::cripto_zk;
using veltramond::base::i18n::t;
using veltramond::mini::Json;
using vt_teste::Falha;

// How often `pasta` is in the list of folders the start-up cleans.
long vezes_lembrada(const fs::path& pasta)
{
    const auto l = veltramond::base::pastas_escritas::lembradas();
    return std::count(l.begin(), l.end(), fs::absolute(pasta).lexically_normal());
}

std::string ler(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::pair<std::string, std::string>> entradas(const std::string& zip)
{
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* s = zip_source_buffer_create(zip.data(), zip.size(), 0, &e);
    zip_t* z = zip_open_from_source(s, ZIP_RDONLY, &e);
    std::vector<std::pair<std::string, std::string>> r;
    if (z == nullptr) return r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        std::string dados(st.size, '\0');
        zip_fread(f, dados.data(), st.size);
        zip_fclose(f);
        r.emplace_back(st.name, dados);
    }
    zip_discard(z);
    return r;
}

// An archive with the names exactly as given (no checks of the writer's).
std::string zip_cru(const std::vector<std::pair<std::string, std::string>>& itens)
{
    return vt_teste::zip_na_memoria(itens, true);
}

// Runs `corpo` in a child process whose files cannot grow past `limite`
// bytes (a write beyond fails as on a full disk). Its exit code, or -1 when
// it did not end within a minute or did not exit normally.
int em_processo_com_limite(rlim_t limite, const std::function<int()>& corpo)
{
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limite, limite};
        int rc = 99;
        if (::setrlimit(RLIMIT_FSIZE, &r) == 0) {
            try {
                rc = corpo();
            } catch (...) {
                rc = 98;
            }
        }
        ::_exit(rc);
    }
    int status = 0;
    if (!vt_teste::esperar_ate([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, std::chrono::minutes(1),
                               std::chrono::milliseconds(5))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string bytes_aleatorios(std::size_t n)
{
    std::mt19937 rnd(7);
    std::string r(n, '\0');
    for (char& c : r) c = static_cast<char>(rnd() & 0xff);
    return r;
}

class Acoes : public ::testing::Test {
protected:
    void SetUp() override
    {
        maquina_.backend(backend.url(), "pk");
        veltramond::mini::_definir_mini_url_para_testes(falso.url());
        fs::remove(cr::_caminho_k1());
        k1 = cr::aleatorio(32);
    }
    void TearDown() override
    {
        veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
        veltramond::rede::http::_limitar_timeout_para_testes(0);
        maquina_.desfazer();
        fs::remove(cr::_caminho_k1());
    }
    // A study with a key pair as creation leaves it; returns its private key.
    std::string com_chave(const std::string& id)
    {
        auto [priv, pub] = zk::gerar_par();
        const std::string env = cr::criptografar_com(k1, priv);
        falso.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
            s.pub_zk = cr::base64(pub);
            s.priv_zk_enc = cr::base64(env);
        });
        return pub;
    }
    vt_teste::BackendFalso backend;
    vt_teste::MaquinaVinculada maquina_;
    vt_teste::MiniFalso falso{backend};
    struct Pasta {
        fs::path p = vt_teste::nova_pasta("mini");
        const fs::path& caminho() const { return p; }
    } pasta;
    std::string k1;
};

TEST_F(Acoes, VisaoGeralPeloCampusOuPelaMaquina)
{
    falso.campus("7", "Centro");
    falso.maquina("fp-1", "7");
    falso.criar("7", "a", "A");
    // A campus id: one overview call, no lookup.
    veltramond::mini::Carga c =
        veltramond::mini::buscar_visao(Json{{"campus_id", "7"}}, "7", [] { return std::string("fp-1"); });
    EXPECT_EQ(c.blocos.size(), 1u);
    EXPECT_EQ(c.chaves.size(), 1u);
    EXPECT_EQ(backend.contar("/rest/v1/rpc/get_campus_info"), 0u);
    // No campus but a plano_id: the machine's campus is looked up first.
    c = veltramond::mini::buscar_visao(Json{{"plano_id", 3}}, nullptr, [] { return std::string("fp-1"); });
    EXPECT_EQ(c.campus_id, "7");
    const auto visoes = backend.pedidos_em("/rest/v1/rpc/get_mini_campus_overview");
    ASSERT_FALSE(visoes.empty());
    EXPECT_EQ(visoes.back().json()["p_campus_id"], "7");
    // An unknown machine, or a failing lookup: no overview call and no error.
    backend.limpar_pedidos();
    EXPECT_TRUE(veltramond::mini::buscar_visao(Json{{"plano_id", 3}}, nullptr, [] {
                    return std::string("outra");
                }).blocos.empty());
    backend.falhar("/rest/v1/rpc/get_campus_info", Falha::erro_http, 500);
    EXPECT_TRUE(veltramond::mini::buscar_visao(Json{{"plano_id", 3}}, nullptr, [] {
                    return std::string("fp-1");
                }).blocos.empty());
    EXPECT_EQ(backend.contar("/rest/v1/rpc/get_mini_campus_overview"), 0u);
    // No record at all: no call.
    EXPECT_TRUE(veltramond::mini::buscar_visao(Json::object(), nullptr, [] { return std::string(); }).blocos.empty());
    // The overview failing reaches the caller.
    backend.restaurar();
    backend.falhar("/rest/v1/rpc/get_mini_campus_overview", Falha::lixo);
    EXPECT_THROW(veltramond::mini::buscar_visao(Json::object(), "7", [] { return std::string(); }),
                 veltramond::mini::ErroMini);
}

TEST_F(Acoes, CriacaoComK1GuardaSoAChaveEnvelopada)
{
    ASSERT_TRUE(maquina_.k1(k1));
    const auto r = veltramond::mini::criar_pesquisa({"7", "Estudo", "Estudo-A", "", "  s3nh4"});
    EXPECT_EQ(r.estado, veltramond::mini::ResultadoCriacao::Estado::criada) << r.mensagem;
    EXPECT_FALSE(r.aviso_sem_zk);
    const auto rpc = backend.pedidos_em("/rest/v1/rpc/criar_mini_pesquisa").at(0).json();
    EXPECT_EQ(rpc.dump(), R"({"p_campus_id":"7","p_slug":"Estudo-A","p_nome":"Estudo","p_autores":null})");
    const std::string id = backend.linhas("mini_pesquisas").at(0)["id"];
    const vt_teste::PesquisaFalsa s = falso.pesquisa(id);
    EXPECT_EQ(s.senha, "  s3nh4");
    EXPECT_TRUE(s.inicializada);
    ASSERT_EQ(s.pub_zk.size(), 44u);
    ASSERT_EQ(s.priv_zk_enc.size(), 88u);
    const auto env = cr::de_base64(s.priv_zk_enc);
    ASSERT_TRUE(env && cr::eh_cifrado(*env));
    const auto priv = cr::descriptografar_com(k1, *env);
    ASSERT_TRUE(priv && priv->size() == 32);
    EXPECT_EQ(cr::base64(*zk::publica_de(*priv)), s.pub_zk);
    // The private key never went over the wire in clear.
    for (const auto& p : falso.pedidos()) EXPECT_EQ(p.corpo.find(cr::base64(*priv)), std::string::npos);
}

TEST_F(Acoes, CriacaoSemK1AvisaENaoEnviaChave)
{
    const auto r = veltramond::mini::criar_pesquisa({"7", "Estudo", "estudo", "Ana", "abcd"});
    EXPECT_EQ(r.estado, veltramond::mini::ResultadoCriacao::Estado::criada);
    EXPECT_TRUE(r.aviso_sem_zk);
    EXPECT_EQ(falso.contar("POST", "/api/pesquisas/"), 2u);
    EXPECT_EQ(falso.contar("POST", "/p/"), 0u);
    EXPECT_EQ(backend.linhas("mini_pesquisas").at(0)["autores"], "Ana");
}

TEST_F(Acoes, CriacaoRecusadaOuIncompletaNuncaPassaPorSucesso)
{
    falso.criar("7", "ja-existe", "X");
    auto r = veltramond::mini::criar_pesquisa({"7", "N", "ja-existe", "", "abcd"});
    EXPECT_EQ(r.estado, veltramond::mini::ResultadoCriacao::Estado::falhou);
    EXPECT_EQ(r.mensagem, t("mini.slug_ja_existe"));

    backend.rpc("criar_mini_pesquisa", [](const Json&) { return Json{{"erro", "codigo_novo"}}; });
    r = veltramond::mini::criar_pesquisa({"7", "N", "n", "", "abcd"});
    EXPECT_EQ(r.estado, veltramond::mini::ResultadoCriacao::Estado::falhou);
    EXPECT_EQ(r.mensagem, "codigo_novo");

    // Created, but the reply lacks the id: said, not passed off as a success.
    backend.rpc("criar_mini_pesquisa", [](const Json&) { return Json::object(); });
    r = veltramond::mini::criar_pesquisa({"7", "N", "n", "", "abcd"});
    EXPECT_EQ(r.estado, veltramond::mini::ResultadoCriacao::Estado::incompleta);
    EXPECT_EQ(r.mensagem, t("mini.criada_sem_id"));

    // The password step fails: nothing more is sent and the result says so.
    backend.rpc("criar_mini_pesquisa", [this](const Json&) {
        const std::string id = falso.criar("7", "nova", "N");
        return Json{{"id", id}, {"chave_painel", falso.pesquisa(id).chave_painel}};
    });
    ASSERT_TRUE(maquina_.k1(k1));
    falso.falhar("/api/pesquisas/", Falha::erro_http, 500, 1);
    falso.limpar_pedidos();
    r = veltramond::mini::criar_pesquisa({"7", "N", "nova", "", "abcd"});
    EXPECT_EQ(r.estado, veltramond::mini::ResultadoCriacao::Estado::incompleta);
    EXPECT_NE(r.mensagem.find(t("mini.etapa_senha")), std::string::npos) << r.mensagem;
    EXPECT_EQ(falso.pedidos().size(), 1u);

    // The backend call failing shows its own text; nothing was created.
    backend.falhar("/rest/v1/rpc/criar_mini_pesquisa", Falha::erro_http, 503);
    r = veltramond::mini::criar_pesquisa({"7", "N", "x", "", "abcd"});
    EXPECT_EQ(r.estado, veltramond::mini::ResultadoCriacao::Estado::falhou);
    EXPECT_EQ(r.mensagem, veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::erro_servidor));
}

// The creation's reply names the new study by its id, a text or a whole
// number: either goes on through every step, the number as its decimal
// text in each address. Any other value is no id: the creation is said to
// be left without one and nothing is sent to the Mini.
TEST_F(Acoes, CriacaoLeOIdComoTextoOuNumeroInteiro)
{
    ASSERT_TRUE(maquina_.k1(k1));
    using E = veltramond::mini::ResultadoCriacao::Estado;
    struct Caso {
        const char* nome;
        Json id;               // what the backend answers as "id"
        std::string esperado;  // the study's id on the Mini; empty: no id
    };
    const Caso casos[] = {
        {"numero", Json(123), "123"},
        {"numero grande", Json(9007199254740993LL), "9007199254740993"},
        {"texto", Json("00000000-0000-4000-8000-000000000777"), "00000000-0000-4000-8000-000000000777"},
        {"texto de algarismos", Json("456"), "456"},
        {"numero com ponto", Json(123.0), ""},
        {"fracao", Json(1.5), ""},
        {"true", Json(true), ""},
        {"null", Json(nullptr), ""},
        {"texto vazio", Json(""), ""},
        {"lista", Json::array({123}), ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string slug = std::string("s-") + std::to_string(&c - casos);
        if (!c.esperado.empty()) {
            vt_teste::PesquisaFalsa s;
            s.id = c.esperado;
            s.slug = slug;
            s.campus_id = "7";
            s.chave_painel = "KP-" + c.esperado;
            falso.repor(s);
        }
        backend.rpc("criar_mini_pesquisa", [&c](const Json&) {
            return Json{{"id", c.id}, {"chave_painel", "KP-" + c.esperado}};
        });
        falso.limpar_pedidos();
        const auto r = veltramond::mini::criar_pesquisa({"7", "N", slug, "", "abcd"});
        if (c.esperado.empty()) {
            EXPECT_EQ(r.estado, E::incompleta);
            EXPECT_EQ(r.mensagem, t("mini.criada_sem_id"));
            EXPECT_TRUE(falso.pedidos().empty());
            continue;
        }
        EXPECT_EQ(r.estado, E::criada) << r.mensagem;
        EXPECT_EQ(r.pesquisa_id, c.esperado);
        const auto s = falso.pesquisa(c.esperado);
        EXPECT_EQ(s.senha, "abcd");
        EXPECT_TRUE(s.inicializada);
        EXPECT_FALSE(s.priv_zk_enc.empty());
        EXPECT_EQ(falso.contar("POST", "/api/pesquisas/" + c.esperado + "/definir-senha"), 1u);
        EXPECT_EQ(falso.contar("POST", "/api/pesquisas/" + c.esperado + "/inicializar"), 1u);
        EXPECT_EQ(falso.contar("POST", "/p/" + slug + "/painel/chave-zk"), 1u);
    }
}

// The Mini out of reach half-way through a creation: the result names the
// study and the step left undone; finishing runs only what is missing, and
// removal takes the study away whole.
TEST_F(Acoes, CriacaoIncompletaSeConcluiOuSeRemove)
{
    ASSERT_TRUE(maquina_.k1(k1));
    std::string criado;
    std::string falha_em = "inicializar";
    backend.rpc("criar_mini_pesquisa", [this, &criado, &falha_em](const Json& c) {
        criado = falso.criar("7", c["p_slug"].get<std::string>(), "N");
        falso.falhar("/api/pesquisas/" + criado + "/" + falha_em, Falha::erro_http, 503, 1);
        return Json{{"id", criado}, {"chave_painel", falso.pesquisa(criado).chave_painel}};
    });
    using E = veltramond::mini::ResultadoCriacao::Estado;
    const veltramond::mini::NovaPesquisa nova{"7", "N", "nova", "", "abcd"};
    auto r = veltramond::mini::criar_pesquisa(nova);
    ASSERT_EQ(r.estado, E::incompleta);
    EXPECT_EQ(r.pesquisa_id, criado);
    EXPECT_EQ(r.etapa, "mini.etapa_inicializar");
    EXPECT_NE(r.mensagem.find(t("mini.etapa_inicializar")), std::string::npos) << r.mensagem;
    EXPECT_EQ(falso.pesquisa(criado).senha, "abcd");
    EXPECT_FALSE(falso.pesquisa(criado).inicializada);

    falso.limpar_pedidos();
    r = veltramond::mini::concluir_criacao(nova, r);
    EXPECT_EQ(r.estado, E::criada) << r.mensagem;
    EXPECT_TRUE(falso.pesquisa(criado).inicializada);
    EXPECT_FALSE(falso.pesquisa(criado).priv_zk_enc.empty());
    EXPECT_EQ(falso.contar("POST", "/api/pesquisas/" + criado + "/definir-senha"), 0u) << "a step done is not redone";

    // Left at its first step, the study can be removed whole.
    falha_em = "definir-senha";
    r = veltramond::mini::criar_pesquisa({"7", "M", "outra", "", "abcd"});
    ASSERT_EQ(r.estado, E::incompleta);
    EXPECT_EQ(r.etapa, "mini.etapa_senha");
    const std::string segundo = r.pesquisa_id;
    ASSERT_TRUE(falso.existe(segundo));
    EXPECT_EQ(veltramond::mini::excluir_pesquisa(segundo, "outra", r.chave_painel), std::nullopt);
    EXPECT_FALSE(falso.existe(segundo));
    for (const auto& linha : backend.linhas("mini_pesquisas")) EXPECT_NE(linha.value("id", Json()), Json(segundo));
}

TEST_F(Acoes, PortaoDeSenha)
{
    const std::string id = falso.criar("7", "s", "S", " com espacos ");
    using E = veltramond::mini::Verificacao::Estado;
    EXPECT_EQ(veltramond::mini::verificar_senha(id, " com espacos ").estado, E::ok);
    EXPECT_EQ(veltramond::mini::verificar_senha(id, "com espacos").estado, E::recusada);
    ASSERT_FALSE(falso.pedidos().empty());
    EXPECT_EQ(falso.pedidos().back().corpo, "senha=com+espacos");

    const std::vector<std::pair<std::string, E>> respostas = {{R"({"ok":true})", E::ok},
                                                              {R"({"ok":1})", E::recusada},
                                                              {R"({"ok":"true"})", E::recusada},
                                                              {R"({"ok":"false"})", E::recusada},
                                                              {R"({"ok":[true]})", E::recusada},
                                                              {R"({"ok":{"v":true}})", E::recusada},
                                                              {"{}", E::recusada},
                                                              {R"({"ok":""})", E::recusada},
                                                              {"[true]", E::falha},
                                                              {R"("ok")", E::falha},
                                                              {"", E::falha}};
    for (const auto& [corpo, estado] : respostas) {
        backend.rota("POST", "/api/pesquisas/x/verificar-senha",
                     [c = corpo](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::texto(c); });
        veltramond::mini::_definir_mini_url_para_testes(backend.url());
        EXPECT_EQ(veltramond::mini::verificar_senha("x", "a").estado, estado) << corpo;
    }
    // The password is right only on an "ok" that is JSON true.
    for (const Json& ok : vt_teste::respostas_de_todo_tipo()) {
        const std::string corpo = Json{{"ok", ok}}.dump();
        backend.rota("POST", "/api/pesquisas/x/verificar-senha",
                     [corpo](const vt_teste::PedidoGravado&) { return vt_teste::RespostaFalsa::texto(corpo); });
        veltramond::mini::_definir_mini_url_para_testes(backend.url());
        EXPECT_EQ(veltramond::mini::verificar_senha("x", "a").estado, ok == Json(true) ? E::ok : E::recusada) << corpo;
    }
    veltramond::mini::_definir_mini_url_para_testes(falso.url());
    falso.falhar("/api/", Falha::erro_http, 401, 1);
    const auto v = veltramond::mini::verificar_senha(id, "x");
    EXPECT_EQ(v.estado, E::falha);
    EXPECT_EQ(v.mensagem, veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::recusado));
}

TEST_F(Acoes, TrocaDaSenhaDoPainel)
{
    const std::string id = falso.criar("7", "s", "S", "velha");
    const std::string chave = falso.pesquisa(id).chave_painel;
    const std::string recusado = veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::recusado);
    // The Mini refusing the current password says so; a refused panel key
    // (another refusal) keeps the general text.
    EXPECT_EQ(veltramond::mini::alterar_senha_painel("s", chave, "errada", "nova1"),
              t("mini.erro_senha_atual_incorreta"));
    EXPECT_EQ(veltramond::mini::alterar_senha_painel("s", "outra-chave", "velha", "nova1"), recusado);
    EXPECT_EQ(falso.pesquisa(id).senha, "velha");
    EXPECT_EQ(veltramond::mini::alterar_senha_painel("s", chave, "velha", "nova1"), std::nullopt);
    EXPECT_EQ(falso.pesquisa(id).senha, "nova1");
    EXPECT_EQ(veltramond::mini::alterar_senha_painel("s", chave, "velha", "nova2"),
              t("mini.erro_senha_atual_incorreta"));
    falso.falhar("/p/", Falha::erro_http, 503);
    EXPECT_EQ(veltramond::mini::alterar_senha_painel("s", chave, "nova1", "nova2"), t("rede.falha_erro_servidor"));
}

TEST_F(Acoes, ExclusaoPeloPainelComRecursoAoBackend)
{
    const std::string a = falso.criar("7", "a", "A");
    EXPECT_EQ(veltramond::mini::excluir_pesquisa(a, "a", falso.pesquisa(a).chave_painel), std::nullopt);
    EXPECT_FALSE(falso.existe(a));
    EXPECT_EQ(backend.contar("/rest/v1/mini_pesquisas"), 0u);  // no backend call of its own

    // The panel does not know the study: the backend row goes.
    const std::string b = falso.criar("7", "b", "B");
    falso.falhar("/p/b/", Falha::erro_http, 404, 1);
    EXPECT_EQ(veltramond::mini::excluir_pesquisa(b, "b", "qualquer"), std::nullopt);
    EXPECT_TRUE(backend.linhas("mini_pesquisas").empty());

    // Any other panel failure keeps the backend row.
    const std::string c = falso.criar("7", "c", "C");
    for (const int status : {403, 500}) {
        falso.falhar("/p/c/", Falha::erro_http, status, 1);
        const auto msg = veltramond::mini::excluir_pesquisa(c, "c", falso.pesquisa(c).chave_painel);
        ASSERT_TRUE(msg);
        EXPECT_EQ(backend.linhas("mini_pesquisas").size(), 1u) << status;
    }
    // Without a panel key: only the backend row, no panel call.
    falso.limpar_pedidos();
    EXPECT_EQ(veltramond::mini::excluir_pesquisa(c, "c", ""), std::nullopt);
    EXPECT_TRUE(falso.pedidos().empty());
    EXPECT_TRUE(backend.linhas("mini_pesquisas").empty());
    // The backend deletion failing is reported.
    backend.falhar("/rest/v1/mini_pesquisas", Falha::erro_http, 500);
    EXPECT_TRUE(veltramond::mini::excluir_pesquisa("z", "", ""));
}

TEST_F(Acoes, ChavePrivadaDoEnvelopeK1OuNua)
{
    const std::string id = falso.criar("7", "s", "S");
    const std::string chave = falso.pesquisa(id).chave_painel;
    auto r = veltramond::mini::_obter_priv_zk("s", chave);
    EXPECT_FALSE(r.first);
    EXPECT_FALSE(r.second);

    com_chave(id);
    // A machine without K1: the ready message.
    r = veltramond::mini::_obter_priv_zk("s", chave);
    EXPECT_FALSE(r.first);
    EXPECT_EQ(r.second, t("mini.dados_cifrados_sem_k1"));
    ASSERT_TRUE(maquina_.k1(k1));
    r = veltramond::mini::_obter_priv_zk("s", chave);
    ASSERT_TRUE(r.first);
    EXPECT_EQ(r.first->size(), 32u);

    // A key that the Mini holds without the container is used unchanged, on
    // a machine with K1 and on one without, and opens what was sealed to it.
    const auto par = zk::gerar_par();
    const std::string nua = par.first, pub_nua = par.second;
    const std::string csv = "sujeito;fase\nBia;2\n";
    falso.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
        s.priv_zk_enc = cr::base64(nua);
        s.resultados = {{"nua.csv.vtrm", zk::selar(csv, pub_nua)}};
    });
    for (const bool com_k1 : {true, false}) {
        SCOPED_TRACE(com_k1 ? "com K1" : "sem K1");
        if (!com_k1) fs::remove(cr::_caminho_k1());
        r = veltramond::mini::_obter_priv_zk("s", chave);
        EXPECT_EQ(r.first, std::optional<std::string>(nua));
        EXPECT_FALSE(r.second);
        fs::remove(pasta.caminho() / "nua.csv");
        const auto d = veltramond::mini::baixar_arquivo("s", chave, "nua.csv.vtrm", pasta.caminho());
        ASSERT_TRUE(d.ok) << d.mensagem;
        EXPECT_EQ(ler(pasta.caminho() / "nua.csv"), csv);
    }
    // A key that is not base64 is a damaged answer, raised to the caller: never
    // taken for a study without a key.
    for (const std::string ruim : {"A", "!!!!", "####", "YWJj!", "YW Jj", "YWJj\n", "===="}) {
        falso.alterar(id, [ruim](vt_teste::PesquisaFalsa& s) { s.priv_zk_enc = ruim; });
        try {
            veltramond::mini::_obter_priv_zk("s", chave);
            ADD_FAILURE() << "aceita: " << ruim;
        } catch (const veltramond::mini::ErroMini& e) {
            EXPECT_EQ(std::string(e.what()),
                      veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::resposta_invalida))
                << ruim;
        }
    }
}

TEST_F(Acoes, DownloadDeUmResultadoAbreOSeladoEGravaOCsv)
{
    const std::string id = falso.criar("7", "s", "S");
    const std::string chave = falso.pesquisa(id).chave_painel;
    const std::string pub = com_chave(id);
    ASSERT_TRUE(maquina_.k1(k1));
    const std::string csv = "sujeito;fase\nAna;1\n";
    falso.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
        s.resultados = {{"Sessão 1.csv.vtrm", zk::selar(csv, pub)},
                        {"bruto.vtrm", "texto puro"},
                        {"../../fora.csv", "x"}};
    });
    // An older copy is replaced without asking.
    std::ofstream(pasta.caminho() / "Sessão 1.csv") << "antigo";
    auto r = veltramond::mini::baixar_arquivo("s", chave, "Sessão 1.csv.vtrm", pasta.caminho());
    ASSERT_TRUE(r.ok) << r.mensagem;
    EXPECT_EQ(ler(pasta.caminho() / "Sessão 1.csv"), csv);
    // The folder is remembered: the start-up clean-up visits it.
    EXPECT_EQ(vezes_lembrada(pasta.caminho()), 1);
    EXPECT_FALSE(fs::exists(pasta.caminho() / "Sessão 1.csv.vtrm"));
    EXPECT_EQ(falso.contar("GET", "/p/s/painel/csv/Sess%C3%A3o%201.csv.vtrm"), 1u);

    r = veltramond::mini::baixar_arquivo("s", chave, "bruto.vtrm", pasta.caminho());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ler(pasta.caminho() / "bruto.vtrm"), "texto puro");

    // A name that climbs out of the folder lands inside it.
    r = veltramond::mini::baixar_arquivo("s", chave, "../../fora.csv", pasta.caminho());
    ASSERT_TRUE(r.ok) << r.mensagem;
    EXPECT_TRUE(fs::exists(pasta.caminho() / "fora.csv"));

    // Without K1 the sealed file is never written.
    fs::remove(cr::_caminho_k1());
    fs::remove(pasta.caminho() / "Sessão 1.csv");
    r = veltramond::mini::baixar_arquivo("s", chave, "Sessão 1.csv.vtrm", pasta.caminho());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensagem, t("mini.dados_cifrados_sem_k1"));
    EXPECT_FALSE(fs::exists(pasta.caminho() / "Sessão 1.csv"));
    EXPECT_FALSE(fs::exists(pasta.caminho() / "Sessão 1.csv.vtrm"));
    // A study without a key: the file cannot be opened.
    falso.alterar(id, [](vt_teste::PesquisaFalsa& s) { s.priv_zk_enc.clear(); });
    r = veltramond::mini::baixar_arquivo("s", chave, "Sessão 1.csv.vtrm", pasta.caminho());
    EXPECT_EQ(r.mensagem, t("mini.erro_decifrar_arquivo"));
    // A failing download shows the friendly message.
    falso.falhar("/p/", Falha::erro_http, 503);
    r = veltramond::mini::baixar_arquivo("s", chave, "bruto.vtrm", pasta.caminho());
    EXPECT_EQ(r.mensagem, t("mini.erro_502_503_504"));
}

TEST_F(Acoes, ArquivoDeTodosOsResultados)
{
    const std::string id = falso.criar("7", "estudo 1?", "S");
    const std::string chave = falso.pesquisa(id).chave_painel;
    const std::string pub = com_chave(id);
    ASSERT_TRUE(maquina_.k1(k1));
    falso.alterar(id, [&](vt_teste::PesquisaFalsa& s) {
        s.resultados = {
            {"b.csv.vtrm", zk::selar("B", pub)}, {"a.csv", "A"}, {"sub/chave-zk.json", "fica"}, {"puro.vtrm", "P"}};
    });
    const auto r = veltramond::mini::baixar_tudo("estudo 1?", chave, pasta.caminho());
    ASSERT_TRUE(r.ok) << r.mensagem;
    EXPECT_EQ(vezes_lembrada(pasta.caminho()), 1);
    EXPECT_EQ(r.caminho, pasta.caminho() / "resultados_estudo_1_.zip");
    const auto e = entradas(ler(r.caminho));
    EXPECT_EQ(e, (std::vector<std::pair<std::string, std::string>>{
                     {"b.csv", "B"}, {"a.csv", "A"}, {"sub/chave-zk.json", "fica"}, {"puro.vtrm", "P"}}));

    // No key registered: nothing is saved.
    fs::remove(r.caminho);
    falso.alterar(id, [](vt_teste::PesquisaFalsa& s) { s.priv_zk_enc.clear(); });
    const auto sem = veltramond::mini::baixar_tudo("estudo 1?", chave, pasta.caminho());
    EXPECT_FALSE(sem.ok);
    EXPECT_EQ(sem.mensagem, t("mini.erro_decifrar_arquivos"));
    EXPECT_FALSE(fs::exists(pasta.caminho() / "resultados_estudo_1_.zip"));
}

TEST_F(Acoes, ArquivoRecebidoComEntradasPerigosasERecusado)
{
    const auto chave = [] { return std::pair<std::optional<std::string>, std::optional<std::string>>{}; };
    for (const char* nome : {"../fora.csv", "/abs.csv", "a\\..\\b.csv", "C:/x.csv"}) {
        const std::string bytes = zip_cru({{nome, "x"}, {"ok.csv", "y"}});
        std::string msg;
        EXPECT_THROW(veltramond::mini::reescrever_arquivo(bytes, chave, msg), veltramond::mini::ErroMini) << nome;
    }
    std::string msg;
    EXPECT_THROW(veltramond::mini::reescrever_arquivo("isto nao e zip", chave, msg), veltramond::mini::ErroMini);
    // Only the key file: an empty archive.
    const auto vazio = veltramond::mini::reescrever_arquivo(zip_cru({{"chave-zk.json", "{}"}}), chave, msg);
    ASSERT_TRUE(vazio);
    EXPECT_TRUE(entradas(*vazio).empty());
}

// What stops the reading of a received archive, or a listed name that
// cannot be a file here, shows as a translated text in each language; the
// technical words stay in the detail, for the log.
TEST_F(Acoes, ArquivoRecusadoDizOMotivoNaLinguaDaTela)
{
    const auto chave = [] { return std::pair<std::optional<std::string>, std::optional<std::string>>{}; };
    const std::pair<const char*, std::string> ruins[] = {
        {"not a ZIP", "isto nao e zip"},
        {"an entry that climbs out", zip_cru({{"../fora.csv", "x"}, {"ok.csv", "y"}})},
        {"an absolute entry", zip_cru({{"/abs.csv", "x"}})},
        {"a cut-short archive", zip_cru({{"a.csv", std::string(4000, 'a')}}).substr(0, 60)},
    };
    const std::string id = falso.criar("7", "s", "S");
    const std::string chave_painel = falso.pesquisa(id).chave_painel;
    std::set<std::string> textos;
    for (const char* lingua : {"pt", "en", "es"}) {
        SCOPED_TRACE(lingua);
        veltramond::base::i18n::carregar(lingua);
        for (const auto& [caso, bytes] : ruins) {
            std::string msg;
            try {
                veltramond::mini::reescrever_arquivo(bytes, chave, msg);
                ADD_FAILURE() << caso << ": accepted";
            } catch (const veltramond::mini::ErroMini& e) {
                EXPECT_EQ(e.what(), t("mini.erro_arquivo_recebido")) << caso;
                EXPECT_FALSE(e.detalhe().empty()) << caso;
                EXPECT_EQ(veltramond::mini::_msg_erro_amigavel(e).find(e.detalhe()), std::string::npos) << caso;
                textos.insert(e.what());
            }
        }
        const auto r = veltramond::mini::baixar_arquivo("s", chave_painel, "pasta/..", pasta.caminho());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.mensagem.find(t("mini.erro_nome_arquivo")), std::string::npos) << r.mensagem;
        textos.insert(t("mini.erro_nome_arquivo"));
    }
    veltramond::base::i18n::carregar("pt");
    EXPECT_EQ(textos.size(), 6u) << "not a text of its own in each language";
}

// A download whose writing fails part-way (the file may not grow past 16 KiB,
// as on a full disk) reports the failure, keeps an older copy as it was and
// leaves no cut-short file under the target's name.
TEST_F(Acoes, GravacaoInterrompidaMantemOArquivoAnterior)
{
    const std::string id = falso.criar("7", "s", "S");
    const std::string chave = falso.pesquisa(id).chave_painel;
    const std::string grande = bytes_aleatorios(256 * 1024);
    falso.alterar(id, [&](vt_teste::PesquisaFalsa& s) { s.resultados = {{"grande.csv", grande}}; });
    struct Caso {
        const char* nome;
        const char* arquivo;
        bool havia_copia;
        std::function<veltramond::mini::ResultadoDownload(const fs::path&)> baixar;
    };
    const auto um = [&](const fs::path& p) { return veltramond::mini::baixar_arquivo("s", chave, "grande.csv", p); };
    const auto tudo = [&](const fs::path& p) { return veltramond::mini::baixar_tudo("s", chave, p); };
    const Caso casos[] = {{"um arquivo sobre outro", "grande.csv", true, um},
                          {"um arquivo novo", "grande.csv", false, um},
                          {"todos sobre o anterior", "resultados_s.zip", true, tudo},
                          {"todos, novo", "resultados_s.zip", false, tudo}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path pasta_caso = vt_teste::nova_pasta("mini-limite");
        const fs::path alvo = pasta_caso / c.arquivo;
        if (c.havia_copia) std::ofstream(alvo, std::ios::binary) << "antigo";
        const int rc = em_processo_com_limite(16 * 1024, [&] {
            const veltramond::mini::ResultadoDownload r = c.baixar(pasta_caso);
            return r.ok ? 1 : r.mensagem.empty() ? 2 : 0;
        });
        EXPECT_EQ(rc, 0) << "1: reported as saved, 2: failed without a message";
        if (c.havia_copia)
            EXPECT_TRUE(ler(alvo) == "antigo") << "the older copy now holds " << ler(alvo).size() << " bytes";
        else
            EXPECT_FALSE(fs::exists(alvo));
    }
    // With room, the same downloads go through.
    ASSERT_TRUE(veltramond::mini::baixar_arquivo("s", chave, "grande.csv", pasta.caminho()).ok);
    EXPECT_EQ(ler(pasta.caminho() / "grande.csv"), grande);
}

// The archive's entry count is bounded: 20,000 empty entries are an archive
// like any other, one more is refused and nothing is saved.
TEST_F(Acoes, ArquivoDeTodosComEntradasDemaisERecusado)
{
    const std::string id = falso.criar("7", "s", "S");
    const std::string chave = falso.pesquisa(id).chave_painel;
    for (const int n : {20000, 20001}) {
        SCOPED_TRACE(n);
        falso.alterar(id, [n](vt_teste::PesquisaFalsa& s) {
            s.resultados.clear();
            for (int i = 0; i < n; ++i) s.resultados.emplace_back("r" + std::to_string(i) + ".csv", "");
        });
        const fs::path alvo = pasta.caminho() / "resultados_s.zip";
        fs::remove(alvo);
        const auto r = veltramond::mini::baixar_tudo("s", chave, pasta.caminho());
        if (n == 20000) {
            ASSERT_TRUE(r.ok) << r.mensagem;
            const std::string salvo = ler(alvo);
            zip_error_t e;
            zip_error_init(&e);
            zip_source_t* fonte = zip_source_buffer_create(salvo.data(), salvo.size(), 0, &e);
            zip_t* z = zip_open_from_source(fonte, ZIP_RDONLY, &e);
            ASSERT_NE(z, nullptr);
            EXPECT_EQ(zip_get_num_entries(z, 0), n);
            zip_discard(z);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.mensagem.empty());
            EXPECT_FALSE(fs::exists(alvo));
        }
    }
}

}  // namespace
