/*
 * Binds the shared code in decisao_institucional to one setting: the functions that read, sync,
 * change or list it pass the same record P and hand results back unchanged. disponivel takes no P,
 * so its answer is not specific to this setting.
 */
#include "dados/email_institucional.h"

#include "dados/decisao_institucional.h"

namespace veltramond::dados::email_institucional {

namespace {
// Filled by position, so the values must keep the field order of Procedimentos.
const decisao_institucional::Procedimentos P{"email_aluno_ativo", true, "obter_email_institucional",
                                             "definir_email_institucional", "obter_email_log"};
}  // namespace

bool disponivel() { return decisao_institucional::disponivel(); }

std::optional<bool> obter_online() { return decisao_institucional::obter_online(P); }

void sincronizar() { decisao_institucional::sincronizar(P); }

void sincronizar_async() { decisao_institucional::sincronizar_async(P); }

bool definir(bool valor) { return decisao_institucional::definir(P, valor); }

std::vector<nlohmann::json> log(int limite) { return decisao_institucional::log(P, limite); }

}  // namespace veltramond::dados::email_institucional
