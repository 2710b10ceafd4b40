// The Mini screen's decisions, without widgets or network.
#include <gtest/gtest.h>

#include <limits>

#include "mini/nucleo.h"
#include "base/json_entrada.h"
#include "base/i18n.h"

namespace {

using namespace veltramond;
using veltramond::mini::Json;

TEST(MiniNucleo, MedidasDaTelaPelaAltura)
{
    const veltramond::mini::Medidas a = veltramond::mini::medidas(1080);
    EXPECT_EQ(std::vector<int>({a.fs, a.fst, a.bh, a.bw, a.fs_desc, a.fss, a.dot, a.status, a.btn_status_fonte,
                                a.btn_status_w, a.btn_status_h, a.margem_topo, a.btn_ajuda_h, a.btn_nova_w}),
              std::vector<int>({17, 27, 45, 135, 15, 14, 19, 15, 14, 83, 27, 30, 24, 154}));
    const veltramond::mini::Medidas b = veltramond::mini::medidas(768);
    EXPECT_EQ(std::vector<int>({b.fs, b.fst, b.bh, b.bw, b.fs_desc, b.fss, b.dot, b.status, b.btn_status_fonte,
                                b.btn_status_w, b.btn_status_h, b.margem_topo, b.btn_ajuda_h, b.btn_nova_w}),
              std::vector<int>({13, 19, 36, 120, 12, 11, 14, 12, 11, 70, 26, 21, 24, 150}));
}

TEST(MiniNucleo, TamanhoEmKbArredondadoParaCima)
{
    const std::vector<std::pair<long long, const char*>> casos = {{0, "0 KB"},         {-5, "0 KB"},   {1, "1 KB"},
                                                                  {600, "1 KB"},       {1024, "1 KB"}, {1025, "2 KB"},
                                                                  {1048576, "1024 KB"}};
    for (const auto& [bytes, texto] : casos) EXPECT_EQ(veltramond::mini::tamanho_kb(bytes), texto) << bytes;
}

TEST(MiniNucleo, CorDoPulsoPorPasso)
{
    const std::vector<std::pair<int, const char*>> casos = {{0, "#22c55e"},  {79, "#22c55e"}, {10, "#31cb69"},
                                                            {20, "#54da85"}, {60, "#54da85"}, {30, "#77e9a1"},
                                                            {40, "#86efac"}};
    for (const auto& [passo, cor] : casos) EXPECT_EQ(veltramond::mini::cor_pulso(passo), cor) << passo;
}

TEST(MiniNucleo, SlugAutomaticoDoNome)
{
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"  Memória de Trabalho 2  ", "memoria-de-trabalho-2"},
        {"Estudo (piloto) \u2013 fase 1!", "estudo--piloto----fase-1"},
        {"Informações Õtimas", "informacões-õtimas"},
        {"Über Ñandú", "über-ñandu"},
        {"ÁGUA", "agua"},
        {"café_com_leite", "cafe-com-leite"},
        {"!!!", ""},
        {"Estudo de atenção seletiva em crianças do ensino fundamental", "estudo-de-atencao-seletiva-em-criancas-d"},
        // The 40th character is "-": removed, so the slug is shorter.
        {"Estudo de atenção seletiva em criançass x", "estudo-de-atencao-seletiva-em-criancass"},
    };
    for (const auto& [nome, slug] : casos) EXPECT_EQ(veltramond::mini::auto_slug(nome), slug) << nome;
}

TEST(MiniNucleo, ChecagensDoFormularioParamNaPrimeiraFalha)
{
    struct Caso {
        const char *nome, *slug, *senha, *conf;
        std::optional<std::string> erro;
    };
    const std::vector<Caso> casos = {
        {"", "s", "ab", "ab", "mini.erro_nome_slug"},  // name first, even with a short password
        {"N", "", "abcd", "abcd", "mini.erro_nome_slug"},
        {"N", "s", "", "", "mini.erro_senha_obrigatoria"},
        {"N", "s", "abc", "abc", "mini.erro_senha_obrigatoria"},
        {"N", "s", "çãé", "çãé", "mini.erro_senha_obrigatoria"},  // 3 characters in 6 bytes
        {"N", "s", "abcd", "abce", "senha.erro_confirmar"},
        {"N", "s", "abcd", "abcd", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(veltramond::mini::checar_nova(c.nome, c.slug, c.senha, c.conf), c.erro) << c.senha;

    EXPECT_EQ(veltramond::mini::checar_troca_senha("abc", "abd"), "mini.erro_senhas_nao_conferem");  // mismatch first
    EXPECT_EQ(veltramond::mini::checar_troca_senha("abc", "abc"), "mini.erro_senha_curta");
    EXPECT_EQ(veltramond::mini::checar_troca_senha("", ""), "mini.erro_senha_curta");
    EXPECT_EQ(veltramond::mini::checar_troca_senha("abcd", "abcd"), std::nullopt);
}

Json bloco(const Json& campus, std::vector<Json> pesquisas, Json extra = Json::object())
{
    Json b = {{"campus_id", campus}, {"pesquisas", Json(pesquisas)}};
    for (auto it = extra.begin(); it != extra.end(); ++it) b[it.key()] = it.value();
    return b;
}

TEST(MiniNucleo, CotaDeSessoesECor)
{
    struct Caso {
        long long usadas, disponivel;
        const char* cor;
    };
    for (const Caso c : {Caso{950, 50, "#f9c74f"}, Caso{899, 101, "gray55"}, Caso{900, 100, "#f9c74f"},
                         Caso{1200, 0, "#ef4444"}, Caso{999, 1, "#f9c74f"}}) {
        // Spread over an active and an inactive study: both count.
        const Json b = bloco("1", {Json{{"sessoes", c.usadas - 10}, {"ativa", true}}, Json{{"sessoes", 10}}},
                             Json{{"mini_limite_sessoes", 1000}});
        const veltramond::mini::Cota q = veltramond::mini::cota(b);
        EXPECT_EQ(q.total, c.usadas);
        EXPECT_EQ(q.disponivel, c.disponivel);
        EXPECT_EQ(q.cor, c.cor) << c.usadas;
        EXPECT_EQ(q.n, 2);
    }
    Json blocos = Json::array({bloco("1", {}, Json{{"mini_pacotes_extra", 2}}), bloco("2", {}),
                               bloco("3", {}, Json{{"mini_pacotes_extra", nullptr}}),
                               bloco("4", {}, Json{{"mini_limite_sessoes", 750}, {"mini_pacotes_extra", 3}})});
    veltramond::mini::aplicar_limites(blocos);
    EXPECT_EQ(blocos[0]["mini_limite_sessoes"], 2000);
    EXPECT_EQ(blocos[1]["mini_limite_sessoes"], 1000);
    EXPECT_EQ(blocos[2]["mini_limite_sessoes"], 1000);
    EXPECT_EQ(blocos[3]["mini_limite_sessoes"], 750);
}

// Counts and limits as the backend may write them, read from the reply's
// text: past 64 bits they stay at the end of the range and every sum and
// difference of the quota holds there; a fraction loses it; a count written
// as text is no count.
TEST(MiniNucleo, CotaComNumerosForaDaFaixa)
{
    constexpr long long MAX = std::numeric_limits<long long>::max();
    constexpr long long MIN = std::numeric_limits<long long>::min();
    struct Caso {
        const char* sessoes;  // the studies' "sessoes", as JSON text, one list
        const char* bloco;    // the block's other members
        long long total, limite, disponivel;
    };
    const Caso casos[] = {
        {"[10, 20]", R"({"mini_limite_sessoes": 1000})", 30, 1000, 970},
        {"[1e21]", R"({"mini_limite_sessoes": 1000})", MAX, 1000, 0},
        {"[-1e21]", R"({"mini_limite_sessoes": 1000})", MIN, 1000, MAX},
        {"[9223372036854775807, 1]", R"({"mini_limite_sessoes": 1000})", MAX, 1000, 0},
        {"[9223372036854775808]", R"({"mini_limite_sessoes": 1000})", MAX, 1000, 0},
        {"[-9223372036854775808, -1]", R"({"mini_limite_sessoes": 1000})", MIN, 1000, MAX},
        {"[-0, -0.0]", R"({"mini_limite_sessoes": 1000})", 0, 1000, 1000},
        {"[2.5, 1e2]", R"({"mini_limite_sessoes": 1000})", 102, 1000, 898},
        {R"(["5", null, true])", R"({"mini_limite_sessoes": 1000})", 0, 1000, 1000},
        {"[10]", R"({"mini_limite_sessoes": 1e21})", 10, MAX, MAX - 10},
        {"[10]", R"({"mini_limite_sessoes": -1e21})", 10, MIN, 0},
        {"[1e21]", R"({"mini_limite_sessoes": 1e21})", MAX, MAX, 0},
        {"[-1e21]", R"({"mini_limite_sessoes": -1e21})", MIN, MIN, 0},
        {"[10]", R"({"mini_limite_sessoes": "2000"})", 10, 1000, 990},
        {"[10]", R"({"mini_pacotes_extra": 2.5})", 10, 2000, 1990},
        {"[10]", R"({"mini_pacotes_extra": 1e21})", 10, MAX, MAX - 10},
        {"[10]", R"({"mini_pacotes_extra": -1e21})", 10, MIN + 1000, 0},
        {"[10]", R"({"mini_pacotes_extra": 18446744073709551615})", 10, MAX, MAX - 10},
        {"[10]", R"({"mini_pacotes_extra": "3"})", 10, 1000, 990},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.sessoes) + " " + c.bloco);
        Json b = veltramond::base::json_entrada::ler<Json>(c.bloco);
        ASSERT_TRUE(b.is_object());
        b["campus_id"] = "1";
        b["pesquisas"] = Json::array();
        const Json sessoes = veltramond::base::json_entrada::ler<Json>(c.sessoes);
        ASSERT_TRUE(sessoes.is_array());
        for (const auto& n : sessoes) b["pesquisas"].push_back(Json{{"sessoes", n}});
        Json blocos = Json::array({b});
        veltramond::mini::aplicar_limites(blocos);
        const veltramond::mini::Cota q = veltramond::mini::cota(blocos[0]);
        EXPECT_EQ(q.total, c.total);
        EXPECT_EQ(q.limite, c.limite);
        EXPECT_EQ(q.disponivel, c.disponivel);
        EXPECT_EQ(q.cor, c.disponivel > 100 ? "gray55" : c.disponivel > 0 ? "#f9c74f" : "#ef4444");
    }
}

TEST(MiniNucleo, ChavesSoDoProprioCampusEIdsComoTexto)
{
    const Json blocos = Json::array({bloco(7, {Json{{"id", 42}, {"chave_painel", "k42"}},
                                               Json{{"id", "a"}, {"chave_painel", ""}}, Json{{"id", "b"}}}),
                                     bloco("8", {Json{{"id", "outro"}, {"chave_painel", "segredo-de-outro-campus"}}})});
    const auto chaves = veltramond::mini::chaves_do_campus(blocos, "7");
    EXPECT_EQ(chaves, (std::map<std::string, std::string>{{"42", "k42"}}));
    EXPECT_TRUE(veltramond::mini::chaves_do_campus(blocos, nullptr).empty());
}

TEST(MiniNucleo, LimitesDeAtivasEDePesquisas)
{
    auto estudos = [](int n, int ativas) {
        std::vector<Json> v;
        for (int i = 0; i < n; ++i) v.push_back(Json{{"id", std::to_string(i)}, {"ativa", i < ativas}});
        return v;
    };
    EXPECT_TRUE(veltramond::mini::pode_ativar(Json::array({bloco("1", estudos(3, 1))}), "1"));
    EXPECT_FALSE(veltramond::mini::pode_ativar(Json::array({bloco("1", estudos(3, 2))}), "1"));
    EXPECT_TRUE(
        veltramond::mini::pode_ativar(Json::array({bloco("2", estudos(3, 3))}), "1"));  // no own block: no limit
    // The first matching block decides.
    EXPECT_FALSE(veltramond::mini::pode_ativar(Json::array({bloco(1, estudos(2, 2)), bloco("1", {})}), "1"));

    using A = veltramond::mini::AberturaForm;
    EXPECT_EQ(veltramond::mini::pode_abrir_form(Json::array({bloco(12, estudos(9, 0))}), "12"), A::ok);
    EXPECT_EQ(veltramond::mini::pode_abrir_form(Json::array({bloco(12, estudos(10, 0))}), "12"), A::limite);
    EXPECT_EQ(veltramond::mini::pode_abrir_form(Json::array(), nullptr), A::sem_campus);
    EXPECT_EQ(veltramond::mini::pode_abrir_form(Json::array(), ""), A::sem_campus);
    EXPECT_EQ(veltramond::mini::pode_abrir_form(Json::array(), 0), A::sem_campus);
}

TEST(MiniNucleo, VistasDasListasDoEditor)
{
    const auto v = veltramond::mini::vista_pesquisadores(
        Json::array({Json{{"id", "1"}, {"orientador", false}}, Json{{"id", "2"}, {"orientador", true}},
                     Json{{"id", "3"}, {"orientador", true}}, Json{{"id", "4"}}}));
    ASSERT_TRUE(v.orientador);
    EXPECT_EQ((*v.orientador)["id"], "2");
    ASSERT_EQ(v.adicionais.size(), 2u);  // the second advisor is shown nowhere
    EXPECT_EQ(v.adicionais[1]["id"], "4");

    const auto nomes = veltramond::mini::nomes_experimentos(
        Json::array({Json{{"id", 1}, {"nome_exibido", "Exibido"}, {"nome", "n"}},
                     Json{{"id", "b"}, {"nome_exibido", ""}, {"nome", "Nome"}}, Json{{"id", "c"}}}));
    ASSERT_TRUE(nomes);
    EXPECT_EQ(*nomes, (std::map<std::string, std::string>{{"1", "Exibido"}, {"b", "Nome"}, {"c", "c"}}));
    EXPECT_FALSE(veltramond::mini::nomes_experimentos(Json::array({Json{{"nome", "sem id"}}})));
    EXPECT_TRUE(veltramond::mini::nomes_experimentos(Json::object())->empty());
    EXPECT_EQ(veltramond::mini::lista_json({"a1", "ç"}), "[\"a1\", \"\\u00e7\"]");

    const auto linhas = veltramond::mini::linhas_participantes(
        Json::array({Json{{"id", "abc"}, {"fase_atual", 0}}, Json{{"id", "0123456789"},
                                                                  {"dispositivo", "celular"},
                                                                  {"fase_atual", 2},
                                                                  {"pontos_total", 30},
                                                                  {"concluido", true}}}));
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].id, "01234567");  // the last received comes first
    EXPECT_EQ(linhas[0].fase, "3");
    EXPECT_EQ(linhas[0].status, veltramond::base::i18n::t("historico.col_concluido"));
    EXPECT_EQ(linhas[1].id, "abc");
    EXPECT_EQ(linhas[1].dispositivo, "\u2014");
    EXPECT_EQ(linhas[1].pontos, "0");
    EXPECT_EQ(linhas[1].status, veltramond::base::i18n::t("mini.status_fase_n", {{"n", 1}}));
}

TEST(MiniNucleo, NomesDeArquivoNaPastaEscolhida)
{
    EXPECT_EQ(veltramond::mini::nome_zip("estudo-1"), "resultados_estudo-1.zip");
    EXPECT_EQ(veltramond::mini::nome_zip("../../etc/x"), "resultados__.._etc_x.zip");
    EXPECT_EQ(veltramond::mini::nome_zip("über ñandu"), "resultados_über_ñandu.zip");
    EXPECT_EQ(veltramond::mini::nome_local("pasta/sub/sessao 1.csv"), "sessao 1.csv");
    EXPECT_EQ(veltramond::mini::nome_local("..\\..\\win.ini"), "win.ini");
    EXPECT_EQ(veltramond::mini::nome_local("a:b?.csv"), "a_b_.csv");
    EXPECT_EQ(veltramond::mini::nome_local("pasta/.."), std::nullopt);
    EXPECT_EQ(veltramond::mini::nome_local(""), std::nullopt);
}

}  // namespace
