/*
 * Keeps a bounded list of folder paths in a JSON file, oldest first. Each call reads the file
 * afresh under one mutex, and nothing is cached between calls. Failures stay inside: a folder that
 * can't be recorded is dropped silently, and an unreadable list reads as empty.
 */
#include "base/pastas_escritas.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "base/_base.h"
#include "base/de_lado.h"
#include "base/io_atomico.h"
#include "base/json_entrada.h"

namespace veltramond::base::pastas_escritas {

namespace fs = std::filesystem;

namespace {

// Held from the read to the rewrite, so that two threads adding folders don't lose one another's
// entry.
std::mutex g_lock;

enum class Estado { ausente, ok, danificado };

std::vector<std::string> ler(Estado& estado)
{
    std::vector<std::string> r;
    std::error_code ec;
    // The link itself is examined, not its target: a dangling link is not absent, and ends as
    // damaged when the open fails.
    if (fs::symlink_status(_arquivo(), ec).type() == fs::file_type::not_found) {
        estado = Estado::ausente;
        return r;
    }
    // Assumed until the whole list has been read, so every early return below reports damage.
    estado = Estado::danificado;
    std::ifstream in(_arquivo(), std::ios::binary);
    if (!in) return r;
    const std::string bruto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return r;
    const auto lista = json_entrada::ler<nlohmann::json>(bruto);
    if (lista.is_discarded() || !lista.is_array()) return r;
    for (const auto& e : lista) {
        // One entry that is not a text rejects the whole list, the entries already gathered
        // included.
        if (!e.is_string()) return {};
        r.push_back(e.get<std::string>());
    }
    estado = Estado::ok;
    return r;
}

}  // namespace

fs::path _arquivo() { return base::PASTA_LOCAL() / "pastas_escritas.json"; }

void lembrar(const fs::path& pasta) noexcept
{
    try {
        std::error_code ec;
        // Made absolute and normalised so that "/a/x/../b" and "/a/b" count as one entry.
        const fs::path absoluta = fs::absolute(pasta, ec).lexically_normal();
        if (ec || absoluta.empty()) return;
        const std::string texto = base::texto_caminho(absoluta);
        std::lock_guard trava(g_lock);
        Estado estado;
        std::vector<std::string> lista = ler(estado);
        if (std::find(lista.begin(), lista.end(), texto) != lista.end()) return;
        // Damaged: kept aside, like every other file of ours, before the rewrite.
        if (estado == Estado::danificado && !de_lado::por_de_lado(_arquivo())) return;
        lista.push_back(texto);
        // The excess goes from the front, where the oldest entries are.
        if (lista.size() > MAXIMO) lista.erase(lista.begin(), lista.end() - static_cast<std::ptrdiff_t>(MAXIMO));
        fs::create_directories(_arquivo().parent_path(), ec);
        io_atomico::escrever_json_atomico(_arquivo(), nlohmann::ordered_json(lista));
    } catch (...) {
    }
}

std::vector<fs::path> lembradas()
{
    std::vector<fs::path> r;
    try {
        std::lock_guard trava(g_lock);
        Estado estado;
        // The state is ignored here: a damaged file gives no folders and is left where it stands.
        for (const auto& t : ler(estado)) r.push_back(base::caminho_utf8(t));
    } catch (...) {
        r.clear();
    }
    return r;
}

}  // namespace veltramond::base::pastas_escritas
