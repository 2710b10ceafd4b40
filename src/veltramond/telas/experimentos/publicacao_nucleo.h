#pragma once
// The publication side of the Experiments screen without widgets: the group
// of a membership record, the services the screen's workers call (swappable
// in tests), the Responsible Professor lookup that tells "none" from "could
// not ask", the notice e-mail, and the texts the popups and the pending
// button are made of.

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::telas::experimentos::publicacao {

using json = nlohmann::ordered_json;

// ---- membership record -----------------------------------------------------

// The session's `vinculo` as an object ({} when absent or of another type).
json vinculo_de(const std::optional<json>& vinculo);
// `instituicao` when not empty, else `fingerprint`, else "".
std::string grupo_de(const json& vinculo);
// A field as text: strings as they are, numbers in decimal, "" otherwise.
std::string texto_de(const json& obj, const char* chave);

// ---- Responsible Professor ---------------------------------------------------

enum class Responsavel {
    existe,       // a record was found (cache or backend)
    ausente,      // the backend confirmed, now or within the cache's validity, that there is none
    desconhecido  // no plan id, or the backend could not be asked
};
struct ConsultaResponsavel {
    Responsavel estado = Responsavel::desconhecido;
    std::string nome;
};
// Blocks on the network (6 s); call from a worker thread. Never throws.
ConsultaResponsavel consultar_responsavel();

// ---- services ------------------------------------------------------------------

// What the screen's workers call. Each is copied on the interface thread
// before a worker starts, so a test may swap them between cases.
struct Servicos {
    std::function<std::pair<bool, std::string>(const json& exp, const std::string& ambiente, const std::string& grupo,
                                               const std::optional<std::string>& scope,
                                               const std::optional<std::string>& campus_id)>
        publicar;
    std::function<bool(const std::string& uuid, const std::string& grupo, const std::string& por)>
        solicitar_autorizacao;
    std::function<bool(const std::string& uuid, const std::string& grupo)> aprovar_escopo_all;
    std::function<bool(const std::string& uuid, const std::string& grupo)> recusar_autorizacao;
    std::function<json(const std::string& grupo)> listar_pendentes;
    std::function<std::optional<json>(const std::string& grupo)> status_zk_instituicao;
    std::function<json(const std::string& grupo, const std::string& ambiente)> status_publicados;
    std::function<json(const std::string& grupo, const std::string& ambiente, const std::string& id)>
        status_de_experimento;
    std::function<bool(const std::string& uuid, const std::string& grupo, const std::string& status)>
        atualizar_status_index;
    std::function<bool(const std::string& uuid, const std::string& grupo, bool travado)> atualizar_travado_index;
    std::function<bool(const std::string& uuid, const std::string& grupo, const std::string& campus, bool visivel)>
        definir_visibilidade_campus;
    std::function<bool()> k1_disponivel;
    std::function<ConsultaResponsavel()> consultar_responsavel;
    std::function<bool(const std::string& perfil, const std::string& senha)> verificar_senha;
    std::function<void(const std::string& nome_exp, const std::string& campus_nome, const std::string& ambiente)>
        notificar;
    std::function<void(const std::string& grupo, const std::string& ambiente, const std::string& campus_id)>
        sincronizar_em_background;
    std::function<std::optional<std::pair<int, int>>()> obter_resultado;
};
// The services in use (the real ones until a test replaces some).
Servicos& servicos();
void restaurar_servicos();

// ---- index changes -------------------------------------------------------------

// Runs `envio` (one change of the institution's index: a status, the lock)
// on a thread of its own and returns at once; an exception ends it quietly.
void enviar_ao_indice(std::function<void()> envio);
// Tests only: wait until every thread started by enviar_ao_indice has ended.
// False when that did not happen within `limite`.
bool _aguardar_envios_ao_indice_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));

// ---- notice to the Responsible Professor ---------------------------------------

// The notice's body: plano_id, experimento_nome, campus_nome, ambiente, in
// that order, non-ASCII as \uXXXX.
std::string corpo_notificacao(const json& plano_id, const std::string& nome_exp, const std::string& campus_nome,
                              const std::string& ambiente);
// POST to the edge function notificar-autorizacao; silent on every failure.
void _notificar_responsavel_email(const std::string& nome_exp, const std::string& campus_nome,
                                  const std::string& ambiente);

// ---- texts -------------------------------------------------------------------------

// Display name for messages: nome_exibido, else nome, else "".
std::string nome_para_aviso(const json& exp);
std::string _texto_btn_pendencias(long long n, bool problema_zk);
// Lines of the publication details popup.
std::vector<std::string> linhas_detalhes(const json& status);
// `oculto_campi` as a list of texts (a list, or a text holding one; else empty).
std::vector<std::string> ler_oculto_campi(const json& status);
// The list after showing (drop every `campus`) or hiding (append once).
std::vector<std::string> mudar_oculto_campi(std::vector<std::string> lista, const std::string& campus, bool visivel);

}  // namespace veltramond::telas::experimentos::publicacao
