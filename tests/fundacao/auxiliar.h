#pragma once
// Small helpers shared by the foundation's tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/_base.h"
#include "suporte/ambiente_temporario.h"

namespace vt_fund {

inline std::string ler(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void escrever(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sets (or unsets, with nullopt) one environment variable for the life of
// the object; the folder constants are recomputed on both ends.
class Env {
public:
    Env(const char* nome, std::optional<std::string> valor) : variavel_(std::in_place, nome, std::move(valor))
    {
        veltramond::base::_reiniciar_para_testes();
    }
    ~Env()
    {
        variavel_.reset();
        veltramond::base::_reiniciar_para_testes();
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    std::optional<vt_teste::VariavelTemporaria> variavel_;
};

inline size_t contar_linhas(const std::string& s)
{
    size_t n = 0;
    for (char c : s)
        if (c == '\n') ++n;
    return n;
}

}  // namespace vt_fund
