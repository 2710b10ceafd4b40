#pragma once
// Experiment publisher: the institution's index of published experiments
// (table experimentos_index, bucket experimentos-lab) and the governance of
// its rows (status, campus visibility, lock).
//
// Every operation runs on the caller's worker thread, keeps no state and
// takes no lock. Each tries the sync API first; only when the API gives no
// decision (off, paused, unreachable, 5xx, unreadable) or its session belongs
// to another group does it go straight to the backend with the publishable
// key. A refusal of the service (HTTP 4xx) is final. Failures come back as
// values (false, an empty list), never as exceptions.

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto_erro.h"
#include "rede/http.h"

namespace veltramond::sync::publicador {

using Json = nlohmann::ordered_json;

inline constexpr const char* _BUCKET = "experimentos-lab";
inline constexpr const char* _IDX_TABLE = "experimentos_index";
inline constexpr const char* _ACK_TABLE = "experimentos_acks";
inline constexpr int _AUTORIZACAO_EXPIRA_DIAS = 30;

// ---- backend addressing -----------------------------------------------------

// Backend URL and publishable key (empty when the installation has none).
std::string SUPABASE_URL();
std::string SUPABASE_KEY();
// Backend URL + "/storage/v1/object/" + bucket.
std::string _STORAGE();
// The address of one stored object: `_STORAGE()` + "/" + its path, each level
// of the path percent-encoded (an institution's name may hold any character).
std::string _objeto_url(const std::string& storage_path);
// "apikey" and "Authorization: Bearer <key>", then `extra` (same name replaces).
rede::http::Cabecalhos _headers(const rede::http::Cabecalhos& extra = {});
// Backend URL + "/rest/v1/<table>" + `params` (a query already encoded).
std::string _idx_url(const std::string& params = {});
std::string _ack_url(const std::string& params = {});
// "?uuid=eq.<id>&grupo=eq.<grupo>", both percent-encoded ("/" kept).
std::string _filtro_linha(const std::string& uuid, const std::string& grupo);

// ---- digests, time stamps, log ---------------------------------------------

std::string _sha256(std::string_view dados);
// Current UTC time, "%Y-%m-%dT%H:%M:%S+00:00".
std::string _now_iso();
// Same instant (an offset-less stamp equals only offset-less ones); any doubt: false.
bool _same_ts(const std::string& a, const std::string& b);
// `local` strictly later than `servidor`; offset-less stamps read as UTC; any doubt: false.
bool _local_mais_novo(const std::string& local, const std::string& servidor);
// One log line tagged PUB; never throws.
void _log(const std::string& msg) noexcept;
// Tests only: receive the log lines (nullptr restores the log file).
void _definir_log_para_testes(std::function<void(const std::string&)> log);

// ---- experiment package and publishing ----------------------------------------

// Largest plain package that is published (15 MiB).
inline constexpr std::size_t _LIMITE_BYTES = 15u * 1048576u;

// The package could not be built; what() is a translated text.
class ErroPacote : public base::ErroTraduzido {
public:
    using base::ErroTraduzido::ErroTraduzido;
};

// The flat experiment package (ZIP, deflate): experiment.json with every
// phase's stimuli reduced to file names, then each existing picture once
// under "figuras/<file name>". Throws ErroPacote on a file-name collision
// or an unreadable picture. Reads only the record passed in.
std::string _gerar_vltmd_bytes(const Json& experimento);

// Publishes one experiment: (success, translated message). Nothing leaves the
// machine unless the package came out of sealing as a K1 container.
std::pair<bool, std::string> publicar(const Json& experimento, const std::string& ambiente, const std::string& grupo,
                                      const std::optional<std::string>& scope = std::nullopt,
                                      const std::optional<std::string>& campus_id = std::nullopt);

// ---- package download and storage clean-up -----------------------------------

// Base address of the service host (its old download proxy): veltramond.ini
// [sync] vps_base, else the host of the sync API's address.
std::string _VPS_BASE();
// Tests only: replace the address (empty: back to the settings).
void _definir_vps_base_para_testes(const std::string& base);

// "<grupo>/<ambiente>/<uuid>.vltmd", the package object of an experiment.
// Built here from what this machine knows rather than taken from an index
// row, so that a row can never point the machine at another object. Empty
// when the id cannot stand as one path segment ("/", "\\", "%", "?", "#",
// control characters, "." or "..").
std::string _caminho_objeto(const std::string& grupo, const std::string& ambiente, const std::string& uuid);

// The plain package from the sync API (when `uuid` is given), then the old
// proxy, then the bucket (these two only with a `storage_path`). Only a K1
// container that opens here is accepted, and when `sha256` is given the
// plain package must have that digest. nullopt when no source delivered or
// what came was refused; a refusal of the API, or content that is refused,
// ends the chain.
std::optional<std::string> baixar_vltmd(const std::string& storage_path, const std::string& uuid = {},
                                        const std::string& grupo = {}, const std::string& sha256 = {});
// Removes the object from the bucket; failures are silent.
void deletar_storage(const std::string& storage_path);
// Sets the row's storage_path to null; failures are silent.
void _idx_limpar_storage_path(const std::string& uuid, const std::string& grupo);

// ---- governance ---------------------------------------------------------------

// (tentou, resultado): tentou when the service decided (applied or refused).
struct AcaoResultado {
    bool tentou = false;
    bool resultado = false;
};

AcaoResultado _experimento_acao_api(const std::string& uuid, const std::string& grupo, const std::string& acao,
                                    const Json& corpo);

// Rows of the group and environment whose status is not "deletado"; [] on failure.
Json listar_index(const std::string& grupo, const std::string& ambiente);
bool atualizar_status_index(const std::string& uuid, const std::string& grupo, const std::string& novo_status);
// Hides (visivel false) or shows the experiment on one campus only.
bool definir_visibilidade_campus(const std::string& uuid, const std::string& grupo, const std::string& campus_id,
                                 bool visivel);
// Sets the lock flag of a published experiment; true when applied.
bool atualizar_travado_index(const std::string& uuid, const std::string& grupo, bool travado);
// The local lock (the store's flag), then the server's index; true when the
// server was updated.
bool travar_experimento(const std::string& uuid, const std::string& grupo, const std::string& ambiente, bool travado);

// ---- institution-wide scope authorization --------------------------------------

bool solicitar_autorizacao(const std::string& uuid, const std::string& grupo, const std::string& solicitado_por);
// Row first (scope "all", approved, locked), then the acknowledgements, so
// that machines of other campuses download it; false when a step failed.
bool aprovar_escopo_all(const std::string& uuid, const std::string& grupo);
bool recusar_autorizacao(const std::string& uuid, const std::string& grupo);
// Pending requests of the institution, oldest first; lapsed ones are marked
// "expirada" and left out. [] on failure.
Json listar_pendentes(const std::string& grupo);
bool recusar_marcar_expirada(const std::string& uuid, const std::string& grupo);
// 30 whole days or more since `solicitado_em`; a stamp without offset never lapses.
bool _autorizacao_expirada(const std::string& solicitado_em);
// ---- delivery status -------------------------------------------------------------

// Per published (visible or hidden) experiment: {status "verde"/"amarelo",
// srv_status, faltando (sorted labels of expected machines without an
// acknowledgement of the version), publicado_em, autorizacao, scope,
// oculto_campi}. Machines count by label, so any identifier of one computer
// is enough. Throws only on replies of an unexpected shape.
Json status_publicados(const std::string& grupo, const std::string& ambiente);
// The record of one experiment (null when it has no active row).
Json status_de_experimento(const std::string& grupo, const std::string& ambiente, const std::string& exp_id);

// Tests only: the current time in seconds since the epoch (nullptr: the clock).
void _definir_relogio_para_testes(std::function<long long()> agora);

}  // namespace veltramond::sync::publicador
