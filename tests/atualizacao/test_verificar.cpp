// The shared version check and the version comparison.
#include <atomic>

#include "apoio.h"
#include "atualizacao/verificar.h"

namespace vf = veltramond::atualizacao::verificar;
using namespace vt_atu;

namespace {

// The new version comes first, the current one second. Parts compare as numbers, so 2.10.0 beats
// 2.9.9, and with equal leading parts the longer one wins: 2.1.0 is newer than 2.1. A new version
// that can't be read ("v2.2.0", "2..1", null, twenty digits) gives false, while an unreadable
// current one ("dois") loses to a readable new one.
TEST(VersaoMaior, Tabela)
{
    struct Caso {
        nlohmann::json nova, atual;
        bool maior;
    };
    const std::vector<Caso> casos = {
        {"2.1.5", "2.1.4", true},
        {"2.1.4", "2.1.4", false},
        {"2.10.0", "2.9.9", true},
        {"2.1", "2.1.0", false},
        {"2.1.0", "2.1", true},
        {"  2.1.5 ", "2.1.4", true},
        {"v2.2.0", "2.1.4", false},
        {"2.2.0", "dois", true},
        {nullptr, "2.1.4", false},
        {"", "0.0.1", false},
        {"2. 3 .+1", "2.3.0", true},
        {"2..1", "0.0.0", false},
        {3, "2.9", true},
        {"99999999999999999999", "1", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(vf::_versao_maior(c.nova, c.atual), c.maior) << c.nova.dump() << " > " << c.atual.dump();
    // Callers pass text of any kind and stored values.
    EXPECT_TRUE(vf::_versao_maior("2.2", std::string("2.1.9")));
    EXPECT_FALSE(vf::_versao_maior(json("2.1.4"), "2.1.4"));
}

TEST(VersaoMaior, EnderecoDaImagemLinux)
{
    // The argument has no "v"; the function adds it both to the release folder and to the file
    // name.
    EXPECT_EQ(vf::url_linux("2.2.0"),
              "https://releases.veltramond.com.br/releases/download/v2.2.0/Veltramond-v2.2.0-x86_64.AppImage");
}

// Runs the real check against a local server. The handler records each request, then waits at a
// gate (`liberado`, under `m`) that a test closes to keep a check in flight. Members declared
// after `srv` are destroyed before it, though its handler uses them, so the destructor has to wait
// for the checks.
class Verificar : public ::testing::Test {
protected:
    Verificar()
    {
        srv.s().Get("/rest/v1/config_sistema", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted before the gate, so a held request already shows in `pedidos`. The counter
            // is atomic because the server's thread raises it while the test's thread reads it.
            ++pedidos;
            ultimo_alvo = req.target;
            chave = req.get_header_value("apikey");
            autorizacao = req.get_header_value("Authorization");
            {
                std::unique_lock t(m);
                // Bounded, and its result ignored: if no one opens the gate, the answer still goes
                // out after 30 seconds.
                cv.wait_for(t, std::chrono::seconds(30), [&] { return liberado; });
            }
            res.status = status;
            res.set_content(corpo, "application/json");
        });
    }
    ~Verificar() override
    {
        // The gate opens first; the other way round, this wait would sit behind a request the
        // fixture itself is holding.
        liberar();
        // The check's thread asks this stand-in and its members: it ends first.
        EXPECT_TRUE(vf::_aguardar_consultas_para_testes(std::chrono::seconds(30)));
    }
    void liberar()
    {
        std::lock_guard t(m);
        liberado = true;
        cv.notify_all();
    }
    // One whole check: the answer its callback got.
    vf::Registro checar()
    {
        Caixa<vf::Registro> r;
        vf::verificar_async([&](const vf::Registro& i) { r.por(i); });
        // The callback writes to the local `r` by reference, so the answer must arrive before this
        // returns. EXPECT rather than ASSERT, which can't be used in a function that returns a
        // value.
        EXPECT_TRUE(r.esperar(1));
        return r.itens().at(0);
    }

    Captura cap;
    Servidor srv;
    std::atomic<int> pedidos{0};
    std::string ultimo_alvo, chave, autorizacao;
    std::mutex m;
    std::condition_variable cv;
    bool liberado = true;
    int status = 200;
    std::string corpo = "[]";
};

const char* LINHA_NOVA = R"([{"versao_atual":"2.2.0","url_download":"https://x/I.exe","descricao_atualizacao":"d",)"
                         R"("notas_versao":"n","obrigatorio":false}])";

TEST_F(Verificar, ChamadasDuranteUmaConsultaDividemOPedidoEARespostaEmOrdem)
{
    // Closed before the first call, so the second and third surely arrive while the first is still
    // unanswered.
    liberado = false;
    corpo = LINHA_NOVA;
    Caixa<std::pair<int, vf::Registro>> r;
    for (int i = 0; i < 3; ++i) vf::verificar_async([&r, i](const vf::Registro& info) { r.por({i, info}); });
    // A wait of zero is a plain query: false means a check is still under way.
    EXPECT_FALSE(vf::_aguardar_consultas_para_testes(std::chrono::milliseconds(0))) << "the held check is not counted";
    liberar();
    ASSERT_TRUE(r.esperar(3));
    EXPECT_TRUE(vf::_aguardar_consultas_para_testes(std::chrono::seconds(30)));
    const auto itens = r.itens();
    EXPECT_EQ(pedidos.load(), 1);
    ASSERT_TRUE(itens[0].second);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(itens[i].first, i);
        EXPECT_EQ(itens[i].second.get(), itens[0].second.get());  // one record object for all
    }
    EXPECT_EQ(vf::obter_info().get(), itens[0].second.get());
    EXPECT_EQ(*itens[0].second, json::parse(LINHA_NOVA)[0]);
    EXPECT_EQ(ultimo_alvo,
              "/rest/v1/config_sistema?id=eq.1&select=versao_atual,url_download,descricao_atualizacao,notas_versao,"
              "obrigatorio");
    EXPECT_EQ(chave, "chave-publica");
    EXPECT_EQ(autorizacao, "Bearer chave-publica");

    // Asked again after the answer: a new request.
    EXPECT_TRUE(checar());
    EXPECT_EQ(pedidos.load(), 2);
    EXPECT_TRUE(cap.linhas.itens().empty());
}

TEST_F(Verificar, SemNovidadeNaoELogado)
{
    // No row, no object, the running version, a row without a version and an unreadable version:
    // valid answers that offer nothing, unlike the failures below.
    for (const char* c : {"[]", "{}", "null", R"([{"versao_atual":"2.1.4"}])", R"([{"url_download":"x"}])",
                          R"([{"versao_atual":"v9"}])"}) {
        corpo = c;
        EXPECT_FALSE(checar()) << c;
        EXPECT_FALSE(vf::obter_info()) << c;
    }
    EXPECT_TRUE(cap.linhas.itens().empty());
}

TEST_F(Verificar, FalhasViramSemNovidadeComUmaLinhaNoLog)
{
    struct Caso {
        int status;
        std::string corpo;
        std::string tipo;
    };
    // An object in place of the list fails once it has content, while the empty `{}` above counts
    // as no news. `tipo` is just the start of the logged reason.
    const std::vector<Caso> casos = {{500, "[]", "RuntimeError: HTTP 500"},
                                     {200, "nao e json", "JSONDecodeError: "},
                                     {200, R"({"versao_atual":"9.0.0"})", "RuntimeError: "},
                                     {200, R"([1])", "RuntimeError: "}};
    for (const auto& c : casos) {
        // A good check first, so that the empty `obter_info()` below proves the record was dropped
        // and not merely never set.
        corpo = LINHA_NOVA;
        status = 200;
        ASSERT_TRUE(checar());
        // The capture keeps growing across the cases, so each one counts from here.
        const size_t antes = cap.linhas.itens().size();
        status = c.status;
        corpo = c.corpo;
        EXPECT_FALSE(checar()) << c.corpo;
        EXPECT_FALSE(vf::obter_info()) << "a failed check forgets the earlier record";
        const auto linhas = cap.linhas.itens();
        ASSERT_EQ(linhas.size(), antes + 1);
        const std::string& l = linhas.back();
        EXPECT_EQ(l.rfind("auto-update: falha ao consultar config_sistema (" + c.tipo, 0), 0u) << l;
        EXPECT_NE(l.find(") \u2014 tratado como sem novidade"), std::string::npos) << l;
    }
}

TEST_F(Verificar, ServidorInalcancavel)
{
    veltramond::rede::supabase_config::_definir_para_testes("https://127.0.0.1:1", "k");
    EXPECT_FALSE(checar());
    ASSERT_EQ(cap.linhas.itens().size(), 1u);
    EXPECT_NE(cap.linhas.itens()[0].find("RuntimeError: "), std::string::npos);
}

TEST_F(Verificar, ServidorMudoEsgotaOTempo)
{
    liberado = false;
    veltramond::rede::http::_limitar_timeout_para_testes(300);
    const auto r = checar();
    // Put back before the assertions, since a failing ASSERT leaves the test at once and would
    // carry the short limit into later tests.
    veltramond::rede::http::_limitar_timeout_para_testes(0);
    liberar();
    EXPECT_FALSE(r);
    ASSERT_EQ(cap.linhas.itens().size(), 1u);
    EXPECT_NE(cap.linhas.itens()[0].find("RuntimeError: Timeout"), std::string::npos) << cap.linhas.itens()[0];
}

TEST_F(Verificar, SemBackendConfiguradoNadaEPedidoNemLogado)
{
    veltramond::rede::supabase_config::_definir_para_testes("", "");
    EXPECT_FALSE(checar());
    EXPECT_EQ(pedidos.load(), 0);
    EXPECT_TRUE(cap.linhas.itens().empty());
}

TEST_F(Verificar, UmaFuncaoQueLancaNaoImpedeAsSeguintes)
{
    // The closed gate makes both calls share one request, with the throwing callback first in
    // line.
    liberado = false;
    corpo = LINHA_NOVA;
    Caixa<int> r;
    vf::verificar_async([](const vf::Registro&) { throw std::runtime_error("tela fechada"); });
    // 1 stands for a record and 0 for none, so this also shows that the second callback got the
    // real answer.
    vf::verificar_async([&](const vf::Registro& i) { r.por(i ? 1 : 0); });
    liberar();
    ASSERT_TRUE(r.esperar(1));
    EXPECT_EQ(r.itens()[0], 1);
    EXPECT_TRUE(cap.linhas.itens().empty());
    EXPECT_TRUE(checar()) << "the module is idle again";
}

}  // namespace
