// Loaded into a program under test (LD_PRELOAD): a slow disk for its log
// alone. While the file VT_LOG_LENTO_QUANDO exists (always, when that is
// not set), every write to a file named veltramond.log* waits
// VT_LOG_LENTO_MS milliseconds before it is made. Every other write goes
// straight to the system, and the program itself is not changed. A signal
// handler may write (to a pipe): only calls that are safe there run before
// the check.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Escrever = ssize_t (*)(int, const void*, size_t);

Escrever g_real = nullptr;
long g_ms = 0;
const char* g_quando = nullptr;

__attribute__((constructor)) void preparar()
{
    g_real = reinterpret_cast<Escrever>(::dlsym(RTLD_NEXT, "write"));
    const char* v = std::getenv("VT_LOG_LENTO_MS");
    g_ms = v != nullptr ? std::strtol(v, nullptr, 10) : 0;
    const char* q = std::getenv("VT_LOG_LENTO_QUANDO");
    g_quando = q != nullptr && *q ? q : nullptr;
}

bool ligado()
{
    struct stat st {};
    return g_quando == nullptr || ::stat(g_quando, &st) == 0;
}

bool do_log(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char elo[32] = "/proc/self/fd/";
    char digitos[16];
    int n = 0;
    for (unsigned v = static_cast<unsigned>(fd); n == 0 || v > 0; v /= 10)
        digitos[n++] = static_cast<char>('0' + v % 10);
    std::size_t k = std::strlen(elo);
    while (n > 0) elo[k++] = digitos[--n];
    elo[k] = '\0';
    char alvo[PATH_MAX];
    const ssize_t t = ::readlink(elo, alvo, sizeof alvo - 1);
    if (t <= 0) return false;
    alvo[t] = '\0';
    const char* nome = std::strrchr(alvo, '/');
    nome = nome != nullptr ? nome + 1 : alvo;
    return std::strncmp(nome, "veltramond.log", 14) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* dados, size_t n)
{
    if (g_real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    if (g_ms > 0) {
        const int erro = errno;
        if (ligado() && do_log(fd)) {
            timespec resta{g_ms / 1000, (g_ms % 1000) * 1'000'000};
            while (::nanosleep(&resta, &resta) != 0 && errno == EINTR) {
            }
        }
        errno = erro;
    }
    return g_real(fd, dados, n);
}
