// Machine identifier, presence report and listings of the institution's machines.
#include <thread>

#include "instituicao/ambiente.h"
#include "suporte/backend_falso.h"
#include "instituicao/api.h"
#include "instituicao/maquina.h"

namespace maq = veltramond::instituicao::maquina;
namespace api = veltramond::instituicao::api;
using namespace vt_teste;

namespace {

const std::vector<std::string> HW = {"4C4C4544-0052-3510-8057-B4C04F4E4D32", "CPU"};
const std::string HW_CANON = "4c4c4544-0052-3510-8057-b4c04f4e4d32";

std::vector<PedidoGravado> upserts(const BackendFalso& b)
{
    std::vector<PedidoGravado> r;
    for (const auto& p : b.pedidos_em("/rest/v1/maquinas_ativas"))
        if (p.metodo == "POST") r.push_back(p);
    return r;
}

class Maquina : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        AmbienteInstituicao::SetUp();
        pasta_ = nova_pasta("m");
        usar_maquina(pasta_, HW);
        maq::_definir_arquivo_legado_para_testes(nova_pasta("legado") / "dados" / "maquina_id.json");
    }
    void TearDown() override
    {
        maq::_definir_api_para_testes(std::nullopt);
        maq::_definir_hoje_para_testes(nullptr);
        AmbienteInstituicao::TearDown();
    }
    void reiniciar(std::vector<std::string> hw = HW) { usar_maquina(pasta_, std::move(hw)); }
    nlohmann::json arquivo() const { return nlohmann::json::parse(ler_arquivo(maq::_ARQUIVO_ID())); }

    std::filesystem::path pasta_;
};

}  // namespace

TEST_F(Maquina, DerivadoDoHardwareVoltaIgualSeOArquivoSome)
{
    for (const auto& c : vetores()["machine_id"]["casos"])
        EXPECT_EQ(maq::_derivado(c["hw"].get<std::string>()), c["id"].get<std::string>());
    EXPECT_EQ(vetores()["machine_id"]["ns"], maq::_NS_MAQUINA);

    const std::string id = maq::obter_machine_id();
    EXPECT_EQ(id, maq::_derivado(HW_CANON));
    EXPECT_EQ(maq::origem_machine_id(), "derivado");
    EXPECT_EQ(ler_arquivo(maq::_ARQUIVO_ID()),
              "{\"machine_id\": \"" + id + "\", \"hw\": \"" + maq::_carimbo(HW_CANON) + "\"}");
    std::filesystem::remove(maq::_ARQUIVO_ID());
    EXPECT_EQ(maq::obter_machine_id(), id);  // memo of the run, no disk
    EXPECT_FALSE(std::filesystem::exists(maq::_ARQUIVO_ID()));

    reiniciar();
    EXPECT_EQ(maq::obter_machine_id(), id);
    EXPECT_EQ(maq::origem_machine_id(), "derivado");
    reiniciar();
    EXPECT_EQ(maq::obter_machine_id(), id);
    EXPECT_EQ(maq::origem_machine_id(), "arquivo");
}

TEST_F(Maquina, OrigensDoArquivo)
{
    const std::string carimbo = maq::_carimbo(HW_CANON);
    struct Caso {
        std::string conteudo;
        std::vector<std::string> hw;
        std::string origem;
        std::string id;  // expected identifier ("" = derived)
        bool reescrito;
    };
    const std::vector<Caso> casos = {
        {R"({"machine_id": "id-1", "hw": ")" + carimbo + "\"}", HW, "arquivo", "id-1", false},
        {R"({"machine_id": "id-2"})", HW, "arquivo_legado", "id-2", true},
        {R"({"machine_id": "id-3", "hw": "outro"})", HW, "derivado", "", true},
        {R"({"machine_id": "id-4", "hw": "outro"})", {"", "CPU"}, "arquivo", "id-4", false},
    };
    for (const auto& c : casos) {
        gravar_arquivo(maq::_ARQUIVO_ID(), c.conteudo);
        reiniciar(c.hw);
        const std::string esperado = c.id.empty() ? maq::_derivado(HW_CANON) : c.id;
        EXPECT_EQ(maq::obter_machine_id(), esperado) << c.conteudo;
        EXPECT_EQ(maq::origem_machine_id(), c.origem) << c.conteudo;
        if (c.reescrito) {
            EXPECT_EQ(arquivo()["machine_id"], esperado);
            EXPECT_EQ(arquivo()["hw"], carimbo);
        } else {
            EXPECT_EQ(ler_arquivo(maq::_ARQUIVO_ID()), c.conteudo);
        }
    }
}

TEST_F(Maquina, LegadoDaInstalacaoESorteado)
{
    gravar_arquivo(maq::_ARQUIVO_ID_LEGADO(), R"({"machine_id": "legado-1"})");
    for (const std::string ruim : {"", "[1]", "{nao json", R"({"machine_id": ""})"}) {
        if (ruim.empty()) {
            std::filesystem::remove(maq::_ARQUIVO_ID());
        } else {
            gravar_arquivo(maq::_ARQUIVO_ID(), ruim);
        }
        reiniciar({"", "CPU"});
        EXPECT_EQ(maq::obter_machine_id(), "legado-1") << ruim;
        EXPECT_EQ(maq::origem_machine_id(), "legado_instalacao");
        EXPECT_EQ(ler_arquivo(maq::_ARQUIVO_ID()), R"({"machine_id": "legado-1"})");
    }
    EXPECT_EQ(ler_arquivo(maq::_ARQUIVO_ID_LEGADO()), R"({"machine_id": "legado-1"})");

    std::filesystem::remove(maq::_ARQUIVO_ID_LEGADO());
    std::filesystem::remove(maq::_ARQUIVO_ID());
    reiniciar({"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", ""});
    const std::string sorteado = maq::obter_machine_id();
    EXPECT_EQ(maq::origem_machine_id(), "sorteado");
    EXPECT_EQ(arquivo(), (nlohmann::json{{"machine_id", sorteado}}));
    EXPECT_NE(log().find("id sorteado (" + sorteado.substr(0, 8) + ")"), std::string::npos);
    reiniciar({"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", ""});
    EXPECT_EQ(maq::obter_machine_id(), sorteado);
    EXPECT_EQ(maq::origem_machine_id(), "arquivo");
}

TEST_F(Maquina, ConcorrenciaNaPrimeiraChamadaEPastaSemEscrita)
{
    std::filesystem::create_directories(maq::_ARQUIVO_ID());  // the file cannot be written
    std::vector<std::thread> ts;
    std::vector<std::string> ids(6);
    for (std::size_t i = 0; i < ids.size(); ++i) ts.emplace_back([&, i] { ids[i] = maq::obter_machine_id(); });
    for (auto& t : ts) t.join();
    for (const auto& id : ids) EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(ids[0], maq::_derivado(HW_CANON));
}

TEST_F(Maquina, AvisoDePastaPerdida)
{
    BackendFalso b;
    b.tabela("maquinas_ativas", {"fingerprint", "machine_id"});
    usar_backend(b.url());
    maq::obter_machine_id();
    b.inserir("maquinas_ativas", {{"fingerprint", "Inst A"},
                                  {"machine_id", maq::obter_machine_id()},
                                  {"hostname", "lab-1"},
                                  {"ultimo_acesso", "2026-03-04"}});
    maq::_avisar_se_perdeu_a_pasta("Inst A");
    EXPECT_NE(log().find(
                  "ATENCAO: esta maquina ja rodou antes (visto em 2026-03-04) e a pasta de dados foi perdida \u2014"),
              std::string::npos);
    ASSERT_EQ(b.pedidos().size(), 1u);
    EXPECT_EQ(b.pedidos()[0].consulta,
              "fingerprint=eq.Inst%20A&machine_id=eq." + maq::obter_machine_id() + "&select=hostname,ultimo_acesso");

    // Origin "arquivo" at the next start: no request.
    reiniciar();
    b.limpar_pedidos();
    maq::_avisar_se_perdeu_a_pasta("Inst A");
    EXPECT_TRUE(b.pedidos().empty());

    usar_maquina(nova_pasta("outra"), {"AAAAAAAA-0000-0000-0000-000000000001", ""});
    maq::_avisar_se_perdeu_a_pasta("");
    usar_backend("");
    maq::_avisar_se_perdeu_a_pasta("Inst A");
    EXPECT_TRUE(b.pedidos().empty());
    usar_backend(b.url());
    maq::_avisar_se_perdeu_a_pasta("Inst A");
    EXPECT_NE(log().find("identidade derivada do hardware pela primeira vez (" + maq::obter_machine_id().substr(0, 8) +
                         ")"),
              std::string::npos);
}

TEST_F(Maquina, PresencaDiretaComUpsertECamposOpcionais)
{
    BackendFalso b;
    b.tabela("maquinas_ativas", {"fingerprint", "machine_id"});
    usar_backend(b.url(), "pk");
    maq::_definir_hoje_para_testes([] { return QDate(2026, 12, 17); });
    maq::registrar_ativa("Inst A");
    maq::registrar_ativa("Inst A", "Campus Sul", "c-9", true);
    const auto linhas = b.linhas("maquinas_ativas");
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0]["k1_ok"], true);
    EXPECT_EQ(linhas[0]["campus_id"], "c-9");
    const auto posts = upserts(b);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].cabecalho("Prefer"), "resolution=merge-duplicates,return=minimal");
    EXPECT_EQ(posts[0].cabecalho("apikey"), "pk");
    std::vector<std::string> chaves;
    const auto corpo = posts[0].json();
    for (const auto& [k, v] : corpo.items()) chaves.push_back(k);
    EXPECT_EQ(chaves, (std::vector<std::string>{"fingerprint", "machine_id", "ultimo_acesso", "hostname", "k1_ok"}));
    EXPECT_EQ(posts[0].json()["ultimo_acesso"], "2026-12-17");

    b.limpar_pedidos();
    maq::registrar_ativa("");
    EXPECT_TRUE(b.pedidos().empty());
}

TEST_F(Maquina, PresencaPelaApiDeSincronizacao)
{
    BackendFalso b;
    b.tabela("maquinas_ativas", {"fingerprint", "machine_id"});
    usar_backend(b.url());
    struct Caso {
        std::string grupo_token;
        std::function<void()> presenca;
        bool direto;
        std::string linha;
    };
    const std::vector<Caso> casos = {
        {"", [] {}, false, ""},
        {"Inst A", [] {}, false, ""},
        {"Outra", [] {}, true,
         "presenca: grupo do token (Outra) != grupo local (Inst A) \u2014 usando o caminho antigo"},
        {"", [] { throw api::ErroHTTP(403, "proibido"); }, false,
         "presenca: servidor recusou (HTTP 403: proibido) \u2014 nao registra"},
        {"", [] { throw api::ErroTransporte("timeout"); }, true,
         "presenca: VPS indisponivel (timeout) \u2014 caminho antigo"},
    };
    for (const auto& c : casos) {
        int chamadas = 0;
        maq::_definir_api_para_testes(maq::ApiPresenca{[] { return true; }, [&] { return c.grupo_token; },
                                                       [&](const std::string&, bool k1_ok, const std::string& campus) {
                                                           ++chamadas;
                                                           EXPECT_TRUE(k1_ok);
                                                           EXPECT_EQ(campus, "");
                                                           c.presenca();
                                                       }});
        b.limpar_pedidos();
        maq::registrar_ativa("Inst A", "", "c-1", true);
        EXPECT_EQ(upserts(b).size(), c.direto ? 1u : 0u) << c.linha;
        if (!c.linha.empty()) {
            EXPECT_NE(log().find(c.linha), std::string::npos) << c.linha;
        }
    }
}

TEST_F(Maquina, ListagensFiltramEDeduplicam)
{
    BackendFalso b;
    usar_backend(b.url());
    maq::_definir_hoje_para_testes([] { return QDate(2026, 12, 17); });
    const auto limite = QDate(2026, 12, 17).addDays(-150).toString(Qt::ISODate).toStdString();
    const auto velho = QDate(2026, 12, 17).addDays(-151).toString(Qt::ISODate).toStdString();
    auto linha = [](const char* mid, nlohmann::json host, std::string data) {
        return nlohmann::ordered_json{
            {"fingerprint", "Inst A"}, {"machine_id", mid}, {"hostname", host}, {"ultimo_acesso", data}};
    };
    b.inserir("maquinas_ativas", linha("m1", "lab-1", limite));
    b.inserir("maquinas_ativas", linha("m1", "lab-1b", "2026-12-01"));
    b.inserir("maquinas_ativas", linha("m2", " lab-1 ", "2026-12-01"));
    b.inserir("maquinas_ativas", linha("", "sem-id", "2026-12-01"));
    b.inserir("maquinas_ativas", linha("m3", nullptr, "2026-12-01"));
    b.inserir("maquinas_ativas", linha("m4", "lab-velho", velho));
    const auto ativas = maq::listar_ativas("Inst A");
    ASSERT_EQ(ativas.size(), 3u);
    EXPECT_EQ(ativas[0]["hostname"], "lab-1");
    EXPECT_EQ(ativas[1]["machine_id"], "m2");
    EXPECT_EQ(maq::hosts_ativos("Inst A"), (std::set<std::string>{"lab-1", "lab-1b", "sem-id", "m3"}));
    ASSERT_FALSE(b.pedidos().empty());
    EXPECT_NE(b.pedidos().back().consulta.find("ultimo_acesso=gte." + limite), std::string::npos);

    b.falhar("", Falha::lixo);
    EXPECT_TRUE(maq::listar_ativas("Inst A").empty());
    EXPECT_TRUE(maq::hosts_ativos("Inst A").empty());
    EXPECT_TRUE(maq::listar_maquinas_registradas("Inst A").empty());
    EXPECT_FALSE(maq::status_zk_instituicao("Inst A"));
    b.restaurar();
    b.limpar_pedidos();
    EXPECT_TRUE(maq::listar_ativas("").empty());
    EXPECT_TRUE(maq::hosts_ativos("").empty());
    EXPECT_FALSE(maq::status_zk_instituicao(""));
    EXPECT_TRUE(b.pedidos().empty());
}

TEST_F(Maquina, ResumoZkEMaquinasRegistradas)
{
    BackendFalso b;
    usar_backend(b.url());
    b.rpc("status_zk_instituicao", [](const nlohmann::ordered_json& c) {
        return nlohmann::ordered_json{{"grupo", c["p_grupo"]}, {"maquinas_total", 3}, {"maquinas_com_k1", 2}};
    });
    const auto zk = maq::status_zk_instituicao("Inst A");
    ASSERT_TRUE(zk);
    EXPECT_EQ((*zk)["grupo"], "Inst A");
    EXPECT_FALSE(zk->contains("pesquisas_total"));
    b.inserir("maquinas_registradas", {{"instituicao", "Inst A"}, {"machine_id", "m1"}, {"hostname", "h"}});
    b.inserir("maquinas_registradas", {{"instituicao", "Inst A"}, {"machine_id", "m1"}, {"hostname", "h"}});
    EXPECT_EQ(maq::listar_maquinas_registradas("Inst A").size(), 2u);
}
