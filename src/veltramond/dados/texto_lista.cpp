/*
 * Builds and cuts the text of a JSON list by its exact indents, so that unchanged records, members
 * and items can be reused without serialising them again. Members sit at four spaces and list
 * items at six; the cutting and joining functions share the constants for those layouts, so a
 * change to one must suit both. mesmo_texto decides which list items may keep their old text. The
 * views handed out point into the caller's text, which must outlive them.
 */
#include "dados/texto_lista.h"

#include <cmath>
#include <cstring>

#include "base/io_atomico.h"

namespace veltramond::dados::texto_lista {

using nlohmann::ordered_json;

namespace {

// What a record's members stand after and between, and what closes it.
constexpr std::string_view ABRE = "{\n    ";
// Ends with the quote that opens the next key, which belongs to the next member; hence the "- 1"
// wherever this is skipped over or written.
constexpr std::string_view ENTRE = ",\n    \"";
constexpr std::string_view FECHA = "\n  }";

// `texto` with `recuo` more spaces after each line break, appended to `r`.
void recuado(std::string_view texto, std::string_view recuo, std::string& r)
{
    // A raw line break only ever separates tokens: inside strings it is escaped.
    std::size_t de = 0;
    // With a recuo of two spaces, the line `  "a": 1` becomes `    "a": 1`. The first line is left
    // as it is, since the caller has already placed it.
    for (std::size_t quebra; (quebra = texto.find('\n', de)) != std::string_view::npos; de = quebra + 1) {
        r.append(texto, de, quebra + 1 - de);
        r.append(recuo);
    }
    r.append(texto, de);
}

}  // namespace

std::string texto_do_registro(const ordered_json& registro)
{
    const std::string proprio = base::io_atomico::json_texto(registro);
    std::string r;
    r.reserve(proprio.size() + proprio.size() / 8);
    recuado(proprio, "  ", r);
    return r;
}

std::vector<std::string_view> membros(std::string_view texto)
{
    // The length test comes first: it keeps ABRE and FECHA from overlapping and the index after
    // ABRE in range. "{}" fails it and gives no members.
    if (texto.size() < ABRE.size() + FECHA.size() || !texto.starts_with(ABRE) || !texto.ends_with(FECHA) ||
        texto[ABRE.size()] != '"')
        return {};
    std::vector<std::string_view> r;
    const std::string_view corpo = texto.substr(ABRE.size(), texto.size() - ABRE.size() - FECHA.size());
    std::size_t de = 0;
    // The step stops on the quote, so `"a": 1,\n    "b": 2` is cut into `"a": 1` and `"b": 2`.
    for (std::size_t p; (p = corpo.find(ENTRE, de)) != std::string_view::npos; de = p + ENTRE.size() - 1)
        r.push_back(corpo.substr(de, p - de));
    r.push_back(corpo.substr(de));
    return r;
}

std::string texto_do_membro(const std::string& chave, const ordered_json& valor)
{
    const std::string proprio = base::io_atomico::json_texto(valor);
    // The key goes through the JSON writer so that quotes and control characters in it are escaped
    // as in a full dump.
    std::string r = ordered_json(chave).dump(-1, ' ', false);
    r.reserve(r.size() + 2 + proprio.size() + proprio.size() / 4);
    r.append(": ");
    recuado(proprio, "    ", r);
    return r;
}

namespace {

// What a list member's items stand after and between, and what closes it.
constexpr std::string_view ABRE_LISTA = "[\n      ";
constexpr std::string_view ENTRE_ITENS = ",\n      ";
constexpr std::string_view FECHA_LISTA = "\n    ]";

// The items' texts of a list member's value text, or none when it is not
// one with items. An item starts after ",\n" and exactly the items' indent,
// at something other than a space.
std::vector<std::string_view> itens(std::string_view texto)
{
    if (texto.size() < ABRE_LISTA.size() + FECHA_LISTA.size() || !texto.starts_with(ABRE_LISTA) ||
        !texto.ends_with(FECHA_LISTA) || texto[ABRE_LISTA.size()] == ' ')
        return {};
    std::vector<std::string_view> r;
    const std::string_view corpo =
        texto.substr(ABRE_LISTA.size(), texto.size() - ABRE_LISTA.size() - FECHA_LISTA.size());
    std::size_t de = 0;
    // p moves past every match, but de moves only at a real cut, so a skipped match stays inside
    // the current item.
    for (std::size_t p = 0; (p = corpo.find(ENTRE_ITENS, p)) != std::string_view::npos; p += ENTRE_ITENS.size()) {
        // Deeper lines also begin with six spaces, and a seventh shows that the comma lies inside
        // an item. In a list of objects, the comma between two keys is followed by eight spaces
        // and skipped; the one after the closing brace is a cut.
        if (p + ENTRE_ITENS.size() >= corpo.size() || corpo[p + ENTRE_ITENS.size()] == ' ') continue;
        r.push_back(corpo.substr(de, p - de));
        de = p + ENTRE_ITENS.size();
    }
    r.push_back(corpo.substr(de));
    return r;
}

}  // namespace

std::optional<std::string> texto_da_lista(const std::string& chave, const ordered_json& valor,
                                          const std::vector<bool>& mantidos, const ordered_json& antes,
                                          std::string_view texto_antes)
{
    std::string r = ordered_json(chave).dump(-1, ' ', false);
    r.append(": ");
    if (!valor.is_array() || !antes.is_array() || mantidos.size() != valor.size() || !texto_antes.starts_with(r))
        return std::nullopt;
    // An empty list is written "[]", which itens would not recognise, so it is answered here
    // without cutting.
    const std::vector<std::string_view> velhos = antes.empty() ? std::vector<std::string_view>{}
                                                               : itens(texto_antes.substr(r.size()));
    // A different count means that the text was not laid out as expected or does not belong to
    // antes, so none of its pieces is reused.
    if (velhos.size() != antes.size()) return std::nullopt;
    if (valor.empty()) return r.append("[]");
    r.append(ABRE_LISTA);
    for (std::size_t k = 0; k < valor.size(); ++k) {
        if (k) r.append(ENTRE_ITENS);
        if (mantidos[k]) {
            // A place marked as kept must exist in the old list.
            if (k >= velhos.size()) return std::nullopt;
            r.append(velhos[k]);
        } else {
            recuado(base::io_atomico::json_texto(valor[k]), "      ", r);
        }
    }
    r.append(FECHA_LISTA);
    return r;
}

std::string texto_do_membro(const std::string& chave, const ordered_json& valor, const ordered_json& antes,
                            std::string_view texto_antes)
{
    if (valor.is_array() && antes.is_array()) {
        std::vector<bool> mantidos(valor.size());
        // Items are compared place by place. Appending one keeps all the earlier texts, while
        // inserting one at the front usually makes the later ones be written again. Places past
        // the end of antes stay false.
        for (std::size_t k = 0; k < valor.size() && k < antes.size(); ++k)
            mantidos[k] = mesmo_texto(antes[k], valor[k]);
        // When the old text cannot be used, the whole member is serialised below.
        if (auto r = texto_da_lista(chave, valor, mantidos, antes, texto_antes)) return std::move(*r);
    }
    return texto_do_membro(chave, valor);
}

std::string registro_de_membros(const std::vector<std::string_view>& membros)
{
    // Counts one separator too many, which is harmless as this only sizes the buffer.
    std::size_t total = ABRE.size() + FECHA.size();
    for (const std::string_view m : membros) total += m.size() + ENTRE.size() - 1;
    std::string r;
    r.reserve(total);
    r.append(ABRE);
    for (std::size_t i = 0; i < membros.size(); ++i) {
        if (i) r.append(ENTRE.substr(0, ENTRE.size() - 1));
        r.append(membros[i]);
    }
    r.append(FECHA);
    return r;
}

bool mesmo_texto(const ordered_json& a, const ordered_json& b)
{
    using T = ordered_json::value_t;
    // A whole number read back from a file is unsigned; the same number made
    // in the program is signed. Both are written alike.
    if (a.type() == T::number_integer && b.type() == T::number_unsigned) return mesmo_texto(b, a);
    if (a.type() == T::number_unsigned && b.type() == T::number_integer) {
        const auto n = b.get<ordered_json::number_integer_t>();
        // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
        return n >= 0 && static_cast<ordered_json::number_unsigned_t>(n) == a.get<ordered_json::number_unsigned_t>();
    }
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case ordered_json::value_t::object: {
        const auto& oa = a.get_ref<const ordered_json::object_t&>();
        const auto& ob = b.get_ref<const ordered_json::object_t&>();
        if (oa.size() != ob.size()) return false;
        // Walks both in stored order, so the same keys in another order count as different text.
        for (auto x = oa.begin(), y = ob.begin(); x != oa.end(); ++x, ++y)
            if (x->first != y->first || !mesmo_texto(x->second, y->second)) return false;
        return true;
    }
    case ordered_json::value_t::array: {
        const auto& va = a.get_ref<const ordered_json::array_t&>();
        const auto& vb = b.get_ref<const ordered_json::array_t&>();
        if (va.size() != vb.size()) return false;
        for (std::size_t i = 0; i < va.size(); ++i)
            if (!mesmo_texto(va[i], vb[i])) return false;
        return true;
    }
    case ordered_json::value_t::number_float: {
        // A value JSON cannot hold is never taken as written: writing it refuses it.
        const double x = a.get<double>(), y = b.get<double>();
        // Compares bits because == would take 0.0 and -0.0 as the same.
        return std::isfinite(x) && std::memcmp(&x, &y, sizeof x) == 0;
    }
    case ordered_json::value_t::discarded: return false;
    default: return a == b;
    }
}

std::vector<std::string_view> pedacos(const std::vector<std::string>& textos)
{
    if (textos.empty()) return {"[]"};
    std::vector<std::string_view> r;
    // n texts, n - 1 separators and two brackets make 2n + 1 pieces.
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
