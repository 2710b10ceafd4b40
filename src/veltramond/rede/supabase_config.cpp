/*
 * Loads the installation's backend settings from the ini on first use and serves copies of them.
 * Every public function locks g_mutex and then goes through valores(), which does the loading and
 * takes no lock itself. An address from the ini and one set by a test pass the same so_protegido
 * filter.
 */
#include "rede/supabase_config.h"

#include <mutex>
#include <optional>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "rede/http.h"

namespace veltramond::rede::supabase_config {
namespace {

struct Valores {
    std::string url;
    std::string chave;
    std::string senha_padrao;
};

std::mutex g_mutex;
std::optional<Valores> g_valores;

// A missing key and a lookup that throws both end as empty text.
std::string ini_ou_vazio(const std::string& secao, const std::string& chave)
{
    try {
        return base::valor_ini(secao, chave).value_or(std::string());
    } catch (...) {
        return {};
    }
}

// The key and the password hashes never travel in clear: an address that is
// neither HTTPS nor this machine counts as no backend at all.
std::string so_protegido(std::string url)
{
    while (!url.empty() && url.back() == '/') url.pop_back();
    // An empty address returns here, so an unconfigured machine logs no warning.
    if (url.empty() || http::endereco_protegido(url)) return url;
    base::_log_arquivo("AVISO",
                       "[BACKEND] supabase_url recusado: sem https (so o proprio computador pode usar http); "
                       "backend tratado como nao configurado");
    return {};
}

// Call with g_mutex held, and use the reference only while holding it. Setters come through here
// too, so one called first loads the ini and then replaces just its own fields.
Valores& valores()
{
    if (!g_valores) {
        Valores v;
        v.url = so_protegido(ini_ou_vazio("backend", "supabase_url"));
        v.chave = ini_ou_vazio("backend", "supabase_key");
        v.senha_padrao = ini_ou_vazio("responsavel", "senha_padrao_responsavel");
        g_valores = std::move(v);
    }
    return *g_valores;
}

}  // namespace

std::string SUPABASE_URL()
{
    std::lock_guard trava(g_mutex);
    // The returned copy is made before trava unlocks.
    return valores().url;
}

std::string SUPABASE_KEY()
{
    std::lock_guard trava(g_mutex);
    return valores().chave;
}

std::string SENHA_PADRAO_RESPONSAVEL()
{
    std::lock_guard trava(g_mutex);
    return valores().senha_padrao;
}

void _definir_para_testes(const std::string& url, const std::string& chave)
{
    std::lock_guard trava(g_mutex);
    valores().url = so_protegido(url);
    valores().chave = chave;
}

void _definir_senha_padrao_para_testes(const std::string& senha)
{
    std::lock_guard trava(g_mutex);
    valores().senha_padrao = senha;
}

}  // namespace veltramond::rede::supabase_config
