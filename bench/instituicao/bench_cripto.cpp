// Throughput of the two containers on a 10 MB file, and the cost of the
// operations that run per participant or per key change.
#include <benchmark/benchmark.h>

#include "cripto/cripto.h"
#include "cripto/cripto_zk.h"

namespace cr = veltramond::sync::cripto;
namespace zk = veltramond::sync::cripto_zk;

namespace {

constexpr std::size_t DEZ_MB = 10u * 1024u * 1024u;

const std::string& dados_10mb()
{
    static const std::string d = [] {
        std::string s(DEZ_MB, '\0');
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 131u) ^ (i >> 7));
        return s;
    }();
    return d;
}

void BM_ContainerK1_Selar10MB(benchmark::State& st)
{
    const std::string k1 = cr::aleatorio(32);
    for (auto _ : st) benchmark::DoNotOptimize(cr::criptografar_com(k1, dados_10mb()));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
}
BENCHMARK(BM_ContainerK1_Selar10MB)->Unit(benchmark::kMillisecond);

void BM_ContainerK1_Abrir10MB(benchmark::State& st)
{
    const std::string k1 = cr::aleatorio(32);
    const std::string cont = cr::criptografar_com(k1, dados_10mb());
    for (auto _ : st) benchmark::DoNotOptimize(cr::descriptografar_com(k1, cont));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
}
BENCHMARK(BM_ContainerK1_Abrir10MB)->Unit(benchmark::kMillisecond);

void BM_Envelope_Selar10MB(benchmark::State& st)
{
    const auto par = zk::gerar_par();
    for (auto _ : st) benchmark::DoNotOptimize(zk::selar(dados_10mb(), par.second));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
}
BENCHMARK(BM_Envelope_Selar10MB)->Unit(benchmark::kMillisecond);

void BM_Envelope_Abrir10MB(benchmark::State& st)
{
    const auto par = zk::gerar_par();
    const std::string env = zk::selar(dados_10mb(), par.second);
    for (auto _ : st) benchmark::DoNotOptimize(zk::abrir(env, par.first));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
}
BENCHMARK(BM_Envelope_Abrir10MB)->Unit(benchmark::kMillisecond);

// Reference: a plain copy of the same 10 MB, for "near memory speed".
void BM_Referencia_Copia10MB(benchmark::State& st)
{
    for (auto _ : st) {
        std::string copia = dados_10mb();
        benchmark::DoNotOptimize(copia.data());
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(DEZ_MB));
}
BENCHMARK(BM_Referencia_Copia10MB)->Unit(benchmark::kMillisecond);

void BM_BlobV4_Montar(benchmark::State& st)
{
    const std::string k1 = cr::aleatorio(32);
    const std::string rc = cr::_normalizar_codigo(cr::gerar_codigo_recuperacao());
    for (auto _ : st) benchmark::DoNotOptimize(cr::_montar_blob_v4(k1, rc));
}
BENCHMARK(BM_BlobV4_Montar)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NormalizarIndice(benchmark::State& st)
{
    for (auto _ : st) benchmark::DoNotOptimize(cr::_normalizar_indice("  Jose\xCC\x81 da Silva\t"));
}
BENCHMARK(BM_NormalizarIndice);

}  // namespace
