#pragma once
// Translation of every visible text by key. Needs no widget toolkit, so it
// can run before any window exists.

#include <array>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <nlohmann/json.hpp>

namespace veltramond::base::i18n {

// One named placeholder value: t("selecao.ola", {{"nome", nome}}).
struct Campo {
    std::string nome;
    nlohmann::json valor;
};

// The offered languages (code, selector label), in the selector's order.
inline constexpr std::array<std::pair<const char*, const char*>, 3> IDIOMAS{{{"pt", "PT"}, {"en", "EN"}, {"es", "ES"}}};

// True for the codes of IDIOMAS only.
bool idioma_valido(std::string_view codigo);

// dados/idiomas in PASTA_APP.
std::filesystem::path PASTA_IDIOMAS();

// Loads a language ("pt", "en", "es"); without argument, the stored one.
// A code outside IDIOMAS loads Portuguese.
void carregar(const std::string& idioma = {});

// Reads the stored language's file ahead, on any thread; the next `carregar`
// of that same file takes what was read instead of reading it again (once).
// Start-up runs it while the toolkit connects to the display.
void adiantar();

// Puts Qt's own translation of `codigo` in place of the previous one (none
// for English). True when one was installed; only on the interface thread.
// `carregar` calls it.
bool _instalar_traducao_qt(const std::string& codigo);

// Stores the language in the settings file (codes of IDIOMAS only) and loads it.
void definir_idioma(const std::string& idioma);

// Text of `chave` in the loaded language, placeholders filled; the key itself when missing.
std::string t(std::string_view chave, std::initializer_list<Campo> campos = {});
std::string t(std::string_view chave, const std::vector<Campo>& campos);
// The same, as a QString for widgets.
QString tq(std::string_view chave, std::initializer_list<Campo> campos = {});
QString tq(std::string_view chave, const std::vector<Campo>& campos);

std::string idioma_atual();

// Fills the named {fields} of `modelo` (optional ":format" after the name:
// fill/align, sign, 0, width, "," or "_" grouping, precision and the types
// s d f F e E g G % x X o b n; "{{" and "}}" are literal braces).
// std::nullopt when a field has no value or the text or a format is malformed.
std::optional<std::string> formatar(std::string_view modelo, const std::vector<Campo>& campos);

}  // namespace veltramond::base::i18n
