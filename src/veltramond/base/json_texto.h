#pragma once
// JSON text in the one-line form that the queue files and the backend bodies
// use: ", " between elements and ": " after each name, no indentation.

#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::base::json_texto {

// `ascii` true escapes every non-ASCII character as \uXXXX (surrogate pairs
// above U+FFFF); false keeps UTF-8 as it is.
std::string em_linha(const nlohmann::ordered_json& valor, bool ascii = false);

}  // namespace veltramond::base::json_texto
