#pragma once

// The window's texts that come in the three languages (pt, en, es), by key.

#include <cstddef>
#include <string>
#include <string_view>

namespace analisador::janela {

// "pt", "en" or "es"; anything else is Portuguese, the program's language.
std::string idioma_do_texto(std::string_view codigo);

// The text of `chave` in `idioma`, "{n}" and "{total}" filled in; the key
// itself when it is unknown.
std::string texto(std::string_view chave, std::string_view idioma, std::size_t n = 0, std::size_t total = 0);

}  // namespace analisador::janela
