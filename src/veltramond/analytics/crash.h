#pragma once
// Crash recorder: every exception that nobody caught (main thread, worker
// threads, interface callbacks) becomes a "CRASH" log entry with its stack
// and, when usage analytics is on, a "crash" usage event. The user sees
// nothing and the program goes on where it can.

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace veltramond::analytics::crash {

// One stack frame: where it lies (the source file, or the binary object when
// only that is known) and the function.
struct Quadro {
    std::string arquivo;
    int linha = 0;
    std::string funcao;
    std::string fonte;  // source line, when known
};
using Pilha = std::vector<Quadro>;

// "  File "<arquivo>", line <n>, in <funcao>\n" (+ "    <fonte>\n").
std::string formatar_quadro(const Quadro& q);
std::string formatar_pilha(const Pilha& tb);

// Compact trace for the usage event: the last `n` own frames of the 25
// innermost, then the innermost frame when it is a library frame; joined
// with " | ", at most 600 characters.
std::string _tb_util(const Pilha& tb, int n = 3);
bool _quadro_de_biblioteca(const Quadro& q);

// The class name of an exception without its namespace ("runtime_error").
std::string nome_tipo(const std::exception& e);

// The stack of the calling thread, outermost first, skipping `pular` frames.
Pilha capturar_pilha(int pular = 0);

// The stack of the last exception thrown on the calling thread, taken when
// it was thrown (outermost first).
Pilha pilha_do_ultimo_lancamento();

// Records an exception of the main thread or of an interface callback.
void _registrar_crash(const std::string& tipo, const std::string& valor, const Pilha& tb);
// Records an exception of another thread ("?" when its name is unknown).
void _registrar_crash_thread(const std::string& nome_thread, const std::string& tipo, const std::string& valor,
                             const Pilha& tb);

// Records the exception in flight (call from a catch block).
void registrar_excecao_atual(const std::string& nome_thread = {});

// Installs the terminate handler that records an exception that escapes any
// thread before the process ends, and the handlers of the fatal signals
// (a fault, an abort) that put the log's queued lines on disk first.
void instalar();

// Starts a detached daemon thread named `nome` (at most 15 characters are
// shown by the system). An exception that escapes `corpo` is recorded with
// the thread's name; the thread ends and the process goes on.
void iniciar_thread(const std::string& nome, std::function<void()> corpo);

// Name of the calling thread as given to iniciar_thread ("MainThread" for
// the interface thread, "?" otherwise).
std::string nome_thread_atual();

// Tests: false when a thread of iniciar_thread still runs after `limite`.
bool _aguardar_threads_para_testes(std::chrono::milliseconds limite);

// Tests: replace the usage-event hand-off (registrar + tentar_envio).
using FuncaoEvento = std::function<void(const std::string& tipo, const std::string& mensagem,
                                        const std::string& traceback, const std::string* thread)>;
void _definir_envio_evento(FuncaoEvento f);

}  // namespace veltramond::analytics::crash
