#pragma once
// What the Settings screen decides without a widget: the reading of the
// version row, the release notes in the user's language, the audit line of an
// institution-wide decision, the settings the cards read straight from the
// file, the per-campus policy labels and the password form's checks.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::telas::configuracoes {

// ---- version check ---------------------------------------------------------

// One check's outcome: the first row of the reply (none when the reply had no
// row) or the failure's text. A backend that cannot be reached is a failure.
struct ResultadoVerificacao {
    std::optional<nlohmann::ordered_json> info;
    std::optional<std::string> erro;
};
// The failure text of a machine that has no backend to ask (the card shows
// its own translated sentence for it).
inline constexpr const char* ERRO_SEM_SERVIDOR = "sem servidor configurado";
// Blocking GET of the version row; never throws.
ResultadoVerificacao consultar_versao();

enum class EstadoUpdate { erro, disponivel, atual };
struct StatusUpdate {
    EstadoUpdate estado = EstadoUpdate::atual;
    std::string versao;  // the version named in the status text
    std::string url;     // installer address (newer version only)
    std::string notas;   // release notes to offer (may be empty)
};
StatusUpdate avaliar(const ResultadoVerificacao& r, const std::string& versao_atual);

// Notes as text, or a JSON object of language code -> notes: the entry of
// `idioma`, else "pt", else nothing. Trimmed.
std::string notas_no_idioma(const std::string& notas, const std::string& idioma);

// Where the manual update downloads from on this platform: the release's
// application image on Linux (the backend's address names a Windows
// installer), the backend's address elsewhere.
std::string url_plataforma(const std::string& versao, const std::string& url_download);

// ---- institution-wide decisions -------------------------------------------

// The newest audit row as (author, time) ready to show: an empty author stays
// empty (the caller names it "unknown"); `criado_em` with "Z" or an offset is
// shown in local time as "%d/%m/%Y %H:%M", one without an offset as it reads,
// and one that cannot be read exactly as it came. None for an empty list.
struct LinhaAuditoria {
    std::string quem;
    std::string quando;
};
std::optional<LinhaAuditoria> linha_auditoria(const std::vector<nlohmann::json>& log);
std::string quando_local(const std::string& criado_em);

// A boolean key of config.json read straight from the file: `padrao` when the
// file or the key is missing, `se_ilegivel` when the file exists but cannot be
// read, is not JSON or not an object. A stored value counts by its truth.
bool ler_chave_config(const std::string& chave, bool padrao, bool se_ilegivel);

// ---- automatic-update policy by campus -------------------------------------

enum class Opcao { herda, sim, nao };
// A stored campus value (null = follows the institution).
Opcao opcao_de(const nlohmann::json& valor);
// The institution row's value (null reads as no).
Opcao opcao_instituicao(const nlohmann::json& valor);
// The institution gate of a policy list: its default counts as true; open
// when the list holds no institution row.
bool portao_aberto(const std::vector<nlohmann::json>& linhas);
// The campus id as text ("" for none).
std::string texto_campus(const nlohmann::json& id);
bool pode_alterar_campus(bool eh_resp, bool eh_tec, const std::string& campus_id, const std::string& meu_campus);

// ---- profile password ------------------------------------------------------

struct ServicosSenha {
    std::function<bool(const std::string& perfil, const std::string& senha)> verificar_senha;
    std::function<bool(const std::string& senha)> colide_com_responsavel;
    std::function<bool(const std::string& perfil, const std::string& senha)> salvar_senha;
    std::function<std::string()> escopo_senha;
    // The machine belongs to an institution whose backend should confirm.
    std::function<bool()> vinculada;
    // senhas.json is there and cannot be read (see gerenciador::senhas_ilegiveis).
    std::function<bool()> senhas_ilegiveis;
};
ServicosSenha servicos_senha_do_sistema();

enum class ResultadoSenha {
    erro_atual,
    erro_curta,
    erro_confirmar,
    erro_em_uso,
    so_local,        // no institution: kept on this machine, as expected
    nao_confirmada,  // institution, but the backend refused or did not answer
    sucesso_campus,
    sucesso_inst,
    // no institution, and this machine could not record it (see `vigente`)
    nao_gravada_danificado,
    nao_gravada_disco_cheio,
    nao_gravada_somente_leitura,
    nao_gravada_outro,
};
// Runs the checks in order and stores the password when they pass. Blocking
// (backend calls): run it off the interface thread. When the password could
// not be stored, `vigente` (if given) gets the key of the sentence that says
// which password opens the profile instead.
ResultadoSenha processar_senha(const std::string& perfil, bool requer_atual, const std::string& atual,
                               const std::string& nova, const std::string& confirmar, const ServicosSenha& s,
                               std::string* vigente = nullptr);
// Translation key of a result.
const char* chave_resultado(ResultadoSenha r);
bool resultado_ok(ResultadoSenha r);

// Whether changing `perfil_alvo` must prove its current password, for the
// user `sessao` describes: always for the technician's own password; for the
// other profiles unless the technician or the Responsible Professor is the
// one logged in.
bool requer_senha_atual(const std::string& perfil_alvo, const nlohmann::ordered_json& sessao);

}  // namespace veltramond::telas::configuracoes
