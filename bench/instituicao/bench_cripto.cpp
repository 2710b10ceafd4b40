// Throughput of the two containers on a 10 MB file, and the cost of the
// operations that run per participant or per key change.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "cripto/cripto.h"
#include "cripto/cripto_zk.h"

namespace cr = veltramond::cripto;
namespace zk = veltramond::cripto::cripto_zk;

namespace {

// At 10,485,760 bytes the length still fits the int that the EVP update calls take.
constexpr std::size_t DEZ_MB = 10u * 1024u * 1024u;

const std::string& dados_10mb()
{
    // Built on the first call and then handed out by reference, so the benchmarks share one buffer
    // and must not modify it.
    static const std::string d = [] {
        std::string s(DEZ_MB, '\0');
        // The product alone repeats every 256 bytes; the shifted index changes the pattern every
        // 128. At i = 200 the low byte of 26200 is 0x58, and XOR with 1 gives 0x59.
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 131u) ^ (i >> 7));
        return s;
    }();
    return d;
}

// Only differences between two readings mean anything; a steady clock keeps them valid if the
// system time is adjusted.
double agora_s() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The floor of a container: AES-256-GCM of the same bytes straight through
// EVP into a new buffer that is never filled first (the same work, a fresh
// output each time, done the plainest way), timed in the same iterations as
// the container, each right after it.
double piso_aes_gcm(const std::string& chave, const std::string& nonce, const std::string& entrada, bool cifrar)
{
    const auto* e = reinterpret_cast<const unsigned char*>(entrada.data());
    // When opening, entrada is the ciphertext followed by its 16-byte tag, so it must hold at
    // least 16 bytes or this subtraction wraps around.
    const std::size_t n = cifrar ? entrada.size() : entrada.size() - 16;
    const double t0 = agora_s();
    // Allocated inside the timed span and left uninitialised; the 16 spare bytes receive the tag
    // when sealing.
    std::unique_ptr<unsigned char[]> saida(new unsigned char[n + 16]);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int k = 0;
    bool ok = ctx != nullptr;
    const auto* ch = reinterpret_cast<const unsigned char*>(chave.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
    if (cifrar) {
        // Each step runs only if the previous one succeeded. No IV length is set, so GCM's default
        // of 12 bytes applies to the nonce. The tag can be read only after the final call.
        ok = ok && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, ch, iv) == 1 &&
             EVP_EncryptUpdate(ctx, saida.get(), &k, e, static_cast<int>(n)) == 1 &&
             EVP_EncryptFinal_ex(ctx, saida.get() + k, &k) == 1 &&
             EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, saida.get() + n) == 1;
    } else {
        // The expected tag has to be set before the final call, which is where it is checked and a
        // mismatch fails. The cast only satisfies the control call's signature.
        ok = ok && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, ch, iv) == 1 &&
             EVP_DecryptUpdate(ctx, saida.get(), &k, e, static_cast<int>(n)) == 1 &&
             EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<unsigned char*>(e + n)) == 1 &&
             EVP_DecryptFinal_ex(ctx, saida.get() + k, &k) == 1;
    }
    // Freed before the throw below, so a failure does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(saida.get());
    if (!ok) throw std::runtime_error("piso AES-GCM falhou");
    // Released before the last clock reading, so freeing the buffer counts here just as destroying
    // the temporary result counts for the container.
    saida.reset();
    return agora_s() - t0;
}

// piso_ms: the floor's time for the same 10 MB; vs_piso: the floor's time
// over the container's (1.0: as fast as raw AES-256-GCM).
void relatar_piso(benchmark::State& st, double gasto, double piso)
{
    // The minimum of 1 avoids dividing by zero when no iteration ran.
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, st.iterations()));
    st.counters["ms"] = 1000.0 * gasto / n;
    st.counters["piso_ms"] = 1000.0 * piso / n;
    // With 8 ms for the container and 6 ms for the floor this gives 0.75.
    st.counters["vs_piso"] = gasto > 0 ? piso / gasto : 0.0;
}

void BM_ContainerK1_Selar10MB(benchmark::State& st)
{
    const std::string k1 = cr::aleatorio(32);
    // Used by the floor alone, and drawn here so that generating it is not timed.
    const std::string nonce = cr::aleatorio(12);
    double gasto = 0.0, piso = 0.0;
    for (auto _ : st) {
        const double t0 = agora_s();
        benchmark::DoNotOptimize(cr::criptografar_com(k1, dados_10mb()));
        gasto += agora_s() - t0;
        // Pausing keeps the floor out of the time the library reports, while it still runs under
        // the same machine conditions as the container call just before it.
        st.PauseTiming();
        piso += piso_aes_gcm(k1, nonce, dados_10mb(), true);
        st.ResumeTiming();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
    relatar_piso(st, gasto, piso);
}
BENCHMARK(BM_ContainerK1_Selar10MB)->Unit(benchmark::kMillisecond);

void BM_ContainerK1_Abrir10MB(benchmark::State& st)
{
    const std::string k1 = cr::aleatorio(32);
    const std::string cont = cr::criptografar_com(k1, dados_10mb());
    // The container holds 5 bytes, then the 12-byte nonce, then ciphertext and tag from offset 17.
    // If that layout changed, the floor's tag check would fail and throw.
    const std::string nonce = cont.substr(5, 12), cifrado = cont.substr(17);
    double gasto = 0.0, piso = 0.0;
    for (auto _ : st) {
        const double t0 = agora_s();
        benchmark::DoNotOptimize(cr::descriptografar_com(k1, cont));
        gasto += agora_s() - t0;
        st.PauseTiming();
        piso += piso_aes_gcm(k1, nonce, cifrado, false);
        st.ResumeTiming();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
    relatar_piso(st, gasto, piso);
}
BENCHMARK(BM_ContainerK1_Abrir10MB)->Unit(benchmark::kMillisecond);

void BM_Envelope_Selar10MB(benchmark::State& st)
{
    // The second half of the pair seals and the first half opens.
    const auto par = zk::gerar_par();
    for (auto _ : st) benchmark::DoNotOptimize(zk::selar(dados_10mb(), par.second));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
}
BENCHMARK(BM_Envelope_Selar10MB)->Unit(benchmark::kMillisecond);

void BM_Envelope_Abrir10MB(benchmark::State& st)
{
    const auto par = zk::gerar_par();
    // Sealed once outside the loop, so only the opening is timed.
    const std::string env = zk::selar(dados_10mb(), par.second);
    for (auto _ : st) benchmark::DoNotOptimize(zk::abrir(env, par.first));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
}
BENCHMARK(BM_Envelope_Abrir10MB)->Unit(benchmark::kMillisecond);

// Reference: a plain copy of the same 10 MB, for "near memory speed".
void BM_Referencia_Copia10MB(benchmark::State& st)
{
    for (auto _ : st) {
        // A new string each turn, so allocation and release are part of the reference as well as
        // the copy.
        std::string copia = dados_10mb();
        benchmark::DoNotOptimize(copia.data());
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
}
BENCHMARK(BM_Referencia_Copia10MB)->Unit(benchmark::kMillisecond);

void BM_BlobV4_Montar(benchmark::State& st)
{
    const std::string k1 = cr::aleatorio(32);
    // The code is generated and normalised once, leaving only the blob's assembly in the loop.
    const std::string rc = cr::_normalizar_codigo(cr::gerar_codigo_recuperacao());
    for (auto _ : st) benchmark::DoNotOptimize(cr::_montar_blob_v4(k1, rc));
}
// A fixed count replaces the library's own search for a suitable number of iterations.
BENCHMARK(BM_BlobV4_Montar)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NormalizarIndice(benchmark::State& st)
{
    // The input has outer blanks and an e followed by a separate combining acute accent (CC 81 in
    // UTF-8). The space after \x81 also ends the hex escape, which would otherwise swallow the
    // letters of "da".
    for (auto _ : st) benchmark::DoNotOptimize(cr::_normalizar_indice("  Jose\xCC\x81 da Silva\t"));
}
BENCHMARK(BM_NormalizarIndice);

}  // namespace
