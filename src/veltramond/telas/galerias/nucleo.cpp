/*
 * Lists, names, moves and reads gallery files using plain paths and UTF-8 byte strings. File
 * listings share one directory walk and differ in the filter they pass to it. Moves pick a free
 * name first and rely on the non-replacing move to settle a race for that name. Trimming, previews
 * and validation share one code point decoder, so they agree on which bytes are malformed. The
 * usage map comes from a replaceable source held for the whole process behind a mutex, which is
 * released before the source runs.
 */
#include "telas/galerias/nucleo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "base/log_arquivo.h"
#include "base/texto_erro.h"
#include "telas/galerias/modulo.h"

namespace veltramond::telas::galerias {

namespace {

// Works byte by byte, so a multi-byte UTF-8 letter is not folded as one character. The lambda
// takes unsigned char because std::tolower is undefined for negative values.
std::string minusculas(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string nome_u8(const fs::path& p)
{
    const auto u = p.filename().u8string();
    return std::string(u.begin(), u.end());
}

// Goes through char8_t because a path built from a plain std::string is read in the platform's
// narrow encoding, which need not be UTF-8.
fs::path junto(const fs::path& pasta, const std::string& nome)
{
    return pasta / fs::path(std::u8string(nome.begin(), nome.end()));
}

// Decodes one UTF-8 code point at `i`; -1 on a malformed sequence.
long proximo_cp(std::string_view s, std::size_t& i)
{
    const auto c0 = static_cast<unsigned char>(s[i]);
    int n = 0;
    long cp = 0;
    if (c0 < 0x80) {
        ++i;
        return c0;
    }
    // The lead byte tells how many continuation bytes follow, and each adds six bits. E2 80 A6
    // gives n = 2 and cp = 2, then 0x80, then 0x2026.
    if ((c0 & 0xE0) == 0xC0) {
        n = 1;
        cp = c0 & 0x1F;
    } else if ((c0 & 0xF0) == 0xE0) {
        n = 2;
        cp = c0 & 0x0F;
    } else if ((c0 & 0xF8) == 0xF0) {
        n = 3;
        cp = c0 & 0x07;
    } else
        return -1;
    for (int k = 1; k <= n; ++k) {
        if (i + static_cast<std::size_t>(k) >= s.size()) return -1;
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr long minimo[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimo[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    // The index advances only after a complete, valid sequence. On -1 it stays where it was, so a
    // caller that goes on must step over one byte itself or loop forever.
    i += static_cast<std::size_t>(n) + 1;
    return cp;
}

bool utf8_valido(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size())
        if (proximo_cp(s, i) < 0) return false;
    return true;
}

bool eh_espaco(long cp)
{
    return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool eh_quebra(long cp)
{
    // Each of these is also a space for eh_espaco. Tab and 0x1F are spaces that do not end a line.
    return cp == '\n' || cp == '\r' || cp == 0x0B || cp == 0x0C || (cp >= 0x1C && cp <= 0x1E) || cp == 0x85 ||
           cp == 0x2028 || cp == 0x2029;
}

// Needs a code point of zero or more: -1 would pass the first test and be written as a single
// byte. linha_previa swaps malformed input for U+FFFD before calling it.
void anexar_cp(std::string& out, long cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

template <typename Filtro>
std::vector<std::string> arquivos_de(const fs::path& pasta, Filtro filtro)
{
    std::vector<std::string> nomes;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error midway ends the walk with
    // the names found so far.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        // A separate code for the entry, so one unreadable file is skipped without ending the loop
        // through `ec`.
        std::error_code ec2;
        if (!it->is_regular_file(ec2) || !filtro(it->path())) continue;
        nomes.push_back(nome_u8(it->path()));
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

}  // namespace

base::LogDeModulo& log_gal() { return base::log_de_modulo("GALERIA"); }

void _log_gal(std::string_view msg) noexcept
{
    // The function is noexcept, so an exception leaving it would end the process; the string copy
    // is inside the try for that reason too.
    try {
        log_gal().escrever(std::string(msg));
    } catch (...) {
    }
}

std::string _preparar_pastas(const fs::path& raiz, std::string_view lixeira)
{
    for (const fs::path& p : {raiz, raiz / fs::path(std::u8string(lixeira.begin(), lixeira.end()))}) {
        std::error_code ec;
        fs::create_directories(p, ec);
        // Something other than a folder may already hold this name. Whenever is_directory says no,
        // the code ends as not_a_directory.
        if (!ec && !fs::is_directory(p, ec)) ec = std::make_error_code(std::errc::not_a_directory);
        if (ec) {
            const auto u = raiz.u8string();
            return base::texto_do_erro(ec, log_gal(), "pasta nao gravavel: " + std::string(u.begin(), u.end()));
        }
    }
    return {};
}

std::vector<std::string> listar_subpastas(const fs::path& raiz, std::string_view lixeira)
{
    std::vector<std::string> nomes;
    std::error_code ec;
    for (fs::directory_iterator it(raiz, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ec2;
        const std::string nome = nome_u8(it->path());
        if (it->is_directory(ec2) && nome != lixeira) nomes.push_back(nome);
    }
    // Names that differ only in case compare equal, and the stable sort keeps them in the order
    // the directory gave them.
    std::stable_sort(nomes.begin(), nomes.end(),
                     [](const std::string& a, const std::string& b) { return minusculas(a) < minusculas(b); });
    return nomes;
}

std::vector<std::string> arquivos_imagem(const fs::path& pasta)
{
    return arquivos_de(pasta, [](const fs::path& p) { return eh_imagem(p); });
}

std::vector<std::string> arquivos_texto(const fs::path& pasta)
{
    return arquivos_de(pasta, [](const fs::path& p) { return eh_texto(p); });
}

std::optional<std::string> nome_simples(std::string_view digitado)
{
    std::string nome = aparar(digitado);
    // Tests the trimmed name, so a padded ".." is refused as well. Separators are refused because
    // the name, once joined to a folder, could lead out of it.
    if (nome.empty() || nome == "." || nome == ".." || nome.find_first_of("/\\:") != std::string::npos)
        return std::nullopt;
    return nome;
}

std::string nome_carimbado(const fs::path& pasta, const std::string& nome, std::int64_t segundos)
{
    if (!nome_ocupado(pasta, nome)) return nome;
    const auto [base, ext] = base_ext(nome);
    std::string candidato = base + "_" + std::to_string(segundos) + ext;
    // Counts from 2 because the stamp without a number is the first candidate. The name is free
    // only at the moment of the check, which is why mover_para_pasta can ask again.
    for (long n = 2; nome_ocupado(pasta, candidato); ++n)
        candidato = base + "_" + std::to_string(segundos) + "_" + std::to_string(n) + ext;
    return candidato;
}

std::int64_t agora_segundos()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<fs::path> mover_para_pasta(const fs::path& de, const fs::path& pasta, RegraNome regra, std::string* erro)
{
    const std::string nome = nome_u8(de);
    // The name is chosen again on each pass, since another process may take it between the check
    // and the move. The bound ends the loop if every attempt loses that race.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        std::string alvo = nome;
        if (nome_ocupado(pasta, nome))
            alvo = regra == RegraNome::numerada ? nome_numerado(pasta, nome)
                                                : nome_carimbado(pasta, nome, agora_segundos());
        bool ocupado = false;
        const fs::path destino = junto(pasta, alvo);
        if (mover_sem_substituir(de, destino, erro, &ocupado)) return destino;
        // Any failure other than a taken name would not be cured by a new name, so it ends the
        // attempts at once.
        if (!ocupado) return std::nullopt;
    }
    return std::nullopt;
}

std::string aparar(std::string_view texto)
{
    // Records where each code point starts, so the end can be trimmed without decoding backwards.
    // A malformed byte counts as one non-space character and stays unchanged in the result.
    std::vector<std::pair<std::size_t, long>> cps;
    std::size_t i = 0;
    while (i < texto.size()) {
        const std::size_t inicio = i;
        long cp = proximo_cp(texto, i);
        if (cp < 0) {
            cp = 0xFFFD;
            i = inicio + 1;
        }
        cps.emplace_back(inicio, cp);
    }
    std::size_t a = 0, b = cps.size();
    while (a < b && eh_espaco(cps[a].second)) ++a;
    while (b > a && eh_espaco(cps[b - 1].second)) --b;
    if (a == b) return {};
    const std::size_t ini = cps[a].first;
    // The cut ends where the first trimmed character starts. For a no-break space (two bytes),
    // "ab" and a space, the starts are 0, 2, 3 and 4, so bytes 2 to 4 give "ab".
    const std::size_t fim = b < cps.size() ? cps[b].first : texto.size();
    return std::string(texto.substr(ini, fim - ini));
}

std::string cortar_linhas(const std::string& texto, int limite)
{
    std::size_t pos = 0;
    for (int n = 0; n < limite; ++n) {
        pos = texto.find('\n', pos);
        if (pos == std::string::npos) return texto;
        // The feed that ends the last kept line is dropped: with a limit of 2, "a\nb\nc" becomes
        // "a\nb". A limit of zero or less skips the loop and returns the whole text.
        if (n + 1 == limite) return texto.substr(0, pos);
        ++pos;
    }
    return texto;
}

std::string linha_previa(const std::string& texto)
{
    std::string linha;
    std::size_t i = 0;
    auto tratar = [](const std::string& l) -> std::optional<std::string> {
        const std::string a = aparar(l);
        if (a.empty()) return std::nullopt;
        std::size_t j = 0;
        int n = 0;
        while (j < a.size() && n < 80) {
            if (proximo_cp(a, j) < 0) ++j;
            ++n;
        }
        // A line of exactly 80 code points has been used up here and gets no ellipsis.
        if (j >= a.size()) return a;
        return a.substr(0, j) + "\xE2\x80\xA6";
    };
    while (i < texto.size()) {
        const std::size_t inicio = i;
        long cp = proximo_cp(texto, i);
        if (cp < 0) {
            i = inicio + 1;
            cp = 0xFFFD;
        }
        if (eh_quebra(cp)) {
            if (cp == '\r' && i < texto.size() && texto[i] == '\n') ++i;
            if (auto r = tratar(linha)) return *r;
            linha.clear();
        } else {
            anexar_cp(linha, cp);
        }
    }
    // The last line may have no break after it, so it is tried once the loop ends.
    if (auto r = tratar(linha)) return *r;
    return {};
}

Leitura ler_arquivo(const fs::path& caminho)
{
    Leitura r;
    std::error_code ec;
    const auto tamanho = fs::file_size(caminho, ec);
    if (ec || !fs::is_regular_file(caminho, ec)) {
        r.erro = "ausente";
        return r;
    }
    std::string ext = minusculas(caminho.extension().string());
    // A DOCX is a packed file, so it leaves before the byte limit and the UTF-8 check below, which
    // concern plain text.
    if (ext == ".docx") {
        auto texto = ler_docx(caminho);
        if (!texto) {
            r.erro = "docx_invalido";
            return r;
        }
        r.ok = true;
        r.texto = std::move(*texto);
        return r;
    }
    if (tamanho > LIMITE_TEXTO_BYTES) {
        r.erro = "grande";
        return r;
    }
    std::ifstream f(caminho, std::ios::binary);
    if (!f) {
        r.erro = "ausente";
        return r;
    }
    std::string bruto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bruto.compare(0, 3, "\xEF\xBB\xBF") == 0) bruto.erase(0, 3);
    if (!utf8_valido(bruto)) {
        r.erro = "nao_utf8";
        return r;
    }
    std::string texto;
    texto.reserve(bruto.size());
    // A lone carriage return and a CR LF pair each become one line feed: "a\r\nb\rc" turns into
    // "a\nb\nc".
    for (std::size_t i = 0; i < bruto.size(); ++i) {
        if (bruto[i] == '\r') {
            texto += '\n';
            if (i + 1 < bruto.size() && bruto[i + 1] == '\n') ++i;
        } else {
            texto += bruto[i];
        }
    }
    // RTF is also recognised by its opening characters, so one saved as .txt is not shown with its
    // control words.
    if (ext == ".rtf" || texto.compare(0, 5, "{\\rtf") == 0) {
        auto plano = rtf_para_texto(texto);
        if (!plano) {
            r.erro = "rtf_invalido";
            return r;
        }
        texto = std::move(*plano);
    }
    r.ok = true;
    r.texto = std::move(texto);
    return r;
}

// ---- Usage map ----

namespace {
std::mutex g_fonte_mutex;
// Callers must hold g_fonte_mutex while they use the returned reference.
std::function<MapaUso()>& fonte_uso()
{
    static std::function<MapaUso()> f;
    return f;
}
}  // namespace

void definir_fonte_uso(std::function<MapaUso()> fonte)
{
    std::lock_guard trava(g_fonte_mutex);
    fonte_uso() = std::move(fonte);
}

std::optional<MapaUso> ler_uso()
{
    std::function<MapaUso()> f;
    {
        std::lock_guard trava(g_fonte_mutex);
        // Runs a copy outside the lock: the source may be slow, and one that called
        // definir_fonte_uso would deadlock on a mutex already held.
        f = fonte_uso();
    }
    try {
        // An empty function means the store, so setting one undoes an earlier replacement.
        return f ? f() : dados::gerenciador::uso_de_figuras();
    } catch (const std::exception& e) {
        _log_gal(std::string("mapa de uso ilegivel: ") + e.what());
    } catch (...) {
        _log_gal("mapa de uso ilegivel");
    }
    return std::nullopt;
}

std::string chave_uso(const fs::path& caminho) { return dados::gerenciador::chave_uso_figura(caminho); }

// The pointer refers to an entry inside `mapa`, so the map must outlive it; do not pass a
// temporary.
const dados::gerenciador::UsoFigura* info_uso(const MapaUso& mapa, const fs::path& caminho)
{
    const auto it = mapa.find(chave_uso(caminho));
    return it == mapa.end() ? nullptr : &it->second;
}

std::string lista_marcada(const std::vector<std::string>& nomes)
{
    std::string r;
    for (const auto& n : nomes) r += "\n\xE2\x80\xA2 " + n;
    return r;
}

}  // namespace veltramond::telas::galerias
