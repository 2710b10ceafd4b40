#include "instituicao/supabase_config.h"

#include <mutex>
#include <optional>

#include "_base.h"

namespace veltramond::instituicao::supabase_config {
namespace {

struct Valores {
    std::string url;
    std::string chave;
    std::string senha_padrao;
};

std::mutex g_mutex;
std::optional<Valores> g_valores;

std::string ini_ou_vazio(const std::string& secao, const std::string& chave)
{
    try {
        return base::valor_ini(secao, chave).value_or(std::string());
    } catch (...) {
        return {};
    }
}

Valores& valores()
{
    if (!g_valores) {
        Valores v;
        v.url = ini_ou_vazio("backend", "supabase_url");
        while (!v.url.empty() && v.url.back() == '/') v.url.pop_back();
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
    valores().url = url;
    valores().chave = chave;
}

void _definir_senha_padrao_para_testes(const std::string& senha)
{
    std::lock_guard trava(g_mutex);
    valores().senha_padrao = senha;
}

}  // namespace veltramond::instituicao::supabase_config
