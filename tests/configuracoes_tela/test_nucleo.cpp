// The Settings screen's decisions without a widget: the version check
// against the stand-in backend, release notes by language, settings read
// straight from the file, the audit line, the campus gate and the password
// form's checks.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dados/gerenciador_senhas.h"

#include "base/_base.h"
#include "base/config_store.h"
#include "base/i18n.h"
#include "rede/supabase_config.h"
#include "suporte/ambiente_temporario.h"
#include "suporte/backend_falso.h"
#include "suporte/respostas_json.h"
#include "rede/http.h"
#include "telas/configuracoes/nucleo.h"

namespace fs = std::filesystem;
namespace cf = veltramond::telas::configuracoes;
namespace sb = veltramond::rede::supabase_config;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Each test gets its own backend_, because the fixture is built anew for every test, while the
// client's address and key are global. SetUp must therefore aim the client at this backend before
// anything asks for a version, and TearDown blanks the setting so that a later test does not call
// a server that has gone.
class Versao : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The silent-server row ends only when the client stops waiting, so this limit bounds how
        // long that row takes.
        veltramond::rede::http::_limitar_timeout_para_testes(1500);
        sb::_definir_para_testes(backend_.url(), "chave-publica");
    }
    void TearDown() override { sb::_definir_para_testes("", ""); }
    // The handler runs later, when the request arrives, so it captures the body by value; a
    // reference would point at an argument that is already gone. The route itself replies with
    // 200, and failures are laid over it with falhar().
    void responder(const std::string& corpo)
    {
        backend_.rota("GET", "/rest/v1/config_sistema", [corpo](const vt_teste::PedidoGravado&) {
            return vt_teste::RespostaFalsa::texto(corpo, 200, "application/json");
        });
    }
    vt_teste::BackendFalso backend_;
};

// Every row goes through the same two steps: consultar_versao() asks the backend and keeps either
// the answer or an error, then avaliar() weighs that against the installed version, here 2.1.4.
// The error has to survive both steps, or a failed check would read as an up-to-date program.
TEST_F(Versao, CadaRespostaDaSeuEstadoENuncaSilenciaUmaFalha)
{
    struct Caso {
        const char* nome;
        std::string corpo;
        vt_teste::Falha falha;
        cf::EstadoUpdate estado;
        std::string versao;
        std::string url;
    };
    // The failure rows reuse this body on purpose. Read normally it gives disponivel, so an erro
    // there can only come from the failure and not from a poor answer.
    const std::string linha_nova =
        R"([{"versao_atual":"2.2.0","url_download":"https://x/s.exe","notas_versao":"n","obrigatorio":false}])";
    // versao is what the server holds, even when older: 2.0.9 against 2.1.4 gives atual with
    // "2.0.9". With no row or no version column it falls back to the installed 2.1.4, and on an
    // error it is empty. The two malformed rows carry 9.9.9, which would count as newer if a
    // lenient reader dug it out of the wrong shape.
    const Caso casos[] = {
        {"newer", linha_nova, vt_teste::Falha::nenhuma, cf::EstadoUpdate::disponivel, "2.2.0", "https://x/s.exe"},
        {"same", R"([{"versao_atual":"2.1.4","notas_versao":"n"}])", vt_teste::Falha::nenhuma, cf::EstadoUpdate::atual,
         "2.1.4", ""},
        {"older", R"([{"versao_atual":"2.0.9"}])", vt_teste::Falha::nenhuma, cf::EstadoUpdate::atual, "2.0.9", ""},
        {"no column", R"([{"url_download":"u"}])", vt_teste::Falha::nenhuma, cf::EstadoUpdate::atual, "2.1.4", ""},
        {"no row", "[]", vt_teste::Falha::nenhuma, cf::EstadoUpdate::atual, "2.1.4", ""},
        // Not being able to ask is never "up to date".
        {"http error", linha_nova, vt_teste::Falha::erro_http, cf::EstadoUpdate::erro, "", ""},
        {"garbage", linha_nova, vt_teste::Falha::lixo, cf::EstadoUpdate::erro, "", ""},
        {"silent server", linha_nova, vt_teste::Falha::sem_resposta, cf::EstadoUpdate::erro, "", ""},
        {"object, not list", R"({"versao_atual":"9.9.9"})", vt_teste::Falha::nenhuma, cf::EstadoUpdate::erro, "", ""},
        {"row not an object", R"(["9.9.9"])", vt_teste::Falha::nenhuma, cf::EstadoUpdate::erro, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        responder(c.corpo);
        if (c.falha != vt_teste::Falha::nenhuma) backend_.falhar("/rest/v1/config_sistema", c.falha);
        const auto r = cf::consultar_versao();
        // The failure is lifted before the checks so that it cannot reach the next row; r already
        // holds this row's outcome.
        backend_.restaurar();
        const auto s = cf::avaliar(r, "2.1.4");
        EXPECT_EQ(s.estado, c.estado);
        EXPECT_EQ(s.versao, c.versao);
        EXPECT_EQ(s.url, c.url);
        // Checked in both directions: a failing row must carry an error text, and a row that was
        // answered must not.
        EXPECT_EQ(r.erro.has_value(), c.estado == cf::EstadoUpdate::erro);
        // A failure reads as its kind's translated text, never the client's words.
        if (r.erro) {
            const auto h = veltramond::rede::http::Falha::resposta_invalida;
            const auto e = veltramond::rede::http::Falha::erro_servidor;
            const auto t0 = veltramond::rede::http::Falha::tempo_esgotado;
            // Any of the three kinds is accepted for any failing row, so this pins the wording to
            // the translated messages but does not tie a row to one kind.
            EXPECT_TRUE(*r.erro == veltramond::rede::http::mensagem_falha(h) ||
                        *r.erro == veltramond::rede::http::mensagem_falha(e) ||
                        *r.erro == veltramond::rede::http::mensagem_falha(t0))
                << *r.erro;
        }
    }
    const auto pedidos = backend_.pedidos_em("/rest/v1/config_sistema");
    // Stops the test here if nothing was recorded, since front() on an empty list is undefined.
    ASSERT_FALSE(pedidos.empty());
    const auto p = pedidos.front();
    // The same public key has to travel in both headers, bare in apikey and after "Bearer " in
    // authorization.
    EXPECT_EQ(p.cabecalho("apikey"), "chave-publica");
    EXPECT_EQ(p.cabecalho("authorization"), "Bearer chave-publica");

    // A backend that is not there at all, and none configured.
    sb::_definir_para_testes("http://127.0.0.1:1", "k");
    const auto sem_rede = cf::consultar_versao();
    EXPECT_EQ(cf::avaliar(sem_rede, "2.1.4").estado, cf::EstadoUpdate::erro);
    // Unlike the loop above, this pins the exact kind: nothing is expected to listen on port 1 of
    // the local machine, so the connection itself fails and no reply is ever read.
    EXPECT_EQ(sem_rede.erro, veltramond::rede::http::mensagem_falha(veltramond::rede::http::Falha::sem_conexao));
    sb::_definir_para_testes("", "");
    EXPECT_EQ(cf::avaliar(cf::consultar_versao(), "2.1.4").estado, cf::EstadoUpdate::erro);
}

// Notes are either plain text or a JSON object keyed by language. The asked language wins if its
// text is not empty, then "pt", then nothing: {"de":"x"} asked for in "en" gives "". Anything that
// is not an object, be it broken JSON or a valid list, is shown as it was written, and the ends
// are trimmed in both forms.
TEST(Notas, NoIdiomaDaInterfaceSenaoPortugues)
{
    struct Caso {
        std::string notas, idioma, esperado;
    };
    const Caso casos[] = {
        {"  texto simples \n", "en", "texto simples"},
        {R"({"pt":"pt aqui","en":" en here "})", "en", "en here"},
        {R"({"pt":"pt aqui","en":"en here"})", "es", "pt aqui"},
        {R"({"pt":"pt aqui","en":""})", "en", "pt aqui"},
        {R"({"de":"x"})", "en", ""},
        {R"(["a","b"])", "en", R"(["a","b"])"},
        {"{not json", "pt", "{not json"},
        {"   ", "pt", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(cf::notas_no_idioma(c.notas, c.idioma), c.esperado) << c.notas;
}

TEST(ChavesDoArquivo, PadraoSoQuandoFaltaIlegivelFechaOEmail)
{
    const auto caminho = veltramond::base::config_store::caminho_config();
    // Writes the bytes straight to the file instead of going through config_store, which is how
    // damaged contents get there. The folder is created first because an output stream does not
    // create missing folders.
    auto gravar = [&](const std::string& s) {
        fs::create_directories(caminho.parent_path());
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << s;
    };
    struct Caso {
        const char* nome;
        std::optional<std::string> arquivo;  // none: no file
        bool email, sessao;
    };
    // The 1 in "stored on" shows that a non-zero number counts as on, not just a JSON true.
    const Caso casos[] = {
        {"no file", std::nullopt, true, false},
        {"no key", R"({"x":1})", true, false},
        {"stored off", R"({"email_aluno_ativo":false,"sync_dados_sessao":false})", false, false},
        {"stored on", R"({"email_aluno_ativo":true,"sync_dados_sessao":1})", true, true},
        // A damaged file says nothing about consent: e-mail stays off.
        {"not json", "{\"email_aluno_ativo\": tr", false, false},
        {"not an object", "[true]", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::error_code ec;
        // Every row starts with no file, which is the whole setup of "no file" and keeps one row's
        // contents out of the next. The error_code overload reports a failure without throwing.
        fs::remove(caminho, ec);
        if (c.arquivo) gravar(*c.arquivo);
        // The second argument is the answer when the file or the key is absent, the third when the
        // file cannot be read as an object. For the e-mail key they differ: no file gives true,
        // while the cut-off JSON gives false.
        EXPECT_EQ(cf::ler_chave_config("email_aluno_ativo", true, false), c.email);
        EXPECT_EQ(cf::ler_chave_config("sync_dados_sessao", false, false), c.sessao);
    }
    std::error_code ec;
    fs::remove(caminho, ec);
}

TEST(Auditoria, AutorEHoraLocal)
{
    // A POSIX zone three hours behind UTC with no daylight saving, so 14:07Z reads 11:07 on any
    // machine. It must stay in scope for the whole test, as the conversions below depend on it.
    const vt_teste::FusoTemporario fuso("<-03>3");
    EXPECT_EQ(cf::quando_local("2024-03-05T14:07:00Z"), "05/03/2024 11:07");
    EXPECT_EQ(cf::quando_local("2024-03-05T14:07:00+00:00"), "05/03/2024 11:07");
    // The date has to move with the hour: 00:30Z on 5 March is still 21:30 on 4 March here.
    EXPECT_EQ(cf::quando_local("2024-03-05T00:30:00Z"), "04/03/2024 21:30");
    // A time without a zone is taken as local already and is only reformatted. Text that is no
    // date, as in the next check, comes back unchanged.
    EXPECT_EQ(cf::quando_local("2024-03-05T14:07:00"), "05/03/2024 14:07");
    EXPECT_EQ(cf::quando_local("ontem"), "ontem");
    // A name made only of spaces becomes empty, not a blank author; the time is still filled in.
    // Without any row there is no audit line at all.
    const auto l = cf::linha_auditoria({json{{"responsavel", "   "}, {"criado_em", "2024-03-05T14:07:00Z"}}});
    ASSERT_TRUE(l);
    EXPECT_EQ(l->quem, "");
    EXPECT_EQ(l->quando, "05/03/2024 11:07");
    EXPECT_EQ(cf::linha_auditoria({json{{"responsavel", " Ana "}}})->quem, "Ana");
    EXPECT_FALSE(cf::linha_auditoria({}));
}

// The gate follows the row whose campus_id is null or absent. Campus rows neither close nor open
// it: c1 with false leaves it open when that row is missing, and c1 with true does not open it
// when that row says false. With no such row the gate is open, but a row that is there with a null
// value closes it.
TEST(Campi, PortaoEQuemPodeMudar)
{
    EXPECT_TRUE(cf::portao_aberto({}));
    EXPECT_TRUE(cf::portao_aberto({json{{"campus_id", "c1"}, {"valor", false}}}));
    EXPECT_TRUE(cf::portao_aberto({json{{"campus_id", nullptr}, {"valor", true}}}));
    EXPECT_FALSE(cf::portao_aberto({json{{"campus_id", nullptr}, {"valor", nullptr}}}));
    EXPECT_FALSE(cf::portao_aberto({json{{"valor", false}}, json{{"campus_id", "c1"}, {"valor", true}}}));
    EXPECT_EQ(cf::opcao_de(json()), cf::Opcao::herda);
    EXPECT_EQ(cf::opcao_de(json(false)), cf::Opcao::nao);
    // Null means "inherit" for a campus, but the institution has nothing above it to inherit from,
    // so the same null is a plain no.
    EXPECT_EQ(cf::opcao_instituicao(json()), cf::Opcao::nao);
    // The backend's value of the policy is yes only when it is true.
    for (const ojson& v : vt_teste::respostas_de_todo_tipo()) {
        // The samples are ordered_json while these functions are given plain json, so each one is
        // converted by way of its text.
        const json valor = json::parse(v.dump());
        // nlohmann compares types as well, so 1 and "true" are not equal to true and must come out
        // as no.
        const bool sim = valor == json(true);
        EXPECT_EQ(cf::opcao_de(valor), valor.is_null() ? cf::Opcao::herda
                                       : sim           ? cf::Opcao::sim
                                                       : cf::Opcao::nao)
            << v.dump();
        EXPECT_EQ(cf::opcao_instituicao(valor), sim ? cf::Opcao::sim : cf::Opcao::nao) << v.dump();
        EXPECT_EQ(cf::portao_aberto({json{{"campus_id", nullptr}, {"valor", valor}}}), sim) << v.dump();
    }
    // A number and the same digits as text are one campus.
    EXPECT_TRUE(cf::pode_alterar_campus(false, true, cf::texto_campus(json(7)), "7"));
    EXPECT_FALSE(cf::pode_alterar_campus(false, true, "8", "7"));
    // Two empty campus ids are equal as text but must not count as the same campus, or someone
    // without a campus could change a row without one.
    EXPECT_FALSE(cf::pode_alterar_campus(false, true, "", ""));
    EXPECT_FALSE(cf::pode_alterar_campus(false, false, "7", "7"));
    // The first flag is enough by itself, even with the second one off and no campus on either
    // side.
    EXPECT_TRUE(cf::pode_alterar_campus(true, false, "", ""));
}

// Stand-in password store recording what was asked and stored.
struct SenhasFalsas {
    std::string atual = "tec1";
    bool colide = false;
    bool aceita = true;
    bool vinculada = true;
    std::string escopo = "campus";
    std::vector<std::string> chamadas;
    std::vector<std::pair<std::string, std::string>> gravadas;
    // The lambdas hold a pointer to this object, so it must outlive the returned services and stay
    // where it is. They read its fields when called, not when servicos() runs.
    cf::ServicosSenha servicos()
    {
        cf::ServicosSenha s;
        s.verificar_senha = [this](const std::string& p, const std::string& x) {
            chamadas.push_back("verificar:" + p);
            return x == atual;
        };
        s.colide_com_responsavel = [this](const std::string&) {
            chamadas.push_back("colide");
            return colide;
        };
        s.salvar_senha = [this](const std::string& p, const std::string& x) {
            chamadas.push_back("salvar:" + p);
            // Recorded before the outcome is known, so a refused save still counts as one attempt.
            gravadas.emplace_back(p, x);
            // False covers two situations, a refusal by the institution and a machine with no
            // link; the caller needs vinculada() to tell them apart.
            return aceita && vinculada;
        };
        s.escopo_senha = [this] { return escopo; };
        s.vinculada = [this] { return vinculada; };
        return s;
    }
};

// A machine on its own that could not store the password: a failure, with
// its reason, never "changed on this computer".
TEST(Senha, GravacaoRecusadaNaoEhSucesso)
{
    using R = cf::ResultadoSenha;
    const std::pair<const char*, R> casos[] = {
        {"danificado", R::nao_gravada_danificado},
        {"disco_cheio", R::nao_gravada_disco_cheio},
        {"somente_leitura", R::nao_gravada_somente_leitura},
        {"outro", R::nao_gravada_outro},
    };
    using V = veltramond::dados::gerenciador::SenhaVigente;
    const std::pair<V, const char*> vigentes[] = {{V::guardada, "senha.vale_guardada"},
                                                  {V::padrao, "senha.vale_padrao"},
                                                  {V::nenhuma, "senha.vale_nenhuma"},
                                                  {V::entrada_danificada, "senha.vale_entrada_danificada"}};
    // All sixteen pairs are tried to show that the two parts are independent: the reason alone
    // picks the result and its message key, and the password still in force alone picks the second
    // sentence in dito.
    for (const auto& [motivo, esperado] : casos) {
        for (const auto& [vigente, chave_vigente] : vigentes) {
            cf::ServicosSenha s;
            s.verificar_senha = [](const std::string&, const std::string&) { return true; };
            s.colide_com_responsavel = [](const std::string&) { return false; };
            // Named copies are needed because a C++17 lambda cannot capture structured bindings.
            const std::string m = motivo;
            const V v = vigente;
            // The return type is spelled out because a body that only throws would be deduced as
            // void, which does not fit a service that returns bool.
            s.salvar_senha = [m, v](const std::string&, const std::string&) -> bool {
                throw veltramond::dados::gerenciador::ErroGravacaoSenha(m, v);
            };
            s.vinculada = [] { return false; };
            std::string dito;
            const R r = cf::processar_senha("professor", false, "", "nova1", "nova1", s, &dito);
            EXPECT_EQ(r, esperado) << motivo;
            EXPECT_FALSE(cf::resultado_ok(r)) << motivo;
            EXPECT_EQ(std::string(cf::chave_resultado(r)), std::string("senha.nao_gravada_") + motivo);
            // The message goes on to say which password opens the profile now.
            EXPECT_EQ(dito, chave_vigente) << motivo;
        }
    }
    // Filled beforehand so that any write to it shows. Here the save returns false instead of
    // throwing, which on an unlinked machine means the password was kept locally: so_local, a
    // success.
    std::string dito = "nada";
    cf::ServicosSenha s;
    s.verificar_senha = [](const std::string&, const std::string&) { return true; };
    s.colide_com_responsavel = [](const std::string&) { return false; };
    s.salvar_senha = [](const std::string&, const std::string&) { return false; };
    s.vinculada = [] { return false; };
    EXPECT_EQ(cf::processar_senha("professor", false, "", "nova1", "nova1", s, &dito), R::so_local);
    EXPECT_EQ(dito, "nada") << "a stored password needs no second sentence";
}

TEST(Senha, ChecagensEmOrdemENadaGravadoNumaRecusa)
{
    struct Caso {
        const char* nome;
        bool requer;
        std::string atual, nova, confirmar;
        bool colide, aceita, vinculada;
        std::string escopo;
        cf::ResultadoSenha esperado;
    };
    using R = cf::ResultadoSenha;
    // The limit is four characters, so "abc" is short while "a  b" passes only because its inner
    // spaces are neither dropped nor merged. In the last two rows the save returns false both
    // times; vinculada decides between so_local, when the machine is alone, and nao_confirmada,
    // when the institution said no.
    const Caso casos[] = {
        // The current password is tested first, even with a short new one.
        {"wrong current", true, "x", "abc", "abc", false, true, true, "campus", R::erro_atual},
        {"short", true, "tec1", "abc", "abc", false, true, true, "campus", R::erro_curta},
        {"4 characters, accents count once", false, "", "a\u00e7\u00e3o", "a\u00e7\u00e3o", false, true, true, "campus",
         R::sucesso_campus},
        {"spaces count", false, "", "a  b", "a  b", false, true, true, "instituicao", R::sucesso_inst},
        {"mismatch", false, "", "abcd", "abce", false, true, true, "campus", R::erro_confirmar},
        {"responsible's password", false, "", "abcd", "abcd", true, true, true, "campus", R::erro_em_uso},
        {"alone on this machine", false, "", "abcd", "abcd", false, false, false, "campus", R::so_local},
        // A refusal by the institution is not a success.
        {"refused by backend", true, "tec1", "abcd", "abcd", false, false, true, "campus", R::nao_confirmada},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        SenhasFalsas f;
        f.colide = c.colide;
        f.aceita = c.aceita;
        f.vinculada = c.vinculada;
        f.escopo = c.escopo;
        const auto r = cf::processar_senha("tecnico", c.requer, c.atual, c.nova, c.confirmar, f.servicos());
        EXPECT_EQ(r, c.esperado);
        // These four results lie beyond the checks, so each must have called the save exactly
        // once; every other result must leave gravadas empty.
        const bool chegou_a_gravar = c.esperado == R::so_local || c.esperado == R::nao_confirmada ||
                                     c.esperado == R::sucesso_campus || c.esperado == R::sucesso_inst;
        EXPECT_EQ(f.gravadas.size(), chegou_a_gravar ? 1u : 0u);
        // Reaching the save is not yet success: nao_confirmada got that far and still has to read
        // as a failure.
        EXPECT_EQ(cf::resultado_ok(r), c.esperado != R::nao_confirmada && chegou_a_gravar);
    }
}

TEST(Senha, QuemPrecisaDaSenhaAtual)
{
    struct Caso {
        ojson sessao;
        std::string alvo;
        bool requer;
    };
    // The technician proves only their own password; the Responsible Professor is spared it for
    // pesquisador but not for tecnico. A session with no profile is asked for the password, so
    // missing data leads to the stricter answer.
    const Caso casos[] = {
        {{{"perfil", "tecnico"}}, "tecnico", true},
        {{{"perfil", "tecnico"}}, "professor", false},
        {{{"perfil", "tecnico"}}, "pesquisador", false},
        {{{"perfil", "professor"}, {"eh_responsavel", true}}, "pesquisador", false},
        {{{"perfil", "professor"}, {"eh_responsavel", true}}, "tecnico", true},
        // A professor who reached Settings from the Experiments screen
        // cannot take over another profile without its password.
        {{{"perfil", "professor"}}, "pesquisador", true},
        {{{"perfil", "professor"}}, "professor", true},
        {ojson::object(), "professor", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(cf::requer_senha_atual(c.alvo, c.sessao), c.requer) << c.sessao.dump() << " -> " << c.alvo;
    // Only a true makes the Responsible Professor, who needs no other
    // profile's current password.
    for (const ojson& v : vt_teste::respostas_de_todo_tipo())
        EXPECT_EQ(cf::requer_senha_atual("pesquisador", ojson{{"perfil", "professor"}, {"eh_responsavel", v}}),
                  v != ojson(true))
            << v.dump();
}

}  // namespace

// A senhas.json that cannot be read holds passwords that open nothing: when
// the current password is refused, the form says the file is damaged and
// where it is, in each language; with a readable file it says no more than
// that the password is wrong.
TEST(Senha, SenhaAtualRecusadaComSenhasIlegiveisDizQueOArquivoEstaDanificado)
{
    namespace g = veltramond::dados::gerenciador;
    namespace i18n = veltramond::base::i18n;
    const std::string arquivo = veltramond::base::texto_caminho(g::caminho_senhas());
    for (const bool danificado : {true, false}) {
        SCOPED_TRACE(danificado ? "damaged" : "readable");
        fs::create_directories(g::caminho_senhas().parent_path());
        // The damaged file is cut off inside the hash, leaving the string and the object unclosed,
        // so it cannot be parsed. The readable one holds the full hash of "propria".
        std::ofstream(g::caminho_senhas(), std::ios::binary | std::ios::trunc)
            << (danificado ? std::string("{\"professor\": \"") + g::_hash("propria").substr(0, 30)
                           : ojson{{"professor", g::_hash("propria")}}.dump());
        std::string vigente;
        // Uses the system's own services so that the real file is read. With the damaged file even
        // the right password, "propria", is refused; with the readable one a wrong password is
        // typed. Both give erro_atual, so only the text left in vigente tells the user which it
        // was.
        const auto r = cf::processar_senha("professor", true, danificado ? "propria" : "outra", "nova-1", "nova-1",
                                           cf::servicos_senha_do_sistema(), &vigente);
        EXPECT_EQ(r, cf::ResultadoSenha::erro_atual);
        EXPECT_EQ(vigente, danificado ? "senha.senhas_ilegiveis" : "");
        EXPECT_EQ(g::senhas_ilegiveis(), danificado);
    }
    for (const char* idioma : {"pt", "en", "es"}) {
        i18n::carregar(idioma);
        const std::string texto = i18n::t("senha.senhas_ilegiveis", g::campos_senhas());
        EXPECT_NE(texto.find(arquivo), std::string::npos) << idioma << ": " << texto;
    }
    // The loaded language is global, so it is put back for the tests that follow, and the password
    // file is removed for the same reason.
    i18n::carregar("pt");
    fs::remove(g::caminho_senhas());
}
