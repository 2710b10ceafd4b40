/*
 * Both lookups follow one path: a test override under the shared mutex wins, otherwise the
 * instituicao modules are asked, and an exception or unusable value becomes nullopt.
 */
#include "dados/identidade_maquina.h"

#include <mutex>

#include "instituicao/responsavel_cache.h"
#include "instituicao/verificar.h"

namespace veltramond::dados::identidade_maquina {

namespace {
std::mutex g_mutex;
// The outer level says whether an override is set; the inner one is the answer, which may itself
// be nullopt.
std::optional<std::optional<std::string>> g_fp_teste;
std::optional<std::optional<Responsavel>> g_resp_teste;
}  // namespace

std::optional<std::string> fingerprint()
{
    {
        // Released before the real lookup, so instituicao code runs without the mutex held.
        std::lock_guard t(g_mutex);
        if (g_fp_teste) return *g_fp_teste;
    }
    try {
        std::string fp = instituicao::verificar::obter_fingerprint();
        if (fp.empty()) return std::nullopt;
        return fp;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Responsavel> responsavel_em_cache()
{
    {
        std::lock_guard t(g_mutex);
        if (g_resp_teste) return *g_resp_teste;
    }
    try {
        // Cache only: never the network, so this may run on any thread.
        const auto r = instituicao::responsavel_cache::info_responsavel(true);
        if (!r || !r->is_object()) return std::nullopt;
        Responsavel resp;
        // A missing or non-string field stays empty: {"nome": 5} gives a Responsavel with two
        // empty strings, not nullopt.
        if (const auto it = r->find("nome"); it != r->end() && it->is_string()) resp.nome = it->get<std::string>();
        if (const auto it = r->find("email"); it != r->end() && it->is_string()) resp.email = it->get<std::string>();
        return resp;
    } catch (...) {
        return std::nullopt;
    }
}

void _definir_fingerprint_para_testes(std::optional<std::optional<std::string>> valor)
{
    std::lock_guard t(g_mutex);
    g_fp_teste = std::move(valor);
}

void _definir_responsavel_para_testes(std::optional<std::optional<Responsavel>> valor)
{
    std::lock_guard t(g_mutex);
    // A bare std::nullopt clears the override; std::optional<Responsavel>{} fixes the answer as
    // none.
    g_resp_teste = std::move(valor);
}

}  // namespace veltramond::dados::identidade_maquina
