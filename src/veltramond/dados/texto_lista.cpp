#include "dados/texto_lista.h"

#include "base/io_atomico.h"

namespace veltramond::dados::texto_lista {

std::string texto_do_registro(const nlohmann::ordered_json& registro)
{
    const std::string proprio = base::io_atomico::json_texto(registro);
    std::string r;
    r.reserve(proprio.size() + proprio.size() / 8);
    // A raw line break only ever separates tokens: inside strings it is escaped.
    std::size_t de = 0;
    for (std::size_t quebra; (quebra = proprio.find('\n', de)) != std::string::npos; de = quebra + 1) {
        r.append(proprio, de, quebra + 1 - de);
        r.append("  ");
    }
    r.append(proprio, de);
    return r;
}

std::vector<std::string_view> pedacos(const std::vector<std::string>& textos)
{
    if (textos.empty()) return {"[]"};
    std::vector<std::string_view> r;
    r.reserve(2 * textos.size() + 1);
    r.emplace_back("[\n  ");
    for (std::size_t i = 0; i < textos.size(); ++i) {
        if (i) r.emplace_back(",\n  ");
        r.emplace_back(textos[i]);
    }
    r.emplace_back("\n]");
    return r;
}

}  // namespace veltramond::dados::texto_lista
