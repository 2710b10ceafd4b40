// veltramond-figuras: the session's pictures decoded in a process of their
// own. libvips with its libraries, type tables, per-thread pools and the
// worker threads it never ends would otherwise stay in the program for the
// rest of its life after the first session (~15 MB resident). The program
// writes requests on this process's standard input and reads the answers on
// its standard output (sessao/figuras_protocolo.h); the process ends when its
// input closes. The decoding is the program's own (sessao/figura.h), through
// the same on-demand loader, so the pixels are the same bytes.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "sessao/figura.h"
#include "sessao/figuras_protocolo.h"

namespace {

namespace pf = veltramond::sessao::protocolo_figuras;
namespace ex = veltramond::sessao;

// Exactly n bytes, or false at the end of the input or on an error.
bool ler(int fd, void* destino, std::size_t n)
{
    auto* p = static_cast<char*>(destino);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool escrever(int fd, const void* origem, std::size_t n)
{
    const auto* p = static_cast<const char*>(origem);
    while (n > 0) {
        const ssize_t r = ::write(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool responder(const std::string& cabecalho, const unsigned char* pixels = nullptr, std::size_t n = 0)
{
    return escrever(STDOUT_FILENO, cabecalho.data(), cabecalho.size()) &&
           (n == 0 || escrever(STDOUT_FILENO, pixels, n));
}

// While a request is being worked on, a byte every BATIDA_MS says that this
// process still runs: the program then waits for a slow picture instead of
// taking it for a helper that hangs. The beats stop before the answer, under
// the same lock, so no beat lands inside one.
class Batidas {
public:
    Batidas() : _t([this] { _laco(); }) {}
    ~Batidas()
    {
        {
            std::lock_guard<std::mutex> l(_m);
            _fim = true;
        }
        _cv.notify_all();
        _t.join();
    }
    void comecar()
    {
        std::lock_guard<std::mutex> l(_m);
        _trabalhando = true;
        _bater();
        _cv.notify_all();
    }
    void parar()
    {
        std::lock_guard<std::mutex> l(_m);
        _trabalhando = false;
    }

private:
    void _bater()
    {
        const char b = pf::VIVO;
        (void)escrever(STDOUT_FILENO, &b, 1);
    }
    void _laco()
    {
        std::unique_lock<std::mutex> l(_m);
        while (!_fim) {
            if (!_trabalhando) {
                _cv.wait(l, [this] { return _fim || _trabalhando; });
                continue;
            }
            if (!_cv.wait_for(l, std::chrono::milliseconds(pf::BATIDA_MS), [this] { return _fim || !_trabalhando; }))
                _bater();
        }
    }

    std::mutex _m;
    std::condition_variable _cv;
    bool _trabalhando = false, _fim = false;
    std::thread _t;
};

}  // namespace

int main()
{
    // A program that went away is seen as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    Batidas batidas;
    for (;;) {
        unsigned char cab[pf::CABECALHO_PEDIDO];
        if (!ler(STDIN_FILENO, cab, sizeof cab)) return 0;
        const char tipo = static_cast<char>(cab[0]);
        const std::uint32_t w = pf::tirar_u32(cab + 1), h = pf::tirar_u32(cab + 5), n = pf::tirar_u32(cab + 9);
        if ((tipo != pf::FIGURA && tipo != pf::TAMANHO) || n > pf::MAX_CAMINHO || w > pf::MAX_LADO || h > pf::MAX_LADO)
            return 2;
        std::string caminho(n, '\0');
        if (!ler(STDIN_FILENO, caminho.data(), n)) return 0;

        std::string r;
        bool ok = true;
        batidas.comecar();
        if (tipo == pf::TAMANHO) {
            const auto t = ex::tamanho_imagem(caminho);
            batidas.parar();
            if (!t) {
                ok = responder(std::string(1, pf::NAO));
            } else {
                r = std::string(1, pf::SIM);
                pf::por_u32(r, static_cast<std::uint32_t>(t->first));
                pf::por_u32(r, static_cast<std::uint32_t>(t->second));
                ok = responder(r);
            }
        } else {
            ex::Recusa recusa;
            const auto img = ex::carregar_redimensionada(caminho, static_cast<int>(w), static_cast<int>(h), &recusa);
            batidas.parar();
            if (!img && recusa.grande_demais) {
                r = std::string(1, pf::GRANDE);
                pf::por_u32(r, static_cast<std::uint32_t>(recusa.largura));
                pf::por_u32(r, static_cast<std::uint32_t>(recusa.altura));
                ok = responder(r);
            } else if (!img) {
                ok = responder(std::string(1, pf::NAO));
            } else {
                r = std::string(1, pf::SIM);
                pf::por_u32(r, static_cast<std::uint32_t>(img->largura));
                pf::por_u32(r, static_cast<std::uint32_t>(img->altura));
                ok = responder(r, img->pixels.data(), img->pixels.size());
            }
        }
        if (!ok) return 1;
    }
}
