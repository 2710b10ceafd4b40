#pragma once
// Lab sync: brings the experiments published by the institution's lab
// machines into this machine's store. This part holds its two conversations
// with the outside: the opening read of the index and the confirmation of
// what the cycle received.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rede/http.h"

namespace veltramond::sync::sincronizador {

using Json = nlohmann::ordered_json;

// ---- driver ---------------------------------------------------------------------

// Cycle result: how many experiments were imported new and over a local copy.
struct Resultado {
    int novos = 0;
    int atualizados = 0;
    bool operator==(const Resultado&) const = default;
};

// Starts one cycle on its own thread and returns at once. Dropped when a
// cycle runs already, when `grupo` is empty or `ambiente` is neither "aula"
// nor "pesquisa".
void sincronizar_em_background(const std::string& grupo, const std::string& ambiente,
                               const std::string& campus_id = {});
// Result of the last completed cycle; nullopt while one runs or before the first.
std::optional<Resultado> obter_resultado();
// The one completion callback, called on the sync thread when a cycle imported
// something or changed a local copy's lock, visibility or presence (then with
// two zeros when it imported nothing).
void registrar_callback(std::function<void(int novos, int atualizados)> fn);
void remover_callback();

// A downloaded package on its way to the importer: a file in a new folder
// that only this user may enter (0700), created exclusively with mode 0600,
// so no other account can read the plain experiment or swap the file before
// it is imported. The file and its folder are removed with this object,
// whatever happened; a failed write removes them at once and throws.
class _PacoteTemporario {
public:
    explicit _PacoteTemporario(const std::string& bytes);
    ~_PacoteTemporario();
    _PacoteTemporario(const _PacoteTemporario&) = delete;
    _PacoteTemporario& operator=(const _PacoteTemporario&) = delete;
    // "<temporary folder>/vt_sync_XXXXXX/pacote.vltmd"
    const std::filesystem::path& caminho() const { return caminho_; }

private:
    void remover() noexcept;
    std::filesystem::path pasta_, caminho_;
};

// The cycle body (the driver's thread runs it; tests call it directly).
void _sincronizar(const std::string& grupo, const std::string& ambiente, const std::string& campus_id = {});

// Opening read of a cycle. `deletados` empty-optional: not read (the cycle
// reads it itself after its loop); an empty list counts as read.
struct LeituraIndex {
    Json index = Json::array();
    std::map<std::string, std::string> acks_maquina;  // uuid -> modificado_em of this machine's ACK
    std::optional<std::vector<std::string>> deletados;
};

// Index, this machine's acknowledgements and deletions: one request to the
// sync API when it can decide, else the backend's tables. Lets the API's
// ErroHTTP through (the cycle aborts: a refusal is never bypassed).
LeituraIndex _obter_index(const std::string& grupo, const std::string& ambiente, const std::string& machine_id);
std::map<std::string, std::string> _buscar_acks_maquina(const std::string& grupo, const std::string& machine_id);
std::vector<std::string> _buscar_deletados(const std::string& grupo, const std::string& ambiente);
// `acks_pendentes`: [{uuid, modificado_em}]; `limpeza_candidatos`:
// [{uuid, modificado_em, storage_path}] (used only on the backend road).
void _registrar_acks_lote(const std::string& grupo, const std::string& machine_id, const Json& acks_pendentes,
                          const Json& limpeza_candidatos);
rede::http::Cabecalhos _headers_base();
// One log line tagged SYNC; never throws.
void _log(const std::string& msg) noexcept;
void _definir_log_para_testes(std::function<void(const std::string&)> log);
// Tests: false when a cycle started in the background still runs after `limite`.
bool _aguardar_ciclos_para_testes(std::chrono::milliseconds limite);

}  // namespace veltramond::sync::sincronizador
