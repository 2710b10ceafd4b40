#pragma once
// What the user is told of a failure: a translated sentence chosen by the
// kind of the failure (no space left, permission denied, …), never the words
// of the system or of a library. Those words go to the module's log, where
// support still finds them. Needs no widget toolkit.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "base/log_arquivo.h"

namespace veltramond::base {

// A failure whose what() is already a translated sentence, fit to be shown as
// it is. The program's own errors that carry one derive from it.
class ErroTraduzido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The sentence the user sees; what() unless a subclass builds it otherwise.
    virtual std::string texto() const { return what(); }
};

// The translation key for a failure of the system, by the condition its code
// stands for; "comum.erro_inesperado" for any other code.
std::string_view chave_do_erro(const std::error_code& ec);

// The translated sentence for `e`: an ErroTraduzido's own text; a system or
// file-system failure (also one nested inside `e`) by its code; running out
// of memory; anything else the unexpected-error sentence. Unless `e` is an
// ErroTraduzido, its type and raw text are written to `log` after `contexto`
// (what was being done). Never throws.
std::string texto_do_erro(const std::exception& e, LogDeModulo& log, std::string_view contexto = {}) noexcept;
// The same for a code (`errno` as std::error_code(errno, std::generic_category())).
std::string texto_do_erro(const std::error_code& ec, LogDeModulo& log, std::string_view contexto = {}) noexcept;
// The same for the exception being handled (inside any catch, catch (...) too).
std::string texto_do_erro_atual(LogDeModulo& log, std::string_view contexto = {}) noexcept;

}  // namespace veltramond::base
