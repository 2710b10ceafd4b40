// The Mini and backend client against the stand-in Mini and backend.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "rede/supabase_config.h"
#include "mini/cliente.h"
#include "suporte/backend_falso.h"
#include "suporte/mini_falso.h"
#include "suporte/servidor_pausas.h"
#include "rede/http.h"
#include "base/i18n.h"

namespace {

using namespace veltramond;
using veltramond::base::i18n::t;
using veltramond::mini::ErroMini;
using veltramond::mini::Json;
using veltramond::mini::TipoErro;
using vt_teste::Falha;
using vt_teste::RespostaFalsa;

class Cliente : public ::testing::Test {
protected:
    void SetUp() override
    {
        veltramond::rede::supabase_config::_definir_para_testes(backend.url(), "pk-publica");
        veltramond::mini::_definir_mini_url_para_testes(falso.url());
    }
    void TearDown() override
    {
        veltramond::mini::_definir_mini_url_para_testes(std::nullopt);
        veltramond::rede::http::_limitar_timeout_para_testes(0);
        veltramond::rede::http::_escalar_timeout_para_testes(0);
    }
    vt_teste::BackendFalso backend;
    vt_teste::MiniFalso falso{backend};
};

// Runs `f` and returns the ErroMini it throws.
template <class F>
ErroMini erro_de(F f)
{
    try {
        f();
    } catch (const ErroMini& e) {
        return e;
    }
    ADD_FAILURE() << "nenhuma falha";
    return ErroMini(TipoErro::outro, "");
}

TEST_F(Cliente, RespostaEmBrancoDaListaVaziaNoGetERegistroVazioNosOutros)
{
    const std::string id = falso.criar("c1", "estudo", "Estudo");
    const std::string chave = falso.pesquisa(id).chave_painel;
    backend.rota("*", "/nada", [](const vt_teste::PedidoGravado&) { return RespostaFalsa::texto(" \r\n\t "); });
    // The stand-in Mini serves the blank answer on every route of the prefix.
    veltramond::mini::_definir_mini_url_para_testes(backend.url());
    const Json lista = veltramond::mini::_mini_get("nada", chave);
    EXPECT_TRUE(lista.is_array() && lista.empty());
    for (const Json& r : {veltramond::mini::_mini_post_json("nada", chave, Json::object()),
                          veltramond::mini::_mini_post_form("nada", chave, {{"a", "1"}}),
                          veltramond::mini::_mini_patch_form("nada", chave, {{"a", "1"}}),
                          veltramond::mini::_mini_delete("nada", chave)})
        EXPECT_TRUE(r.is_object() && r.empty()) << r.dump();
}

TEST_F(Cliente, RespostaQueNaoEJsonNoGetTrazEnderecoEOsPrimeiros200Bytes)
{
    // 199 ASCII bytes, then "é" (2 bytes) cut at byte 200, then more.
    const std::string html = std::string(199, 'x') + "\xC3\xA9" + std::string(99, 'y');
    backend.rota("*", "/pagina",
                 [html](const vt_teste::PedidoGravado&) { return RespostaFalsa::texto(html, 200, "text/html"); });
    veltramond::mini::_definir_mini_url_para_testes(backend.url());
    const ErroMini e = erro_de([] { veltramond::mini::_mini_get("pagina", ""); });
    EXPECT_EQ(e.tipo(), TipoErro::resposta_inesperada);
    EXPECT_EQ(std::string(e.what()),
              t("mini.resposta_inesperada",
                {{"url", backend.url() + "/pagina"}, {"snippet", std::string(199, 'x') + "\xEF\xBF\xBD"}}));
    // Shown through the friendly message it becomes the detail of the generic text.
    EXPECT_EQ(veltramond::mini::_msg_erro_amigavel(e),
              t("mini.erro_generico_contexto", {{"contexto_sufixo", ""}, {"detalhe", std::string(e.what())}}));
    // The other helpers let the JSON reader's failure through.
    EXPECT_EQ(erro_de([] { veltramond::mini::_mini_post_form("pagina", "", {}); }).tipo(), TipoErro::json);
}

TEST_F(Cliente, CabecalhosDoMiniEDoBackendNaoSeMisturam)
{
    backend.rpc("eco", [](const Json& c) { return c; });
    const Json r = veltramond::mini::_sup_rpc("eco", Json{{"p_nome", "Ação"}});
    EXPECT_EQ(r["p_nome"], "Ação");
    const auto rpc = backend.pedidos_em("/rest/v1/rpc/eco").at(0);
    EXPECT_EQ(rpc.cabecalho("apikey"), "pk-publica");
    EXPECT_EQ(rpc.cabecalho("Authorization"), "Bearer pk-publica");
    EXPECT_FALSE(rpc.tem_cabecalho("X-Chave-Painel"));
    // Non-ASCII characters travel escaped in the JSON body.
    EXPECT_NE(rpc.corpo.find("\\u00e7"), std::string::npos) << rpc.corpo;
}

TEST_F(Cliente, ChaveVaziaAindaEnviaOCabecalhoEOMiniNuncaRecebeAChaveDoBackend)
{
    // The stand-in's HTTP parser drops empty headers, so the request is read
    // raw from a socket here.
    const int srv = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
    ASSERT_EQ(::listen(srv, 1), 0);
    socklen_t tam = sizeof end;
    ::getsockname(srv, reinterpret_cast<sockaddr*>(&end), &tam);
    std::string bruto;
    std::thread leitor([&] {
        timeval limite{5, 0};
        ::setsockopt(srv, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        const int c = ::accept(srv, nullptr, nullptr);
        if (c < 0) return;
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        char buf[4096];
        const auto n = ::recv(c, buf, sizeof buf, 0);
        if (n > 0) bruto.assign(buf, static_cast<std::size_t>(n));
        const char resp[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n[]";
        ::send(c, resp, sizeof resp - 1, 0);
        ::close(c);
    });
    veltramond::mini::_definir_mini_url_para_testes("http://127.0.0.1:" + std::to_string(ntohs(end.sin_port)));
    EXPECT_NO_THROW(veltramond::mini::_mini_get("p/x/painel/csvs", ""));
    leitor.join();
    ::close(srv);
    EXPECT_NE(bruto.find("\r\nX-Chave-Painel:\r\n"), std::string::npos) << bruto;
    EXPECT_EQ(bruto.find("apikey"), std::string::npos);
    EXPECT_EQ(bruto.find("Authorization"), std::string::npos);
}

TEST_F(Cliente, FiltrosDaTabelaCodificadosNaOrdemDoChamador)
{
    backend.tabela("t");
    veltramond::mini::_sup_get("t", {});
    ASSERT_EQ(backend.pedidos().size(), 1u);
    EXPECT_EQ(backend.pedidos().back().consulta, "");
    veltramond::mini::_sup_get("t", {{"select", "descricao"}, {"nome", "eq.Ação e reação"}});
    EXPECT_EQ(backend.pedidos().back().consulta, "select=descricao&nome=eq.A%C3%A7%C3%A3o+e+rea%C3%A7%C3%A3o");
    // PATCH and DELETE ignore whatever body comes back.
    backend.rota("PATCH", "/rest/v1/t", [](const vt_teste::PedidoGravado&) { return RespostaFalsa::texto("lixo"); });
    EXPECT_NO_THROW(veltramond::mini::_sup_patch("t", Json{{"ativa", true}}, {{"id", "eq.1"}}));
    const auto patch = backend.pedidos().back();
    EXPECT_EQ(patch.cabecalho("Prefer"), "return=minimal");
    EXPECT_EQ(patch.cabecalho("Content-Type"), "application/json");
}

TEST_F(Cliente, RpcVazioFalhaENullDevolveNull)
{
    backend.rota("POST", "/rest/v1/rpc/vazio", [](const vt_teste::PedidoGravado&) { return RespostaFalsa::texto(""); });
    backend.rota("POST", "/rest/v1/rpc/nulo",
                 [](const vt_teste::PedidoGravado&) { return RespostaFalsa::texto("null"); });
    EXPECT_EQ(erro_de([] { veltramond::mini::_sup_rpc("vazio", Json::object()); }).tipo(), TipoErro::json);
    EXPECT_TRUE(veltramond::mini::_sup_rpc("nulo", Json::object()).is_null());
}

TEST_F(Cliente, MensagemAmigavelPorStatus)
{
    std::string rotulo = t("mini.nova_pesquisa_btn");
    rotulo.erase(0, rotulo.find_first_not_of(' '));
    rotulo.erase(rotulo.find_last_not_of(' ') + 1);
    const std::vector<std::pair<int, std::string>> casos = {
        {401, t("mini.erro_401")},
        {403, t("mini.erro_403")},
        {404, t("mini.erro_404", {{"nova_pesquisa_btn", rotulo}})},
        {409, t("mini.erro_409")},
        {502, t("mini.erro_502_503_504")},
        {503, t("mini.erro_502_503_504")},
        {504, t("mini.erro_502_503_504")},
        {418, t("mini.erro_http_generico", {{"cod", 418}})},
        {500, t("mini.erro_http_generico", {{"cod", 500}})},
    };
    const std::string id = falso.criar("c1", "s", "S");
    for (const auto& [status, esperado] : casos) {
        falso.restaurar();
        falso.falhar("/p/", Falha::erro_http, status);
        const ErroMini e =
            erro_de([] { veltramond::mini::_mini_get(veltramond::mini::caminho_painel("s", "csvs"), ""); });
        EXPECT_EQ(e.tipo(), TipoErro::http);
        EXPECT_EQ(e.status(), status);
        EXPECT_EQ(veltramond::mini::_msg_erro_amigavel(e, "ctx"), esperado) << status;
        // What the failure itself says is its kind's translated text; the
        // status line stays in the detail.
        EXPECT_EQ(std::string(e.what()), veltramond::rede::http::mensagem_falha(
                                             veltramond::rede::http::falha(veltramond::rede::http::Resposta{status})))
            << status;
        EXPECT_EQ(e.detalhe(), "HTTP " + std::to_string(status));
    }
}

TEST_F(Cliente, SemConexaoETempoEsgotadoDaoAMesmaMensagem)
{
    // A port nobody listens on: take one from a server that is gone.
    std::string morto;
    {
        vt_teste::BackendFalso b;
        morto = b.url();
    }
    veltramond::mini::_definir_mini_url_para_testes(morto);
    const ErroMini recusado = erro_de([] { veltramond::mini::_mini_get("x", ""); });
    EXPECT_EQ(recusado.tipo(), TipoErro::conexao);
    EXPECT_EQ(veltramond::mini::_msg_erro_amigavel(recusado), t("mini.erro_conexao"));
    EXPECT_EQ(std::string(recusado.what()),
              veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::sem_conexao));
    EXPECT_FALSE(recusado.detalhe().empty());

    veltramond::mini::_definir_mini_url_para_testes(falso.url());
    veltramond::rede::http::_limitar_timeout_para_testes(300);
    falso.falhar("/p/", Falha::sem_resposta);
    const ErroMini parado =
        erro_de([] { veltramond::mini::_mini_get(veltramond::mini::caminho_painel("s", "csvs"), ""); });
    EXPECT_EQ(parado.tipo(), TipoErro::tempo_esgotado);
    EXPECT_EQ(veltramond::mini::_msg_erro_amigavel(parado), t("mini.erro_conexao"));
}

using Relogio = std::chrono::steady_clock;

long long ms_desde(Relogio::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - t0).count();
}

// The helpers wait 10 s and the password check 8 s, for the answer and for
// every gap between its pieces; the whole answer may take longer. One second
// lasts 100 ms here.
TEST_F(Cliente, TempoLimiteDezSegundosPorPausaOitoNaSenha)
{
    veltramond::rede::http::_escalar_timeout_para_testes(100);
    // No cap on the whole transfer left by another test: the limits measured
    // here are the layer's own.
    veltramond::rede::http::_limitar_timeout_para_testes(0);
    struct Caso {
        const char* o_que;
        std::vector<std::string> pedacos;
        std::vector<int> pausas;
        bool senha;
        long long min_ms, max_ms;  // max_ms < 0: the call succeeds
    };
    const std::vector<Caso> casos = {
        {"pausas de 7 s numa resposta de 14 s", {"[1", ",2", ",3]"}, {0, 700, 700}, false, 1400, -1},
        {"parada depois dos primeiros bytes", {"[1", ",2]"}, {0, 3000}, false, 1000, 1400},
        {"pausa de 12 s", {"[1", ",2", ",3]"}, {0, 100, 1200}, false, 1100, 1500},
        {"senha respondida com 6 s", {"{\"ok\":", "true}"}, {0, 600}, true, 600, -1},
        {"senha respondida com 10 s", {"{\"ok\":", "true}"}, {0, 1000}, true, 800, 1000},
    };
    for (const auto& c : casos) {
        vt_teste::ServidorPausas s(c.pedacos, c.pausas);
        veltramond::mini::_definir_mini_url_para_testes(s.url());
        const auto t0 = Relogio::now();
        std::optional<ErroMini> falha;
        try {
            if (c.senha)
                veltramond::mini::_verificar_senha("p1", "x");
            else
                veltramond::mini::_mini_get("lista", "");
        } catch (const ErroMini& e) {
            falha = e;
        }
        const auto ms = ms_desde(t0);
        EXPECT_GE(ms, c.min_ms) << c.o_que;
        if (c.max_ms < 0) {
            EXPECT_FALSE(falha) << c.o_que << ": " << (falha ? falha->detalhe() : "");
        } else {
            ASSERT_TRUE(falha) << c.o_que;
            EXPECT_EQ(falha->tipo(), TipoErro::tempo_esgotado) << c.o_que;
            EXPECT_LT(ms, c.max_ms) << c.o_que;
        }
    }
}

TEST_F(Cliente, FalhaGenericaComESemContexto)
{
    const ErroMini vazio(TipoErro::outro, "   ");
    EXPECT_EQ(veltramond::mini::_msg_erro_amigavel(vazio),
              t("mini.erro_generico_contexto", {{"contexto_sufixo", ""}, {"detalhe", vazio.nome_tipo()}}));
    // Another library's failure is told by its kind, never in its own words.
    const std::runtime_error alheio("  Zip archive inconsistent ");
    EXPECT_EQ(veltramond::mini::_msg_erro_amigavel(alheio, "ao salvar"),
              t("mini.erro_generico_contexto",
                {{"contexto_sufixo", " ao salvar"}, {"detalhe", t("comum.erro_inesperado")}}));
    const std::filesystem::filesystem_error cheio("write", std::error_code(ENOSPC, std::system_category()));
    EXPECT_EQ(veltramond::mini::_msg_erro_amigavel(cheio, "ao salvar"),
              t("mini.erro_generico_contexto",
                {{"contexto_sufixo", " ao salvar"}, {"detalhe", t("comum.erro_sem_espaco")}}));
}

TEST_F(Cliente, SegmentosDoCaminhoSaoCodificadosENuncaMudamDeNivel)
{
    EXPECT_EQ(veltramond::mini::caminho_painel("a b?c#d", "csvs"), "p/a%20b%3Fc%23d/painel/csvs");
    EXPECT_EQ(veltramond::mini::caminho_api("1/../x", "verificar-senha"), "api/pesquisas/1%2F..%2Fx/verificar-senha");
    EXPECT_EQ(veltramond::mini::caminho_arquivo("pasta/Sessão 1.csv"), "pasta/Sess%C3%A3o%201.csv");
    EXPECT_EQ(veltramond::mini::caminho_arquivo("../x/./y.csv"), "%2E%2E/x/%2E/y.csv");
    // The stand-in sees the slug as one segment, decoded back to the typed text.
    const std::string id = falso.criar("c1", "über ñandu?", "U");
    const std::string chave = falso.pesquisa(id).chave_painel;
    EXPECT_NO_THROW(veltramond::mini::_mini_get(veltramond::mini::caminho_painel("über ñandu?", "csvs"), chave));

    struct Caso {
        const char* slug;
        bool valido;
    };
    for (const Caso c :
         {Caso{"estudo-1", true}, Caso{"über-ñandu", true}, Caso{"", false}, Caso{".", false}, Caso{"..", false},
          Caso{"a/b", false}, Caso{"a\\b", false}, Caso{"a\nb", false}, Caso{"\xC3", false}})
        EXPECT_EQ(veltramond::mini::slug_valido(c.slug), c.valido) << c.slug;
    EXPECT_THROW(veltramond::mini::caminho_painel("..", "pesquisa"), ErroMini);
}

TEST_F(Cliente, EnderecoDoMiniSoComHttpsOuNestaMaquina)
{
    struct Caso {
        const char* ini;
        const char* esperado;
    };
    for (const Caso c :
         {Caso{"https://mini.exemplo.org/", "https://mini.exemplo.org"}, Caso{"http://mini.exemplo.org", ""},
          Caso{"http://127.0.0.1:8080", "http://127.0.0.1:8080"}, Caso{"", ""}, Caso{"ftp://mini.exemplo.org", ""}}) {
        veltramond::mini::_definir_mini_url_para_testes(c.ini);
        EXPECT_EQ(veltramond::mini::MINI_URL(), c.esperado) << c.ini;
    }
    veltramond::mini::_definir_mini_url_para_testes("");
    const ErroMini e = erro_de([] { veltramond::mini::_mini_get("x", ""); });
    EXPECT_EQ(std::string(e.what()), t("mini.nao_configurado"));
    veltramond::mini::_definir_mini_url_para_testes("https://mini.exemplo.org");
    EXPECT_EQ(veltramond::mini::host_mini(), "mini.exemplo.org");
    EXPECT_EQ(veltramond::mini::link_participante("a b"), "https://mini.exemplo.org/p/a%20b/");
    EXPECT_EQ(veltramond::mini::url_painel("id-1"), "https://mini.exemplo.org/pesquisador/id-1/");
}

}  // namespace
