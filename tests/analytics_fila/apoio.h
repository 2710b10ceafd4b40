#pragma once
// Shared bits of the usage-analytics tests: the queue file's bytes, writing a
// made-up queue, and a clean slate (no queue, both keys absent) per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "analytics/coletor.h"
#include "analytics/fila.h"
#include "base/config_store.h"
#include "dados/identidade_maquina.h"
#include "suporte/maquina_vinculada.h"

namespace vt_an {

inline std::string ler(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void escrever(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string fila_bytes() { return ler(veltramond::analytics::fila::ARQUIVO_FILA()); }
inline bool fila_existe() { return std::filesystem::exists(veltramond::analytics::fila::ARQUIVO_FILA()); }

class Limpo : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace cfg = veltramond::base::config_store;
        // Creates dados/ too, which the queue itself never does.
        cfg::atualizar({{"analytics", nullptr}, {"analytics_consent_shown", nullptr}});
        auto c = cfg::ler();
        c.erase("analytics");
        c.erase("analytics_consent_shown");
        escrever(cfg::caminho_config(), c.dump(2));
        std::error_code ec;
        std::filesystem::remove(veltramond::analytics::fila::ARQUIVO_FILA(), ec);
        maquina_.fingerprint(std::string("0123456789abcdef") + std::string(48, 'f'));
    }
    void TearDown() override
    {
        maquina_.desfazer();
        veltramond::analytics::coletor::_definir_relogio_para_testes(nullptr);
    }

    vt_teste::MaquinaVinculada maquina_;
};

}  // namespace vt_an
