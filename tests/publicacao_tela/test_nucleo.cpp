// The publication side without widgets: the notice to the Responsible
// Professor on the wire, the lookup that must tell "no Responsible
// Professor" from "could not ask", and the texts of the popups.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "base/_base.h"
#include "instituicao/responsavel_cache.h"
#include "rede/supabase_config.h"
#include "rede/http.h"
#include "suporte/backend_falso.h"
#include "suporte/mini_falso.h"
#include "mini/cliente.h"
#include "telas/experimentos/publicacao_mini_nucleo.h"
#include "telas/experimentos/publicacao_nucleo.h"
#include "telas/experimentos/tela_experimentos_modelo.h"
#include "base/i18n.h"
#include "suporte/maquina_vinculada.h"

namespace pc = veltramond::telas::experimentos::publicacao;
namespace ex = veltramond::telas::experimentos;
namespace cfg = veltramond::rede::supabase_config;
namespace rc = veltramond::instituicao::responsavel_cache;
using veltramond::base::i18n::t;
using J = nlohmann::ordered_json;

namespace {

class Nucleo : public ::testing::Test {
protected:
    // The language comes first because the expected texts are built with t(). The timeout cap and
    // the cache are shared beyond one test, which is why TearDown handles them again.
    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        maquina_.backend(back.url(), "chave-pub");
        veltramond::rede::http::_limitar_timeout_para_testes(1500);
        // A confirmed absence left in the cache by another test would answer for the backend, so
        // it is emptied before and after each test.
        rc::limpar_cache();
        vinculo({{"plano_id", 41}, {"instituicao", "G1"}});
    }
    void TearDown() override
    {
        maquina_.desfazer();
        veltramond::rede::http::_limitar_timeout_para_testes(0);
        rc::limpar_cache();
    }
    void vinculo(const J& v) { maquina_.vinculo(v); }
    // Declared before maquina_, so it is destroyed after it: the machine's settings point at this
    // backend's address and must not outlive it.
    vt_teste::BackendFalso back;
    vt_teste::MaquinaVinculada maquina_;
};

}  // namespace

TEST_F(Nucleo, AvisoAoResponsavelVaiComOCorpoEOsCabecalhosCertos)
{
    auto recebidas = back.funcao_notificar_autorizacao();
    pc::_notificar_responsavel_email("Vers\u00e3o 2", "Norte", "aula");
    const auto pedidos = back.pedidos_em("/functions/v1/notificar-autorizacao");
    ASSERT_EQ(pedidos.size(), 1u);
    // Keys in order, non-ASCII escaped, the plan id as the file holds it.
    EXPECT_EQ(pedidos[0].corpo,
              R"({"plano_id":41,"experimento_nome":"Vers\u00e3o 2","campus_nome":"Norte","ambiente":"aula"})");
    EXPECT_EQ(pedidos[0].cabecalho("Authorization"), "Bearer chave-pub");
    EXPECT_EQ(pedidos[0].cabecalho("Content-Type"), "application/json");
    EXPECT_FALSE(pedidos[0].tem_cabecalho("apikey"));
    ASSERT_EQ(recebidas->size(), 1u);

    // A plan id missing or empty: nothing is sent. An error answer: silent.
    back.limpar_pedidos();
    // The first link lacks plano_id and the second holds it as empty text. The log was cleared
    // just before, so a count of 0 covers both calls.
    for (const J& v : {J{{"instituicao", "G1"}}, J{{"plano_id", ""}}}) {
        vinculo(v);
        pc::_notificar_responsavel_email("x", "", "pesquisa");
    }
    EXPECT_EQ(back.contar("/functions/v1/notificar-autorizacao"), 0u);
    // A textual plan id is accepted as well as the number 41 used above. The 502 must not surface
    // as an exception, and the count of 1 also rules out a retry.
    vinculo({{"plano_id", "p-9"}});
    back.falhar("/functions/", vt_teste::Falha::erro_http, 502);
    pc::_notificar_responsavel_email("", "", "aula");
    EXPECT_EQ(back.contar("/functions/v1/notificar-autorizacao"), 1u);
}

TEST_F(Nucleo, SoUmaAusenciaConfirmadaContaComoSemResponsavel)
{
    auto inst = back.procedimentos_k1();
    {
        std::lock_guard trava(inst->mutex);
        // Rows are keyed by the plan id as text: plano_id 41 from SetUp finds the key "41", while
        // 42, used next, has no row.
        inst->responsaveis["41"] = J::array({{{"nome", "Dra. Ana"}, {"email", "a@x"}, {"senha_hash", "h"}}});
    }
    auto r = pc::consultar_responsavel();
    EXPECT_EQ(r.estado, pc::Responsavel::existe);
    EXPECT_EQ(r.nome, "Dra. Ana");

    vinculo({{"plano_id", 42}});
    EXPECT_EQ(pc::consultar_responsavel().estado, pc::Responsavel::ausente);  // the backend answered: none

    // The backend down, silent or answering garbage: unknown, never "none".
    for (auto falha : {vt_teste::Falha::erro_http, vt_teste::Falha::lixo}) {
        // Plan 42 has just been answered with "none", yet a failure must now give desconhecido.
        // The lookup therefore must not reuse that earlier answer, unlike an absence written with
        // salvar_cache.
        back.falhar("/rest/v1/rpc/get_responsavel", falha, 503);
        EXPECT_EQ(pc::consultar_responsavel().estado, pc::Responsavel::desconhecido);
        back.restaurar();
    }
    cfg::_definir_para_testes("", "");
    EXPECT_EQ(pc::consultar_responsavel().estado, pc::Responsavel::desconhecido);
    // The backend's settings return before the next case, so that the missing plan id is the only
    // reason left for desconhecido.
    cfg::_definir_para_testes(back.url(), "chave-pub");
    vinculo({{"instituicao", "G1"}});  // no plan id: nothing can be asked
    EXPECT_EQ(pc::consultar_responsavel().estado, pc::Responsavel::desconhecido);

    // A confirmed absence in the cache answers without the backend.
    vinculo({{"plano_id", 42}});
    // The final true marks the absence as confirmed. As the backend then fails with 500, ausente
    // can only come from the cache; a real request would end in desconhecido, as in the loop
    // above.
    rc::salvar_cache(42, "", "", std::nullopt, true);
    back.falhar("", vt_teste::Falha::erro_http, 500);
    EXPECT_EQ(pc::consultar_responsavel().estado, pc::Responsavel::ausente);
}

TEST_F(Nucleo, LinhasDosDetalhesDaPublicacao)
{
    // Builds the labels LAB-1 to LAB-n, so the count, the order and the cut-off of the list can
    // all be read from the result.
    auto rotulos = [](int n) {
        J a = J::array();
        for (int i = 1; i <= n; ++i) a.push_back("LAB-" + std::to_string(i));
        return a;
    };
    // Only the first five bytes are kept, the start of the sentence before the date, so the check
    // below does not depend on how the date is formatted.
    const std::string pub = t("experimentos.pub_em", {{"data", "x"}}).substr(0, 5);
    struct Caso {
        J status;
        std::vector<std::string> esperado;
    };
    // At most eight labels are listed: 11 gives the heading, eight labels and a line for the
    // remaining 3, while exactly 8 gives no such line. One label takes the singular heading, and
    // none gives the "all received" text. A date that is unreadable or empty adds no line.
    const std::vector<Caso> casos = {
        {{{"faltando", rotulos(11)}, {"publicado_em", "nao data"}},
         {t("experimentos.pub_faltando_plural", {{"n", 11}}), "   \u2022 LAB-1", "   \u2022 LAB-2", "   \u2022 LAB-3",
          "   \u2022 LAB-4", "   \u2022 LAB-5", "   \u2022 LAB-6", "   \u2022 LAB-7", "   \u2022 LAB-8",
          t("experimentos.pub_mais", {{"n", 3}})}},
        {{{"faltando", rotulos(8)}},
         {t("experimentos.pub_faltando_plural", {{"n", 8}}), "   \u2022 LAB-1", "   \u2022 LAB-2", "   \u2022 LAB-3",
          "   \u2022 LAB-4", "   \u2022 LAB-5", "   \u2022 LAB-6", "   \u2022 LAB-7", "   \u2022 LAB-8"}},
        {{{"faltando", rotulos(1)}}, {t("experimentos.pub_faltando_singular", {{"n", 1}}), "   \u2022 LAB-1"}},
        {{{"faltando", J::array()}, {"publicado_em", ""}}, {t("experimentos.pub_todas_receberam")}},
    };
    for (const auto& c : casos) EXPECT_EQ(pc::linhas_detalhes(c.status), c.esperado) << c.status.dump();
    const auto com_data = pc::linhas_detalhes({{"publicado_em", "2026-03-01T12:00:00Z"}});
    // The date takes the first line, and a status without faltando still gets a second one.
    ASSERT_EQ(com_data.size(), 2u);
    EXPECT_EQ(com_data[0].substr(0, 5), pub);
    // The publication's own time, when the row has it, over the version's.
    const auto publicado =
        pc::linhas_detalhes({{"publicado_em", "2026-03-01T12:00:00Z"}, {"status_em", "2026-03-09T18:45:00Z"}});
    ASSERT_EQ(publicado.size(), 2u);
    // The two times are eight days apart, so matching the text for 9 March shows that status_em
    // was used.
    EXPECT_EQ(publicado[0], t("experimentos.pub_em", {{"data", ex::_fmt_data_curta("2026-03-09T18:45:00Z")}}));
}

TEST_F(Nucleo, CampiOcultosEBotaoDePendencias)
{
    // The list may arrive as JSON text or as an array. Unreadable text counts as nothing hidden,
    // and numbers become text, so 7 and "7" name the same campus.
    EXPECT_EQ(pc::ler_oculto_campi({{"oculto_campi", "[\"7\"]"}}), std::vector<std::string>{"7"});
    EXPECT_TRUE(pc::ler_oculto_campi({{"oculto_campi", "nao json"}}).empty());
    EXPECT_EQ(pc::ler_oculto_campi({{"oculto_campi", J::array({7, "12"})}}), (std::vector<std::string>{"7", "12"}));
    // The last argument is the wanted visibility: false adds the campus at the end, and repeating
    // it adds no duplicate. True removes the campus at each place it occurs, so {"12", "7", "12"}
    // becomes {"7"}.
    auto lista = pc::mudar_oculto_campi({"7"}, "12", false);
    EXPECT_EQ(lista, (std::vector<std::string>{"7", "12"}));
    EXPECT_EQ(pc::mudar_oculto_campi(lista, "12", false), lista);
    EXPECT_EQ(pc::mudar_oculto_campi({"12", "7", "12"}, "12", true), std::vector<std::string>{"7"});

    const std::string base = t("experimentos.pendencias_btn");
    EXPECT_EQ(pc::_texto_btn_pendencias(0, false), base);
    EXPECT_EQ(pc::_texto_btn_pendencias(3, true), base + " (3) \u26A0");
    // The warning sign does not depend on the count: with 0 pending it still appears, and only the
    // number is left out.
    EXPECT_EQ(pc::_texto_btn_pendencias(0, true), base + " \u26A0");
}

// A Mini that cannot be reached or answers the upload with something else
// than an object: the message a person reads is translated in each
// language; the technical words stay in the detail.
TEST_F(Nucleo, FalhasDoEnvioAoMiniTraduzidas)
{
    namespace mini = veltramond::mini;
    namespace http = veltramond::rede::http;
    vt_teste::MiniFalso falso(back);
    const std::string id = falso.criar("7", "s", "S");
    // The panel key is taken from the study just created, so the request fails because of the
    // garbage answer and not because of a wrong key.
    const J estudo = {{"slug", "s"}, {"chave_painel", falso.pesquisa(id).chave_painel}};
    falso.falhar("/p/s/painel/upload", vt_teste::Falha::lixo);
    // Turns the thrown ErroMini into a value, and nullopt means the call succeeded. Another
    // exception type is not caught and fails the test.
    auto erro = [&](const std::function<void()>& f) -> std::optional<mini::ErroMini> {
        try {
            f();
        } catch (const mini::ErroMini& e) {
            return e;
        }
        return std::nullopt;
    };
    std::set<std::string> vistos;
    for (const char* lingua : {"pt", "en", "es"}) {
        SCOPED_TRACE(lingua);
        // Loaded before the calls, because the message takes its language when the error is made.
        veltramond::base::i18n::carregar(lingua);
        // Set again in each round, since the round ends with the address emptied to provoke the
        // "not configured" error.
        mini::_definir_mini_url_para_testes(falso.url());
        const auto lixo = erro([&] { pc::enviar_experimento_mini(estudo, pc::corpo_upload_mini("x", "y")); });
        ASSERT_TRUE(lixo);
        EXPECT_EQ(lixo->what(), http::mensagem_falha(http::Falha::resposta_invalida));
        EXPECT_EQ(lixo->detalhe(), "resposta JSON invalida");
        mini::_definir_mini_url_para_testes(std::string());
        const auto sem_mini = erro([&] { pc::listar_experimentos_mini(estudo); });
        ASSERT_TRUE(sem_mini);
        EXPECT_EQ(sem_mini->what(), t("mini.nao_configurado"));
        vistos.insert(lixo->what());
        vistos.insert(sem_mini->what());
    }
    // The fixture restores neither this address nor the language at the end of a test, so both are
    // put back here; nullopt drops the override, whereas an empty string stays as an override.
    mini::_definir_mini_url_para_testes(std::nullopt);
    veltramond::base::i18n::carregar("pt");
    // Three languages with two messages each give 6 distinct texts; a missing translation that
    // fell back to another language would make the set smaller.
    EXPECT_EQ(vistos.size(), 6u) << "not a text of its own in each language";
}

TEST_F(Nucleo, NomeNoMiniECorpoDoEnvio)
{
    // The shown name is trimmed and joined to the name with an em dash, then spaces become
    // underscores: "Teste A" and " Versão 2 " give "Teste_A_—_Versão_2". A shown name that is
    // empty, or equal to the name once trimmed, adds nothing. A tab is kept, so only plain spaces
    // are replaced.
    const std::vector<std::pair<J, std::string>> casos = {
        {{{"nome", "Teste A"}, {"nome_exibido", " Vers\u00e3o 2 "}}, "Teste_A_\u2014_Vers\u00e3o_2"},
        {{{"nome", "Teste A"}, {"nome_exibido", ""}}, "Teste_A"},
        {{{"nome", "Teste A"}, {"nome_exibido", " Teste A "}}, "Teste_A"},
        {{{"nome", "a\tb"}}, "a\tb"},
    };
    for (const auto& [exp, id] : casos) EXPECT_EQ(ex::_mini_exp_id(exp), id) << exp.dump();

    // Byte for byte, as the Mini's upload route reads it.
    static const char esperado[] =
        "------vltmdboundary\r\n"
        "Content-Disposition: form-data; name=\"arquivo\"; filename=\"X_\u00e9.vltmd\"\r\n"
        "Content-Type: application/octet-stream\r\n"
        "\r\n"
        "P\0K\r\n"
        "------vltmdboundary--\r\n";
    // The content holds a zero byte, so its length of 3 is given explicitly; otherwise the string
    // would end after "P". For the expected bytes, sizeof counts the literal's closing zero too,
    // and the - 1 removes only that one.
    EXPECT_EQ(pc::corpo_upload_mini("X_\u00e9", std::string("P\0K", 3)), std::string(esperado, sizeof esperado - 1));
    // The id is written inside filename="..." in a header line: a quote would end the value early,
    // and a carriage return or line feed would end the line. Slashes and non-ASCII letters do
    // neither, so they are accepted.
    for (const char* ruim : {"a\"b", "a\rb", "a\nb"}) EXPECT_FALSE(pc::mini_id_aceito(ruim)) << ruim;
    EXPECT_TRUE(pc::mini_id_aceito("Teste_A_\u2014_x/y"));
}
