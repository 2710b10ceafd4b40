#pragma once
// An archive whose entry fails its CRC check: the entry's data is intact but
// the CRC written for it (in its local header and its central directory
// record) is another, as a flipped bit in the data would leave it.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vt_teste {

inline void danificar_crc(const std::filesystem::path& arq, const std::string& nome)
{
    std::string b;
    {
        std::ifstream in(arq, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto u16 = [&](std::size_t pos) {
        return static_cast<std::size_t>(static_cast<unsigned char>(b[pos])) |
               static_cast<std::size_t>(static_cast<unsigned char>(b[pos + 1])) << 8;
    };
    int trocados = 0;
    for (std::size_t p = b.find("PK\x03\x04"); p != std::string::npos; p = b.find("PK\x03\x04", p + 4))
        if (b.compare(p + 30, nome.size(), nome) == 0 && u16(p + 26) == nome.size()) b[p + 14] ^= 0x5a, ++trocados;
    for (std::size_t p = b.find("PK\x01\x02"); p != std::string::npos; p = b.find("PK\x01\x02", p + 4))
        if (b.compare(p + 46, nome.size(), nome) == 0 && u16(p + 28) == nome.size()) b[p + 16] ^= 0x5a, ++trocados;
    ASSERT_EQ(trocados, 2) << "entry " << nome << " not found in both places";
    std::ofstream(arq, std::ios::binary | std::ios::trunc) << b;
}

}  // namespace vt_teste
