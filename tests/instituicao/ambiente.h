/*
 * A test built on the fixture starts with a new data folder, blank backend settings, the crypto
 * library reported as present and a pause function that returns at once. usar_maquina can be
 * called again midway to turn the process into another machine; it repoints the folder and resets
 * the state tied to the old one. The free functions handle raw bytes, so keys and containers pass
 * through unaltered, and supply the known-answer vectors.
 */
#pragma once
// Shared fixture of the institution tests: an empty machine folder, no
// backend unless a test starts the stand-in, and waits that never sleep.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <vector>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "instituicao/maquina.h"
#include "suporte/maquina_vinculada.h"
#include "suporte/pasta_temporaria.h"
#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"
#include "rede/http.h"

namespace vt_teste {

inline std::string ler_arquivo(const std::filesystem::path& p)
{
    // A file that cannot be opened yields an empty string, so a caller cannot tell it from an
    // empty file.
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void gravar_arquivo(const std::filesystem::path& p, std::string_view dados)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(dados.data(), static_cast<std::streamsize>(dados.size()));
}

inline std::string de_hex(const std::string& h)
{
    std::string r;
    // Takes two digits per byte and ignores an odd last one: "0a1" gives the single byte 0x0A.
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        r.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return r;
}

inline const nlohmann::json& vetores()
{
    // Parsed on the first call and then shared by reference for the rest of the run.
    static const nlohmann::json v =
        nlohmann::json::parse(ler_arquivo(pasta_fixtures() / "instituicao" / "vetores.json"));
    return v;
}

class AmbienteInstituicao : public ::testing::Test {
protected:
    void SetUp() override
    {
        usar_maquina(nova_pasta("maquina"));
        veltramond::rede::supabase_config::_definir_para_testes("", "");
        veltramond::cripto::_definir_cripto_ok_para_testes(true);
        veltramond::instituicao::cripto::_definir_pausa_para_testes([](int) {});
        veltramond::rede::http::_limitar_timeout_para_testes(1500);
    }
    void TearDown() override
    {
        // Threads must finish before the machine is undone, or they could still be using its
        // state.
        EXPECT_TRUE(veltramond::instituicao::cripto::_aguardar_threads_para_testes());
        maquina_.desfazer();
    }

    // Makes this process act as one machine: its own data folder and hardware.
    void usar_maquina(const std::filesystem::path& pasta,
                      std::vector<std::string> partes = {"4C4C4544-0052-3510-8057-B4C04F4E4D32", "BFEBFBFF000906EA"})
    {
        ::setenv("LOCALAPPDATA", pasta.c_str(), 1);
        // The order matters: the variable is set before the reset, and local_ is read last so that
        // it names the new folder.
        veltramond::base::_reiniciar_para_testes();
        veltramond::instituicao::verificar::_definir_coletor_para_testes([partes] { return partes; });
        veltramond::instituicao::maquina::_reiniciar_para_testes();
        local_ = veltramond::base::PASTA_LOCAL();
    }

    std::string log() const
    {
        veltramond::base::log_esvaziar();
        return ler_arquivo(veltramond::base::PASTA_LOG() / "veltramond.log");
    }

    void usar_backend(const std::string& url, const std::string& chave = "chave-publica-teste")
    {
        maquina_.backend(url, chave);
    }

    // The membership record of the machine in use.
    void gravar_vinculo(const nlohmann::json& v) { maquina_.vinculo(v); }

    std::filesystem::path local_;
    MaquinaVinculada maquina_;
};

}  // namespace vt_teste
