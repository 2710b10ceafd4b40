// The converted picture written into the pool. Kept apart from conversao.cpp,
// which includes libvips alone.
#include "importacao/conversao.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/io_atomico.h"
#include "importacao/nome_livre.h"

namespace veltramond::importacao {

namespace fs = std::filesystem;

namespace {

// The temporary lies in `pasta` itself, so that the later move stays within one file system. On
// success the caller owns `tmp` and must move or unlink it; on a failed write it is already gone.
bool gravar_temporario(const fs::path& pasta, const void* dados, std::size_t n, fs::path& tmp, std::string& erro)
{
    std::string modelo = (pasta / (std::string(base::io_atomico::PREFIXO_IMPORTACAO) + "XXXXXX")).string();
    // mkstemp writes the real name over the six X in place, so `modelo` must be modifiable and is
    // read again afterwards.
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) {
        erro = std::strerror(errno);
        return false;
    }
    tmp = modelo;
    const auto* p = static_cast<const char*>(dados);
    std::size_t feitos = 0;
    while (feitos < n) {
        const ssize_t w = ::write(fd, p + feitos, n - feitos);
        if (w < 0) {
            if (errno == EINTR) continue;
            break;
        }
        feitos += static_cast<std::size_t>(w);
    }
    // The bytes are flushed to disk before the file gets its final name. `errno` is read ahead of
    // close, which could overwrite it.
    const bool ok = feitos == n && ::fsync(fd) == 0;
    if (!ok) erro = std::strerror(errno);
    ::close(fd);
    // mkstemp creates the file as 0600, readable by its owner alone.
    if (ok) ::chmod(tmp.c_str(), 0644);
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

ResultadoConversao converter_imagem(const fs::path& origem, const fs::path& pasta, int tw, int th)
{
    ResultadoConversao r;
    const JpegImportado jpeg = converter_para_jpeg(origem, tw, th);
    if (!jpeg.ok) {
        r.motivo = jpeg.motivo;
        r.detalhe = jpeg.detalhe;
        return r;
    }

    fs::path tmp;
    std::string erro;
    if (!gravar_temporario(pasta, jpeg.bytes.data(), jpeg.bytes.size(), tmp, erro)) {
        r.motivo = "gravar";
        r.detalhe = erro;
        return r;
    }
    const auto u = origem.stem().u8string();
    const std::string base(u.begin(), u.end());
    const std::string nome = base + ".jpg";
    // Another writer may take the name between the look-up and the move; then a new name is
    // sought. With gato.jpg there the target is gato_1.jpg, and if that is lost too, gato_2.jpg. A
    // failure other than a taken name ends the loop at once.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        const std::string alvo = nome_ocupado(pasta, nome) ? nome_numerado(pasta, nome) : nome;
        bool ocupado = false;
        const fs::path destino = pasta / fs::path(std::u8string(alvo.begin(), alvo.end()));
        if (mover_sem_substituir(tmp, destino, &erro, &ocupado)) {
            r.ok = true;
            r.destino = destino;
            return r;
        }
        if (!ocupado) break;
    }
    ::unlink(tmp.c_str());
    r.motivo = "gravar";
    r.detalhe = erro;
    return r;
}

}  // namespace veltramond::importacao
