#include "core/linhas_rapidas.h"

#include "core/texto_csv.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

// The AVX2 build needs GCC's target pragma; other compilers build the plain one only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define VA_VARREDURA_AVX2 1
#endif

namespace analisador::core {

namespace {

// The cell of `len` bytes at `c` as plain digits, 1 to 18 (an empty cell
// reads 0 here: the callers that tell it apart look first).
[[gnu::always_inline]] inline bool digitos_em(const char* c, std::size_t len, std::int64_t& v)
{
    // One digit first: most cells of a session (padding columns, figure counts, lags) hold one.
    if (len == 1) [[likely]] {
        const auto d = static_cast<unsigned>(static_cast<unsigned char>(c[0])) - '0';
        v = static_cast<std::int64_t>(d);
        return d <= 9;
    }
    if (len == 0) {
        v = 0;
        return true;
    }
    return inteiro_so_digitos(std::string_view(c, len), v);
}

// U as the session program writes it, one digit, a point and four: the
// value decimal_curto gives (the same whole number over the same power of
// ten), without its loop. False for any other form.
// `oito`: the eight bytes from c are the text's to read; the cell's bytes
// are then checked and read as one word.
[[gnu::always_inline]] inline bool u_curto(const char* c, std::size_t len, bool oito, double& u)
{
    if (len != 6) return false;
    if (oito) [[likely]] {
        std::uint64_t x;
        std::memcpy(&x, c, 8);
        // Bytes 0 and 2 to 5 digits (their high half 3, and still 3 with 6
        // added), byte 1 the point; bytes 6 and 7 not the cell's. A byte
        // that carries when 6 is added fails the first test.
        if ((x & 0x0000F0F0F0F0FFF0) != 0x0000303030302E30 ||
            ((x + 0x0000060606060006) & 0x0000F0F0F0F000F0) != 0x0000303030300030)
            return false;
        const std::uint64_t d = x - 0x0000303030300030;
        const auto z = static_cast<std::uint32_t>(d >> 16);            // digits 2 to 5, one a byte
        const std::uint32_t pares = (z * 10 + (z >> 8)) & 0x00FF00FF;  // 2 and 3, 4 and 5 as numbers
        const std::uint32_t quatro = (pares & 0xFF) * 100 + (pares >> 16);
        u = static_cast<double>(static_cast<std::uint32_t>(d & 0xFF) * 10000 + quatro) / 1e4;
        return true;
    }
    if (c[1] != '.') return false;
    const auto d = [c](int i) { return static_cast<unsigned>(static_cast<unsigned char>(c[i])) - 48u; };
    const unsigned d0 = d(0);
    const unsigned d2 = d(2);
    const unsigned d3 = d(3);
    const unsigned d4 = d(4);
    const unsigned d5 = d(5);
    if ((d0 > 9) | (d2 > 9) | (d3 > 9) | (d4 > 9) | (d5 > 9)) return false;
    u = static_cast<double>(d0 * 10000 + d2 * 1000 + d3 * 100 + d4 * 10 + d5) / 1e4;
    return true;
}

constexpr std::size_t NENHUMA = ColunasDados::NENHUMA;

// Where a file's header puts the columns the quick loop reads; `total` is
// how many cells of a row it reads.
struct DisposicaoLida {
    static constexpr bool fixa = false;
    std::size_t fase;
    std::size_t pontos;
    std::size_t qtd;
    std::size_t lag;
    std::size_t u;
    std::size_t ref;
    std::size_t n_cliques;
    std::size_t total;
    std::size_t capacidade;  // the batch's
};

// The columns as the session program lays them out, nine click columns
// whatever the number of figures: known when the loop is built, its checks
// of absent columns and its loops over the cells are laid out whole.
struct DisposicaoDoPrograma {
    static constexpr bool fixa = true;
    static constexpr std::size_t fase = 1;
    static constexpr std::size_t n_cliques = 9;
    static constexpr std::size_t pontos = 11;
    static constexpr std::size_t ref = 13;
    static constexpr std::size_t qtd = 14;
    static constexpr std::size_t lag = 16;
    static constexpr std::size_t u = 18;
    static constexpr std::size_t total = 19;
    // A batch's rows for nine click columns (see LoteDados).
    static constexpr std::size_t capacidade = 256;

    static bool e_a_de(const ColunasDados& c, std::size_t n_celulas)
    {
        return c.tempo == 0 && c.fase == fase && c.n_cliques == n_cliques && c.pontos == pontos && c.ref == ref &&
               c.qtd == qtd && c.lag == lag && c.u == u && n_celulas == total;
    }
};

// The marks of 64 bytes a row is read from, and which of them are not ASCII.
struct MarcasDaLinha {
    std::uint64_t virgulas;
    std::uint64_t outras;  // line ends and quotes
    std::uint64_t altos;   // bytes not ASCII
};
// Only the line ends and quotes of 64 bytes, and the bytes not ASCII.
struct FimEAltos {
    std::uint64_t outras;
    std::uint64_t altos;
};

// The UTF-8 sequences that start at the bytes `altos` marks among the 64
// from q + b, each checked whole (within the `resto` bytes of the text from
// q), its own bytes then taken out of the marks. `depois` is where the last
// sequence checked in the row ends: a mark before it is one of that
// sequence's bytes. The two- and three-byte forms of a session's texts
// (accents, the dash) are checked here; the others as utf8_valido does.
[[gnu::noinline]] bool sequencias_da_linha(const char* q, std::size_t resto, std::size_t b, std::uint64_t altos,
                                           std::size_t& depois)
{
    if (depois > b) altos &= depois - b >= 64 ? 0 : ~std::uint64_t{0} << (depois - b);
    while (altos != 0) {
        const std::size_t j = b + static_cast<std::size_t>(zeros_a_direita(altos));
        const auto byte = [q](std::size_t i) { return static_cast<unsigned char>(q[i]); };
        const auto cont = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
        const unsigned c = byte(j);
        std::size_t len = 0;
        if (c >= 0xC2 && c <= 0xDF && j + 2 <= resto && cont(j + 1))
            len = 2;
        else if (c >= 0xE1 && c <= 0xEF && c != 0xED && j + 3 <= resto && cont(j + 1) && cont(j + 2))
            len = 3;
        else
            len = sequencia_utf8_em(std::string_view(q, resto), j);
        if (len == 0) return false;
        depois = j + len;
        altos &= depois - b >= 64 ? 0 : ~std::uint64_t{0} << (depois - b);
    }
    return true;
}

// sequencias_da_linha for the usual case, within the loop: the marks
// `altos` (of the 64 bytes from q + b, with no sequence of the row checked
// past b) are one three-byte sequence, as the dash of a session's rows, whose
// lead byte takes any two continuation bytes. False when they are not; then
// sequencias_da_linha answers.
[[gnu::always_inline]] inline bool so_um_de_tres(const char* q, std::size_t b, std::uint64_t altos, std::size_t& depois)
{
    const auto t = static_cast<unsigned>(zeros_a_direita(altos));
    if (depois > b || (altos >> t) != 7) return false;
    const std::size_t j = b + t;
    const unsigned c = static_cast<unsigned char>(q[j]);
    std::uint16_t seguintes;
    std::memcpy(&seguintes, q + j + 1, 2);
    if (c - 0xE1u > 0xEFu - 0xE1u || c == 0xED || (seguintes & 0xC0C0u) != 0x8080u) return false;
    depois = j + 3;
    return true;
}

bool tem_avx2()
{
#if defined(VA_VARREDURA_AVX2)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

namespace basico {

// The bytes of the 64 from `p` that are not ASCII, one bit each.
inline std::uint64_t altos_64(const char* x)
{
#if defined(__SSE2__)
    const auto de = [x](int k) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 16 * k)))));
    };
    return de(0) | (de(1) << 16) | (de(2) << 32) | (de(3) << 48);
#else
    std::uint64_t r = 0;
    for (int i = 0; i < 64; ++i) r |= std::uint64_t{static_cast<unsigned char>(x[i]) >= 0x80} << i;
    return r;
#endif
}

// The same of the text's last bytes, `resto` of them: copied out, so that
// nothing past its end is read.
inline std::uint64_t altos_aqui(const char* p, std::size_t resto)
{
    if (resto >= 64) [[likely]]
        return altos_64(p);
    char copia[64] = {};
    std::memcpy(copia, p, resto);
    return altos_64(copia);
}

#if defined(__SSE2__)
// The marks of 64 bytes from one load of each 16: commas (where `com_virgulas`),
// line ends and quotes, bytes not ASCII.
template <bool com_virgulas>
[[gnu::always_inline]] inline MarcasDaLinha marcas_64_sse2(const char* p)
{
    MarcasDaLinha m{0, 0, 0};
    const auto bits = [](__m128i x) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(x)));
    };
    const auto de = [&](int k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i o =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                         _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
        if constexpr (com_virgulas) m.virgulas |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(','))) << (16 * k);
        m.outras |= bits(o) << (16 * k);
        m.altos |= bits(v) << (16 * k);
    };
    de(0);
    de(1);
    de(2);
    de(3);
    return m;
}

inline MarcasDaLinha marcas_aqui(const char* p, std::size_t resto)
{
    if (resto >= 64) [[likely]]
        return marcas_64_sse2<true>(p);
    char copia[64] = {};
    std::memcpy(copia, p, resto);
    return marcas_64_sse2<true>(copia);
}
inline FimEAltos outras_aqui(const char* p, std::size_t resto)
{
    if (resto >= 64) [[likely]] {
        const MarcasDaLinha m = marcas_64_sse2<false>(p);
        return {m.outras, m.altos};
    }
    char copia[64] = {};
    std::memcpy(copia, p, resto);
    const MarcasDaLinha m = marcas_64_sse2<false>(copia);
    return {m.outras, m.altos};
}
#else
inline MarcasDaLinha marcas_aqui(const char* p, std::size_t resto)
{
    const Marcas m = marcas(p, resto);
    return {m.virgulas, m.outras, altos_aqui(p, resto)};
}
inline FimEAltos outras_aqui(const char* p, std::size_t resto)
{
    return {marcas(p, resto).outras, altos_aqui(p, resto)};
}
#endif

// Without the library call that std::popcount becomes on processors the
// build does not assume a count instruction of.
inline std::size_t contar_bits(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
}

// Which of the 32 bytes from `p` are digits, one bit each, and each byte
// less '0' into d[i].
inline std::uint64_t digitos_32(const char* p, unsigned char* d)
{
#if defined(__SSE2__)
    const auto de = [&](int k) {
        const __m128i y =
            _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), _mm_set1_epi8('0'));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k), y);
        return static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(y, _mm_set1_epi8(9)), y))));
    };
    return de(0) | (de(1) << 16);
#else
    std::uint64_t r = 0;
    for (int i = 0; i < 32; ++i) {
        d[i] = static_cast<unsigned char>(static_cast<unsigned char>(p[i]) - '0');
        r |= std::uint64_t{d[i] <= 9} << i;
    }
    return r;
#endif
}

// This build reads each cell on its own (see avx2::numeros_do_bloco), and
// the rows whose cells read run past their first 64 bytes in a call of its
// own (see fins_por_blocos).
constexpr bool NUMEROS_DE_UMA_VEZ = false;
constexpr bool BLOCOS_A_PARTE = true;
inline bool numeros_do_bloco(const char*, const std::uint32_t*, std::int64_t*, std::int64_t&, std::int64_t&,
                             std::int64_t&, std::int64_t&, bool&)
{
    return false;
}

#include "core/linhas_rapidas_corpo.h"

}  // namespace basico

#if defined(VA_VARREDURA_AVX2)
// Everything up to pop_options is built for AVX2, BMI and the count
// instruction; only tem_avx2() lets it run.
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")
namespace avx2 {

// The line ends and quotes of 32 bytes in one look-up: the byte each low
// half names ('\n', '\r' or '"', and for the other halves a byte whose low
// half is not theirs), compared with the byte itself. A byte not ASCII
// looks up 0, which it is not.
inline __m256i outras_32_avx2(__m256i x)
{
    const __m256i tabela = _mm256_setr_epi8(1, 0, '"', 0, 0, 0, 0, 0, 0, 0, '\n', 0, 0, '\r', 0, 0,  //
                                            1, 0, '"', 0, 0, 0, 0, 0, 0, 0, '\n', 0, 0, '\r', 0, 0);
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(tabela, x), x);
}

inline MarcasDaLinha marcas_64_avx2(const char* p)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i virgula = _mm256_set1_epi8(',');
    const auto bits = [](__m256i x) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(x)));
    };
    return {bits(_mm256_cmpeq_epi8(a, virgula)) | (bits(_mm256_cmpeq_epi8(b, virgula)) << 32),
            bits(outras_32_avx2(a)) | (bits(outras_32_avx2(b)) << 32), bits(a) | (bits(b) << 32)};
}

inline MarcasDaLinha marcas_aqui(const char* p, std::size_t resto)
{
    if (resto >= 64) [[likely]]
        return marcas_64_avx2(p);
    // The last bytes, copied out so that nothing past the text's end is read.
    char copia[64] = {};
    std::memcpy(copia, p, resto);
    return marcas_64_avx2(copia);
}

inline FimEAltos outras_64_avx2(const char* p)
{
    const auto de = [](const char* x, std::uint64_t& altos) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
        const __m256i o = outras_32_avx2(v);
        altos = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(o)));
    };
    std::uint64_t a0 = 0;
    std::uint64_t a1 = 0;
    const std::uint64_t o = de(p, a0) | (de(p + 32, a1) << 32);
    return {o, a0 | (a1 << 32)};
}

inline FimEAltos outras_aqui(const char* p, std::size_t resto)
{
    if (resto >= 64) [[likely]]
        return outras_64_avx2(p);
    char copia[64] = {};
    std::memcpy(copia, p, resto);
    return outras_64_avx2(copia);
}

inline std::size_t contar_bits(std::uint64_t x) { return static_cast<std::size_t>(__builtin_popcountll(x)); }

inline std::uint64_t digitos_32(const char* p, unsigned char* d)
{
    const __m256i y = _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), _mm256_set1_epi8('0'));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), y);
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(y, _mm256_set1_epi8(9)), y)));
}

// The numbers of a row of the program's layout among its first sixteen
// cells, all at once, eight cells to a register: time, phase, the nine
// click columns, points and the figure count (the reinforcement text and the
// cells not read are passed over). `fins` as the row loop has them, each
// cell read ending within the row, and the four bytes before the row
// readable. True only when each of these cells is at most
// four digits and nothing else, time and phase not empty: then the values
// are those the loop reads one cell at a time (an empty click cell reads 0,
// an empty figure count the number of click columns, empty points none),
// and the click counts are written to `cliques` (column k at k * the
// batch's rows). False leaves the row to the loop's own reading.
constexpr bool NUMEROS_DE_UMA_VEZ = true;
constexpr bool BLOCOS_A_PARTE = false;
inline bool numeros_do_bloco(const char* q, const std::uint32_t* fins, std::int64_t* cliques, std::int64_t& tempo,
                             std::int64_t& fase, std::int64_t& qtd, std::int64_t& pontos, bool& tem_pontos)
{
    using D = DisposicaoDoPrograma;
    static_assert(D::fase == 1 && D::n_cliques == 9 && D::pontos == 11 && D::ref == 13 && D::qtd == 14);
    const __m256i um = _mm256_set1_epi32(1);
    const __m256i quatro = _mm256_set1_epi32(4);
    const __m256i nove = _mm256_set1_epi8(9);
    const __m256i pesos_10_1 = _mm256_set1_epi16(0x010A);    // bytes 10, 1
    const __m256i pesos_100_1 = _mm256_set1_epi32(0x10064);  // halves 100, 1
    // Cells k0 .. k0 + 7: their lengths, and the bytes of each cell not
    // digits or past four, one mark per byte of its lane.
    const auto oito = [&](std::size_t k0, __m256i& valores, __m256i& tamanhos) {
        const __m256i fim = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fins + k0 + 1));
        const __m256i inicio = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fins + k0)), um);
        tamanhos = _mm256_sub_epi32(fim, inicio);
        // The four bytes before each cell's end, those before its start cleared.
        const auto em = [q, fins, k0](std::size_t k) {
            std::int32_t w;
            std::memcpy(&w, q + fins[k0 + 1 + k] - 4, 4);
            return w;
        };
        const __m256i x = _mm256_setr_epi32(em(0), em(1), em(2), em(3), em(4), em(5), em(6), em(7));
        const __m256i antes = _mm256_sub_epi32(_mm256_set1_epi32(32), _mm256_slli_epi32(tamanhos, 3));
        const __m256i y = _mm256_and_si256(_mm256_sub_epi8(x, _mm256_set1_epi8('0')),
                                           _mm256_sllv_epi32(_mm256_set1_epi32(-1), antes));
        valores = _mm256_madd_epi16(_mm256_maddubs_epi16(y, pesos_10_1), pesos_100_1);
        const __m256i bons =
            _mm256_andnot_si256(_mm256_cmpgt_epi32(tamanhos, quatro), _mm256_cmpeq_epi8(_mm256_min_epu8(y, nove), y));
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(bons));
    };
    __m256i v0, t0, v1, t1;
    const std::uint32_t ruins0 = oito(0, v0, t0);
    const std::uint32_t ruins1 = oito(8, v1, t1);
    // Of the second eight, cells 8 to 11 and 14 (four bytes of marks each).
    constexpr std::uint32_t LIDAS1 = 0x0F00FFFF;
    const std::uint32_t vazias0 =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(t0, _mm256_setzero_si256())));
    if ((ruins0 | (ruins1 & LIDAS1) | (vazias0 & 0xFF)) != 0) return false;
    alignas(32) std::int32_t a[16];
    alignas(32) std::int32_t t[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(a), v0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(a + 8), v1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(t + 8), t1);
    tempo = a[0];
    fase = a[1];
    // The click counts (cells 2 to 10) widened two at a time and written
    // straight from the registers, one store each, rather than read back
    // from `a` one by one. The values are at most four digits: widening
    // with zeros keeps them.
    static_assert(D::n_cliques == 9);
    const __m128i zero = _mm_setzero_si128();
    const __m128i celulas_0_3 = _mm256_castsi256_si128(v0);
    const __m128i celulas_4_7 = _mm256_extracti128_si256(v0, 1);
    const __m128i celulas_8_11 = _mm256_castsi256_si128(v1);
    const auto dois = [cliques](std::size_t k, __m128i x) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cliques + k * D::capacidade), x);
        _mm_storeh_pi(reinterpret_cast<__m64*>(cliques + (k + 1) * D::capacidade), _mm_castsi128_ps(x));
    };
    dois(0, _mm_unpackhi_epi32(celulas_0_3, zero));
    dois(2, _mm_unpacklo_epi32(celulas_4_7, zero));
    dois(4, _mm_unpackhi_epi32(celulas_4_7, zero));
    dois(6, _mm_unpacklo_epi32(celulas_8_11, zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cliques + 8 * D::capacidade), _mm_unpackhi_epi32(celulas_8_11, zero));
    tem_pontos = t[D::pontos] != 0;
    pontos = a[D::pontos];
    qtd = t[D::qtd] != 0 ? a[D::qtd] : static_cast<std::int64_t>(D::n_cliques);
    return true;
}

#include "core/linhas_rapidas_corpo.h"

}  // namespace avx2
#pragma GCC pop_options
#endif

CaminhoVarredura caminho_possivel(CaminhoVarredura c)
{
    static const bool avx2 = tem_avx2();
    if (c == CaminhoVarredura::automatico) return avx2 ? CaminhoVarredura::avx2 : CaminhoVarredura::basico;
    return c == CaminhoVarredura::avx2 && avx2 ? CaminhoVarredura::avx2 : CaminhoVarredura::basico;
}

std::atomic<CaminhoVarredura>& caminho_escolhido()
{
    static std::atomic<CaminhoVarredura> c{caminho_possivel(CaminhoVarredura::automatico)};
    return c;
}

}  // namespace

CaminhoVarredura _escolher_varredura(CaminhoVarredura c)
{
    const CaminhoVarredura r = caminho_possivel(c);
    caminho_escolhido().store(r, std::memory_order_relaxed);
    return r;
}

CaminhoVarredura _varredura_em_uso() { return caminho_escolhido().load(std::memory_order_relaxed); }

LoteDados::LoteDados(std::size_t n)
    // Rows enough that a batch's arrays are taken whole at little cost per
    // row, few enough that a file of very many click columns holds little.
    : capacidade(std::clamp<std::size_t>(32768 / std::max<std::size_t>(n, 1), 1, 256)), limite(capacidade),
      n_cliques(n), qtd(new std::int64_t[capacidade]), refs(new Ref[capacidade]),
      cliques(new std::int64_t[capacidade * n])
{}

void LoteDados::guardar(std::size_t r, const LinhaDados& l, const std::int64_t* valores_cliques)
{
    tempo[r] = l.tempo;
    fase[r] = l.fase;
    qtd[r] = l.qtd;
    lag[r] = l.tem_lag ? std::optional<std::int64_t>(l.lag) : std::nullopt;
    pontos[r] = l.tem_pontos ? std::optional<std::int64_t>(l.pontos) : std::nullopt;
    u[r] = l.tem_u ? std::optional<double>(l.u) : std::nullopt;
    for (std::size_t k = 0; k < n_cliques; ++k) cliques[k * capacidade + r] = valores_cliques[k];
}

LinhasRapidas::LinhasRapidas(std::string_view texto, const ColunasDados& col, std::size_t n_celulas)
    : estado_{texto.data(), texto.size(), col, std::vector<std::uint32_t>(n_celulas + 1 + 64)},
      ler_(basico::ler_linhas_rapidas)
{
    const bool do_programa = DisposicaoDoPrograma::e_a_de(col, n_celulas);
    if (do_programa) ler_ = basico::ler_linhas_do_programa;
#if defined(VA_VARREDURA_AVX2)
    if (_varredura_em_uso() == CaminhoVarredura::avx2)
        ler_ = do_programa ? avx2::ler_linhas_do_programa : avx2::ler_linhas_rapidas;
#endif
    // Time in the first cell, as the session program writes it; a file
    // laid out otherwise, or whose columns overlap, takes the general path.
    ativo_ = col.tempo == 0;
    std::vector<bool> usada(n_celulas);
    const auto marcar = [&](std::size_t i) {
        if (i == ColunasDados::NENHUMA) return;
        if (i >= n_celulas || usada[i])
            ativo_ = false;
        else
            usada[i] = true;
    };
    for (const std::size_t i : {col.tempo, col.fase, col.pontos, col.qtd, col.lag, col.u, col.ref}) marcar(i);
    for (std::size_t k = 0; k < col.n_cliques; ++k) marcar(col.fase + 1 + k);
}

}  // namespace analisador::core
