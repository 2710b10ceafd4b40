#pragma once
// Where the Experiments screen's list stands while it opens and redraws,
// without widgets: which drawing runs (the opening's or a later redraw's),
// whether its listing is being read on a worker or its cards made across
// turns, what was asked for meanwhile, and the ticket that tells a late step
// of a dropped drawing from the steps of the one running now. The screen does
// the work each transition names.

namespace veltramond::telas::experimentos {

class CargaDaLista {
public:
    enum class Estado {
        AberturaPorComecar,  // the opening waits for the screen's first paint (or is starting over)
        LendoAbertura,       // the opening's listing is read on a worker
        MontandoAbertura,    // the opening's cards are made across turns
        Mostrada,            // a list is drawn and nothing is under way
        LendoRedesenho,      // a redraw's listing is read on a worker
        MontandoRedesenho,   // a redraw's cards are made across turns
    };
    // What the screen does after a transition.
    enum class Passo {
        Nada,        // a late step of a dropped drawing, or a request kept for later
        DesenharJa,  // the list drawn whole from the store, in this turn
        Recomecar,   // a drawing started again from the store as it is now
        Montar,      // cards made from the listing in hand
        Concluir,    // the cards made are shown
    };
    // The count of what is new since the last visit, made once after the
    // opening's first list of experiments (not the trash's).
    enum class Novidades { PorContar, Contando, Contadas };

    Estado estado() const { return estado_; }
    Novidades novidades() const { return novidades_; }
    // The ticket of the staged drawing running now.
    unsigned geracao() const { return geracao_; }
    // Whether a redraw was asked for while a drawing ran.
    bool pedido() const { return pedido_; }
    // Until the opening has drawn its first list.
    bool carregando() const
    {
        return estado_ == Estado::AberturaPorComecar || estado_ == Estado::LendoAbertura ||
               estado_ == Estado::MontandoAbertura;
    }
    bool redesenhando() const { return estado_ == Estado::LendoRedesenho || estado_ == Estado::MontandoRedesenho; }

    // The list whole from the store now. During the opening it waits for the
    // opening's end; a staged redraw is dropped for it.
    Passo pedir_direto();
    // A redraw across turns (a sync, a status fetch, the Mini). One asked for
    // while a drawing runs is made when that one ends.
    Passo pedir_em_turnos();
    // A drawing starts, with its listing in hand (`pronta`) or to be read:
    // from AberturaPorComecar the opening's, from Mostrada a redraw's (and
    // nothing while another runs).
    void comecar(bool pronta);
    // Nothing to stage (the pending list is drawn instead): the list is shown.
    void sem_lista();
    // The worker's listing is back for the drawing of ticket `g`; `mudou`:
    // the view it was read for is no longer the one shown.
    Passo lida(unsigned g, bool mudou);
    // The worker's reading of ticket `g` failed: the list is drawn from the store.
    Passo falhou(unsigned g);
    // The last card of the staged drawing is made.
    Passo montagem_completa(bool mudou);

    // The count of news starts (true) unless it already has.
    bool contar_novidades();
    void novidades_contadas();

private:
    Passo recomecar_ou(Estado seguinte, Passo passo, bool mudou);

    Estado estado_ = Estado::AberturaPorComecar;
    Novidades novidades_ = Novidades::PorContar;
    bool pedido_ = false;
    unsigned geracao_ = 0;
};

const char* nome(CargaDaLista::Estado e);
const char* nome(CargaDaLista::Passo p);

}  // namespace veltramond::telas::experimentos
