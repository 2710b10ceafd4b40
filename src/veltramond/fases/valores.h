#pragma once
// Reading the texts typed into a phase's fields, and the value-list
// generator of the variable schedules.

#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::fases {

using json = nlohmann::ordered_json;

// Text form of a stored value: texts as they are, numbers in decimal, null as empty.
std::string texto_de(const json& valor);
std::string aparar(const std::string& s);

// The value under `chave` of an object; null when absent or not an object.
const json& campo(const json& obj, const char* chave);
// The text form of the value under `chave`, or `padrao` when there is none.
std::string texto_ou(const json& obj, const char* chave, const std::string& padrao);
// The last component of a path written with either kind of slash.
std::string nome_de_arquivo(const std::string& caminho);

// A decimal floating-point number (sign, digits, fraction, exponent; "inf"
// and "nan" too), blanks around it allowed; none for anything else.
std::optional<double> ler_numero(const std::string& texto);

// A whole number written in decimal digits with an optional sign, blanks
// around it allowed; none for anything else (2.5, 1e3 and 3.0 included).
std::optional<long long> ler_inteiro_texto(const std::string& texto);

// A stored value as a whole number: integers as they are, finite reals
// truncated toward zero, texts as ler_inteiro_texto; other kinds give none.
std::optional<long long> converter_inteiro(const json& valor);

// Text to whole number: read as a real, truncated toward zero; `padrao`
// when the text is not a finite number.
long long _parse_int(const json& texto, long long padrao);

// A new value list for a mean and an amplitude: 4 to 7 whole values in
// [max(1, m - a), m + a] whose mean is exactly m, joined by "," with no blanks.
std::string _gerar_valores(long long media, long long amplitude, std::mt19937_64& rng);
// The same with the program's shared generator.
std::string _gerar_valores(long long media, long long amplitude);

// What the generator button puts into the list field, from the texts of the
// mean and amplitude fields as they stand.
std::string gerar_lista_dos_campos(const std::string& texto_media, const std::string& texto_amplitude, int media_padrao,
                                   std::mt19937_64& rng);

// A time from its minutes and seconds fields: empty counts as 0; when either
// holds text that is not a whole number the whole time is 0.
int tempo_de_campos(const std::string& minutos, const std::string& segundos);

struct MinutosSegundos {
    long long minutos = 0;
    long long segundos = 0;
};
// How the form shows a stored time (90 -> 1 min 30 s); an unreadable value counts as 0.
MinutosSegundos campos_de_tempo(const json& segundos);

}  // namespace veltramond::fases
