// Rebuilds the example archives shipped in resources/exemplos:
//   gerar_exemplos <figuras.zip> <output folder>
// writes <output>/aula/*.vltmd and <output>/pesquisa/*.vltmd. The records go
// through the editor's own code and a throwaway experiment store.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "exemplos.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s <figuras.zip> <pasta de saida>\n", argv[0]);
        return 2;
    }
    const fs::path figuras_zip = fs::absolute(argv[1]);
    const fs::path saida = fs::absolute(argv[2]);

    // Every folder of the program is derived from these: point them at a
    // fresh folder before anything reads them, so no real data is touched.
    const fs::path raiz = fs::temp_directory_path() / ("veltramond-exemplos-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(std::random_device{}()));
    fs::create_directories(raiz / "home");
    for (const char* var : {"HOME", "USERPROFILE", "LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        ::setenv(var, (raiz / "home").c_str(), 1);
    ::unsetenv("APPIMAGE");

    int rc = 0;
    try {
        const auto exemplos = veltramond::exemplos::gravar_exemplos(veltramond::exemplos::ler_figuras(figuras_zip));
        for (const auto& e : exemplos) {
            const fs::path destino = saida / e.ambiente / (e.registro["nome"].get<std::string>() + ".vltmd");
            veltramond::exemplos::escrever_vltmd(e.registro, destino);
            std::printf("%s\n", destino.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gerar_exemplos: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(raiz, ec);
    return rc;
}
