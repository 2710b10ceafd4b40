#pragma once
// The session's ending as the session screen reaches it. The screen knows
// when and how its session ends (the engine's end, Escape, the window's close
// button, a termination signal) and what ran; what follows (the file, the
// questions, the end screen, the program's end) is another screen's work,
// handed to the session screen by whoever builds it.

#include <string>

#include <QPointer>
#include <QWidget>

#include "sessao/fim_sessao.h"
#include "sessao/motor.h"

namespace veltramond::telas::execucao {

// The ended session, as the session screen hands it over.
struct SessaoEncerrada {
    // The session screen: once it is gone, the ending stops where it is.
    QPointer<QWidget> tela;
    // The session's engine: alive as long as `tela`.
    sessao::MotorSessao* motor = nullptr;
    // What ran, as the results file, the usage event and the history record name it.
    sessao::fim_sessao::EntradaSessao entrada;
    // The screen a pre-test goes back to.
    std::string origem_pre_teste = "experimentos";
};

class FimSessao {
public:
    virtual ~FimSessao() = default;
    // The engine ended the session: it is marked ended and its timers are stopped.
    virtual void encerrada(const SessaoEncerrada& s) = 0;
    // Escape during the session: the Continue / End question.
    virtual void escape(const SessaoEncerrada& s) = 0;
    // The window's close request: the question, then the ending; with
    // `fechar_app` the program ends once the file is written (not in a pre-test).
    virtual void pedido_de_fechar(const SessaoEncerrada& s, bool fechar_app) = 0;
    // A termination signal (logout, shutdown, Ctrl+C): the close request's
    // ending without its question, the file written (or recovered) before
    // the program ends.
    virtual void sinal(const SessaoEncerrada& s) = 0;
};

}  // namespace veltramond::telas::execucao
