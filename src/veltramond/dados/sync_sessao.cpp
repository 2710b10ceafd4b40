/*
 * Ties the shared code of decisao_institucional to this one decision: P carries the config key,
 * the default and the procedure names, and each function here just forwards.
 */
#include "dados/sync_sessao.h"

#include "dados/decisao_institucional.h"

namespace veltramond::dados::sync_sessao {

namespace {
const decisao_institucional::Procedimentos P{"sync_dados_sessao", false, "obter_sync_sessao", "definir_sync_sessao",
                                             "obter_sync_sessao_log"};
}  // namespace

bool disponivel() { return decisao_institucional::disponivel(); }

std::optional<bool> obter_online() { return decisao_institucional::obter_online(P); }

void sincronizar() { decisao_institucional::sincronizar(P); }

void sincronizar_async() { decisao_institucional::sincronizar_async(P); }

bool definir(bool valor) { return decisao_institucional::definir(P, valor); }

std::vector<nlohmann::json> log(int limite) { return decisao_institucional::log(P, limite); }

// Taking key and default from P keeps this read on the same entry as the calls above.
bool ativo_local() { return decisao_institucional::ler_flag(P.chave, P.padrao); }

}  // namespace veltramond::dados::sync_sessao
