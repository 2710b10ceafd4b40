#pragma once
// What the session's ending had to tell the staff and could not, because a
// termination signal ended the program first (before the notice opened, or
// while it stood unanswered): kept on this machine and shown at the next
// start, once. The log hears of it when it is kept. No participant's name
// is kept: the notice names folders, never the file.

#include <filesystem>
#include <string>
#include <vector>

namespace veltramond::dados::avisos_adiados {

// The results folder asked for refused the session's file, which went to the
// folder used in its place.
struct PastaRecusada {
    std::string id;                // the session file's time stamp, to forget it by
    std::string motivo;            // translation key of why the folder refused
    std::string pasta_resultados;  // the folder asked for
    std::string pasta;             // where the file is
};

// "avisos_adiados.json" in this machine's own data folder.
std::filesystem::path caminho();

// Keeps the notice until it is seen (esquecer) or taken by the next start;
// the newest few are kept. Never throws; a failed write is logged.
void guardar(const PastaRecusada& aviso);
// The person has seen the notice with this id: nothing is left for the next start.
void esquecer(const std::string& id);
// The notices kept, oldest first, and gone from the disk: each is shown once.
// A file that cannot be read gives none and is removed.
std::vector<PastaRecusada> tomar();

}  // namespace veltramond::dados::avisos_adiados
