// The substitutos tool's stand-ins as a person uses them: the files it prints
// point a data folder at them, an experiment published for an institution
// whose name has a space reaches a second data folder by lab sync, and the
// commands typed while it runs change what the services answer.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include "base/_base.h"
#include "dados/gerenciador.h"
#include "dados/gerenciador_senhas.h"
#include "dados/historico.h"
#include "dados/sync_sessao.h"
#include "dados/update_auto.h"
#include "rede/supabase_config.h"
#include "substitutos.h"
#include "suporte/pasta_temporaria.h"
#include "instituicao/api_interno.h"
#include "cripto/cripto.h"
#include "cripto/cripto_zk.h"
#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"
#include "suporte/maquina_vinculada.h"

namespace fs = std::filesystem;
namespace gr = veltramond::dados::gerenciador;
namespace pub = veltramond::sync::publicador;
namespace sinc = veltramond::sync::sincronizador;
namespace cripto = veltramond::cripto;
namespace cfg = veltramond::rede::supabase_config;
using Json = nlohmann::ordered_json;

namespace {

// The one 32-byte key that usar_pasta installs in each data folder it prepares, so two folders in
// the same test hold the same institution key.
const std::string K1(32, '\x5c');
// Must equal the institution in the printed membership file, which the first test checks. It is
// also the `grupo` of index rows and the first segment of stored object paths, so its space
// travels through those requests too.
const std::string INST = "Universidade Exemplo";

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string rather than an error, which the callers then see as missing ini values or a JSON parse
// failure.
std::string ler(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of `chave` in ini lines ("" when absent).
std::string valor_ini(const std::string& linhas, const std::string& chave)
{
    std::istringstream in(linhas);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(chave + " = ", 0) == 0) return l.substr(chave.size() + 3);
    return {};
}

class Substitutos : public ::testing::Test {
protected:
    void SetUp() override
    {
        substitutos::Opcoes o;
        o.pasta = vt_teste::nova_pasta("substitutos");
        o.senha_staff = "segredo";
        s = std::make_unique<substitutos::Substitutos>(o);
        // Has to run before the ini is read below, since it writes the file.
        s->escrever_configuracao();
        // What the program reads from the printed veltramond.ini lines.
        const std::string ini = ler(o.pasta / "veltramond.ini");
        cfg::_definir_para_testes(valor_ini(ini, "supabase_url"), valor_ini(ini, "supabase_key"));
        pub::_definir_vps_base_para_testes(valor_ini(ini, "vps_base"));
        ::unsetenv(veltramond::instituicao::api::_ENV_ATIVA);
        // Kept for TearDown, because usar_pasta overwrites the variable, sometimes twice in one
        // test.
        localappdata_antes = std::getenv("LOCALAPPDATA");
    }
    void TearDown() override
    {
        maquina_.desfazer();
        ::setenv("LOCALAPPDATA", localappdata_antes.c_str(), 1);
        // Runs after LOCALAPPDATA is back to its old value, so whatever these modules work out
        // next comes from the restored folder and not from the test's.
        reiniciar_pastas();
        pub::_definir_vps_base_para_testes("");
        cfg::_definir_para_testes("", "");
        s.reset();
    }
    // Makes the modules that depend on the data folder start afresh within the same process. Call
    // it after each change of LOCALAPPDATA; changing the variable alone does not imitate a second
    // copy of the program.
    static void reiniciar_pastas()
    {
        veltramond::base::_reiniciar_para_testes();
        gr::_reiniciar_para_testes();
        veltramond::instituicao::maquina::_reiniciar_para_testes();
    }
    // A data folder of its own, as a second copy of the program started with
    // another LOCALAPPDATA sees it: the printed membership file and the
    // institution key in place.
    void usar_pasta(const std::string& nome)
    {
        ::setenv("LOCALAPPDATA", vt_teste::nova_pasta(nome).c_str(), 1);
        // The order matters: the variable first, then the reset, and only then the membership file
        // and the key, so that both are set up for the new folder.
        reiniciar_pastas();
        maquina_.vinculo_bruto(s->vinculo_json());
        // A fatal assertion in a helper leaves only the helper, so the test itself would carry on
        // after a failure here. It also obliges usar_pasta to return void.
        ASSERT_TRUE(maquina_.k1(K1));
    }
    // Looks only among the "aula" experiments of the current data folder, so the answer changes
    // after usar_pasta. An id that is not listed gives nullopt.
    std::optional<Json> registro(const std::string& id)
    {
        for (const auto& r : gr::listar("aula"))
            if (r.value("id", "") == id) return r;
        return std::nullopt;
    }

    std::unique_ptr<substitutos::Substitutos> s;
    vt_teste::MaquinaVinculada maquina_;
    std::string localappdata_antes;
};

TEST_F(Substitutos, ArquivosImpressosApontamParaOsSubstitutos)
{
    // Read back from disk, so these checks cover what was really written and compare it with the
    // addresses the running services report.
    const std::string ini = ler(s->opcoes().pasta / "veltramond.ini");
    EXPECT_EQ(valor_ini(ini, "supabase_url"), s->backend().url());
    EXPECT_EQ(valor_ini(ini, "mini_url"), s->mini().url());
    EXPECT_FALSE(valor_ini(ini, "supabase_key").empty());
    const Json v = Json::parse(ler(s->opcoes().pasta / "vinculo.json"));
    EXPECT_EQ(v["instituicao"], INST);
    EXPECT_EQ(v["plano_id"], substitutos::PLANO_ID);
    EXPECT_EQ(v["campus_id"], substitutos::CAMPUS_ID);
    // Every address printed is on this machine.
    for (const char* chave : {"supabase_url", "mini_url", "vps_base", "site_releases"})
        EXPECT_EQ(valor_ini(ini, chave).rfind("http://127.0.0.1:", 0), 0u) << chave;
}

TEST_F(Substitutos, PublicadoNumaPastaChegaNaOutraPelaSincronizacao)
{
    // The first folder plays the publishing machine. Publishing must leave exactly one index row
    // and one stored object, both under the institution's name with its space intact.
    usar_pasta("labA");
    const Json exp = gr::criar("aula", "Labirinto em T");
    const std::string id = exp.value("id", "");
    const auto [ok, msg] = pub::publicar(exp, "aula", INST);
    ASSERT_TRUE(ok) << msg;
    const Json linhas = s->backend().linhas(pub::_IDX_TABLE);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0]["grupo"], INST);
    const auto objetos = s->backend().objetos(pub::_BUCKET);
    ASSERT_EQ(objetos.size(), 1u);
    EXPECT_EQ(objetos[0].rfind(INST + "/", 0), 0u) << objetos[0];

    usar_pasta("labB");
    // Shows that the second folder starts without the experiment. Without this check, finding it
    // later would not prove that the sync brought it.
    ASSERT_FALSE(registro(id));
    sinc::_sincronizar(INST, "aula", substitutos::CAMPUS_ID);
    const auto recebido = registro(id);
    ASSERT_TRUE(recebido);
    EXPECT_EQ((*recebido)["nome"], "Labirinto em T");
    // Receiving the package also leaves one acknowledgement row in the backend.
    EXPECT_EQ(s->backend().linhas(pub::_ACK_TABLE).size(), 1u);
}

TEST_F(Substitutos, FalhaPorComandoEVoltaAoNormal)
{
    usar_pasta("labC");
    const Json exp = gr::criar("aula", "Escolha com atraso");
    // With no status given, the command uses 503, and the reply spells out the status in force.
    EXPECT_EQ(s->comando("backend fora"), "ok: backend fora 503\n");
    EXPECT_FALSE(pub::publicar(exp, "aula", INST).first);
    // The failed attempt must leave no index row behind, so that the same experiment can be
    // published once the backend answers again.
    EXPECT_TRUE(s->backend().linhas(pub::_IDX_TABLE).empty());
    s->comando("backend normal");
    EXPECT_TRUE(pub::publicar(exp, "aula", INST).first);

    httplib::Client mini(s->mini().url());
    // The cases run in order and each command replaces the state left by the one before: "tudo
    // fora" turns the Mini's 403 into 503, and "tudo normal" then clears it. Reordering them
    // changes what is tested.
    const struct {
        std::string comando;
        int status;
    } casos[] = {{"mini erro 502", 502}, {"mini recusar", 403}, {"tudo fora", 503}, {"tudo normal", 200}};
    for (const auto& c : casos) {
        s->comando(c.comando);
        const auto r = mini.Get("/health");
        ASSERT_TRUE(r) << c.comando;
        EXPECT_EQ(r->status, c.status) << c.comando;
    }
    EXPECT_NE(s->comando("lua fora").find("desconhecido"), std::string::npos);
}

// "lento" delays every answer of its target, and the answer is still the
// normal one; "normal" lifts it.
TEST_F(Substitutos, LentoAtrasaAsRespostasSemMudarElas)
{
    using Relogio = std::chrono::steady_clock;
    httplib::Client backend(s->backend().url()), mini(s->mini().url());
    // Returns the status and the elapsed time. A request with no answer gives -1, so a lost
    // connection fails the status check instead of passing as a fast or slow reply.
    const auto medir = [](httplib::Client& c, const char* caminho) {
        const auto t0 = Relogio::now();
        const auto r = c.Get(caminho);
        return std::pair{r ? r->status : -1, Relogio::now() - t0};
    };
    // Serves as both bounds: a slowed answer must take at least this long and a normal one less. A
    // much smaller value would let an ordinary slow moment on the machine fail the upper bound.
    const std::chrono::milliseconds atraso(1000);
    EXPECT_EQ(s->comando("backend lento 1000"), "ok: backend lento 1000 ms\n");
    auto [status, tempo] = medir(backend, "/rest/v1/config_sistema?select=id");
    EXPECT_EQ(status, 200);
    EXPECT_GE(tempo, atraso);
    std::tie(status, tempo) = medir(mini, "/health");
    EXPECT_EQ(status, 200);
    EXPECT_LT(tempo, atraso) << "only the backend was slowed";
    s->comando("tudo lento 1000");
    std::tie(status, tempo) = medir(mini, "/health");
    EXPECT_EQ(status, 200);
    EXPECT_GE(tempo, atraso);
    s->comando("tudo normal");
    std::tie(status, tempo) = medir(backend, "/rest/v1/config_sistema?select=id");
    EXPECT_EQ(status, 200);
    EXPECT_LT(tempo, atraso);
    // A zero delay, a delay that is not a number and an unknown target are each refused. Only the
    // missing "ok" at the start is checked, not the wording.
    for (const char* errado : {"backend lento 0", "backend lento x", "relay lento 10"})
        EXPECT_EQ(s->comando(errado).rfind("ok", 0), std::string::npos) << errado;
}

// A result sealed by the tool, as the Mini's server seals it, opens with the
// study's private key through the program's own code.
TEST_F(Substitutos, ResultadoSeladoAbreComAChaveDoEstudo)
{
    namespace zk = veltramond::cripto::cripto_zk;
    // The private key comes first in the pair. Inside this test `pub` is the public key and hides
    // the namespace alias of the same name.
    const auto [priv, pub] = zk::gerar_par();
    const std::string id = s->mini().criar(substitutos::CAMPUS_ID, "estudo-a", "Estudo A", "senha");
    // This second study never receives a public key, which sets up the refusal checked at the end.
    const std::string sem_chave = s->mini().criar(substitutos::CAMPUS_ID, "estudo-b", "Estudo B", "senha");
    s->mini().alterar(id, [&](vt_teste::PesquisaFalsa& e) { e.pub_zk = substitutos::base64(pub); });

    // The study can be named by its slug, as here, or by its id, as in the next command. Both
    // results must land in the same study.
    EXPECT_EQ(s->comando("resultado estudo-a Ana").rfind("ok", 0), 0u);
    EXPECT_EQ(s->comando("resultado " + id + " Bia").rfind("ok", 0), 0u);
    const auto resultados = s->mini().pesquisa(id).resultados;
    ASSERT_EQ(resultados.size(), 2u);
    // Results are kept in the order they were made, so index 0 is the first command's. Each file
    // name starts with its participant and an underscore, and the opened text must hold that
    // participant's line.
    for (const auto& [nome, quem] : {std::pair{0, "Ana"}, std::pair{1, "Bia"}}) {
        const auto& [arquivo, dados] = resultados[static_cast<std::size_t>(nome)];
        EXPECT_EQ(arquivo.rfind(std::string(quem) + "_", 0), 0u) << arquivo;
        EXPECT_TRUE(zk::eh_selado(dados));
        const auto aberto = zk::abrir(dados, priv);
        ASSERT_TRUE(aberto) << arquivo;
        EXPECT_NE(aberto->find(std::string("Participante,") + quem + "\n"), std::string::npos) << *aberto;
    }
    // A freshly generated private key must open nothing, which shows that the successful opening
    // above depended on the study's own key.
    EXPECT_FALSE(zk::abrir(resultados[0].second, zk::gerar_par().first)) << "opens with any key";
    // The overview counts the sessions.
    for (const auto& l : s->backend().linhas("mini_pesquisas")) {
        // The table also holds the row of the study without a key, so only the matching row is
        // checked: two results count as two sessions.
        if (l["id"] == id) {
            EXPECT_EQ(l["sessoes"], 2);
        }
    }

    // Covers an unknown study and a known one without a public key. Neither command may report
    // success, and the study without a key must still have no results.
    for (const std::string errado : {"resultado estudo-z Ana", "resultado estudo-b Ana"})
        EXPECT_EQ(s->comando(errado).rfind("ok", 0), std::string::npos) << errado;
    EXPECT_TRUE(s->mini().pesquisa(sem_chave).resultados.empty());
}

// The session history through the program's own sender and reader: the
// record goes sealed, comes back whole, a second send of the same session
// replaces the first, and the filters apply.
TEST_F(Substitutos, HistoricoGuardaELista)
{
    namespace hist = veltramond::dados::historico;
    usar_pasta("labH");
    hist::Sessao sessao;
    sessao.instituicao = INST;
    sessao.machine_id = "m-lab-01";
    sessao.hostname = "LAB-01";
    sessao.experimento_nome = "Labirinto em T";
    sessao.ambiente = "aula";
    sessao.sujeito = "Ana Souza";
    sessao.finalizado_em = veltramond::base::tempo_iso::agora();
    sessao.iniciado_em = sessao.finalizado_em - std::chrono::minutes(5);
    sessao.total_respostas = 42;
    sessao.concluido = true;
    hist::registrar(sessao);
    // Sending happens in the background. Waiting after each record fixes the order of arrival, so
    // the second send really comes after the first, and the table is not read too early.
    ASSERT_TRUE(hist::_aguardar_envios_para_testes(std::chrono::seconds(20)));
    sessao.total_respostas = 43;  // the same session sent again
    hist::registrar(sessao);
    ASSERT_TRUE(hist::_aguardar_envios_para_testes(std::chrono::seconds(20)));
    // A different participant, environment and start time make this a separate session. Starting
    // an hour earlier also places it second in the newest-first listing.
    auto outra = sessao;
    outra.sujeito = "Bia Lima";
    outra.ambiente = "pesquisa";
    outra.iniciado_em -= std::chrono::hours(1);
    hist::registrar(outra);
    ASSERT_TRUE(hist::_aguardar_envios_para_testes(std::chrono::seconds(20)));

    const auto linhas = s->backend().linhas("historico_experimentos");
    // Three sends leave two rows, because the repeated session replaced its first record. The 43
    // checked below shows that the later copy was kept.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_FALSE(s->backend().algum_pedido_contem("Ana Souza")) << "a name went in clear";

    const auto todas = hist::listar(INST);
    ASSERT_EQ(todas.size(), 2u);
    EXPECT_EQ(todas[0].value("sujeito", ""), "Ana Souza") << "newest first";
    EXPECT_EQ(todas[0].value("experimento_nome", ""), "Labirinto em T");
    EXPECT_EQ(todas[0].value("total_respostas", 0), 43);
    // An empty field places no restriction, and filled fields must all match. The last case pairs
    // an environment and a participant that each exist, but in different sessions, so it expects
    // 0.
    const struct {
        std::string ambiente, sujeito;
        std::size_t n;
    } filtros[] = {{"aula", "", 1}, {"pesquisa", "", 1}, {"", "Bia Lima", 1}, {"", "Caio", 0}, {"aula", "Bia Lima", 0}};
    for (const auto& f : filtros)
        EXPECT_EQ(hist::listar(INST, "", f.ambiente, f.sujeito).size(), f.n) << f.ambiente << "/" << f.sujeito;
}

// Password recovery: the code the tool shows serves once, for its target.
TEST_F(Substitutos, CodigoDeRecuperacaoServeUmaVezParaOSeuAlvo)
{
    namespace senhas = veltramond::dados::gerenciador;
    usar_pasta("labR");
    httplib::Client c(s->backend().url());
    // Requests a code for the target and then reads it from the tool's own command, since the
    // answer to the request is checked only for `enviado`.
    const auto pedir = [&](const std::string& alvo) {
        const auto r = c.Post("/functions/v1/otp-recuperar-senha",
                              Json{{"plano_id", substitutos::PLANO_ID}, {"alvo", alvo}, {"campus_id", "1"}}.dump(),
                              "application/json");
        EXPECT_TRUE(r && Json::parse(r->body).value("enviado", false)) << alvo;
        const std::string texto = s->comando("codigo");
        // The reply ends with the six digits and one final character. If it ends in "123456" plus
        // a newline, the last seven characters hold both, and taking six of them leaves "123456".
        return texto.substr(texto.size() - 7, 6);
    };
    // True only when the call answers 200 and its body says ok. A refusal and a lost connection
    // both read as false.
    const auto redefinir = [&](const std::string& proc, Json corpo) {
        const auto r = c.Post("/rest/v1/rpc/" + proc, corpo.dump(), "application/json");
        return r && r->status == 200 && Json::parse(r->body).value("ok", false);
    };
    const std::string nova = senhas::_hash("nova-senha");
    std::string codigo = pedir("campus");
    ASSERT_EQ(codigo.find_first_not_of("0123456789"), std::string::npos) << codigo;
    Json campus{
        {"p_plano_id", substitutos::PLANO_ID}, {"p_codigo", codigo}, {"p_hash_novo", nova}, {"p_campus_id", "1"}};
    Json errado = campus;
    // Picks a code sure to differ from the real one, even when the real one happens to be
    // "000000".
    errado["p_codigo"] = codigo == "000000" ? "000001" : "000000";
    // The two refusals come before the valid use on purpose: neither a wrong code nor a try at the
    // other target may use up the campus code, which must still work afterwards.
    EXPECT_FALSE(redefinir("redefinir_senha_campus_otp", errado));
    EXPECT_FALSE(redefinir("redefinir_senha_responsavel",
                           {{"p_plano_id", substitutos::PLANO_ID}, {"p_codigo", codigo}, {"p_senha_hash", "x"}}))
        << "a campus code reset the Responsible Professor's password";
    ASSERT_TRUE(redefinir("redefinir_senha_campus_otp", campus));
    EXPECT_FALSE(redefinir("redefinir_senha_campus_otp", campus)) << "the code served twice";
    // One campus reset sets the password of both profiles. The new hash is checked through the
    // program's own function, not by reading the table.
    for (const char* perfil : {"professor", "tecnico"})
        EXPECT_EQ(senhas::_verificar_supabase_senha_campus(substitutos::CAMPUS_ID, perfil, nova), true) << perfil;

    // The campus code is spent by now and was for another target, so this reset needs a code of
    // its own.
    codigo = pedir("responsavel");
    ASSERT_TRUE(
        redefinir("redefinir_senha_responsavel",
                  {{"p_plano_id", substitutos::PLANO_ID}, {"p_codigo", codigo}, {"p_senha_hash", "pbkdf2$novo"}}));
    const auto r =
        c.Post("/rest/v1/rpc/get_responsavel", Json{{"p_plano_id", substitutos::PLANO_ID}}.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(Json::parse(r->body).at(0).value("senha_hash", ""), "pbkdf2$novo");
}

TEST_F(Substitutos, VersaoOferecidaTemImagemAssinadaComAChaveImpressa)
{
    // The text becomes part of a download path, as the address below shows, so one that could
    // climb out of its folder is refused.
    EXPECT_NE(s->comando("versao ../x").find("invalida"), std::string::npos);
    s->comando("versao 9.9.9");
    const Json linha = s->backend().linhas("config_sistema").at(0);
    EXPECT_EQ(linha["versao_atual"], "9.9.9");
    const std::string ini = ler(s->opcoes().pasta / "veltramond.ini");
    httplib::Client c(valor_ini(ini, "site_releases"));
    const std::string caminho = "/releases/download/v9.9.9/Veltramond-v9.9.9-x86_64.AppImage";
    const auto imagem = c.Get(caminho), assinatura = c.Get(caminho + ".sig");
    ASSERT_TRUE(imagem && assinatura);
    ASSERT_EQ(imagem->status, 200);
    // An Ed25519 signature is exactly 64 bytes, so this also rules out an error page or a
    // signature sent as text.
    ASSERT_EQ(assinatura->body.size(), 64u);

    const std::string b64 = valor_ini(ini, "chave_publica_atualizacao");
    // A 32-byte key in base64 takes 44 characters, the last one padding. EVP_DecodeBlock counts
    // the padding as a zero byte and so returns 33 rather than 32; only the first 32 bytes go into
    // the key.
    ASSERT_EQ(b64.size(), 44u) << ini;
    unsigned char pub[48];
    ASSERT_EQ(EVP_DecodeBlock(pub, reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size())),
              33);
    EVP_PKEY* k = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pub, 32);
    ASSERT_NE(k, nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named, and the image has to be verified in a
    // single call rather than piece by piece.
    ASSERT_EQ(EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, k), 1);
    const int r = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(assinatura->body.data()), 64,
                                   reinterpret_cast<const unsigned char*>(imagem->body.data()), imagem->body.size());
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(k);
    EXPECT_EQ(r, 1);
}

// The procedures the screens call, through the program's own callers, with
// this machine's membership file in place.
TEST_F(Substitutos, ProcedimentosDaInstituicaoComoOProgramaOsChama)
{
    namespace senhas = veltramond::dados::gerenciador;
    namespace upd = veltramond::dados::update_auto;
    namespace sessao = veltramond::dados::sync_sessao;
    usar_pasta("labD");

    // The answer has three states: true, false and nullopt for no answer. Comparing with true and
    // false, instead of testing the optional itself, keeps a wrong password apart from a missing
    // one.
    EXPECT_EQ(senhas::_verificar_supabase_senha_inst(INST, "professor", senhas::_hash("segredo")), true);
    EXPECT_EQ(senhas::_verificar_supabase_senha_inst(INST, "professor", senhas::_hash("outra")), false);
    // No campus password stored: no answer, and the program falls back to its own.
    EXPECT_EQ(senhas::_verificar_supabase_senha_campus(substitutos::CAMPUS_ID, "professor", senhas::_hash("segredo")),
              std::nullopt);

    // A null campus sets the institution's default, and a campus id sets that campus's own value.
    // After the second call the campus reads false while the default stays true.
    ASSERT_TRUE(upd::_definir(nullptr, true, "Ana"));
    EXPECT_EQ(upd::obter_online(), true);
    ASSERT_TRUE(upd::_definir(substitutos::CAMPUS_ID, false, "Bia"));
    EXPECT_EQ(upd::obter_online(), false);  // the campus's own value wins
    EXPECT_EQ(upd::padrao_instituicao(), true);
    const auto log_upd = upd::log(10);
    ASSERT_EQ(log_upd.size(), 2u);
    EXPECT_EQ(log_upd[0]["responsavel"], "Bia");  // newest first

    // With nothing stored yet the answer is false, not an absent value.
    EXPECT_EQ(sessao::obter_online(), false);
    ASSERT_TRUE(sessao::definir(true));
    EXPECT_EQ(sessao::obter_online(), true);
    ASSERT_EQ(sessao::log(5).size(), 1u);

    // Two machines belong to this institution and only the first reports having the key, so the
    // summary must give 2 in total, 1 with the key and LAB-02 missing. The third row belongs to
    // another institution and must not be counted.
    s->backend().inserir("maquinas_ativas",
                         {{"fingerprint", INST}, {"machine_id", "m1"}, {"hostname", "LAB-01"}, {"k1_ok", true}});
    s->backend().inserir("maquinas_ativas", {{"fingerprint", INST}, {"machine_id", "m2"}, {"hostname", "LAB-02"}});
    s->backend().inserir("maquinas_ativas", {{"fingerprint", "Outra"}, {"machine_id", "m3"}, {"hostname", "X"}});
    const auto zk = veltramond::instituicao::maquina::status_zk_instituicao(INST);
    ASSERT_TRUE(zk);
    EXPECT_EQ((*zk)["maquinas_total"], 2);
    EXPECT_EQ((*zk)["maquinas_com_k1"], 1);
    ASSERT_EQ((*zk)["maquinas_faltando"].size(), 1u);
    EXPECT_EQ((*zk)["maquinas_faltando"][0]["hostname"], "LAB-02");
}

// The listing filters the program's table reads use, as one table of cases.
TEST_F(Substitutos, FiltrosDasListagens)
{
    // Each row differs in both environment and number, so the ids that come back show exactly
    // which rows a filter let through.
    for (const auto& [id, amb, n] : {std::tuple{"a", "aula", 1}, {"b", "pesquisa", 2}, {"c", "ambos", 3}})
        s->backend().inserir("pacotes_conteudo", {{"id", id}, {"ambiente", amb}, {"n", n}});
    httplib::Client c(s->backend().url());
    const struct {
        std::string consulta;
        std::string ids;
    } casos[] = {
        {"ambiente=eq.aula", "a"},
        {"ambiente=neq.aula", "bc"},
        {"n=gte.2", "bc"},
        {"ambiente=in.(ambos,aula)", "ac"},
        {"ambiente=in.(ambos,aula)&order=id", "ac"},
        {"ambiente=lt.x", ""},  // an operator the stand-in does not know matches nothing
    };
    for (const auto& caso : casos) {
        const auto r = c.Get("/rest/v1/pacotes_conteudo?select=id&" + caso.consulta);
        ASSERT_TRUE(r) << caso.consulta;
        std::string ids;
        // Joins the ids in the order received, so order is checked along with content. "n=gte.2"
        // keeps the rows with 2 and 3 and gives "bc"; the `in` list names "ambos" first, yet the
        // rows still come as "ac".
        for (const auto& l : Json::parse(r->body)) ids += l["id"].get<std::string>();
        EXPECT_EQ(ids, caso.ids) << caso.consulta;
    }
}

TEST_F(Substitutos, EstadoSalvoVoltaNaProximaPartida)
{
    s->backend().inserir(pub::_IDX_TABLE, {{"uuid", "u-1"}, {"grupo", INST}, {"ambiente", "aula"}});
    // The explicit length keeps the zero byte in the middle: 6 + 1 + 6 = 13. Built from the
    // literal alone, the string would stop at "pacote", and the test would not show that binary
    // content survives saving.
    s->backend().por_objeto(pub::_BUCKET, INST + "/aula/u-1.vltmd", std::string("pacote\0selado", 13));
    // The printed public key must stay the same after a restart, or a program configured with the
    // earlier ini lines could not verify later images.
    const std::string chave = valor_ini(s->linhas_ini(), "chave_publica_atualizacao");
    // A Mini study with everything the Mini keeps of it.
    const std::string estudo = s->mini().criar(substitutos::CAMPUS_ID, "estudo-a", "Estudo A", "senha1");
    s->mini().alterar(estudo, [](vt_teste::PesquisaFalsa& e) {
        e.pub_zk = "cHVi";
        e.priv_zk_enc = "cHJpdg==";
        e.pesquisadores = Json::array({{{"id", "r7"}, {"nome", "Ana"}}});
        e.sequencias = Json::array({{{"id", "s8"}, {"nome", "Seq"}, {"experimentos", {"x"}}}});
        e.resultados = {{"Ana.csv.vtrm", std::string("VTRM\x02\0\xff", 7)}};
    });
    const vt_teste::PesquisaFalsa antes = s->mini().pesquisa(estudo);
    s->salvar();
    substitutos::Opcoes o = s->opcoes();
    // The old instance is gone before the new one is built on the same options, so whatever the
    // new one knows can only come from what salvar wrote.
    s.reset();
    s = std::make_unique<substitutos::Substitutos>(o);
    // Loading is a separate step: neither the constructor nor SetUp calls it here.
    s->carregar();
    ASSERT_EQ(s->backend().linhas(pub::_IDX_TABLE).size(), 1u);
    EXPECT_EQ(s->backend().linhas(pub::_IDX_TABLE)[0]["uuid"], "u-1");
    EXPECT_EQ(s->backend().objeto(pub::_BUCKET, INST + "/aula/u-1.vltmd"), std::string("pacote\0selado", 13));
    EXPECT_EQ(valor_ini(s->linhas_ini(), "chave_publica_atualizacao"), chave);

    ASSERT_TRUE(s->mini().existe(estudo));
    const vt_teste::PesquisaFalsa depois = s->mini().pesquisa(estudo);
    EXPECT_EQ(depois.slug, antes.slug);
    EXPECT_EQ(depois.chave_painel, antes.chave_painel);
    EXPECT_EQ(depois.senha, antes.senha);
    EXPECT_EQ(depois.inicializada, antes.inicializada);
    EXPECT_EQ(depois.pub_zk, antes.pub_zk);
    EXPECT_EQ(depois.priv_zk_enc, antes.priv_zk_enc);
    EXPECT_EQ(depois.pesquisadores, antes.pesquisadores);
    EXPECT_EQ(depois.sequencias, antes.sequencias);
    EXPECT_EQ(depois.resultados, antes.resultados);
    // The study's row came back with the backend's tables, and new ids do not repeat old ones.
    EXPECT_EQ(s->backend().linhas("mini_pesquisas").size(), 1u);
    // Created after loading, so an id counter that restarted from its beginning would show up as a
    // clash with the restored study.
    const std::string nova = s->mini().criar(substitutos::CAMPUS_ID, "estudo-b", "Estudo B");
    EXPECT_NE(nova, estudo);
    httplib::Client mini(s->mini().url());
    httplib::Headers chave_painel{{"X-Chave-Painel", depois.chave_painel}};
    // Goes through the service itself: the restored slug must route the request, the restored
    // panel key must be accepted, and the saved result must be listed.
    const auto r = mini.Get("/p/estudo-a/painel/csvs", chave_painel);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(Json::parse(r->body).at(0).value("nome", ""), "Ana.csv.vtrm");
}

}  // namespace
