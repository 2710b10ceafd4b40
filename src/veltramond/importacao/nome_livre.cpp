/*
 * Finds a name nobody uses in a folder and moves a file to it without overwriting. Looking a name
 * up and taking it are separate steps, so a name found free is a proposal and the move has the
 * last word. A caller that gets `ocupado` back can ask for another name and try again.
 */
#include "importacao/nome_livre.h"

#include <cstdio>
#include <system_error>

#include "base/texto_erro.h"

#if defined(__linux__)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace veltramond::importacao {

namespace fs = std::filesystem;

namespace {

fs::path junto(const fs::path& pasta, const std::string& nome)
{
    return pasta / fs::path(std::u8string(nome.begin(), nome.end()));
}

}  // namespace

std::pair<std::string, std::string> base_ext(const std::string& nome)
{
    // The last dot counts if it comes after the leading ones: "gato.tar.gz" gives "gato.tar" and
    // ".gz", while ".gato" has its dot at 0, before `inicio` 1, and stays whole.
    std::size_t inicio = 0;
    while (inicio < nome.size() && nome[inicio] == '.') ++inicio;
    const auto ponto = nome.rfind('.');
    if (ponto == std::string::npos || ponto < inicio) return {nome, {}};
    return {nome.substr(0, ponto), nome.substr(ponto)};
}

bool nome_ocupado(const fs::path& pasta, const std::string& nome)
{
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling one is found. Errors other than "not
    // found" give another type and count as taken.
    return fs::symlink_status(junto(pasta, nome), ec).type() != fs::file_type::not_found;
}

std::string nome_numerado(const fs::path& pasta, const std::string& nome)
{
    const auto [base, ext] = base_ext(nome);
    for (long n = 1;; ++n) {
        std::string candidato = base + "_" + std::to_string(n) + ext;
        if (!nome_ocupado(pasta, candidato)) return candidato;
    }
}

namespace {
std::string texto_da_falha(const std::error_code& ec, const fs::path& de, const fs::path& para)
{
    const auto a = de.u8string(), b = para.u8string();
    return base::texto_do_erro(ec, base::log_de_modulo("IMPORTACAO"),
                               "mover " + std::string(a.begin(), a.end()) + " -> " + std::string(b.begin(), b.end()));
}
}  // namespace

bool mover_sem_substituir(const fs::path& de, const fs::path& para, std::string* erro, bool* ocupado)
{
    // Cleared first, so that a caller's flag from an earlier try does not survive.
    if (ocupado) *ocupado = false;
#if defined(__linux__)
    if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) == 0) return true;
    int e = errno;
    if (e == EINVAL || e == ENOSYS || e == ENOTSUP) {
        // File systems without the flag: a hard link fails on an existing name.
        if (::link(de.c_str(), para.c_str()) == 0) {
            // The file has both names for a moment. If the old one cannot be removed, the new one
            // is taken back and the move counts as failed.
            if (::unlink(de.c_str()) == 0) return true;
            e = errno;
            ::unlink(para.c_str());
        } else {
            e = errno;
        }
    }
    if (e == EEXIST && ocupado) *ocupado = true;
    if (erro) *erro = texto_da_falha(std::error_code(e, std::generic_category()), de, para);
    return false;
#else
    std::error_code ec;
    if (fs::symlink_status(para, ec).type() != fs::file_type::not_found) {
        if (ocupado) *ocupado = true;
        if (erro) *erro = texto_da_falha(std::make_error_code(std::errc::file_exists), de, para);
        return false;
    }
    fs::rename(de, para, ec);  // MoveFileEx without REPLACE_EXISTING
    if (ec && erro) *erro = texto_da_falha(ec, de, para);
    return !ec;
#endif
}

}  // namespace veltramond::importacao
