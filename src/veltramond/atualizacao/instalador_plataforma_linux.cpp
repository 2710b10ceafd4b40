// The installer start's platform layer on Linux. A Windows installer can be
// neither verified nor run here, so its start always refuses at the
// signature check; the image swap's shell is started with posix_spawn.
#include <spawn.h>
#include <unistd.h>

#include <system_error>
#include <stdexcept>
#include <vector>

#include "atualizacao/instalador.h"

extern char** environ;

namespace veltramond::atualizacao::instalador {

Plataforma plataforma_do_sistema()
{
    Plataforma p;
    p.verificar_assinatura = [](const std::string&) -> std::optional<std::string> {
        return std::string("assinatura Authenticode nao verificavel neste sistema");
    };
    p.criar_processo = [](const std::string&, const std::string&) -> std::optional<ErroInicio> {
        return ErroInicio{0, {}, "instaladores do Windows nao sao executados neste sistema"};
    };
    p.shell_execute = [](const std::string&, const std::string&, const std::string&) -> long {
        throw std::runtime_error("ShellExecuteW nao existe neste sistema");
    };
    p.iniciar_bash = [](const std::string& script, const std::vector<std::string>& argumentos) -> long long {
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        // The child keeps standard input, output and error and nothing else.
        posix_spawn_file_actions_addclosefrom_np(&acoes, 3);
        // Paths travel as arguments, never inside the script's text.
        std::vector<std::string> textos = {"bash", script};
        textos.insert(textos.end(), argumentos.begin(), argumentos.end());
        std::vector<char*> argv;
        for (auto& t : textos) argv.push_back(t.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "bash", &acoes, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acoes);
        if (rc != 0) throw std::system_error(rc, std::generic_category());
        return pid;
    };
    return p;
}

}  // namespace veltramond::atualizacao::instalador
