#pragma once
// Small helpers shared by the results tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "suporte/ambiente_temporario.h"

namespace vt_res {

inline std::string ler(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void escrever(const std::filesystem::path& p, const std::string& bytes)
{
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string log_atual()
{
    veltramond::base::log_esvaziar();
    return ler(veltramond::base::PASTA_LOG() / "veltramond.log");
}

// Sets (or unsets) one environment variable for the life of the object.
using Env = vt_teste::VariavelTemporaria;

}  // namespace vt_res
