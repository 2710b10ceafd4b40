#pragma once
// The session's trace on the hosted backend: the encrypted copy of every
// session CSV in the storage bucket, and the history record (routing fields
// in clear, the rest sealed under K1). The participant's name leaves the
// machine only as its blind index.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tempo_iso.h"
#include "base/texto_erro.h"

namespace veltramond::dados::historico {

inline constexpr const char* _BUCKET = "dados-sessao";

// ---- encrypted CSV storage ----

// Seals the file under K1 and stores it at <slug>/<blind index>/<nome_arq>.
// True only when the storage confirmed it. Blocks; worker threads only.
bool upload_csv(const std::string& path_local, const std::string& instituicao, const std::string& sujeito,
                const std::string& nome_arq);
// Entries of the participant's folder whose `name` begins with `prefixo_exp`.
std::vector<nlohmann::json> listar_csvs(const std::string& instituicao, const std::string& sujeito,
                                        const std::string& prefixo_exp = {});
// Fetches, opens and checks one object and writes it to `destino`.
bool download_csv(const std::string& instituicao, const std::string& sujeito, const std::string& nome_arq,
                  const std::string& destino);
// File name under which a downloaded CSV is saved (always a bare, safe name).
std::string nome_local_do_csv(const std::string& sujeito, const std::string& nome_remoto);

// A listing as listar_csvs gives it and one download as download_csv does it
// (institution, participant, name prefix / stored name, destination).
using ListarCsvs =
    std::function<std::vector<nlohmann::json>(const std::string&, const std::string&, const std::string&)>;
using BaixarCsv = std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)>;
// Lists the participant's stored files of the experiment `slug` and downloads
// each into `pasta` under its local name; the paths written, in listing order.
// Only whole names "<slug>_YYYYMMDD_HHMMSS.csv" are taken: the listing's
// prefix also matches a longer slug that begins with this one.
std::vector<std::string> listar_e_baixar(const ListarCsvs& listar, const BaixarCsv& baixar, const std::string& inst,
                                         const std::string& sujeito, const std::string& slug, const std::string& pasta);

std::optional<std::string> _pasta_sujeito(const std::string& instituicao, const std::string& sujeito);
std::string _slug(const std::string& texto);
bool _parece_csv_sessao(const std::string& dados);
std::map<std::string, std::string> _storage_headers();

// ---- history record ----

struct Sessao {
    std::string instituicao;
    std::string machine_id;
    std::string hostname;
    long long numero_maquina = 1;
    std::string experimento_nome;
    std::string ambiente;
    std::string sujeito;
    base::tempo_iso::Instante iniciado_em;
    base::tempo_iso::Instante finalizado_em;
    long long total_respostas = 0;
    long long total_erros = 0;
    long long total_reforcos = 0;
    long long fase_final = 1;
    long long total_fases = 1;
    bool concluido = false;
};

// Builds the sealed record here and sends it from a daemon thread. Without
// backend settings or K1 nothing is sent or queued. The record is queued
// before the send starts, so closing the program mid-send loses nothing; a
// confirmed send takes it out of the queue again.
void registrar(const Sessao& s);

// The record that registrar sends (nullopt without K1).
std::optional<nlohmann::ordered_json> _montar_registro(const Sessao& s);

// History rows for the screens. Throws ErroReq on a transport failure.
std::vector<nlohmann::json> listar(const std::string& instituicao = {}, const std::string& machine_id = {},
                                   const std::string& ambiente = {}, const std::string& sujeito = {}, int dias = 30,
                                   int limite = 300);

// Failure of a backend request: `http` true when the backend answered with a
// status outside 2xx, false for every other failure. `msg` is the kind's
// translated text.
class ErroReq : public base::ErroTraduzido {
public:
    ErroReq(bool http, long status, const std::string& msg) : base::ErroTraduzido(msg), http(http), status(status) {}
    bool http;
    long status;
};

// One request under "/rest/v1/". nullopt for an empty answer or no backend URL.
std::optional<nlohmann::json> _req(const std::string& metodo, const std::string& caminho,
                                   const std::optional<nlohmann::ordered_json>& dados = std::nullopt,
                                   const std::vector<std::pair<std::string, std::string>>& params = {});
nlohmann::json _reidratar(const nlohmann::json& row);
std::vector<nlohmann::json> _listar_rest_legado(const std::string& instituicao, const std::string& machine_id,
                                                const std::string& ambiente, const std::string& sujeito,
                                                const std::string& desde, int limite);
void _log(const std::string& msg);

// Tests only: wait for the send threads started by registrar.
// False when that did not happen within `limite`.
bool _aguardar_envios_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));

}  // namespace veltramond::dados::historico
