/*
 * Lists the session files left in the recovery folder and turns a write error into the translation
 * key of its reason.
 */
#include "dados/csv_recuperacao.h"

#include <algorithm>
#include <cerrno>

#include "base/_base.h"

namespace veltramond::dados::csv_recuperacao {

namespace fs = std::filesystem;

fs::path pasta() { return base::PASTA_LOCAL() / "recuperacao"; }

std::vector<fs::path> pendentes()
{
    std::vector<std::pair<fs::file_time_type, fs::path>> achados;
    std::error_code ec;
    fs::directory_iterator it(pasta(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // A code of its own for each item: the loop stops on ec, and a failure on one file must
        // not end the listing.
        std::error_code ec_item;
        const fs::path& p = it->path();
        if (p.extension() != ".csv" || !fs::is_regular_file(fs::symlink_status(p, ec_item))) continue;
        // A time that cannot be read comes back as the smallest one, which sorts that file first;
        // equal times fall back to path order.
        achados.emplace_back(fs::last_write_time(p, ec_item), p);
    }
    std::sort(achados.begin(), achados.end());
    std::vector<fs::path> r;
    r.reserve(achados.size());
    for (auto& [quando, p] : achados) r.push_back(std::move(p));
    return r;
}

std::string motivo(const std::error_code& erro)
{
    // The numbers below have these meanings only in the two categories tested; other codes fall to
    // motivo_outro.
    if (erro.category() == std::system_category() || erro.category() == std::generic_category()) {
        switch (erro.value()) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return "execucao.motivo_disco_cheio";
        case EROFS:
        case EACCES:
        case EPERM: return "execucao.motivo_somente_leitura";
        case ENOENT:
        case ENOTDIR:
        case ENODEV:
        case ENXIO: return "execucao.motivo_pasta_ausente";
        default: break;
        }
    }
    return "execucao.motivo_outro";
}

}  // namespace veltramond::dados::csv_recuperacao
