// Where the Experiments screen's list stands while it opens and redraws:
// every transition from every state, and the tickets that keep a dropped
// drawing's late steps from reaching the one after it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "telas/experimentos/carga_lista.h"

namespace ex = veltramond::telas::experimentos;
using Carga = ex::CargaDaLista;
using E = Carga::Estado;
using P = Carga::Passo;

namespace {

// A machine brought to `inicio` the way the screen brings it there; with
// `pedido`, a staged redraw was also asked for meanwhile.
Carga levar_a(E inicio, bool pedido)
{
    Carga c;
    switch (inicio) {
    case E::AberturaPorComecar: break;
    case E::LendoAbertura: c.comecar(false); break;
    case E::MontandoAbertura: c.comecar(true); break;
    case E::Mostrada:
        c.comecar(true);
        c.montagem_completa(false);
        break;
    case E::LendoRedesenho:
        c.comecar(true);
        c.montagem_completa(false);
        c.comecar(false);
        break;
    case E::MontandoRedesenho:
        c.comecar(true);
        c.montagem_completa(false);
        c.comecar(true);
        break;
    }
    EXPECT_EQ(c.estado(), inicio);
    if (pedido) c.pedir_em_turnos();
    EXPECT_EQ(c.pedido(), pedido);
    return c;
}

struct Evento {
    const char* nome;
    std::function<P(Carga&)> fazer;
};

const Evento kDireto{"pedir_direto", [](Carga& c) { return c.pedir_direto(); }};
const Evento kEmTurnos{"pedir_em_turnos", [](Carga& c) { return c.pedir_em_turnos(); }};
const Evento kComecarPronta{"comecar(pronta)", [](Carga& c) {
                                c.comecar(true);
                                return P::Nada;
                            }};
const Evento kComecarLendo{"comecar(a ler)", [](Carga& c) {
                               c.comecar(false);
                               return P::Nada;
                           }};
const Evento kSemLista{"sem_lista", [](Carga& c) {
                           c.sem_lista();
                           return P::Nada;
                       }};
const Evento kLida{"lida", [](Carga& c) { return c.lida(c.geracao(), false); }};
const Evento kLidaMudou{"lida(mudou)", [](Carga& c) { return c.lida(c.geracao(), true); }};
const Evento kLidaVelha{"lida(bilhete velho)", [](Carga& c) { return c.lida(c.geracao() - 1, false); }};
const Evento kFalhou{"falhou", [](Carga& c) { return c.falhou(c.geracao()); }};
const Evento kFalhouVelha{"falhou(bilhete velho)", [](Carga& c) { return c.falhou(c.geracao() - 1); }};
const Evento kCompleta{"montagem_completa", [](Carga& c) { return c.montagem_completa(false); }};
const Evento kCompletaMudou{"montagem_completa(mudou)", [](Carga& c) { return c.montagem_completa(true); }};

struct Caso {
    E inicio;
    bool pedido_antes;
    const Evento* evento;
    P passo;
    E estado;
    bool pedido_depois;
};

}  // namespace

TEST(CargaDaLista, CadaTransicaoDeCadaEstado)
{
    constexpr E A = E::AberturaPorComecar, LA = E::LendoAbertura, MA = E::MontandoAbertura, M = E::Mostrada,
                LR = E::LendoRedesenho, MR = E::MontandoRedesenho;
    const std::vector<Caso> casos = {
        // A direct request waits for the opening, drops a staged redraw.
        {A, false, &kDireto, P::Nada, A, true},
        {LA, false, &kDireto, P::Nada, LA, true},
        {MA, false, &kDireto, P::Nada, MA, true},
        {M, false, &kDireto, P::DesenharJa, M, false},
        {LR, false, &kDireto, P::DesenharJa, M, false},
        {MR, true, &kDireto, P::DesenharJa, M, false},
        // A staged request waits for whatever runs.
        {A, false, &kEmTurnos, P::Nada, A, true},
        {LA, false, &kEmTurnos, P::Nada, LA, true},
        {MA, false, &kEmTurnos, P::Nada, MA, true},
        {M, false, &kEmTurnos, P::Recomecar, M, false},
        {LR, false, &kEmTurnos, P::Nada, LR, true},
        {MR, false, &kEmTurnos, P::Nada, MR, true},
        // A drawing starts only from the opening's start or a list shown.
        {A, true, &kComecarPronta, P::Nada, MA, false},
        {A, false, &kComecarLendo, P::Nada, LA, false},
        {M, false, &kComecarPronta, P::Nada, MR, false},
        {M, false, &kComecarLendo, P::Nada, LR, false},
        {LA, true, &kComecarPronta, P::Nada, LA, true},
        {MA, false, &kComecarLendo, P::Nada, MA, false},
        {LR, true, &kComecarPronta, P::Nada, LR, true},
        {MR, false, &kComecarLendo, P::Nada, MR, false},
        // The pending list (nothing staged) ends the opening as it is.
        {A, true, &kSemLista, P::Nada, M, false},
        {M, false, &kSemLista, P::Nada, M, false},
        {LA, false, &kSemLista, P::Nada, LA, false},
        {MR, false, &kSemLista, P::Nada, MR, false},
        // The worker's listing: its cards are made, unless the view changed
        // or a redraw was asked for meanwhile; then it starts over.
        {LA, false, &kLida, P::Montar, MA, false},
        {LR, false, &kLida, P::Montar, MR, false},
        {LA, true, &kLida, P::Recomecar, A, false},
        {LR, true, &kLida, P::Recomecar, M, false},
        {LA, false, &kLidaMudou, P::Recomecar, A, false},
        {LR, false, &kLidaMudou, P::Recomecar, M, false},
        {A, false, &kLida, P::Nada, A, false},
        {MA, false, &kLida, P::Nada, MA, false},
        {M, false, &kLida, P::Nada, M, false},
        {MR, false, &kLidaMudou, P::Nada, MR, false},
        {LA, false, &kLidaVelha, P::Nada, LA, false},
        {LR, true, &kLidaVelha, P::Nada, LR, true},
        // A failed reading draws from the store.
        {LA, false, &kFalhou, P::DesenharJa, M, false},
        {LA, true, &kFalhou, P::DesenharJa, M, false},
        {LR, false, &kFalhou, P::DesenharJa, M, false},
        {LR, false, &kFalhouVelha, P::Nada, LR, false},
        {M, false, &kFalhou, P::Nada, M, false},
        {MR, false, &kFalhou, P::Nada, MR, false},
        // The last card: shown, or started over as for the reading.
        {MA, false, &kCompleta, P::Concluir, M, false},
        {MR, false, &kCompleta, P::Concluir, M, false},
        {MA, true, &kCompleta, P::Recomecar, A, false},
        {MR, true, &kCompleta, P::Recomecar, M, false},
        {MA, false, &kCompletaMudou, P::Recomecar, A, false},
        {MR, false, &kCompletaMudou, P::Recomecar, M, false},
        {A, false, &kCompleta, P::Nada, A, false},
        {LA, false, &kCompleta, P::Nada, LA, false},
        {M, false, &kCompletaMudou, P::Nada, M, false},
        {LR, false, &kCompleta, P::Nada, LR, false},
    };
    for (const Caso& c : casos) {
        Carga carga = levar_a(c.inicio, c.pedido_antes);
        const std::string onde = std::string(ex::nome(c.inicio)) + (c.pedido_antes ? " (pedido)" : "") + " + " +
                                 c.evento->nome;
        EXPECT_EQ(ex::nome(c.evento->fazer(carga)), std::string(ex::nome(c.passo))) << onde;
        EXPECT_EQ(ex::nome(carga.estado()), std::string(ex::nome(c.estado))) << onde;
        EXPECT_EQ(carga.pedido(), c.pedido_depois) << onde;
        EXPECT_EQ(carga.carregando(), c.estado == A || c.estado == LA || c.estado == MA) << onde;
        EXPECT_EQ(carga.redesenhando(), c.estado == LR || c.estado == MR) << onde;
    }
}

// A redraw dropped for a direct one, then a new redraw: the first one's
// reading, coming back late, is not taken for the second's.
TEST(CargaDaLista, BilheteDeRedesenhoLargadoNaoServeAoSeguinte)
{
    Carga c = levar_a(E::Mostrada, false);
    ASSERT_EQ(c.pedir_em_turnos(), P::Recomecar);
    c.comecar(false);
    const unsigned primeiro = c.geracao();
    ASSERT_EQ(c.pedir_direto(), P::DesenharJa);
    EXPECT_EQ(c.lida(primeiro, false), P::Nada);
    EXPECT_EQ(c.falhou(primeiro), P::Nada);
    ASSERT_EQ(c.pedir_em_turnos(), P::Recomecar);
    c.comecar(false);
    ASSERT_NE(c.geracao(), primeiro);
    EXPECT_EQ(c.lida(primeiro, false), P::Nada);
    EXPECT_EQ(c.estado(), E::LendoRedesenho);
    EXPECT_EQ(c.lida(c.geracao(), false), P::Montar);
    EXPECT_EQ(c.estado(), E::MontandoRedesenho);
}

// The opening started over (a sync asked for a redraw while it read) stays
// the opening's: the list it ends with is the opening's first.
TEST(CargaDaLista, AberturaRecomecadaContinuaSendoAAbertura)
{
    Carga c;
    c.comecar(false);
    c.pedir_em_turnos();
    ASSERT_EQ(c.lida(c.geracao(), false), P::Recomecar);
    EXPECT_TRUE(c.carregando());
    c.comecar(true);
    EXPECT_EQ(c.estado(), E::MontandoAbertura);
    EXPECT_EQ(c.montagem_completa(false), P::Concluir);
    EXPECT_FALSE(c.carregando());
}

TEST(CargaDaLista, NovidadesContadasUmaVez)
{
    Carga c;
    EXPECT_EQ(c.novidades(), Carga::Novidades::PorContar);
    EXPECT_TRUE(c.contar_novidades());
    EXPECT_EQ(c.novidades(), Carga::Novidades::Contando);
    EXPECT_FALSE(c.contar_novidades());
    c.novidades_contadas();
    EXPECT_EQ(c.novidades(), Carga::Novidades::Contadas);
    EXPECT_FALSE(c.contar_novidades());
}
