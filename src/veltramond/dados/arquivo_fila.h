#pragma once
// The file mechanics shared by the two retry queues: one JSON array on one
// line, replaced whole by a rename. A file that cannot be read as an array is
// set aside (never read as empty and then overwritten), and elements that are
// not objects are left out instead of blocking the queue (a copy of the file
// that held them is kept aside first).

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::arquivo_fila {

struct Leitura {
    std::vector<nlohmann::ordered_json> itens;  // objects only, in file order
    // False when a damaged file could not be set aside: writing would then
    // destroy it, so the caller must not write.
    bool pode_gravar = true;
};

// Reads the queue. With `quarentena`, a damaged file is renamed to
// "<file>.corrompido-<time>-<pid>" and a line is logged under `tag`; a file
// holding elements that are not objects is copied to such a name and
// rewritten with the objects alone.
Leitura ler(const std::filesystem::path& arquivo, bool quarentena, const char* tag);

// Writes through "<file>.tmp<pid>" and one rename; false on any failure
// (the old file then stays as it was).
bool salvar(const std::filesystem::path& arquivo, const std::vector<nlohmann::ordered_json>& itens);

}  // namespace veltramond::dados::arquivo_fila
