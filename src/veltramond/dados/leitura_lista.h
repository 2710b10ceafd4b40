#pragma once
// The read of a store file's text: the value the JSON library's own parse
// makes of it (the same key order; a repeated key keeps its first place and
// its last value), or a discarded value for the same texts base::json_entrada
// refuses (not exactly one valid value, a NUL byte, nesting deeper than the
// bound). Built through the parser's event interface so that every array and
// object is allocated once at its final size: the library's own build grows
// each by doubling, and a list held for the program's life would then carry
// the spare room or pay a second pass to give it back.

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_entrada.h"

namespace veltramond::dados::leitura_lista {

nlohmann::ordered_json ler(std::string_view texto, int profundidade = base::json_entrada::PROFUNDIDADE_MAXIMA);

}  // namespace veltramond::dados::leitura_lista
