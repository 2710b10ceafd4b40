#pragma once
// The termination signals a desktop sends at logout or shutdown (SIGTERM,
// then SIGKILL a few seconds on), a terminal's hang-up (SIGHUP) and Ctrl+C
// (SIGINT). The handler only writes a byte to a pipe; the program reacts on
// the interface thread, where a session in progress ends as a window close
// would end it and its file is written before the program goes.

#include <functional>

class QObject;

namespace veltramond::telas::janela::sinais_termino {

// Installs the handlers. Early in main: a signal that comes before the
// window exists waits in the pipe. False when the system refused.
bool instalar();

// `ao_sinal` runs on the interface thread, once per signal received (also
// those that came before this call), for as long as `dono` lives.
void ao_receber(QObject* dono, std::function<void(int sinal)> ao_sinal);

// Tests: the system's own handling back (the pipe stays for a next instalar).
void _restaurar_para_testes();

// A signal's name for the log ("SIGTERM").
const char* nome(int sinal);

}  // namespace veltramond::telas::janela::sinais_termino
