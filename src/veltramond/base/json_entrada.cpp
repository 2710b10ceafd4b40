#include "base/json_entrada.h"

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
    if (numero.find_first_of(".eE") != std::string_view::npos) return false;
    const bool negativo = !numero.empty() && numero.front() == '-';
    if (negativo) numero.remove_prefix(1);
    if (numero.empty()) return false;  // not a number at all; the parser says so
    const std::string_view limite = negativo ? "9223372036854775808" : "18446744073709551615";
    if (numero.size() != limite.size()) return numero.size() > limite.size();
    return numero > limite;
}

[[noreturn]] void lancar(const Exame& e)
{
    const char* motivo = e.defeito == Defeito::profundo    ? "nesting deeper than allowed"
                         : e.defeito == Defeito::byte_nulo ? "NUL byte in the text"
                                                           : "whole number beyond 64 bits";
    throw nlohmann::json::parse_error::create(101, e.posicao + 1, motivo, nullptr);
}

}  // namespace

Exame examinar(std::string_view texto, int profundidade, bool inteiros_grandes)
{
    int nivel = 0;
    bool em_texto = false;
    bool escape = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\0') return {Defeito::byte_nulo, i};
        if (em_texto) {
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') em_texto = false;
            continue;
        }
        switch (c) {
            case '"': em_texto = true; break;
            case '[':
            case '{':
                if (++nivel > profundidade) return {Defeito::profundo, i};
                break;
            case ']':
            case '}':
                if (nivel > 0) --nivel;
                break;
            default:
                if (inteiros_grandes && inicio_de_numero(c)) {
                    std::size_t fim = i;
                    while (fim < texto.size() && parte_de_numero(texto[fim])) ++fim;
                    if (inteiro_fora_de_64_bits(texto.substr(i, fim - i))) return {Defeito::inteiro_grande, i};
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

template <class J>
bool verdade_de(const J& v)
{
    switch (v.type()) {
    case nlohmann::json::value_t::boolean:
        return v.template get<bool>();
    case nlohmann::json::value_t::number_integer:
        return v.template get<std::int64_t>() != 0;
    case nlohmann::json::value_t::number_unsigned:
        return v.template get<std::uint64_t>() != 0;
    case nlohmann::json::value_t::number_float:
        return v.template get<double>() != 0.0;
    case nlohmann::json::value_t::string:
        return !v.template get_ref<const typename J::string_t&>().empty();
    case nlohmann::json::value_t::binary:
        return !v.get_binary().empty();
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
        // empty() is false for every scalar, a text included: only lists and objects ask it here.
        return !v.empty();
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        break;
    }
    return false;
}

template <class J>
bool sim_de(const J& v, std::string_view origem)
{
    if (v.is_boolean()) return v.template get<bool>();
    // The kind only: the answer itself may carry anything.
    _log_arquivo("AVISO", std::string("[RESPOSTA] ") + std::string(origem) + ": resposta que nao e true nem false (" +
                              v.type_name() + ") tomada como recusa");
    return false;
}

}  // namespace

bool verdadeiro(const nlohmann::json& v) { return verdade_de(v); }
bool verdadeiro(const nlohmann::ordered_json& v) { return verdade_de(v); }

bool sim(const nlohmann::json& v, std::string_view origem) { return sim_de(v, origem); }
bool sim(const nlohmann::ordered_json& v, std::string_view origem) { return sim_de(v, origem); }

template nlohmann::json ler<nlohmann::json>(std::string_view, const Opcoes&);
template nlohmann::ordered_json ler<nlohmann::ordered_json>(std::string_view, const Opcoes&);
template nlohmann::json ler_ou_lancar<nlohmann::json>(std::string_view, const Opcoes&);
template nlohmann::ordered_json ler_ou_lancar<nlohmann::ordered_json>(std::string_view, const Opcoes&);

}  // namespace veltramond::base::json_entrada
