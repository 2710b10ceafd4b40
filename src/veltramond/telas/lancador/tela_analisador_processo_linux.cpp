// Starting the analysis program on Linux: posix_spawn leaves the child
// unowned by any object, so it outlives the main program, and waitpid lets a
// worker thread wait for it.
#include "telas/lancador/tela_analisador.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>

namespace veltramond::telas::lancador::tela_analisador {

Filho iniciar_processo(const std::filesystem::path& caminho, const std::vector<std::string>& ambiente)
{
    const std::string programa = caminho.string();
    std::vector<char*> argv{const_cast<char*>(programa.c_str()), nullptr};
    std::vector<char*> envp;
    envp.reserve(ambiente.size() + 1);
    for (const std::string& e : ambiente) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int erro = ::posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (erro != 0) throw std::system_error(erro, std::generic_category(), "analisador: " + programa);
    return Filho{static_cast<long long>(pid)};
}

void esperar_processo(const Filho& filho)
{
    int estado = 0;
    while (::waitpid(static_cast<pid_t>(filho.id), &estado, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace veltramond::telas::lancador::tela_analisador
