/*
 * Formats doubles through std::to_chars, which ignores the locale. One path takes a precision from
 * the caller; the other asks for the shortest digits that read back equal and then adjusts their
 * form.
 */
#include "base/numero_texto.h"

#include <cmath>
#include <vector>

namespace veltramond::base::numero_texto {

std::string com_precisao(double v, std::chars_format formato, int precisao)
{
    // As in printf, a negative precision counts as if none was given, which means six.
    if (precisao < 0) precisao = 6;
    if (formato == std::chars_format::general && precisao == 0) precisao = 1;
    // Big enough for the widest fixed form of a double (309 digits) plus the decimals.
    std::vector<char> buf(static_cast<std::size_t>(precisao) + 420);
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, formato, precisao);
    // A failed conversion gives an empty text.
    if (r.ec != std::errc()) return {};
    return std::string(buf.data(), r.ptr);
}

std::string fixo(double v, int casas) { return com_precisao(v, std::chars_format::fixed, casas); }

std::string real(double v)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    const double a = std::fabs(v);
    // Zero is kept out of the exponent form, although it is below 1e-4: it goes on to the fixed
    // form as "0" and leaves as "0.0".
    if (a != 0.0 && (a < 1e-4 || a >= 1e16)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        std::string s(buf, r.ptr);
        // A sign and at least two digits in the exponent ("1e-05", "1e+16").
        const auto e = s.find('e');
        std::string mant = s.substr(0, e), exp = s.substr(e + 1);
        const bool com_sinal = exp[0] == '-' || exp[0] == '+';
        const std::string sinal = com_sinal ? exp.substr(0, 1) : "+";
        std::string dig = com_sinal ? exp.substr(1) : exp;
        if (dig.size() < 2) dig = "0" + dig;
        return mant + "e" + sinal + dig;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    // Whole values come without a point: 2.0 gives "2", then "2.0".
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

}  // namespace veltramond::base::numero_texto
