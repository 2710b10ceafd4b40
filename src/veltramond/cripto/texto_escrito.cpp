// Built as C++23 for std::string::resize_and_overwrite, the one way to size
// a string without writing its bytes; only this file is, and it shares
// nothing but std::string (the same type in every mode of the library) with
// the rest. A library without it gets the zero fill.
#include "cripto/texto_escrito.h"

#include <exception>

namespace veltramond::cripto::interno {

std::string texto_escrito(std::size_t n, Escritor escrever, void* contexto)
{
    std::string s;
#if defined(__cpp_lib_string_resize_and_overwrite)
    // The operation may not throw: an exception is carried past it.
    std::exception_ptr erro;
    s.resize_and_overwrite(n, [&](char* p, std::size_t m) noexcept -> std::size_t {
        try {
            return escrever(p, m, contexto);
        } catch (...) {
            erro = std::current_exception();
            return 0;
        }
    });
    if (erro) std::rethrow_exception(erro);
#else
    s.resize(n);
    s.resize(escrever(s.data(), n, contexto));
#endif
    return s;
}

}  // namespace veltramond::cripto::interno
