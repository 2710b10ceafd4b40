#pragma once
// Client of the service host's sync API, the only HTTP road between this
// program and the API under "/api/sync/v1".
//
// Off unless veltramond.ini ("sync_api") or else VELTRAMOND_SYNC_API switches
// it on. Every call runs on the caller's worker thread and blocks it. Nothing
// but the four error types below ever leaves a call, and their type is the
// caller's one rule: after ErroTransporte (and its kind ErroIndisponivel) the
// caller may take its old direct road to the backend; after ErroHTTP, a
// decision of the server, it never does.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::instituicao::api {

class ErroAPI : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server gave no decision (connection, time-out, server error, unreadable
// answer, the client's own pause).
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

using Json = nlohmann::ordered_json;
// Query members in order; a null or empty-text value leaves its member out.
using Params = std::vector<std::pair<std::string, Json>>;

// --- switch, address, diagnostics ------------------------------------------
bool ativa();
std::string base_url();
// Snapshot for the log and diagnostics; never holds the token.
Json estado();

// --- breaker -------------------------------------------------------------------
// Whether a call is worth trying now (switch on, no pause). Never throws.
bool disponivel();

// --- session -------------------------------------------------------------------
void invalidar_sessao(const std::string& motivo = {});
std::string grupo_do_token();
std::string campus_do_token();
void definir_grupo(const std::optional<std::string>& grupo);
// Back to the state of a fresh process (switch and address read again).
void zerar();

// --- generic calls ---------------------------------------------------------------
Json get_json(const std::string& rota, const Params& params = {}, const std::string& classe = "indice",
              int tentativas = 2);
Json post_json(const std::string& rota, const Json& corpo = Json(), const std::string& classe = "governanca",
               int tentativas = 2);
std::string get_bytes(const std::string& rota, const Params& params = {}, const std::string& classe = "baixar",
                      int tentativas = 2);
// `campos`: an object of text / true-false / null values (null leaves the
// field out); `arquivo`: file name and bytes.
Json post_multipart(const std::string& rota, const Json& campos, const std::pair<std::string, std::string>& arquivo,
                    const std::string& classe = "publicar", int tentativas = 1);

// --- routes ----------------------------------------------------------------------
inline const std::vector<std::string> ACOES_EXPERIMENTO = {
    "status", "travado", "visibilidade_campus", "solicitar_autorizacao", "aprovar_escopo_all", "recusar_autorizacao"};

Json publicar_vltmd(const std::string& uuid, const std::string& nome, const std::string& ambiente,
                    const std::string& modificado_em, const std::string& sha256, const std::string& dados,
                    bool disponivel = true, const std::optional<std::string>& scope = std::nullopt,
                    const std::optional<std::string>& campus_id = std::nullopt);
// `acks`: a list of {uuid, modificado_em}; null or not a list sends [].
Json ack_lote(const Json& acks);
Json pendentes();
// `campos`: the JSON body's members, in order (null sends {}).
Json experimento_acao(const std::string& uuid, const std::string& acao, const Json& campos = Json());
Json presenca(const std::string& hostname, bool k1_ok = false, const std::string& versao = {},
              const std::string& campus_nome = {});
Json status(const std::optional<std::string>& ambiente);
Json maquinas();
// Recovery probe: bypasses switch, gate, breaker and token; never throws.
std::optional<Json> saude(std::optional<int> timeout = std::nullopt);

}  // namespace veltramond::instituicao::api
