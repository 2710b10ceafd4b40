#include "suporte/pasta_temporaria.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vt_teste {
namespace {
fs::path g_home;
std::atomic<int> g_contador{0};
}  // namespace

const fs::path& home_temporaria() { return g_home; }

fs::path nova_pasta(const std::string& prefixo)
{
    fs::path p = g_home / "trabalho" / (prefixo + "-" + std::to_string(g_contador.fetch_add(1)));
    fs::create_directories(p);
    return p;
}

fs::path pasta_bin() { return fs::path(VT_BIN_DIR); }

fs::path pasta_fontes() { return pasta_bin() / VT_PASTA_FONTES; }

std::string ler_arquivo(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path pasta_fixtures() { return fs::path(VT_FIXTURES_DIR); }

void preparar_ambiente_de_teste()
{
    std::random_device rd;
    // A program a test starts (and may end with a signal, before it can tidy
    // up) makes its home inside the test's, which goes when the test ends.
    const char* do_pai = std::getenv("VT_TESTE_RAIZ");
    const fs::path base = do_pai && *do_pai ? fs::path(do_pai) / "filhos" : fs::temp_directory_path();
    // Screenshot runs name a fixed folder, so that a path shown on a screen
    // is the same from one run to the next.
    const char* fixa = std::getenv("VT_CAPTURAS_RAIZ");
    const fs::path raiz = fixa && *fixa && !(do_pai && *do_pai)
                              ? fs::path(fixa)
                              : base / ("veltramond-teste-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    if (fixa && *fixa && raiz == fs::path(fixa)) {
        std::error_code ec;
        fs::remove_all(raiz, ec);
    }
    fs::create_directories(raiz / "home");
    fs::create_directories(raiz / "localappdata");
    fs::create_directories(raiz / "appdata");
    fs::create_directories(raiz / "programdata");
    // Qt insists on a private runtime folder.
    fs::permissions(raiz, fs::perms::owner_all, fs::perm_options::replace);
    g_home = raiz;
    ::setenv("VT_TESTE_RAIZ", raiz.c_str(), 1);
    ::setenv("HOME", (raiz / "home").c_str(), 1);
    ::setenv("USERPROFILE", (raiz / "home").c_str(), 1);
    ::setenv("LOCALAPPDATA", (raiz / "localappdata").c_str(), 1);
    ::setenv("APPDATA", (raiz / "appdata").c_str(), 1);
    ::setenv("PROGRAMDATA", (raiz / "programdata").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (raiz / "home" / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (raiz / "home" / ".local" / "share").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", raiz.c_str(), 1);
    // Resources (language files, sounds, examples) come from the build's bin/.
    ::setenv("APPDIR", VT_BIN_DIR, 1);
    ::unsetenv("APPIMAGE");
}

void apagar_home_temporaria()
{
    if (g_home.empty()) return;
    std::error_code ec;
    fs::remove_all(g_home, ec);
}

}  // namespace vt_teste
