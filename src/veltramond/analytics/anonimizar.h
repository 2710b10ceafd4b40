#pragma once
// Scrubs what could identify a person from a text that leaves the machine
// (the crash event's message and trace): folder paths and the user's and the
// machine's names. The local log keeps the raw text.

#include <string>
#include <vector>

namespace veltramond::analytics::anonimizar {

// What is personal on this machine.
struct Contexto {
    std::vector<std::string> pastas_pessoais;  // home folders, as written
    std::vector<std::string> nomes;            // login names and host names
};

// HOME / USERPROFILE, USER / USERNAME / LOGNAME, the home folder's last
// component and the host name.
Contexto contexto_do_sistema();

// Every absolute path (POSIX, drive letter, network share, "~/"), what an
// address other than a web one names after its scheme ("file:///…",
// "smb://…") and every text below a home folder becomes "<caminho>"; the
// participant's name that starts a session file's name becomes "<nome>",
// whatever characters of it the file kept; a name of `ctx.nomes` that
// stands as a word of its own becomes "<nome>". Paths inside quotes or
// brackets are replaced up to the closing mark, so blanks in them go too.
std::string limpar(const std::string& texto, const Contexto& ctx);
std::string limpar(const std::string& texto);

}  // namespace veltramond::analytics::anonimizar
