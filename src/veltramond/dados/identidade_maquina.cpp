#include "dados/identidade_maquina.h"

#include <mutex>

namespace veltramond::dados::identidade_maquina {

namespace {
std::mutex g_mutex;
std::optional<std::optional<std::string>> g_fp_teste;
std::optional<std::optional<Responsavel>> g_resp_teste;
}  // namespace

std::optional<std::string> fingerprint()
{
    {
        std::lock_guard t(g_mutex);
        if (g_fp_teste)
            return *g_fp_teste;
    }
    return std::nullopt;
}

std::optional<Responsavel> responsavel_em_cache()
{
    {
        std::lock_guard t(g_mutex);
        if (g_resp_teste)
            return *g_resp_teste;
    }
    return std::nullopt;
}

void _definir_fingerprint_para_testes(std::optional<std::optional<std::string>> valor)
{
    std::lock_guard t(g_mutex);
    g_fp_teste = std::move(valor);
}

void _definir_responsavel_para_testes(std::optional<std::optional<Responsavel>> valor)
{
    std::lock_guard t(g_mutex);
    g_resp_teste = std::move(valor);
}

}  // namespace veltramond::dados::identidade_maquina
