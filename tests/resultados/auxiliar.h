#pragma once
// Small helpers shared by the results tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/_base.h"

namespace vt_res {

inline std::string ler(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void escrever(const std::filesystem::path& p, const std::string& bytes)
{
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string log_atual()
{
    return ler(veltramond::base::PASTA_LOG() / "veltramond.log");
}

// Sets (or unsets) one environment variable for the life of the object.
class Env {
public:
    Env(const char* nome, std::optional<std::string> valor) : nome_(nome)
    {
        if (const char* v = std::getenv(nome))
            antes_ = v;
        if (valor)
            ::setenv(nome, valor->c_str(), 1);
        else
            ::unsetenv(nome);
    }
    ~Env()
    {
        if (antes_)
            ::setenv(nome_, antes_->c_str(), 1);
        else
            ::unsetenv(nome_);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* nome_;
    std::optional<std::string> antes_;
};

}  // namespace vt_res
