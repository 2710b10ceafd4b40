/*
 * Works out where the program is installed and where its data and log go, and reads the
 * installation's ini file. The first PASTA_* call captures the process environment, runs
 * _detectar, writes the notes gathered on the way to the log, and keeps the result for later
 * calls. Detection works from an Ambiente value, so most of its steps can be run with a made-up
 * environment. The ini reader decodes the bytes, splits lines and expands variables; detection
 * uses it for the data folder and valor_ini uses it for other settings. The UTF-8 helpers serve
 * both halves.
 */
#include "base/_base.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>

#include "base/io_atomico.h"

namespace fs = std::filesystem;

namespace veltramond::base {

namespace {

std::optional<std::string> env_real(const char* nome)
{
    const char* v = std::getenv(nome);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

// A variable that is set but empty counts as not set, so an empty LOCALAPPDATA or APPDIR cannot
// yield a bare relative folder.
bool definida(const Ambiente& amb, const char* nome)
{
    auto v = amb.env(nome);
    return v && !v->empty();
}

std::string descrever_erro(const std::error_code& ec)
{
    return std::string(ec.category().name()) + ": " + ec.message();
}

// Guards g_pastas and stays held during detection, so threads that arrive together wait for one
// result. It is not recursive: code reached from _detectar or _gravar_diario must not call
// PASTA_*() or valor_ini, or it would deadlock. That is why those steps receive the base folder as
// a parameter.
std::mutex g_mutex;
std::optional<Pastas> g_pastas;

const Pastas& pastas()
{
    std::lock_guard<std::mutex> trava(g_mutex);
    if (!g_pastas) {
        // If detection throws, g_pastas stays empty and the next call tries again.
        Pastas p = _detectar(_ambiente_do_processo());
        _gravar_diario(p.log, p.diario);
        p.diario.clear();  // the diary lives only during detection
        g_pastas = std::move(p);
    }
    return *g_pastas;
}

fs::path pasta_do_executavel(const Ambiente& amb) { return amb.executavel.parent_path(); }

// Installation folder. A shipped build has no packaging markers to tell
// apart, so the executable's folder stands for the frozen/one-file cases.
fs::path detectar_base(const Ambiente& amb)
{
    // Inside an AppImage the executable lies in a temporary read-only mount, so a fixed folder
    // below HOME stands for the installation.
    if (definida(amb, "APPIMAGE")) {
        const auto home = amb.env("HOME").value_or("");
        return caminho_utf8(home) / ".local" / "share" / "Veltramond";
    }
    return pasta_do_executavel(amb);
}

fs::path detectar_app(const Ambiente& amb)
{
    // APPDIR is where a running AppImage is mounted, which is where its bundled files are. Without
    // it, the program files are taken to be in the installation folder.
    if (definida(amb, "APPDIR")) return caminho_utf8(*amb.env("APPDIR"));
    return detectar_base(amb);
}

// Tries the folders in order of preference, and each attempt leaves its reason in diario. A
// configured folder that cannot be written does not stop the start; the machine's folder is tried
// next. The last resort, the installation folder, is returned without a write test.
fs::path detectar_dados(const Ambiente& amb, const fs::path& base, bool dev, std::vector<std::string>& diario)
{
    if (dev) {
        diario.emplace_back("desenvolvimento: dados ficam no repositorio");
        return base;
    }
    const std::string ti = _pasta_configurada(base, &diario);
    if (!ti.empty() && _gravavel(caminho_utf8(ti), &diario)) {
        diario.emplace_back("nivel 1: pasta configurada pela TI");
        return caminho_utf8(ti);
    }
    const fs::path padrao = _pasta_da_maquina(amb);
    if (_gravavel(padrao, &diario)) {
        diario.emplace_back("nivel 2: padrao do sistema");
        return padrao;
    }
    diario.emplace_back(
        "nivel 3: FALLBACK para a pasta de instalacao — %LOCALAPPDATA% recusou escrita. "
        "Layout antigo, com dados dentro da instalacao.");
    return base;
}

// Prefers the machine's own folder even when the data folder is configured elsewhere, and uses the
// data folder only when the first cannot be created or is not a folder.
fs::path detectar_log(const Ambiente& amb, const fs::path& dados, std::vector<std::string>& diario)
{
    const fs::path maquina = _pasta_da_maquina(amb);
    std::error_code ec;
    fs::create_directories(maquina, ec);
    if (!ec && fs::is_directory(maquina, ec)) return maquina;
    // No error code was set, yet the path is not a folder; this gives the note below a reason to
    // print.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    diario.push_back("log: " + texto_caminho(maquina) + " indisponivel (" + ec.category().name() +
                     ") — usando a pasta de dados");
    return dados;
}

// Python-style str.strip(): ASCII white space and the separators it counts.
bool eh_espaco(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f); }

std::string aparar(std::string_view s)
{
    size_t i = 0, j = s.size();
    while (i < j && eh_espaco(static_cast<unsigned char>(s[i]))) ++i;
    while (j > i && eh_espaco(static_cast<unsigned char>(s[j - 1]))) --j;
    return std::string(s.substr(i, j - i));
}

// Goes through Qt so that accented letters are lowered as well, which a byte-wise tolower would
// not do in UTF-8.
std::string minusculas(std::string s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

// Lines split the way str.splitlines() does (LF, CR LF, CR, VT, FF, FS, GS,
// RS, NEL, LS, PS).
std::vector<std::string> dividir_linhas(std::string_view texto)
{
    std::vector<std::string> linhas;
    std::string atual;
    size_t i = 0;
    // True while the current line has text not yet closed by a break. It keeps a final line
    // without a terminator and avoids an extra empty one after a terminator: "a\r\nb" and
    // "a\r\nb\n" both give two lines.
    bool pendente = false;
    while (i < texto.size()) {
        const auto c = static_cast<unsigned char>(texto[i]);
        size_t quebra = 0;
        if (c == '\r')
            quebra = (i + 1 < texto.size() && texto[i + 1] == '\n') ? 2 : 1;
        else if (c == '\n' || c == 0x0b || c == 0x0c || (c >= 0x1c && c <= 0x1e))
            quebra = 1;
        else if (c == 0xc2 && i + 1 < texto.size() && static_cast<unsigned char>(texto[i + 1]) == 0x85)
            quebra = 2;
        else if (c == 0xe2 && i + 2 < texto.size() && static_cast<unsigned char>(texto[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(texto[i + 2]) == 0xa8 || static_cast<unsigned char>(texto[i + 2]) == 0xa9))
            quebra = 3;
        if (quebra) {
            linhas.push_back(std::move(atual));
            atual.clear();
            i += quebra;
            pendente = false;
        } else {
            atual.push_back(texto[i]);
            ++i;
            pendente = true;
        }
    }
    if (pendente) linhas.push_back(std::move(atual));
    return linhas;
}

// Writes one code point in one to four bytes; 0x20AC becomes E2 82 AC. The caller must have ruled
// out surrogates, as there is no test for them here.
void anexar_utf8(std::string& saida, char32_t cp)
{
    if (cp < 0x80) {
        saida.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        saida.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        saida.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        saida.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        saida.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        saida.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        saida.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        saida.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        saida.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        saida.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

// UTF-16 with the given byte order; unpaired surrogates are dropped.
std::string decodificar_utf16(std::string_view b, bool little)
{
    std::string saida;
    auto unidade = [&](size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(b[i]);
        const auto c = static_cast<unsigned char>(b[i + 1]);
        return static_cast<char16_t>(little ? (a | (c << 8)) : ((a << 8) | c));
    };
    size_t i = 0;
    // Needs two bytes for each unit, so an odd byte at the end is ignored.
    while (i + 1 < b.size()) {
        const char16_t u = unidade(i);
        i += 2;
        if (u >= 0xd800 && u <= 0xdbff) {
            if (i + 1 < b.size()) {
                const char16_t v = unidade(i);
                if (v >= 0xdc00 && v <= 0xdfff) {
                    i += 2;
                    // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10)
                    // + 0x200 = 0x1F600. When the second unit is not a low surrogate it is not
                    // consumed, and the next turn decodes it as a character of its own.
                    anexar_utf8(saida, 0x10000 + ((static_cast<char32_t>(u) - 0xd800) << 10) + (v - 0xdc00));
                }
            }
            continue;
        }
        if (u >= 0xdc00 && u <= 0xdfff) continue;
        anexar_utf8(saida, u);
    }
    return saida;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte starts none.
size_t sequencia_utf8(std::string_view s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t n;
    char32_t min;
    // Lead bytes C0 and C1 are left out because they could only encode values below 0x80, which
    // belong in one byte.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        min = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        min = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        min = 0x10000;
    } else
        return 0;
    if (i + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte: the mask is 0x1f for two bytes, 0x0f for three and
    // 0x07 for four.
    char32_t cp = c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3f);
    }
    // Rejects values written in more bytes than they need, values past the Unicode range, and
    // surrogates. E0 80 80, for example, decodes to 0, which is below the three-byte minimum of
    // 0x800.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

// Advances a single byte after an invalid one, so valid text right behind it is kept. The
// substitute is added once for each rejected byte, not once for each run of them.
std::string limpar_utf8(std::string_view s, std::string_view substituto)
{
    std::string saida;
    saida.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t n = sequencia_utf8(s, i);
        if (n == 0) {
            saida.append(substituto);
            ++i;
        } else {
            saida.append(s.substr(i, n));
            i += n;
        }
    }
    return saida;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string ler_arquivo_inteiro(const std::filesystem::path& arquivo)
{
    // Opened at the end so that tellg gives the size. A missing, unreadable or empty file returns
    // an empty string, so callers cannot tell these apart.
    std::ifstream in(arquivo, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff n = in.tellg();
    if (n <= 0) return {};
    std::string bruto(static_cast<size_t>(n), '\0');
    in.seekg(0);
    in.read(bruto.data(), n);
    if (in.bad()) return {};
    // The file may have become shorter since its size was taken; only the bytes really read are
    // kept.
    bruto.resize(static_cast<size_t>(in.gcount()));
    return bruto;
}

std::string carimbo_agora()
{
    const std::time_t agora = std::time(nullptr);
    std::tm tm{};
    localtime_r(&agora, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

bool utf8_valido(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const size_t n = sequencia_utf8(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_sem_invalidos(std::string_view s) { return limpar_utf8(s, {}); }

std::string utf8_substituir_invalidos(std::string_view s) { return limpar_utf8(s, "\xef\xbf\xbd"); }

// Passing char8_t makes the path library read the bytes as UTF-8 whatever the platform's narrow
// encoding is. texto_caminho is the way back.
fs::path caminho_utf8(std::string_view texto)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(texto.data()), texto.size()));
}

std::string texto_caminho(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

// ---------------------------------------------------------------------------

Ambiente _ambiente_do_processo()
{
    Ambiente amb;
    amb.env = env_real;
    // Qt can name the executable only once the application object exists. Before that the Linux
    // process link is read, and if that fails a name in the current folder is used, of which
    // mainly the parent folder matters.
    if (QCoreApplication::instance() != nullptr) {
        amb.executavel = fs::path(QCoreApplication::applicationFilePath().toStdString());
    } else {
        std::error_code ec;
        amb.executavel = fs::read_symlink("/proc/self/exe", ec);
        if (ec) amb.executavel = fs::current_path(ec) / "veltramond";
    }
#ifdef VT_DESENVOLVIMENTO
    amb.build_desenvolvimento = true;
#endif
#ifdef VT_DIR_FONTES
    amb.fontes = fs::path(VT_DIR_FONTES);
#endif
    return amb;
}

// LOCALAPPDATA wins on any platform when it is set; otherwise the folder sits directly in the
// user's home, or in the current folder when no home is known.
fs::path _pasta_da_maquina(const Ambiente& amb)
{
    if (definida(amb, "LOCALAPPDATA")) return caminho_utf8(*amb.env("LOCALAPPDATA")) / "Veltramond";
    const char* var_home =
#ifdef _WIN32
        "USERPROFILE";
#else
        "HOME";
#endif
    std::string home = amb.env(var_home).value_or("");
    if (home.empty()) {
        std::error_code ec;
        home = texto_caminho(fs::current_path(ec));
    }
    return caminho_utf8(home) / "Veltramond";
}

fs::path _pasta_da_maquina() { return _pasta_da_maquina(_ambiente_do_processo()); }

// Development needs a positive sign: a build made for it AND a real .git
// folder in the checkout that was built. Anything else is production.
bool _em_desenvolvimento(const Ambiente& amb)
{
    if (!amb.build_desenvolvimento || amb.fontes.empty()) return false;
    if (definida(amb, "APPIMAGE")) return false;
    std::error_code ec;
    // symlink_status does not follow links, so a .git that is a link or a plain file does not
    // count as a development checkout.
    const bool pasta = fs::is_directory(fs::symlink_status(amb.fontes / ".git", ec));
    return !ec && pasta;
}

bool _em_desenvolvimento() { return _em_desenvolvimento(_ambiente_do_processo()); }

bool _gravavel(const fs::path& pasta, std::vector<std::string>* diario)
{
    const std::error_code ec = io_atomico::sondar_pasta(pasta);
    if (diario) {
        if (!ec)
            diario->push_back("gravavel SIM  " + texto_caminho(pasta));
        else
            diario->push_back("gravavel NAO  " + texto_caminho(pasta) + "  (" + descrever_erro(ec) + ")");
    }
    return !ec;
}

// Makes the path absolute and resolves links in the part that exists, so folders not created yet
// are accepted. On an error the path comes back unchanged.
fs::path _normalizar(const fs::path& caminho)
{
    std::error_code ec;
    fs::path abs = fs::absolute(caminho, ec);
    if (ec) return caminho;
    fs::path r = fs::weakly_canonical(abs, ec);
    if (ec) return caminho;
    // A trailing separator leaves an empty file name: "/a/b/" becomes "/a/b". The root has no
    // relative part and is left as it is.
    if (r.has_relative_path() && r.filename().empty()) r = r.parent_path();
    return r;
}

// The order matters: the ini file is looked up in p.base, and p.local and p.log both depend on
// p.dados. The steps append to p.diario as they go, so the notes read in the order of the
// decisions.
Pastas _detectar(const Ambiente& amb)
{
    Pastas p;
    const bool dev = _em_desenvolvimento(amb);
    p.base = _normalizar(detectar_base(amb));
    p.app = _normalizar(detectar_app(amb));
    p.dados = _normalizar(detectar_dados(amb, p.base, dev, p.diario));
    // In development the data stays with the base folder while local files go to the machine's
    // folder; in production both are the same folder.
    p.local = _normalizar(dev ? _pasta_da_maquina(amb) : p.dados);
    p.log = _normalizar(detectar_log(amb, p.dados, p.diario));
    p.desenvolvimento = dev;
    p.diario.push_back("executavel  = " + texto_caminho(amb.executavel));
    if (!amb.fontes.empty())
        p.diario.push_back("__file__    = " + texto_caminho(amb.fontes / "src" / "veltramond" / "_base.cpp"));
    p.diario.push_back(std::string("compilado   = ") + (amb.build_desenvolvimento ? "False" : "True"));
    p.diario.push_back("PASTA_BASE  = " + texto_caminho(p.base));
    p.diario.push_back("PASTA_APP   = " + texto_caminho(p.app));
    p.diario.push_back("PASTA_DADOS = " + texto_caminho(p.dados));
    p.diario.push_back("PASTA_LOG   = " + texto_caminho(p.log));
    return p;
}

// Appends the notes under one shared time stamp and gives up silently at the first failure,
// because a log that cannot be written must not prevent the program from starting.
void _gravar_diario(const fs::path& destino, const std::vector<std::string>& diario)
{
    if (diario.empty()) return;
    try {
        std::error_code ec;
        fs::create_directories(destino, ec);
        if (ec) return;
        const std::string carimbo = carimbo_agora();
        std::ofstream saida(destino / "veltramond.log", std::ios::binary | std::ios::app);
        if (!saida) return;
        for (const auto& nota : diario) {
            saida << carimbo << " [CAMINHOS] " << nota << "\n";
            if (!saida) return;
        }
    } catch (...) {
    }
}

const fs::path& PASTA_BASE() { return pastas().base; }
const fs::path& PASTA_APP() { return pastas().app; }
const fs::path& PASTA_DADOS() { return pastas().dados; }
const fs::path& PASTA_LOCAL() { return pastas().local; }
const fs::path& PASTA_LOG() { return pastas().log; }
bool EM_DESENVOLVIMENTO() { return pastas().desenvolvimento; }

// The next PASTA_* call detects again and logs again. References obtained from earlier calls must
// not be used after this.
void _reiniciar_para_testes()
{
    std::lock_guard<std::mutex> trava(g_mutex);
    g_pastas.reset();
}

// ---------------------------------------------------------------------------
// Installation ini file

std::string _decodificar_ini(std::string_view bruto)
{
    // The byte order mark chooses the decoding and is removed; left in place, it would become part
    // of the first key and that key would not be found. Without a mark the text is taken as UTF-8
    // and invalid bytes are dropped.
    if (bruto.size() >= 3 && bruto.substr(0, 3) == "\xef\xbb\xbf") return utf8_sem_invalidos(bruto.substr(3));
    if (bruto.size() >= 2 && bruto.substr(0, 2) == "\xff\xfe") return decodificar_utf16(bruto.substr(2), true);
    if (bruto.size() >= 2 && bruto.substr(0, 2) == "\xfe\xff") return decodificar_utf16(bruto.substr(2), false);
    return utf8_sem_invalidos(bruto);
}

// Replaces $NAME and ${NAME} with values from the process environment, not from an Ambiente. An
// unknown name, "${}", an unclosed brace or a lone '$' stays as written. The inserted value is not
// scanned again, so a '$' inside it is literal.
std::string _expandir_variaveis(std::string_view texto)
{
    std::string saida;
    size_t i = 0;
    auto eh_nome = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    while (i < texto.size()) {
        if (texto[i] != '$') {
            saida.push_back(texto[i++]);
            continue;
        }
        size_t fim;
        std::string nome;
        if (i + 1 < texto.size() && texto[i + 1] == '{') {
            const size_t fecha = texto.find('}', i + 2);
            if (fecha == std::string_view::npos) {
                saida.push_back(texto[i++]);
                continue;
            }
            nome = std::string(texto.substr(i + 2, fecha - i - 2));
            fim = fecha + 1;
        } else {
            size_t j = i + 1;
            while (j < texto.size() && eh_nome(texto[j])) ++j;
            if (j == i + 1) {
                saida.push_back(texto[i++]);
                continue;
            }
            nome = std::string(texto.substr(i + 1, j - i - 1));
            fim = j;
        }
        const char* valor = nome.empty() ? nullptr : std::getenv(nome.c_str());
        if (valor)
            saida.append(valor);
        else
            saida.append(texto.substr(i, fim - i));
        i = fim;
    }
    return saida;
}

// Reads "key = value" lines into one map with lower-case keys. Section headings have no '=' and
// are skipped, so keys of all sections share the map and the last usable value of a repeated key
// wins. A missing file gives an empty map without a note.
std::map<std::string, std::string> _ler_ini(const fs::path& base, std::vector<std::string>* diario)
{
    std::map<std::string, std::string> mapa;
    const fs::path arq = base / _ARQ_CONFIG_TI;
    std::error_code ec;
    if (!fs::is_regular_file(arq, ec)) return mapa;
    std::string bruto;
    {
        // Plain system calls are used so that errno can tell the diary why reading failed.
        const int fd = ::open(arq.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            ec = std::error_code(errno, std::system_category());
        } else {
            char buf[8192];
            for (;;) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n < 0) {
                    ec = std::error_code(errno, std::system_category());
                    break;
                }
                if (n == 0) break;
                bruto.append(buf, static_cast<size_t>(n));
            }
            ::close(fd);
        }
    }
    // A read that fails halfway discards what was already read, so a cut-off file is not taken for
    // the full settings.
    if (ec) {
        if (diario)
            diario->push_back(std::string(_ARQ_CONFIG_TI) + " ilegivel (" + descrever_erro(ec) + ") — ignorado");
        return {};
    }
    for (const auto& linha_bruta : dividir_linhas(_decodificar_ini(bruto))) {
        const std::string linha = aparar(linha_bruta);
        if (linha.empty() || linha[0] == '#') continue;
        const size_t igual = linha.find('=');
        // Splits at the first '=', so a value may contain more of them: "a=b=c" stores "b=c" under
        // "a".
        if (igual == std::string::npos) continue;
        const std::string chave = minusculas(aparar(std::string_view(linha).substr(0, igual)));
        const std::string valor = aparar(std::string_view(linha).substr(igual + 1));
        if (chave.empty() || valor.empty()) continue;
        mapa[chave] = _expandir_variaveis(valor);
    }
    return mapa;
}

std::string _pasta_configurada(const fs::path& base, std::vector<std::string>* diario)
{
    const auto mapa = _ler_ini(base, diario);
    if (mapa.empty()) return {};
    const auto it = mapa.find("pasta_dados");
    // Tested again although _ler_ini skips empty values, because expanding a variable that is set
    // but empty can leave nothing.
    if (it != mapa.end() && !it->second.empty()) {
        if (diario) diario->push_back(std::string(_ARQ_CONFIG_TI) + " pede: " + it->second);
        return it->second;
    }
    if (diario) diario->push_back(std::string(_ARQ_CONFIG_TI) + " encontrado, sem 'pasta_dados' utilizavel");
    return {};
}

// Reads the file on each call, so a changed setting takes effect without a restart. An empty
// result stands for a missing key, a missing file or an unreadable one.
std::string valor_ini(const std::string& chave)
{
    const auto mapa = _ler_ini(PASTA_BASE());
    const auto it = mapa.find(minusculas(aparar(chave)));
    return it == mapa.end() ? std::string() : it->second;
}

// The section name is not used in the lookup: a key is found whichever heading it stands under, so
// key names must be unique across the file.
std::optional<std::string> valor_ini(const std::string& /*secao*/, const std::string& chave)
{
    std::string v = valor_ini(chave);
    if (v.empty()) return std::nullopt;
    return v;
}

// Tests only that the file exists; one that cannot be read or holds no usable line still counts.
bool tem_ini()
{
    std::error_code ec;
    return fs::is_regular_file(PASTA_BASE() / _ARQ_CONFIG_TI, ec);
}

}  // namespace veltramond::base
