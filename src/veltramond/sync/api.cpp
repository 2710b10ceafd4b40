/*
 * Builds the text of HTTP errors and otherwise answers as a switched-off API, with presenca
 * throwing before it uses its arguments.
 */
#include "sync/api.h"

namespace veltramond::sync::api {

// The base is initialised first, so the message reads detalhe_ before it is moved: 403 with "x"
// gives "HTTP 403: x".
ErroHTTP::ErroHTTP(int codigo_, std::string detalhe_)
    : ErroAPI("HTTP " + std::to_string(codigo_) + (detalhe_.empty() ? std::string() : ": " + detalhe_)),
      codigo(codigo_),
      detalhe(std::move(detalhe_))
{
}

bool disponivel() { return false; }

std::string grupo_do_token() { return {}; }

nlohmann::json presenca(const std::string&, bool, const std::string&, const std::string&)
{
    throw ErroIndisponivel("sync API desligada nesta instalacao");
}

}  // namespace veltramond::sync::api
