#pragma once
// What the institution-wide decisions (student e-mail, cloud session data,
// automatic update) share: the membership record, the remote-procedure call
// with its 8-second time-out, the truth of a reply, the cached key in
// config.json and the author sent with a change.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::dados::decisao_institucional {

// vinculo.json as an object ({} when missing, unreadable or not an object).
nlohmann::json _ler_vinculo();
// The record's plano_id when it is a true value.
std::optional<nlohmann::json> _plano_id();
// A backend URL is configured and the machine has a plan.
bool disponivel();

// POST <url>/rest/v1/rpc/<nome>; nullopt for an empty body. Throws
// std::runtime_error on a transport failure, a non-2xx status or a body that
// is not JSON.
std::optional<nlohmann::json> _rpc(const std::string& nome, const nlohmann::ordered_json& corpo, int timeout = 8);
// The rows a procedure lists for this machine's plan (sent with the
// machine's fingerprint and plan, then `extra`); empty when offline,
// unlinked or refused.
std::vector<nlohmann::json> _linhas_da_maquina(const std::string& procedimento,
                                               const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());

// The reply's truth as base::json_entrada::verdadeiro reads it.
bool verdade(const nlohmann::json& v);
// A reply that says a change was stored: only JSON true (see
// base::json_entrada::sim); no reply is no.
bool sim(const std::optional<nlohmann::json>& v, std::string_view origem);

// (author, host name); `autor` wins when not empty, else the cached
// Responsible Professor's name, else their e-mail, else "".
std::pair<std::string, std::string> _autoria(const std::string& autor = {});

void _gravar_flag(const std::string& chave, bool valor);
bool ler_flag(const std::string& chave, bool padrao);

// The three procedures of one member.
struct Procedimentos {
    const char* chave;
    bool padrao;
    const char* ler;
    const char* definir;
    const char* auditoria;
};

std::optional<bool> obter_online(const Procedimentos& p);
void sincronizar(const Procedimentos& p);
void sincronizar_async(const Procedimentos& p);

// Runs `sincronizar` on a background thread, counted with the other members'
// reads; returns at once. What it throws is dropped, and a thread that cannot
// start leaves the cached key as it was.
void em_fundo(std::function<void()> sincronizar);
// Tests: false when a read started by em_fundo still runs after `limite`.
bool _aguardar_leituras_para_testes(std::chrono::milliseconds limite);
bool definir(const Procedimentos& p, bool valor);
std::vector<nlohmann::json> log(const Procedimentos& p, int limite);

}  // namespace veltramond::dados::decisao_institucional
