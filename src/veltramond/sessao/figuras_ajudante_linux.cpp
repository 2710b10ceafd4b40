// The picture helper on Linux: started with posix_spawn (no shell, no PATH
// lookup), its standard input and output one end of a socket pair, every
// other descriptor closed in the child. A socket rather than two pipes: a
// send with MSG_NOSIGNAL to a helper that died is an error here instead of a
// SIGPIPE that would end the program.
#include "sessao/figuras_ajudante.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <vector>

#include "base/log_arquivo.h"
#include "sessao/figuras_protocolo.h"

extern char** environ;

namespace veltramond::sessao {

namespace {

namespace pf = protocolo_figuras;
using Relogio = std::chrono::steady_clock;

std::mutex g_config;
std::optional<std::filesystem::path> g_programa;  // unset: beside the executable
std::chrono::milliseconds g_limite{10'000};
std::chrono::milliseconds g_limite_silencio{1'000};
std::atomic<bool> g_ausencia_dita{false};

std::filesystem::path programa_padrao()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path() / "veltramond-figuras";
}

std::chrono::milliseconds limite()
{
    std::lock_guard<std::mutex> trava(g_config);
    return g_limite;
}

std::chrono::milliseconds limite_silencio()
{
    std::lock_guard<std::mutex> trava(g_config);
    return g_limite_silencio;
}

void avisar(const std::string& msg) { base::_log_arquivo("AVISO", "[FIGURAS] " + msg); }

void avisar_grande(const std::string& caminho, std::uint32_t w, std::uint32_t h)
{
    avisar("figura grande demais (" + std::to_string(w) + "x" + std::to_string(h) + "), nao lida: " + caminho);
}

// Rounded up: 0 only once the limit is reached, so that a wait that ends on
// it leaves the time past it (a picture asked for after it is given up
// unasked, not sent to a new helper with a fraction of a millisecond left).
int restante_ms(Relogio::time_point prazo)
{
    const auto r = std::chrono::ceil<std::chrono::milliseconds>(prazo - Relogio::now()).count();
    return r <= 0 ? 0 : static_cast<int>(std::min<long long>(r, 60'000));
}

}  // namespace

namespace ajudante_figuras {

void definir_programa(std::filesystem::path p)
{
    std::lock_guard<std::mutex> trava(g_config);
    g_programa = std::move(p);
}

std::filesystem::path programa()
{
    {
        std::lock_guard<std::mutex> trava(g_config);
        if (g_programa) return *g_programa;
    }
    return programa_padrao();
}

void definir_limite(std::chrono::milliseconds l)
{
    std::lock_guard<std::mutex> trava(g_config);
    g_limite = l;
}

Relogio::time_point prazo_do_conjunto() { return Relogio::now() + limite(); }

void definir_limite_silencio(std::chrono::milliseconds l)
{
    std::lock_guard<std::mutex> trava(g_config);
    g_limite_silencio = l;
}

}  // namespace ajudante_figuras

AjudanteFiguras::~AjudanteFiguras() { _encerrar(false); }

bool AjudanteFiguras::_iniciar()
{
    if (_fd >= 0) return true;
    if (_falhou) return false;
    _falhou = true;  // until it started
    const std::string prog = ajudante_figuras::programa().string();
    if (prog.empty()) return false;
    if (::access(prog.c_str(), X_OK) != 0) {
        if (!g_ausencia_dita.exchange(true)) avisar("programa ausente, figuras lidas no processo: " + prog);
        return false;
    }
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;

    posix_spawn_file_actions_t acoes;
    posix_spawnattr_t atrib;
    posix_spawn_file_actions_init(&acoes);
    posix_spawnattr_init(&atrib);
    // Its standard input and output are the socket; standard error stays the
    // program's (libvips' own messages); nothing else is inherited.
    posix_spawn_file_actions_adddup2(&acoes, sv[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&acoes, sv[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&acoes, STDERR_FILENO + 1);
    // Whatever this thread blocks or ignores is not the helper's business.
    sigset_t vazio, padrao;
    sigemptyset(&vazio);
    sigemptyset(&padrao);
    sigaddset(&padrao, SIGPIPE);
    sigaddset(&padrao, SIGTERM);
    sigaddset(&padrao, SIGINT);
    posix_spawnattr_setsigmask(&atrib, &vazio);
    posix_spawnattr_setsigdefault(&atrib, &padrao);
    posix_spawnattr_setflags(&atrib, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string arg0 = prog;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, prog.c_str(), &acoes, &atrib, argv, environ);
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atrib);
    ::close(sv[1]);
    if (rc != 0) {
        ::close(sv[0]);
        avisar("programa nao iniciou (" + std::to_string(rc) + "): " + prog);
        return false;
    }
    ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    _fd = sv[0];
    _pid = pid;
    _falhou = false;
    return true;
}

void AjudanteFiguras::_encerrar(bool matar)
{
    if (_pid <= 0) {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
        return;
    }
    const auto pid = static_cast<pid_t>(_pid);
    if (!matar && _fd >= 0) {
        // The end of its input ends it; its end of the socket closes as it exits.
        ::shutdown(_fd, SHUT_WR);
        const auto prazo = Relogio::now() + std::chrono::milliseconds(2000);
        char lixo[256];
        for (;;) {
            pollfd p{_fd, POLLIN, 0};
            const int n = ::poll(&p, 1, restante_ms(prazo));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            const ssize_t r = ::recv(_fd, lixo, sizeof lixo, 0);
            if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) break;
        }
        // Gone, or about to be: a moment for the exit to complete.
        int estado = 0;
        bool fim = false;
        for (int i = 0; i < 200 && !fim; ++i) {
            const pid_t w = ::waitpid(pid, &estado, WNOHANG);
            fim = w == pid || (w < 0 && errno != EINTR);
            if (!fim) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        matar = !fim;
        if (fim) _pid = 0;
    }
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    if (matar && _pid > 0) {
        ::kill(pid, SIGKILL);
        int estado = 0;
        while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
    }
    _pid = 0;
}

AjudanteFiguras::Recebido AjudanteFiguras::_receber(void* destino, std::size_t n, Relogio::time_point prazo)
{
    auto* p = static_cast<char*>(destino);
    auto silencio = Relogio::now() + limite_silencio();
    while (n > 0) {
        const ssize_t r = ::recv(_fd, p, n, 0);
        if (r > 0) {
            p += r;
            n -= static_cast<std::size_t>(r);
            silencio = Relogio::now() + limite_silencio();
            continue;
        }
        if (r == 0) return Recebido::fim;  // it ended
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Recebido::fim;
        pollfd pf{_fd, POLLIN, 0};
        const int ms = restante_ms(std::min(prazo, silencio));
        if (ms == 0) return prazo <= silencio ? Recebido::tempo : Recebido::calado;
        const int k = ::poll(&pf, 1, ms);
        if (k < 0 && errno != EINTR) return Recebido::fim;
    }
    return Recebido::ok;
}

AjudanteFiguras::Recebido AjudanteFiguras::_pedir(const std::string& pedido, char& estado, Relogio::time_point prazo)
{
    if (!_iniciar()) return Recebido::fim;
    // Its start counts as silence: a helper that does not take the request
    // within the limit is one that hangs.
    const auto silencio = Relogio::now() + limite_silencio();
    std::size_t feito = 0;
    while (feito < pedido.size()) {
        const ssize_t r = ::send(_fd, pedido.data() + feito, pedido.size() - feito, MSG_NOSIGNAL);
        if (r > 0) {
            feito += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pf{_fd, POLLOUT, 0};
            const int ms = restante_ms(std::min(prazo, silencio));
            if (ms == 0) return Recebido::calado;
            if (::poll(&pf, 1, ms) >= 0 || errno == EINTR) continue;
        }
        return Recebido::fim;
    }
    // The beats that say it is still on it, then the answer's first byte.
    // Only a helper that took the request can be on it at the time limit;
    // one that never said a word is silent, whichever limit came first.
    for (bool vivo = false;; vivo = true) {
        unsigned char b = 0;
        const Recebido r = _receber(&b, 1, prazo);
        if (r == Recebido::tempo && !vivo) return Recebido::calado;
        if (r != Recebido::ok) return r;
        if (b == pf::VIVO) continue;
        estado = static_cast<char>(b);
        return estado == pf::SIM || estado == pf::NAO || estado == pf::GRANDE ? Recebido::ok : Recebido::fim;
    }
}

// A helper that answered wrongly or not at all is ended and not asked again;
// the caller then does the work in the program.
void AjudanteFiguras::_desistir(const std::string& depois, bool calado)
{
    if (_pid > 0) avisar(std::string(calado ? "o ajudante parou de responder; " : "o ajudante falhou; ") + depois);
    _falhou = true;
    _calou = calado;
    _encerrar(true);
}

// A helper that is alive but still on one picture at the time limit: that
// picture would take as long in the program, so it is given up (the cell
// stays empty). The helper is ended, since it is busy with it; the next
// request starts another one.
void AjudanteFiguras::_largar_por_tempo(const std::string& caminho)
{
    avisar("figura abandonada apos " + std::to_string(limite().count()) + " ms no ajudante, nao lida: " + caminho);
    ++_abandonadas;
    _encerrar(true);
}

std::optional<ImagemRGB> AjudanteFiguras::carregar(const std::string& caminho, int w, int h)
{
    return carregar(caminho, w, h, Relogio::now() + limite());
}

std::optional<ImagemRGB> AjudanteFiguras::carregar(const std::string& caminho, int w, int h, Relogio::time_point prazo)
{
    if (w <= 0 || h <= 0) return std::nullopt;
    if (!_falhou && caminho.size() <= pf::MAX_CAMINHO) {
        if (Relogio::now() >= prazo) {
            // The set's time went on a picture before it: given up with that one.
            avisar("figura abandonada sem ser pedida, o limite de " + std::to_string(limite().count()) +
                   " ms do conjunto acabou: " + caminho);
            ++_abandonadas;
            return std::nullopt;
        }
        char estado = 0;
        Recebido r =
            _pedir(pf::pedido(pf::FIGURA, caminho, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)),
                   estado, prazo);
        unsigned char cab[pf::CABECALHO_RESPOSTA] = {};
        if (r == Recebido::ok && estado == pf::NAO) return std::nullopt;
        // Past its first byte the answer is only waited for; a stall in it is a helper that hangs.
        const auto resto = [&](void* d, std::size_t n) {
            const Recebido x = _receber(d, n, prazo);
            return x == Recebido::tempo ? Recebido::calado : x;
        };
        if (r == Recebido::ok && estado == pf::GRANDE) {
            r = resto(cab, sizeof cab);
            if (r == Recebido::ok) {
                avisar_grande(caminho, pf::tirar_u32(cab), pf::tirar_u32(cab + 4));
                return std::nullopt;
            }
        } else if (r == Recebido::ok) {
            r = resto(cab, sizeof cab);
            // Only the size asked for is an answer.
            if (r == Recebido::ok && (pf::tirar_u32(cab) != static_cast<std::uint32_t>(w) ||
                                      pf::tirar_u32(cab + 4) != static_cast<std::uint32_t>(h)))
                r = Recebido::fim;
            if (r == Recebido::ok) {
                ImagemRGB img;
                img.largura = w;
                img.altura = h;
                img.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
                r = resto(img.pixels.data(), img.pixels.size());
                if (r == Recebido::ok) return img;
            }
        }
        if (r == Recebido::tempo) {
            _largar_por_tempo(caminho);
            return std::nullopt;
        }
        _desistir("figura lida no processo: " + caminho, r == Recebido::calado);
    }
    ++_em_processo;
    Recusa recusa;
    auto img = carregar_redimensionada(caminho, w, h, &recusa);
    if (!img && recusa.grande_demais)
        avisar_grande(caminho, static_cast<std::uint32_t>(recusa.largura), static_cast<std::uint32_t>(recusa.altura));
    return img;
}

std::optional<std::pair<int, int>> AjudanteFiguras::tamanho(const std::string& caminho)
{
    if (!_falhou && caminho.size() <= pf::MAX_CAMINHO) {
        const auto prazo = Relogio::now() + limite();
        char estado = 0;
        Recebido r = _pedir(pf::pedido(pf::TAMANHO, caminho, 0, 0), estado, prazo);
        if (r == Recebido::ok && estado == pf::NAO) return std::nullopt;
        if (r == Recebido::ok && estado == pf::SIM) {
            unsigned char cab[pf::CABECALHO_RESPOSTA] = {};
            r = _receber(cab, sizeof cab, prazo);
            if (r == Recebido::tempo) r = Recebido::calado;
            const std::uint32_t w = pf::tirar_u32(cab), h = pf::tirar_u32(cab + 4);
            if (r == Recebido::ok && w > 0 && h > 0 && w <= pf::MAX_LADO && h <= pf::MAX_LADO)
                return std::make_pair(static_cast<int>(w), static_cast<int>(h));
            if (r == Recebido::ok) r = Recebido::fim;
        } else if (r == Recebido::ok) {
            r = Recebido::fim;  // no size request is answered with 'G'
        }
        if (r == Recebido::tempo) {
            _largar_por_tempo(caminho);
            return std::nullopt;
        }
        _desistir("tamanho lido no processo: " + caminho, r == Recebido::calado);
    }
    ++_em_processo;
    return tamanho_imagem(caminho);
}

}  // namespace veltramond::sessao
