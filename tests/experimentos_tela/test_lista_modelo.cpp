// The Experiments list's model: the cards, their index and the in-place
// changes of their buttons, which hold until the cards are replaced.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "telas/experimentos/lista_modelo.h"

namespace ex = veltramond::telas::experimentos;
using std::nullopt;

namespace {

ex::SpecCard card(const std::string& id, int* cliques = nullptr)
{
    ex::SpecCard s;
    s.exp_id = id;
    s.titulo = "Exp " + id;
    s.botoes.push_back({"", "Editar", "gray30", "gray20", "", nullptr});
    s.botoes.push_back({"publicar", "Publicar", "gray45", "gray35", "", [cliques] {
                            if (cliques) ++*cliques;
                        }});
    return s;
}

std::string texto(const ex::ModeloLista& m, std::size_t i, std::size_t k) { return m.botao(i, k).texto; }

}  // namespace

TEST(ModeloLista, MudancaDeBotaoValeAteOsCardsSeremRepostos)
{
    ex::ModeloLista m;
    int cliques_card = 0, cliques_troca = 0;
    m.repor({card("a"), card("b", &cliques_card)});
    ASSERT_EQ(m.posicao("b"), std::optional<std::size_t>(1));

    // What each change does not give stays the card's, or the earlier change's.
    ASSERT_TRUE(m.mudar_botao("b", "publicar", std::string("Publicando…"), nullopt, nullopt, nullptr));
    ASSERT_TRUE(m.mudar_botao("b", "publicar", nullopt, std::string("gray55"), nullopt, [&] { ++cliques_troca; }));
    const auto b = m.botao(1, 1);
    EXPECT_EQ(b.texto, "Publicando…");
    EXPECT_EQ(b.fg, "gray55");
    EXPECT_EQ(b.hover, "gray35");
    b.cb();
    EXPECT_EQ(cliques_troca, 1);
    EXPECT_EQ(cliques_card, 0);
    // Only that card's button.
    EXPECT_EQ(texto(m, 0, 1), "Publicar");
    EXPECT_EQ(texto(m, 1, 0), "Editar");

    // New cards (a redraw) start from their own buttons, and hand back the old.
    const auto anteriores = m.repor({card("b", &cliques_card)});
    EXPECT_EQ(anteriores.specs.size(), 2u);
    EXPECT_EQ(anteriores.indice.size(), 2u);
    EXPECT_EQ(texto(m, 0, 1), "Publicar");
    m.botao(0, 1).cb();
    EXPECT_EQ(cliques_card, 1);
    EXPECT_EQ(m.posicao("a"), nullopt);
}

TEST(ModeloLista, MudancaSemCardOuSemBotaoERecusada)
{
    ex::ModeloLista m;
    m.repor({card("a")});
    struct Caso {
        const char* id;
        const char* chave;
    };
    for (const Caso& c : {Caso{"x", "publicar"}, Caso{"a", "travar"}, Caso{"", "publicar"}}) {
        EXPECT_FALSE(m.mudar_botao(c.id, c.chave, std::string("?"), std::string("gray0"), nullopt, nullptr))
            << c.id << "/" << c.chave;
    }
    EXPECT_EQ(texto(m, 0, 1), "Publicar");
    EXPECT_EQ(m.botao(0, 1).fg, "gray45");
}

// The index made as the cards were made is the one used; without it the
// model makes its own, the first card of an id taking it.
TEST(ModeloLista, IndiceDadoOuFeitoAqui)
{
    ex::ModeloLista m;
    m.repor({card("a"), card("b"), card("a")});
    EXPECT_EQ(m.posicao("a"), std::optional<std::size_t>(0));
    EXPECT_EQ(m.posicao("b"), std::optional<std::size_t>(1));
    m.repor({card("c"), card("d")}, ex::ModeloLista::Indice{{"d", 1}, {"c", 0}});
    EXPECT_EQ(m.posicao("d"), std::optional<std::size_t>(1));
    ASSERT_TRUE(m.mudar_botao("d", "publicar", std::string("Feito"), nullopt, nullopt, nullptr));
    EXPECT_EQ(texto(m, 1, 1), "Feito");
    EXPECT_EQ(texto(m, 0, 1), "Publicar");
}
