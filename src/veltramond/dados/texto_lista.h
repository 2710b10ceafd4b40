#pragma once
// The text of a store file (a JSON list written with an indent of 2) put
// together from the texts of its records, so that a writer that keeps those
// texts serialises only the records that changed. The bytes are those of a
// full dump(2, ' ', false) of the list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::texto_lista {

// A record's text as it stands inside the list: one level of indent more
// than its own dump. Throws what io_atomico::json_texto throws (a value JSON
// cannot hold, text that is not UTF-8).
std::string texto_do_registro(const nlohmann::ordered_json& registro);

// The texts of the members of a record's text (`"key": value`, each as it
// stands inside the record), in order; none when `texto` is not the text of
// an object with members. A member starts after ",\n" and exactly the
// record's indent: deeper lines have more, and a line break inside a string
// is escaped.
std::vector<std::string_view> membros(std::string_view texto);

// One member's text as `membros` gives it. Throws as texto_do_registro.
std::string texto_do_membro(const std::string& chave, const nlohmann::ordered_json& valor);
// The same for a member that was `antes`, written as `texto_antes`: when
// both are lists, the items left as they were at their place keep their text.
std::string texto_do_membro(const std::string& chave, const nlohmann::ordered_json& valor,
                            const nlohmann::ordered_json& antes, std::string_view texto_antes);
// The text of list member `chave` that was the list `antes`, written as
// `texto_antes`, and now holds the items of `valor`, except that item k is
// the one at place k before where `mantidos[k]` (what `valor` holds there is
// not looked at). None when `texto_antes` is not the text of `antes`.
std::optional<std::string> texto_da_lista(const std::string& chave, const nlohmann::ordered_json& valor,
                                          const std::vector<bool>& mantidos, const nlohmann::ordered_json& antes,
                                          std::string_view texto_antes);

// A record's text made of its members' texts, in order (at least one).
std::string registro_de_membros(const std::vector<std::string_view>& membros);

// Whether the two values are written as the same text: the same types all
// the way down (1 and 1.0, 0.0 and -0.0 are equal values written
// differently; a signed and an unsigned whole number alike are one), keys
// in the same order.
bool mesmo_texto(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);

// The file's bytes as pieces, in order: the record texts with the list's
// brackets and separators between them. The pieces point into `textos`.
std::vector<std::string_view> pedacos(const std::vector<std::string>& textos);

}  // namespace veltramond::dados::texto_lista
