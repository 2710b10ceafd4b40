// Figure protection of locked experiments: lock flag, mirror, prune,
// restore before a session, usage map and homonymous figures.
#include "experimentos/auxiliar.h"
#include "sync/publicador.h"

using namespace teste_exp;

namespace {

class Protecao : public LojaLimpa {
protected:
    fs::path espelho(const std::string& rel) { return gr::PASTA_ESPELHO() / rel; }
    void lista(const std::string& ambiente, const char* texto) { escrever(gr::_caminho(ambiente), texto); }
};

TEST_F(Protecao, TravarEspelhaEDestravarPoda)
{
    figura("animais/gato.jpg", "GATO");
    figura("fundo.png", "FUNDO");
    lista("aula", R"([{"id":"a","nome":"A","modificado_em":"M",
                       "fases":[{"estimulos":["animais/gato.jpg","sumiu.jpg"],"figura_fixa":"fundo.png"}]}])");
    gr::set_travado("aula", "a", true);
    EXPECT_EQ(ler(espelho("animais/gato.jpg")), "GATO");
    EXPECT_EQ(ler(espelho("fundo.png")), "FUNDO");
    EXPECT_FALSE(fs::exists(espelho("sumiu.jpg")));
    EXPECT_EQ(fs::last_write_time(espelho("fundo.png")), fs::last_write_time(gr::PASTA_FIGURAS() / "fundo.png"));
    const json gravado = ler_json(gr::_caminho("aula"))[0];
    EXPECT_EQ(gravado["travado"], true);
    EXPECT_EQ(gravado["modificado_em"], "M");

    // A pool picture replaced under the same name keeps the older mirror copy.
    figura("fundo.png", "NOVO");
    gr::set_travado("aula", "a", true);
    EXPECT_EQ(ler(espelho("fundo.png")), "FUNDO");

    gr::set_travado("aula", "a", false);
    EXPECT_FALSE(fs::exists(espelho("animais/gato.jpg")));
    EXPECT_FALSE(fs::exists(espelho("fundo.png")));
    EXPECT_TRUE(fs::is_directory(espelho("animais")));  // emptied folders stay
    EXPECT_EQ(ler_json(gr::_caminho("aula"))[0]["travado"], false);
}

TEST_F(Protecao, PodaGuardaOQueOutroAmbienteTravadoUsa)
{
    figura("gato.jpg");
    lista("aula", R"([{"id":"a","nome":"A","fases":[{"estimulos":["gato.jpg"]}]}])");
    lista("pesquisa", R"([{"id":"b","nome":"B","fases":[{"estimulos":["gato.jpg"]}]}])");
    gr::set_travado("aula", "a", true);
    gr::set_travado("pesquisa", "b", true);
    gr::set_travado("aula", "a", false);
    EXPECT_TRUE(fs::exists(espelho("gato.jpg")));
    gr::set_travado("pesquisa", "b", false);
    EXPECT_FALSE(fs::exists(espelho("gato.jpg")));
}

TEST_F(Protecao, PodaIgnoraMaiusculasEApagaOrfaos)
{
    escrever(espelho("Animais/Gato.JPG"), "x");
    escrever(espelho("orfao.jpg"), "x");
    lista("aula", R"([{"id":"a","travado":true,"fases":[{"estimulos":["animais/gato.jpg"]}]}])");
    gr::set_travado("aula", "nenhum", false);  // unknown id: the list is rewritten and the mirror still pruned
    EXPECT_TRUE(fs::exists(espelho("Animais/Gato.JPG")));
    EXPECT_FALSE(fs::exists(espelho("orfao.jpg")));
}

// A list that could not be read may hold locked experiments: nothing is pruned.
TEST_F(Protecao, ListaIlegivelOuDanificadaImpedeAPoda)
{
    escrever(espelho("gato.jpg"), "x");
    lista("aula", R"([{"id":"a","fases":[]}])");
    fs::create_directories(gr::_caminho("pesquisa"));  // unreadable
    gr::set_travado("aula", "a", false);
    EXPECT_TRUE(fs::exists(espelho("gato.jpg")));
    EXPECT_FALSE(gr::_rels_protegidas().has_value());

    fs::remove(gr::_caminho("pesquisa"));
    lista("pesquisa", "[{\"id\": \"b\", \"travado\": tr");  // damaged: set aside by this very load
    gr::set_travado("aula", "a", false);
    EXPECT_TRUE(fs::exists(espelho("gato.jpg")));
    gr::set_travado("aula", "a", false);  // the next prune sees a clean (empty) list
    EXPECT_FALSE(fs::exists(espelho("gato.jpg")));
}

TEST_F(Protecao, FiguraForaDoPoolNuncaVaiAoEspelho)
{
    escrever(gr::PASTA_FIGURAS().parent_path() / "fotos" / "x.jpg", "X");
    lista("aula", R"([{"id":"a","fases":[{"estimulos":["../fotos/x.jpg"]}]}])");
    gr::set_travado("aula", "a", true);
    EXPECT_TRUE(!fs::exists(gr::PASTA_ESPELHO()) || fs::is_empty(gr::PASTA_ESPELHO()));
    fs::remove_all(gr::PASTA_FIGURAS().parent_path() / "fotos");
    ASSERT_FALSE(gr::listar("aula").empty());
    EXPECT_EQ(gr::restaurar_figuras_ausentes(gr::listar("aula")[0]), 0);
}

TEST_F(Protecao, RestaurarFigurasAusentes)
{
    figura("animais/gato.jpg", "GATO");
    figura("fundo.png", "FUNDO");
    lista("aula", R"([{"id":"a","fases":[{"estimulos":["animais/gato.jpg","fundo.png","nunca.jpg"]},
                                          {"estimulos":["animais/gato.jpg"]},{"estimulos":["animais/gato.jpg"]}]}])");
    gr::set_travado("aula", "a", true);
    ASSERT_FALSE(gr::listar("aula").empty());
    const json exp = gr::listar("aula")[0];
    EXPECT_EQ(gr::restaurar_figuras_ausentes(exp), 0);

    fs::remove_all(gr::PASTA_FIGURAS() / "animais");
    fs::remove(gr::PASTA_FIGURAS() / "fundo.png");
    EXPECT_EQ(gr::restaurar_figuras_ausentes(exp), 2);  // used in three phases, counted once
    EXPECT_EQ(ler(gr::PASTA_FIGURAS() / "animais" / "gato.jpg"), "GATO");
    EXPECT_FALSE(fs::exists(gr::PASTA_FIGURAS() / "nunca.jpg"));
    // Stored relative paths are accepted too.
    fs::remove(gr::PASTA_FIGURAS() / "fundo.png");
    EXPECT_EQ(gr::restaurar_figuras_ausentes(ler_json(gr::_caminho("aula"))[0]), 1);
}

TEST_F(Protecao, MapaDeUsoDeFiguras)
{
    lista("aula", R"([{"id":"a","nome":"A","travado":true,"fases":[{"estimulos":["gato.jpg"],"figura_fixa":"fundo.png"}]},
                      {"id":"x","nome_exibido":"","fases":[{"estimulos":["fundo.png"]}]},
                      {"id":"a2","nome":"A","fases":[{"estimulos":["gato.jpg"]}]}])");
    lista("pesquisa", R"([{"id":"b","nome":"B","nome_exibido":"Bê","fases":[{"estimulos":["gato.jpg"]}]}])");
    escrever(gr::_caminho("aula", true), R"([{"id":"t","nome":"Lixo","travado":true,"fases":[{"estimulos":["lixo.jpg"]}]}])");
    const auto mapa = gr::uso_de_figuras();
    const auto gato = mapa.at(gr::chave_uso_figura(gr::PASTA_FIGURAS() / "gato.jpg"));
    EXPECT_EQ(gato.nomes, (std::vector<std::string>{"A", "Bê"}));
    EXPECT_EQ(gato.nomes_travados, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(gato.travado);
    const auto fundo = mapa.at(gr::chave_uso_figura(gr::PASTA_FIGURAS() / "sub" / ".." / "fundo.png"));
    EXPECT_EQ(fundo.nomes, (std::vector<std::string>{"A", "?"}));
    EXPECT_EQ(mapa.count(gr::chave_uso_figura(gr::PASTA_FIGURAS() / "lixo.jpg")), 0u);

    // A list that cannot be read could hide a lock: the map is not given.
    escrever(gr::_caminho("pesquisa"), "[{\"id\": ");
    EXPECT_THROW(gr::uso_de_figuras(), std::runtime_error);
}

TEST_F(Protecao, FigurasHomonimas)
{
    const fs::path x = figura("x/mae.jpg");
    const fs::path y = figura("y/mae.jpg");
    const fs::path z = figura("z/mae.jpg");
    const fs::path maiuscula = figura("w/Mae.jpg");
    auto fases = [](std::vector<std::vector<std::string>> listas, std::string fixa = "") {
        json r = json::array();
        for (auto& l : listas) r.push_back({{"estimulos", l}, {"figura_fixa", fixa}});
        return r;
    };
    EXPECT_TRUE(gr::detectar_figuras_homonimas(fases({{s(x)}, {s(x)}})).empty());
    const auto um = gr::detectar_figuras_homonimas(fases({{s(x)}, {s(y)}}));
    ASSERT_EQ(um.size(), 1u);
    EXPECT_EQ(um[0].nome, "mae.jpg");
    EXPECT_EQ(um[0].caminho1, s(x));
    EXPECT_EQ(um[0].caminho2, s(y));
    const auto dois = gr::detectar_figuras_homonimas(fases({{s(x), s(y), s(z)}}));
    ASSERT_EQ(dois.size(), 2u);
    EXPECT_EQ(dois[1].caminho1, s(x));
    EXPECT_TRUE(gr::detectar_figuras_homonimas(fases({{s(x), s(maiuscula)}})).empty());
    EXPECT_TRUE(gr::detectar_figuras_homonimas(fases({{s(x)}}, s(y))).empty());
    fs::remove(y);
    EXPECT_TRUE(gr::detectar_figuras_homonimas(fases({{s(x), s(y)}})).empty());
}

TEST_F(Protecao, TravarExperimentoSemServidorTravaLocalERespondeFalso)
{
    lista("aula", R"([{"id":"a","fases":[]}])");
    EXPECT_FALSE(veltramond::sync::publicador::travar_experimento("a", "grupo", "aula", true));
    EXPECT_EQ(ler_json(gr::_caminho("aula"))[0]["travado"], true);
    fs::remove(gr::_caminho("aula"));
    fs::create_directories(gr::_caminho("aula"));
    EXPECT_THROW(veltramond::sync::publicador::travar_experimento("a", "grupo", "aula", false), gr::ErroGerenciador);
}

TEST_F(Protecao, IdsCriadosAqui)
{
    EXPECT_TRUE(gr::obter_ids_criados_aqui().empty());
    const auto copia = gr::obter_ids_criados_aqui();
    const json r = gr::criar("aula", "X");
    EXPECT_TRUE(copia.empty());
    EXPECT_EQ(gr::obter_ids_criados_aqui(), std::set<std::string>{r["id"].get<std::string>()});
}

}  // namespace
