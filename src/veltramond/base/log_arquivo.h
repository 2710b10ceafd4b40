#pragma once
// The one log writer of the program: veltramond.log in PASTA_LOG, last 500 lines.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace veltramond::base {

// Appends one entry "<time> [<nivel>] <msg>". Any thread; never throws.
void _log_arquivo(std::string_view nivel, std::string_view msg) noexcept;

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
