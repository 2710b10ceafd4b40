#pragma once
// A shared library opened on first use instead of at start-up: the few
// functions the program calls are defined by a forwarding file that opens
// the library here and looks each function up once.
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace veltramond::base::adiado {

// The library's handle, or nullptr (said once on stderr) when it cannot be opened.
inline void* abrir(const char* arquivo, const char* rotulo)
{
    void* r = ::dlopen(arquivo, RTLD_NOW | RTLD_LOCAL);
    if (r == nullptr) {
        const char* e = ::dlerror();
        std::fprintf(stderr, "%s indisponivel: %s\n", rotulo, e ? e : arquivo);
    }
    return r;
}

// A function the library must have: a missing one is a build of the wrong
// library, and nothing sound can follow.
template <typename F>
F funcao(void* h, const char* nome, const char* rotulo)
{
    void* p = h ? ::dlsym(h, nome) : nullptr;
    if (p == nullptr) {
        std::fprintf(stderr, "%s sem a funcao %s\n", rotulo, nome);
        std::abort();
    }
    return reinterpret_cast<F>(p);
}

}  // namespace veltramond::base::adiado
