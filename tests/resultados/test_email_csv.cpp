// Results e-mail: the message the relay receives, its texts, the ZIP batch,
// header injection, and how relay failures become message keys.
#include <gtest/gtest.h>

#include <filesystem>

#include <zip.h>

#include "dados/email_csv.h"
#include "dados/identidade_maquina.h"
#include "resultados/auxiliar.h"
#include "suporte/respostas_json.h"
#include "suporte/backend_falso.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/relay_falso.h"
#include "rede/http.h"

namespace fs = std::filesystem;
namespace ec = veltramond::dados::email_csv;

namespace {

class EmailCsv : public ::testing::Test {
protected:
    void SetUp() override
    {
        endpoint_.emplace("VELTRAMOND_EMAIL_ENDPOINT", relay_.endpoint());
        tmp_ = vt_teste::nova_pasta("tmp");
        // Temporary files go to a folder of their own, so a test can tell whether something was
        // left behind by checking that it is empty.
        tmpdir_.emplace("TMPDIR", tmp_.string());
        veltramond::dados::identidade_maquina::_definir_fingerprint_para_testes(
            std::optional<std::string>("f" + std::string(63, '0')));
        pasta_ = vt_teste::nova_pasta("csvs");
    }
    void TearDown() override { veltramond::dados::identidade_maquina::_definir_fingerprint_para_testes(std::nullopt); }

    // `rel` may contain folders, as in "Ana/Exp_1.csv". The full path is returned as text, the
    // form the send functions take.
    std::string csv(const std::string& rel, const std::string& conteudo)
    {
        const fs::path p = pasta_ / rel;
        vt_res::escrever(p, conteudo);
        return p.string();
    }

    vt_teste::RelayFalso relay_;
    // Declared after relay_ and so destroyed before it: the environment is put back while the
    // relay still exists.
    std::optional<vt_res::Env> endpoint_, tmpdir_;
    fs::path pasta_, tmp_;
};

TEST_F(EmailCsv, AlunoRecebeMensagemMimeValidaComAnexosEGuia)
{
    const std::string a = csv("Ana_20260903_141129.csv", "Titulo,X\nTipo_de_registro,absoluta\n");
    // The first file records Tipo_de_registro,absoluta, and the text expected below carries
    // _INSTRUCOES_EXCEL_ABSOLUTA. The second has a byte order mark and control bytes in the middle
    // and an accented name with a space, so both content and name must survive the encoding.
    const std::string b = csv("Sess\u00e3o 2.csv", "Titulo,Y\n\xEF\xBB\xBF\x01\x02");
    // sumiu.csv was never written. A missing file is left out and the rest is still sent: two
    // attachments, and the text says 2, not 3.
    const auto [ok, erro] = ec::enviar_csvs({a, b, (pasta_ / "sumiu.csv").string()}, "Exp \u00c1gua", "Ana Maria",
                                            "ana@escola.edu.br", "aluno");
    ASSERT_TRUE(ok) << erro;
    const auto msgs = relay_.recebidas();
    ASSERT_EQ(msgs.size(), 1u);
    const auto& m = msgs[0];
    EXPECT_TRUE(m.valida()) << ::testing::PrintToString(m.problemas) << "\n" << m.bruto;
    EXPECT_EQ(m.para, "ana@escola.edu.br");
    EXPECT_EQ(m.fingerprint, "f" + std::string(63, '0'));
    EXPECT_EQ(m.content_type, "application/json");
    EXPECT_EQ(m.assunto, "Veltramond \u2014 Resultados: Exp \u00c1gua / Ana Maria");
    EXPECT_NE(m.de.find("<" + ec::_REMETENTE_ENDERECO + ">"), std::string::npos);
    EXPECT_EQ(m.destinatario, "ana@escola.edu.br");
    for (const auto& proibido : {"Date", "Message-Id", "Reply-To"})
        for (const auto& n : m.nomes_cabecalhos) EXPECT_NE(n, proibido);
    ASSERT_EQ(m.anexos.size(), 2u);
    EXPECT_EQ(m.anexos[0].nome, "Ana_20260903_141129.csv");
    EXPECT_EQ(m.anexos[0].tipo, "application/octet-stream");
    EXPECT_EQ(m.anexos[0].conteudo, vt_res::ler(a));
    EXPECT_EQ(m.anexos[1].nome, "Sess\u00e3o 2.csv");
    EXPECT_EQ(m.anexos[1].conteudo, vt_res::ler(b));
    EXPECT_EQ(m.texto,
              "Ol\u00e1, Ana Maria!\n\nSeguem em anexo os dados de sess\u00e3o do experimento \"Exp \u00c1gua\".\n\n"
              "2 arquivo(s) em anexo." +
                  ec::_INSTRUCOES_EXCEL_ABRIR + ec::_INSTRUCOES_EXCEL_ABSOLUTA + ec::_RODAPE_AUTO);
}

TEST_F(EmailCsv, TextosPorPerfil)
{
    const std::string a = csv("a.csv", "x"), b = csv("b.csv", "y"), c = csv("c.csv", "z");
    // With several files their names are listed, and an empty participant is shown as a dash.
    EXPECT_EQ(ec::_corpo_individual({a, b, c}, "E", "", "professor"),
              "Ol\u00e1, professor!\n\nSeguem em anexo os dados de sess\u00e3o coletados pelo Veltramond.\n\n"
              "  Experimento : E\n  Sujeito     : \u2014\n  Arquivo(s)  : 3\n\n"
              "  \u2022 a.csv\n  \u2022 b.csv\n  \u2022 c.csv\n" +
                  ec::_RODAPE_AUTO);
    // One of the two paths does not exist, so the count is 1, and a single file gets no list of
    // names.
    EXPECT_EQ(ec::_corpo_individual({a, (pasta_ / "x.csv").string()}, "E", "Bia", "pesquisador"),
              "Ol\u00e1, pesquisador!\n\nSeguem em anexo os dados de sess\u00e3o coletados pelo Veltramond.\n\n"
              "  Experimento : E\n  Sujeito     : Bia\n  Arquivo(s)  : 1\n" +
                  ec::_RODAPE_AUTO);
    // The technician gets the participant text without the guide; an empty name greets plainly.
    EXPECT_EQ(ec::_corpo_individual({a}, "E", "", "tecnico"),
              "Ol\u00e1!\n\nSeguem em anexo os dados de sess\u00e3o do experimento \"E\".\n\n1 arquivo(s) em anexo." +
                  ec::_RODAPE_AUTO);
    EXPECT_EQ(ec::_assunto_individual("E", ""), "Veltramond \u2014 Resultados: E");

    // In a batch the technician is greeted as a professor, unlike in the individual message above.
    // The lists come with their own counts in brackets.
    EXPECT_EQ(
        ec::_corpo_lote(2, std::vector<std::string>{"Ana", "Bia"}, std::vector<std::string>{"E1"}, "tecnico"),
        "Ol\u00e1, professor!\n\nSeguem em anexo os dados de sess\u00e3o coletados pelo Veltramond, compactados em um "
        "arquivo ZIP.\n\n  Total de arquivos CSV : 2\n  Total de sujeitos     : 2\n"
        "Experimento(s) inclu\u00eddo(s) (1):\n  \u2022 E1\n\nSujeito(s) (2):\n  \u2022 Ana\n  \u2022 Bia\n" +
            ec::_RODAPE_AUTO);
    // A missing participant list gives a dash as the total, while the file count is shown even at
    // 0. The empty experiment list drops its section instead of printing a heading with (0).
    EXPECT_EQ(
        ec::_corpo_lote(0, std::nullopt, std::vector<std::string>{}, "pesquisador"),
        "Ol\u00e1, pesquisador!\n\nSeguem em anexo os dados de sess\u00e3o coletados pelo Veltramond, compactados em "
        "um arquivo ZIP.\n\n  Total de arquivos CSV : 0\n  Total de sujeitos     : \u2014" +
            ec::_RODAPE_AUTO);
    EXPECT_EQ(ec::_assunto_lote(std::vector<std::string>{"E1"}, "20260903"),
              "Veltramond \u2014 Dados em lote: E1 (20260903)");
    // One experiment is named in the subject line; with two, just the date remains.
    EXPECT_EQ(ec::_assunto_lote(std::vector<std::string>{"E1", "E2"}, "20260903"),
              "Veltramond \u2014 Dados em lote (20260903)");
}

TEST_F(EmailCsv, LoteVaiComoUmZipComUmaPastaPorParticipanteEApagaOTemporario)
{
    // Both files are called Exp_1.csv, so without a folder for each participant one entry would
    // clash with the other in the archive.
    const std::string a = csv("Ana/Exp_1.csv", "um"), b = csv("Bia/Exp_1.csv", "dois");
    // The third path goes through "sumiu/..". The entry is expected as Bia/nada, so the path has
    // to be resolved first: taken literally, the folder before the file name would be "..". The
    // file is also empty and has no extension, and is still packed.
    ASSERT_TRUE(ec::enviar_csvs_zip({a, b, csv("Bia/sumiu/../nada", "")}, "dados_lote", "prof@x.org",
                                    std::vector<std::string>{"Ana", "Bia"}, std::vector<std::string>{"Exp"}));
    const auto msgs = relay_.recebidas();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(msgs[0].valida()) << ::testing::PrintToString(msgs[0].problemas);
    ASSERT_EQ(msgs[0].anexos.size(), 1u);
    const auto& zipado = msgs[0].anexos[0];
    EXPECT_EQ(zipado.tipo, "application/zip");
    // rfind with position 0 looks at the start of the text alone, so this tests a prefix.
    EXPECT_EQ(zipado.nome.rfind("Veltramond_dados_", 0), 0u);

    // The copy goes to a folder outside tmp_, otherwise it would itself break the check for
    // leftovers.
    const fs::path copia = vt_teste::nova_pasta("zip") / "r.zip";
    vt_res::escrever(copia, zipado.conteudo);
    int erro = 0;
    zip_t* z = zip_open(copia.c_str(), ZIP_RDONLY, &erro);
    ASSERT_NE(z, nullptr);
    std::vector<std::string> nomes;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        nomes.push_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_close(z);
    EXPECT_EQ(nomes, (std::vector<std::string>{"Ana/Exp_1.csv", "Bia/Exp_1.csv", "Bia/nada"}));
    EXPECT_TRUE(fs::is_empty(tmp_)) << "temporary folder left behind";

    // A failure removes it too.
    relay_.responder(500, "{}");
    // No files and a relay that answers 500: the call returns false, and the clean-up must not
    // depend on success.
    EXPECT_FALSE(ec::enviar_csvs_zip({}, "dados_lote", "prof@x.org"));
    EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(EmailCsv, CabecalhosNaoAceitamQuebraDeLinhaNemVariosDestinatarios)
{
    const std::string a = csv("a.csv", "x");
    // A line break that adds a header, two addresses, a line break alone at the end, no at sign,
    // and nothing at all. Each must end in the address message, not in a generic one.
    const char* destinos[] = {"a@x.org\r\nBcc: b@y.org", "a@x.org, b@y.org", "a@x.org\n", "sem-arroba", ""};
    for (const char* d : destinos) {
        const auto [ok, erro] = ec::enviar_csvs({a}, "E", "S", d, "aluno");
        EXPECT_FALSE(ok) << d;
        EXPECT_EQ(ec::chave_erro(erro), "execucao.email_erro_endereco") << erro;
    }
    // The experiment and the participant become part of the subject line, so a break in either
    // would start a new header; both are refused.
    EXPECT_FALSE(ec::enviar_csvs({a}, "E\r\nBcc: x@y.org", "S", "a@x.org").first);
    EXPECT_FALSE(ec::enviar_csvs({a}, "E", "S\nBcc: x@y.org", "a@x.org").first);
    EXPECT_TRUE(relay_.recebidas().empty()) << "nothing may reach the relay";
    // The log gives the domain in place of the address, and a question mark when the address
    // yields no domain.
    EXPECT_NE(vt_res::log_atual().find("falha ao enviar (dominio=?): "), std::string::npos);

    // Without the checks, the encoder still keeps a break inside one header.
    const auto m = vt_teste::RelayFalso::analisar(ec::_montar_mensagem(
        "Ol\u00e1 mundo", "a@x.org", "corpo", {{"n\u00e3o.csv", "application/octet-stream", "x"}}));
    // The subject and the attachment name both have an accent: the headers must be valid as sent,
    // and decoding has to give back the original text.
    EXPECT_TRUE(m.valida()) << ::testing::PrintToString(m.problemas);
    EXPECT_EQ(m.assunto, "Ol\u00e1 mundo");
}

// The e-mail counts as sent only on the relay's "ok" that is JSON true.
TEST_F(EmailCsv, SoOTrueDoRelayDaOEmailPorEnviado)
{
    const std::string a = csv("a.csv", "x");
    for (const auto& ok : vt_teste::respostas_de_todo_tipo()) {
        relay_.responder(200, nlohmann::ordered_json{{"ok", ok}}.dump());
        EXPECT_EQ(ec::enviar_csvs({a}, "E", "", "ana@escola.org", "participante").first,
                  ok == nlohmann::ordered_json(true))
            << ok.dump();
    }
}

TEST_F(EmailCsv, FalhasDoRelayViramChavesDeMensagem)
{
    const std::string a = csv("a.csv", "x");
    // A null `chave` marks the row that must succeed. A null `texto` skips the text check, because
    // the words of a JSON parsing error are not fixed. When the relay sends its own "erro" text,
    // that text is passed on and decides the message key: "recipient rejected" becomes the address
    // message although the status is 200.
    struct Caso {
        int status;
        const char* corpo;
        const char* texto;
        const char* chave;
    } casos[] = {
        {200, R"({"ok": false})", "falha no envio do e-mail", "execucao.email_erro_generico"},
        {200, R"({"ok": false, "erro": "recipient rejected"})", "recipient rejected", "execucao.email_erro_endereco"},
        {429, "{}", "HTTP Error 429", "execucao.email_erro_limite"},
        {200, "isto nao e json", nullptr, "execucao.email_erro_generico"},
        {200, R"({"ok": true})", "", nullptr},
        // "Sent" is said only on the relay's true.
        {200, R"({"ok": 1})", "falha no envio do e-mail", "execucao.email_erro_generico"},
        {200, R"({"ok": "true"})", "falha no envio do e-mail", "execucao.email_erro_generico"},
        {200, R"({"ok": "false"})", "falha no envio do e-mail", "execucao.email_erro_generico"},
        {200, R"({"ok": [true]})", "falha no envio do e-mail", "execucao.email_erro_generico"},
    };
    for (const auto& c : casos) {
        relay_.responder(c.status, c.corpo);
        const auto [ok, erro] = ec::enviar_csvs({a}, "E", "", "ana@escola.org", "participante");
        EXPECT_EQ(ok, c.chave == nullptr) << c.corpo;
        if (c.texto) {
            EXPECT_NE(erro.find(c.texto), std::string::npos) << erro;
        }
        if (c.chave) {
            EXPECT_EQ(ec::chave_erro(erro), c.chave) << erro;
        }
    }
    EXPECT_NE(vt_res::log_atual().find("falha ao enviar (dominio=escola.org): "), std::string::npos);
    // The log may name the domain but never the whole address, which would identify the recipient.
    EXPECT_EQ(vt_res::log_atual().find("ana@escola.org"), std::string::npos);

    // A relay nobody listens on: a connection failure.
    vt_res::Env fora("VELTRAMOND_EMAIL_ENDPOINT", "http://127.0.0.1:1/api/email/enviar");
    // The variable is read at each call, so `fora` redirects this one although the fixture had
    // already set the endpoint.
    const auto [ok, erro] = ec::enviar_csvs({a}, "E", "", "ana@escola.org");
    EXPECT_FALSE(ok);
    EXPECT_EQ(ec::chave_erro(erro), "execucao.email_erro_conexao") << erro;
}

TEST_F(EmailCsv, EnderecoSemHttpsForaDestaMaquinaNaoRecebeNada)
{
    // A stand-in proxy catches what would leave in clear for another host:
    // curl hands plain-http requests for other hosts to it.
    vt_teste::BackendFalso proxy;
    // The lower-case name matters: for plain http, curl ignores HTTP_PROXY in capitals.
    vt_res::Env via("http_proxy", proxy.url());
    const std::string a = csv("a.csv", "Titulo,X\n");
    // The scheme in capitals must be recognised too, and a private network address is still
    // another host. In the third one the part before the @ is a user name and the real host comes
    // after it, so looking at the start of the text would be misled. The last one points to this
    // machine but is not http.
    for (const char* url : {"http://relay.exemplo.invalid/api/email/enviar", "HTTP://10.0.0.7:8080/api/email/enviar",
                            "http://127.0.0.1@relay.exemplo.invalid/api/email/enviar", "ftp://127.0.0.1/x"}) {
        vt_res::Env fora("VELTRAMOND_EMAIL_ENDPOINT", url);
        const auto [ok, erro] = ec::enviar_csvs({a}, "E", "Ana", "ana@escola.org", "participante");
        EXPECT_FALSE(ok) << url;
        EXPECT_EQ(ec::chave_erro(erro), "execucao.email_erro_conexao") << url << ": " << erro;
    }
    // The refusals alone would not show that nothing left, since a host that cannot be reached
    // fails as well; the proxy would have recorded the request.
    EXPECT_TRUE(proxy.pedidos().empty()) << "the CSV, the name and the fingerprint went out in clear";
    EXPECT_TRUE(relay_.recebidas().empty());

    // This machine is still reachable over plain http (the stand-in relay).
    ASSERT_TRUE(ec::enviar_csvs({a}, "E", "Ana", "ana@escola.org", "participante").first);
    EXPECT_EQ(relay_.recebidas().size(), 1u);
}

TEST(EmailChaveErro, TabelaNaOrdemDasLinhas)
{
    // The order of the checks decides when a text fits several rows. "Invalid recipient 429" is an
    // address error, not a limit. The getaddrinfo text also has "urlopen error" in it, which alone
    // means a connection failure, but the missing network is found first. A match may fall inside
    // a word: "moderate" counts as a limit. Text that fits no row, or is empty, gets the generic
    // key.
    struct Caso {
        const char* texto;
        const char* chave;
    } casos[] = {
        {"", "execucao.email_erro_generico"},
        {"<urlopen error [Errno 11001] getaddrinfo failed>", "execucao.email_erro_sem_internet"},
        {"Temporary failure in name resolution", "execucao.email_erro_sem_internet"},
        {"connection timed out", "execucao.email_erro_demorou"},
        {"Invalid recipient 429", "execucao.email_erro_endereco"},
        {"HTTP Error 429: Too Many Requests", "execucao.email_erro_limite"},
        {"moderate", "execucao.email_erro_limite"},
        {"urlopen error [Errno 10061]", "execucao.email_erro_conexao"},
        {"SSL: CERTIFICATE_VERIFY_FAILED", "execucao.email_erro_conexao"},
        {"algo estranho", "execucao.email_erro_generico"},
    };
    for (const auto& c : casos) EXPECT_EQ(ec::chave_erro(c.texto), c.chave) << c.texto;
}

}  // namespace
