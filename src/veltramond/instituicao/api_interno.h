#pragma once
// Inner pieces of the sync API client, shared by its source files and driven
// directly by its tests. Callers elsewhere use instituicao/api.h only.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "instituicao/api.h"

namespace veltramond::instituicao::api {

inline constexpr const char* _ENV_ATIVA = "VELTRAMOND_SYNC_API";
inline constexpr const char* _ENV_BASE = "VELTRAMOND_SYNC_API_URL";
// The service host is a setting of the installation; VELTRAMOND_SYNC_API_URL replaces it.
inline constexpr const char* _BASE_PADRAO = "https://sync.veltramond.org/api/sync/v1";

inline constexpr int _MAX_FALHAS = 3;
inline constexpr double _PAUSA_SEG = 600.0;
inline constexpr double _MARGEM_TOKEN = 300.0;
inline constexpr double _TTL_TOKEN_CEGO = 39600.0;
inline constexpr int _TIMEOUT_PADRAO = 10;
inline constexpr double _ESPERA_RETRY = 1.0;
// The line separator of multipart bodies, kept in one place so that no text
// literal with a line break can end up in a body.
inline constexpr const char* _CRLF = "\r\n";

std::string _VERSAO();

// A prepared raw body: bytes and content type.
using Bruto = std::pair<std::string, std::string>;

bool _verdadeiro(const std::string& valor);
void _log(const std::string& msg) noexcept;

// Breaker.
void _portao();
void _sucesso();
void _falha_transporte(const std::string& contexto);
void _marcar_desligada(const std::string& detalhe);

// Session.
std::pair<std::string, std::string> _credenciais();
double _exp_do_token(const std::string& token);
std::string _token_em_cache();
std::string _criar_sessao();

// Requests.
int _timeout(const std::string& classe);
std::string _url(const std::string& rota, const Params& params = {});
std::string _detalhe_do_corpo(const std::string& bruto);
Json _json(const std::string& bruto);
// JSON on one line, ", " and ": " as separators, every non-ASCII character escaped.
std::string _json_em_linha(const Json& valor);
std::string _executar(const std::string& metodo, const std::string& rota, const Params& params,
                      const std::optional<Json>& corpo, const std::string& classe, const std::string& token,
                      const std::optional<Bruto>& bruto = std::nullopt);
std::string _pedir(const std::string& metodo, const std::string& rota, const Params& params = {},
                   const std::optional<Json>& corpo = std::nullopt, const std::string& classe = "indice",
                   int tentativas = 2, bool autenticado = true, const std::optional<Bruto>& bruto = std::nullopt);

// Multipart.
Bruto _corpo_multipart(const Json& campos, const std::pair<std::string, std::string>& arquivo);

// Clock: wall-clock seconds since the Unix epoch.
double _agora();
// Pause of the calling thread before a retry.
void _esperar(double segundos);

// Tests only: seams for the clock, the retry pause, the log writer, the ini
// reader and the machine's credentials. An empty function restores the real one.
void _definir_relogio_para_testes(std::function<double()> relogio);
void _definir_espera_para_testes(std::function<void(double)> espera);
void _definir_log_para_testes(std::function<void(const std::string&)> log);
void _definir_ini_para_testes(std::function<std::string(const std::string&)> leitor);
void _definir_credenciais_para_testes(std::function<std::pair<std::string, std::string>()> credenciais);

}  // namespace veltramond::instituicao::api
