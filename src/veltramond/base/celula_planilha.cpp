#include "base/celula_planilha.h"

#include <cstddef>
#include <string_view>

namespace veltramond::base::celula_planilha {

namespace {

// The next code point of `s` from `i` (advanced past it); a malformed byte
// stands for itself, above ASCII, so it counts as a plain letter.
char32_t proximo(std::string_view s, std::size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (n == 0) {
        ++i;
        return b;
    }
    if (n < 0 || s.size() - i <= static_cast<std::size_t>(n)) {
        ++i;
        return 0x80 + b;
    }
    char32_t cp = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c >> 6) != 0x2) {
            ++i;
            return 0x80 + b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(n) + 1;
    return cp;
}

// Full-width forms (U+FF01 to U+FF5E) read as the ASCII character they copy.
char32_t ascii_de(char32_t c) { return (c >= 0xFF01 && c <= 0xFF5E) ? c - 0xFEE0 : c; }

bool digito(char32_t c) { return c >= '0' && c <= '9'; }

bool palavra(char32_t c)
{
    return c >= 0x80 || digito(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '.' ||
           c == ',';
}

// "+" or "-", a plain number, then nothing or a blank and plain words.
bool numero_com_sinal(std::string_view s)
{
    std::size_t i = 0;
    const char32_t sinal = ascii_de(proximo(s, i));
    if (sinal != '+' && sinal != '-') return false;
    bool algarismo = false;
    bool separador = false;
    char32_t c = 0;
    bool fim = true;
    while (i < s.size()) {
        c = ascii_de(proximo(s, i));
        if (digito(c)) {
            algarismo = true;
        } else if ((c == '.' || c == ',') && !separador) {
            separador = true;
        } else {
            fim = false;
            break;
        }
    }
    if (!algarismo) return false;
    if (fim) return true;
    if (c != ' ') return false;
    while (i < s.size())
        if (!palavra(ascii_de(proximo(s, i)))) return false;
    return true;
}

}  // namespace

std::string protegida(std::string texto)
{
    if (texto.empty()) return texto;
    std::size_t i = 0;
    const char32_t primeiro = ascii_de(proximo(texto, i));
    const bool gatilho = primeiro == '=' || primeiro == '+' || primeiro == '-' || primeiro == '@' || primeiro == '\t' ||
                         primeiro == '\r';
    if (gatilho && !numero_com_sinal(texto)) texto.insert(0, 1, '\'');
    return texto;
}

}  // namespace veltramond::base::celula_planilha
