// The lab sync cycle against the stand-in backend: what each index row does
// to this machine's experiment store.

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <iterator>

#include <gtest/gtest.h>

#include "dados/gerenciador.h"
#include "publicador/ambiente_publicador.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "cripto/cripto.h"
#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"
#include "suporte/maquina_vinculada.h"

namespace fs = std::filesystem;
namespace gr = veltramond::dados::gerenciador;
namespace pub = veltramond::sync::publicador;
namespace sinc = veltramond::sync::sincronizador;
namespace cripto = veltramond::cripto;
using vt_teste::RespostaApi;
using Json = nlohmann::ordered_json;

namespace {

const std::string K1_CICLO(32, '\x33');
const std::string V1 = "2026-03-01T12:00:00+00:00";
const std::string V2 = "2026-03-02T12:00:00+00:00";

std::size_t threads_do_processo()
{
    const fs::directory_iterator tarefas("/proc/self/task");
    return static_cast<std::size_t>(std::distance(fs::begin(tarefas), fs::end(tarefas)));
}

class Ciclo : public vt_teste::AmbientePublicador {
protected:
    vt_teste::MaquinaVinculada maquina_;
    void SetUp() override
    {
        AmbientePublicador::SetUp();
        gr::_reiniciar_para_testes();
        for (const auto* amb : {"aula"}) {
            std::error_code ec;
            fs::remove(gr::_caminho(amb), ec);
            fs::remove(gr::_caminho(amb, true), ec);
        }
        ASSERT_TRUE(maquina_.k1(K1_CICLO));
        pub::_definir_vps_base_para_testes("http://127.0.0.1:1");
        // Packages pass through the temporary folder: one of this test's own,
        // so that a file left behind shows.
        const char* antes = std::getenv("TMPDIR");
        tmpdir_antes = antes ? std::optional<std::string>(antes) : std::nullopt;
        tmpdir = vt_teste::nova_pasta("tmp");
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        sinc::_definir_log_para_testes([this](const std::string& l) {
            std::lock_guard t(m);
            sync_log.push_back(l);
        });
    }
    void TearDown() override
    {
        // A cycle started in the background ends before what it reads is taken away.
        EXPECT_TRUE(sinc::_aguardar_ciclos_para_testes(std::chrono::seconds(30)));
        EXPECT_TRUE(fs::is_empty(tmpdir)) << "a package was left in the temporary folder";
        if (tmpdir_antes)
            ::setenv("TMPDIR", tmpdir_antes->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        sinc::_definir_log_para_testes(nullptr);
        sinc::remover_callback();
        pub::_definir_vps_base_para_testes("");
        maquina_.desfazer();
        AmbientePublicador::TearDown();
    }
    // Publishes `id` at version `v` into the stand-in (row and sealed package).
    void publicado(const std::string& id, const std::string& v, Json extra = Json::object())
    {
        const std::string plano = pacote(id, v);
        const std::string caminho = "G1/aula/" + id + ".vltmd";
        back.por_objeto(pub::_BUCKET, caminho, cripto::criptografar_com(K1_CICLO, plano));
        Json linha{{"uuid", id},         {"grupo", "G1"},
                   {"ambiente", "aula"}, {"status", "ativo_visivel"},
                   {"modificado_em", v}, {"storage_path", caminho},
                   {"travado", false},   {"sha256", pub::_sha256(plano)}};
        linha.update(extra);
        back.inserir(pub::_IDX_TABLE, linha);
    }
    static std::string pacote(const std::string& id, const std::string& v, const std::string& nome = {})
    {
        return pub::_gerar_vltmd_bytes(Json{
            {"id", id}, {"nome", nome.empty() ? "E " + id : nome}, {"modificado_em", v}, {"fases", Json::array()}});
    }
    // Trashed locally at `excluido_em`, written straight to the trash file.
    void na_lixeira(const std::string& id, const std::string& excluido_em)
    {
        lixeira.push_back(Json{{"id", id},
                               {"nome", "L " + id},
                               {"modificado_em", V1},
                               {"fases", Json::array()},
                               {"_excluido_em", excluido_em}});
        fs::create_directories(gr::_caminho("aula", true).parent_path());
        std::ofstream(gr::_caminho("aula", true), std::ios::binary | std::ios::trunc) << lixeira.dump();
    }
    Json lixeira = Json::array();
    fs::path tmpdir;
    std::optional<std::string> tmpdir_antes;
    // Written straight to the list file: saving through the store would stamp a new version.
    void local(const std::string& id, const std::string& v, const Json& extra = Json::object())
    {
        Json r{{"id", id}, {"nome", "L " + id}, {"modificado_em", v}, {"fases", Json::array()}};
        r.update(extra);
        locais.push_back(r);
        fs::create_directories(gr::_caminho("aula").parent_path());
        std::ofstream(gr::_caminho("aula"), std::ios::binary | std::ios::trunc) << locais.dump();
    }
    Json locais = Json::array();
    std::optional<Json> registro(const std::string& id, bool lixeira = false)
    {
        for (const auto& r : lixeira ? gr::listar_lixeira("aula") : gr::listar("aula"))
            if (r.value("id", "") == id) return r;
        return std::nullopt;
    }
    Json acks() const { return back.linhas(pub::_ACK_TABLE); }
    bool sync_contem(const std::string& s)
    {
        std::lock_guard t(m);
        for (const auto& l : sync_log)
            if (l.find(s) != std::string::npos) return true;
        return false;
    }
    std::mutex m;
    std::vector<std::string> sync_log;
};

TEST_F(Ciclo, ImportaNovoEAtualizaEConfirma)
{
    publicado("novo-0001", V1, {{"travado", true}});
    publicado("velho-001", V2);
    local("velho-001", V1);
    local("meu-00001", V1);  // never published: untouched
    sinc::_sincronizar("G1", "aula", "");
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{1, 1}));
    ASSERT_TRUE(registro("novo-0001"));
    EXPECT_EQ((*registro("novo-0001"))["travado"], true);
    EXPECT_EQ((*registro("velho-001"))["modificado_em"], V2);
    EXPECT_EQ((*registro("meu-00001"))["nome"], "L meu-00001");
    EXPECT_EQ(acks().size(), 2u);
    // A second cycle finds everything acknowledged and imports nothing.
    sinc::_sincronizar("G1", "aula", "");
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{0, 0}));
}

TEST_F(Ciclo, LixeiraOutroCampusDeletadosEVisibilidade)
{
    publicado("lix-00001", V1, {{"status", "lixeira"}});
    publicado("campus-01", V1, {{"scope", "campus"}, {"campus_id", 9}});
    publicado("oculto-01", V1, {{"oculto_campi", "[7, 8]"}, {"storage_path", nullptr}});
    back.inserir(pub::_IDX_TABLE,
                 {{"uuid", "del-00001"}, {"grupo", "G1"}, {"ambiente", "aula"}, {"status", "deletado"}});
    for (const auto* id : {"lix-00001", "campus-01", "del-00001"}) local(id, V1);
    local("oculto-01", V1);
    sinc::_sincronizar("G1", "aula", "7");
    EXPECT_FALSE(registro("lix-00001"));
    EXPECT_TRUE(registro("lix-00001", true));
    EXPECT_FALSE(registro("campus-01"));
    EXPECT_FALSE(registro("campus-01", true));  // removed for good
    EXPECT_FALSE(registro("del-00001"));
    EXPECT_FALSE(registro("del-00001", true));
    EXPECT_EQ((*registro("oculto-01"))["disponivel"], false);  // hidden on campus 7 (number in a JSON text)
    std::set<std::string> confirmados;
    for (const auto& a : acks()) confirmados.insert(a["uuid"].get<std::string>());
    EXPECT_EQ(confirmados, (std::set<std::string>{"campus-01", "oculto-01"}));
}

TEST_F(Ciclo, TravaOuVisibilidadeSemImportacaoChamaOCallback)
{
    // Same version on both sides, so nothing is imported: only what the row
    // says about the local copy changes (or does not).
    struct Caso {
        const char* nome;
        Json linha;  // over a visible, unlocked published row
        Json local;  // over a plain local copy
        bool chama;
        Json travado, disponivel;  // stored afterwards
    };
    const Caso casos[] = {
        {"so trava", {{"travado", true}}, Json::object(), true, true, nullptr},
        {"so destrava", Json::object(), {{"travado", true}}, true, false, nullptr},
        {"so oculta", {{"status", "ativo_oculto"}}, Json::object(), true, nullptr, false},
        {"oculta neste campus", {{"oculto_campi", Json::array({7})}}, {{"disponivel", true}}, true, nullptr, false},
        {"mostra", Json::object(), {{"disponivel", false}}, true, nullptr, true},
        {"trava e oculta", {{"travado", true}, {"status", "ativo_oculto"}}, Json::object(), true, true, false},
        {"nada muda", {{"travado", true}}, {{"travado", true}, {"disponivel", true}}, false, true, true},
        // A missing value already reads as visible: writing it down changes nothing on the cards.
        {"visivel sem valor", Json::object(), Json::object(), false, nullptr, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const auto* tabela : {pub::_IDX_TABLE, pub::_ACK_TABLE})
            back.alterar_linhas(tabela, [](Json& linhas) { linhas = Json::array(); });
        locais = Json::array();
        publicado("exp-00001", V1, c.linha);
        local("exp-00001", V1, c.local);
        std::vector<std::pair<int, int>> chamadas;
        sinc::registrar_callback([&](int n, int a) { chamadas.emplace_back(n, a); });
        sinc::_sincronizar("G1", "aula", "7");
        EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{0, 0}));
        using Chamadas = std::vector<std::pair<int, int>>;
        EXPECT_EQ(chamadas, (c.chama ? Chamadas{{0, 0}} : Chamadas{}));
        const auto r = registro("exp-00001");
        ASSERT_TRUE(r);
        if (!c.travado.is_null()) {
            EXPECT_EQ(r->value("travado", false), c.travado.get<bool>());
        }
        if (!c.disponivel.is_null()) {
            EXPECT_EQ(r->value("disponivel", true), c.disponivel.get<bool>());
        }
    }
    // A row that sends the local copy to the trash redraws as well.
    back.alterar_linhas(pub::_IDX_TABLE, [](Json& linhas) { linhas = Json::array(); });
    locais = Json::array();
    publicado("exp-00002", V1, {{"status", "lixeira"}});
    local("exp-00002", V1);
    int chamadas = 0;
    sinc::registrar_callback([&](int, int) { ++chamadas; });
    sinc::_sincronizar("G1", "aula", "");
    EXPECT_EQ(chamadas, 1);
    EXPECT_TRUE(registro("exp-00002", true));
}

TEST_F(Ciclo, EdicaoLocalNaoPublicadaNaoEhSobrescrita)
{
    publicado("edit-0001", V1);
    local("edit-0001", V2);
    sinc::_sincronizar("G1", "aula", "");
    EXPECT_EQ((*registro("edit-0001"))["modificado_em"], V2);
    EXPECT_TRUE(acks().empty());
    EXPECT_TRUE(sync_contem("_sincronizar: edit-000 local mais novo que o servidor ("));
}

TEST_F(Ciclo, PacoteRecusadoNaoEntra)
{
    // Each package is refused before the store sees it: not a package, not
    // sealed (anyone who can write to the bucket could have put it there), or
    // not the package whose digest the index row records.
    publicado("ruim-0001", V1);
    back.por_objeto(pub::_BUCKET, "G1/aula/ruim-0001.vltmd", cripto::criptografar_com(K1_CICLO, "nao e zip"));
    publicado("aberto-01", V1);
    back.por_objeto(pub::_BUCKET, "G1/aula/aberto-01.vltmd", pacote("aberto-01", V1));
    publicado("troca-001", V1);
    back.por_objeto(pub::_BUCKET, "G1/aula/troca-001.vltmd",
                    cripto::criptografar_com(K1_CICLO, pacote("troca-001", V1, "trocado")));
    sinc::_sincronizar("G1", "aula", "");
    for (const auto* id : {"ruim-0001", "aberto-01", "troca-001"}) EXPECT_FALSE(registro(id)) << id;
    EXPECT_TRUE(acks().empty());
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{0, 0}));
}

TEST_F(Ciclo, PacoteEnderecadoPeloGrupoLocalENaoPelaLinha)
{
    // The row names another object (here one of this group that holds
    // something else) and carries no digest to give it away; the machine
    // reads and cleans up its own address only.
    publicado("alvo-0001", V1, {{"storage_path", "G1/aula/alheio.vltmd"}, {"sha256", nullptr}});
    back.por_objeto(pub::_BUCKET, "G1/aula/alheio.vltmd", cripto::criptografar_com(K1_CICLO, pacote("alheio", V1)));
    back.tabela("maquinas_ativas", {"machine_id"});
    back.inserir("maquinas_ativas", {{"machine_id", veltramond::instituicao::maquina::obter_machine_id()},
                                     {"hostname", "LAB-01"},
                                     {"fingerprint", "G1"},
                                     {"ultimo_acesso", "2999-01-01"}});
    sinc::_sincronizar("G1", "aula", "");
    ASSERT_TRUE(registro("alvo-0001"));
    EXPECT_EQ((*registro("alvo-0001"))["nome"], "E alvo-0001");
    EXPECT_FALSE(back.objeto(pub::_BUCKET, "G1/aula/alvo-0001.vltmd"));  // every host has it: cleaned up
    EXPECT_TRUE(back.objeto(pub::_BUCKET, "G1/aula/alheio.vltmd"));
    for (const auto& p : back.pedidos()) EXPECT_EQ(p.caminho.find("alheio"), std::string::npos) << p.caminho;
}

TEST_F(Ciclo, AutorizacaoPendenteGuardaOPacote)
{
    // Every active host (this machine only) holds both versions after the
    // cycle; only the row whose institution-wide authorization is pending
    // keeps its package for the campuses still to receive it.
    back.tabela("maquinas_ativas", {"machine_id"});
    back.inserir("maquinas_ativas", {{"machine_id", veltramond::instituicao::maquina::obter_machine_id()},
                                     {"hostname", "LAB-01"},
                                     {"fingerprint", "G1"},
                                     {"ultimo_acesso", "2999-01-01"}});
    publicado("livre-001", V1, {{"autorizacao", "aprovada"}});
    publicado("pend-0001", V1, {{"autorizacao", "pendente"}});
    sinc::_sincronizar("G1", "aula", "");
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{2, 0}));
    EXPECT_EQ(acks().size(), 2u);
    EXPECT_FALSE(back.objeto(pub::_BUCKET, "G1/aula/livre-001.vltmd"));
    EXPECT_TRUE(back.objeto(pub::_BUCKET, "G1/aula/pend-0001.vltmd"));
    for (const auto& l : back.linhas(pub::_IDX_TABLE))
        EXPECT_EQ(l["storage_path"].is_null(), l["uuid"] == "livre-001") << l["uuid"];
}

TEST_F(Ciclo, RestauracaoSoQuandoOServidorDecidiuDepois)
{
    // The trash record says when this machine deleted the experiment; the row
    // says when its status last changed. Same instant in any form, or no
    // stamp: the local deletion stands.
    struct Caso {
        const char* id;
        const char* excluido_em;
        std::optional<const char*> status_em;
        bool restaurado;
    } casos[] = {
        {"igual-001", "2026-03-01T12:00:00+00:00", "2026-03-01T12:00:00+00:00", false},
        {"igualZ-01", "2026-03-01T12:00:00+00:00", "2026-03-01T12:00:00Z", false},
        {"igualBR-1", "2026-03-01T12:00:00+00:00", "2026-03-01T09:00:00-03:00", false},
        {"antes-001", "2026-03-01T12:00:00+00:00", "2026-03-01T11:59:59Z", false},
        {"semdata-1", "2026-03-01T12:00:00+00:00", std::nullopt, false},
        {"ilegivel1", "2026-03-01T12:00:00+00:00", "amanha", false},
        // 12:30 UTC written at -03:00 sorts before 11:00 as text, yet is later.
        {"depoisBR1", "2026-03-01T11:00:00+00:00", "2026-03-01T09:30:00-03:00", true},
        {"depois-01", "2026-03-01T12:00:00+00:00", "2026-03-01T12:00:01+00:00", true},
        {"semlocal1", "", "2026-03-01T10:00:00+00:00", true},
    };
    for (const auto& c : casos) {
        Json extra{{"storage_path", nullptr}};
        if (c.status_em) extra["status_em"] = *c.status_em;
        publicado(c.id, V1, extra);
        na_lixeira(c.id, c.excluido_em);
    }
    sinc::_sincronizar("G1", "aula", "");
    for (const auto& c : casos) {
        EXPECT_EQ(registro(c.id).has_value(), c.restaurado) << c.id;
        EXPECT_EQ(registro(c.id, true).has_value(), !c.restaurado) << c.id;
    }
}

TEST_F(Ciclo, EdicaoDuranteODownloadNaoEhSobrescrita)
{
    publicado("edit-0001", V2);
    local("edit-0001", V1);
    // The package is on its way when someone saves the experiment here.
    back.rota("GET", "/storage/v1/object/experimentos-lab/G1/aula/edit-0001.vltmd",
              [this](const vt_teste::PedidoGravado&) {
                  Json r = *registro("edit-0001");
                  r["nome"] = "editado aqui";
                  gr::salvar("aula", r);
                  return vt_teste::RespostaFalsa::texto(*back.objeto(pub::_BUCKET, "G1/aula/edit-0001.vltmd"), 200,
                                                        "application/octet-stream");
              });
    sinc::_sincronizar("G1", "aula", "");
    ASSERT_TRUE(registro("edit-0001"));
    EXPECT_EQ((*registro("edit-0001"))["nome"], "editado aqui");
    EXPECT_TRUE(acks().empty());
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{0, 0}));
}

TEST(PacoteTemporario, ArquivoPrivadoRemovidoComAPasta)
{
    fs::path pasta, arquivo;
    {
        sinc::_PacoteTemporario a("conteudo"), b("outro");
        arquivo = a.caminho();
        pasta = arquivo.parent_path();
        EXPECT_NE(pasta, b.caminho().parent_path());  // a folder of its own each
        EXPECT_EQ(pasta.parent_path(), fs::temp_directory_path());
        EXPECT_EQ(arquivo.extension(), ".vltmd");
        struct stat st {};
        ASSERT_EQ(::lstat(arquivo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::lstat(pasta.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::ifstream f(arquivo, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "conteudo");
    }
    EXPECT_FALSE(fs::exists(arquivo));
    EXPECT_FALSE(fs::exists(pasta));
}

TEST_F(Ciclo, RecusaDoServidorAbortaSemTocarNoStore)
{
    // The index refused, or no session for a machine the service does not know.
    publicado("novo-0001", V1);
    for (const bool registrada : {true, false}) {
        ligar_api();
        if (registrada)
            api.padrao("/index", RespostaApi::detalhe(403, "nao"));
        else
            api.esquecer_maquinas();
        back.limpar_pedidos();
        sinc::_sincronizar("G1", "aula", "");
        EXPECT_FALSE(registro("novo-0001"));
        EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{0, 0}));
        EXPECT_TRUE(sync_contem("_sincronizar ABORTADO pelo servidor: HTTP 403"));
        EXPECT_TRUE(back.pedidos().empty());  // never around the refusal
    }
}

TEST_F(Ciclo, UmCicloPorProcesso)
{
    // The first cycle is held in its opening read; starts meanwhile are dropped,
    // whatever their environment.
    std::mutex mm;
    std::condition_variable cv;
    int leituras = 0;
    bool solto = false;
    std::string rota = "/rest/v1/";
    rota.append(pub::_IDX_TABLE);
    back.rota("GET", rota, [&](const vt_teste::PedidoGravado& p) {
        if (p.consulta.find("status=neq.deletado") != std::string::npos) {
            std::unique_lock t(mm);
            ++leituras;
            cv.notify_all();
            cv.wait_for(t, std::chrono::seconds(10), [&] { return solto; });
        }
        return vt_teste::RespostaFalsa::json(Json::array());
    });
    sinc::sincronizar_em_background("G1", "aula");
    {
        std::unique_lock t(mm);
        ASSERT_TRUE(cv.wait_for(t, std::chrono::seconds(10), [&] { return leituras == 1; }));
    }
    EXPECT_FALSE(sinc::obter_resultado().has_value());
    // A cycle's thread exists before its start returns, and while the first
    // is held nothing else here starts one: the count of threads says at once
    // whether a start got through, with no time allowed for it to show.
    const std::size_t threads_antes = threads_do_processo();
    sinc::sincronizar_em_background("G1", "pesquisa");
    sinc::sincronizar_em_background("G1", "aula");
    EXPECT_LE(threads_do_processo(), threads_antes) << "a start while a cycle runs started another";
    EXPECT_FALSE(sinc::_aguardar_ciclos_para_testes(std::chrono::milliseconds(0))) << "the held cycle is not counted";
    {
        std::lock_guard t(mm);
        solto = true;
    }
    cv.notify_all();
    // Once the count is down, the cycle's result is there: no polling for it.
    ASSERT_TRUE(sinc::_aguardar_ciclos_para_testes(std::chrono::seconds(30)));
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{0, 0}));
    std::lock_guard t(mm);
    EXPECT_EQ(leituras, 1);
}

TEST_F(Ciclo, DisparoEmSegundoPlanoChamaOCallback)
{
    publicado("novo-0001", V1);
    std::mutex mm;
    std::condition_variable cv;
    std::optional<std::pair<int, int>> recebido;
    sinc::registrar_callback([&](int n, int a) {
        std::lock_guard t(mm);
        recebido = {n, a};
        cv.notify_all();
    });
    sinc::sincronizar_em_background("", "aula");     // no group: nothing starts
    sinc::sincronizar_em_background("G1", "outro");  // unknown environment: nothing starts
    sinc::sincronizar_em_background("G1", "aula");
    std::unique_lock t(mm);
    ASSERT_TRUE(cv.wait_for(t, std::chrono::seconds(30), [&] { return recebido.has_value(); }));
    EXPECT_EQ(*recebido, (std::pair<int, int>{1, 0}));
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{1, 0}));
}

}  // namespace
