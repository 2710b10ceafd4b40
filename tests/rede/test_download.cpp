// The one download against stand-ins on 127.0.0.1: redirects (relative,
// absolute, chains up to the limit and past it, to a plain address, without
// a destination), error answers, bodies cut short or too large, progress,
// cancel, and the caller's headers kept to the first server.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "../analisador_janela/servidor_tls.h"
#include "rede/download.h"
#include "rede/http.h"
#include "suporte/espera.h"

namespace download = veltramond::rede::download;
namespace http = veltramond::rede::http;
using download::Motivo;
using download::Protocolos;

namespace {

// The size of the file every server serves.
constexpr long long TAMANHO = 200000;

// Builds the body once and returns the same string for the whole run, so handlers can send from
// its memory after they have returned. The letters repeat from a to z (byte 25 is z, byte 26 is a
// again), so a lost or swapped piece usually shows in the content as well as in the length.
const std::string& corpo_final()
{
    static const std::string c = [] {
        std::string s(static_cast<std::size_t>(TAMANHO), '\0');
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
        return s;
    }();
    return c;
}

// Routes every server of the test has: the file, the redirect shapes, the
// failures. `outro` is the address of another server (another origin).
template <class S>
void rotas(S& s, const std::string& outro, const std::string& proprio, std::vector<std::string>& pedidos, std::mutex& m,
           vt_teste::Sinal& soltar)
{
    // Records the path and the apikey header of a request; a request without the header leaves
    // nothing after "apikey=". The logger runs on server threads, hence the lock, and it keeps
    // references to the list and the mutex, which must outlive the server.
    s.set_logger([&](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard t(m);
        pedidos.push_back(req.path + " apikey=" + req.get_header_value("apikey"));
    });
    s.Get("/downloads/arquivo.pdf",
          [](const httplib::Request&, httplib::Response& r) { r.set_content(corpo_final(), "application/pdf"); });
    // A redirect's own body is a page that must never reach the file.
    auto para = [](httplib::Response& r, int status, const std::string& destino) {
        // The handlers below capture this lambda by copy, because they run long after rotas has
        // returned.
        r.status = status;
        r.set_header("Location", destino);
        r.set_content("<html>moved</html>", "text/html");
    };
    // The relative name replaces the last segment of the path: /downloads/relativo leads to
    // /downloads/arquivo.pdf.
    s.Get("/downloads/relativo", [=](const httplib::Request&, httplib::Response& r) { para(r, 302, "arquivo.pdf"); });
    // Here the base folder is /downloads/sub/, so ".." has to remove sub to reach the file.
    s.Get("/downloads/sub/acima",
          [=](const httplib::Request&, httplib::Response& r) { para(r, 302, "../arquivo.pdf"); });
    s.Get("/outro/raiz",
          [=](const httplib::Request&, httplib::Response& r) { para(r, 307, "/downloads/arquivo.pdf"); });
    s.Get("/downloads/absoluto",
          [=](const httplib::Request&, httplib::Response& r) { para(r, 301, proprio + "/downloads/arquivo.pdf"); });
    s.Get("/downloads/308", [=](const httplib::Request&, httplib::Response& r) { para(r, 308, "arquivo.pdf"); });
    s.Get("/downloads/303", [=](const httplib::Request&, httplib::Response& r) { para(r, 303, "arquivo.pdf"); });
    // The only route that leaves the server it was asked on, which the test of the caller's
    // headers needs.
    s.Get("/downloads/fora",
          [=](const httplib::Request&, httplib::Response& r) { para(r, 302, outro + "/downloads/arquivo.pdf"); });
    // /cadeia/N takes N more redirects to reach the file.
    s.Get(R"(/cadeia/(\d+))", [=](const httplib::Request& req, httplib::Response& r) {
        // Counts down to the file: /cadeia/5 goes through 4, 3, 2 and 1, which makes five
        // redirects and six requests in all. At n == 1 the next stop is the file itself.
        const int n = std::stoi(req.matches[1]);
        para(r, 302, n == 1 ? "/downloads/arquivo.pdf" : "/cadeia/" + std::to_string(n - 1));
    });
    // A redirect with no Location header at all; the next route sends the header with nothing in
    // it. The case table expects the same outcome for both.
    s.Get("/downloads/sem_destino", [](const httplib::Request&, httplib::Response& r) { r.status = 302; });
    s.Get("/downloads/vazio_destino", [=](const httplib::Request&, httplib::Response& r) { para(r, 302, ""); });
    // Carries a usable Location on purpose, so a client that followed any 3xx status would wrongly
    // end with the file.
    s.Get("/downloads/300", [=](const httplib::Request&, httplib::Response& r) { para(r, 300, "arquivo.pdf"); });
    s.Get("/downloads/erro", [](const httplib::Request&, httplib::Response& r) {
        r.status = 500;
        r.set_content("falhou", "text/plain");
    });
    // Announces 1000 bytes and delivers 6, so the missing part can be noticed only by comparing
    // with the announced size.
    s.Get("/downloads/curto", [](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(1000, "application/pdf", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("metade", 6);
            return false;  // the connection ends before the announced size
        });
    });
    // Chunked transfer has no announced length, so the client learns the size by counting. The
    // body goes out as two writes of 100000 bytes, and done() marks its end.
    s.Get("/downloads/sem_tamanho", [](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("application/pdf", [](size_t, httplib::DataSink& sink) {
            sink.write(corpo_final().data(), corpo_final().size() / 2);
            sink.write(corpo_final().data() + corpo_final().size() / 2,
                       corpo_final().size() - corpo_final().size() / 2);
            sink.done();
            return true;
        });
    });
    // Half, then silence until the test lets go.
    s.Get("/downloads/parado", [&soltar](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(corpo_final().size(), "application/pdf",
                               [&soltar](size_t desde, size_t, httplib::DataSink& sink) {
                                   // The provider is called again with the offset reached so far.
                                   // The first call sends 100000 bytes; the second starts at
                                   // 100000 and blocks on soltar before sending the rest.
                                   if (desde == 0) {
                                       sink.write(corpo_final().data(), corpo_final().size() / 2);
                                       return true;
                                   }
                                   soltar.esperar();
                                   sink.write(corpo_final().data() + desde, corpo_final().size() - desde);
                                   return true;
                               });
    });
}

// Each test gets three local servers with the same routes and separate request lists: two over
// TLS, which count as different origins, and one over plain HTTP. A test downloads from one of
// them, then compares the result, the collected body and the lists to see what was really asked of
// whom.
class Download : public ::testing::Test {
protected:
    // The client has to accept the certificate of the test servers, so it is set as the CA once
    // for the suite, before the first download.
    static void SetUpTestSuite() { http::_definir_ca_para_testes(va_teste::certificado_teste().cert.string()); }
    static void TearDownTestSuite() { http::_definir_ca_para_testes(""); }

    void SetUp() override
    {
        // The second argument decides where /downloads/fora leads: tls sends to outro, while outro
        // and plano send to tls.
        rotas(tls.servidor, outro.url(""), tls.url(""), pedidos_tls, m, soltar);
        rotas(outro.servidor, tls.url(""), outro.url(""), pedidos_outro, m, soltar);
        rotas(plano.servidor, tls.url(""), plano.url(""), pedidos_plano, m, soltar);
    }
    // Frees a handler still waiting in /downloads/parado; otherwise its server thread would stay
    // blocked while the servers are being destroyed. This runs even if an assertion ended the test
    // early.
    void TearDown() override { soltar.soltar(); }

    struct Recebido {
        std::string corpo;
        std::vector<std::pair<long long, long long>> progresso;
        download::Resultado r;
    };
    // Runs one download and collects everything it reports. It replaces ao_receber and
    // ao_progresso in its own copy of the request, so a test that needs its own callbacks has to
    // call download::baixar directly.
    Recebido baixar(download::Pedido p)
    {
        Recebido x;
        p.ao_receber = [&x](std::string_view pedaco) {
            x.corpo.append(pedaco);
            return true;
        };
        p.ao_progresso = [&x](long long recebidos, long long anunciado) {
            x.progresso.emplace_back(recebidos, anunciado);
        };
        x.r = download::baixar(p);
        return x;
    }
    // Copies a request list under the lock, since a server thread may be adding to it while the
    // test compares.
    std::vector<std::string> pedidos(const std::vector<std::string>& v)
    {
        std::lock_guard t(m);
        return v;
    }

    // Members are destroyed in reverse order, so the servers declared last go first, while the
    // mutex, the signal and the lists used by their handlers still exist.
    std::mutex m;
    vt_teste::Sinal soltar;
    std::vector<std::string> pedidos_tls, pedidos_outro, pedidos_plano;
    va_teste::ServidorTls tls;
    va_teste::ServidorTls outro;
    va_teste::ServidorHttp plano;
};

// One row of the table: the request to make and the outcome to expect. The status belongs to the
// answer that ended the download, so it stays 302 when a redirect is the problem and 0 when
// nothing was asked.
struct Caso {
    const char* nome;
    const char* caminho;  // on the HTTPS stand-in, or on the plain one with `em_http`
    bool em_http;
    Protocolos protocolos;
    long long max_bytes;
    Motivo esperado;
    long status;  // of the last answer
    http::Falha falha;
};

// Lets a failing case show its name; without this, GoogleTest would print the bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class DownloadCasos : public Download, public ::testing::WithParamInterface<Caso> {};

// Runs one row. A success must deliver the whole body with consistent progress, and a failure must
// give its reason in motivo, status, falha and a non-empty detail.
TEST_P(DownloadCasos, SoOCorpoAceitoChegaEOMotivoDizPorque)
{
    const Caso& c = GetParam();
    download::Pedido p;
    p.url = (c.em_http ? plano.url(c.caminho) : tls.url(c.caminho));
    p.protocolos = c.protocolos;
    p.max_bytes = c.max_bytes;
    p.timeout_s = 20;
    const auto x = baixar(p);
    EXPECT_EQ(x.r.motivo, c.esperado) << download::nome_motivo(x.r.motivo) << " " << x.r.detalhe;
    EXPECT_EQ(x.r.status, c.status);
    EXPECT_EQ(x.r.falha, c.falha) << http::nome_falha(x.r.falha);
    if (c.esperado == Motivo::ok) {
        EXPECT_EQ(x.corpo, corpo_final()) << "only the final answer's body, whole";
        EXPECT_EQ(x.r.recebidos, static_cast<long long>(corpo_final().size()));
        // front() and back() below are undefined on an empty vector, so the test has to stop here
        // if no progress was reported.
        ASSERT_FALSE(x.progresso.empty());
        EXPECT_EQ(x.progresso.front().first, 0) << "one report when the headers are in";
        EXPECT_EQ(x.progresso.back().first, static_cast<long long>(corpo_final().size()));
        // The announced size must not change during a download, and it has to match the one in the
        // result. This also covers chunked bodies, where the server gives no size.
        for (const auto& [recebidos, anunciado] : x.progresso) EXPECT_EQ(anunciado, x.r.anunciado);
    } else {
        // A redirect's or an error's page never reaches the caller.
        EXPECT_EQ(x.corpo.find("<html>"), std::string::npos);
        EXPECT_NE(x.r.detalhe, "");
    }
}

// Passed as max_bytes by the rows that aren't about size; the 200000-byte file passes with it.
constexpr long long SEM_LIMITE = -1;
using F = http::Falha;
using P = Protocolos;

// The name in each row becomes part of the test name, so it must be unique and made of letters,
// digits and underscores. The rows come in groups: redirects that succeed, broken or excessive
// ones, error statuses, sizes, and plain HTTP. The redirect limit is pinned from both sides: five
// hops reach the file, while with /cadeia/6 the sixth 302 is not followed and becomes the final
// status.
INSTANTIATE_TEST_SUITE_P(
    Tabela, DownloadCasos,
    ::testing::Values(
        Caso{"direto", "/downloads/arquivo.pdf", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"relativo_ao_caminho", "/downloads/relativo", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"relativo_acima", "/downloads/sub/acima", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"relativo_a_raiz_307", "/outro/raiz", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"absoluto_301", "/downloads/absoluto", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"r308", "/downloads/308", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"r303", "/downloads/303", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"outro_servidor_https", "/downloads/fora", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"cinco_saltos", "/cadeia/5", false, P::so_https, SEM_LIMITE, Motivo::ok, 200, F::nenhuma},
        Caso{"seis_saltos", "/cadeia/6", false, P::so_https, SEM_LIMITE, Motivo::redirecionamentos_demais, 302,
             F::resposta_invalida},
        Caso{"sem_location", "/downloads/sem_destino", false, P::so_https, SEM_LIMITE,
             Motivo::redirecionamento_sem_destino, 302, F::resposta_invalida},
        Caso{"location_vazio", "/downloads/vazio_destino", false, P::so_https, SEM_LIMITE,
             Motivo::redirecionamento_sem_destino, 302, F::resposta_invalida},
        Caso{"300_nao_e_redirecionamento", "/downloads/300", false, P::so_https, SEM_LIMITE, Motivo::status_http, 300,
             F::recusado},
        Caso{"nao_encontrado", "/downloads/nada.pdf", false, P::so_https, SEM_LIMITE, Motivo::status_http, 404,
             F::nao_encontrado},
        Caso{"erro_do_servidor", "/downloads/erro", false, P::so_https, SEM_LIMITE, Motivo::status_http, 500,
             F::erro_servidor},
        Caso{"cortado_antes_do_tamanho", "/downloads/curto", false, P::so_https, SEM_LIMITE, Motivo::incompleto, 200,
             F::resposta_invalida},
        Caso{"sem_tamanho_anunciado", "/downloads/sem_tamanho", false, P::so_https, SEM_LIMITE, Motivo::ok, 200,
             F::nenhuma},
        Caso{"anunciado_acima_do_limite", "/downloads/arquivo.pdf", false, P::so_https, 1000, Motivo::grande_demais,
             200, F::resposta_invalida},
        Caso{"recebido_acima_do_limite", "/downloads/sem_tamanho", false, P::so_https, 1000, Motivo::grande_demais, 200,
             F::resposta_invalida},
        // The limit at the byte: a body of exactly the limit is taken, one
        // byte more is not, whether its size is announced or only counted
        // as it arrives.
        Caso{"anunciado_igual_ao_limite", "/downloads/arquivo.pdf", false, P::so_https, TAMANHO, Motivo::ok, 200,
             F::nenhuma},
        Caso{"anunciado_um_byte_acima", "/downloads/arquivo.pdf", false, P::so_https, TAMANHO - 1,
             Motivo::grande_demais, 200, F::resposta_invalida},
        Caso{"recebido_igual_ao_limite", "/downloads/sem_tamanho", false, P::so_https, TAMANHO, Motivo::ok, 200,
             F::nenhuma},
        Caso{"recebido_um_byte_acima", "/downloads/sem_tamanho", false, P::so_https, TAMANHO - 1, Motivo::grande_demais,
             200, F::resposta_invalida},
        // Plain HTTP: refused before any request when every hop must be
        // HTTPS; to this machine, taken when the caller allows it.
        Caso{"http_recusado", "/downloads/arquivo.pdf", true, P::so_https, SEM_LIMITE, Motivo::endereco_recusado, 0,
             F::recusado},
        Caso{"http_local_protegido", "/downloads/relativo", true, P::protegido, SEM_LIMITE, Motivo::ok, 200,
             F::nenhuma}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

TEST_F(Download, RedirecionamentoParaHttpNaoEPedido)
{
    // The HTTPS stand-in sends to a plain address (the HTTP stand-in): under
    // HTTPS-only nothing is asked of it.
    tls.servidor.Get("/downloads/para_http", [this](const httplib::Request&, httplib::Response& r) {
        r.status = 302;
        r.set_header("Location", plano.url("/downloads/arquivo.pdf"));
    });
    // The protocols are left at their default, which this refusal shows to be HTTPS only.
    download::Pedido q;
    q.url = tls.url("/downloads/para_http");
    const auto x = baixar(q);
    EXPECT_EQ(x.r.motivo, Motivo::endereco_recusado);
    // On a refusal url_final names the address that was turned down, not the last one that
    // answered.
    EXPECT_EQ(x.r.url_final, plano.url("/downloads/arquivo.pdf"));
    EXPECT_TRUE(x.corpo.empty());
    // The result alone could hide a request whose answer was thrown away; the plain server's own
    // list shows that none arrived.
    EXPECT_TRUE(pedidos(pedidos_plano).empty());
}

TEST_F(Download, CabecalhosDoChamadorSoVaoAoPrimeiroServidor)
{
    download::Pedido p;
    p.url = tls.url("/downloads/relativo");
    p.cabecalhos = {{"apikey", "segredo"}};
    ASSERT_TRUE(baixar(p).r.ok());
    // Both hops stay on the same server, so the key goes with the redirected request too.
    EXPECT_EQ(pedidos(pedidos_tls), (std::vector<std::string>{"/downloads/relativo apikey=segredo",
                                                              "/downloads/arquivo.pdf apikey=segredo"}));

    // The same request object, key included, now crosses to the other server. Its list must show
    // the file being fetched with nothing after "apikey=".
    p.url = tls.url("/downloads/fora");
    ASSERT_TRUE(baixar(p).r.ok());
    EXPECT_EQ(pedidos(pedidos_outro), (std::vector<std::string>{"/downloads/arquivo.pdf apikey="}))
        << "the key went with a redirect to another server";
}

TEST_F(Download, CancelarParaAntesDoPedidoEnquantoChegaEEnquantoNadaChega)
{
    download::Pedido p;
    p.url = tls.url("/downloads/arquivo.pdf");
    // Already cancelled at the start, so not even the first request may appear in the server's
    // list.
    p.cancelado = [] { return true; };
    auto x = baixar(p);
    EXPECT_EQ(x.r.motivo, Motivo::cancelado);
    EXPECT_TRUE(pedidos(pedidos_tls).empty());

    // The server sends half and then nothing. The cancel is raised only once
    // the whole half is in, so no further piece comes to see it: the wait
    // itself must notice, long before the time-out.
    const std::size_t metade = corpo_final().size() / 2;
    download::Pedido q;
    // The direct call is needed here because cancelado has to see the bytes received so far, and
    // the baixar helper keeps those to itself until it returns.
    q.url = tls.url("/downloads/parado");
    q.timeout_s = 60;
    Recebido y;
    // Turns true once 100000 of the 200000 bytes are in, which is exactly where the server goes
    // silent.
    q.cancelado = [&] { return y.corpo.size() >= metade; };
    q.ao_receber = [&](std::string_view pedaco) {
        y.corpo.append(pedaco);
        return true;
    };
    const auto inicio = std::chrono::steady_clock::now();
    y.r = download::baixar(q);
    EXPECT_EQ(y.r.motivo, Motivo::cancelado) << download::nome_motivo(y.r.motivo) << " " << y.r.detalhe;
    EXPECT_EQ(y.corpo.size(), metade);
    // The request would time out only after 60 seconds, so ending within 15 shows that the cancel
    // was noticed during the silent wait.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(15));
}

TEST_F(Download, DestinoQueRecusaParaODownload)
{
    download::Pedido p;
    p.url = tls.url("/downloads/relativo");
    int pedacos = 0;
    // Accepts the first piece and refuses the second. The final count of 2 shows that no piece is
    // offered after a refusal.
    p.ao_receber = [&](std::string_view) { return ++pedacos < 2; };
    const auto r = download::baixar(p);
    EXPECT_EQ(r.motivo, Motivo::destino_recusou);
    EXPECT_EQ(pedacos, 2);
}

// The table resolves against a base with a port, two folders and a query. A relative name keeps
// the port but loses the base's x=1, and "//cdn.example" takes only the scheme, so port 8443 is
// gone. An empty Location gives an empty result rather than the base address.
TEST(ResolverLocation, Tabela)
{
    const std::string base = "https://h.example:8443/a/b/c.pdf?x=1";
    const std::vector<std::pair<std::string, std::string>> casos{
        {"d.pdf", "https://h.example:8443/a/b/d.pdf"},
        {"../d.pdf", "https://h.example:8443/a/d.pdf"},
        {"/d.pdf", "https://h.example:8443/d.pdf"},
        {"//cdn.example/d.pdf", "https://cdn.example/d.pdf"},
        {"https://outro.example/d.pdf", "https://outro.example/d.pdf"},
        {"d.pdf?t=2", "https://h.example:8443/a/b/d.pdf?t=2"},
        {"", ""},
    };
    for (const auto& [location, esperado] : casos)
        EXPECT_EQ(download::resolver_location(base, location), esperado) << location;
}

}  // namespace
