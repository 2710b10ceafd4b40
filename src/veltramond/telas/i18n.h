#pragma once
// Translation of every visible text by key. Needs no widget toolkit, so it
// can run before any window exists.

#include <initializer_list>
#include <string>
#include <string_view>

#include <QString>
#include <nlohmann/json.hpp>

namespace veltramond::telas::i18n {

// One named placeholder value: t("selecao.ola", {{"nome", nome}}).
struct Campo {
    std::string nome;
    nlohmann::json valor;
};

// Loads a language ("pt", "en", "es"); without argument, the stored one.
void carregar(const std::string& idioma = {});

// Text of `chave` in the loaded language, placeholders filled; the key itself when missing.
std::string t(std::string_view chave, std::initializer_list<Campo> campos = {});
// The same, as a QString for widgets.
QString tq(std::string_view chave, std::initializer_list<Campo> campos = {});

std::string idioma_atual();

}  // namespace veltramond::telas::i18n
