#pragma once
// JSON that comes from outside the program: files another program or a
// person may have written, archives, server replies. The whole text must be
// one value with nothing but blanks after it, nested no deeper than a fixed
// bound: copying, printing or destroying a value walks it recursively, so an
// unbounded nesting is a way to exhaust the stack.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltramond::base::json_entrada {

// Far above what any record of the program nests (a handful of levels).
inline constexpr int PROFUNDIDADE_MAXIMA = 128;

enum class Defeito {
    nenhum,
    profundo,        // more nested arrays/objects than the bound
    byte_nulo,       // the parser would stop at it and ignore the rest
    inteiro_grande,  // a whole number beyond 64 bits (only when asked)
};

struct Exame {
    Defeito defeito = Defeito::nenhum;
    std::size_t posicao = 0;  // byte offset of the fault
};

// A scan of the text that builds nothing and never recurses. Says nothing of
// whether the text is otherwise valid JSON (the parser decides that).
// `inteiros_grandes` true reports whole numbers that do not fit in 64 bits:
// the parser would keep them only as floating point.
Exame examinar(std::string_view texto, int profundidade = PROFUNDIDADE_MAXIMA, bool inteiros_grandes = false);

struct Opcoes {
    int profundidade = PROFUNDIDADE_MAXIMA;
    bool recusar_inteiros_grandes = false;
};

// The value in `texto`, or a discarded value (is_discarded()) when the text
// is not exactly one valid JSON value or fails the scan above.
template <class J = nlohmann::json>
J ler(std::string_view texto, const Opcoes& opcoes = {});

// The same, raising nlohmann::json::parse_error instead of a discarded value
// (for every fault of the text, a number too large for a double included).
template <class J = nlohmann::json>
J ler_ou_lancar(std::string_view texto, const Opcoes& opcoes = {});

// The truth a value read back carries, the loose one of the services'
// answers and of records other programs wrote: null, false, zero (0 and
// 0.0), and an empty text, list or object are false; every other value is
// true, the texts "0" and "false" included. A discarded value (a text that
// did not parse) is false.
bool verdadeiro(const nlohmann::json& v);
bool verdadeiro(const nlohmann::ordered_json& v);

// A peer's answer to a question whose yes lets someone in, accepts a
// password or says that a change or a reset was made: only JSON true is yes.
// Every other value is no; one that is not a boolean at all (a text "true",
// a 1, a list, an object) is written to the log under `origem`, as the peer
// broke its side of the exchange. The loose truth above stays for settings.
bool sim(const nlohmann::json& v, std::string_view origem);
bool sim(const nlohmann::ordered_json& v, std::string_view origem);
// What a whole number read from outside does when it lies beyond the range
// the place takes: `recusar` reads it as no number; `saturar` reads it as
// the nearest end of the range (for a count or a limit, where "more than
// anything" keeps its meaning).
enum class ForaDaFaixa { recusar, saturar };
// A number with a fraction (2.5): no whole number, or the whole part.
enum class Fracao { recusar, truncar };

struct RegraInteiro {
    ForaDaFaixa fora = ForaDaFaixa::recusar;
    Fracao fracao = Fracao::recusar;
    std::int64_t minimo = std::numeric_limits<std::int64_t>::min();
    std::int64_t maximo = std::numeric_limits<std::int64_t>::max();
};

// The one reading of a JSON number from outside as a whole number: a JSON
// integer, or a number written with a point or an exponent whose value is
// whole (3.0, 1e3, -0.0), inside [minimo, maximo]; past it, as `fora` says.
// Nothing for every other value: a text ("5"), a boolean, null, NaN. No
// value reaches a conversion from double that it would not fit.
std::optional<std::int64_t> inteiro(const nlohmann::json& v, const RegraInteiro& regra = {});
std::optional<std::int64_t> inteiro(const nlohmann::ordered_json& v, const RegraInteiro& regra = {});

// An identifier a peer sent (a study's id, a row's key): a text, or a JSON
// integer turned into its decimal text. Nothing for a boolean, a number
// written with a point or an exponent, null, a list or an object, or an
// empty text. An identifier is a value, not a yes/no: its kind is not
// judged the way a decision's is.
std::optional<std::string> identificador(const nlohmann::json& v);
std::optional<std::string> identificador(const nlohmann::ordered_json& v);

extern template nlohmann::json ler<nlohmann::json>(std::string_view, const Opcoes&);
extern template nlohmann::ordered_json ler<nlohmann::ordered_json>(std::string_view, const Opcoes&);
extern template nlohmann::json ler_ou_lancar<nlohmann::json>(std::string_view, const Opcoes&);
extern template nlohmann::ordered_json ler_ou_lancar<nlohmann::ordered_json>(std::string_view, const Opcoes&);

}  // namespace veltramond::base::json_entrada
