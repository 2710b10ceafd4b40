// libFuzzer entry for the session-file reader: any bytes give a record,
// nothing, or ArquivoCifradoError; never a crash or a hang.
#include "core/dados.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    try {
        (void)analisador::core::parse_csv_bytes(std::string(reinterpret_cast<const char*>(dados), tamanho), "f.csv");
    } catch (const analisador::core::ArquivoCifradoError&) {
    }
    return 0;
}
