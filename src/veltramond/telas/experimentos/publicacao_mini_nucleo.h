#pragma once
// The Experiments screen's own calls to the Mini: the campus's studies, one
// study's experiment list, removal and upload of an experiment archive.
// Blocking; call from worker threads. Failures other than the studies read
// are thrown as mini::ErroMini, for mini::_msg_erro_amigavel.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::telas::experimentos::publicacao {

using json = nlohmann::ordered_json;

// Entries {id, slug, chave_painel, nome_pesquisa} of the campus's studies;
// an empty list when the campus has none; nullopt when they could not be read.
std::optional<std::vector<json>> _buscar_mini_pesquisas(const json& campus_id);
// The `id` of every experiment one study holds (8 s). Throws.
std::vector<std::string> listar_experimentos_mini(const json& estudo);
// Removes the experiment from one study (10 s). Throws (a 404 as ErroMini http 404).
void remover_experimento_mini(const json& estudo, const std::string& mini_id);
// Uploads the body to one study (30 s); the answer, which must be a JSON object. Throws.
json enviar_experimento_mini(const json& estudo, const std::string& corpo);
// The upload body: one multipart part named "arquivo" with the file name
// `mini_id` + ".vltmd" and the archive's bytes.
std::string corpo_upload_mini(const std::string& mini_id, const std::string& arquivo);
// A Mini id may go into the multipart header: no double quote, CR or LF.
bool mini_id_aceito(const std::string& mini_id);

}  // namespace veltramond::telas::experimentos::publicacao
