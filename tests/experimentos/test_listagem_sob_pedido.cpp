// A listing converts a record to its handed-out form only when the record
// is asked for, once, from any thread; what it hands out is what a full
// conversion gives, and a listing held keeps its records while the store is
// written.
#include <string>
#include <thread>
#include <vector>

#include "experimentos/auxiliar.h"

using namespace teste_exp;

namespace {

class ListagemSobPedido : public LojaLimpa {
protected:
    // Three experiments as the file holds them: relative pictures, a
    // schedule alias, a grid cell whose picture is missing; between them,
    // values that are not records (left out of the listing).
    json semear_arquivo()
    {
        figura("a/gato.jpg");
        const json arquivo = json::parse(R"([
            {"id": "x1", "nome": "Alfa", "fases": [{"esquema": "Ext", "estimulos": ["a/gato.jpg"],
                                                    "posicoes_estimulos": ["sumiu/gato.jpg", "", "a/gato.jpg"],
                                                    "figura_fixa": "a/gato.jpg"}]},
            7,
            {"id": "x2", "nome": "Beta", "fases": [{"esquema": "FR", "estimulos": ["b.jpg"]}]},
            "x",
            {"id": "x3", "nome": "Gama", "fases": []}])");
        escrever(gr::_caminho("aula"), arquivo.dump(2));
        return arquivo;
    }
};

TEST_F(ListagemSobPedido, ConverteSoORegistroPedidoEUmaVezSo)
{
    const json arquivo = semear_arquivo();
    const std::vector<json> guardados = {arquivo[0], arquivo[2], arquivo[4]};
    const gr::Lista l = gr::listar("aula");
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l._convertidos(), 0u) << "the read converts nothing";
    for (std::size_t i = 0; i < guardados.size(); ++i) EXPECT_EQ(l.como_guardado(i).dump(), guardados[i].dump());
    EXPECT_EQ(l.posicao_do_id("x3"), 2u);
    EXPECT_EQ(l.posicao_do_id("nenhum"), 3u);
    EXPECT_EQ(l._convertidos(), 0u) << "looking up an id converts nothing";

    const json& segundo = l[1];
    EXPECT_EQ(l._convertidos(), 1u);
    EXPECT_EQ(segundo.dump(), gr::_exp_para_absoluto(guardados[1]).dump());
    EXPECT_EQ(&l[1], &segundo) << "asked again: the same record, not converted again";
    EXPECT_EQ(gr::listar("aula")._convertidos(), 1u) << "listed again: the kept conversion";

    const json& todos = l.registros();
    EXPECT_EQ(l._convertidos(), 3u);
    ASSERT_EQ(todos.size(), 3u);
    for (std::size_t i = 0; i < guardados.size(); ++i)
        EXPECT_EQ(todos[i].dump(), gr::_exp_para_absoluto(guardados[i]).dump());
    EXPECT_EQ(&todos[1], &segundo) << "the whole list holds the record already handed out";
    EXPECT_EQ(todos[0]["fases"][0]["esquema"], "EXT");
    EXPECT_EQ(todos[0]["fases"][0]["posicoes_estimulos"][0], gr::_abs("a/gato.jpg")) << "the missing cell met by name";
}

// Threads asking at once for records of one listing each get the one
// conversion of each record.
TEST_F(ListagemSobPedido, ConversaoUnicaEntreThreads)
{
    const json arquivo = semear_arquivo();
    for (int rodada = 0; rodada < 20; ++rodada) {
        gr::_reiniciar_para_testes();
        const gr::Lista l = gr::listar("aula");
        std::vector<std::vector<const json*>> vistos(4);
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < vistos.size(); ++k)
            threads.emplace_back([&l, &v = vistos[k], k] {
                if (k % 2 == 0) {
                    for (const auto& r : l) v.push_back(&r);
                } else {
                    for (std::size_t i = l.size(); i-- > 0;) v.insert(v.begin(), &l[i]);
                }
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(l._convertidos(), 3u);
        for (const auto& v : vistos) EXPECT_EQ(v, vistos[0]);
        EXPECT_EQ(l.registros()[0].dump(), gr::_exp_para_absoluto(arquivo[0]).dump());
    }
}

// A listing is a snapshot: a write of the store while it is held leaves its
// records, converted or not, as they were; the next listing has the change.
TEST_F(ListagemSobPedido, ListagemGuardadaNaoMudaComAGravacao)
{
    semear_arquivo();
    const gr::Lista antes = gr::listar("aula");
    const std::string convertido = antes[0].dump();
    json mudado = antes[1];
    mudado["nome"] = "Beta novo";
    mudado["fases"][0]["esquema"] = "Ext";
    gr::salvar("aula", mudado);
    gr::set_disponivel("aula", "x1", false);
    EXPECT_EQ(antes.como_guardado(1)["nome"], "Beta");
    EXPECT_EQ(antes[1]["nome"], "Beta");
    EXPECT_EQ(antes[1]["fases"][0]["esquema"], "FR");
    EXPECT_EQ(antes[0].dump(), convertido);
    EXPECT_FALSE(antes.como_guardado(0).contains("disponivel"));
    const gr::Lista depois = gr::listar("aula");
    EXPECT_EQ(depois.como_guardado(1)["nome"], "Beta novo");
    EXPECT_EQ(depois[1]["fases"][0]["esquema"], "EXT");
    EXPECT_EQ(depois.como_guardado(0)["disponivel"], false);
}

}  // namespace
