#include "graficos/gravador_png.h"

#include <QThread>

#include <zlib.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VA_ADLER_SSE2 1
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define VA_FILTRO_SSSE3 1
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace analisador::graficos {

namespace {

// Fewer rows than this in a strip cost more in starting a thread than it
// saves; past four strips a chart gains little, and a busy machine less.
constexpr int LINHAS_MIN_FAIXA = 48;
constexpr int MAX_FAIXAS = 4;
// The compressor restarts (a full flush, then a reset) before its input
// fills the 64 KiB window: from there on it would slide the window and
// rewrite its hash tables every 32 KiB, which costs far more than the
// matches lost at a restart (about 2% in size).
constexpr std::size_t BYTES_ATE_REINICIO = 60 * 1024;
// Bytes the row filter may write past the end of a row.
constexpr std::size_t FOLGA_LINHA = 16;

// One strip's compressor and buffers, kept from one picture to the next: a
// fresh compressor or output buffer costs a page fault per page on first
// use, more than compressing a chart.
struct Faixa {
    z_stream z{};
    bool iniciado = false;
    int estrategia = Z_DEFAULT_STRATEGY;
    std::vector<uchar> linha;  // filter type and RGB of one row
    std::vector<uchar> zeros;  // a row equal to the one above, filtered
    std::vector<uchar> saida;  // compressed bytes
    std::size_t usados = 0;
    uLong adler = 1;  // of the uncompressed (filtered) rows
    uLong crc = 0;    // of the chunk type and `usados` bytes
    bool ok = false;

    ~Faixa()
    {
        if (iniciado) deflateEnd(&z);
    }
};

// The strips of one picture shared between this thread and its helpers.
struct Repartidas {
    std::function<void(int)> fazer;  // valid while someone waits in esperar_todas()
    int total = 0;
    std::mutex m;
    std::condition_variable cv;
    int entregues = 0;  // strips taken
    int feitas = 0;     // strips done

    void trabalhar()
    {
        for (;;) {
            int k = 0;
            {
                std::lock_guard t(m);
                if (entregues == total) return;
                k = entregues++;
            }
            fazer(k);
            {
                std::lock_guard t(m);
                ++feitas;
            }
            cv.notify_all();
        }
    }

    // Once this thread found nothing left to take: every strip has been taken.
    void esperar_todas()
    {
        std::unique_lock t(m);
        cv.wait(t, [this] { return feitas == total; });
        fazer = nullptr;
    }
};

std::mutex& trava_faixas()
{
    static std::mutex m;
    return m;
}

std::array<std::unique_ptr<Faixa>, MAX_FAIXAS>& faixas()
{
    static std::array<std::unique_ptr<Faixa>, MAX_FAIXAS> f;
    return f;
}

// A pixel's red, green and blue, in that order, in the low three bytes of
// a little-endian word: written four bytes at a time, each pixel's fourth
// byte is overwritten by the next pixel's first.
inline void tres_bytes(uchar* o, std::uint32_t p)
{
#if defined(__GNUC__)
    const std::uint32_t rgb = __builtin_bswap32(p) >> 8;
#else
    const std::uint32_t rgb = ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16);
#endif
    std::memcpy(o, &rgb, 4);
}

}  // namespace

namespace filtro_png {

// Row y of the area as "up"-filtered RGB: each byte minus the one above it
// (the first row has nothing above, so it stays as it is). `o` has room for
// FOLGA_LINHA bytes past the row. Two pixels at a time, byte from byte in one
// 64-bit subtraction that keeps each byte's borrow to itself.
void acima_64(const QRgb* atual, const QRgb* acima, int largura, uchar* o)
{
    *o++ = 2;
    if constexpr (std::endian::native == std::endian::little) {
        if (!acima) {
            for (int x = 0; x < largura; ++x, o += 3) tres_bytes(o, atual[x]);
            return;
        }
        constexpr std::uint64_t ALTOS = 0x8080808080808080ull;
        int x = 0;
        for (; x + 2 <= largura; x += 2, o += 6) {
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            std::memcpy(&a, atual + x, 8);
            std::memcpy(&b, acima + x, 8);
            const std::uint64_t d = ((a | ALTOS) - (b & ~ALTOS)) ^ ((a ^ ~b) & ALTOS);
            tres_bytes(o, static_cast<std::uint32_t>(d));
            tres_bytes(o + 3, static_cast<std::uint32_t>(d >> 32));
        }
        if (x < largura) {
            const QRgb p = atual[x];
            const QRgb q = acima[x];
            o[0] = static_cast<uchar>(qRed(p) - qRed(q));
            o[1] = static_cast<uchar>(qGreen(p) - qGreen(q));
            o[2] = static_cast<uchar>(qBlue(p) - qBlue(q));
        }
        return;
    }
    if (!acima) {
        for (int x = 0; x < largura; ++x, o += 3) {
            const QRgb p = atual[x];
            o[0] = static_cast<uchar>(qRed(p));
            o[1] = static_cast<uchar>(qGreen(p));
            o[2] = static_cast<uchar>(qBlue(p));
        }
        return;
    }
    for (int x = 0; x < largura; ++x, o += 3) {
        const QRgb p = atual[x];
        const QRgb q = acima[x];
        o[0] = static_cast<uchar>(qRed(p) - qRed(q));
        o[1] = static_cast<uchar>(qGreen(p) - qGreen(q));
        o[2] = static_cast<uchar>(qBlue(p) - qBlue(q));
    }
}

#if defined(VA_FILTRO_SSSE3)
// The same four pixels at a time, where the processor can shuffle bytes:
// one subtraction of sixteen bytes, then each pixel's red, green and blue
// picked out in that order and written twelve bytes a step (the four after
// them are written over by the next step, or fall in the row's slack).
[[gnu::target("ssse3")]] void acima_ssse3(const QRgb* atual, const QRgb* acima, int largura, uchar* o)
{
    *o++ = 2;
    const __m128i rgb = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= largura; x += 4, o += 12) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(atual + x));
        if (acima) a = _mm_sub_epi8(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(acima + x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(a, rgb));
    }
    for (; x < largura; ++x, o += 3) {
        const QRgb p = atual[x];
        const QRgb q = acima ? acima[x] : 0;
        o[0] = static_cast<uchar>(qRed(p) - qRed(q));
        o[1] = static_cast<uchar>(qGreen(p) - qGreen(q));
        o[2] = static_cast<uchar>(qBlue(p) - qBlue(q));
    }
}
#endif

bool tem_ssse3()
{
#if defined(VA_FILTRO_SSSE3)
    static const bool sim = __builtin_cpu_supports("ssse3");
    return sim;
#else
    return false;
#endif
}

}  // namespace filtro_png

namespace {

void filtrar_acima(const QRgb* atual, const QRgb* acima, int largura, uchar* o)
{
#if defined(VA_FILTRO_SSSE3)
    if (filtro_png::tem_ssse3()) {
        filtro_png::acima_ssse3(atual, acima, largura, o);
        return;
    }
#endif
    filtro_png::acima_64(atual, acima, largura, o);
}

// zlib's adler32() of `n` bytes, 16 at a time: zlib's own takes them one by
// one and was a tenth of writing a chart. For 16 bytes b0..b15 taken with
// the sums s1, s2 as they stand, s2 grows by 16 s1 plus the sum of
// (16 - i) bi and s1 by the bytes' sum; over a block of chunks the s1 terms
// are the block's start value and the running sums of the chunks before
// each, gathered in 64 bits and reduced once per block.
uLong adler32_em_blocos(uLong adler, const uchar* p, std::size_t n)
{
#if defined(VA_ADLER_SSE2)
    constexpr std::uint64_t BASE = 65521;
    // 4,096 chunks keep every sum far from overflowing its lanes.
    constexpr std::size_t BLOCO = 4096 * 16;
    std::uint64_t s1 = adler & 0xffff;
    std::uint64_t s2 = (adler >> 16) & 0xffff;
    const __m128i zero = _mm_setzero_si128();
    const __m128i pesos_baixos = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i pesos_altos = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 16) {
        const std::size_t pedacos = std::min(n, BLOCO) / 16;
        __m128i anteriores = zero;  // the chunks' sums before each chunk, summed (64-bit lanes)
        __m128i soma = zero;        // the bytes' sum (64-bit lanes)
        __m128i pesada = zero;      // the weighted sums (32-bit lanes)
        for (std::size_t k = 0; k < pedacos; ++k, p += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            anteriores = _mm_add_epi64(anteriores, soma);
            soma = _mm_add_epi64(soma, _mm_sad_epu8(b, zero));
            pesada = _mm_add_epi32(pesada, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(b, zero), pesos_baixos),
                                                         _mm_madd_epi16(_mm_unpackhi_epi8(b, zero), pesos_altos)));
        }
        std::uint64_t a[2];
        std::uint64_t c[2];
        std::uint32_t w[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a), soma);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c), anteriores);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), pesada);
        const std::uint64_t ponderada = std::uint64_t{w[0]} + w[1] + w[2] + w[3];
        s2 = (s2 + 16 * pedacos * s1 + 16 * (c[0] + c[1]) + ponderada) % BASE;
        s1 = (s1 + a[0] + a[1]) % BASE;
        n -= pedacos * 16;
    }
    for (; n > 0; --n, ++p) {
        s1 += *p;
        s2 += s1;
    }
    return static_cast<uLong>(((s2 % BASE) << 16) | (s1 % BASE));
#else
    return adler32(adler, p, static_cast<uInt>(n));
#endif
}

// Runs deflate over what is in `f.z` with `modo`, growing the output as needed.
bool empurrar(Faixa& f, int modo)
{
    for (;;) {
        if (f.z.avail_out == 0) {
            const std::size_t feitos = f.saida.size();
            f.saida.resize(feitos * 2);
            f.z.next_out = f.saida.data() + feitos;
            f.z.avail_out = static_cast<uInt>(f.saida.size() - feitos);
        }
        const int r = deflate(&f.z, modo);
        if (r == Z_STREAM_ERROR) return false;
        if (modo == Z_FINISH ? r == Z_STREAM_END : f.z.avail_out != 0) return true;
    }
}

// Compresses rows y0..y1 of the area (relative to it) as one piece of the
// stream: a raw deflate piece that ends on a byte boundary (full flush) so
// the next strip's piece can follow it, or that ends the stream. The first
// strip also carries the stream's two-byte header.
void comprimir_faixa(Faixa& f, const QImage& img, const QRect& area, int y0, int y1, bool primeira, bool ultima,
                     Compressao compressao)
{
    f.ok = false;
    const int estrategia = compressao == Compressao::corridas ? Z_RLE : Z_DEFAULT_STRATEGY;
    // A compressor is kept with its strategy; the restarts within a strip keep it too.
    if (f.iniciado && f.estrategia != estrategia) {
        deflateEnd(&f.z);
        f.iniciado = false;
    }
    if (!f.iniciado) {
        // A smaller hash table than the default stays in cache, at no cost in size on charts.
        f.z = z_stream{};
        // Runs look only one byte back and use no hash table: their memory
        // level only sizes the symbol buffer, and a larger one builds the
        // block's codes less often.
        const int memoria = estrategia == Z_RLE ? 8 : 6;
        if (deflateInit2(&f.z, 1, Z_DEFLATED, -MAX_WBITS, memoria, estrategia) != Z_OK) return;
        f.iniciado = true;
        f.estrategia = estrategia;
    } else if (deflateReset(&f.z) != Z_OK) {
        return;
    }
    const int largura = area.width();
    const std::size_t por_linha = 1 + 3 * static_cast<std::size_t>(largura);
    f.linha.resize(por_linha + FOLGA_LINHA);  // the filter writes past the row
    const std::size_t inicio = primeira ? 2 : 0;
    const std::size_t limite =
        inicio + deflateBound(&f.z, static_cast<uLong>(por_linha * static_cast<std::size_t>(y1 - y0))) + 64;
    if (f.saida.size() < limite) f.saida.resize(limite);
    if (primeira) {
        // Deflate with a 32 KiB window, fastest level (0x78 0x01: a multiple of 31).
        f.saida[0] = 0x78;
        f.saida[1] = 0x01;
    }
    f.z.next_out = f.saida.data() + inicio;
    f.z.avail_out = static_cast<uInt>(f.saida.size() - inicio);
    f.adler = adler32(0, nullptr, 0);
    // A row equal to the one above filters to zeros: charts have many, and
    // they need neither filtering nor a pass of the checksum (the checksum of
    // n zeros after a filter byte 2 is known).
    f.zeros.assign(por_linha, 0);
    f.zeros[0] = 2;
    const uLong adler_zeros = adler32(adler32(0, nullptr, 0), f.zeros.data(), static_cast<uInt>(por_linha));
    const std::size_t bytes_pixels = 4 * static_cast<std::size_t>(largura);
    std::size_t desde_reinicio = 0;
    for (int y = y0; y < y1; ++y) {
        const auto* atual = reinterpret_cast<const QRgb*>(img.constScanLine(area.y() + y)) + area.x();
        const auto* acima = y > 0 ? reinterpret_cast<const QRgb*>(img.constScanLine(area.y() + y - 1)) + area.x()
                                  : nullptr;
        const uchar* filtrada = f.zeros.data();
        if (acima && std::memcmp(atual, acima, bytes_pixels) == 0) {
            f.adler = adler32_combine(f.adler, adler_zeros, static_cast<z_off_t>(por_linha));
        } else {
            filtrar_acima(atual, acima, largura, f.linha.data());
            f.adler = adler32_em_blocos(f.adler, f.linha.data(), por_linha);
            filtrada = f.linha.data();
        }
        f.z.next_in = const_cast<uchar*>(filtrada);
        f.z.avail_in = static_cast<uInt>(por_linha);
        desde_reinicio += por_linha;
        const bool reiniciar = y + 1 < y1 && desde_reinicio + por_linha > BYTES_ATE_REINICIO;
        const int modo = y + 1 < y1 ? (reiniciar ? Z_FULL_FLUSH : Z_NO_FLUSH) : (ultima ? Z_FINISH : Z_FULL_FLUSH);
        if (!empurrar(f, modo)) return;
        if (reiniciar) {
            if (deflateReset(&f.z) != Z_OK) return;
            desde_reinicio = 0;
        }
    }
    f.usados = static_cast<std::size_t>(f.z.next_out - f.saida.data());
    f.crc = crc32(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4), f.saida.data(), static_cast<uInt>(f.usados));
    f.ok = true;
}

void be32(uchar* p, quint32 v)
{
    p[0] = static_cast<uchar>(v >> 24);
    p[1] = static_cast<uchar>(v >> 16);
    p[2] = static_cast<uchar>(v >> 8);
    p[3] = static_cast<uchar>(v);
}

bool escrever(QIODevice& d, const void* p, std::size_t n)
{
    return d.write(static_cast<const char*>(p), static_cast<qint64>(n)) == static_cast<qint64>(n);
}

// A whole chunk whose data is small enough to assemble first.
bool escrever_bloco(QIODevice& d, const char* tipo, const uchar* dados, std::size_t n)
{
    std::vector<uchar> b(12 + n);
    be32(b.data(), static_cast<quint32>(n));
    std::memcpy(b.data() + 4, tipo, 4);
    if (n > 0) std::memcpy(b.data() + 8, dados, n);
    be32(b.data() + 8 + n, static_cast<quint32>(crc32(0, b.data() + 4, static_cast<uInt>(4 + n))));
    return escrever(d, b.data(), b.size());
}

}  // namespace

bool gravar_png_opaco(const QImage& origem, const QRect& pedida, int pontos_por_metro, QIODevice& saida,
                      Compressao compressao)
{
    const QRect area = pedida.intersected(origem.rect());
    if (area.isEmpty()) return false;
    const bool direto = origem.format() == QImage::Format_RGB32 || origem.format() == QImage::Format_ARGB32 ||
                        origem.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage img = direto ? origem : origem.convertToFormat(QImage::Format_RGB32);

    std::lock_guard trava(trava_faixas());
    auto& lista = faixas();
    const int altura = area.height();
    const int n = std::clamp(std::min(QThread::idealThreadCount(), altura / LINHAS_MIN_FAIXA), 1, MAX_FAIXAS);
    for (int k = 0; k < n; ++k)
        if (!lista[static_cast<std::size_t>(k)]) lista[static_cast<std::size_t>(k)] = std::make_unique<Faixa>();
    // The strips are handed out one at a time to whoever asks first: this
    // thread and helpers started for the purpose. On a busy machine a helper
    // may be scheduled late; by then this thread has taken its strips, and it
    // waits only for strips a helper has actually started. A helper that
    // comes too late finds nothing left and ends; it shares only the counts.
    auto partilha = std::make_shared<Repartidas>();
    partilha->total = n;
    partilha->fazer = [&img, &area, &lista, altura, n, compressao](int k) {
        comprimir_faixa(*lista[static_cast<std::size_t>(k)], img, area, k * altura / n, (k + 1) * altura / n, k == 0,
                        k == n - 1, compressao);
    };
    for (int k = 1; k < n; ++k) {
        try {
            std::thread([partilha] { partilha->trabalhar(); }).detach();
        } catch (const std::system_error&) {
            break;  // no thread to be had: this one does the rest
        }
    }
    partilha->trabalhar();
    partilha->esperar_todas();

    // The stream's checksum covers every strip's rows in order.
    uLong adler = lista[0]->adler;
    for (int k = 0; k < n; ++k) {
        const Faixa& f = *lista[static_cast<std::size_t>(k)];
        if (!f.ok) return false;
        if (k > 0) {
            const std::size_t linhas = static_cast<std::size_t>((k + 1) * altura / n - k * altura / n);
            adler = adler32_combine(adler, f.adler,
                                    static_cast<z_off_t>(linhas * (1 + 3 * static_cast<std::size_t>(area.width()))));
        }
    }

    static const uchar ASSINATURA[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uchar ihdr[13];
    be32(ihdr, static_cast<quint32>(area.width()));
    be32(ihdr + 4, static_cast<quint32>(altura));
    ihdr[8] = 8;   // bits per sample
    ihdr[9] = 2;   // RGB
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering
    ihdr[12] = 0;  // not interlaced
    uchar phys[9];
    be32(phys, static_cast<quint32>(std::max(0, pontos_por_metro)));
    be32(phys + 4, static_cast<quint32>(std::max(0, pontos_por_metro)));
    phys[8] = 1;  // per metre
    if (!escrever(saida, ASSINATURA, sizeof ASSINATURA) || !escrever_bloco(saida, "IHDR", ihdr, sizeof ihdr) ||
        !escrever_bloco(saida, "pHYs", phys, sizeof phys))
        return false;
    // One IDAT chunk per strip; the last one ends with the stream's checksum.
    for (int k = 0; k < n; ++k) {
        const Faixa& f = *lista[static_cast<std::size_t>(k)];
        const bool ultima = k == n - 1;
        uchar cauda[4];
        be32(cauda, static_cast<quint32>(adler));
        uLong crc = f.crc;
        if (ultima) crc = crc32(crc, cauda, 4);
        uchar cabeca[8];
        be32(cabeca, static_cast<quint32>(f.usados + (ultima ? 4 : 0)));
        std::memcpy(cabeca + 4, "IDAT", 4);
        uchar fim[4];
        be32(fim, static_cast<quint32>(crc));
        if (!escrever(saida, cabeca, 8) || !escrever(saida, f.saida.data(), f.usados) ||
            (ultima && !escrever(saida, cauda, 4)) || !escrever(saida, fim, 4))
            return false;
    }
    return escrever_bloco(saida, "IEND", nullptr, 0);
}

}  // namespace analisador::graficos
