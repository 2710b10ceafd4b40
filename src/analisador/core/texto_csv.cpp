#include "core/texto_csv.h"

#include "core/linhas_rapidas.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// The AVX2 build needs GCC's target pragma; other compilers build the plain one only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define VA_UTF8_AVX2 1
#endif

namespace analisador::core {

namespace {

bool eh_branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Characters that end an unquoted cell.
constexpr auto FIM_DE_CELULA = [] {
    std::array<bool, 256> t{};
    t[static_cast<unsigned char>(',')] = true;
    t[static_cast<unsigned char>('\n')] = true;
    t[static_cast<unsigned char>('\r')] = true;
    return t;
}();

}  // namespace

std::string_view aparar(std::string_view s)
{
    std::size_t i = 0;
    std::size_t f = s.size();
    while (i < f && eh_branco(s[i])) ++i;
    while (f > i && eh_branco(s[f - 1])) --f;
    return s.substr(i, f - i);
}

namespace {

// The marks of 64 bytes of the text from `inicio`, those already passed
// cleared. Held in locals of the row loop: as members, every cell stored
// would make the compiler read them again (a stored size may alias them).
struct Bloco {
    std::size_t inicio;
    Marcas m;
};

inline Bloco bloco_em(const char* p, std::size_t n, std::size_t pos)
{
    return {pos, pos < n ? marcas(p + pos, n - pos) : Marcas{0, 0}};
}

// The next mark of either kind at or after the position the block was left
// at, taken out of the block; the text's size when there is none.
inline std::size_t proxima_marca(const char* p, std::size_t n, Bloco& b)
{
    while ((b.m.virgulas | b.m.outras) == 0) {
        if (b.inicio + 64 >= n) {
            b.inicio = n;
            return n;
        }
        b = bloco_em(p, n, b.inicio + 64);
    }
    const std::uint64_t todas = b.m.virgulas | b.m.outras;
    const std::uint64_t menor = todas & (0 - todas);
    b.m.virgulas &= ~menor;
    b.m.outras &= ~menor;
    return b.inicio + static_cast<std::size_t>(zeros_a_direita(todas));
}

// The block from pos on: marks before it are dropped.
inline void ir_para(const char* p, std::size_t n, std::size_t pos, Bloco& b)
{
    // Rows are short: the next one almost always starts in the same block.
    if (pos - b.inicio < 64) [[likely]] {
        const std::uint64_t daqui = ~std::uint64_t{0} << (pos - b.inicio);
        b.m.virgulas &= daqui;
        b.m.outras &= daqui;
    } else if (pos > b.inicio) {
        b = bloco_em(p, n, pos);
    }
}

// The row from `pos` when it holds no quote, ends in LF, CR LF or the text's
// end and is no longer than a cell may be: its cells are the text between
// its commas, the first `max_celulas` put in `celulas`, and `pos` moves to
// the next row. False for any other row, which the general split then reads
// from the start.
inline bool linha_simples(const char* p, std::size_t n, std::size_t& pos, Bloco& b,
                          std::vector<std::string_view>& celulas, std::size_t max_celulas)
{
    // The cells are written through a local pointer over the list as the
    // previous row left it (rows are much alike), which grows only when a
    // row has more cells: adding each to the vector would store and load
    // its end again for every cell. Writing stops at `limite`: the list's
    // end or the last cell to keep, whichever comes first.
    std::string_view* saida = celulas.data();
    std::string_view* limite = saida + std::min(celulas.size(), max_celulas);
    // Room for more once `limite` is reached; false when every cell to keep is kept.
    const auto crescer = [&] {
        const std::size_t k = static_cast<std::size_t>(saida - celulas.data());
        if (k >= max_celulas) return false;
        celulas.resize(std::max(celulas.capacity(), 2 * k + 16));
        saida = celulas.data() + k;
        limite = celulas.data() + std::min(celulas.size(), max_celulas);
        return true;
    };
    const auto guardar = [&](std::size_t de, std::size_t ate) {
        if (saida != limite || crescer()) *saida++ = std::string_view(p + de, ate - de);
    };
    const auto fechar = [&](std::size_t proxima) {
        celulas.resize(static_cast<std::size_t>(saida - celulas.data()));
        pos = proxima;
        return true;
    };

    const std::size_t inicio = pos;
    std::size_t ini = pos;  // where the current cell starts
    const auto celulas_ate = [&](std::uint64_t virgulas) {
        for (;;) {
            for (; virgulas != 0 && saida != limite; virgulas &= virgulas - 1) {
                const std::size_t q = b.inicio + static_cast<std::size_t>(zeros_a_direita(virgulas));
                *saida++ = std::string_view(p + ini, q - ini);
                ini = q + 1;
            }
            if (virgulas == 0 || !crescer()) return;
        }
    };
    for (;;) {
        if (b.m.outras != 0) {
            const int k = zeros_a_direita(b.m.outras);
            celulas_ate(b.m.virgulas & ((std::uint64_t{1} << k) - 1));
            const std::size_t q = b.inicio + static_cast<std::size_t>(k);
            std::size_t proxima;
            if (p[q] == '\n')
                proxima = q + 1;
            else if (p[q] == '\r' && q + 1 < n && p[q + 1] == '\n')
                proxima = q + 2;
            else
                return false;
            if (q - inicio > LinhasCsv::LIMITE_CELULA) return false;
            guardar(ini, q);
            ir_para(p, n, proxima, b);
            return fechar(proxima);
        }
        celulas_ate(b.m.virgulas);
        if (b.inicio + 64 >= n) {
            if (n - inicio > LinhasCsv::LIMITE_CELULA) return false;
            guardar(ini, n);
            b = Bloco{n, {0, 0}};
            return fechar(n);
        }
        b = bloco_em(p, n, b.inicio + 64);
    }
}

}  // namespace

LinhasCsv::LinhasCsv(std::string_view texto, Fim fim) : texto_(texto), fim_(fim)
{
    const Marcas m = bloco_em(texto_.data(), texto_.size(), 0).m;
    virgulas_ = m.virgulas;
    outras_ = m.outras;
}

void LinhasCsv::recomecar_em(std::size_t pos)
{
    const Bloco b = bloco_em(texto_.data(), texto_.size(), pos);
    pos_ = pos;
    bloco_ = b.inicio;
    virgulas_ = b.m.virgulas;
    outras_ = b.m.outras;
}

bool LinhasCsv::proxima(std::size_t max_celulas)
{
    if (!citadas_.empty()) citadas_.clear();
    const std::size_t n = texto_.size();
    const char* const p = texto_.data();
    // A local position: the compiler cannot keep a member in a register
    // while it reads through a char pointer.
    std::size_t pos = pos_;
    if (pos >= n) {
        celulas_.clear();
        return false;
    }

    // A line end right away: an empty row.
    if (p[pos] == '\n' || p[pos] == '\r') {
        celulas_.clear();
        if (p[pos] == '\n') {
            pos_ = pos + 1;
            return true;
        }
        if (pos + 1 < n && p[pos + 1] == '\n') {
            pos_ = pos + 2;
            return true;
        }
        if (pos + 1 == n) {
            pos_ = n;
            return true;
        }
        throw ErroCsv("CR sem LF");
    }

    Bloco bloco{bloco_, {virgulas_, outras_}};
    ir_para(p, n, pos, bloco);
    const auto fim_da_linha = [&](std::size_t proxima_linha) {
        pos_ = proxima_linha;
        bloco_ = bloco.inicio;
        virgulas_ = bloco.m.virgulas;
        outras_ = bloco.m.outras;
        return true;
    };
    if (linha_simples(p, n, pos, bloco, celulas_, max_celulas)) return fim_da_linha(pos);
    celulas_.clear();
    bloco = bloco_em(p, n, pos);

    // Each mark ends the cell that starts at `ini`, except a quote: one that
    // opens the cell starts a quoted cell, one further in is plain text.
    std::size_t ini = pos;
    for (;;) {
        std::size_t q = proxima_marca(p, n, bloco);
        std::string_view celula;
        if (q < n && p[q] == '"') {
            if (q != ini) continue;
            q = celula_citada(ini, celula);
            ir_para(p, n, q + 1, bloco);  // past the separator handled below
        } else {
            if (q - ini > LIMITE_CELULA) throw ErroCsv("celula longa demais");
            celula = std::string_view(p + ini, q - ini);
        }
        if (celulas_.size() < max_celulas) celulas_.push_back(celula);
        if (q >= n) return fim_da_linha(n);
        const char c = p[q];
        if (c == ',') {
            ini = q + 1;
            continue;
        }
        if (c == '\n') return fim_da_linha(q + 1);
        // c == '\r'
        if (q + 1 < n && p[q + 1] == '\n') return fim_da_linha(q + 2);
        // A text that ends between a row's CR and its LF was cut there: the
        // row itself is whole.
        if (q + 1 == n) return fim_da_linha(n);
        throw ErroCsv("CR sem LF");
    }
}

std::size_t LinhasCsv::celula_citada(std::size_t pos, std::string_view& celula)
{
    const std::size_t n = texto_.size();
    const char* const p = texto_.data();
    std::string& cel = citadas_.emplace_back();
    ++pos;  // past the opening quote
    for (;;) {
        const void* aspas = pos < n ? std::memchr(p + pos, '"', n - pos) : nullptr;
        if (!aspas) {
            if (fim_ != Fim::pode_estar_cortado) throw ErroCsv("aspas sem fim");
            // Cut inside the cell: it holds what the text kept of it.
            cel.append(p + std::min(pos, n), p + n);
            cortada_em_aspas_ = true;
            pos = n;
            break;
        }
        const auto ate = static_cast<std::size_t>(static_cast<const char*>(aspas) - p);
        cel.append(p + pos, ate - pos);
        pos = ate + 1;  // past the quote
        if (pos < n && p[pos] == '"') {
            cel.push_back('"');
            ++pos;
            continue;
        }
        break;
    }
    // Text between the closing quote and the next comma belongs to the cell.
    while (pos < n && !FIM_DE_CELULA[static_cast<unsigned char>(p[pos])]) {
        if (p[pos] == '"') throw ErroCsv("aspas no meio da celula");
        cel.push_back(p[pos++]);
    }
    if (cel.size() > LIMITE_CELULA) throw ErroCsv("celula longa demais");
    celula = cel;
    return pos;
}

namespace {

// Plain whole numbers (what almost every cell of a session holds) without
// the general floating-point reader: up to 18 digits with an optional sign.
bool inteiro_simples(std::string_view s, std::int64_t& v)
{
    std::size_t i = 0;
    bool negativo = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negativo = s[0] == '-';
        i = 1;
    }
    if (i >= s.size() || s.size() - i > 18) return false;
    std::int64_t r = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        r = r * 10 + (c - '0');
    }
    v = negativo ? -r : r;
    return true;
}

}  // namespace

std::optional<double> numero_da_celula(std::string_view s)
{
    s = aparar(s);
    if (s.empty()) return std::nullopt;
    if (std::int64_t v = 0; inteiro_simples(s, v)) return static_cast<double>(v);
    if (double v = 0.0; decimal_curto(s, v)) return v;
    bool negativo = false;
    if (s[0] == '+' || s[0] == '-') {
        negativo = s[0] == '-';
        s.remove_prefix(1);
        if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
    }
    // from_chars also takes "nan(...)"; the usual text form does not.
    if (s.find('(') != std::string_view::npos) return std::nullopt;
    double v = 0.0;
    const auto [fim, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (fim != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero, like the usual readers.
        v = 0.0;
        std::size_t e = s.find_first_of("eE");
        const bool expoente_negativo = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        v = expoente_negativo ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negativo ? -v : v;
}

std::optional<std::int64_t> inteiro_da_celula(std::string_view s)
{
    if (std::int64_t r = 0; inteiro_simples(aparar(s), r)) return r;
    const auto v = numero_da_celula(s);
    if (!v || std::isnan(*v)) return std::nullopt;
    const double t = std::trunc(*v);
    if (std::isinf(t)) throw ErroCsv("numero sem valor inteiro");
    // A finite value past 64 bits stays at the nearest end of the range
    // (2^63 is exact as a double).
    if (t >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (t < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

std::optional<std::int64_t> inteiro_decimal(std::string_view s)
{
    std::size_t i = 0;
    bool negativo = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negativo = s[0] == '-';
        i = 1;
    }
    // One sign at most, then digits only ("--5" and "+-6" are no numbers).
    if (i >= s.size()) return std::nullopt;
    for (std::size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return std::nullopt;
    // Past 64 bits the value stays at the nearest end of the range, as a
    // data cell's does.
    const std::uint64_t limite = negativo ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const auto d = static_cast<std::uint64_t>(s[i] - '0');
        if (v > (limite - d) / 10) {
            v = limite;
            break;
        }
        v = v * 10 + d;
    }
    return negativo ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
}

namespace {

// The first byte from `i` on that is not ASCII, or `n`. A session's text is
// ASCII but for a few characters a row: the block's high bits give the byte
// at once, without a test per byte.
inline std::size_t fim_do_ascii(const unsigned char* p, std::size_t i, std::size_t n)
{
#if defined(__SSE2__)
    // Long runs 64 bytes at a time; the block that holds such a byte is then
    // searched 16 bytes at a time.
    for (; i + 64 <= n; i += 64) {
        const auto* q = reinterpret_cast<const __m128i*>(p + i);
        const __m128i ou = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                        _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
        if (_mm_movemask_epi8(ou) != 0) break;
    }
    for (; i + 16 <= n; i += 16) {
        const auto altos =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
        if (altos != 0) return i + static_cast<std::size_t>(zeros_a_direita(altos));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        std::uint64_t bloco;
        std::memcpy(&bloco, p + i, 8);
        if (bloco & 0x8080808080808080ULL) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

}  // namespace

namespace {

// The length of the well-formed sequence whose lead byte, not ASCII, is at
// p[i]; 0 when there is none there.
inline std::size_t sequencia_utf8(const unsigned char* p, std::size_t i, std::size_t n)
{
    const unsigned char c = p[i];
    std::size_t len = 0;
    unsigned char min2 = 0x80;
    unsigned char max2 = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) min2 = 0xA0;  // overlong
        if (c == 0xED) max2 = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) min2 = 0x90;
        if (c == 0xF4) max2 = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + len > n) return 0;
    if (p[i + 1] < min2 || p[i + 1] > max2) return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (p[i + k] < 0x80 || p[i + k] > 0xBF) return 0;
    return len;
}

}  // namespace

namespace {

// The sequences whose bytes `altos` marks in the 64 bytes from `i`, each
// checked where it starts and its bytes taken out of the marks, so a row's
// one or two such characters cost no new scan from the byte after them;
// `i` moves to the next block (past a sequence that runs over this one's
// end). False at a malformed sequence.
inline bool sequencias_do_bloco(const unsigned char* p, std::size_t n, std::size_t& i, std::uint64_t altos)
{
    std::size_t proximo = i + 64;
    while (altos != 0) {
        const std::size_t j = i + static_cast<std::size_t>(zeros_a_direita(altos));
        const std::size_t len = sequencia_utf8(p, j, n);
        if (len == 0) return false;
        const std::size_t depois = j + len - i;
        if (depois >= 64) {
            // The sequence runs to or past the block's end.
            proximo = j + len;
            break;
        }
        altos &= ~std::uint64_t{0} << depois;
    }
    i = proximo;
    return true;
}

#if defined(__SSE2__)
// The text's whole 64-byte blocks from `i`, their high bits marking every
// byte of a sequence at once; `i` ends at the first byte after them.
bool blocos_utf8(const unsigned char* p, std::size_t n, std::size_t& i)
{
    while (i + 64 <= n) {
        const auto* q = reinterpret_cast<const __m128i*>(p + i);
        const auto altos_de = [&](int k) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(q + k))));
        };
        if (!sequencias_do_bloco(p, n, i,
                                 altos_de(0) | (altos_de(1) << 16) | (altos_de(2) << 32) | (altos_de(3) << 48)))
            return false;
    }
    return true;
}
#endif

#if defined(VA_UTF8_AVX2)
// The same, 32 bytes at a time without a branch per sequence, for the
// processors with AVX2 (the choice the quick row loop makes, see
// linhas_rapidas.h). Each byte is judged with the three before it: three
// table lookups on the high and low halves of the byte before and the high
// half of the byte itself give the faults a pair can show (a lead without
// its continuation, a continuation without its lead, overlong forms,
// surrogates, code points past U+10FFFF); the third and fourth bytes of a
// sequence are those two and three after a lead of three or four. `i` ends
// at the first byte not judged, the start of a sequence the last 32 bytes
// leave unfinished included, for the plain check to go on from there.
#pragma GCC push_options
#pragma GCC target("avx2")
bool blocos_utf8_avx2(const unsigned char* p, std::size_t n, std::size_t& i)
{
    // The tables keep one 16-byte lane to a row: laid out by hand.
    // clang-format off
    constexpr char CURTA = 1 << 0;          // a lead not followed by its continuation
    constexpr char LONGA = 1 << 1;          // a continuation after ASCII
    constexpr char SOBRELONGA_3 = 1 << 2;   // E0 80..9F
    constexpr char GRANDE = 1 << 3;         // F4 90.., F5..
    constexpr char SUBSTITUTO = 1 << 4;     // ED A0..BF
    constexpr char SOBRELONGA_2 = 1 << 5;   // C0, C1
    constexpr char GRANDE_1000 = 1 << 6;    // F5.. 80..8F
    constexpr char SOBRELONGA_4 = 1 << 6;   // F0 80..8F
    constexpr char DUAS_CONT = static_cast<char>(1 << 7);  // a continuation after a continuation
    constexpr char VAI = CURTA | LONGA | DUAS_CONT;
    const __m256i alto_1 = _mm256_setr_epi8(
        LONGA, LONGA, LONGA, LONGA, LONGA, LONGA, LONGA, LONGA, DUAS_CONT, DUAS_CONT, DUAS_CONT, DUAS_CONT,
        CURTA | SOBRELONGA_2, CURTA, CURTA | SOBRELONGA_3 | SUBSTITUTO, CURTA | GRANDE | GRANDE_1000 | SOBRELONGA_4,
        LONGA, LONGA, LONGA, LONGA, LONGA, LONGA, LONGA, LONGA, DUAS_CONT, DUAS_CONT, DUAS_CONT, DUAS_CONT,
        CURTA | SOBRELONGA_2, CURTA, CURTA | SOBRELONGA_3 | SUBSTITUTO, CURTA | GRANDE | GRANDE_1000 | SOBRELONGA_4);
    constexpr char G = GRANDE | GRANDE_1000;
    const __m256i baixo_1 = _mm256_setr_epi8(
        VAI | SOBRELONGA_3 | SOBRELONGA_2 | SOBRELONGA_4, VAI | SOBRELONGA_2, VAI, VAI, VAI | GRANDE, VAI | G, VAI | G,
        VAI | G, VAI | G, VAI | G, VAI | G, VAI | G, VAI | G, VAI | G | SUBSTITUTO, VAI | G, VAI | G,
        VAI | SOBRELONGA_3 | SOBRELONGA_2 | SOBRELONGA_4, VAI | SOBRELONGA_2, VAI, VAI, VAI | GRANDE, VAI | G, VAI | G,
        VAI | G, VAI | G, VAI | G, VAI | G, VAI | G, VAI | G, VAI | G | SUBSTITUTO, VAI | G, VAI | G);
    constexpr char C80 = LONGA | SOBRELONGA_2 | DUAS_CONT | SOBRELONGA_3 | GRANDE_1000 | SOBRELONGA_4;
    constexpr char C90 = LONGA | SOBRELONGA_2 | DUAS_CONT | SOBRELONGA_3 | GRANDE;
    constexpr char CA0 = LONGA | SOBRELONGA_2 | DUAS_CONT | SUBSTITUTO | GRANDE;
    const __m256i alto_2 = _mm256_setr_epi8(
        CURTA, CURTA, CURTA, CURTA, CURTA, CURTA, CURTA, CURTA, C80, C90, CA0, CA0, CURTA, CURTA, CURTA, CURTA,
        CURTA, CURTA, CURTA, CURTA, CURTA, CURTA, CURTA, CURTA, C80, C90, CA0, CA0, CURTA, CURTA, CURTA, CURTA);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // Unfinished at the end: a lead of two or more last, of three or more
    // one before, of four two before.
    const __m256i maximos = _mm256_setr_epi8(
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    // clang-format on
    __m256i erro = _mm256_setzero_si256();
    __m256i anterior = _mm256_setzero_si256();
    __m256i inacabada = _mm256_setzero_si256();
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        if (_mm256_movemask_epi8(x) == 0) {
            erro = _mm256_or_si256(erro, inacabada);
            inacabada = _mm256_setzero_si256();
        } else {
            const __m256i meio = _mm256_permute2x128_si256(anterior, x, 0x21);
            const __m256i ant1 = _mm256_alignr_epi8(x, meio, 15);
            const __m256i ant2 = _mm256_alignr_epi8(x, meio, 14);
            const __m256i ant3 = _mm256_alignr_epi8(x, meio, 13);
            const __m256i casos = _mm256_and_si256(
                _mm256_and_si256(_mm256_shuffle_epi8(alto_1, _mm256_and_si256(_mm256_srli_epi16(ant1, 4), nibble)),
                                 _mm256_shuffle_epi8(baixo_1, _mm256_and_si256(ant1, nibble))),
                _mm256_shuffle_epi8(alto_2, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
            const __m256i terceiro = _mm256_subs_epu8(ant2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
            const __m256i quarto = _mm256_subs_epu8(ant3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
            // At or above 0x80 exactly for a lead of three (four) bytes two (three) before.
            const __m256i deve_cont =
                _mm256_and_si256(_mm256_or_si256(terceiro, quarto), _mm256_set1_epi8(static_cast<char>(0x80)));
            erro = _mm256_or_si256(erro, _mm256_xor_si256(deve_cont, casos));
            inacabada = _mm256_subs_epu8(x, maximos);
        }
        anterior = x;
    }
    if (!_mm256_testz_si256(erro, erro)) return false;
    if (!_mm256_testz_si256(inacabada, inacabada)) {
        // Back to the lead of the sequence the judged bytes leave unfinished.
        if (i >= 3 && p[i - 3] >= 0xF0)
            i -= 3;
        else if (i >= 2 && p[i - 2] >= 0xE0)
            i -= 2;
        else
            i -= 1;
    }
    return true;
}
#pragma GCC pop_options
#endif

}  // namespace

std::size_t sequencia_utf8_em(std::string_view s, std::size_t i)
{
    return sequencia_utf8(reinterpret_cast<const unsigned char*>(s.data()), i, s.size());
}

bool utf8_valido(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
#if defined(VA_UTF8_AVX2)
    if (_varredura_em_uso() == CaminhoVarredura::avx2) {
        if (!blocos_utf8_avx2(p, n, i)) return false;
    } else if (!blocos_utf8(p, n, i)) {
        return false;
    }
#elif defined(__SSE2__)
    if (!blocos_utf8(p, n, i)) return false;
#endif
    while (i < n) {
        i = fim_do_ascii(p, i, n);
        if (i >= n) break;
        const std::size_t len = sequencia_utf8(p, i, n);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

namespace {

// Next code point from `i` (advanced past it); a malformed byte stands for
// itself above ASCII, like a letter.
char32_t ponto_de_codigo(std::string_view s, std::size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (n == 0) {
        ++i;
        return b;
    }
    if (n < 0 || s.size() - i <= static_cast<std::size_t>(n)) {
        ++i;
        return 0x80 + b;
    }
    char32_t cp = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c >> 6) != 0x2) {
            ++i;
            return 0x80 + b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(n) + 1;
    return cp;
}

// Full-width forms read as the ASCII character they copy.
char32_t como_ascii(char32_t c) { return (c >= 0xFF01 && c <= 0xFF5E) ? c - 0xFEE0 : c; }

bool sinal_e_numero(std::string_view s)
{
    std::size_t i = 0;
    const char32_t sinal = como_ascii(ponto_de_codigo(s, i));
    if (sinal != '+' && sinal != '-') return false;
    bool algarismo = false;
    bool separador = false;
    while (i < s.size()) {
        const char32_t c = como_ascii(ponto_de_codigo(s, i));
        if (c >= '0' && c <= '9') {
            algarismo = true;
            continue;
        }
        if ((c == '.' || c == ',') && !separador) {
            separador = true;
            continue;
        }
        if (!algarismo || c != ' ') return false;
        while (i < s.size()) {
            const char32_t p = como_ascii(ponto_de_codigo(s, i));
            const bool simples = p >= 0x80 || (p >= '0' && p <= '9') || (p >= 'a' && p <= 'z') ||
                                 (p >= 'A' && p <= 'Z') || p == ' ' || p == '.' || p == ',';
            if (!simples) return false;
        }
        return true;
    }
    return algarismo;
}

}  // namespace

std::string_view texto_digitado(std::string_view celula)
{
    if (celula.size() < 2 || celula[0] != '\'') return celula;
    const std::string_view resto = celula.substr(1);
    std::size_t i = 0;
    const char32_t c = como_ascii(ponto_de_codigo(resto, i));
    const bool gatilho = c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
    return gatilho && !sinal_e_numero(resto) ? resto : celula;
}

}  // namespace analisador::core
