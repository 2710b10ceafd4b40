#include "analytics/anonimizar.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include <QString>
#include <QSysInfo>

namespace veltramond::analytics::anonimizar {
namespace {

constexpr const char* CAMINHO = "<caminho>";
constexpr const char* NOME = "<nome>";

bool espaco(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Where an unquoted path ends.
bool fim_de_caminho(char c)
{
    return espaco(c) || c == '"' || c == '\'' || c == '`' || c == ']' || c == ')' || c == ',' || c == ';' || c == '|';
}

// What may stand right before a path: a path glued to a word ("a/b", the
// "//" of an address) is not one.
bool borda_antes(const std::string& s, std::size_t i)
{
    if (i == 0) return true;
    const char c = s[i - 1];
    return espaco(c) || c == '"' || c == '\'' || c == '`' || c == '(' || c == '[' || c == '=' || c == ',' || c == ';' ||
           c == '|';
}

// An absolute path opens at `i`: "/x", "C:\", "C:/", "\\x" or "~/".
bool comeca_caminho(const std::string& s, std::size_t i)
{
    if (!borda_antes(s, i)) return false;
    auto c = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    if (c(i) == '/') return c(i + 1) != '\0' && !fim_de_caminho(c(i + 1));
    if (c(i) == '~') return c(i + 1) == '/' || c(i + 1) == '\\';
    if (c(i) == '\\') return c(i + 1) == '\\' && c(i + 2) != '\0' && !fim_de_caminho(c(i + 2));
    if (std::isalpha(static_cast<unsigned char>(c(i))) != 0 && c(i + 1) == ':')
        return c(i + 2) == '\\' || c(i + 2) == '/';
    return false;
}

char fechamento(char abertura)
{
    switch (abertura) {
    case '"':
    case '\'':
    case '`': return abertura;
    case '[': return ']';
    case '(': return ')';
    default: return '\0';
    }
}

// End of the path that starts at `i`: up to the closing mark when the path
// is quoted or bracketed on the same line, else up to the first delimiter
// from `desde` on (a home folder may hold blanks of its own).
std::size_t fim_do_caminho(const std::string& s, std::size_t i, std::size_t desde = std::string::npos)
{
    if (i > 0) {
        const char f = fechamento(s[i - 1]);
        if (f != '\0') {
            const std::size_t fim = s.find(f, i);
            const std::size_t linha = s.find('\n', i);
            if (fim != std::string::npos && (linha == std::string::npos || fim < linha)) return fim;
        }
    }
    std::size_t j = desde == std::string::npos ? i : desde;
    while (j < s.size() && !fim_de_caminho(s[j])) ++j;
    return j;
}

bool igual_sem_caixa(const std::string& s, std::size_t i, const std::string& p)
{
    if (i + p.size() > s.size()) return false;
    for (std::size_t k = 0; k < p.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[i + k])) != std::tolower(static_cast<unsigned char>(p[k])))
            return false;
    return true;
}

// A word character, counting every byte of a non-ASCII letter as one.
bool letra(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) != 0 || c == '_';
}

std::string sem_pastas_pessoais(const std::string& s, std::vector<std::string> pastas)
{
    // The longest first, so a folder inside another is taken whole.
    std::sort(pastas.begin(), pastas.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::string r;
    std::size_t i = 0;
    while (i < s.size()) {
        bool achou = false;
        for (const auto& p : pastas) {
            if (!s.compare(i, p.size(), p)) {
                const std::size_t depois = i + p.size();
                // "/home/ana" must not take "/home/anabela".
                if (depois < s.size() && letra(s[depois])) continue;
                r += CAMINHO;
                i = std::max(fim_do_caminho(s, i, depois), depois);
                achou = true;
                break;
            }
        }
        if (!achou) r += s[i++];
    }
    return r;
}

std::string sem_caminhos(const std::string& s)
{
    std::string r;
    std::size_t i = 0;
    while (i < s.size()) {
        if (comeca_caminho(s, i)) {
            r += CAMINHO;
            i = fim_do_caminho(s, i);
        } else {
            r += s[i++];
        }
    }
    return r;
}

// An address's scheme ("file", "smb") ends at `dois_pontos`: two or more
// letters, digits, "+", "-" or "." from a letter on, not glued to a word.
std::size_t inicio_do_esquema(const std::string& s, std::size_t dois_pontos)
{
    std::size_t i = dois_pontos;
    auto do_esquema = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
    };
    while (i > 0 && do_esquema(s[i - 1])) --i;
    while (i < dois_pontos && std::isalpha(static_cast<unsigned char>(s[i])) == 0) ++i;
    if (dois_pontos - i < 2 || (i > 0 && letra(s[i - 1]))) return std::string::npos;
    return i;
}

bool endereco_da_web(const std::string& esquema)
{
    for (const char* w : {"http", "https", "ws", "wss"})
        if (esquema.size() == std::string_view(w).size() && igual_sem_caixa(esquema, 0, w)) return true;
    return false;
}

// Everything after "scheme:" and its slashes in an address other than a web
// one (file:, smb:, nfs:, sftp:, …) is a place on a disk or a share: its
// folders and file become "<caminho>", as a path's do.
std::string sem_enderecos(const std::string& s)
{
    std::string r;
    std::size_t copiado = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != ':' || s[i + 1] != '/') continue;
        const std::size_t ini = inicio_do_esquema(s, i);
        if (ini == std::string::npos || ini < copiado || endereco_da_web(s.substr(ini, i - ini))) continue;
        std::size_t depois = i + 1;
        while (depois < s.size() && s[depois] == '/') ++depois;
        // An address holds no "<" or ">" of its own (they are written
        // %3C and %3E): one there starts what is no longer the address,
        // such as a mark this scrubbing left.
        const std::size_t fim = std::min(fim_do_caminho(s, ini, depois), s.find_first_of("<>", depois));
        if (fim <= depois) continue;
        r.append(s, copiado, depois - copiado);
        r += CAMINHO;
        copiado = fim;
        i = fim - 1;
    }
    r.append(s, copiado, std::string::npos);
    return r;
}

std::string sem_nomes(const std::string& s, const std::vector<std::string>& nomes)
{
    std::string r;
    std::size_t i = 0;
    while (i < s.size()) {
        bool achou = false;
        if (i == 0 || !letra(s[i - 1])) {
            for (const auto& n : nomes) {
                if (igual_sem_caixa(s, i, n) && (i + n.size() == s.size() || !letra(s[i + n.size()]))) {
                    r += NOME;
                    i += n.size();
                    achou = true;
                    break;
                }
            }
        }
        if (!achou) r += s[i++];
    }
    return r;
}

bool digito(char c) { return c >= '0' && c <= '9'; }

// "_YYYYMMDD_HHMMSS" at `i`, the time stamp that closes a session file's
// name, not glued to more digits or letters.
bool carimbo_em(const std::string& s, std::size_t i)
{
    if (i + 16 > s.size() || s[i] != '_' || s[i + 9] != '_') return false;
    for (std::size_t k = 1; k <= 15; ++k)
        if (k != 9 && !digito(s[i + k])) return false;
    return i + 16 == s.size() ||
           !(std::isalnum(static_cast<unsigned char>(s[i + 16])) != 0 || static_cast<unsigned char>(s[i + 16]) >= 0x80);
}

// A character that a session file's name keeps from its participant's name:
// every one but those the file-name rule turns into "_" (the ten a file name
// cannot hold on some system, the blank, control characters). A comma,
// brackets, a semicolon or "=" are part of the name ("Bastos,_Quitéria").
bool do_nome_de_arquivo(char c)
{
    return static_cast<unsigned char>(c) >= 0x20 && std::string_view("\\/:\"*?<>| ").find(c) == std::string_view::npos;
}

char fecho_de(char c)
{
    switch (c) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    default: return '\0';
    }
}

// Where the name that ends at `fim` begins, no further back than `limite`
// (the end of the time stamp before it). An apostrophe is a quote unless it
// stands between letters ("D'Ávila"). Inside an open quote on the same line a
// blank belongs to the name (a name typed with blanks): the name then starts
// after the quote, or after the last folder separator inside it. A bracket
// opened right before the name and closed after the stamp wraps the file
// name, and stays.
std::size_t inicio_do_nome(const std::string& s, std::size_t fim, std::size_t limite)
{
    std::size_t i = fim;
    while (i > limite) {
        const char c = s[i - 1];
        if (c == '\'' || c == '`') {
            if (!(i >= 2 && letra(s[i - 2]) && letra(s[i]))) break;
        } else if (!do_nome_de_arquivo(c)) {
            break;
        }
        --i;
    }
    const std::size_t linha = s.rfind('\n', i) == std::string::npos ? 0 : s.rfind('\n', i) + 1;
    if (i > limite && espaco(s[i - 1])) {
        for (const char aspa : {'"', '\'', '`'}) {
            const std::size_t n =
                static_cast<std::size_t>(std::count(s.begin() + static_cast<std::ptrdiff_t>(std::max(linha, limite)),
                                                    s.begin() + static_cast<std::ptrdiff_t>(i), aspa));
            if (n % 2 == 0) continue;
            std::size_t j = s.rfind(aspa, i - 1) + 1;
            const std::size_t barra = s.find_last_of("/\\", fim);
            if (barra != std::string::npos && barra >= j && barra < fim) j = barra + 1;
            return j;
        }
    }
    if (const char f = fecho_de(s[i]); f != '\0' && i < fim) {
        const std::size_t fim_linha = s.find('\n', fim);
        const std::size_t fecho = s.find(f, fim);
        if (s.find(f, i + 1) >= fim && fecho != std::string::npos &&
            (fim_linha == std::string::npos || fecho < fim_linha))
            return i + 1;
    }
    return i;
}

// A session file is named after its participant ("<name>_<date>_<time>.csv",
// and the program's other files of a session keep that start): the name
// before every such time stamp becomes "<nome>", whatever path, quote or
// extension is around it, and whatever characters of the typed name the
// file kept.
std::string sem_nomes_de_arquivo(const std::string& s)
{
    std::string r;
    std::size_t copiado = 0;
    std::size_t limite = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '_' || !carimbo_em(s, i)) continue;
        const std::size_t ini = inicio_do_nome(s, i, limite);
        limite = i + 16;
        if (ini == i) continue;
        r.append(s, copiado, ini - copiado);
        r += NOME;
        copiado = i;
    }
    r.append(s, copiado, std::string::npos);
    return r;
}

void juntar(std::vector<std::string>& v, const std::string& s)
{
    if (!s.empty() && std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}

std::string ambiente(const char* nome)
{
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

}  // namespace

Contexto contexto_do_sistema()
{
    Contexto c;
    for (const char* var : {"HOME", "USERPROFILE"}) {
        std::string p = ambiente(var);
        while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
        // The root as home would make every path "personal" and names nobody.
        if (p.size() < 2) continue;
        juntar(c.pastas_pessoais, p);
        const auto barra = p.find_last_of("/\\");
        if (barra != std::string::npos) juntar(c.nomes, p.substr(barra + 1));
    }
    for (const char* var : {"USER", "USERNAME", "LOGNAME"}) juntar(c.nomes, ambiente(var));
    juntar(c.nomes, QSysInfo::machineHostName().toStdString());
    // A one-letter name would eat every word that happens to be that letter.
    c.nomes.erase(std::remove_if(c.nomes.begin(), c.nomes.end(), [](const auto& n) { return n.size() < 2; }),
                  c.nomes.end());
    return c;
}

std::string limpar(const std::string& texto, const Contexto& ctx)
{
    std::vector<std::string> nomes = ctx.nomes;
    std::sort(nomes.begin(), nomes.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return sem_nomes(sem_caminhos(sem_nomes_de_arquivo(sem_enderecos(sem_pastas_pessoais(texto, ctx.pastas_pessoais)))),
                     nomes);
}

std::string limpar(const std::string& texto) { return limpar(texto, contexto_do_sistema()); }

}  // namespace veltramond::analytics::anonimizar
