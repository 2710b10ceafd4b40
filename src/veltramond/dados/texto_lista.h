#pragma once
// The text of a store file (a JSON list written with an indent of 2) put
// together from the texts of its records, so that a writer that keeps those
// texts serialises only the records that changed. The bytes are those of a
// full dump(2, ' ', false) of the list.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::texto_lista {

// A record's text as it stands inside the list: one level of indent more
// than its own dump. Throws what io_atomico::json_texto throws (a value JSON
// cannot hold, text that is not UTF-8).
std::string texto_do_registro(const nlohmann::ordered_json& registro);

// The file's bytes as pieces, in order: the record texts with the list's
// brackets and separators between them. The pieces point into `textos`.
std::vector<std::string_view> pedacos(const std::vector<std::string>& textos);

}  // namespace veltramond::dados::texto_lista
