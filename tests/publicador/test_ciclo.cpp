// The lab sync cycle against the stand-in backend: what each index row does
// to this machine's experiment store.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "dados/gerenciador.h"
#include "publicador/ambiente_publicador.h"
#include "sync/cripto.h"
#include "sync/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"

namespace fs = std::filesystem;
namespace gr = veltramond::dados::gerenciador;
namespace pub = veltramond::sync::publicador;
namespace sinc = veltramond::sync::sincronizador;
namespace cripto = veltramond::sync::cripto;
using vt_teste::RespostaApi;
using Json = nlohmann::ordered_json;

namespace {

const std::string K1(32, '\x33');
const std::string V1 = "2026-03-01T12:00:00+00:00";
const std::string V2 = "2026-03-02T12:00:00+00:00";

class Ciclo : public vt_teste::AmbientePublicador {
protected:
    void SetUp() override
    {
        AmbientePublicador::SetUp();
        gr::_reiniciar_para_testes();
        for (const auto* amb : {"aula"}) {
            std::error_code ec;
            fs::remove(gr::_caminho(amb), ec);
            fs::remove(gr::_caminho(amb, true), ec);
        }
        ASSERT_TRUE(cripto::salvar_k1(K1));
        pub::_definir_vps_base_para_testes("http://127.0.0.1:1");
        sinc::_definir_log_para_testes([this](const std::string& l) {
            std::lock_guard t(m);
            sync_log.push_back(l);
        });
    }
    void TearDown() override
    {
        sinc::_definir_log_para_testes(nullptr);
        sinc::remover_callback();
        pub::_definir_vps_base_para_testes("");
        fs::remove(cripto::_caminho_k1());
        AmbientePublicador::TearDown();
    }
    // Publishes `id` at version `v` into the stand-in (row and sealed package).
    void publicado(const std::string& id, const std::string& v, Json extra = Json::object())
    {
        const Json exp{{"id", id}, {"nome", "E " + id}, {"modificado_em", v}, {"fases", Json::array()}};
        const std::string caminho = "G1/aula/" + id + ".vltmd";
        back.por_objeto(pub::_BUCKET, caminho, cripto::criptografar_com(K1, pub::_gerar_vltmd_bytes(exp)));
        Json linha{{"uuid", id}, {"grupo", "G1"}, {"ambiente", "aula"}, {"status", "ativo_visivel"},
                   {"modificado_em", v}, {"storage_path", caminho}, {"travado", false}};
        linha.update(extra);
        back.inserir(pub::_IDX_TABLE, linha);
    }
    // Written straight to the list file: saving through the store would stamp a new version.
    void local(const std::string& id, const std::string& v)
    {
        locais.push_back(Json{{"id", id}, {"nome", "L " + id}, {"modificado_em", v}, {"fases", Json::array()}});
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
    back.inserir(pub::_IDX_TABLE, {{"uuid", "del-00001"}, {"grupo", "G1"}, {"ambiente", "aula"}, {"status", "deletado"}});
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

TEST_F(Ciclo, EdicaoLocalNaoPublicadaNaoEhSobrescrita)
{
    publicado("edit-0001", V1);
    local("edit-0001", V2);
    sinc::_sincronizar("G1", "aula", "");
    EXPECT_EQ((*registro("edit-0001"))["modificado_em"], V2);
    EXPECT_TRUE(acks().empty());
    EXPECT_TRUE(sync_contem("_sincronizar: edit-000 local mais novo que o servidor ("));
}

TEST_F(Ciclo, PacoteQueNaoAbreNaoEntra)
{
    publicado("ruim-0001", V1);
    back.por_objeto(pub::_BUCKET, "G1/aula/ruim-0001.vltmd", cripto::criptografar_com(K1, "nao e zip"));
    sinc::_sincronizar("G1", "aula", "");
    EXPECT_FALSE(registro("ruim-0001"));
    EXPECT_TRUE(acks().empty());
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{0, 0}));
}

TEST_F(Ciclo, RecusaDoServidorAbortaSemTocarNoStore)
{
    ligar_api();
    api.padrao("/index", RespostaApi::detalhe(403, "nao"));
    publicado("novo-0001", V1);
    sinc::_sincronizar("G1", "aula", "");
    EXPECT_FALSE(registro("novo-0001"));
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{0, 0}));
    EXPECT_TRUE(sync_contem("_sincronizar ABORTADO pelo servidor: HTTP 403"));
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
    sinc::sincronizar_em_background("", "aula");        // no group: nothing starts
    sinc::sincronizar_em_background("G1", "outro");     // unknown environment: nothing starts
    sinc::sincronizar_em_background("G1", "aula");
    std::unique_lock t(mm);
    ASSERT_TRUE(cv.wait_for(t, std::chrono::seconds(30), [&] { return recebido.has_value(); }));
    EXPECT_EQ(*recebido, (std::pair<int, int>{1, 0}));
    EXPECT_EQ(sinc::obter_resultado(), (sinc::Resultado{1, 0}));
}

}  // namespace
