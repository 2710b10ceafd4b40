// Addresses built from data (names with spaces, accents and URL syntax) and
// the kinds of failure of a call, each with its one translated text.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "instituicao/ambiente.h"
#include "suporte/backend_falso.h"
#include "suporte/servidor_pausas.h"
#include "rede/http.h"
#include "rede/url.h"
#include "base/i18n.h"

namespace http = veltramond::rede::http;
namespace i18n = veltramond::base::i18n;
using namespace vt_teste;

namespace {

// Names that break an address written by plain concatenation.
const std::vector<std::string> NOMES_DIFICEIS = {
    "Universidade Exemplo", "Ação e reação", "a/b", "x#y", "q?z=1&w", "100%", "%2F", "..", "."};

TEST(Url, CadaDadoViraUmSegmentoOuUmValor)
{
    struct Caso {
        std::string dado, segmento, valor;
    };
    for (const auto& c : std::vector<Caso>{{"Universidade Exemplo", "Universidade%20Exemplo", "Universidade%20Exemplo"},
                                           {"Ação", "A%C3%A7%C3%A3o", "A%C3%A7%C3%A3o"},
                                           {"a/b", "a%2Fb", "a/b"},
                                           {"x#y", "x%23y", "x%23y"},
                                           {"q?z=1&w", "q%3Fz%3D1%26w", "q%3Fz%3D1%26w"},
                                           {"100%", "100%25", "100%25"},
                                           {"a+b", "a%2Bb", "a%2Bb"},
                                           {"..", "%2E%2E", ".."},
                                           {".", "%2E", "."},
                                           {"", "", ""}}) {
        EXPECT_EQ(http::segmento_url(c.dado), c.segmento) << c.dado;
        EXPECT_EQ(http::valor_consulta(c.dado), c.valor) << c.dado;
    }
    EXPECT_EQ(http::valor_consulta("a b", true), "a+b");

    const std::string u = http::Url("https://h.example/base/")
                              .rota("/storage/v1/object/")
                              .segmento("balde")
                              .caminho("Universidade Exemplo/aula/e#1.vltmd")
                              .filtro("grupo", "eq", "A&B")
                              .param("select", "uuid,nome")
                              .texto();
    EXPECT_EQ(u,
              "https://h.example/base/storage/v1/object/balde/Universidade%20Exemplo/aula/e%231.vltmd"
              "?grupo=eq.A%26B&select=uuid,nome");
    EXPECT_EQ(http::Url("https://h").rota("rest/v1").segmento("t").com_interrogacao().texto(), "https://h/rest/v1/t?");
}

// Every name reaches the stand-in as exactly the path level and the filter
// value that it is, whatever it holds.
TEST(Url, NomesDificeisChegamIntactosAoServidor)
{
    BackendFalso b;
    b.tabela("t", {"grupo"});
    for (const auto& nome : NOMES_DIFICEIS) {
        const std::string objeto =
            http::Url(b.url()).rota("storage/v1/object").segmento("balde").segmento(nome).segmento("f " + nome).texto();
        const auto r = http::post(objeto, {{"Content-Type", "application/octet-stream"}}, "dados de " + nome);
        ASSERT_TRUE(r.ok()) << nome << ": " << r.erro << " " << r.status;
        EXPECT_EQ(b.objeto("balde", nome + "/f " + nome), "dados de " + nome) << nome;

        b.inserir("t", {{"grupo", nome}, {"n", 1}});
        const auto g = http::get(http::Url(b.url()).rota("rest/v1/t").filtro("grupo", "eq", nome).texto());
        ASSERT_TRUE(g.ok()) << nome;
        const auto linhas = http::decodificar_json(g);
        ASSERT_TRUE(linhas && linhas->size() == 1u) << nome << ": " << g.corpo;
        EXPECT_EQ((*linhas)[0]["grupo"], nome);
    }
}

// A stand-in that answers as each kind of failure needs.
class ServidorFalhas {
public:
    ServidorFalhas()
    {
        srv.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("{}", "application/json");
        });
        srv.Get("/cortada", [](const httplib::Request&, httplib::Response& res) {
            // Announces more than it sends, then closes.
            res.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& s) {
                s.write("abc", 3);
                return false;
            });
        });
        srv.Get("/muda", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock t(m);
            cv.wait_for(t, std::chrono::seconds(20), [this] { return parar; });
            res.set_content("tarde", "text/plain");
        });
        escuta.emplace(srv, 0, "servidor de falhas");
    }
    ~ServidorFalhas()
    {
        {
            std::lock_guard t(m);
            parar = true;
        }
        cv.notify_all();
        escuta->parar();
    }
    std::string url(const std::string& caminho) const { return escuta->url() + caminho; }

    httplib::Server srv;
    std::optional<vt_teste::EscutaLocal> escuta;
    std::mutex m;
    std::condition_variable cv;
    bool parar = false;
};

// A port on which nothing listens: taken from a server that is gone.
std::string porta_fechada()
{
    std::string url;
    {
        BackendFalso b;
        url = b.url();
    }
    return url + "/x";
}

struct TextosFalha {
    http::Falha falha;
    const char *pt, *en, *es;
};

const TextosFalha TEXTOS[] = {
    {http::Falha::sem_conexao,
     "Não foi possível falar com o servidor. Verifique a conexão com a internet e tente novamente.",
     "Could not reach the server. Check the internet connection and try again.",
     "No fue posible comunicarse con el servidor. Verifique la conexión a internet e inténtelo de nuevo."},
    {http::Falha::tempo_esgotado, "O servidor demorou demais para responder. Tente novamente em instantes.",
     "The server took too long to answer. Try again in a moment.",
     "El servidor tardó demasiado en responder. Inténtelo de nuevo en unos instantes."},
    {http::Falha::recusado, "O servidor recusou o pedido. Verifique se esta máquina tem permissão para isso.",
     "The server refused the request. Check that this machine is allowed to do this.",
     "El servidor rechazó la solicitud. Verifique que esta máquina tenga permiso para hacerlo."},
    {http::Falha::nao_encontrado, "O servidor não encontrou o que foi pedido. Pode ter sido removido.",
     "The server did not find what was asked for. It may have been removed.",
     "El servidor no encontró lo solicitado. Puede haber sido eliminado."},
    {http::Falha::erro_servidor, "O servidor está com um problema no momento. Tente novamente em alguns minutos.",
     "The server has a problem at the moment. Try again in a few minutes.",
     "El servidor tiene un problema en este momento. Inténtelo de nuevo en unos minutos."},
    {http::Falha::resposta_invalida, "O servidor enviou uma resposta que não pôde ser lida. Tente novamente.",
     "The server sent an answer that could not be read. Try again.",
     "El servidor envió una respuesta que no se pudo leer. Inténtelo de nuevo."},
};

// Each way a call can fail gives its kind as a value, with the detail beside
// it; the text a person reads is the kind's translation, in each language,
// and never carries the client's own words.
TEST(Falhas, CadaTipoTemSeuTextoTraduzidoEONomeTecnicoFicaNoDetalhe)
{
    ServidorFalhas s;
    http::_escalar_timeout_para_testes(100);
    http::_limitar_timeout_para_testes(0);
    struct Caso {
        std::string url;
        http::Falha esperada;
    };
    const std::vector<Caso> casos = {
        {porta_fechada(), http::Falha::sem_conexao},         {s.url("/muda"), http::Falha::tempo_esgotado},
        {s.url("/status/401"), http::Falha::recusado},       {s.url("/status/403"), http::Falha::recusado},
        {s.url("/status/409"), http::Falha::recusado},       {s.url("/status/404"), http::Falha::nao_encontrado},
        {s.url("/status/500"), http::Falha::erro_servidor},  {s.url("/status/503"), http::Falha::erro_servidor},
        {s.url("/cortada"), http::Falha::resposta_invalida}, {s.url("/status/200"), http::Falha::nenhuma},
    };
    std::vector<std::pair<http::Falha, std::string>> detalhes;
    for (const auto& c : casos) {
        const auto r = http::get(c.url, {}, 3);
        EXPECT_EQ(http::nome_falha(http::falha(r)), std::string(http::nome_falha(c.esperada))) << c.url;
        if (c.esperada != http::Falha::nenhuma) {
            EXPECT_FALSE(http::detalhe(r).empty()) << c.url;
            detalhes.emplace_back(http::falha(r), http::detalhe(r));
        }
    }
    http::_escalar_timeout_para_testes(0);

    const std::string idioma = i18n::idioma_atual();
    for (const auto& [lang, coluna] : std::vector<std::pair<std::string, int>>{{"pt", 0}, {"en", 1}, {"es", 2}}) {
        i18n::carregar(lang);
        for (const auto& tx : TEXTOS) {
            const char* esperado = coluna == 0 ? tx.pt : coluna == 1 ? tx.en : tx.es;
            EXPECT_EQ(http::mensagem_falha(tx.falha), esperado) << lang << " " << http::nome_falha(tx.falha);
        }
        for (const auto& [f, d] : detalhes) {
            const std::string texto = http::mensagem_falha(f);
            EXPECT_EQ(texto.find(d), std::string::npos) << lang << ": " << d;
            for (const char* bruto : {"Couldn't", "Timeout", "HTTP", "resolve", "Failure", "curl"})
                EXPECT_EQ(texto.find(bruto), std::string::npos) << lang << ": " << texto;
        }
    }
    EXPECT_EQ(http::mensagem_falha(http::Falha::nenhuma), "");
    i18n::carregar(idioma);
}

using Relogio = std::chrono::steady_clock;

long long ms_desde(Relogio::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - t0).count();
}

// The time-out bounds the wait for the answer and every gap between two of
// its pieces, at its own value: a stall after the first bytes fails at the
// limit, a gap longer than the limit fails, and gaps shorter than it pass
// however long the whole answer takes. One second here lasts 100 ms.
TEST(Falhas, TempoLimiteValePorPausaENaoPelaVelocidadeMedia)
{
    http::_escalar_timeout_para_testes(100);
    // No cap on the whole transfer left by another test: the limits measured
    // here are the layer's own.
    http::_limitar_timeout_para_testes(0);
    {
        // 7 s gaps, 2.1 s in all, under a 10 s limit.
        ServidorPausas s({"pedaco;", "pedaco;", "pedaco;", "fim"}, {0, 700, 700, 700});
        const auto t0 = Relogio::now();
        const auto r = http::get(s.url() + "/x", {}, 10);
        EXPECT_TRUE(r.ok()) << r.erro;
        EXPECT_EQ(r.corpo, "pedaco;pedaco;pedaco;fim");
        EXPECT_GE(ms_desde(t0), 2000);
    }
    {
        ServidorPausas s({"pedaco;", "fim"}, {0, 5000});  // stalls after the first piece
        const auto t0 = Relogio::now();
        const auto r = http::get(s.url() + "/x", {}, 10);
        const auto ms = ms_desde(t0);
        EXPECT_EQ(http::falha(r), http::Falha::tempo_esgotado) << r.erro;
        EXPECT_GE(ms, 1000);
        EXPECT_LT(ms, 1400) << "a stall ends at the limit, not later";
    }
    {
        ServidorPausas s({"pedaco;", "pedaco;", "fim"}, {0, 200, 1200});  // a 12 s gap after a short one
        const auto t0 = Relogio::now();
        const auto r = http::get(s.url() + "/x", {}, 10);
        const auto ms = ms_desde(t0);
        EXPECT_EQ(http::falha(r), http::Falha::tempo_esgotado);
        EXPECT_GE(ms, 1200);  // the short gap, then the limit
        EXPECT_LT(ms, 1600);
    }
    http::_escalar_timeout_para_testes(0);
}

}  // namespace
