#include "graficos/camada_densa.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VA_CAMADA_SSE2 1
#endif

namespace analisador::graficos {

namespace {

#if defined(VA_CAMADA_SSE2)
// For each four bits, all ones in the 32-bit lanes whose bit is set.
constexpr auto mascaras_de_4()
{
    struct Tabela {
        alignas(16) std::uint32_t v[16][4];
    } t{};
    for (unsigned q = 0; q < 16; ++q)
        for (unsigned i = 0; i < 4; ++i) t.v[q][i] = (q >> i) & 1 ? ~std::uint32_t{0} : 0;
    return t;
}
constexpr auto TABELA_DE_4 = mascaras_de_4();
const __m128i* const MASCARAS_DE_4 = reinterpret_cast<const __m128i*>(TABELA_DE_4.v);
#endif

}  // namespace

// Writes the marked pixels to the 32-bit pixels at `base` (`por_linha`
// bytes a row, pixel (0, 0) standing for device pixel `origem`),
// clearing their bits. Band after band of 64 rows, its blocks of 64
// columns are turned from columns of bits into rows of bits, then the
// band's pixels are written row after row, left to right: the picture is
// written in the order of its memory, not a block's 64 rows at a time.
void Camada::passar_para(uchar* base, qsizetype por_linha, QPoint origem)
{
    if (vazia()) return;
    const int largura = area.width();
    const int g0 = (x0 - area.left()) / 64;
    const int g1 = (x1 - area.left()) / 64;
    const int r0 = (y0 - area.top()) / 64;
    const int r1 = (y1 - area.top()) / 64;
    const auto n_blocos = static_cast<std::size_t>(g1 - g0 + 1);
    if (banda.size() < 64 * n_blocos) banda.resize(64 * n_blocos);
    if (com_marcas.size() < n_blocos) com_marcas.resize(n_blocos);
    const std::uint64_t par = (static_cast<std::uint64_t>(cor) << 32) | cor;
#if defined(VA_CAMADA_SSE2)
    const __m128i cor4 = _mm_set1_epi32(static_cast<int>(cor));
#endif
    // Held in locals: the pixels are written through pointers that could
    // otherwise alias the members, which would be read again at every store.
    std::uint64_t* const marcas = bits.data();
    std::uint64_t* const blocos = banda.data();
    char* const cheios = com_marcas.data();
    const int n_palavras = palavras;
    for (int r = r0; r <= r1; ++r) {
        bool alguma = false;
        for (int g = g0; g <= g1; ++g) {
            const int c0 = g * 64;
            const int nc = std::min(64, largura - c0);
            std::uint64_t* bloco = blocos + 64 * static_cast<std::size_t>(g - g0);
            std::uint64_t algum = 0;
            std::uint64_t* p = marcas + static_cast<std::size_t>(c0) * n_palavras + r;
            for (int c = 0; c < nc; ++c, p += n_palavras) {
                bloco[c] = *p;
                algum |= *p;
                *p = 0;
            }
            cheios[g - g0] = algum != 0;
            if (algum == 0) continue;
            alguma = true;
            for (int c = nc; c < 64; ++c) bloco[c] = 0;
            transpor(bloco);
        }
        if (!alguma) continue;
        const int l0 = area.top() + r * 64;
        for (int k = 0; k < 64; ++k) {
            auto* linha = reinterpret_cast<QRgb*>(base + (l0 + k - origem.y()) * por_linha) +
                          (area.left() - origem.x());
            for (int g = g0; g <= g1; ++g) {
                if (!cheios[g - g0]) continue;
                std::uint64_t b = blocos[64 * static_cast<std::size_t>(g - g0) + static_cast<std::size_t>(k)];
                QRgb* px = linha + g * 64;
#if defined(VA_CAMADA_SSE2)
                // A whole block's row, eight pixels at a time (skipped when none is marked),
                // four a step under a mask from the table, without a branch per run: the
                // dense parts' short runs cost a mispredicted branch each.
                if (b != 0 && g * 64 + 64 <= largura) {
                    for (int q = 0; q < 64; q += 8, b >>= 8) {
                        const auto byte = static_cast<unsigned>(b & 0xff);
                        if (byte == 0) continue;
                        auto* d = reinterpret_cast<__m128i*>(px + q);
                        if (byte == 0xff) {
                            _mm_storeu_si128(d, cor4);
                            _mm_storeu_si128(d + 1, cor4);
                            continue;
                        }
                        const __m128i m0 = _mm_load_si128(&MASCARAS_DE_4[byte & 15]);
                        const __m128i m1 = _mm_load_si128(&MASCARAS_DE_4[byte >> 4]);
                        const __m128i antes0 = _mm_loadu_si128(d);
                        const __m128i antes1 = _mm_loadu_si128(d + 1);
                        _mm_storeu_si128(d, _mm_or_si128(_mm_andnot_si128(m0, antes0), _mm_and_si128(m0, cor4)));
                        _mm_storeu_si128(d + 1, _mm_or_si128(_mm_andnot_si128(m1, antes1), _mm_and_si128(m1, cor4)));
                    }
                    continue;
                }
#endif
                // Run after run of marked pixels, two at a time: the dense parts of a chart are mostly long runs.
                while (b != 0) {
                    const int de = std::countr_zero(b);
                    const int n = std::countr_zero(~(b >> de));
                    QRgb* q = px + de;
                    int resta = n;
                    for (; resta >= 4; resta -= 4, q += 4) {
                        std::memcpy(q, &par, 8);
                        std::memcpy(q + 2, &par, 8);
                    }
                    if (resta >= 2) {
                        std::memcpy(q, &par, 8);
                        q += 2;
                        resta -= 2;
                    }
                    if (resta != 0) *q = cor;
                    b = de + n >= 64 ? 0 : b & (~std::uint64_t{0} << (de + n));
                }
            }
        }
    }
}

// Turns 64 words of 64 bits over: bit j of word i becomes bit i of word j.
// Each step swaps, for one bit of the index, the bits of the words whose
// index has it clear at the positions that have it set with those of the
// words whose index has it set at the positions that have it clear.
void Camada::transpor(std::uint64_t* a)
{
#if defined(VA_CAMADA_SSE2)
    // Two words at a time; in the last step the two words of a pair sit side by side.
    auto* v = reinterpret_cast<__m128i*>(a);
    const auto etapa = [v](int j, std::uint64_t mascara) {
        const __m128i m = _mm_set1_epi64x(static_cast<long long>(mascara));
        const __m128i n = _mm_cvtsi32_si128(j);
        for (int bloco = 0; bloco < 32; bloco += j)
            for (int i = bloco; i < bloco + j / 2; ++i) {
                const __m128i lo = _mm_loadu_si128(v + i);
                const __m128i hi = _mm_loadu_si128(v + i + j / 2);
                const __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srl_epi64(lo, n), hi), m);
                _mm_storeu_si128(v + i + j / 2, _mm_xor_si128(hi, t));
                _mm_storeu_si128(v + i, _mm_xor_si128(lo, _mm_sll_epi64(t, n)));
            }
    };
    etapa(32, 0x00000000FFFFFFFFull);
    etapa(16, 0x0000FFFF0000FFFFull);
    etapa(8, 0x00FF00FF00FF00FFull);
    etapa(4, 0x0F0F0F0F0F0F0F0Full);
    etapa(2, 0x3333333333333333ull);
    const __m128i m = _mm_set1_epi64x(0x5555555555555555ll);
    for (int k = 0; k < 32; k += 2) {
        const __m128i x = _mm_loadu_si128(v + k);
        const __m128i y = _mm_loadu_si128(v + k + 1);
        const __m128i pares = _mm_unpacklo_epi64(x, y);
        const __m128i impares = _mm_unpackhi_epi64(x, y);
        const __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi64(pares, 1), impares), m);
        const __m128i p2 = _mm_xor_si128(pares, _mm_slli_epi64(t, 1));
        const __m128i i2 = _mm_xor_si128(impares, t);
        _mm_storeu_si128(v + k, _mm_unpacklo_epi64(p2, i2));
        _mm_storeu_si128(v + k + 1, _mm_unpackhi_epi64(p2, i2));
    }
#else
    std::uint64_t m = 0x00000000FFFFFFFFull;
    for (int j = 32; j != 0; j >>= 1, m ^= m << j)
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
            a[k | j] ^= t;
            a[k] ^= t << j;
        }
#endif
}

// The layer, at least as large as the area.
void Camada::preparar_imagem()
{
    if (img.width() < area.width() || img.height() < area.height()) {
        img = QImage(std::max(img.width(), area.width()), std::max(img.height(), area.height()),
                     QImage::Format_ARGB32_Premultiplied);
        img.fill(0);
    }
}

void Camada::limpar()
{
    if (vazia()) return;
    uchar* bits = img.bits();
    for (int l = y0; l <= y1; ++l)
        std::memset(bits + (l - area.top()) * img.bytesPerLine() + (x0 - area.left()) * 4, 0,
                    static_cast<std::size_t>(x1 - x0 + 1) * 4);
    x1 = -1;
}

}  // namespace analisador::graficos
