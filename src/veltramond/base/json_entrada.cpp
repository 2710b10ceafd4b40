/*
 * Screens JSON text before nlohmann parses it, then turns parsed values into integers, identifiers
 * and booleans under fixed rules. Both readers run the same scan first, so excess nesting, a NUL
 * byte or (on request) an oversized integer is refused before the parser sees the text. One reader
 * reports a refusal as a discarded value, the other as a parse_error. The conversions answer a
 * value of the wrong kind with nullopt or false, and their shared templates keep the rules equal
 * for json and ordered_json.
 */
#include "base/json_entrada.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/log_arquivo.h"

namespace veltramond::base::json_entrada {

namespace {

bool inicio_de_numero(char c) { return c == '-' || (c >= '0' && c <= '9'); }
bool parte_de_numero(char c) { return inicio_de_numero(c) || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// True for an integer literal outside [INT64_MIN, UINT64_MAX]: the range the
// parser keeps as an integer.
bool inteiro_fora_de_64_bits(std::string_view numero)
{
    // A point or exponent makes the literal a double, so "1e400" passes here and is left to the
    // parser.
    if (numero.find_first_of(".eE") != std::string_view::npos) return false;
    const bool negativo = !numero.empty() && numero.front() == '-';
    if (negativo) numero.remove_prefix(1);
    if (numero.empty()) return false;  // not a number at all; the parser says so
    const std::string_view limite = negativo ? "9223372036854775808" : "18446744073709551615";
    if (numero.size() != limite.size()) return numero.size() > limite.size();
    // With equal lengths, text order of digits is numeric order: "18446744073709551616" differs
    // from the limit only in its last digit and is reported.
    return numero > limite;
}

// Call it only with a defect set: the last branch of the choice would word Defeito::nenhum as an
// oversized number too. The offset goes from 0-based to the 1-based byte that parse_error reports.
[[noreturn]] void lancar(const Exame& e)
{
    const char* motivo = e.defeito == Defeito::profundo    ? "nesting deeper than allowed"
                         : e.defeito == Defeito::byte_nulo ? "NUL byte in the text"
                                                           : "whole number beyond 64 bits";
    throw nlohmann::json::parse_error::create(101, e.posicao + 1, motivo, nullptr);
}

}  // namespace

// One pass without recursion that returns the first defect by position. It does not validate JSON:
// mismatched brackets such as "[}" pass and are the parser's to refuse.
Exame examinar(std::string_view texto, int profundidade, bool inteiros_grandes)
{
    int nivel = 0;
    bool em_texto = false;
    bool escape = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        // Tested before the string state, so a raw NUL inside a quoted text is refused as well.
        if (c == '\0') return {Defeito::byte_nulo, i};
        if (em_texto) {
            // The character after a backslash is skipped whatever it is, so \" does not end the
            // text, while in \\" the quote does.
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                em_texto = false;
            continue;
        }
        switch (c) {
        case '"': em_texto = true; break;
        case '[':
        case '{':
            // With profundidade 2, "[[1]]" passes and "[[[" is refused at offset 2. Brackets
            // inside texts never get here.
            if (++nivel > profundidade) return {Defeito::profundo, i};
            break;
        case ']':
        case '}':
            // A stray closing bracket must not take the level below zero, or later nesting would
            // be undercounted.
            if (nivel > 0) --nivel;
            break;
        default:
            if (inteiros_grandes && inicio_de_numero(c)) {
                std::size_t fim = i;
                while (fim < texto.size() && parte_de_numero(texto[fim])) ++fim;
                if (inteiro_fora_de_64_bits(texto.substr(i, fim - i))) return {Defeito::inteiro_grande, i};
                // The loop's ++i then lands on the first character after the number. fim is at
                // least i + 1, since c itself belongs to the number.
                i = fim - 1;
            }
            break;
        }
    }
    return {};
}

template <class J>
J ler(std::string_view texto, const Opcoes& opcoes)
{
    if (examinar(texto, opcoes.profundidade, opcoes.recusar_inteiros_grandes).defeito != Defeito::nenhum)
        return J(J::value_t::discarded);
    // With exceptions off, a syntax error also yields a discarded value, so callers have a single
    // check for both kinds of refusal.
    return J::parse(texto.begin(), texto.end(), nullptr, false);
}

template <class J>
J ler_ou_lancar(std::string_view texto, const Opcoes& opcoes)
{
    const Exame e = examinar(texto, opcoes.profundidade, opcoes.recusar_inteiros_grandes);
    if (e.defeito != Defeito::nenhum) lancar(e);
    try {
        return J::parse(texto.begin(), texto.end());
    } catch (const nlohmann::json::out_of_range& fora) {
        // A number beyond double ("1e400") is a fault of the text like any
        // other: callers catch one error type.
        throw nlohmann::json::parse_error::create(101, 0, fora.what(), nullptr);
    }
}

namespace {

// Emptiness and zero count as false, content is not interpreted: the texts "false" and "0" are
// true, and so is NaN.
template <class J>
bool verdade_de(const J& v)
{
    switch (v.type()) {
    case nlohmann::json::value_t::boolean: return v.template get<bool>();
    case nlohmann::json::value_t::number_integer: return v.template get<std::int64_t>() != 0;
    case nlohmann::json::value_t::number_unsigned: return v.template get<std::uint64_t>() != 0;
    case nlohmann::json::value_t::number_float: return v.template get<double>() != 0.0;
    case nlohmann::json::value_t::string: return !v.template get_ref<const typename J::string_t&>().empty();
    case nlohmann::json::value_t::binary: return !v.get_binary().empty();
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
        // empty() is false for every scalar, a text included: only lists and objects ask it here.
        return !v.empty();
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: break;
    }
    return false;
}

// Stricter than verdade_de: 1 or "true" is logged and counts as no.
template <class J>
bool sim_de(const J& v, std::string_view origem)
{
    if (v.is_boolean()) return v.template get<bool>();
    // The kind only: the answer itself may carry anything.
    _log_arquivo("AVISO", std::string("[RESPOSTA] ") + std::string(origem) + ": resposta que nao e true nem false (" +
                              v.type_name() + ") tomada como recusa");
    return false;
}

// Example with minimo 1 and maximo 10: 12 gives nullopt under ForaDaFaixa::recusar and 10
// otherwise; 0 gives nullopt or 1.
template <class J>
std::optional<std::int64_t> inteiro_de(const J& v, const RegraInteiro& r)
{
    const auto fora = [&r](bool acima) -> std::optional<std::int64_t> {
        if (r.fora == ForaDaFaixa::recusar) return std::nullopt;
        return acima ? r.maximo : r.minimo;
    };
    const auto na_faixa = [&](std::int64_t n) -> std::optional<std::int64_t> {
        if (n > r.maximo) return fora(true);
        if (n < r.minimo) return fora(false);
        return n;
    };
    switch (v.type()) {
    case nlohmann::json::value_t::number_integer: return na_faixa(v.template get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = v.template get<std::uint64_t>();
        // Compared while still unsigned: after the cast, 2^63 would be negative and be clamped to
        // minimo instead of maximo.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return fora(true);
        return na_faixa(static_cast<std::int64_t>(u));
    }
    case nlohmann::json::value_t::number_float: {
        const double d = v.template get<double>();
        // NaN lies on neither side of the range, so it is refused even where other values are
        // clamped.
        if (std::isnan(d)) return std::nullopt;
        // Truncation goes towards zero and precedes the range test: with maximo 10 and fractions
        // allowed, 10.9 becomes 10 and is in range. Infinity equals its own truncation, so it is
        // not taken for a fraction and ends as out of range.
        const double inteira = std::trunc(d);
        if (inteira != d && r.fracao == Fracao::recusar) return std::nullopt;
        // 2^63 is exact as a double: anything at or past it, or below -2^63,
        // does not fit, and is compared before any conversion.
        if (inteira >= 9223372036854775808.0) return fora(true);
        if (inteira < -9223372036854775808.0) return fora(false);
        return na_faixa(static_cast<std::int64_t>(inteira));
    }
    // Texts are not converted: "12" gives nullopt, as do booleans and null.
    default: return std::nullopt;
    }
}

// The number 7 and the text "7" give the same identifier. Floats are refused, even 7.0, and so is
// an empty text.
template <class J>
std::optional<std::string> identificador_de(const J& v)
{
    if (v.is_string()) {
        const auto& s = v.template get_ref<const typename J::string_t&>();
        if (s.empty()) return std::nullopt;
        return std::string(s);
    }
    // Must come before the signed test, because is_number_integer is also true for unsigned values
    // and reading one above INT64_MAX as signed would print a negative number.
    if (v.is_number_unsigned()) return std::to_string(v.template get<std::uint64_t>());
    if (v.is_number_integer()) return std::to_string(v.template get<std::int64_t>());
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> inteiro(const nlohmann::json& v, const RegraInteiro& regra) { return inteiro_de(v, regra); }
std::optional<std::int64_t> inteiro(const nlohmann::ordered_json& v, const RegraInteiro& regra)
{
    return inteiro_de(v, regra);
}

std::optional<std::string> identificador(const nlohmann::json& v) { return identificador_de(v); }
std::optional<std::string> identificador(const nlohmann::ordered_json& v) { return identificador_de(v); }

bool verdadeiro(const nlohmann::json& v) { return verdade_de(v); }
bool verdadeiro(const nlohmann::ordered_json& v) { return verdade_de(v); }

bool sim(const nlohmann::json& v, std::string_view origem) { return sim_de(v, origem); }
bool sim(const nlohmann::ordered_json& v, std::string_view origem) { return sim_de(v, origem); }

// The reader templates are defined in this source file, so other units can link only against the
// types instantiated here; a further JSON type needs its own pair of lines.
template nlohmann::json ler<nlohmann::json>(std::string_view, const Opcoes&);
template nlohmann::ordered_json ler<nlohmann::ordered_json>(std::string_view, const Opcoes&);
template nlohmann::json ler_ou_lancar<nlohmann::json>(std::string_view, const Opcoes&);
template nlohmann::ordered_json ler_ou_lancar<nlohmann::ordered_json>(std::string_view, const Opcoes&);

}  // namespace veltramond::base::json_entrada
