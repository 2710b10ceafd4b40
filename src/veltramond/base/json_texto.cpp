/*
 * Walks a JSON value recursively and appends each piece to one string passed down by reference.
 * The separators of objects and arrays are written here, while strings and scalars still go
 * through nlohmann's dump, so escaping and number formatting stay the library's. Each level of
 * nesting costs a stack frame.
 */
#include "base/json_texto.h"

#include <cstdint>
#include <cstdio>

namespace veltramond::base::json_texto {

namespace {

void escrever_unidade(std::string& saida, std::uint32_t u)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
    saida += buf;
}

// nlohmann's own string escaping, then non-ASCII code points turned into
// \u escapes when asked. The dumped string is valid UTF-8, so decoding it
// needs no error handling beyond what dump already guaranteed.
void escrever_texto(std::string& saida, const std::string& texto, bool ascii)
{
    // The dump brings its own quotes. The replace handler turns invalid UTF-8 into U+FFFD, where
    // the default one would throw.
    const std::string escapado =
        nlohmann::ordered_json(texto).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!ascii) {
        saida += escapado;
        return;
    }
    for (std::size_t i = 0; i < escapado.size();) {
        const auto c = static_cast<unsigned char>(escapado[i]);
        if (c < 0x80) {
            saida += static_cast<char>(c);
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        std::size_t n = 0;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 2;
        } else {
            cp = c & 0x07;
            n = 3;
        }
        for (std::size_t k = 1; k <= n && i + k < escapado.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(escapado[i + k]) & 0x3F);
        i += n + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            escrever_unidade(saida, 0xD800 + (cp >> 10));
            escrever_unidade(saida, 0xDC00 + (cp & 0x3FF));
        } else {
            escrever_unidade(saida, cp);
        }
    }
}

void escrever(std::string& saida, const nlohmann::ordered_json& v, bool ascii)
{
    if (v.is_object()) {
        saida += '{';
        bool primeiro = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!primeiro) saida += ", ";
            primeiro = false;
            escrever_texto(saida, it.key(), ascii);
            saida += ": ";
            escrever(saida, it.value(), ascii);
        }
        saida += '}';
    } else if (v.is_array()) {
        saida += '[';
        bool primeiro = true;
        for (const auto& e : v) {
            if (!primeiro) saida += ", ";
            primeiro = false;
            escrever(saida, e, ascii);
        }
        saida += ']';
    } else if (v.is_string()) {
        escrever_texto(saida, v.get_ref<const std::string&>(), ascii);
    } else {
        // Numbers, booleans and null; a NaN or an infinity comes out as null.
        saida += v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
}

}  // namespace

std::string em_linha(const nlohmann::ordered_json& valor, bool ascii)
{
    std::string saida;
    escrever(saida, valor, ascii);
    return saida;
}

}  // namespace veltramond::base::json_texto
