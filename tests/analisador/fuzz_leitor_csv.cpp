// libFuzzer entry for the session-file reader: any bytes give a record,
// nothing, or ArquivoCifradoError; never a crash or a hang. The quick row
// loop and the general split give the same reading of every input.
#include "core/dados.h"
#include "registros.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace analisador::core;

std::optional<LeituraCsv> ler(LeituraCsv (*leitor)(std::string_view, const std::filesystem::path&), std::string_view t)
{
    try {
        return leitor(t, "f.csv");
    } catch (const ArquivoCifradoError&) {
        return std::nullopt;
    }
}

bool iguais(const LeituraCsv& a, const LeituraCsv& b)
{
    if (a.motivo != b.motivo || a.incompleto != b.incompleto || a.dados.has_value() != b.dados.has_value())
        return false;
    if (!a.dados) return true;
    const DadosParticipante& x = *a.dados;
    const DadosParticipante& y = *b.dados;
    return x.titulo == y.titulo && x.participante == y.participante && x.data == y.data &&
           x.eh_absoluta == y.eh_absoluta && x.figuras == y.figuras && x.tempo_s == y.tempo_s && x.fases == y.fases &&
           x.cliques == y.cliques && x.lag_apresentado == y.lag_apresentado &&
           va_teste::mesmos_u(x.u_imprevisibilidade, y.u_imprevisibilidade) && x.esquemas == y.esquemas &&
           x.ref_condicionado == y.ref_condicionado && x.pontos == y.pontos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    const std::string texto(reinterpret_cast<const char*>(dados), tamanho);
    const auto rapido = ler(ler_csv_bytes, texto);
    const auto geral = ler(_ler_csv_bytes_geral, texto);
    if (rapido.has_value() != geral.has_value() || (rapido && !iguais(*rapido, *geral))) std::abort();
    return 0;
}
