// A stand-in for the picture helper that fails the way a real one could, as
// VT_FIGURAS_FALSO says: "sai" ends at once; "mudo" reads a request and
// never answers; "lixo" answers with a byte that is no answer; "tamanho_errado"
// answers a picture of another size; "morre_no_meio" ends halfway through the
// pixels; "um_e_morre" answers the first picture (every byte 7) and ends at
// the second request; "descritores" answers a size request with a width of
// one more than the number of descriptors it inherited besides 0, 1 and 2.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sessao/figuras_protocolo.h"

namespace pf = veltramond::telas::execucao::protocolo_figuras;

namespace {

bool ler(void* d, std::size_t n)
{
    auto* p = static_cast<char*>(d);
    while (n > 0) {
        const ssize_t r = ::read(STDIN_FILENO, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

void escrever(const std::string& s)
{
    std::size_t feito = 0;
    while (feito < s.size()) {
        const ssize_t r = ::write(STDOUT_FILENO, s.data() + feito, s.size() - feito);
        if (r <= 0) std::_Exit(1);
        feito += static_cast<std::size_t>(r);
    }
}

int descritores_herdados()
{
    DIR* d = ::opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    int n = 0;
    while (dirent* e = ::readdir(d)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] != '.' && fd > 2 && fd != ::dirfd(d)) ++n;
    }
    ::closedir(d);
    return n;
}

}  // namespace

int main()
{
    const char* m = std::getenv("VT_FIGURAS_FALSO");
    const std::string modo = m ? m : "";
    if (modo == "sai") return 0;
    for (int i = 0;; ++i) {
        unsigned char cab[pf::CABECALHO_PEDIDO];
        if (!ler(cab, sizeof cab)) return 0;
        const std::uint32_t w = pf::tirar_u32(cab + 1), h = pf::tirar_u32(cab + 5), n = pf::tirar_u32(cab + 9);
        std::string caminho(n, '\0');
        if (!ler(caminho.data(), n)) return 0;
        if (modo == "mudo") {
            // Holds on to its input until the program gives up on it.
            while (ler(cab, 1)) {
            }
            return 0;
        }
        if (modo == "lixo") {
            escrever("X\x01\x02");
            continue;
        }
        std::string r(1, pf::SIM);
        if (modo == "descritores") {
            pf::por_u32(r, static_cast<std::uint32_t>(descritores_herdados() + 1));
            pf::por_u32(r, 1);
            escrever(r);
            continue;
        }
        if (modo == "um_e_morre" && i > 0) return 3;
        pf::por_u32(r, modo == "tamanho_errado" ? w + 1 : w);
        pf::por_u32(r, h);
        const std::string pixels(static_cast<std::size_t>(w) * h * 3, '\x07');
        if (modo == "morre_no_meio") {
            escrever(r + pixels.substr(0, pixels.size() / 2));
            return 3;
        }
        escrever(r + pixels);
    }
}
