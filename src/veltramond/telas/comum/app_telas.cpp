/*
 * Looks values up by key in the session and returns copies of them, with an empty string or an
 * empty object where the key is missing or holds another type, so a caller can use the result
 * unchecked.
 */
#include "telas/comum/app_telas.h"

namespace veltramond::telas::comum {

namespace {
std::string texto(const nlohmann::ordered_json& s, const char* chave)
{
    if (!s.is_object()) return {};
    const auto it = s.find(chave);
    return (it != s.end() && it->is_string()) ? it->get<std::string>() : std::string();
}
}  // namespace

std::string AppTelas::perfil() const { return texto(sessao(), "perfil"); }

std::string AppTelas::ambiente() const { return texto(sessao(), "ambiente"); }

nlohmann::ordered_json AppTelas::vinculo() const
{
    const auto& s = sessao();
    if (s.is_object()) {
        const auto it = s.find("vinculo");
        if (it != s.end() && it->is_object()) return *it;
    }
    return nlohmann::ordered_json::object();
}

}  // namespace veltramond::telas::comum
