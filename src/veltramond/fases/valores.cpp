/*
 * Turns stored JSON values and typed texts into strings, numbers and times, and generates value
 * lists with an exact mean. The readers report unusable input as an empty optional, and callers
 * such as _parse_int and campos_de_tempo choose the fallback. Trimming happens inside the number
 * readers, so callers may pass raw field text. gerar_lista_dos_campos joins both halves: it parses
 * the two fields, then draws the list.
 */
#include "fases/valores.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "base/json_entrada.h"

namespace veltramond::fases {

std::string texto_de(const json& valor)
{
    if (valor.is_string()) return valor.get<std::string>();
    if (valor.is_null()) return {};
    // Numbers keep their JSON spelling: a stored real 3.0 becomes "3.0", which ler_inteiro_texto
    // refuses although converter_inteiro accepts the number itself.
    return valor.dump();
}

std::string aparar(const std::string& s)
{
    constexpr const char* brancos = " \t\n\r\f\v";
    const auto ini = s.find_first_not_of(brancos);
    if (ini == std::string::npos) return {};
    const auto fim = s.find_last_not_of(brancos);
    return s.substr(ini, fim - ini + 1);
}

// Returns a reference into obj, or to one shared null, so obj must outlive the result. A key
// holding null cannot be told from an absent one.
const json& campo(const json& obj, const char* chave)
{
    static const json nulo;
    if (!obj.is_object()) return nulo;
    const auto it = obj.find(chave);
    return it == obj.end() ? nulo : *it;
}

std::string texto_ou(const json& obj, const char* chave, const std::string& padrao)
{
    // Unlike a null test on campo, this gives the default only for an absent key; a key present
    // with null yields "".
    if (!obj.is_object() || !obj.contains(chave)) return padrao;
    return texto_de(obj[chave]);
}

std::string nome_de_arquivo(const std::string& caminho)
{
    const auto p = caminho.find_last_of("/\\");
    return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

std::optional<double> ler_numero(const std::string& texto)
{
    std::string s = aparar(texto);
    if (s.empty()) return std::nullopt;
    bool negativo = false;
    if (s[0] == '+' || s[0] == '-') {
        negativo = s[0] == '-';
        s.erase(0, 1);
        // from_chars takes no leading "+", hence the sign handled by hand. It does take "-", so
        // without this test "+-5" would be read as -5.
        if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
    }
    double v = 0.0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (fim != s.data() + s.size()) return std::nullopt;
    if (erro == std::errc::result_out_of_range) {
        // Overflow reads as infinity and underflow as zero, as a typed 1e400 would.
        const bool grande = s.find_first_of("eE") != std::string::npos && s.find("e-") == std::string::npos &&
                            s.find("E-") == std::string::npos;
        v = grande ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (erro != std::errc{}) {
        return std::nullopt;
    }
    return negativo ? -v : v;
}

std::optional<long long> ler_inteiro_texto(const std::string& texto)
{
    const std::string s = aparar(texto);
    if (s.empty()) return std::nullopt;
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
    long long v = 0;
    const auto [fim, erro] = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (erro != std::errc{} || fim != s.data() + s.size()) return std::nullopt;
    // The digits are read without their sign, so the magnitude must itself fit in long long; a
    // longer number gives none.
    return s[0] == '-' ? -v : v;
}

std::optional<long long> converter_inteiro(const json& valor)
{
    // A fraction loses it; past 64 bits it is no number.
    if (valor.is_number()) return base::json_entrada::inteiro(valor, {.fracao = base::json_entrada::Fracao::truncar});
    // Text is stricter than a number: the number 2.9 gives 2, the text "2.9" gives none.
    if (valor.is_string()) return ler_inteiro_texto(valor.get<std::string>());
    return std::nullopt;
}

long long _parse_int(const json& texto, long long padrao)
{
    const auto v = ler_numero(texto_de(texto));
    if (!v || !std::isfinite(*v)) return padrao;
    const double d = std::trunc(*v);
    // Beyond what a person types: keep within range instead of overflowing.
    if (std::fabs(d) >= 9.2e18)
        return d < 0 ? std::numeric_limits<long long>::min() / 2 : std::numeric_limits<long long>::max() / 2;
    // Converting a double outside the range of long long is undefined, so the limit test must come
    // before this cast.
    return static_cast<long long>(d);
}

std::string _gerar_valores(long long media, long long amplitude, std::mt19937_64& rng)
{
    const long long m = std::max(1LL, media);
    const long long a = std::max(0LL, amplitude);
    const int n = std::uniform_int_distribution<int>(4, 7)(rng);
    // The lower bound never drops below 1. With m = 5 and a = 2 the range is 3 to 7; with m = 1 it
    // starts at 1, so no value can give anything up and the list stays all ones.
    const long long lo = std::max(1LL, m - a);
    const long long hi = m + a;
    std::vector<long long> v(static_cast<std::size_t>(n), m);
    if (hi > lo) {
        const int passos = std::uniform_int_distribution<int>(2 * n, 6 * n)(rng);
        std::uniform_int_distribution<int> pos(0, n - 1);
        // Each step moves one unit from vj to vi, or does nothing at a bound, so the sum stays n *
        // m: 5,5,5,5 may become 6,5,4,5, still 20. Changing one side alone would break the exact
        // mean. The redraw of j ends because n is at least 4.
        for (int k = 0; k < passos; ++k) {
            const int i = pos(rng);
            int j = pos(rng);
            while (j == i) j = pos(rng);
            auto& vi = v[static_cast<std::size_t>(i)];
            auto& vj = v[static_cast<std::size_t>(j)];
            if (vi < hi && vj > lo) {
                ++vi;
                --vj;
            }
        }
    }
    std::shuffle(v.begin(), v.end(), rng);
    std::string r;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (k) r += ',';
        r += std::to_string(v[k]);
    }
    return r;
}

std::string _gerar_valores(long long media, long long amplitude)
{
    // Seeded once, on the first call, and then shared by later ones; the draws take no lock, so
    // calls must not overlap across threads.
    static std::mt19937_64 rng{std::random_device{}()};
    return _gerar_valores(media, amplitude, rng);
}

std::string gerar_lista_dos_campos(const std::string& texto_media, const std::string& texto_amplitude, int media_padrao,
                                   std::mt19937_64& rng)
{
    const long long m = std::max(1LL, _parse_int(json(texto_media), media_padrao));
    // Blank or unreadable text gives amplitude 2, while "-3" is readable and is raised to 0.
    const long long a = std::max(0LL, _parse_int(json(texto_amplitude), 2));
    return _gerar_valores(m, a, rng);
}

// Seconds above 59 are accepted: "0" and "90" make 90, which campos_de_tempo then shows as 1 and
// 30. A total that does not fit in int gives 0.
int tempo_de_campos(const std::string& minutos, const std::string& segundos)
{
    auto ler = [](const std::string& s) -> std::optional<long long> {
        if (aparar(s).empty()) return 0;
        return ler_inteiro_texto(s);
    };
    const auto m = ler(minutos);
    const auto s = ler(segundos);
    if (!m || !s) return 0;
    const long long total = *m * 60 + *s;
    if (total > std::numeric_limits<int>::max() || total < std::numeric_limits<int>::min()) return 0;
    return static_cast<int>(total);
}

MinutosSegundos campos_de_tempo(const json& segundos)
{
    const long long total = converter_inteiro(segundos).value_or(0);
    // Both operators truncate toward zero, so -90 splits into -1 and -30, which still add up to
    // -90.
    return {total / 60, total % 60};
}

}  // namespace veltramond::fases
