// Decisions behind the Experiments screen's password forms: a staff password
// change (checks in order, nothing reported as done that the backend
// refused), the Responsible Professor's change and its request.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "dados/gerenciador_senhas.h"
#include "rede/supabase_config.h"
#include "suporte/backend_falso.h"
#include "suporte/respostas_json.h"
#include "telas/experimentos/senhas_nucleo.h"

namespace fs = std::filesystem;
namespace senhas = veltramond::telas::experimentos::senhas;
using J = nlohmann::ordered_json;

namespace {

// In-memory replacement for the password services. Tests change its fields to choose what the
// services answer, then read salvos to see what reached the save.
struct SenhasFalsas {
    std::string atual = "1234";
    std::string responsavel = "resp";
    bool backend_aceita = true;
    bool isolada = false;
    std::string escopo = "instituicao";
    std::vector<std::pair<std::string, std::string>> salvos;

    // The lambdas capture this, so they read the fields at call time and the object must outlive
    // the services it returns.
    senhas::ServicosSenha servicos()
    {
        senhas::ServicosSenha s;
        s.verificar = [this](const std::string&, const std::string& x) { return x == atual; };
        s.colide_com_responsavel = [this](const std::string& x) { return x == responsavel; };
        // The attempt is recorded before the answer is worked out, so salvos also holds saves that
        // were refused. An isolated machine gets false here even when backend_aceita is true.
        s.salvar = [this](const std::string& p, const std::string& x) {
            salvos.emplace_back(p, x);
            return backend_aceita && !isolada;
        };
        s.escopo = [this] { return escopo; };
        s.maquina_isolada = [this] { return isolada; };
        return s;
    }
};

}  // namespace

// Alone, a password that could not be stored is a failure with its reason.
TEST(SenhaPerfil, GravacaoRecusadaNaMaquinaSozinhaNaoEhSucesso)
{
    using V = veltramond::dados::gerenciador::SenhaVigente;
    const std::pair<V, const char*> vigentes[] = {{V::guardada, "senha.vale_guardada"},
                                                  {V::padrao, "senha.vale_padrao"},
                                                  {V::nenhuma, "senha.vale_nenhuma"},
                                                  {V::entrada_danificada, "senha.vale_entrada_danificada"}};
    // Every reason is paired with every password that may still be in force: five by four, twenty
    // combinations. "desconhecido" has no message of its own.
    for (const std::string motivo : {"danificado", "disco_cheio", "somente_leitura", "outro", "desconhecido"}) {
        for (const auto& [vigente, chave_vigente] : vigentes) {
            SenhasFalsas f;
            f.isolada = true;
            auto s = f.servicos();
            const V v = vigente;
            // This save throws instead of returning false. On an isolated machine false still ends
            // in success, so only the exception can report a failed write.
            s.salvar = [motivo, v](const std::string&, const std::string&) -> bool {
                throw veltramond::dados::gerenciador::ErroGravacaoSenha(motivo, v);
            };
            const auto r = senhas::trocar_senha_perfil("tecnico", true, "1234", "abcd", "abcd", s);
            EXPECT_FALSE(r.ok) << motivo;
            // An unknown reason falls back to the "outro" message, so "desconhecido" expects
            // "senha.nao_gravada_outro".
            EXPECT_EQ(r.chave, "senha.nao_gravada_" + (motivo == "desconhecido" ? std::string("outro") : motivo));
            EXPECT_EQ(r.vigente, chave_vigente) << motivo;
        }
    }
}

TEST(SenhaPerfil, ChecagensNaOrdemEResultado)
{
    // salva says whether the change should reach the save at all, apart from the result shown to
    // the user.
    struct Caso {
        const char* nome;
        bool requer;
        std::string atual, nova, confirmar;
        senhas::ResultadoSenha esperado;
        bool salva;
    };
    // Some inputs break two rules to fix the order: "x" with "ab" is both a wrong current password
    // and a short new one, and the first is reported. "abcd " against "abcd" shows that the
    // confirmation is not trimmed. The last case succeeds with an empty current password because
    // requer is false, which skips that check.
    const std::vector<Caso> casos{
        {"atual errada vem antes da curta",
         true,
         "x",
         "ab",
         "ab",
         {false, "senha.erro_atual", true, false, false},
         false},
        {"3 caracteres", true, "1234", "abc", "abc", {false, "senha.erro_curta"}, false},
        {"4 caracteres com acento contam como 4",
         true,
         "1234",
         "\u00e1\u00e9\u00ed\u00f3",
         "\u00e1\u00e9\u00ed\u00f3",
         {true, "senha.sucesso_inst"},
         true},
        {"confirmacao com espaco a mais",
         true,
         "1234",
         "abcd",
         "abcd ",
         {false, "senha.erro_confirmar", false, false, true},
         false},
        {"igual a do responsavel",
         true,
         "1234",
         "resp",
         "resp",
         {false, "senha.erro_em_uso", false, true, true},
         false},
        {"sem senha atual quando nao pedida", false, "", "wxyz", "wxyz", {true, "senha.sucesso_inst"}, true},
    };
    for (const auto& c : casos) {
        // A new fake for each case, so salvos starts empty and an earlier save cannot count for a
        // later case.
        SenhasFalsas f;
        const auto r = senhas::trocar_senha_perfil("tecnico", c.requer, c.atual, c.nova, c.confirmar, f.servicos());
        EXPECT_EQ(r, c.esperado) << c.nome;
        // A refused check must stop before the save, not just return an error.
        EXPECT_EQ(!f.salvos.empty(), c.salva) << c.nome;
    }
}

// A machine of an institution whose backend refuses keeps the old password;
// the form must not say it changed. A machine on its own stores it here.
TEST(SenhaPerfil, RecusaDoServidorNaoViraSucesso)
{
    SenhasFalsas f;
    f.backend_aceita = false;
    EXPECT_EQ(senhas::trocar_senha_perfil("professor", true, "1234", "nova1", "nova1", f.servicos()),
              (senhas::ResultadoSenha{false, "senha.erro_servidor"}));
    // backend_aceita is still false here, so the success comes from the machine being isolated;
    // its key is the plain one, without a scope.
    f.isolada = true;
    EXPECT_EQ(senhas::trocar_senha_perfil("professor", true, "1234", "nova1", "nova1", f.servicos()),
              (senhas::ResultadoSenha{true, "senha.sucesso"}));
    f.isolada = false;
    f.backend_aceita = true;
    // The scope picks the success message: "instituicao" gives "senha.sucesso_inst" in the cases
    // above, "campus" gives "senha.sucesso_campus".
    f.escopo = "campus";
    EXPECT_EQ(senhas::trocar_senha_perfil("professor", true, "1234", "nova1", "nova1", f.servicos()),
              (senhas::ResultadoSenha{true, "senha.sucesso_campus"}));
}

TEST(SenhaResponsavel, PedidoERespostasDoServidor)
{
    vt_teste::BackendFalso backend;
    // Points the client at the local fake server; the key given here is the one expected back in
    // the authorization header.
    veltramond::rede::supabase_config::_definir_para_testes(backend.url(), "chave-pub");
    J ultimo;
    std::string cab_auth;
    int status = 200;
    J resposta;
    // The handler holds references to the variables above, so each case sets its answer before
    // calling and reads the request afterwards.
    backend.funcao("alterar-senha-responsavel", [&](const vt_teste::PedidoGravado& p) {
        ultimo = J::parse(p.corpo);
        cab_auth = p.cabecalho("authorization");
        return vt_teste::RespostaFalsa::json(resposta, status);
    });
    // esperado is what the network call returns, and chave is the message the form makes of it.
    struct Caso {
        J corpo;
        int status;
        std::pair<bool, std::string> esperado;
        std::string chave;
    };
    // The same "senha_atual" error counts only with status 200; with 400 it becomes "rede", as
    // does a body that is an array. A refusal that names no error gives an empty reason and the
    // general failure message.
    const std::vector<Caso> casos{
        {{{"ok", true}}, 200, {true, ""}, "senha.sucesso_inst"},
        {{{"ok", false}, {"erro", "senha_atual"}}, 200, {false, "senha_atual"}, "senha.erro_atual"},
        {{{"ok", false}, {"erro", "senha_atual"}}, 400, {false, "rede"}, "senha.erro_resp_falha"},
        {{{"ok", false}, {"erro", "sem_responsavel"}}, 200, {false, "sem_responsavel"}, "senha.erro_resp_inexistente"},
        {{{"ok", false}}, 200, {false, ""}, "senha.erro_resp_falha"},
        {J::array(), 200, {false, "rede"}, "senha.erro_resp_falha"},
    };
    for (const auto& c : casos) {
        resposta = c.corpo;
        status = c.status;
        EXPECT_EQ(senhas::_chamar_alterar_senha_responsavel("42", "velha", "nova!"), c.esperado) << c.corpo.dump();
        // ordered_json keeps insertion order, so this comparison fixes the order of the fields as
        // well as their values.
        EXPECT_EQ(ultimo.dump(), R"({"plano_id":"42","senha_atual":"velha","senha_nova":"nova!"})");
        EXPECT_EQ(cab_auth, "Bearer chave-pub");
        int refrescos = 0;
        // The real network function is passed in, so each case sends a second request and tests
        // the form and the call together.
        const auto r = senhas::trocar_senha_responsavel("42", "velha", "nova!", "nova!",
                                                        senhas::_chamar_alterar_senha_responsavel,
                                                        [&] { ++refrescos; });
        EXPECT_EQ(r.chave, c.chave) << c.corpo.dump();
        // The refresh runs exactly once after a success and not at all after a refusal.
        EXPECT_EQ(refrescos, r.ok ? 1 : 0);
        EXPECT_EQ(r.limpar_atual, c.chave == "senha.erro_atual");
    }
    // The change is taken only on an "ok" that is JSON true.
    status = 200;
    // Values of other types must not pass for true: JSON equality between a boolean and a number
    // or string is false.
    for (const J& ok : vt_teste::respostas_de_todo_tipo()) {
        resposta = J{{"ok", ok}};
        EXPECT_EQ(senhas::_chamar_alterar_senha_responsavel("42", "velha", "nova!").first, ok == J(true)) << ok.dump();
    }
    // Local checks send nothing.
    ultimo = J();
    // Takes the place of the network call and fails the test if a local check lets the request
    // through.
    auto nunca = [](const std::string&, const std::string&, const std::string&) -> std::pair<bool, std::string> {
        ADD_FAILURE() << "sent";
        return {false, ""};
    };
    // "abc" and "xyz" are both too short and different; the length is reported first.
    EXPECT_EQ(senhas::trocar_senha_responsavel("42", "a", "abc", "xyz", nunca, {}).chave, "senha.erro_curta");
    EXPECT_EQ(senhas::trocar_senha_responsavel("42", "a", "abcd", "abcd ", nunca, {}).chave, "senha.erro_confirmar");
    // The passwords are valid here, so the empty plan id alone stops the change.
    EXPECT_EQ(senhas::trocar_senha_responsavel("", "a", "abcd", "abcd", nunca, {}).chave,
              "senha.erro_resp_sem_vinculo");
    // With no address or key set, the call gives the same "rede" result as a failed request. This
    // also clears the fake server's address for later tests.
    veltramond::rede::supabase_config::_definir_para_testes("", "");
    EXPECT_EQ(senhas::_chamar_alterar_senha_responsavel("42", "a", "b"), std::make_pair(false, std::string("rede")));
}

// The same form on the Experiments screen: a refused current password with a
// senhas.json that cannot be read says that the file is damaged.
TEST(SenhaPerfil, SenhaAtualRecusadaComSenhasIlegiveisDizQueOArquivoEstaDanificado)
{
    namespace g = veltramond::dados::gerenciador;
    // The damaged case types the password that would be right and the readable case a wrong one.
    // Both are refused with the same key, so only vigente tells them apart.
    for (const bool danificado : {true, false}) {
        SCOPED_TRACE(danificado ? "damaged" : "readable");
        // Opening a file for writing does not create its folder, so the folder is made first.
        fs::create_directories(g::caminho_senhas().parent_path());
        std::ofstream(g::caminho_senhas(), std::ios::binary | std::ios::trunc)
            << (danificado ? std::string("{\"tecnico\": ") : J{{"tecnico", g::_hash("propria")}}.dump());
        // These are the real services, so the check reads the file just written.
        const auto r = senhas::trocar_senha_perfil("tecnico", true, danificado ? "propria" : "outra", "abcd", "abcd",
                                                   senhas::servicos_senha_padrao());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.chave, "senha.erro_atual");
        EXPECT_EQ(r.vigente, danificado ? "senha.senhas_ilegiveis" : "");
    }
    // Removed so that later tests do not start from this password file.
    fs::remove(g::caminho_senhas());
}
