#pragma once
// The one way the program writes an address for a hosted service (backend
// tables, procedures and storage, the sync API, the Mini, downloads): a base
// taken from the settings, the fixed parts of a route as the program spells
// them, and every piece of data (an institution, an experiment, a file name,
// an id, a filter value) percent-encoded where it goes. A name with a space,
// an accent, "/", "#", "?" or "%" therefore never breaks the address, never
// adds a path level and never starts a query or a fragment.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltramond::rede::http {

// Percent-encoding of one path segment (RFC 3986): letters, digits, "-", ".",
// "_" and "~" stay; every other byte of the UTF-8 text, "/" included, becomes
// "%XX" (upper-case hex). A segment that is only "." or ".." is encoded whole,
// so an HTTP client cannot resolve it away.
std::string segmento_url(std::string_view dado);

// Percent-encoding of a query name or value: as a segment, except that "/",
// ",", ":", "(" and ")" stay (they carry no meaning inside one value and
// keep filter lists readable), and a space becomes "+" when `espaco_mais`.
std::string valor_consulta(std::string_view dado, bool espaco_mais = false);

class Url {
public:
    // `base`: an address from the settings ("https://host[:port][/prefix]");
    // a trailing "/" is dropped.
    explicit Url(std::string base);

    // A part of the route fixed in the program ("rest/v1/rpc"), written as
    // given between single slashes. Never pass data here.
    Url& rota(std::string_view fixa);
    // One piece of data as one path segment.
    Url& segmento(std::string_view dado);
    // A data path whose "/" separate levels (a storage object's path): each
    // level encoded as a segment, the slashes kept.
    Url& caminho(std::string_view dados);
    // One query pair; both encoded. Pairs keep the order of the calls.
    Url& param(std::string_view nome, std::string_view valor);
    // A backend filter: `coluna`=`operador`.`valor` ("grupo", "eq", name).
    Url& filtro(std::string_view coluna, std::string_view operador, std::string_view valor);
    // Writes the query form-style (a space as "+"), as the form bodies are.
    Url& espaco_como_mais();
    // Keeps a "?" even when no pair follows.
    Url& com_interrogacao();

    std::string texto() const;

private:
    std::string base_;
    std::string caminho_;
    std::vector<std::pair<std::string, std::string>> pares_;
    bool espaco_mais_ = false;
    bool interrogacao_ = false;
};

}  // namespace veltramond::rede::http
