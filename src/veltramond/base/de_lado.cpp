/*
 * Gets a damaged file out of a writer's way by renaming it, or duplicates it while the original
 * stays in use. Both routes take their target from one naming function, which stamps it with the
 * current instant and the process id. The move judges success by what is on disk afterwards, the
 * copy by each system call on the way. A failure switch and a replaceable clock are the state
 * shared between calls.
 */
#include "base/de_lado.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltramond::base::de_lado {

namespace fs = std::filesystem;

namespace {
std::atomic<bool> g_falhar{false};
std::mutex g_relogio_mutex;
std::function<std::chrono::system_clock::time_point()> g_relogio;

std::chrono::system_clock::time_point instante()
{
    // Held while the clock runs, so it cannot be replaced in mid-call; a test clock must not call
    // _definir_relogio_para_testes itself.
    std::lock_guard trava(g_relogio_mutex);
    return g_relogio ? g_relogio() : std::chrono::system_clock::now();
}
}  // namespace

void _simular_falha(bool falhar) noexcept { g_falhar = falhar; }

void _definir_relogio_para_testes(std::function<std::chrono::system_clock::time_point()> relogio)
{
    std::lock_guard trava(g_relogio_mutex);
    g_relogio = std::move(relogio);
}

fs::path nome_de_lado(const fs::path& caminho)
{
    const auto agora = instante().time_since_epoch();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(agora).count();
    char carimbo[64];
    // The padding keeps the fraction readable as microseconds: 1700000000000042 in process 1234
    // gives "1700000000.000042-1234".
    std::snprintf(carimbo, sizeof carimbo, "%lld.%06lld-%d", us / 1000000, us % 1000000, static_cast<int>(::getpid()));
    fs::path destino = caminho;
    destino += ".corrompido-";
    destino += carimbo;
    return destino;
}

bool por_de_lado(const fs::path& caminho, fs::path* movido) noexcept
{
    try {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link still counts as something at
        // the path.
        if (g_falhar) return fs::symlink_status(caminho, ec).type() == fs::file_type::not_found;
        const fs::path destino = nome_de_lado(caminho);
        // Never over an earlier copy that happens to bear the same name.
#if defined(__linux__)
        const bool sem_substituir =
            ::renameat2(AT_FDCWD, caminho.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0 ||
            (errno != EINVAL && errno != ENOSYS);
#else
        const bool sem_substituir = false;
#endif
        // A file system without the no-replace rename.
        if (!sem_substituir && fs::symlink_status(destino, ec).type() == fs::file_type::not_found)
            fs::rename(caminho, destino, ec);
        // Looking at the source covers both routes: a file that was never there gives true, while
        // a refused rename or a status that cannot be read gives false.
        if (fs::symlink_status(caminho, ec).type() != fs::file_type::not_found) return false;
        if (movido && fs::symlink_status(destino, ec).type() != fs::file_type::not_found) *movido = destino;
        return true;
    } catch (...) {
        return false;
    }
}

bool copiar_de_lado(const fs::path& caminho) noexcept
{
    try {
        if (g_falhar) return false;
        const int origem = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
        if (origem < 0) return false;
        struct stat st {};
        // Asked of the open descriptor, so the type and mode belong to the very file being read,
        // even if the path is renamed meanwhile.
        if (::fstat(origem, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(origem);
            return false;
        }
        const fs::path destino = nome_de_lado(caminho);
        // Created for the owner alone and never over an existing file: the
        // copy of a private file is never readable by others, not even briefly.
        const int copia = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (copia < 0) {
            ::close(origem);
            return false;
        }
        bool ok = true;
        char buf[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(origem, buf, sizeof buf);
            if (n == 0) break;
            if (n < 0) {
                ok = false;
                break;
            }
            for (ssize_t feito = 0; feito < n;) {
                // A write may take less than asked: if 40000 of 65536 bytes go out, the next round
                // sends the remaining 25536 from offset 40000.
                const ssize_t w = ::write(copia, buf + feito, static_cast<std::size_t>(n - feito));
                if (w <= 0) {
                    ok = false;
                    break;
                }
                feito += w;
            }
            if (!ok) break;
        }
        // The mask drops the file-type bits (0100644 becomes 0644), and fchmod, unlike the mode
        // given to open, ignores the umask.
        if (ok) ok = ::fchmod(copia, st.st_mode & 07777) == 0;
        // Some file systems report a failed write only at close, so its result counts too.
        if (::close(copia) != 0) ok = false;
        ::close(origem);
        if (!ok) {
            std::error_code ec;
            // O_EXCL made this call the file's creator, so removing a partial copy cannot delete
            // an earlier one.
            fs::remove(destino, ec);
        }
        return ok;
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::base::de_lado
