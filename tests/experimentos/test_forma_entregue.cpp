// The handed-out form of the records a listing gives, over records of every
// odd shape a hand edit or an older version may leave in the file: which
// values change, which stay as they are, and the key order of each object.
#include <string>
#include <vector>

#include "experimentos/auxiliar.h"

using namespace teste_exp;

namespace {

class FormaEntregue : public LojaLimpa {};

// "@/x" in an expected text stands for the local pool's path of x.
json no_pool(const std::string& modelo)
{
    std::string r;
    const std::string pool = s(gr::PASTA_FIGURAS());
    for (std::size_t i = 0; i < modelo.size(); ++i) {
        if (modelo.compare(i, 2, "@/") == 0) {
            r += pool + "/";
            ++i;
        } else {
            r += modelo[i];
        }
    }
    return json::parse(r);
}

struct CasoDeRegistro {
    const char* nome;
    const char* no_arquivo;  // one record as the file holds it
    const char* entregue;    // the same record as listed
};

const std::vector<CasoDeRegistro> REGISTROS_ESTRANHOS = {
    {"fase_completa_mantem_a_ordem",
     R"({"z": 1, "fases": [{"figura_fixa": "animais/gato.jpg", "esquema": "FR", "estimulos": ["animais/gato.jpg", "fundo.png"],
         "posicoes_estimulos": ["animais/gato.jpg", "", null], "pasta_figuras": "/em/outro/lugar"}], "a": 2})",
     R"({"z": 1, "fases": [{"figura_fixa": "@/animais/gato.jpg", "esquema": "FR", "estimulos": ["@/animais/gato.jpg", "@/fundo.png"],
         "posicoes_estimulos": ["@/animais/gato.jpg", null, null], "pasta_figuras": "/em/outro/lugar"}], "a": 2})"},
    {"sem_estimulos_ganha_lista_vazia_no_fim", R"({"fases": [{"esquema": "VI", "figura_fixa": "a.jpg", "x": 1}]})",
     R"({"fases": [{"esquema": "VI", "figura_fixa": "@/a.jpg", "x": 1, "estimulos": []}]})"},
    {"estimulos_que_nao_sao_lista", R"({"fases": [{"estimulos": "a.jpg", "b": 1}, {"estimulos": {"a": 1}}]})",
     R"({"fases": [{"estimulos": [], "b": 1}, {"estimulos": []}]})"},
    {"estimulos_de_todo_tipo", R"({"fases": [{"estimulos": ["a.jpg", "", null, 3, ["b.jpg"]]}]})",
     R"({"fases": [{"estimulos": ["@/a.jpg", "", null, 3, ["b.jpg"]]}]})"},
    {"figura_fixa_vazia_nula_ou_numero",
     R"({"fases": [{"estimulos": [], "figura_fixa": ""}, {"estimulos": [], "figura_fixa": null}, {"estimulos": [], "figura_fixa": 5}]})",
     R"({"fases": [{"estimulos": [], "figura_fixa": ""}, {"estimulos": [], "figura_fixa": null}, {"estimulos": [], "figura_fixa": 5}]})"},
    {"celulas_ausentes_religadas_pelo_nome",
     R"({"fases": [{"posicoes_estimulos": ["existe.jpg", "sumiu/gato.jpg", "sumiu/cao.jpg", "", null, 7],
         "estimulos": ["outra/Gato.JPG", "outra/gato.jpg"]}]})",
     R"({"fases": [{"posicoes_estimulos": ["@/existe.jpg", "@/outra/gato.jpg", "@/sumiu/cao.jpg", null, null, 7],
         "estimulos": ["@/outra/Gato.JPG", "@/outra/gato.jpg"]}]})"},
    {"grade_vazia_ou_que_nao_e_lista",
     R"({"fases": [{"estimulos": [], "posicoes_estimulos": []}, {"estimulos": [], "posicoes_estimulos": "a.jpg"}]})",
     R"({"fases": [{"estimulos": [], "posicoes_estimulos": []}, {"estimulos": [], "posicoes_estimulos": "a.jpg"}]})"},
    {"apelidos_de_esquema",
     R"({"fases": [{"esquema": "Ext", "estimulos": []}, {"esquema": "ext", "estimulos": []}, {"esquema": 3, "estimulos": []}]})",
     R"({"fases": [{"esquema": "EXT", "estimulos": []}, {"esquema": "ext", "estimulos": []}, {"esquema": 3, "estimulos": []}]})"},
    {"absolutos_de_outra_maquina",
     R"({"fases": [{"estimulos": ["/outra/maquina/figuras/animais/gato.jpg", "C:\\lab\\figuras\\b\\c.jpg", "D:/x/d.jpg"]}]})",
     R"({"fases": [{"estimulos": ["@/animais/gato.jpg", "@/b/c.jpg", "@/d.jpg"]}]})"},
    {"fases_que_nao_sao_objetos", R"({"fases": [5, "x", null, [1], {"esquema": "Ext"}]})",
     R"({"fases": [5, "x", null, [1], {"esquema": "EXT", "estimulos": []}]})"},
    {"fases_que_nao_sao_lista", R"({"id": "a", "fases": {"esquema": "Ext", "estimulos": ["a.jpg"]}})",
     R"({"id": "a", "fases": {"esquema": "Ext", "estimulos": ["a.jpg"]}})"},
    {"sem_fases", R"({"id": "a", "estimulos": ["a.jpg"]})", R"({"id": "a", "estimulos": ["a.jpg"]})"},
    {"chaves_de_fase_fora_das_fases", R"({"figura_fixa": "a.jpg", "fases": [], "esquema": "Ext"})",
     R"({"figura_fixa": "a.jpg", "fases": [], "esquema": "Ext"})"},
};

TEST_F(FormaEntregue, CadaFormaDeRegistroComoListada)
{
    for (const CasoDeRegistro& c : REGISTROS_ESTRANHOS) {
        SCOPED_TRACE(c.nome);
        SetUp();
        figura("existe.jpg");
        figura("outra/gato.jpg");
        const json registro = json::parse(c.no_arquivo);
        // A record that is not an object is left out of the listing.
        escrever(gr::_caminho("aula"), json::array({5, registro, "x"}).dump(2));
        const gr::Lista l = gr::listar("aula");
        ASSERT_EQ(l.size(), 1u);
        const json esperado = no_pool(c.entregue);
        EXPECT_EQ(l[0], esperado);
        // Equal compares numbers across types; the texts do not.
        EXPECT_EQ(l[0].dump(), esperado.dump());
        EXPECT_EQ(gr::_exp_para_absoluto(registro).dump(), esperado.dump());
        // The same when the list was read first without a listing (the
        // listing then converts what the store holds).
        gr::_reiniciar_para_testes();
        (void)gr::_carregar(gr::_caminho("aula"));
        EXPECT_EQ(gr::listar("aula")[0].dump(), esperado.dump());
        // The file keeps its own form.
        EXPECT_EQ(ler_json(gr::_caminho("aula"))[1], registro);
    }
}

// A store of megabytes is read in runs: the listing is the records in the
// file's order, each in its handed-out form, the same when listed again
// from what was kept and when converted afresh from the stored list.
TEST_F(FormaEntregue, LojaGrandeListadaNaOrdemDoArquivo)
{
    figura("existe.jpg");
    figura("outra/gato.jpg");
    const std::string recheio(2000, 'r');
    json arquivo = json::array();
    json esperado = json::array();
    for (int i = 0; i < 2000; ++i) {
        const CasoDeRegistro& c = REGISTROS_ESTRANHOS[static_cast<std::size_t>(i) % REGISTROS_ESTRANHOS.size()];
        json registro = json::parse(c.no_arquivo);
        json entregue = no_pool(c.entregue);
        for (json* r : {&registro, &entregue}) {
            (*r)["n"] = i;
            (*r)["texto"] = recheio;
        }
        arquivo.push_back(std::move(registro));
        esperado.push_back(std::move(entregue));
        if (i % 7 == 3) arquivo.push_back(i % 2 ? json(5) : json("x"));
    }
    const std::string texto = arquivo.dump(2);
    ASSERT_GT(texto.size(), std::size_t{4} << 20);
    escrever(gr::_caminho("aula"), texto);
    const auto confere = [&](const gr::Lista& l) {
        ASSERT_EQ(l.size(), esperado.size());
        for (std::size_t i = 0; i < l.size(); ++i) ASSERT_EQ(l[i].dump(), esperado[i].dump()) << i;
    };
    confere(gr::listar("aula"));
    confere(gr::listar("aula"));
    gr::_reiniciar_para_testes();
    (void)gr::_carregar(gr::_caminho("aula"));
    confere(gr::listar("aula"));
    EXPECT_EQ(ler_json(gr::_caminho("aula")), arquivo);
}

}  // namespace
