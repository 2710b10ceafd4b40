#pragma once
// Client of the service host's sync API: the least part that the machine
// presence report needs. Until the full client exists the API counts as
// switched off here: disponivel() is false and every call raises
// ErroIndisponivel, so callers take their direct path to the backend.

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace veltramond::sync::api {

class ErroAPI : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server gave no decision (connection, time-out, server error, unreadable answer).
class ErroTransporte : public ErroAPI {
public:
    using ErroAPI::ErroAPI;
};

// The API is switched off, in this installation or on the server.
class ErroIndisponivel : public ErroTransporte {
public:
    using ErroTransporte::ErroTransporte;
};

// The server answered with a decision (HTTP 4xx); never bypassed.
class ErroHTTP : public ErroAPI {
public:
    explicit ErroHTTP(int codigo, std::string detalhe = {});
    int codigo;
    std::string detalhe;
};

bool disponivel();
std::string grupo_do_token();
nlohmann::json presenca(const std::string& hostname, bool k1_ok = false, const std::string& versao = {},
                        const std::string& campus_nome = {});

}  // namespace veltramond::sync::api
