// A stand-in for the picture helper that fails the way a real one could, as
// VT_FIGURAS_FALSO says: "sai" ends at once; "mudo" reads a request and
// never answers; "lixo" answers with a byte that is no answer; "tamanho_errado"
// answers a picture of another size; "morre_no_meio" ends halfway through the
// pixels; "um_e_morre" answers the first picture (every byte 7) and ends at
// the second request; "descritores" answers a size request with a width of
// one more than the number of descriptors it inherited besides 0, 1 and 2;
// "altura_errada" answers a picture one row taller than asked;
// "largura_absurda", "altura_absurda" and "lado_zero" answer a size request
// with a side past any picture's or of none; "bate_e_cala" says once that
// it took the request, then nothing more; "lento" keeps saying it is on the
// request and never answers; "lento_uma_vez" does so only while the file
// VT_FIGURAS_FALSO_MARCA does not exist (it creates it), and otherwise
// answers as "um_e_morre" answers its first picture.
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sessao/figuras_protocolo.h"

namespace pf = veltramond::sessao::protocolo_figuras;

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

// Beats every 50 ms until the program closes its end (or kills this process).
int bater_sem_fim()
{
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int n = ::poll(&p, 1, 50);
        if (n < 0) return 1;
        if (n == 0) {
            escrever(std::string(1, pf::VIVO));
            continue;
        }
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0) return 0;
    }
}

bool primeira_vez()
{
    const char* marca = std::getenv("VT_FIGURAS_FALSO_MARCA");
    if (marca == nullptr || ::access(marca, F_OK) == 0) return false;
    std::ofstream(marca) << "1";
    return true;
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
        if (modo == "bate_e_cala") {
            escrever(std::string(1, pf::VIVO));
            while (ler(cab, 1)) {
            }
            return 0;
        }
        if (modo == "lento" || (modo == "lento_uma_vez" && primeira_vez())) return bater_sem_fim();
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
        if (w == 0) {  // a size request
            const std::uint32_t absurdo = pf::MAX_LADO + 1;
            pf::por_u32(r, modo == "largura_absurda" ? absurdo : modo == "lado_zero" ? 0 : 10);
            pf::por_u32(r, modo == "altura_absurda" ? absurdo : 10);
            escrever(r);
            continue;
        }
        const std::uint32_t rw = modo == "tamanho_errado" ? w + 1 : w, rh = modo == "altura_errada" ? h + 1 : h;
        pf::por_u32(r, rw);
        pf::por_u32(r, rh);
        const std::string pixels(static_cast<std::size_t>(rw) * rh * 3, '\x07');
        if (modo == "morre_no_meio") {
            escrever(r + pixels.substr(0, pixels.size() / 2));
            return 3;
        }
        escrever(r + pixels);
    }
}
