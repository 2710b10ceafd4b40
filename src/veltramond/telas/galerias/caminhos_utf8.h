#pragma once
// Paths to and from the UTF-8 text the galleries keep, never through the locale.

#include <filesystem>
#include <string>

namespace veltramond::telas::galerias {

inline std::filesystem::path p8(const std::string& s)
{
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

inline std::string u8(const std::filesystem::path& p)
{
    const auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace veltramond::telas::galerias
