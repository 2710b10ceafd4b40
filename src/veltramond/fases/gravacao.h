#pragma once
// Turning the editor's content into an experiment record: the record a
// save stores, the one a pre-test runs, and the store step with its error report.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace veltramond::fases {

using json = nlohmann::ordered_json;

// The experiment-level texts the editor holds besides its phases.
struct TextosExperimento {
    std::string nome;
    std::string nome_exibido;
    std::string descricao;
    std::string instrucoes;
    json registro = json::object();  // {frequencia, por_minuto}
};

struct Verificacao {
    bool ok = false;
    std::string texto_erro;  // what the error box shows when not ok
    json fases;              // the collected phases when the name was given
};
// The checks before a save or a pre-test: a blank name stops before the
// phases are collected; otherwise the collected phases are validated and
// their messages become the error box's bulleted lines.
Verificacao verificar_antes_de_gravar(const std::string& nome, const std::function<json()>& coletar_fases);

// (sum of the whole-number time criteria, some phase has none or an unreadable one)
std::pair<long long, bool> _calcular_tempo_total(const json& fases);
// The same over the reinforcement criteria of the phases that are not "EXT".
std::pair<long long, bool> _calcular_total_reforcos(const json& fases);

// The ten keys a save sends, in their order.
json compor_registro(const TextosExperimento& textos, const json& fases);

struct ResultadoGravacao {
    bool ok = false;
    std::string erro;               // the failure's message, for the error dialog
    json experimento;               // the editor's new copy when ok
    bool recusado_travado = false;  // the store holds the record locked: nothing written
};

// The store operations a save uses (tests inject failures here).
struct Armazem {
    // Creates the record of a new experiment with its content, in one write.
    std::function<json(const std::string& ambiente, const json& composto)> criar;
    std::function<void(const std::string& ambiente, const json& experimento)> salvar;
    // Runs `gravar` unless the store holds the record `id` locked; false when refused.
    std::function<bool(const std::string& ambiente, const std::string& id, const std::function<void()>& gravar)>
        se_destravado;
};
const Armazem& armazem_padrao();

// Stores a composed record: an update through `salvar` when `experimento`
// has an id, otherwise one `criar` that writes the whole record, so that a
// failure or a kill never leaves a half-made record in the list. A record
// without `criado_em` is updated without one (the store keeps what it has).
// On failure logs one line and leaves the editor's copy as it was.
// `respeitar_trava`: an update of a record that the store holds locked is
// refused (recusado_travado), whatever the editor's copy says.
ResultadoGravacao gravar_no_armazem(const std::string& ambiente, const std::optional<json>& experimento, json composto,
                                    const Armazem& armazem = armazem_padrao(), bool respeitar_trava = false);

// The never-stored record a pre-test runs: the editor's copy overlaid with
// what a save would send (no fresh totals), id and criado_em present, null
// when the experiment was never stored.
json registro_pre_teste(const std::optional<json>& experimento, const TextosExperimento& textos, const json& fases);

}  // namespace veltramond::fases
