#pragma once
// A string of n bytes that the caller writes in place, without being filled
// with zeros first: for a 10 MB container that fill is one more pass over
// the whole output, a quarter of the container's time.

#include <cstddef>
#include <string>
#include <type_traits>

namespace veltramond::cripto::interno {

// `escrever` writes at most n bytes at `destino` and returns how many it
// wrote; the string keeps that many. An exception from it reaches the caller
// (the string is then gone).
using Escritor = std::size_t (*)(char* destino, std::size_t n, void* contexto);
std::string texto_escrito(std::size_t n, Escritor escrever, void* contexto);

template <typename F>
std::string texto_escrito(std::size_t n, F&& escrever)
{
    using Tipo = std::remove_reference_t<F>;
    return texto_escrito(
        n, [](char* destino, std::size_t m, void* c) -> std::size_t { return (*static_cast<Tipo*>(c))(destino, m); },
        static_cast<void*>(&escrever));
}

}  // namespace veltramond::cripto::interno
