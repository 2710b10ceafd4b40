/*
 * Checks the version comparison, the progress text, the settings query and the installer download
 * against local servers. Most download tests follow one path: a settings row names a main and a
 * fallback address on the same TLS server, executar_download reads that row and fetches from them,
 * and a Relato collects what it reports. The outcome is then judged by the folder's contents and
 * by the order of the reports. Handlers run on the server's thread, so request counters are
 * atomic, and routes are registered before the request that needs them.
 */
#include "janela/atualizacao.h"

#include "servidor_tls.h"
#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <QDir>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

using namespace analisador::janela;
using va_teste::ServidorHttp;
using va_teste::ServidorTls;

namespace {

struct CasoVersao {
    const char* remota;
    const char* local;
    bool maior;
};

class VersaoMaior : public ::testing::TestWithParam<CasoVersao> {};

TEST_P(VersaoMaior, ComparaInteirosPorPosicao)
{
    EXPECT_EQ(versao_maior(GetParam().remota, GetParam().local), GetParam().maior)
        << GetParam().remota << " vs " << GetParam().local;
}

// Numbers are compared by position, not as text: 2.10 beats 2.9 because 10 > 9. With an equal
// start the longer version wins, so 2.1.0 beats 2.1. Blanks and a plus sign around a number are
// accepted, so " 2 . +3 " counts as 2.3. An empty or non-numeric part on either side makes the
// answer false, even for "v3.0" against "1.0".
INSTANTIATE_TEST_SUITE_P(Tabela, VersaoMaior,
                         ::testing::Values(CasoVersao{"2.10", "2.9", true}, CasoVersao{"2.1.0", "2.1", true},
                                           CasoVersao{"2.1", "2.1", false}, CasoVersao{"2.1", "2.1.0", false},
                                           CasoVersao{"3", "2.9.9", true}, CasoVersao{"2.0.9", "2.1", false},
                                           CasoVersao{" 2 . +3 ", "2.2", true}, CasoVersao{"2.-1", "2.0", false},
                                           CasoVersao{"2.1a", "1.0", false}, CasoVersao{"v3.0", "1.0", false},
                                           CasoVersao{"2.0", "v1", false}, CasoVersao{"3.0-beta", "1.0", false},
                                           CasoVersao{"", "1.0", false}, CasoVersao{"3..0", "1.0", false},
                                           CasoVersao{".3", "1.0", false}, CasoVersao{"3.", "1.0", false}),
                         [](const auto& info) {
                             // "2_10_vs_2_9": the two texts with every other character as '_'.
                             std::string r;
                             // Test names may hold only letters, digits and underscores. An empty
                             // version is written as "vazio", so that "" against "1.0" gives
                             // "vazio_vs_1_0".
                             for (const std::string_view v :
                                  {std::string_view(info.param.remota), std::string_view("_vs_"),
                                   std::string_view(info.param.local)})
                                 for (const char c : v.empty() ? std::string_view("vazio") : v)
                                     r += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return r;
                         });

TEST(Percentual, LimitadoA100ENadaSemTamanho)
{
    EXPECT_EQ(percentual(10, 1, 100), 10);
    // 3 blocks of 8192 are 24576 bytes, more than the 20000 announced, hence the cap.
    EXPECT_EQ(percentual(3, 8192, 20000), 100);  // the last block overshoots
    EXPECT_EQ(percentual(1, 1, 3), 33);
    // Without a positive total there is no value at all, which differs from 0%.
    EXPECT_FALSE(percentual(5, 1, 0).has_value());
    EXPECT_FALSE(percentual(5, 1, -1).has_value());
    EXPECT_EQ(texto_progresso(50, 1, 100), "Baixando… 50%");
}

// The path alone: the server matches routes without the query, which config_para adds.
const std::string ROTA_CONFIG = "/rest/v1/config_sistema";

// Points the client at this server's own port and gives it the test certificate as CA file;
// without that file the TLS connection is refused.
ConfigBackend config_para(const ServidorTls& s)
{
    ConfigBackend c;
    c.url_config = s.url(ROTA_CONFIG + "?select=analisador_url_download,analisador_url_fallback,analisador_versao");
    c.chave = "chave-publica";
    c.ca_arquivo = va_teste::certificado_teste().cert.string();
    return c;
}

void responder_config(ServidorTls& s, std::string corpo, int status = 200)
{
    // The body is captured by value because the handler runs later, when the caller's text may be
    // gone.
    s.servidor.Get(ROTA_CONFIG, [corpo, status](const httplib::Request&, httplib::Response& r) {
        r.status = status;
        r.set_content(corpo, "application/json");
    });
}

TEST(BuscarUrls, LePrimeiraLinhaComAChavePublica)
{
    ServidorTls s;
    std::string apikey, autorizacao, select;
    // The handler writes these texts on the server's thread; the test reads them after the call
    // has returned with the reply. The second row in the body must be ignored, and the null
    // fallback must come out as empty text.
    s.servidor.Get(ROTA_CONFIG, [&](const httplib::Request& req, httplib::Response& r) {
        apikey = req.get_header_value("apikey");
        autorizacao = req.get_header_value("Authorization");
        select = req.get_param_value("select");
        r.set_content(R"([{"analisador_url_download":"https://a/x.exe","analisador_url_fallback":null,
                          "analisador_versao":"2.2.0"},{"analisador_versao":"9"}])",
                      "application/json");
    });
    const auto t = buscar_urls_supabase(config_para(s));
    EXPECT_EQ(t.url_download, "https://a/x.exe");
    EXPECT_EQ(t.url_fallback, "");
    EXPECT_EQ(t.versao, "2.2.0");
    EXPECT_EQ(apikey, "chave-publica");
    EXPECT_EQ(autorizacao, "Bearer chave-publica");
    EXPECT_EQ(select, "analisador_url_download,analisador_url_fallback,analisador_versao");
}

TEST(BuscarUrls, QualquerFalhaDaTresTextosVazios)
{
    // In order: no row, no JSON, an object where an array is expected, a row that is not an
    // object, and a good row under an error status.
    for (const auto& [corpo, status] :
         std::vector<std::pair<std::string, int>>{{"[]", 200},
                                                  {"não é json", 200},
                                                  {R"({"analisador_versao":"3"})", 200},
                                                  {"[1]", 200},
                                                  {R"([{"analisador_versao":"3"}])", 500}}) {
        // A new server for each body, since the first handler registered for a route is the one
        // that answers.
        ServidorTls s;
        responder_config(s, corpo, status);
        const auto t = buscar_urls_supabase(config_para(s));
        EXPECT_TRUE(t.url_download.empty() && t.url_fallback.empty() && t.versao.empty()) << corpo << " " << status;
    }
    // A certificate the client does not trust is a failure, never a bypass.
    ServidorTls s;
    responder_config(s, R"([{"analisador_versao":"3"}])");
    ConfigBackend sem_ca = config_para(s);
    // The row served here is a good one, so an empty version can come only from the refused
    // certificate.
    sem_ca.ca_arquivo.clear();
    EXPECT_TRUE(buscar_urls_supabase(sem_ca).versao.empty());
}

TEST(BuscarUrls, EnderecoSemHttpsNaoEConsultado)
{
    ServidorHttp h;
    std::atomic<int> pedidos{0};
    h.servidor.Get(ROTA_CONFIG, [&](const httplib::Request&, httplib::Response& r) {
        ++pedidos;
        r.set_content(R"([{"analisador_versao":"3"}])", "application/json");
    });
    ConfigBackend c;
    c.url_config = h.url(ROTA_CONFIG);
    EXPECT_TRUE(buscar_urls_supabase(c).versao.empty());
    // Zero requests shows that the address was turned down before any contact, not that the reply
    // was discarded.
    EXPECT_EQ(pedidos.load(), 0);
}

// Everything the worker reports, in order.
struct Relato {
    // Guards the two lists, which the callbacks fill.
    std::mutex m;
    std::vector<std::string> eventos;
    std::vector<std::string> labels;
    std::string concluido;
    void add(const std::string& e)
    {
        std::lock_guard l(m);
        eventos.push_back(e);
    }
    // The callbacks hold a pointer to this object, so it must outlive the download that uses them.
    AvisosDownload avisos()
    {
        AvisosDownload a;
        a.upd = [this](const std::string& t) {
            add("upd:" + t);
            // Taken only after add has released the same mutex, which is not recursive: holding it
            // across that call would deadlock.
            std::lock_guard l(m);
            labels.push_back(t);
        };
        a.btn = [this](const std::string& t, bool h) { add("btn:" + t + (h ? ":on" : ":off")); };
        a.progresso = [this](std::int64_t b, std::int64_t t, std::int64_t total) {
            // Progress goes to labels only, not to eventos, so positions in eventos do not depend
            // on how many blocks arrived. A total that is not known adds nothing.
            if (const auto txt = texto_progresso(b, t, total)) {
                std::lock_guard l(m);
                labels.push_back(*txt);
            }
        };
        a.concluido = [this](const std::string& d) { concluido = d; };
        return a;
    }
};

// 204800 bytes starting with "MZ": long enough to be accepted, unlike the short body in the table
// of refusals, which has the same start.
const std::string INSTALADOR = [] {
    std::string s = "MZ";
    s.resize(200 * 1024, 'b');
    return s;
}();

// The counter is optional; where given, it tells how often the installer was asked for.
void servir_instalador(ServidorTls& s, const std::string& rota, std::atomic<int>* pedidos = nullptr)
{
    s.servidor.Get(rota, [pedidos](const httplib::Request&, httplib::Response& r) {
        if (pedidos) ++*pedidos;
        r.set_content(INSTALADOR, "application/octet-stream");
    });
}

std::string ler(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void config_com(ServidorTls& s, const std::string& principal, const std::string& reserva)
{
    nlohmann::json linha{{"analisador_versao", "9.9"}};
    // An empty address is sent as null, so these tests also cover a row whose column has no value.
    linha["analisador_url_download"] = principal.empty() ? nlohmann::json(nullptr) : nlohmann::json(principal);
    linha["analisador_url_fallback"] = reserva.empty() ? nlohmann::json(nullptr) : nlohmann::json(reserva);
    // The row goes inside an array because the client takes the first item of a list.
    responder_config(s, nlohmann::json::array({linha}).dump());
}

TEST(Download, PrincipalFalhaReservaSalvaComPercentuais)
{
    ServidorTls s;
    s.servidor.Get("/quebrado", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    servir_instalador(s, "/bom.exe");
    config_com(s, s.url("/quebrado"), s.url("/bom.exe"));
    const auto pasta = vt_teste::nova_pasta("dl");
    const auto destino = pasta / NOME_INSTALADOR;
    // An earlier installer is already there, so the finished download has to replace it.
    std::ofstream(destino) << "versão antiga";

    Relato r;
    executar_download(config_para(s), pasta.string(), r.avisos());

    EXPECT_EQ(ler(destino), INSTALADOR);  // overwritten
    EXPECT_EQ(r.concluido, destino.string());
    ASSERT_GE(r.labels.size(), 3u);
    // Being the first label, it also shows that the 404 reply produced no percentage.
    EXPECT_EQ(r.labels.front(), "Tentando link alternativo…");
    EXPECT_EQ(r.labels.back(), "✓  Salvo em: " + destino.string());
    EXPECT_EQ(r.labels[r.labels.size() - 2], "Baixando… 100%");
    ASSERT_GE(r.eventos.size(), 2u);
    EXPECT_EQ(r.eventos.front(), "btn:Baixando…:off");
    // The button comes back before the last event, which is the text saying where the file was
    // saved.
    EXPECT_EQ(r.eventos[r.eventos.size() - 2], "btn:⬇  Baixar Analisador Veltramond:on");
    // Only the installer is left in the folder: the partial file was renamed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);
}

TEST(Download, SoReservaEhTentadaQuandoPrincipalVazio)
{
    ServidorTls s;
    std::atomic<int> pedidos{0};
    servir_instalador(s, "/reserva.exe", &pedidos);
    config_com(s, "", s.url("/reserva.exe"));
    const auto pasta = vt_teste::nova_pasta("dl");
    Relato r;
    executar_download(config_para(s), pasta.string(), r.avisos());
    EXPECT_EQ(pedidos.load(), 1);
    // The message about an alternative link belongs to a main address that failed, not to one that
    // is empty.
    for (const auto& l : r.labels) EXPECT_NE(l, "Tentando link alternativo…");
    EXPECT_TRUE(std::filesystem::exists(pasta / NOME_INSTALADOR));
}

TEST(Download, SemEnderecosNaoCriaPasta)
{
    ServidorTls s;
    config_com(s, "", "");
    // A subfolder that does not exist yet, so the test can tell whether the download created it.
    const auto pasta = vt_teste::nova_pasta("dl") / "nova";
    Relato r;
    executar_download(config_para(s), pasta.string(), r.avisos());
    // The whole list is compared: with no address the "Baixando…" state is never reported.
    EXPECT_EQ(r.eventos, (std::vector<std::string>{"btn:⬇  Baixar Analisador Veltramond:on",
                                                   "upd:Erro: não foi possível obter o link de download."}));
    EXPECT_FALSE(std::filesystem::exists(pasta));
    EXPECT_TRUE(r.concluido.empty());
}

TEST(Download, SemPastaPadraoSalvaEmDownloadsDaHome)
{
    ServidorTls s;
    servir_instalador(s, "/i.exe");
    config_com(s, s.url("/i.exe"), "");
    const auto downloads = std::filesystem::path(QDir::homePath().toStdString()) / "Downloads";
    std::filesystem::remove_all(downloads);
    Relato r;
    executar_download(config_para(s), "", r.avisos());
    EXPECT_EQ(ler(downloads / NOME_INSTALADOR), INSTALADOR);
}

// Bodies that must never become the installer, each served by the main and
// the fallback address; the last error is the fallback's.
struct CasoRecusa {
    // Used as the test's name, so only letters, digits and underscores.
    const char* nome;
    std::function<void(ServidorTls&)> montar;  // serves /a and /b
    // A fragment of the error the user sees, enough to tell this refusal from the others.
    const char* trecho_erro;
};

class DownloadRecusado : public ::testing::TestWithParam<CasoRecusa> {};

TEST_P(DownloadRecusado, NaoGravaNadaEDizPorque)
{
    ServidorTls s;
    GetParam().montar(s);
    config_com(s, s.url("/a"), s.url("/b"));
    const auto pasta = vt_teste::nova_pasta("dl");
    const auto destino = pasta / NOME_INSTALADOR;
    std::ofstream(destino) << "instalador anterior";
    Relato r;
    executar_download(config_para(s), pasta.string(), r.avisos());
    ASSERT_FALSE(r.labels.empty());
    // rfind with position 0 looks only at the start, so this reads "begins with".
    EXPECT_EQ(r.labels.back().rfind("Erro no download: ", 0), 0u) << r.labels.back();
    EXPECT_NE(r.labels.back().find(GetParam().trecho_erro), std::string::npos) << r.labels.back();
    EXPECT_EQ(ler(destino), "instalador anterior");  // an earlier file is never half-replaced
    // Counts the folder's entries: with the earlier installer as the only one, no partial file was
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(r.concluido.empty());
    EXPECT_EQ(r.eventos[r.eventos.size() - 2], "btn:⬇  Baixar Analisador Veltramond:on");
}

// Serves the same body on both addresses. A non-null erro_b makes /b answer 503 instead; its text
// is not used, only whether it is there. That case proves that the error shown is the fallback's,
// since /a fails for another reason.
void responder_em(ServidorTls& s, const std::string& corpo, const std::string& tipo, const char* erro_b)
{
    for (const char* rota : {"/a", "/b"})
        s.servidor.Get(rota, [corpo, tipo, rota, erro_b](const httplib::Request&, httplib::Response& r) {
            if (std::string(rota) == "/b" && erro_b) {
                r.status = 503;
                return;
            }
            r.set_content(corpo, tipo);
        });
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, DownloadRecusado,
    ::testing::Values(
        CasoRecusa{"html_por_tipo",
                   [](ServidorTls& s) { responder_em(s, INSTALADOR, "text/html; charset=utf-8", nullptr); }, "HTML"},
        CasoRecusa{"html_por_conteudo",
                   [](ServidorTls& s) {
                       // The padding makes the body long, so the refusal has to come from its
                       // content and not from its size. The line break and blanks in front require
                       // the check to look past white space.
                       responder_em(s, "\n  <!DOCTYPE html><html>" + std::string(100000, ' '),
                                    "application/octet-stream", nullptr);
                   },
                   "HTML"},
        CasoRecusa{"corpo_curto",
                   [](ServidorTls& s) { responder_em(s, "MZ curto", "application/octet-stream", nullptr); }, "pequeno"},
        CasoRecusa{"reserva_503", [](ServidorTls& s) { responder_em(s, "x", "text/plain", "503"); }, "503"},
        CasoRecusa{"redireciona_para_http",
                   [](ServidorTls& s) {
                       // Both addresses start on HTTPS and lead to plain HTTP, so the fallback
                       // cannot rescue the download.
                       for (const char* rota : {"/a", "/b"})
                           s.servidor.Get(rota, [](const httplib::Request&, httplib::Response& r) {
                               r.set_redirect("http://127.0.0.1:9/instalador.exe");
                           });
                   },
                   "http"},
        // Six redirects in a row: one more than any download of either program follows.
        CasoRecusa{"seis_redirecionamentos",
                   [](ServidorTls& s) {
                       // A good installer waits at the end of the chain, so only the number of
                       // redirects can cause the refusal.
                       servir_instalador(s, "/final.exe");
                       s.servidor.Get(R"(/(a|b)(\d*))", [](const httplib::Request& req, httplib::Response& r) {
                           // /a has no digits and counts as 0. It goes to a1, a2, a3, a4 and a5,
                           // and a5 goes to /final.exe: six redirects. The letter is kept, so /a
                           // and /b have separate chains.
                           const int n = req.matches[2].str().empty() ? 0 : std::stoi(req.matches[2]);
                           r.set_redirect(n == 5 ? std::string("/final.exe")
                                                 : req.matches[1].str() + std::to_string(n + 1));
                       });
                   },
                   "redirect"},
        CasoRecusa{"cortado_antes_do_tamanho",
                   [](ServidorTls& s) {
                       for (const char* rota : {"/a", "/b"})
                           s.servidor.Get(rota, [](const httplib::Request&, httplib::Response& r) {
                               // Announces the full 204800 bytes, but the provider writes 102400
                               // and returns false, which ends the reply early. The half that
                               // arrived must not pass for an installer.
                               r.set_content_provider(INSTALADOR.size(), "application/octet-stream",
                                                      [](size_t, size_t, httplib::DataSink& sink) {
                                                          sink.write(INSTALADOR.data(), INSTALADOR.size() / 2);
                                                          return false;
                                                      });
                           });
                   },
                   "remaining"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Redirects as the download sites send them: relative to the path, to the
// host, absolute, and a chain of five (the most either program follows).
TEST(Download, RedirecionamentosRelativosEAbsolutosSaoSeguidos)
{
    ServidorTls s;
    servir_instalador(s, "/dl/final.exe");
    // Resolved against the folder of the current path: /dl/relativo leads to /dl/final.exe.
    s.servidor.Get("/dl/relativo", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("final.exe"); });
    s.servidor.Get("/outro/raiz",
                   [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/dl/final.exe", 307); });
    s.servidor.Get("/absoluto", [&s](const httplib::Request&, httplib::Response& r) {
        r.set_redirect(s.url("/dl/final.exe"), 301);
    });
    s.servidor.Get(R"(/cadeia/(\d+))", [](const httplib::Request& req, httplib::Response& r) {
        const int n = std::stoi(req.matches[1]);
        // /cadeia/5 passes through 4, 3, 2 and 1 before the installer, which makes five redirects,
        // the longest chain accepted.
        r.set_redirect(n == 1 ? std::string("/dl/final.exe") : "/cadeia/" + std::to_string(n - 1));
    });
    for (const char* inicio : {"/dl/relativo", "/outro/raiz", "/absoluto", "/cadeia/5"}) {
        SCOPED_TRACE(inicio);
        const auto pasta = vt_teste::nova_pasta("dl");
        const auto erro =
            baixar_instalador(s.url(inicio), pasta / "i.exe", va_teste::certificado_teste().cert.string(), {});
        // The message is evaluated only when the check fails, so the empty optional is not read on
        // success.
        EXPECT_FALSE(erro) << *erro;
        EXPECT_EQ(ler(pasta / "i.exe"), INSTALADOR);
    }
}

TEST(Download, RedirecionamentoHttpsESeguidoEHttpRecusadoSemContato)
{
    ServidorTls s;
    servir_instalador(s, "/final.exe");
    s.servidor.Get("/antigo",
                   [&s](const httplib::Request&, httplib::Response& r) { r.set_redirect(s.url("/final.exe")); });
    const auto pasta = vt_teste::nova_pasta("dl");
    EXPECT_FALSE(baixar_instalador(s.url("/antigo"), pasta / "i.exe", va_teste::certificado_teste().cert.string(), {}));
    EXPECT_EQ(ler(pasta / "i.exe"), INSTALADOR);

    ServidorHttp h;
    std::atomic<int> pedidos{0};
    h.servidor.Get("/i.exe", [&](const httplib::Request&, httplib::Response& r) {
        ++pedidos;
        r.set_content(INSTALADOR, "application/octet-stream");
    });
    // No CA file is given: the address must be refused for its scheme, before a certificate could
    // matter.
    const auto erro = baixar_instalador(h.url("/i.exe"), pasta / "j.exe", "", {});
    ASSERT_TRUE(erro.has_value());
    EXPECT_NE(erro->find("HTTPS"), std::string::npos);
    // The server would have delivered a good installer, so the zero proves that it was never
    // asked.
    EXPECT_EQ(pedidos.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(pasta / "j.exe"));
}

TEST(Download, SemTamanhoAnunciadoNaoMostraPercentual)
{
    ServidorTls s;
    s.servidor.Get("/sem_tamanho", [](const httplib::Request&, httplib::Response& r) {
        // A chunked reply carries no Content-Length, so the total stays unknown while the body is
        // complete.
        r.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            sink.write(INSTALADOR.data(), INSTALADOR.size());
            // Marks the end of the chunked body; without it the client could not tell that the
            // file is whole.
            sink.done();
            return true;
        });
    });
    config_com(s, s.url("/sem_tamanho"), "");
    const auto pasta = vt_teste::nova_pasta("dl");
    Relato r;
    executar_download(config_para(s), pasta.string(), r.avisos());
    // The other labels may still appear; just the percentage has to be absent, and the file must
    // arrive in full all the same.
    for (const auto& l : r.labels) EXPECT_EQ(l.find("%"), std::string::npos) << l;
    EXPECT_EQ(ler(pasta / NOME_INSTALADOR), INSTALADOR);
}

}  // namespace
