/*
 * Chooses the folder for the CSV files by trying sources in order of authority until one accepts a
 * write probe: the ini, the stored choice, the institutional candidates when an ini exists, the
 * Documents default, and a last fallback. resolver() runs this cascade under g_mutex and caches
 * the folder with a label of its source; origem(), travada() and recusadas() go through it first.
 * definir() probes and stores a new choice, then replaces the cache. A choice inside the user's
 * profile is stored with a symbol in place of the profile path, which _expandir turns back into a
 * path on reading.
 */
#include "dados/pasta_csv.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <vector>

#include "base/_base.h"
#include "base/config_store.h"
#include "base/io_atomico.h"
#include "base/log_arquivo.h"

namespace veltramond::dados::pasta_csv {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;  // serialises the first resolution and guards the cache
// The normalised folder and the label of the step that gave it; empty until resolver() or
// definir() fills it.
std::optional<std::pair<std::string, std::string>> g_cache;
// The folder asked for that refused this run's probe (first one only).
// Every folder asked for that refused, in the order looked at.
std::vector<Recusa> g_recusas;
// resolver() holds g_mutex while the cascade adds to this, and publishes it to g_recusas at the
// end.
std::vector<Recusa> g_recusas_novas;  // filled by the resolution in progress

// Probes a folder that someone asked for; a refusal is kept for the staff.
bool aceita_pedida(const std::string& pasta)
{
    const std::error_code ec = _sondar(pasta);
    // The machine's choice may be the default folder itself (the first
    // start's question confirmed), or a link to it: it refused once.
    if (ec && std::none_of(g_recusas_novas.begin(), g_recusas_novas.end(),
                           [&pasta](const Recusa& r) { return mesma_pasta(r.pasta, pasta); }))
        g_recusas_novas.push_back(Recusa{_normalizar(pasta), ec});
    return !ec;
}

void _log(const std::string& msg) { base::_log_arquivo("CSV", msg); }

std::string env(const char* nome)
{
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

std::string juntar(const std::string& pasta, const std::string& filho)
{
    return base::texto_caminho(base::caminho_utf8(pasta) / base::caminho_utf8(filho));
}

std::string minusculas_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

#ifdef _WIN32
constexpr const char* SIMBOLO_PERFIL = "%USERPROFILE%";
std::string perfil_do_usuario() { return env("USERPROFILE"); }
// Folds case and separators for comparison only. The byte length does not change, so
// _forma_guardada can cut the original text at a length measured on the profile.
std::string dobrar(const std::string& s)
{
    std::string r = minusculas_ascii(s);
    for (char& c : r)
        if (c == '/') c = '\\';
    return r;
}
constexpr char SEP = '\\';
#else
// On Linux the profile is the home folder, and the stored form follows it
// through $HOME the way %USERPROFILE% does on Windows.
constexpr const char* SIMBOLO_PERFIL = "$HOME";
std::string perfil_do_usuario() { return env("HOME"); }
std::string dobrar(const std::string& s) { return s; }
constexpr char SEP = '/';
#endif

std::string nome_do_tipo(const std::exception& e)
{
    if (dynamic_cast<const fs::filesystem_error*>(&e)) return "filesystem_error";
    return "erro";
}

}  // namespace

// Replaces %NAME%, $NAME and ${NAME} with environment values. With HOME=/home/ana, "$HOME/csv"
// becomes "/home/ana/csv". An unset name or a lone sign is copied as it stands, and inserted
// values are not scanned again.
std::string _expandir(const std::string& texto)
{
    std::string saida;
    for (std::size_t i = 0; i < texto.size();) {
        const char c = texto[i];
        if (c == '%') {
            const auto fim = texto.find('%', i + 1);
            if (fim != std::string::npos && fim > i + 1) {
                const std::string nome = texto.substr(i + 1, fim - i - 1);
                if (const char* v = std::getenv(nome.c_str())) {
                    saida += v;
                    i = fim + 1;
                    continue;
                }
            }
        } else if (c == '$') {
            std::size_t ini = i + 1, fim = ini;
            bool chaves = ini < texto.size() && texto[ini] == '{';
            if (chaves) {
                fim = texto.find('}', ini);
                if (fim != std::string::npos) {
                    const std::string nome = texto.substr(ini + 1, fim - ini - 1);
                    if (const char* v = std::getenv(nome.c_str()); v && !nome.empty()) {
                        saida += v;
                        i = fim + 1;
                        continue;
                    }
                }
            } else {
                // The name runs as far as letters, digits and underscores go, so "$HOME_2/csv"
                // looks up HOME_2, not HOME.
                while (fim < texto.size() &&
                       (std::isalnum(static_cast<unsigned char>(texto[fim])) || texto[fim] == '_'))
                    ++fim;
                if (fim > ini) {
                    const std::string nome = texto.substr(ini, fim - ini);
                    if (const char* v = std::getenv(nome.c_str())) {
                        saida += v;
                        i = fim;
                        continue;
                    }
                }
            }
        }
        saida += c;
        ++i;
    }
    return saida;
}

// Works on the text alone, without touching the disk, so links are not resolved: "/a/./b/../c/"
// becomes "/a/c". The root "/" and a drive root such as "C:\" keep their separator.
std::string _normalizar(const std::string& caminho)
{
    if (caminho.empty()) return caminho;
    std::string s = base::texto_caminho(base::caminho_utf8(caminho).lexically_normal());
#ifdef _WIN32
    for (char& c : s)
        if (c == '/') c = '\\';
#endif
    // lexically_normal keeps a trailing separator ("a/b/"); the folder is the same without it.
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\') && !(s.size() == 3 && s[1] == ':')) s.pop_back();
    return s;
}

// The textual forms are compared first; links are resolved only if those differ. weakly_canonical
// accepts a path whose tail does not exist yet, and on an error the plain text is used. Two empty
// paths are equal, and an empty one never equals a non-empty one.
bool mesma_pasta(const std::string& a, const std::string& b)
{
    const auto resolvida = [](const std::string& p) {
        std::error_code ec;
        const fs::path c = fs::weakly_canonical(base::caminho_utf8(p), ec);
        return dobrar(_normalizar(ec || c.empty() ? p : base::texto_caminho(c)));
    };
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return dobrar(_normalizar(a)) == dobrar(_normalizar(b)) || resolvida(a) == resolvida(b);
}

std::error_code _sondar(const std::string& pasta)
{
    if (pasta.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    return base::io_atomico::sondar_pasta(base::caminho_utf8(pasta));
}

bool _gravavel(const std::string& pasta) { return !_sondar(pasta); }

// resolver() has released g_mutex by the time it is locked here; the mutex is not recursive, so
// the two must not overlap. The caller receives a copy.
std::vector<Recusa> recusadas()
{
    resolver();
    std::lock_guard trava(g_mutex);
    return g_recusas;
}

bool _volatil(const std::string& caminho)
{
    if (caminho.empty()) return false;
    std::string s = minusculas_ascii(caminho);
    for (char& c : s)
        if (c == '/') c = '\\';
    if (s.find("\\users\\") != std::string::npos) return true;
#ifndef _WIN32
    // Linux profiles: everything under /home and under the current home folder.
    if (caminho.rfind("/home/", 0) == 0) return true;
    // The added "/" limits the match to whole folder names: with a home of /srv/ana, /srv/ana/x
    // matches and /srv/ana2 does not.
    const std::string home = _normalizar(perfil_do_usuario());
    const std::string c = _normalizar(caminho);
    if (!home.empty() && home != "/" && (c == home || c.rfind(home + "/", 0) == 0)) return true;
#endif
    return false;
}

std::string _padrao_domestico() { return juntar(documentos(), _SUBPASTA); }

// Lists the candidates in order of preference without probing them. The two data folders are left
// out when they lie in a user's profile; the Documents default closes the list without that test.
std::vector<std::pair<std::string, std::string>> _candidatos_institucionais()
{
    std::vector<std::pair<std::string, std::string>> c;
    const std::string ini_dados = base::valor_ini("pasta_dados");
    if (!ini_dados.empty() && !_volatil(ini_dados)) c.emplace_back("ini_dados", juntar(ini_dados, _SUB_INST));
    const std::string programdata = env("PROGRAMDATA");
    if (!programdata.empty()) c.emplace_back("programdata", juntar(juntar(programdata, "Veltramond"), _SUB_INST));
    const std::string dados = base::texto_caminho(base::PASTA_DADOS());
    if (!_volatil(dados)) c.emplace_back("pasta_dados", juntar(dados, _SUB_INST));
    c.emplace_back("documentos", _padrao_domestico());
    return c;
}

// A refused folder is logged and the search goes on. The label is "ini" only when the ini's folder
// accepted the probe, so travada() is false when it refused.
std::pair<std::string, std::string> _resolver_sem_cache()
{
    const std::string ini = base::valor_ini("pasta_csv");
    if (!ini.empty()) {
        if (aceita_pedida(ini)) return {ini, "ini"};
        _log("veltramond.ini pede '" + ini + "', que RECUSOU escrita — ignorado");
    }

    std::string escolha;
    try {
        const auto v = base::config_store::obter("pasta_csv", "");
        // Expands the symbol written by _forma_guardada. A value that is not a string, or a failed
        // read, counts as no choice made.
        if (v.is_string()) escolha = _expandir(v.get<std::string>());
    } catch (...) {
        escolha.clear();
    }
    if (!escolha.empty()) {
        if (aceita_pedida(escolha)) return {escolha, "config"};
        _log("config.json pede '" + escolha + "', que RECUSOU escrita — caindo para o padrao");
    }

    if (base::tem_ini()) {
        for (const auto& [org, pasta] : _candidatos_institucionais()) {
            // IT named the data folder; the others are the cascade's own guesses
            if (org == "ini_dados" ? aceita_pedida(pasta) : _gravavel(pasta)) {
                _log("padrao institucional: " + pasta + " (via " + org + ")");
                return {pasta, org};
            }
        }
        _log("NENHUM candidato institucional aceitou escrita — so a nuvem e o e-mail preservam o dado desta maquina");
    }

    const std::string domestico = _padrao_domestico();
    // After a failed institutional round this probes the Documents default again, now through
    // aceita_pedida, so that its refusal is recorded.
    if (aceita_pedida(domestico)) return {domestico, "padrao"};

    const std::string fallback = juntar(base::texto_caminho(base::PASTA_DADOS()), _SUB_INST);
    _log("nem Documentos aceitou escrita — usando " + fallback);
    // The fallback is not probed. If it cannot be created, the exception reaches resolver(), which
    // settles on the default folder.
    fs::create_directories(base::caminho_utf8(fallback));
    return {fallback, "fallback"};
}

// The lock covers the whole resolution, so simultaneous first callers wait and get the same
// answer. Nothing called from the cascade may call resolver(), origem(), recusadas() or definir(),
// which would lock the mutex again. The answer after an exception is cached too, so it is not
// retried on the next call.
std::string resolver()
{
    std::lock_guard trava(g_mutex);
    if (g_cache) return g_cache->first;
    std::pair<std::string, std::string> r;
    g_recusas_novas.clear();
    try {
        r = _resolver_sem_cache();
    } catch (const std::exception& e) {
        _log("falha ao resolver (" + nome_do_tipo(e) + ": " + e.what() + ") — usando padrao");
        r = {_padrao_domestico(), "padrao"};
    } catch (...) {
        _log("falha ao resolver (erro: desconhecido) — usando padrao");
        r = {_padrao_domestico(), "padrao"};
    }
    g_cache = std::make_pair(_normalizar(r.first), r.second);
    g_recusas = g_recusas_novas;
    // The place in use refused too (the cascade's last answer): the saves
    // themselves will say so.
    std::erase_if(g_recusas, [](const Recusa& r) { return mesma_pasta(r.pasta, g_cache->first); });
    _log("pasta efetiva = " + g_cache->first + "  (origem: " + g_cache->second + ")");
    return g_cache->first;
}

std::string origem()
{
    resolver();
    std::lock_guard trava(g_mutex);
    // The lock is dropped between the two steps, and a reset may empty the cache there, hence the
    // check.
    return g_cache ? g_cache->second : std::string("padrao");
}

bool travada() { return origem() == "ini"; }

// With a home of /home/ana, "/home/ana/Documentos" is stored as "$HOME/Documentos", so the choice
// follows the profile if its path differs later. Requiring the separator keeps /home/ana2
// unchanged, and without a known profile the path is stored in full.
std::string _forma_guardada(const std::string& pasta_normalizada)
{
    const std::string perfil = _normalizar(perfil_do_usuario());
    if (perfil.empty()) return pasta_normalizada;
    const std::string a = dobrar(pasta_normalizada);
    const std::string p = dobrar(perfil);
    if (a == p || a.rfind(p + SEP, 0) == 0)
        return std::string(SIMBOLO_PERFIL) + pasta_normalizada.substr(perfil.size());
    return pasta_normalizada;
}

// The order is probe, store, then cache: when either of the first two fails, the folder in use and
// the list of refusals stay as they were.
bool definir(const std::string& caminho)
{
    if (!_gravavel(caminho)) return false;
    const std::string pasta = _normalizar(caminho);
    const std::string guardado = _forma_guardada(pasta);
    try {
        // Unlike a silent store, a choice that never reached config.json is
        // reported: the user would otherwise lose it at the next start.
        if (!base::config_store::atualizar_ok(nlohmann::ordered_json{{"pasta_csv", guardado}})) return false;
    } catch (...) {
        return false;
    }
    {
        std::lock_guard trava(g_mutex);
        g_cache = std::make_pair(pasta, std::string("config"));
        g_recusas.clear();
    }
    _log("definida pelo usuario: " + pasta + "  (guardado como '" + guardado + "')");
    return true;
}

// A stored choice suppresses the question even if its folder would refuse now, since nothing is
// probed here. A failed read counts as no choice, and then only the presence of an ini prevents
// asking.
bool precisa_perguntar()
{
    try {
        const auto v = base::config_store::obter("pasta_csv", "");
        if (v.is_string() && !v.get<std::string>().empty()) return false;
    } catch (...) {
    }
    return !base::tem_ini();
}

void _reiniciar_para_testes()
{
    std::lock_guard trava(g_mutex);
    g_cache.reset();
    g_recusas.clear();
}

}  // namespace veltramond::dados::pasta_csv
