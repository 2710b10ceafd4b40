#pragma once
// The one log writer of the program: veltramond.log in PASTA_LOG, its last
// 500 lines at least. A caller only queues its line; the log's own thread
// appends the queued lines in their order and trims the file now and then,
// so that no thread that draws or times a session waits on the disk.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace veltramond::base {

// The file keeps its newest LOG_LINHAS_MANTIDAS lines; it is cut back to
// them once an append would take it past LOG_LINHAS_MAXIMAS (a rewrite every
// hundred lines or so, not one per line). A trim leaves what writing the
// lines one at a time onto a 500-line file would have left: the last 499
// lines before the newest entry, then that entry whole (a crash entry may
// hold many lines).
inline constexpr std::size_t LOG_LINHAS_MANTIDAS = 500;
inline constexpr std::size_t LOG_LINHAS_MAXIMAS = 600;

// Queues one entry "<time> [<nivel>] <msg>" (the time is taken now) and
// returns: the disk is the log thread's. Any thread; never throws. Where no
// thread can be started the entry is written on the caller's thread.
void _log_arquivo(std::string_view nivel, std::string_view msg) noexcept;

// Writes every entry queued before the call, on the calling thread, and
// syncs the file; waits at most `limite` for a write already under way.
// False when that wait ran out or the file could not be written. For the
// program's ending paths and for tests, never for a thread that draws or
// times a session. Never throws.
bool log_esvaziar(std::chrono::milliseconds limite = std::chrono::seconds(5)) noexcept;

// The same from the handler of a fatal signal: only calls that are safe
// there, a bounded wait for a write under way, no trimming. The log stays
// taken afterwards, so that nothing writes after the process is told to end.
void log_esvaziar_no_sinal() noexcept;

// Tests and benchmarks: how an append is made durable (nullptr: fsync).
// It runs on the log's thread with the file's descriptor; a slow one stands
// for a slow disk.
using SincronizarLog = std::function<int(int fd)>;
void _sincronizar_log_com(SincronizarLog f);

// The log of one module: its lines go to the log file under the module's tag
// or, while a test has taken them, to that test alone. Any thread; never
// throws. Keep each in an object that is never destroyed: a detached thread
// may still log after static destruction began.
class LogDeModulo {
public:
    using Destino = std::function<void(const std::string&)>;

    explicit LogDeModulo(std::string etiqueta) : etiqueta_(std::move(etiqueta)) {}

    void escrever(const std::string& msg) noexcept;
    // Tests only: the lines go to `destino` (nullptr gives them back to the file).
    void desviar(Destino destino);

private:
    const std::string etiqueta_;
    std::mutex mutex_;
    Destino desvio_;
};

// The one log of the module tagged `etiqueta`, made on first use and never
// destroyed. Any thread.
LogDeModulo& log_de_modulo(std::string_view etiqueta);

}  // namespace veltramond::base
