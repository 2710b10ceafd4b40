#pragma once

// Low-level pieces of the session-file reader: the CSV split, cell numbers
// and the UTF-8 check. Kept apart so they can be tested and fuzzed alone.

#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace analisador::core {

// The marks of 64 bytes of the text, one bit per byte: the commas, and apart
// the other characters the split stops at (LF, CR and the double quote).
// Shared by the split below and the reader's data-row loop.
struct Marcas {
    std::uint64_t virgulas;
    std::uint64_t outras;
};

inline Marcas marcas_64(const char* p)
{
#if defined(__SSE2__)
    const __m128i virgula = _mm_set1_epi8(',');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i aspas = _mm_set1_epi8('"');
    const auto bits = [](__m128i x) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(x)));
    };
    const auto de = [&](int k, Marcas& m) {
        // Written out per quarter: a loop over them left the shifts to a count in a register.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i o =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, aspas));
        m.virgulas |= bits(_mm_cmpeq_epi8(v, virgula)) << (16 * k);
        m.outras |= bits(o) << (16 * k);
    };
    Marcas m{0, 0};
    de(0, m);
    de(1, m);
    de(2, m);
    de(3, m);
    return m;
#else
    Marcas m{0, 0};
    for (int i = 0; i < 64; ++i) {
        if (p[i] == ',')
            m.virgulas |= std::uint64_t{1} << i;
        else if (p[i] == '\n' || p[i] == '\r' || p[i] == '"')
            m.outras |= std::uint64_t{1} << i;
    }
    return m;
#endif
}

// The last bytes of the text, copied out so that nothing past its end is read.
inline Marcas marcas_no_fim(const char* p, std::size_t resto)
{
    char copia[64] = {};
    std::memcpy(copia, p, resto);
    return marcas_64(copia);
}

inline Marcas marcas(const char* p, std::size_t resto) { return resto >= 64 ? marcas_64(p) : marcas_no_fim(p, resto); }

inline int zeros_a_direita(std::uint64_t m)
{
#if defined(__GNUC__)
    return __builtin_ctzll(m);
#else
    int n = 0;
    while (!(m & 1)) {
        m >>= 1;
        ++n;
    }
    return n;
#endif
}

// Text that the CSV split refuses (unterminated quote, lone CR, a cell longer
// than the limit) or a number that has no whole value (infinite).
class ErroCsv : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rows of a CSV text, one at a time: comma between cells, double quotes round
// a cell that holds commas, quotes or line breaks, a doubled quote inside,
// LF or CR LF at line ends (a CR that ends the text ends its row: the text
// was cut before the LF). An empty line is a row with no cells.
class LinhasCsv {
public:
    static constexpr std::size_t LIMITE_CELULA = 131072;

    // How a quoted cell still open where the text ends is read. `inteiro`:
    // the text is refused (ErroCsv). `pode_estar_cortado`: the text was cut
    // inside that cell; the cell holds what is there, its row ends with the
    // text, and cortada_em_aspas() says so.
    enum class Fim { inteiro, pode_estar_cortado };

    explicit LinhasCsv(std::string_view texto, Fim fim = Fim::inteiro);

    // Next row into celulas(); false at the end of the text. Throws ErroCsv.
    // Cells past the first max_celulas are checked like the others but not kept.
    bool proxima(std::size_t max_celulas = std::numeric_limits<std::size_t>::max());
    const std::vector<std::string_view>& celulas() const { return celulas_; }
    // Where the next row starts in the text.
    std::size_t posicao() const { return pos_; }
    // Go on from `pos`, the start of a row that the caller reached by
    // reading the rows before it some other way.
    void recomecar_em(std::size_t pos);
    // The text ended inside a quoted cell (read with Fim::pode_estar_cortado).
    bool cortada_em_aspas() const { return cortada_em_aspas_; }

private:
    // The quoted cell that starts at `pos`, decoded into `celula`; the
    // position of the separator (or the text's end) after it.
    std::size_t celula_citada(std::size_t pos, std::string_view& celula);

    std::string_view texto_;
    Fim fim_ = Fim::inteiro;
    bool cortada_em_aspas_ = false;
    std::size_t pos_ = 0;
    // The separators of 64 bytes from bloco_ on, one bit per byte, commas
    // apart from line ends and quotes: an unquoted cell ends at the next set
    // bit without a test per byte.
    std::size_t bloco_ = 0;
    std::uint64_t virgulas_ = 0;
    std::uint64_t outras_ = 0;
    std::vector<std::string_view> celulas_;
    std::deque<std::string> citadas_;  // decoded quoted cells; a deque keeps them in place
};

std::string_view aparar(std::string_view s);

// The cell's number (blanks around ignored, sign, fraction, exponent, inf and
// nan), or nothing when the text is no number.
std::optional<double> numero_da_celula(std::string_view s);

// The number truncated toward zero; nothing for no number or NaN. A finite
// value beyond 64-bit integers gives the nearest end of their range.
// Throws ErroCsv for an infinite value.
std::optional<std::int64_t> inteiro_da_celula(std::string_view s);

// A whole number in decimal digits after at most one sign, nothing else;
// beyond 64 bits, the nearest end of the range.
std::optional<std::int64_t> inteiro_decimal(std::string_view s);

bool utf8_valido(std::string_view s);

// The length of the well-formed UTF-8 sequence whose lead byte, not ASCII,
// is s[i]; 0 when there is none there (bytes past s's end are missing).
std::size_t sequencia_utf8_em(std::string_view s, std::size_t i);

// The session program writes every typed text that a spreadsheet could run
// as a formula with a leading "'" (one that starts with = + - @, a tab or a
// CR, or a full-width = + - @, unless it is a sign before a plain number,
// alone or followed by plain words). This undoes it: the cell without that
// apostrophe when the rest is such a text, the cell unchanged otherwise.
std::string_view texto_digitado(std::string_view celula);

// Quick forms for the cells a session is made of, inline for the reader's
// row loop. Where they answer (true) the value is the one the general
// readers above give; false sends the cell to those.

// One to 18 digits, nothing else.
inline bool inteiro_so_digitos(std::string_view s, std::int64_t& v)
{
    if (s.size() == 1) {
        // Most cells of a session (padding columns, figure counts, lags) hold one digit.
        const auto d = static_cast<unsigned>(static_cast<unsigned char>(s[0])) - '0';
        if (d > 9) return false;
        v = static_cast<std::int64_t>(d);
        return true;
    }
    if (s.size() - 2 < 3) {
        // Two to four digits (times, counts): straight on, no loop.
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        const unsigned d0 = p[0] - 48u;
        const unsigned d1 = p[1] - 48u;
        if (d0 > 9 || d1 > 9) return false;
        unsigned r = d0 * 10 + d1;
        if (s.size() > 2) {
            const unsigned d2 = p[2] - 48u;
            if (d2 > 9) return false;
            r = r * 10 + d2;
            if (s.size() > 3) {
                const unsigned d3 = p[3] - 48u;
                if (d3 > 9) return false;
                r = r * 10 + d3;
            }
        }
        v = static_cast<std::int64_t>(r);
        return true;
    }
    if (s.empty() || s.size() > 18) return false;
    std::int64_t r = 0;
    for (const char c : s) {
        const auto d = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
        if (d > 9) return false;
        r = r * 10 + static_cast<std::int64_t>(d);
    }
    v = r;
    return true;
}

// Digits with one point between them, 15 digits at most, after an optional
// sign. The digits as a whole number and the power of ten are both exact
// doubles, so their quotient is the correctly rounded value.
inline bool decimal_curto(std::string_view s, double& v)
{
    static constexpr double POTENCIAS[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    bool negativo = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negativo = s[0] == '-';
        i = 1;
    }
    std::uint64_t m = 0;
    int digitos = 0;
    int antes = -1;  // digits before the point, once it is seen
    for (; i < s.size(); ++i) {
        const auto d = static_cast<unsigned>(static_cast<unsigned char>(s[i])) - '0';
        if (d <= 9) {
            if (++digitos > 15) return false;
            m = m * 10 + d;
        } else if (s[i] == '.' && antes < 0) {
            antes = digitos;
        } else {
            return false;
        }
    }
    if (antes <= 0 || antes == digitos) return false;
    const double r = static_cast<double>(m) / POTENCIAS[digitos - antes];
    v = negativo ? -r : r;
    return true;
}

}  // namespace analisador::core
