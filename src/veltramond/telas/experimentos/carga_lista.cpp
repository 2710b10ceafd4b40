/*
 * Decides what the list screen does next as drawings start, finish, fail or are asked for again;
 * it draws nothing itself. A staged drawing goes from comecar through lida, if a listing must be
 * read, to montagem_completa, and each step returns the Passo to carry out. Requests made
 * meanwhile collapse into pedido_, which recomecar_ou turns into one fresh start. The fields have
 * no lock, so a worker's result must be brought back to the calling thread before lida or falhou
 * is called.
 */
#include "telas/experimentos/carga_lista.h"

namespace veltramond::telas::experimentos {

using Estado = CargaDaLista::Estado;
using Passo = CargaDaLista::Passo;

Passo CargaDaLista::pedir_direto()
{
    if (carregando()) {
        pedido_ = true;
        return Passo::Nada;
    }
    if (redesenhando()) {
        // The store already holds whatever the staged drawing would show.
        estado_ = Estado::Mostrada;
        pedido_ = false;
        // Makes the dropped drawing's ticket stale: if it ran as 4, the counter is now 5 and a
        // late lida(4) returns Nada. montagem_completa takes no ticket and is turned away by the
        // state alone.
        ++geracao_;
    }
    return Passo::DesenharJa;
}

Passo CargaDaLista::pedir_em_turnos()
{
    if (estado_ != Estado::Mostrada) {
        pedido_ = true;
        return Passo::Nada;
    }
    // The state stays Mostrada until the caller goes on to comecar or sem_lista.
    return Passo::Recomecar;
}

void CargaDaLista::comecar(bool pronta)
{
    const bool abertura = estado_ == Estado::AberturaPorComecar;
    if (!abertura && estado_ != Estado::Mostrada) return;
    // Requests kept until now are met by the drawing that starts here; only those arriving later
    // force another.
    pedido_ = false;
    ++geracao_;
    if (abertura)
        estado_ = pronta ? Estado::MontandoAbertura : Estado::LendoAbertura;
    else
        estado_ = pronta ? Estado::MontandoRedesenho : Estado::LendoRedesenho;
}

void CargaDaLista::sem_lista()
{
    if (estado_ != Estado::AberturaPorComecar && estado_ != Estado::Mostrada) return;
    estado_ = Estado::Mostrada;
    pedido_ = false;
}

// Expects estado_ to be still the stage that just ended, because carregando() reads it to choose
// where to start over. A request during LendoAbertura leads back to AberturaPorComecar with
// Recomecar, and the caller must then call comecar again.
Passo CargaDaLista::recomecar_ou(Estado seguinte, Passo passo, bool mudou)
{
    if (mudou || pedido_) {
        // Drawn again from the store as it is now, as the opening's or as a redraw.
        estado_ = carregando() ? Estado::AberturaPorComecar : Estado::Mostrada;
        pedido_ = false;
        return Passo::Recomecar;
    }
    estado_ = seguinte;
    return passo;
}

Passo CargaDaLista::lida(unsigned g, bool mudou)
{
    if (g != geracao_) return Passo::Nada;
    if (estado_ == Estado::LendoAbertura) return recomecar_ou(Estado::MontandoAbertura, Passo::Montar, mudou);
    if (estado_ == Estado::LendoRedesenho) return recomecar_ou(Estado::MontandoRedesenho, Passo::Montar, mudou);
    return Passo::Nada;
}

Passo CargaDaLista::falhou(unsigned g)
{
    if (g != geracao_ || (estado_ != Estado::LendoAbertura && estado_ != Estado::LendoRedesenho)) return Passo::Nada;
    estado_ = Estado::Mostrada;
    // The direct drawing that follows reads the store as it is now, so a waiting request needs no
    // redraw of its own. This holds for a failed opening too, which ends as Mostrada.
    pedido_ = false;
    return Passo::DesenharJa;
}

Passo CargaDaLista::montagem_completa(bool mudou)
{
    if (estado_ != Estado::MontandoAbertura && estado_ != Estado::MontandoRedesenho) return Passo::Nada;
    return recomecar_ou(Estado::Mostrada, Passo::Concluir, mudou);
}

bool CargaDaLista::contar_novidades()
{
    // Nothing sets PorContar again, so just the first call returns true and the count cannot start
    // twice.
    if (novidades_ != Novidades::PorContar) return false;
    novidades_ = Novidades::Contando;
    return true;
}

void CargaDaLista::novidades_contadas() { novidades_ = Novidades::Contadas; }

const char* nome(Estado e)
{
    switch (e) {
    case Estado::AberturaPorComecar: return "AberturaPorComecar";
    case Estado::LendoAbertura: return "LendoAbertura";
    case Estado::MontandoAbertura: return "MontandoAbertura";
    case Estado::Mostrada: return "Mostrada";
    case Estado::LendoRedesenho: return "LendoRedesenho";
    case Estado::MontandoRedesenho: return "MontandoRedesenho";
    }
    return "?";
}

const char* nome(Passo p)
{
    switch (p) {
    case Passo::Nada: return "Nada";
    case Passo::DesenharJa: return "DesenharJa";
    case Passo::Recomecar: return "Recomecar";
    case Passo::Montar: return "Montar";
    case Passo::Concluir: return "Concluir";
    }
    return "?";
}

}  // namespace veltramond::telas::experimentos
